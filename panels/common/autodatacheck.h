#pragma once
// The automatic data check ("执行自动检验数据") of the power panels. While its
// box is ticked, every good poll decodes the first registers of the reply by
// the check's own three-phase layout, works out from each reading which test
// point the inputs are at (voltage and current linearity point, phase angle),
// shows the points in three lists, compares every value with the value the
// point should give and marks values out of tolerance in red with "超标",
// collecting the findings in the message line Text5.
//
// One routine for every panel that carries it; a layout says which value boxes
// the voltage, current and active-power steps run over (the DC meters widen
// them). The point choice is a plain function of the reading's ratio to its
// range, so it is tested without a window.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace xw {

// --- the point lists and the point choice ---

// Items of the lists (percent of the range, degrees).
const QStringList &voltagePointItems(); // "100", "50", "20", "0 "
const QStringList &currentPointItems(); // "100", "70", "50", "20", "10", "5   ", "0"
const QStringList &phasePointItems();   // "0 ", "30", "45", "60", "135", "225", "315"

// The list item for a reading's ratio to its range, by the bands of the
// check (gaps included: a ratio between two points is the "0" point). The
// ratio is taken to 15 significant digits first, as the reading is shown.
int voltagePointItem(double ratio);
int currentPointItem(double ratio);

// The phase point for the power-factor text ("+0.7071": its first four
// characters) and the sign of the reactive power; nullopt: no point.
std::optional<int> phasePointItem(const QString &powerFactorText, bool reactiveNegative);

// The expected power factor C and reactive factor D of a phase point.
struct PhasePoint {
    double C = 0;
    double D = 0;
    bool positive = false; // the sign of C
};
PhasePoint phasePoint(std::optional<int> item);

// --- layout ---

// A value box a step runs over; it takes the register (box - 1). A box with a
// phase name is marked ("超标", red) and named in the findings when out of
// tolerance; a box without one only counts for the step's finding.
struct AutoCheckBox {
    int box = 0;
    QString phaseName;
};

struct AutoCheckLayout {
    QList<AutoCheckBox> voltages; // step 1
    QList<AutoCheckBox> currents; // step 2
    QList<int> powers;            // step 4 (each marked)

    // DQADO8, DQADU4, DQAFO: voltages 1, 3, 5; currents 2, 4, 6; power 7.
    static AutoCheckLayout base();
    // DQALU4, DQALU3H: voltages 1 to 12 (1, 3, 5 marked); currents 9 to 16
    // (none marked); powers 17 to 24.
    static AutoCheckLayout dcMeter();
};

// --- controls ---

// The check box, the three list frames, the label beside them and the message
// line, built once for every panel that carries the check. The frames are
// disabled until the box is ticked; Text5 is hidden until the check marks a
// power or power-factor value.
class AutoDataCheckControls : public QObject {
    Q_OBJECT
public:
    enum class Lists { Standard, Empty };
    explicit AutoDataCheckControls(Lists lists, QWidget *parent);

    QCheckBox *CheAutodata = nullptr;  // "执行自动检验数据"
    QGroupBox *Fravolt = nullptr;      // "电压线性点"
    QGroupBox *Fraline = nullptr;      // "电流线性点"
    QGroupBox *Fraphase = nullptr;     // "相位角测试点"
    QComboBox *ComVolt = nullptr;
    QComboBox *ComCurren = nullptr;
    QComboBox *Comphase = nullptr;
    QLabel *Label7 = nullptr;          // " 线性测试为自动跟踪"
    QPlainTextEdit *Text5 = nullptr;   // the message line

    bool ticked() const;
    // Enables the three frames while the box is ticked, disables them else.
    void CheAutodata_Click();
    // The load's choice: item 6 of ComCurren, 0 of Comphase, 3 of ComVolt,
    // where the list has that item (an empty list selects nothing).
    void preselect();
    // A widget holding the check box, the frames and Label7, for the panel's layout.
    QWidget *group() const { return m_group; }

private:
    QWidget *m_group = nullptr;
};

// What the check writes: the panel's value boxes, range boxes and debug box.
struct AutoCheckTarget {
    std::function<QLineEdit *(int index)> box; // Text3(index); null when absent
    QLineEdit *Text1 = nullptr;                // voltage range
    QLineEdit *Text2 = nullptr;                // current range
    QComboBox *ComVolt = nullptr, *ComCurren = nullptr, *Comphase = nullptr;
    QPlainTextEdit *Text5 = nullptr;           // the message line
    // Receives the current report line (time of day and the three currents).
    std::function<void(const QString &line)> report;
    std::function<QTime()> clock;              // the time of day; current time when empty

    // The lists and the message line of the controls.
    void useControls(const AutoDataCheckControls &controls);
};

// One run on the data bytes of a complete reply (`replyHex`: entry k is data
// byte k, from 1; register r is entries 2r + 1 and 2r + 2).
void AutoDataCheck(const AutoCheckLayout &layout, const QStringList &replyHex, const AutoCheckTarget &target);
// The same on the data bytes themselves (byte 0 is the high byte of register 0).
void AutoDataCheck(const AutoCheckLayout &layout, const QByteArray &data, const AutoCheckTarget &target);

// The widest texts the check can write into each box at these ranges, with
// the mark a box can get ("超标", "不正常") after them: the check's own
// texts, fed the largest raw values, each box taken as out of tolerance. A
// panel that carries the check sizes its value boxes for these as well as
// for its own decode, so a marked value shows whole.
QMap<int, QStringList> autoCheckWidest(const AutoCheckLayout &layout, double voltageRange, double currentRange);

// The texts it writes.
inline const QString kOutOfTolerance = QStringLiteral("超标");
inline const QString kFrequencyAbnormal = QStringLiteral("不正常");

// Appends one line to a box that grows at every tick, keeping its most recent
// `maxLines` lines.
void appendBoundedLine(QPlainTextEdit *box, const QString &line, int maxLines = 2000);

// A panel keeps the check's widgets as members of its own under the same
// names (its handlers and tests find them there); this gives it them.
template <typename Panel>
void adoptCheckControls(Panel &panel, const AutoDataCheckControls &controls)
{
    panel.CheAutodata = controls.CheAutodata;
    panel.Text5 = controls.Text5;
    panel.Fraline = controls.Fraline;
    panel.Fravolt = controls.Fravolt;
    panel.Fraphase = controls.Fraphase;
    panel.ComCurren = controls.ComCurren;
    panel.ComVolt = controls.ComVolt;
    panel.Comphase = controls.Comphase;
}

} // namespace xw
