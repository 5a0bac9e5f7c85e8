#pragma once
// Every box a technician types a value into that ends up in a frame, as one
// table: each row names the panel, the box, what the technician does after
// typing (choose debug mode, click the button), one valid input with the
// frames it sends and what the panel then shows, and which of the standard
// inputs the box accepts, with the exact frames each accepted input sends.
// Every other standard input must be refused: nothing goes on the wire and a
// message that names the accepted range is shown (a message box, or Text4).
// The valid input proves that the box takes what it should: a box that
// refused everything would pass the refusals alone.
//
// The rows live beside each other, one file a family (typedboxes_<family>.cpp);
// tst_typedboxes runs them all against the simulator.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace xw {
class PanelBase;
}

namespace xw::sim {
class Simulator;
}

namespace xw::test {

// The inputs a row accepts, each with the requests it sends, in order.
using Accepted = QList<QPair<QString, QStringList>>;

// The texts every box is tried with: empty, blanks, "-5", "99999999",
// "1e10", 300 nines, "12.5", "0x1A", "1A", "测试", full-width "１２" and a
// 300-character text.
QStringList standardInputs();

// A value the box must take: typed in (or given as the input box's answer)
// and sent as a standard input is, it must send exactly `frames` (whole
// frames, CRC included, worked out apart from the code under test) and leave
// `shown` in the control named `where` (its text), or, with `where` empty,
// in the message boxes shown (their texts joined by line breaks).
struct Valid {
    QString input;
    QStringList frames;
    QString where;
    QString shown;
};

struct TypedBox {
    QString panel; // the panel's name in the registry ("DQABY8")
    QString model; // the model code the simulated module reports ("QABY81")
    // The line edit's object name; empty when the value is typed into the
    // input box that `send` makes the panel ask (the typed text is its answer).
    QString box;
    // A piece of text every refusal shows, naming the accepted range ("1到7");
    // alternatives apart by "|" ("65535|65536": either names the limit).
    QString range;
    // What the technician does after typing: select debug mode, click the
    // button. Message boxes are answered with their first button (OK, Yes).
    // The harness then waits until the panel's commands and the bus are idle.
    std::function<void(PanelBase &)> send;
    Valid valid;
    // The standard inputs this box accepts, each with the requests that go on
    // the wire for it, in order ("01 CE 1A 31 12 34 xx xx"; the calibration
    // trailer is 12 34 in the table's runs). Every other input is refused.
    Accepted accepted = {};
    // Runs once after the panel opened (optional): put the panel in the state
    // the box needs (a setting list read, a checkbox ticked).
    std::function<void(PanelBase &)> prepare = {};
    // Changes the simulated module before the panel opens (optional).
    std::function<void(sim::Simulator &)> module = {};
};

// A box of one of the shell's dialogs (options, module address).
struct ShellBox {
    QString dialog; // a name for the row
    QString model;  // the model code the simulated module at address 1 reports
    // Opens the dialog on module 1 (its load reads included) and returns it.
    std::function<QWidget *()> open;
    QString box;    // the line edit's object name in the dialog
    QString range;  // a piece of text every refusal shows
    std::function<void(QWidget &)> send; // the click after typing
    Valid valid;
    Accepted accepted;
};

// The steps the rows share.
// A click on the named push button of a panel or dialog, in whatever mode it is in.
std::function<void(QWidget &)> click(const QString &button);
// Selects debug mode (Option1) when the panel has it and is not in it.
void debugMode(PanelBase &panel);
// Debug mode, then a click on the named button.
std::function<void(PanelBase &)> debugClick(const QString &button);
// Debug mode, the manual phase box Check_Phase ticked (or not) and, when named, another box filled.
std::function<void(PanelBase &)> debugWith(bool manual, const QString &box = {}, const QString &text = {});
// A button that only records a request: the click, then the tick that serves it if `pending` says it waits.
std::function<void(PanelBase &)> requestThenTick(const QString &button, std::function<bool(PanelBase &)> pending);
// One accepted input with the one request it sends (a frame body, its CRC added).
Accepted accepts(const QString &input, const QString &frame);
// The range write of 65535 into the voltage box (or the current box; the
// other keeps the module's 250 V or 5 A), after the requests `before`, and
// what it shows: by default the options dialog's success message.
Valid rangeWrite65535(bool voltage, const QString &where = {}, const QString &shown = QStringLiteral("模块配置成功!"),
                      const QStringList &before = {});

// The rows of each family.
QList<TypedBox> collectorBoxes();
QList<TypedBox> power12Boxes();
QList<TypedBox> threePhaseBoxes();
QList<TypedBox> meterBoxes();
QList<TypedBox> dcBoxes();
QList<TypedBox> specialBoxes();
QList<TypedBox> temperatureBoxes();
QList<TypedBox> gainEntryBoxes();
QList<ShellBox> shellBoxes();

} // namespace xw::test
