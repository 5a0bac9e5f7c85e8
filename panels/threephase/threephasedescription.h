#pragma once
// The descriptions of the three-phase meter panels: one window class
// (ThreePhasePanel) shows DQABU4, DQAFO, DQAFYT, DQABY3H and DQALO3; a
// description says what differs: captions, range boxes, setting buttons,
// whether the read/debug switch can be used, the register map of the poll and
// the reply length of the rated-value calibration.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

#include "bus/bus.h"

class QLineEdit;

namespace xw {
class PanelBase;
}

namespace xw::threephase {

enum class RegKind {
    Magnitude, // 15 bits (top bit cleared), plain text, colour black
    Signed,    // two's complement shown as sign and "0.0000", black for "+"
    Frequency, // all 16 bits, plain text, colour black
    Energy,    // two registers, bit 31 cleared, "0.0000", colour untouched
    SignMagnitude, // top bit the sign, 15-bit magnitude, shown as Signed
    Temperature,   // two's complement; plain text, "-" before a negative value
    Wiring,        // low byte: 0x33 "三相三线", else "三相四线"
    PhaseOrder,    // low byte: 0x01 "错序", else "正序"
};

// One value box of the poll: register(s), how they decode and scale, where
// they go. The value is raw (x V) (x I) x mul / div.
struct MapEntry {
    int reg = 0;
    RegKind kind = RegKind::Magnitude;
    bool v = false;
    bool i = false;
    double mul = 1;
    double div = 1;
    int box = 0;
    QString label{};
    bool everyTick = false; // energies recomputed at every tick from the stored bytes
};

enum class Command8Role { None, HiddenModelWrite, Reset, AlarmWrite };

struct ThreePhaseDescription {
    QString panel;            // "DQABU4"
    QString caption;          // window caption
    QString text1, text2;     // design texts of the range boxes
    bool rangesFromModule = true;
    int boxCount = 0;         // Text3(0)..Text3(boxCount-1)
    QString hint;             // hint in the value area (empty: none)
    bool energyClear = true;  // Command4 "电量清零"
    QString rangeWriteCaption; // Command5; empty: none
    Command8Role command8 = Command8Role::None;
    bool switchUsable = false;
    bool hasComv = true;
    bool hasChkQabo4 = false;
    bool hasCheckPhase = true;
    bool boxesDisabled = false;  // DQABU4: value boxes for display only
    QList<int> hiddenBoxes;      // DQAFO's phase-B row
    bool channelsInFraOrder = false;
    bool autoCheck = false;      // DQAFO: the automatic data check replaces the decode
    bool relayAlarm = false;     // DQAFYT: alarm block, pulse, four reads, port button
    QStringList debugEnables;    // controls that debug mode enables
    QStringList startDisabled;   // further controls disabled at load
    QStringList unitLines;    // the unit labels under the value boxes, one label each

    // The poll.
    int registers = 0;
    int timeoutMs = 400;
    QList<MapEntry> map;
    int expectedBytes() const { return 5 + 2 * registers; }

    // "额定值校正": reply bytes awaited and dumped.
    int ratedBytes = 16;

    static const ThreePhaseDescription *find(const QString &panel);
    static const QList<ThreePhaseDescription> &all();
};

// A decoded box: its text, and whether the text colour goes back to black.
struct BoxText {
    QString text;
    bool black = false;
};

// Decodes the entries of `map` from the data-byte texts of a poll reply
// (replyByteTexts: element 1 is the first data byte) with the range values V
// and I. `everyTick` selects the energies refreshed at every tick (true) or
// the values decoded only from a fresh reply (false).
QMap<int, BoxText> decodeEntries(const QList<MapEntry> &map, const QStringList &texts, double V, double I,
                                 bool everyTick);
// One poll read of `registers` registers from register 0 by the panel: the
// reply; a good one (exactly 5 + 2 x registers bytes, the bus's checks)
// replaces `stored` with its data bytes. Without a module address nothing is
// sent and the reply is a failure.
Reply readFromZero(PanelBase &panel, int registers, int timeoutMs, QStringList &stored);
// Decodes the entries (energies or the others) and hands each box text to `show`.
void showEntries(const QList<MapEntry> &map, const QStringList &texts, double V, double I, bool everyTick,
                 const std::function<void(int box, const BoxText &)> &show);

// Writes a decoded value into its box (and makes the text black when asked).
void showBoxText(QLineEdit *box, const BoxText &t);
BoxText decodeEntry(const MapEntry &e, const QStringList &texts, double V, double I);
// The widest texts decodeEntry gives each box of `map` at the ranges V and I.
QMap<int, QStringList> widestEntryTexts(const QList<MapEntry> &map, double V, double I);

} // namespace xw::threephase
