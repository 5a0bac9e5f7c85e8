#include "support/typedboxes.h"

#include <QLineEdit>

#include "panels/common/panelbase.h"
#include "panels/power12/dcpowerdescriptions.h"
#include "panels/power12/dqada4panel.h"

namespace xw::test {

namespace {

const QString kHalf = QStringLiteral("12.5"); // rounded half to even to 12

// The 60-degree pass with every power factor at the reference 0.5 (phase
// code 24, sent as 22) and no pause between the channels.
void powerFactorsAtReference(PanelBase &p)
{
    auto *panel = qobject_cast<power12::Dqada4Panel *>(&p);
    if (!panel)
        return;
    panel->passSetup.pauseMs = 0;
    for (int k = 1; k <= 7; ++k)
        panel->Text3.value(power12::dqada4PowerFactorBox(k))->setText(QStringLiteral("+0.5000"));
}

} // namespace

// The module is selected with the ranges 250 V and 5 A; the calibration
// trailer is 12 34. The panels of the family that never reach debug mode
// (DQAFI4, DQAGI8, DQAFY4, DQALU4, DQADO8, DQADU4, DQAGI4A) have no box that
// feeds a frame: their range boxes only scale the readings. The poll period
// box Text6 feeds no frame either; the commons suite tries it with the same
// inputs.
QList<TypedBox> power12Boxes()
{
    const QString entry = QStringLiteral("checkoutsendtxt");
    const QString phase = QStringLiteral("Txt_Phase");
    // The range writes refuse with "请输入0到65535之间的数值!" or
    // "数据超范围，应小于65536!": both name the limit 6553x.
    const QString word = QStringLiteral("6553");
    // The range write of the largest ranges: DQADA4 reports it as the
    // options dialog does, DQALI4 in its label.
    const QString label = QStringLiteral("Label4");
    const QString written = QStringLiteral("写入成功");
    return {
        // DQADA4: the range write (the other box keeps the module's range)
        // and the channel whose power factor the 60-degree pass checks first.
        {QStringLiteral("DQADA4"), QStringLiteral("QADA41"), QStringLiteral("Text1"), word,
         click(QStringLiteral("Command8")), rangeWrite65535(true),
         accepts(kHalf, "01 10 00 53 00 02 04 00 0C 00 05")},
        {QStringLiteral("DQADA4"), QStringLiteral("QADA41"), QStringLiteral("Text2"), word,
         click(QStringLiteral("Command8")), rangeWrite65535(false), accepts(kHalf, "01 10 00 53 00 02 04 00 FA 00 0C")},
        // The pass checks channel 7's power factor first, then sends all seven.
        {QStringLiteral("DQADA4"), QStringLiteral("QADA41"), entry, QStringLiteral("1到7"),
         click(QStringLiteral("Command5")),
         {QStringLiteral("7"),
          {QStringLiteral("01 CE 2A 41 16 34 3F A1"), QStringLiteral("01 CE 2A 42 16 34 CF A1"),
           QStringLiteral("01 CE 2A 43 16 34 9E 61"), QStringLiteral("01 CE 2A 44 16 34 2F A0"),
           QStringLiteral("01 CE 2A 45 16 34 7E 60"), QStringLiteral("01 CE 2A 46 16 34 8E 60"),
           QStringLiteral("01 CE 2A 47 16 34 DF A0")},
          QStringLiteral("Text4"), QStringLiteral("01 CE 2A 47 16 34 DF A0 校准结束")},
         {}, powerFactorsAtReference},
        // DQALU3H in debug mode: the single-channel calibration (channels 1 to
        // 24), the manual gain (two channel digits 01 to 24 and six
        // hexadecimal gain digits: no standard input fits), the initial
        // phase value, and the manual phase command's channel (1 to 12) and
        // code (0 to 255).
        {QStringLiteral("DQALU3H"), QStringLiteral("QALU3H"), entry, QStringLiteral("1到24"),
         debugClick(QStringLiteral("Comfzjz")),
         {QStringLiteral("24"), {QStringLiteral("01 CE 1A 18 12 34 E2 72")}, QStringLiteral("Text4"),
          QStringLiteral(" 01 CE 1A 18 12")},
         accepts(kHalf, "01 CE 1A 0C 12 34"), debugWith(false)},
        {QStringLiteral("DQALU3H"), QStringLiteral("QALU3H"), entry, QStringLiteral("01到24"),
         debugClick(QStringLiteral("Comfzjz")),
         {QStringLiteral("24400000"), {QStringLiteral("01 CE 2A 37 18 40 00 00 5B 71")}, QStringLiteral("Text4"),
          QStringLiteral(" 01 CE 2A 37 18 40")},
         {}, debugWith(true)},
        {QStringLiteral("DQALU3H"), QStringLiteral("QALU3H"), phase, QStringLiteral("0到255"),
         debugClick(QStringLiteral("Command7")),
         {QStringLiteral("255"), {QStringLiteral("01 CE 1A 37 FF 34 9E EB")}, QStringLiteral("Text4"),
          QStringLiteral("01 CE 1A 37 FF 34 9E EB ")},
         accepts(kHalf, "01 CE 1A 37 0C 34")},
        {QStringLiteral("DQALU3H"), QStringLiteral("QALU3H"), entry, QStringLiteral("1到12"),
         debugClick(QStringLiteral("ComPhaseAngle")),
         {QStringLiteral("1"), {QStringLiteral("01 CE 2A 41 00 34 31 C1")}, QStringLiteral("Text4"),
          QStringLiteral("01 CE 2A 41 00 34 31 C1 ")},
         accepts(kHalf, "01 CE 2A 4C 00 34"), debugWith(true)},
        {QStringLiteral("DQALU3H"), QStringLiteral("QALU3H"), phase, QStringLiteral("0到255"),
         debugClick(QStringLiteral("ComPhaseAngle")),
         {QStringLiteral("255"), {QStringLiteral("01 CE 2A 41 FF 34 70 31")}, QStringLiteral("Text4"),
          QStringLiteral("01 CE 2A 41 FF 34 70 31 ")},
         accepts(kHalf, "01 CE 2A 41 0C 34"),
         debugWith(true, entry, QStringLiteral("1"))},
        // DQALU3H's polarity switch (read mode): an empty box selects
        // unipolar measurement; otherwise a whole number 0 to 255.
        {QStringLiteral("DQALU3H"), QStringLiteral("QALU3H"), QStringLiteral("Text7"), QStringLiteral("0到255"),
         click(QStringLiteral("Command5")),
         {QStringLiteral("255"), {QStringLiteral("01 06 00 4E 00 FF A9 9D")}, QStringLiteral("Text4"),
          QStringLiteral("01 06 00 4E 00 FF A9 9D ")},
         accepts(QString(), "01 06 00 4E 00 00") + accepts(QStringLiteral("   "), "01 06 00 4E 00 00")},
        // DQALI4's range write (read mode).
        {QStringLiteral("DQALI4"), QStringLiteral("QALI41"), QStringLiteral("Text1"), word,
         click(QStringLiteral("Command8")), rangeWrite65535(true, label, written),
         accepts(kHalf, "01 10 00 53 00 02 04 00 0C 00 05")},
        {QStringLiteral("DQALI4"), QStringLiteral("QALI41"), QStringLiteral("Text2"), word,
         click(QStringLiteral("Command8")), rangeWrite65535(false, label, written),
         accepts(kHalf, "01 10 00 53 00 02 04 00 FA 00 0C")},
        // DQADO4A's range switch: one byte, 0 to 255.
        {QStringLiteral("DQADO4A"), QStringLiteral("QADO4A"), QStringLiteral("Text7"), QStringLiteral("0到255"),
         click(QStringLiteral("Command5")),
         {QStringLiteral("255"), {QStringLiteral("01 06 00 4F 00 FF F8 5D")}, QStringLiteral("Text4"),
          QStringLiteral("01 06 00 4F 00 FF F8 5D ")},
         accepts(kHalf, "01 06 00 4F 00 0C")},
    };
}

} // namespace xw::test
