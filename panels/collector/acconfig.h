#pragma once
// Descriptions of the AC collector panels (8-input with power channels, 16-input
// with power channels, and the two harmonic collectors): their two read blocks,
// where each register goes and how it is decoded, their controls and commands.
// The decoding is a plain function of the reply bytes and the two ranges, so it
// is tested without a window.
#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QList>
#include <QString>
#include <cstdint>

#include "panels/common/calkit.h"
#include "panels/common/energyclear.h"

namespace xw {

enum class AcPanel { DQADE3, DQAFA3, DQAFI3F, DQAFA1 };

enum class AcKind {
    Input,       // unsigned with the top bit cleared x range / 10000, general format
    Frequency,   // raw word / 100, general format
    Power,       // signed (sign and magnitude) x range B x range A / 10000, "+0.0000"
    PowerFactor, // signed / 10000, "+0.0000"
    Energy,      // two registers, signed 32-bit / 1000, "0.0000"
    RawWord,     // raw word, general format (phase sequence)
    Harmonic,    // raw word / 100, general format
};

struct AcValue {
    int reg;       // register (the high register of an energy pair)
    int box;       // Text3 index
    AcKind kind;
    int input = 0; // inputs: 1-based input number (chooses the range)
};

struct AcBlock {
    std::uint16_t start = 0;
    std::uint16_t count = 0;
    QString errorText;
    int replyLength() const { return 5 + 2 * count; }
};

struct AcConfig {
    AcPanel id;
    QString panel;    // registry name ("DQADE3")
    QString caption;  // window caption
    AcBlock readA, readB;
    QList<AcValue> values;

    // Inputs 1..inputsPerGroup scale by range A, the rest by range B; with the
    // regroup box (Check2) ticked inputs 1 and 5 take range A, the others B.
    int inputsPerGroup = 4;
    bool regroupBox = false;

    // Controls and commands.
    QList<int> boxes;                // Text3 indexes that exist (0 is the hint)
    QHash<int, QString> labels;      // caption beside each value box
    QList<QList<int>> rows;          // value boxes row by row (0 = empty cell)
    bool hintShown = true;           // Text3(0)
    QString rangeLabelA, rangeLabelB;
    bool presetRanges = true;        // Text1 := Voltage, Current at load
    bool debugUsable = true;         // false: read only, calibration controls greyed
    bool hasEnergyClear = false;
    EnergyClearVariant energyClear = EnergyClearVariant::A;
    bool energyClearDebugOnly = false; // in the debug frame, enabled in debug mode only
    ChannelLayout channels = ChannelLayout::Eight;
    int ratedExpected = 48;          // RatedCalibrate: bytes awaited and dumped
    QList<int> ratedMarkers;         // bytes after which " n路=>" is inserted
    bool harmonicNote = false;       // Label4 under the harmonic boxes
};

const AcConfig &acConfig(AcPanel panel);

// Value texts (box -> text) of one good reply to `block` (address, function,
// byte count, data, CRC). Values whose registers lie outside the block are not
// produced. `regrouped` is the state of Check2.
QHash<int, QString> acDecode(const AcConfig &config, const AcBlock &block, const QByteArray &reply,
                             double rangeA, double rangeB, bool regrouped);
// The widest texts acDecode gives each box at these ranges, regrouped or not.
QMap<int, QStringList> acWidestTexts(const AcConfig &config, double rangeA, double rangeB);

// Range that scales input `input` (1-based): false = range A, true = range B.
bool acInputUsesRangeB(const AcConfig &config, int input, bool regrouped);

// Dump of the rated-value calibration reply: each byte preceded by a blank, at
// most `maxBytes`, with " n路=>" after the byte numbers in `markers` (n = 2, 3 ...).
QString acRatedDump(const QByteArray &bytes, int maxBytes, const QList<int> &markers);

} // namespace xw
