/*
 * Checks and writes alarm parameters and the relay pulse word to a module with Modbus function-6
 * single-register writes, and decodes alarm read replies. Every field text is checked before the
 * address is taken and before any frame is sent. Each write then goes through writeOne, which
 * reports to an AlarmOutput. The PanelBase overloads wrap a panel in an Exchanger and an
 * AlarmOutput that each hold a QPointer, so a panel deleted during a run turns into a cancelled
 * exchange and ignored output.
 */
#include "panels/common/alarmblock.h"

#include <QPointer>
#include <cmath>

#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/portguard.h"
#include "panels/common/decoding.h"
#include "panels/common/numbers.h"
#include "panels/common/panelbase.h"

namespace xw {

namespace {

Exchanger panelExchanger(PanelBase &panel)
{
    // The QPointer lets the exchanger outlive the panel: once the panel is gone it returns a
    // Cancelled reply instead of calling it.
    QPointer<PanelBase> p(&panel);
    return [p](const Exchange &ex) {
        if (p)
            return p->exchange(ex);
        Reply r;
        r.status = ReplyStatus::Cancelled;
        return r;
    };
}

// A function-6 reply echoes the request, which is 8 bytes.
constexpr int kWriteReply = 8;
constexpr int kWriteTimeoutMs = 500;

std::uint32_t maxOf(AlarmWidth width)
{
    // Byte fields accept 0..255 and word fields 0..65535, and the refusal messages quote the same
    // maximum.
    return width == AlarmWidth::Byte ? 255u : 65535u;
}

// One function-6 exchange of the block or the pulse: the count always, the
// dump only of a good 8-byte reply.
ReplyStatus writeOne(const QByteArray &frame, const Exchanger &exchanger, const AlarmOutput &out, bool replace)
{
    Exchange ex = Exchange::exact(frame, kWriteReply, kWriteTimeoutMs);
    const Reply reply = runExchange(exchanger, ex);
    // A closed port replaces the output with kPortClosedText and leaves the count unchanged.
    if (reply.status == ReplyStatus::PortClosed) {
        out.setText(kPortClosedText);
        return reply.status;
    }
    // After a cancel or a stop the output is not touched, so a closing panel receives no count or
    // dump.
    if (reply.status == ReplyStatus::Cancelled || (out.stop && out.stop()))
        return ReplyStatus::Cancelled;
    out.setCount(int(reply.bytes.size()));
    if (reply.good()) {
        const QString dump = hexDump(reply.bytes, DumpBlank::Before);
        // The caller passes replace only for the first write of a run, so later dumps are appended
        // after it.
        replace ? out.setText(dump) : out.appendText(dump);
    }
    return reply.status;
}

} // namespace

std::optional<std::uint16_t> wholeValue(const QString &text, std::uint32_t maxValue)
{
    const auto v = strictNumber(text);
    // Rejects anything that is not a finite, whole number from 0 to the maximum: "12.5" and "-1"
    // are refused, and so is "300" for a byte field.
    if (!v || !std::isfinite(*v) || *v < 0 || *v != std::floor(*v) || *v > double(maxValue))
        return std::nullopt;
    return std::uint16_t(*v);
}

std::optional<std::uint16_t> alarmValue(const QString &text, std::uint32_t maxValue, AlarmValueRule rule)
{
    if (rule == AlarmValueRule::Whole)
        return wholeValue(text, maxValue);
    // Otherwise the text is rounded and range-checked by roundedInRange from 0 to maxValue.
    const auto v = roundedInRange(text, 0, maxValue);
    if (!v)
        return std::nullopt;
    return std::uint16_t(*v);
}

QString alarmValueRefusal(const QString &caption, AlarmWidth width, AlarmValueRule rule)
{
    return rule == AlarmValueRule::Whole ? QStringLiteral("%1的值应为0到%2的整数！").arg(caption).arg(maxOf(width))
                                         : QStringLiteral("%1的值应为0到%2之间的数值！").arg(caption).arg(maxOf(width));
}

QString relayPulseRefusal(AlarmValueRule rule)
{
    return rule == AlarmValueRule::Whole ? QStringLiteral("脉冲值应为0到65535的整数！")
                                         : QStringLiteral("脉冲值应为0到65535之间的数值！");
}

std::optional<QList<std::uint16_t>> checkAlarmFields(const QList<AlarmField> &fields, WriteOutcome *refusal,
                                                     AlarmValueRule rule)
{
    QList<std::uint16_t> values;
    for (const AlarmField &f : fields) {
        const auto v = alarmValue(f.text, maxOf(f.width), rule);
        if (!v) {
            if (refusal)
                *refusal = WriteOutcome::refuse(alarmValueRefusal(f.caption, f.width, rule), kAlarmRefusalTitle,
                                                Dialogs::Icon::Information);
            return std::nullopt;
        }
        values.append(*v);
    }
    return values;
}

QByteArray alarmWriteFrame(std::uint8_t address, int reg, std::uint16_t value)
{
    return writeSingleFrame(address, std::uint16_t(reg), value);
}

QByteArray alarmReadFrame(std::uint8_t address, int count)
{
    return readHoldingFrame(address, AlarmParameter, std::uint16_t(count));
}

QStringList alarmBlockTexts(const QByteArray &reply, int count)
{
    // A 3-byte header, 2 bytes per register and a 2-byte CRC: with count 4 the reply needs at
    // least 13 bytes, and a shorter one gives an empty list.
    if (reply.size() < 5 + 2 * count)
        return {};
    const QStringList texts = replyByteTexts(reply, 2 * count);
    QStringList out;
    for (int r = 0; r < count; ++r)
        out.append(QString::number(unsignedRegister(texts, r)));
    return out;
}

std::optional<std::uint16_t> relayPulseWord(const QString &text, std::uint16_t specialValue, AlarmValueRule rule)
{
    const auto v = alarmValue(text, 65535, rule);
    if (!v)
        return std::nullopt;
    // Only the special value is replaced: with specialValue 1, the text "1" sends 0xFF00 and the
    // text "2" sends 2.
    return *v == specialValue ? std::uint16_t(0xFF00) : *v;
}

QByteArray relayPulseFrame(std::uint8_t address, std::uint16_t word)
{
    return writeSingleFrame(address, AlarmRelayState, word);
}

AlarmRunResult runAlarmBlockWrite(const QList<AlarmField> &fields, const Exchanger &exchanger,
                                  const AlarmOutput &out, AlarmValueRule rule)
{
    WriteOutcome refusal;
    const auto values = checkAlarmFields(fields, &refusal, rule);
    if (!values) {
        reportWrite(refusal);
        return AlarmRunResult::Refused;
    }
    const auto address = checkedAddress();
    if (!address)
        return AlarmRunResult::NoAddress;
    // Writes stop at the first PortClosed or Cancelled; a timeout or a bad reply on one field
    // still goes on to the next field.
    for (int i = 0; i < fields.size(); ++i) {
        const ReplyStatus s = writeOne(alarmWriteFrame(*address, fields.at(i).reg, values->at(i)), exchanger,
                                       out, i == 0);
        if (s == ReplyStatus::PortClosed)
            return AlarmRunResult::PortClosed;
        if (s == ReplyStatus::Cancelled)
            return AlarmRunResult::Stopped;
    }
    return AlarmRunResult::Done;
}

AlarmRunResult runRelayPulse(const QString &text, std::uint16_t specialValue, const Exchanger &exchanger,
                             const AlarmOutput &out, AlarmValueRule rule)
{
    const auto word = relayPulseWord(text, specialValue, rule);
    if (!word) {
        reportWrite(WriteOutcome::refuse(relayPulseRefusal(rule), kAlarmRefusalTitle, Dialogs::Icon::Information));
        return AlarmRunResult::Refused;
    }
    const auto address = checkedAddress();
    if (!address)
        return AlarmRunResult::NoAddress;
    switch (writeOne(relayPulseFrame(*address, *word), exchanger, out, true)) {
    case ReplyStatus::PortClosed:
        return AlarmRunResult::PortClosed;
    case ReplyStatus::Cancelled:
        return AlarmRunResult::Stopped;
    // Timeouts and bad replies also end as Done; the output then shows only the byte count.
    default:
        return AlarmRunResult::Done;
    }
}

AlarmOutput panelAlarmOutput(PanelBase &panel)
{
    QPointer<PanelBase> p(&panel);
    AlarmOutput out;
    out.setCount = [p](int n) { if (p) p->setByteCount(n); };
    out.setText = [p](const QString &t) { if (p) p->setDebugText(t); };
    out.appendText = [p](const QString &t) { if (p) p->appendDebug(t); };
    // Reports a stop once the panel is gone or closing, which writeOne turns into Cancelled.
    out.stop = [p] { return !p || p->closing(); };
    return out;
}

AlarmRunResult runAlarmBlockWrite(PanelBase &panel, const QList<AlarmField> &fields, AlarmValueRule rule)
{
    return runAlarmBlockWrite(fields, panelExchanger(panel), panelAlarmOutput(panel), rule);
}

AlarmRunResult runRelayPulse(PanelBase &panel, const QString &text, std::uint16_t specialValue,
                             AlarmValueRule rule)
{
    return runRelayPulse(text, specialValue, panelExchanger(panel), panelAlarmOutput(panel), rule);
}

} // namespace xw
