#include "support/typedboxes.h"

#include "panels/common/panelbase.h"

namespace xw::test {

namespace {

const QString kHalf = QStringLiteral("12.5"); // rounded half to even to 12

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
    return {
        // DQADA4: the range write (the other box keeps the module's range)
        // and the channel whose power factor the 60-degree pass checks first.
        {QStringLiteral("DQADA4"), QStringLiteral("QADA41"), QStringLiteral("Text1"), word,
         click(QStringLiteral("Command8")), accepts(kHalf, "01 10 00 53 00 02 04 00 0C 00 05")},
        {QStringLiteral("DQADA4"), QStringLiteral("QADA41"), QStringLiteral("Text2"), word,
         click(QStringLiteral("Command8")), accepts(kHalf, "01 10 00 53 00 02 04 00 FA 00 0C")},
        {QStringLiteral("DQADA4"), QStringLiteral("QADA41"), entry, QStringLiteral("1到7"),
         click(QStringLiteral("Command5")), {}},
        // DQALU3H in debug mode: the single-channel calibration (channels 1 to
        // 24), the manual gain (two channel digits 01 to 24 and six
        // hexadecimal gain digits: no standard input fits), the initial
        // phase value, and the manual phase command's channel (1 to 12) and
        // code (0 to 255).
        {QStringLiteral("DQALU3H"), QStringLiteral("QALU3H"), entry, QStringLiteral("1到24"),
         debugClick(QStringLiteral("Comfzjz")), accepts(kHalf, "01 CE 1A 0C 12 34"), debugWith(false)},
        {QStringLiteral("DQALU3H"), QStringLiteral("QALU3H"), entry, QStringLiteral("01到24"),
         debugClick(QStringLiteral("Comfzjz")), {}, debugWith(true)},
        {QStringLiteral("DQALU3H"), QStringLiteral("QALU3H"), phase, QStringLiteral("0到255"),
         debugClick(QStringLiteral("Command7")), accepts(kHalf, "01 CE 1A 37 0C 34")},
        {QStringLiteral("DQALU3H"), QStringLiteral("QALU3H"), entry, QStringLiteral("1到12"),
         debugClick(QStringLiteral("ComPhaseAngle")), accepts(kHalf, "01 CE 2A 4C 00 34"), debugWith(true)},
        {QStringLiteral("DQALU3H"), QStringLiteral("QALU3H"), phase, QStringLiteral("0到255"),
         debugClick(QStringLiteral("ComPhaseAngle")), accepts(kHalf, "01 CE 2A 41 0C 34"),
         debugWith(true, entry, QStringLiteral("1"))},
        // DQALU3H's polarity switch (read mode): an empty box selects
        // unipolar measurement; otherwise a whole number 0 to 255.
        {QStringLiteral("DQALU3H"), QStringLiteral("QALU3H"), QStringLiteral("Text7"), QStringLiteral("0到255"),
         click(QStringLiteral("Command5")),
         accepts(QString(), "01 06 00 4E 00 00") + accepts(QStringLiteral("   "), "01 06 00 4E 00 00")},
        // DQALI4's range write (read mode).
        {QStringLiteral("DQALI4"), QStringLiteral("QALI41"), QStringLiteral("Text1"), word,
         click(QStringLiteral("Command8")), accepts(kHalf, "01 10 00 53 00 02 04 00 0C 00 05")},
        {QStringLiteral("DQALI4"), QStringLiteral("QALI41"), QStringLiteral("Text2"), word,
         click(QStringLiteral("Command8")), accepts(kHalf, "01 10 00 53 00 02 04 00 FA 00 0C")},
        // DQADO4A's range switch: one byte, 0 to 255.
        {QStringLiteral("DQADO4A"), QStringLiteral("QADO4A"), QStringLiteral("Text7"), QStringLiteral("0到255"),
         click(QStringLiteral("Command5")), accepts(kHalf, "01 06 00 4F 00 0C")},
    };
}

} // namespace xw::test
