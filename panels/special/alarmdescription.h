#pragma once
// Descriptions of the alarm and relay-control module panels: DQABY8 (one
// voltage, six currents with powers and energies, seven alarm relays) and
// DQAFI6 (24 voltages, 24 relays). One window class (AlarmPanel) is built
// from these: the poll's blocks, the setting frames with their single and
// group writes, and the relay bank.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>

#include "panels/common/relayswitch.h"

namespace xw::special {

// How a poll block's reply becomes box texts.
enum class BlockDecode {
    Measurements, // DQABY8 0x0000: frequency, voltage, currents, powers, factors
    Energies,     // 32-bit energies / 1000, "0.0000"
    Plain,        // 15-bit values as plain integers (thresholds, codes, parameters)
    Whole,        // one register, all 16 bits, into a named box
    Voltages,     // DQAFI6 0x0000: raw x U / 10000, "0.0000"
    RelayStates,  // DQAFI6 0x0018: the relay-state text in the debug box
};

// What a failed read of the block does to its boxes.
enum class BlockFailure {
    BlankLastSix, // status error; the block's last six boxes := " "
    BlankAll,     // status error; every box of the block := " "
    MarkRed,      // the block's boxes := "X" in red (status untouched)
    Nothing,      // boxes unchanged, status untouched
    RelayStates,  // Text4 := "继电器状态代码:"
};

struct PollBlock {
    std::uint16_t start = 0;
    int count = 0;
    int timeoutMs = 900;
    int firstBox = 0;       // Text3 index of the first value (Plain, Measurements ...)
    QString box;            // Whole: the named box ("Text12")
    BlockDecode decode = BlockDecode::Plain;
    BlockFailure failure = BlockFailure::MarkRed;
    bool setsStatus = true; // a good read shows "通讯正常!"
    int pauseAfterMs = 0;

    int expectedBytes() const { return 5 + 2 * count; }
};

// One setting frame: a value box, a relay (channel) number box, one single
// write and two group writes of one field of every relay.
struct AlarmField {
    QString frame;          // object name: "Frame1", "Frame6_1"
    QString caption;        // "报警阀值1设定"
    int valueBox = 1;       // Text1(valueBox)
    QString valueText;      // design text
    QString valueLabel;     // "报警阀值写入值:"
    QString unit;           // "%" or empty
    QString numberBox;      // "Text2"
    std::uint16_t firstRegister = 0; // register of relay (channel) 1
    bool lowByte = false;   // AlarmFunctionCode: high byte 0, the value in the low byte
    int limit = 635;        // values must be below it (group writes; single writes where checked)
    bool singleChecked = true; // single writes test the limit (else only the register's width)
    QString refusal;        // message of an out-of-limit value
    QString refusalTitle;
    QString singleButton, group1Button, group2Button;
    int group1TimeoutMs = 2000, group2TimeoutMs = 2000;
};

enum class AlarmKind { Qaby8, Qafi6 };

struct AlarmDescription {
    AlarmKind kind = AlarmKind::Qaby8;
    QString panel;
    QString caption;
    RelayBank bank;
    int firstGroupSize = 3;       // relays 1..n, then n+1..last
    int valueBoxes = 78;          // Text3(0) .. Text3(valueBoxes - 1)
    QList<PollBlock> blocks;
    QList<AlarmField> fields;
    bool modeReturnsToReading = true; // setting commands end by selecting Option2

    static const AlarmDescription &qaby8();
    static const AlarmDescription &qafi6();
};

// The ranges that scale DQABY8's and DQAFI6's readings (numeric values of the boxes).
struct AlarmRanges {
    double voltage = 0; // Text10 on DQABY8, Text1(0) on DQAFI6
    double current = 0; // Text11
};

// The box texts of a good reply of a Text3 block (Measurements, Energies,
// Plain, Voltages), keyed by Text3 index.
QMap<int, QString> decodeAlarmBlock(const PollBlock &block, const QByteArray &reply, AlarmRanges ranges);
// The widest texts decodeAlarmBlock gives each Text3 box of `blocks` at these ranges.
QMap<int, QStringList> widestAlarmTexts(const QList<PollBlock> &blocks, AlarmRanges ranges);

// The relay-state text of a good 0x0018 reply.
QString relayStateText(const QByteArray &reply);

// The 16-bit value of a ChannelAutoCalibrate reply: bytes 1 and 2, the first
// with bit 7 cleared.
double autoCalibrationReading(const QByteArray &reply);

// address, 0xCE, 0x1A, 0x32, 0x00, channel - 1, CRC (no trailer).
QByteArray channelAutoCalibrateFrame(std::uint8_t address, int channel);

// Function 15 writing coils 200..223 (the 24 relays): all on or all off.
QByteArray allRelaysFrame(std::uint8_t address, bool close);

} // namespace xw::special
