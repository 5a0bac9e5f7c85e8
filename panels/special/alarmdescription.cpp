/*
 * Defines the two alarm module descriptions, and the helpers that turn their replies into box
 * texts and build their command frames. Each description is built by a lambda into a
 * function-local static on first call, and every later call returns that same object. A
 * description lists poll blocks (start register, count, timeout, first value box, decode kind and
 * failure kind) and alarm fields, which tie a frame's boxes and buttons to a register range and a
 * value limit. decodeAlarmBlock turns one block's reply into texts keyed by value box, scaled by
 * the voltage and current ranges. widestAlarmTexts runs it over every block to gather the widest
 * texts each box can show.
 */
#include "panels/special/alarmdescription.h"

#include "bus/crc16.h"
#include "bus/frame.h"
#include "panels/common/decoding.h"
#include "panels/common/numbers.h"
#include "panels/common/widestvalues.h"

namespace xw::special {

namespace {

const QString kThresholdTitle = QStringLiteral("报警阀值错误");
const QString kFunctionTitle = QStringLiteral("报警功能码错误");
const QString kFunctionRefusal = QStringLiteral("写入的功能代码不正确,请重新输入!功能代码范围为0-4!");

// Fills every PollBlock field from positional arguments, so each table below holds one block per
// line; status becomes setsStatus.
PollBlock block(std::uint16_t start, int count, int timeoutMs, int firstBox, BlockDecode decode,
                BlockFailure failure, bool status, int pauseAfter)
{
    PollBlock b;
    b.start = start;
    b.count = count;
    b.timeoutMs = timeoutMs;
    b.firstBox = firstBox;
    b.decode = decode;
    b.failure = failure;
    b.setsStatus = status;
    b.pauseAfterMs = pauseAfter;
    return b;
}

// A one-register block with a 500 ms timeout and a failure action of Nothing; it names a box
// instead of using a first value box, and its Whole decode gives no value-box texts.
PollBlock wholeBlock(std::uint16_t start, const QString &box, int pauseAfter)
{
    PollBlock b = block(start, 1, 500, 0, BlockDecode::Whole, BlockFailure::Nothing, false, pauseAfter);
    b.box = box;
    return b;
}

// Reads the ASCII object names as Latin-1 and the captions, labels and units as UTF-8, so their
// Chinese text survives.
AlarmField field(const char *frame, const char *caption, int valueBox, const char *valueText,
                 const char *valueLabel, const char *unit, const char *numberBox, std::uint16_t first,
                 bool lowByte, int limit, bool singleChecked, const QString &refusal,
                 const QString &title, const char *single, const char *group1, const char *group2,
                 int t1, int t2)
{
    AlarmField f;
    f.frame = QString::fromLatin1(frame);
    f.caption = QString::fromUtf8(caption);
    f.valueBox = valueBox;
    f.valueText = QString::fromLatin1(valueText);
    f.valueLabel = QString::fromUtf8(valueLabel);
    f.unit = QString::fromUtf8(unit);
    f.numberBox = QString::fromLatin1(numberBox);
    f.firstRegister = first;
    f.lowByte = lowByte;
    f.limit = limit;
    f.singleChecked = singleChecked;
    f.refusal = refusal;
    f.refusalTitle = title;
    f.singleButton = QString::fromLatin1(single);
    f.group1Button = QString::fromLatin1(group1);
    f.group2Button = QString::fromLatin1(group2);
    f.group1TimeoutMs = t1;
    f.group2TimeoutMs = t2;
    return f;
}

// An index past the end reads as 0, so a short or empty reply decodes to zeros instead of reading
// beyond its data.
std::uint8_t at(const QByteArray &reply, int i)
{
    return i < reply.size() ? std::uint8_t(reply.at(i)) : 0;
}

// Register r of the reply (0 = the first read), bit 15 cleared.
double raw15(const QByteArray &reply, int r)
{
    // Data starts after three leading reply bytes, so register r is bytes 3+2r and 4+2r; for
    // example, r = 2 reads bytes 7 and 8.
    return unsignedWord(at(reply, 3 + 2 * r), at(reply, 4 + 2 * r));
}

} // namespace

const AlarmDescription &AlarmDescription::qaby8()
{
    static const AlarmDescription d = [] {
        AlarmDescription a;
        a.kind = AlarmKind::Qaby8;
        a.panel = QStringLiteral("DQABY8");
        a.caption = QStringLiteral("XW-QABY8 6路采集报警控制模块测试-Tarvex测试软件");
        a.bank = RelayBank::alarm7();
        a.firstGroupSize = 3;
        a.valueBoxes = 78;
        using D = BlockDecode;
        using F = BlockFailure;
        // The boxes run without gaps. Measurements fill boxes 0–25. Each 24-register energies
        // block fills 12 boxes, since one value takes two registers, giving 26–37 and 38–49. The
        // four plain blocks of seven fill 50–77, which accounts for all 78 value boxes.
        a.blocks = {
            block(0x0000, 26, 900, 0, D::Measurements, F::BlankLastSix, true, 50),
            block(0x001A, 24, 900, 26, D::Energies, F::BlankLastSix, true, 50),
            block(0x0032, 24, 900, 38, D::Energies, F::BlankLastSix, true, 50),
            block(0x0133, 7, 900, 50, D::Plain, F::MarkRed, true, 50),
            block(0x0141, 7, 900, 57, D::Plain, F::MarkRed, true, 50),
            block(0x013A, 7, 900, 64, D::Plain, F::MarkRed, true, 50),
            wholeBlock(0x012A, QStringLiteral("Text12"), 0),
            wholeBlock(0x012B, QStringLiteral("Text13"), 50),
            block(0x012C, 7, 900, 71, D::Plain, F::MarkRed, true, 0),
        };
        // The message names the values the panel takes: below 635, none negative.
        const QString threshold = QStringLiteral("写入的报警阀值不正确,请重新输入!阀值范围为0-634!");
        // A limit is one past the largest accepted value, matching the refusal messages: 635
        // against 0–634, and 5 against 0–4. Each first register is the start of one of the plain
        // poll blocks.
        a.fields = {
            field("Frame1", "报警阀值1设定", 1, "10", "报警阀值写入值:", "%", "Text2", 0x0133, false, 635,
                  true, threshold, kThresholdTitle, "Command1", "Command2", "Command4", 2000, 8000),
            field("Frame6_1", "报警阀值2设定", 3, "10", "报警阀值2写入值:", "%", "Text6", 0x013A, false,
                  635, true, threshold, kThresholdTitle, "Command12", "Command11", "Command9", 2000, 2000),
            field("Frame6_0", "报警功能设定", 2, "1", "报警功能代码:", "", "Text5", 0x0141, true, 5, true,
                  kFunctionRefusal, kFunctionTitle, "Command7", "Command8", "Command5", 8000, 8000),
            field("Frame6_2", "继电器报警参数设定", 4, "10", "报警参数写入值:", "", "Text14", 0x012C, false,
                  635, true, threshold, kThresholdTitle, "Command17", "Command18", "Command21", 2000, 2000),
        };
        a.modeReturnsToReading = true;
        return a;
    }();
    return d;
}

const AlarmDescription &AlarmDescription::qafi6()
{
    static const AlarmDescription d = [] {
        AlarmDescription a;
        a.kind = AlarmKind::Qafi6;
        a.panel = QStringLiteral("DQAFI6");
        a.caption = QStringLiteral("XW-QAFI6/QAFI5/QAKU5/QAKU6 24路采集报警控制模块测试-Tarvex测试软件");
        a.bank = RelayBank::alarm24();
        a.firstGroupSize = 12;
        a.valueBoxes = 96;
        using D = BlockDecode;
        using F = BlockFailure;
        // Reads two registers without setting status; both its decode and its failure go through
        // the relay-state path.
        PollBlock states = block(0x0018, 2, 500, 0, D::RelayStates, F::RelayStates, false, 0);
        // The four 24-register blocks fill boxes 0–95, which matches the 96 value boxes. The
        // relay-state block and the whole block come after them.
        a.blocks = {
            block(0x0000, 24, 900, 0, D::Voltages, F::BlankAll, true, 0),
            block(0x0064, 24, 900, 24, D::Plain, F::MarkRed, true, 0),
            block(0x007C, 24, 900, 48, D::Plain, F::MarkRed, true, 0),
            block(0x0094, 24, 900, 72, D::Plain, F::MarkRed, true, 0),
            states,
            wholeBlock(0x0061, QStringLiteral("Txtbjys"), 0),
        };
        a.blocks[5].pauseAfterMs = 0;
        // The group writes take values below 1800, none negative; the single
        // writes any word (checked as one).
        const QString threshold = QStringLiteral("写入的报警阀值不正确,请重新输入!阀值范围为0-1799!");
        // Each field's first register is the start of a plain poll block, so the values it writes
        // show in boxes 24, 72 and 48 onwards.
        a.fields = {
            field("Frame1", "上限报警阀值设定", 1, "40", "报警阀值写入值:", "%", "Text2", 0x0064, false, 1800,
                  false, threshold, kThresholdTitle, "Command1", "Command2", "Command4", 2000, 8000),
            field("Frame6_1", "报警阀值2设定", 3, "10", "报警阀值2写入值:", "%", "Text6", 0x0094, false, 1800,
                  false, threshold, kThresholdTitle, "Command12", "Command11", "Command9", 2000, 2000),
            field("Frame6_0", "报警功能设定", 2, "1", "报警功能代码:", "", "Text5", 0x007C, true, 5, true,
                  kFunctionRefusal, kFunctionTitle, "Command7", "Command8", "Command5", 8000, 8000),
        };
        a.modeReturnsToReading = false;
        return a;
    }();
    return d;
}

// Returns texts keyed by value box. Whole and RelayStates blocks return an empty map.
QMap<int, QString> decodeAlarmBlock(const PollBlock &block, const QByteArray &reply, AlarmRanges ranges)
{
    QMap<int, QString> out;
    const double V = ranges.voltage, I = ranges.current;
    switch (block.decode) {
    case BlockDecode::Measurements:
        // Keys here are the absolute boxes 0–25, and firstBox is ignored, so a Measurements block
        // must start at box 0. Register 0 is divided by 100. Register 1 and registers 1+k are
        // scaled by V and I. Registers 7+k and 19+k are scaled by V·I, and 13+k is unscaled, each
        // then over 10000. For example, with V = 100 a raw 5000 in register 1 gives 50.
        out.insert(0, fixed2(raw15(reply, 0) / 100));
        out.insert(1, fixed4(raw15(reply, 1) * V / 10000));
        for (int k = 1; k <= 6; ++k) {
            out.insert(1 + k, fixed4(raw15(reply, 1 + k) * I / 10000));
            out.insert(7 + k, fixed4(raw15(reply, 7 + k) * V * I / 10000));
            out.insert(13 + k, fixed4(raw15(reply, 13 + k) / 10000));
            out.insert(19 + k, fixed4(raw15(reply, 19 + k) * V * I / 10000));
        }
        break;
    case BlockDecode::Energies:
        // Each value spans two registers, so 24 registers give 12 boxes. Value i starts at byte
        // 3+4i and is divided by 1000; for example, a raw 12345 shows as 12.345.
        for (int i = 0; i < block.count / 2; ++i) {
            const int b = 3 + 4 * i;
            out.insert(block.firstBox + i,
                       fixed4(value32(at(reply, b), at(reply, b + 1), at(reply, b + 2), at(reply, b + 3)) / 1000.0));
        }
        break;
    case BlockDecode::Plain:
        for (int i = 0; i < block.count; ++i)
            out.insert(block.firstBox + i, QString::number(raw15(reply, i)));
        break;
    case BlockDecode::Voltages:
        for (int i = 0; i < block.count; ++i)
            out.insert(block.firstBox + i, fixed4(raw15(reply, i) * V / 10000));
        break;
    case BlockDecode::Whole:
    case BlockDecode::RelayStates:
        break;
    }
    return out;
}

QMap<int, QStringList> widestAlarmTexts(const QList<PollBlock> &blocks, AlarmRanges ranges)
{
    QMap<int, QStringList> out;
    for (const PollBlock &block : blocks)
        addWidest(out, widestDecoded(block.count, [&](const QByteArray &data) {
                      return decodeAlarmBlock(block, replyAround(data), ranges);
                  }));
    return out;
}

QString relayStateText(const QByteArray &reply)
{
    // Takes the three eight-relay groups from reply bytes 3, 4 and 6.
    return QStringLiteral("继电器状态代码:") + QStringLiteral("1-8路") + hexText(at(reply, 3)) + u' '
        + QStringLiteral("9-16路") + hexText(at(reply, 4)) + u' ' + QStringLiteral("17-24路")
        + hexText(at(reply, 6)) + u' ';
}

double autoCalibrationReading(const QByteArray &reply)
{
    // Reads bytes 1 and 2 as one word, unlike the register replies, whose data starts at byte 3.
    return unsignedWord(at(reply, 1), at(reply, 2));
}

QByteArray channelAutoCalibrateFrame(std::uint8_t address, int channel)
{
    QByteArray f;
    f.append(char(address));
    f.append(char(FnCalibration));
    f.append(char(0x1A));
    f.append(char(0x32));
    f.append(char(0x00));
    // The channel is 1-based here and sent 0-based, so channel 1 goes out as 0. appendCrc then
    // adds the checksum after the six bytes.
    f.append(char(std::uint8_t(channel - 1)));
    appendCrc(f);
    return f;
}

QByteArray allRelaysFrame(std::uint8_t address, bool close)
{
    QByteArray body;
    body.append(char(address));
    body.append(char(FnWriteCoils));
    body.append(char(0x00));
    body.append(char(0xC8)); // coil 200
    body.append(char(0x00));
    body.append(char(0x18)); // 24 coils
    // A byte count of 3, then three bytes of eight coils each: 0xFF to close all coils, 0x00 to
    // open them. rawFrame turns the body into the frame.
    body.append(char(0x03));
    for (int i = 0; i < 3; ++i)
        body.append(char(close ? 0xFF : 0x00));
    return rawFrame(body);
}

} // namespace xw::special
