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

namespace xw::threephase {

enum class RegKind {
    Magnitude, // 15 bits (top bit cleared), plain text, colour black
    Signed,    // two's complement shown as sign and "0.0000", black for "+"
    Frequency, // all 16 bits, plain text, colour black
    Energy,    // two registers, bit 31 cleared, "0.0000", colour untouched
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
    QString label;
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
    QString unitLine;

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
BoxText decodeEntry(const MapEntry &e, const QStringList &texts, double V, double I);

} // namespace xw::threephase
