// The boxes of the alarm and relay-control panels (DQABY8, DQAFI6), the
// battery monitor (DQALA3) and the analog output panel (DQAMY1) whose value
// goes into a frame.
#include "support/typedboxes.h"

#include <QPushButton>

#include "bus/module1.h"
#include "panels/common/panelbase.h"
#include "panels/special/dqala3panel.h"
#include "panels/special/dqamy1panel.h"
#include "platform/dialogs.h"
#include "platform/paneltimer.h"
#include "sim/alarm.h"
#include "support/panelbench.h"

namespace xw::test {

namespace {

// Whether the click left the named request of DQALA3 or DQAMY1 for the next
// tick (which sends its own reads first).
std::function<bool(PanelBase &)> requested(const QString &request)
{
    return [request](PanelBase &p) {
        if (auto *la = qobject_cast<special::Dqala3Panel *>(&p))
            return la->pending(request);
        if (auto *my = qobject_cast<special::Dqamy1Panel *>(&p))
            return my->pending(request);
        return false;
    };
}

ScriptedDialogs &dialogs()
{
    return static_cast<ScriptedDialogs &>(Dialogs::instance());
}

// The value typed into the second input box of a command: the first box
// (the output number) is answered with `first` before it.
std::function<void(PanelBase &)> secondBox(const QString &first, std::function<void(PanelBase &)> run)
{
    return [first, run](PanelBase &p) {
        dialogs().inputs.prepend(first);
        run(p);
    };
}

// The value typed into the first input box; the boxes after it are
// answered with `after`.
std::function<void(PanelBase &)> firstBox(const QStringList &after, std::function<void(PanelBase &)> run)
{
    return [after, run](PanelBase &p) {
        for (const QString &a : after)
            dialogs().inputs.append(a);
        run(p);
    };
}

std::function<void(PanelBase &)> analogOutput(void (special::Dqamy1Panel::*command)())
{
    return [command](PanelBase &p) {
        if (auto *my = qobject_cast<special::Dqamy1Panel *>(&p))
            (my->*command)();
    };
}

// The manual output calibration, as the tick serves its request.
void manualCalibration(PanelBase &p)
{
    if (auto *my = qobject_cast<special::Dqamy1Panel *>(&p))
        p.runCommand([my] { my->manualOutputCalibration(); });
}

// The module chosen from the list (its model code names the output type,
// HQAMY1: 0-10V) and its output type read back, as the technician does
// before setting outputs.
void analogOutputChosen(PanelBase &p)
{
    M1().ModelCode = QStringLiteral("HQAMY1");
    p.findChild<QPushButton *>("Comd13")->click();
    p.Timer1->fire();
}

QString words(int n, const char *word)
{
    return QStringList(n, QString::fromLatin1(word)).join(QLatin1Char(' '));
}

QString frame(const QString &body)
{
    return frameText(body.toLatin1().constData());
}

} // namespace

QList<TypedBox> specialBoxes()
{
    const QString by8 = QStringLiteral("DQABY8"), qaby81 = QStringLiteral("QABY81");
    const QString fi6 = QStringLiteral("DQAFI6"), hqafi6 = QStringLiteral("HQAFI6");
    const QString word = QStringLiteral("0到65535");
    const QString twelve = QStringLiteral("12.5");
    // 12.5 goes out as 12 (0x000C) wherever 12 is taken.
    const auto as12 = [&](const QString &body) { return accepts(twelve, body); };

    // The valid inputs are the upper limits; a row's other boxes keep their
    // design texts (value 10 or 1 on DQABY8, 40, 10 or 1 on DQAFI6, relay
    // or channel 1, timed close 1). The module echoes a single write and
    // answers a group write with its first eight bytes; Text4 then shows
    // the reply, after an echo where the panel writes one.
    const auto valid = [](const QString &input, const QStringList &frames, const QString &shown) {
        return Valid{input, frames, QStringLiteral("Text4"), shown};
    };
    // A reply dumped with a blank after each byte.
    const auto after = [](const QString &reply) { return reply + QLatin1Char(' '); };
    // A single write, echoed by the module and dumped after `echo`.
    const auto echoed = [&](const QString &input, const QString &frame, const QString &echo = {}) {
        return valid(input, {frame}, echo + after(frame));
    };
    // The same with the request shown before the reply (DQAFI6's relays).
    const auto requestShown = [&](const QString &input, const QString &frame) {
        return echoed(input, frame, frame + QStringLiteral(" => "));
    };
    QList<TypedBox> rows = {
        // --- DQABY8: the four setting fields, single and group writes ---
        {by8, qaby81, "Text1_1", "0-634", debugClick("Command1"), echoed("634", "01 06 01 33 02 7A F8 BA"),
         as12("01 06 01 33 00 0C")},
        {by8, qaby81, "Text1_1", "0-634", debugClick("Command2"),
         valid("634", {frame("01 10 01 33 00 03 06 " + words(3, "02 7A"))}, after("01 10 01 33 00 03 71 FB")),
         as12("01 10 01 33 00 03 06 " + words(3, "00 0C"))},
        {by8, qaby81, "Text1_3", "0-634", debugClick("Command12"), echoed("634", "01 06 01 3A 02 7A 28 B8"),
         as12("01 06 01 3A 00 0C")},
        {by8, qaby81, "Text1_3", "0-634", debugClick("Command9"),
         valid("634", {frame("01 10 01 3D 00 04 08 " + words(4, "02 7A"))}, after("01 10 01 3D 00 04 51 FA")),
         as12("01 10 01 3D 00 04 08 " + words(4, "00 0C"))},
        {by8, qaby81, "Text1_2", "0-4", debugClick("Command7"), echoed("4", "01 06 01 41 00 04 D9 E1")},
        {by8, qaby81, "Text1_2", "0-4", debugClick("Command8"),
         valid("4", {frame("01 10 01 41 00 03 06 " + words(3, "00 04"))}, after("01 10 01 41 00 03 D1 E0"))},
        {by8, qaby81, "Text1_4", "0-634", debugClick("Command17"), echoed("634", "01 06 01 2C 02 7A C9 7C"),
         as12("01 06 01 2C 00 0C")},
        {by8, qaby81, "Text1_4", "0-634", debugClick("Command21"),
         valid("634", {frame("01 10 01 2F 00 04 08 " + words(4, "02 7A"))}, after("01 10 01 2F 00 04 F1 FF")),
         as12("01 10 01 2F 00 04 08 " + words(4, "00 0C"))},
        // The relay of each single write, and of the relay buttons: relay 7.
        {by8, qaby81, "Text2", "1到7", debugClick("Command1"), echoed("7", "01 06 01 39 00 0A D8 3C")},
        {by8, qaby81, "Text6", "1到7", debugClick("Command12"), echoed("7", "01 06 01 40 00 0A 09 E5")},
        {by8, qaby81, "Text5", "1到7", debugClick("Command7"), echoed("7", "01 06 01 47 00 01 F9 E3")},
        {by8, qaby81, "Text14", "1到7", debugClick("Command17"), echoed("7", "01 06 01 32 00 0A A9 FE")},
        {by8, qaby81, "Text7", "1到7", debugClick("Command15"), echoed("7", "01 06 01 4E FF 00 A9 D1", " 1 FF 00 =>")},
        {by8, qaby81, "Text7", "1到7", debugClick("Command20"), echoed("7", "01 06 01 4E 00 01 29 E1", " 1 06 01 =>")},
        // Timed close, alarm delay, hysteresis.
        {by8, qaby81, "Txtbjys", word, debugClick("Command20"), echoed("65535", "01 06 01 48 FF FF 09 90", " 1 06 01 =>"),
         as12("01 06 01 48 00 0C")},
        {by8, qaby81, "Text12", word, debugClick("Command10"), echoed("65535", "01 06 01 2A FF FF A8 4E", " 1 01 2A =>"),
         as12("01 06 01 2A 00 0C")},
        {by8, qaby81, "Text13", "0到255", debugClick("Cmd2"), echoed("255", "01 06 01 2B 00 FF B8 7E"),
         as12("01 06 01 2B 00 0C")},
        // The calibration channel and the automatic calibration's start: the
        // run from channel 7 needs one try when the module answers 250,
        // above 80 % of the range 250.
        {by8, qaby81, "checkoutsendtxt", "0到24", debugClick("Comfzjz"),
         valid("24", {"01 CE 1A 18 12 34 E2 72"}, " 1 1A  =>24 01 01 02 A0 51"),
         as12("01 CE 1A 0C 12 34")},
        {by8, qaby81, "Text8", "1到7", debugClick("Command19"),
         {"7", {"01 CE 1A 32 00 06 4E CF"}, "Text3_6", "250.0000"}, {}, {},
         [](sim::Simulator &sim) { sim::addAlarmModule7(sim, 1, [](int) { return std::uint16_t(250); }); }},

        // --- DQAFI6: single writes take any word, group writes below 1800 ---
        {fi6, hqafi6, "Text1_1", word, debugClick("Command1"), echoed("65535", "01 06 00 64 FF FF C9 A5"),
         as12("01 06 00 64 00 0C")},
        {fi6, hqafi6, "Text1_1", "0-1799", debugClick("Command2"),
         valid("1799", {frame("01 10 00 64 00 0C 18 " + words(12, "07 07"))}, after("01 10 00 64 00 0C 81 D3")),
         as12("01 10 00 64 00 0C 18 " + words(12, "00 0C"))},
        {fi6, hqafi6, "Text1_1", "0-1799", debugClick("Command4"),
         valid("1799", {frame("01 10 00 70 00 0C 18 " + words(12, "07 07"))}, after("01 10 00 70 00 0C C1 D7")),
         as12("01 10 00 70 00 0C 18 " + words(12, "00 0C"))},
        {fi6, hqafi6, "Text1_3", word, debugClick("Command12"), echoed("65535", "01 06 00 94 FF FF C9 96"),
         as12("01 06 00 94 00 0C")},
        {fi6, hqafi6, "Text1_3", "0-1799", debugClick("Command11"),
         valid("1799", {frame("01 10 00 94 00 0C 18 " + words(12, "07 07"))}, after("01 10 00 94 00 0C 81 E0")),
         as12("01 10 00 94 00 0C 18 " + words(12, "00 0C"))},
        {fi6, hqafi6, "Text1_2", "0-4", debugClick("Command7"), echoed("4", "01 06 00 7C 00 04 49 D1")},
        {fi6, hqafi6, "Text1_2", "0-4", debugClick("Command5"),
         valid("4", {frame("01 10 00 88 00 0C 18 " + words(12, "00 04"))}, after("01 10 00 88 00 0C 40 26"))},
        // Channel 12 of each field, relay 12, the alarm delay (channel 24 valid).
        {fi6, hqafi6, "Text2", "1到24", debugClick("Command1"), echoed("24", "01 06 00 7B 00 28 F9 CD"),
         as12("01 06 00 6F 00 28")},
        {fi6, hqafi6, "Text6", "1到24", debugClick("Command12"), echoed("24", "01 06 00 AB 00 0A 78 2D"),
         as12("01 06 00 9F 00 0A")},
        {fi6, hqafi6, "Text5", "1到24", debugClick("Command7"), echoed("24", "01 06 00 93 00 01 B8 27"),
         as12("01 06 00 87 00 01")},
        {fi6, hqafi6, "Text7", "1到24", debugClick("Command15"), requestShown("24", "01 06 00 DF FF 00 F9 C0"),
         as12("01 06 00 D3 FF 00")},
        {fi6, hqafi6, "Text7", "1到24", debugClick("Command16"), requestShown("24", "01 06 00 DF 00 00 B8 30"),
         as12("01 06 00 D3 00 00")},
        {fi6, hqafi6, "Txtbjys", word, debugClick("Command20"),
         valid("65535", {"01 06 00 61 FF FF D9 A4"}, " 01 06 00 61 FF FF D9 A4"),
         as12("01 06 00 61 00 0C")},

        // --- DQALA3: the range, written by the tick after its read ---
        {"DQALA3", "QALA31", "Txt_Currnet", word, requestThenTick("Command7", requested("RangeWriteRequest")),
         valid("65535", {"01 03 01 FF 00 1C 75 CF", "01 06 50 06 FF FF 79 7B"}, " 1 50 06 => 01 06 50 06 FF FF 79 7B"),
         {{twelve, {frame("01 03 01 FF 00 1C"), frame("01 06 50 06 00 0C")}}}},
    };

    // --- DQAMY1 (HQAMY1: 0-10V, outputs up to 12000) ---
    const QString my1 = QStringLiteral("DQAMY1"), hqamy1 = QStringLiteral("HQAMY1");
    const QStringList reads = {frame("01 03 00 00 00 0A"), frame("01 03 00 27 00 0B")};
    // A synchronous output above the type's limit: the box's limit check shows
    // "0-10V输出，数据最大12000" and resets the box to 5000, which is sent.
    const QStringList sync5000 = reads + QStringList{frame("01 10 00 00 00 0A 14 " + words(10, "13 88"))};
    rows += TypedBox{my1, hqamy1, "Text2", "0到12000", requestThenTick("Comd3", requested("SyncOutputRequest")),
                     valid("12000", reads + QStringList{frame("01 10 00 00 00 0A 14 " + words(10, "2E E0"))},
                           " 01 10 00 00 00 0A 40 0E"),
                     {{twelve, reads + QStringList{frame("01 10 00 00 00 0A 14 " + words(10, "00 0C"))}},
                      {QStringLiteral("99999999"), sync5000},
                      {QStringLiteral("1e10"), sync5000},
                      {QString(300, QLatin1Char('9')), sync5000}},
                     analogOutputChosen};
    // The preset of the calibration values: its button is on while the module
    // shows the calibration-enable word, which the prepare writes.
    rows += TypedBox{my1, hqamy1, "Text1", word, requestThenTick("Command7", requested("SyncPresetRequest")),
                     valid("65535", reads + QStringList{frame("01 10 00 28 00 0A 14 " + words(10, "FF FF"))},
                           " 01 10 00 28 00 0A C0 06"),
                     {{twelve, reads + QStringList{frame("01 10 00 28 00 0A 14 " + words(10, "00 0C"))}}},
                     [](PanelBase &p) {
                         analogOutputChosen(p);
                         p.findChild<QPushButton *>("Command9")->click();
                         p.findChild<QPushButton *>("Command11")->click(); // asked, answered OK
                         p.Timer1->fire(); // writes the enable word
                         p.Timer1->fire(); // reads it back: the calibration buttons on
                     }};
    // One output: the output number, then the value.
    rows += TypedBox{my1, hqamy1, QString(), "0到12000",
                     secondBox("1", [](PanelBase &p) { p.findChild<QPushButton *>("Command12")->click(); }),
                     valid("12000", {"01 10 00 00 00 01 02 2E E0 BA 78"}, " 01 10 00 00 00 01 01 C9"),
                     {{twelve, {frame("01 10 00 00 00 01 02 00 0C")}}}, analogOutputChosen};
    rows += TypedBox{my1, hqamy1, QString(), "1到10",
                     firstBox({"100"}, [](PanelBase &p) { p.findChild<QPushButton *>("Command12")->click(); }),
                     valid("10", {"01 10 00 09 00 01 02 00 64 A7 22"}, " 01 10 00 09 00 01 D1 CB"), {}, analogOutputChosen};
    // The manual output calibration: output number, then the value.
    rows += TypedBox{my1, hqamy1, QString(), "1到24000", secondBox("1", manualCalibration),
                     valid("24000", {"01 10 00 28 00 01 02 5D C0 98 B8"}, " 01 10 00 28 00 01 81 C1"),
                     {{twelve, {frame("01 10 00 28 00 01 02 00 0C")}}}, analogOutputChosen};
    rows += TypedBox{my1, hqamy1, QString(), "1到10", firstBox({"5004"}, manualCalibration),
                     valid("10", {"01 10 00 31 00 01 02 13 8C AE E4"}, " 01 10 00 31 00 01 50 06"), {}, analogOutputChosen};
    // The automatic calibration: output 10 (one pass), then the reading;
    // 12.5 mV on 0-10V gives (12.5 - 10000) / 2 + 5000 = 6.25, sent as 6;
    // 24000 mV gives 12000; 5010 mV gives 2505.
    rows += TypedBox{my1, hqamy1, QString(), "24000",
                     secondBox("10", analogOutput(&special::Dqamy1Panel::Command5_Click)),
                     valid("24000", {"01 10 00 31 00 01 02 2E E0 BE 59"}, " 01 10 00 31 00 01 50 06"),
                     {{twelve, {frame("01 10 00 31 00 01 02 00 06")}}}, analogOutputChosen};
    rows += TypedBox{my1, hqamy1, QString(), "1到10",
                     firstBox({"5010", "11"}, analogOutput(&special::Dqamy1Panel::Command5_Click)),
                     valid("10", {"01 10 00 31 00 01 02 09 C9 64 77"}, " 01 10 00 31 00 01 50 06"), {}, analogOutputChosen};
    return rows;
}

} // namespace xw::test
