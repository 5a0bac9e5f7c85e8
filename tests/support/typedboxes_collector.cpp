#include "support/typedboxes.h"

#include "panels/common/panelbase.h"

namespace xw::test {

namespace {

const QString kHalf = QStringLiteral("12.5"); // the one standard input inside these limits, rounded to 12

} // namespace

// The module is selected with the ranges 250 V and 5 A; the calibration
// trailer is 12 34. The only standard input inside the limits of these boxes
// is "12.5", which every box rounds half to even to 12; the valid input of
// each row is its upper limit.
QList<TypedBox> collectorBoxes()
{
    const QString entry = QStringLiteral("checkoutsendtxt");
    const QString phase = QStringLiteral("Txt_Phase");
    // Channel 24 of the single-channel calibration: the echo, then the
    // simulator's echo of the frame, five bytes (four on the AC collectors).
    const QString channel24Frame = QStringLiteral("01 CE 1A 18 12 34 E2 72");
    const Valid channel24{QStringLiteral("24"), {channel24Frame}, QStringLiteral("Text4"),
                          QStringLiteral(" 1 1A  =>24 01 CE 1A 18 12")};
    const Valid acChannel24{QStringLiteral("24"), {channel24Frame}, QStringLiteral("Text4"),
                            QStringLiteral(" 1 1A  =>24 01 CE 1A 18")};
    // The initial phase value 255: no echo, the reply dumped.
    const Valid phase255{QStringLiteral("255"), {QStringLiteral("01 CE 1A 37 FF 34 9E EB")}, QStringLiteral("Text4"),
                         QStringLiteral("01 CE 1A 37 FF 34 9E EB ")};
    return {
        // The 24-channel template: the single-channel calibration takes the
        // channels 0 to 24, the initial phase value one byte.
        {QStringLiteral("DQAFI3"), QStringLiteral("QAFI31"), entry, QStringLiteral("0到24"),
         debugClick(QStringLiteral("Comfzjz")), channel24, accepts(kHalf, "01 CE 1A 0C 12 34")},
        {QStringLiteral("DQAFI3"), QStringLiteral("QAFI31"), phase, QStringLiteral("0到255"),
         debugClick(QStringLiteral("Command7")), phase255, accepts(kHalf, "01 CE 1A 37 0C 34")},
        {QStringLiteral("DQADY3"), QStringLiteral("QADY31"), entry, QStringLiteral("0到24"),
         debugClick(QStringLiteral("Comfzjz")), channel24, accepts(kHalf, "01 CE 1A 0C 12 34")},
        {QStringLiteral("DQADY3"), QStringLiteral("QADY31"), phase, QStringLiteral("0到255"),
         debugClick(QStringLiteral("Command7")), phase255, accepts(kHalf, "01 CE 1A 37 0C 34")},
        // DQAMU1's correction. Automatic: channels 1 to 24, the correction
        // from the range (250 for channels up to 12, 5 above) and the reading
        // (an empty box, 0). Manual:
        // codes 0 to 48 with the typed correction (Txt_Phase "20"), and the
        // correction itself 0 to 65535.
        {QStringLiteral("DQAMU1"), QStringLiteral("QAMU11"), entry, QStringLiteral("1到24"),
         debugClick(QStringLiteral("Comfzjz")),
         {QStringLiteral("24"), {QStringLiteral("01 CE 1A 18 00 05 2F 06")}, QStringLiteral("Text4"),
          QStringLiteral(" 1 1A  =>第24路返回: 01 CE 1A 18 00")},
         accepts(kHalf, "01 CE 1A 0C 00 FA"), debugWith(false)},
        {QStringLiteral("DQAMU1"), QStringLiteral("QAMU11"), entry, QStringLiteral("0到48"),
         debugClick(QStringLiteral("Comfzjz")),
         {QStringLiteral("48"), {QStringLiteral("01 CE 1A 30 00 14 6F 02")}, QStringLiteral("Text4"),
          QStringLiteral(" 1 1A  =>第48路返回: 01 CE 1A 30 00")},
         accepts(kHalf, "01 CE 1A 0C 00 14"), debugWith(true)},
        {QStringLiteral("DQAMU1"), QStringLiteral("QAMU11"), phase, QStringLiteral("0到65535"),
         debugClick(QStringLiteral("Comfzjz")),
         {QStringLiteral("65535"), {QStringLiteral("01 CE 1A 01 FF FF 3F 72")}, QStringLiteral("Text4"),
          QStringLiteral(" 1 1A  =>第1路返回: 01 CE 1A 01 FF")},
         accepts(kHalf, "01 CE 1A 01 00 0C"),
         debugWith(true, entry, QStringLiteral("1"))},
        // DQAMO3's range write (read mode; the other box keeps the module's
        // range). Its refusals read "请输入0到65535之间的数值!" or
        // "数据超范围，应小于65536!": both name the limit 6553x.
        {QStringLiteral("DQAMO3"), QStringLiteral("QAMO3A"), QStringLiteral("Text1_0"), QStringLiteral("6553"),
         click(QStringLiteral("Command5")),
         rangeWrite65535(true),
         accepts(kHalf, "01 10 00 53 00 02 04 00 0C 00 05")},
        {QStringLiteral("DQAMO3"), QStringLiteral("QAMO3A"), QStringLiteral("Text1_1"), QStringLiteral("6553"),
         click(QStringLiteral("Command5")),
         rangeWrite65535(false),
         accepts(kHalf, "01 10 00 53 00 02 04 00 FA 00 0C")},
        // The AC collectors' single-channel calibration: channels 0 to 24.
        {QStringLiteral("DQADE3"), QStringLiteral("QADE11"), entry, QStringLiteral("0到24"),
         debugClick(QStringLiteral("Comfzjz")), acChannel24, accepts(kHalf, "01 CE 1A 0C 12 34")},
        {QStringLiteral("DQAFA3"), QStringLiteral("QAFA11"), entry, QStringLiteral("0到24"),
         debugClick(QStringLiteral("Comfzjz")), acChannel24, accepts(kHalf, "01 CE 1A 0C 12 34")},
        {QStringLiteral("DQAFA1"), QStringLiteral("QAFA2A"), entry, QStringLiteral("0到24"),
         debugClick(QStringLiteral("Comfzjz")), acChannel24, accepts(kHalf, "01 CE 1A 0C 12 34")},
    };
}

} // namespace xw::test
