/*
 * Turns box texts into checked register writes and turns each write's result into one WriteOutcome
 * that a single reporting routine shows. The value and address checks either return the value or
 * fill a refusal outcome, so each run() can return early without touching the bus. RangeWrite and
 * ModelCodeWrite then build a function-16 frame for the selected address, send it through
 * runExchange and wrap the reply with fromReply. Their profiles choose the register, timeout,
 * judgement and where the outcome is reported, and perform() chains run and report in the order a
 * button needs. wiringFamily and wiringCode map a model-code box text to the code that the wiring
 * write sends.
 */
#include "panels/common/identitywrites.h"

#include <QLabel>
#include <cmath>

#include "bus/frame.h"
#include "panels/common/numbers.h"
#include "bus/module1.h"

namespace xw {

Reply runExchange(const Exchanger &exchanger, const Exchange &ex)
{
    // An empty std::function converts to false, so a default-constructed Exchanger falls back to
    // the shared bus; a panel's exchanger is called instead when one is given.
    return exchanger ? exchanger(ex) : Bus::instance().exchange(ex);
}

WriteOutcome WriteOutcome::refuse(const QString &text, const QString &title, Dialogs::Icon icon)
{
    WriteOutcome o;
    o.kind = Refused;
    o.refusal = text;
    o.refusalTitle = title;
    o.refusalIcon = icon;
    return o;
}

WriteOutcome WriteOutcome::fromReply(const Reply &r)
{
    WriteOutcome o;
    // Good or Failed rests only on the reply's own good() verdict. A Cancelled reply lands in
    // Failed, and both reporting routines then stay silent about it.
    o.kind = r.good() ? Good : Failed;
    o.reply = r;
    return o;
}

void reportWrite(const WriteOutcome &outcome, const QString &goodText, const QString &failText)
{
    switch (outcome.kind) {
    case WriteOutcome::Good:
        showMessage(goodText, QStringLiteral("成功!"), Dialogs::Icon::Information);
        break;
    case WriteOutcome::Failed:
        // A write abandoned because its window closed reports nothing.
        if (outcome.reply.status != ReplyStatus::Cancelled)
            showMessage(failText, QStringLiteral("失败!"), Dialogs::Icon::Critical);
        break;
    case WriteOutcome::Refused:
        // A refusal carries its own text, title and icon, so the caller's goodText and failText
        // are ignored for it.
        showMessage(outcome.refusal, outcome.refusalTitle, outcome.refusalIcon);
        break;
    }
}

void reportWriteInLabel(const WriteOutcome &outcome, QLabel *label, const QString &goodText,
                        const QString &failText)
{
    // Refusals always go to a box, because nothing was sent and the label has no room for the
    // limit message. A null label sends every kind of outcome to the box.
    if (outcome.refused() || !label) {
        reportWrite(outcome, goodText, failText);
        return;
    }
    // This is checked only after the refusal branch, so a cancelled write leaves the label's
    // previous text untouched.
    if (outcome.reply.status == ReplyStatus::Cancelled)
        return;
    label->setText(outcome.good() ? goodText : failText);
}

ValueCheck ValueCheck::word()
{
    ValueCheck c;
    // There are two bounds: a typed 65536 fails limit directly, while maxValue catches values that
    // only reach 65536 after rounding.
    c.limit = 65536;
    c.maxValue = 65535;
    c.limitText = QStringLiteral("数据超范围，应小于65536!");
    c.invalidText = QStringLiteral("请输入0到65535之间的数值!");
    return c;
}

std::optional<std::uint32_t> checkWriteValue(const QString &text, const ValueCheck &check,
                                             WriteOutcome *refusal)
{
    const auto v = strictNumber(text);
    // Rejects non-numbers, NaN, infinities and negatives; -0.4 is refused here even though it
    // would round to 0.
    if (!v || !std::isfinite(*v) || *v < 0) {
        if (refusal)
            *refusal = WriteOutcome::refuse(check.invalidText, check.title, check.icon);
        return std::nullopt;
    }
    // Half to even: 2.5 becomes 2 and 3.5 becomes 4, so a typed 0.5 is accepted as 0.
    const double r = roundHalfEven(*v);
    // The limit is tested on the typed value and maxValue on the rounded one. For word(), 65535.5
    // is below 65536 but rounds half to even to 65536, and is refused with limitText.
    if (*v >= check.limit || r > double(check.maxValue)) {
        if (refusal)
            *refusal = WriteOutcome::refuse(check.limitText, check.title, check.icon);
        return std::nullopt;
    }
    // Here r lies between 0 and maxValue, so the conversion keeps the value exactly.
    return std::uint32_t(r);
}

std::optional<std::uint8_t> selectedAddress(WriteOutcome *refusal)
{
    std::uint8_t a = 0;
    // When no address is obtained, a refusal with an information icon is built instead, so callers
    // stop before any frame exists.
    if (M1().address(&a))
        return a;
    if (refusal)
        *refusal = WriteOutcome::refuse(QStringLiteral("模块地址应为0到255之间的整数!"),
                                        QStringLiteral("提示"), Dialogs::Icon::Information);
    return std::nullopt;
}

std::optional<std::uint32_t> checkedWriteValue(const QString &text, const ValueCheck &check)
{
    // checkWriteValue overwrites this default outcome whenever it returns nullopt, so the box
    // shows the check's own text, title and icon.
    WriteOutcome refusal;
    const auto v = checkWriteValue(text, check, &refusal);
    if (!v)
        reportWrite(refusal);
    return v;
}

std::optional<std::uint8_t> checkedAddress()
{
    WriteOutcome refusal;
    const auto a = selectedAddress(&refusal);
    if (!a)
        reportWrite(refusal);
    return a;
}

// ---------------------------------------------------------------------------

RangeWriteProfile RangeWriteProfile::options()
{
    // Every field keeps its default: register at base + 3, ranges updated, box report, 200 ms and
    // at-least judgement.
    return RangeWriteProfile();
}

RangeWriteProfile RangeWriteProfile::forPanel(const QString &panel)
{
    // Unknown panel names fall through every branch and get the same defaults as options().
    RangeWriteProfile p;
    if (panel == QLatin1String("DQAGA") || panel == QLatin1String("DQANI")) {
        p.deferred = true;
        p.dumpReply = true;
    } else if (panel == QLatin1String("DQADA4") || panel == QLatin1String("DQADI")) {
        p.reg = Register::Fixed0053;
    } else if (panel == QLatin1String("DQALI4")) {
        p.reg = Register::Fixed0053;
        p.updateRanges = false;
        p.report = Report::Label;
        p.stopsPoll = true;
        p.reopensPort = true;
        p.timeoutMs = 1000;
        p.judgement = Judgement::Exact;
    }
    return p;
}

std::optional<RangeValues> RangeWrite::check(const QString &voltageText, const QString &currentText,
                                             WriteOutcome *refusal)
{
    // Both boxes use the same 0..65535 word check. The voltage is checked first, so when both
    // texts are bad the refusal comes from the voltage text.
    const ValueCheck c = ValueCheck::word();
    const auto v = checkWriteValue(voltageText, c, refusal);
    if (!v)
        return std::nullopt;
    const auto i = checkWriteValue(currentText, c, refusal);
    if (!i)
        return std::nullopt;
    // Both values are at most 65535 after the check, so the 16-bit casts keep them.
    return RangeValues{std::uint16_t(*v), std::uint16_t(*i)};
}

int RangeWrite::startRegister() const
{
    // Fixed0053 always writes 0x0053. Otherwise the register is three above the identity base; for
    // example, a base of 0x00F0 gives 0x00F3.
    return m_profile.reg == RangeWriteProfile::Register::Fixed0053 ? 0x0053
                                                                   : M1().identityBase() + 3;
}

QByteArray RangeWrite::frame(std::uint8_t address, RangeValues values) const
{
    // Voltage goes into the start register and current into the next one.
    return writeMultipleFrame(address, std::uint16_t(startRegister()),
                              {values.voltage, values.current});
}

WriteOutcome RangeWrite::send(RangeValues values, const Exchanger &exchanger) const
{
    WriteOutcome refusal;
    // The values are expected to be checked already, so only the missing address can refuse here.
    const auto address = selectedAddress(&refusal);
    if (!address)
        return refusal;
    Exchange ex;
    ex.request = frame(*address, values);
    ex.flush = false;
    // At least 8 bytes are awaited, the length of a function-16 reply: address, function, start,
    // count and CRC.
    ex.expected = 8;
    ex.test = CountTest::AtLeast;
    ex.timeoutMs = m_profile.timeoutMs;
    ex.judgement = m_profile.judgement;
    const WriteOutcome o = WriteOutcome::fromReply(runExchange(exchanger, ex));
    // The ranges follow the module only once it has confirmed them.
    if (o.good() && m_profile.updateRanges)
        confirmRanges(*address, values.voltage, values.current);
    return o;
}

WriteOutcome RangeWrite::run(const QString &voltageText, const QString &currentText,
                             const Exchanger &exchanger) const
{
    // The texts are checked before send, so a bad number never triggers an address lookup or an
    // exchange.
    WriteOutcome refusal;
    const auto values = check(voltageText, currentText, &refusal);
    if (!values)
        return refusal;
    return send(*values, exchanger);
}

void RangeWrite::report(const WriteOutcome &outcome, QLabel *label) const
{
    // Label reporting uses shorter texts than the box defaults; with a null label,
    // reportWriteInLabel falls back to the box anyway.
    if (m_profile.report == RangeWriteProfile::Report::Label)
        reportWriteInLabel(outcome, label, QStringLiteral("写入成功"), QStringLiteral("写入失败"));
    else
        reportWrite(outcome);
}

WriteOutcome RangeWrite::perform(const QString &voltageText, const QString &currentText,
                                 const Exchanger &exchanger, QLabel *label) const
{
    // The outcome is reported even when it is a refusal, and it is still returned so the caller
    // can act on the reply.
    const WriteOutcome o = run(voltageText, currentText, exchanger);
    report(o, label);
    return o;
}

// ---------------------------------------------------------------------------

ModelCodeProfile ModelCodeProfile::wiring()
{
    // All defaults: three registers from 0x0055, 100 ms, at-least judgement and a box report.
    return ModelCodeProfile();
}

ModelCodeProfile ModelCodeProfile::variant0056()
{
    ModelCodeProfile p;
    // One register means exactly two characters. With reportBox false, success and failure are
    // left to the caller.
    p.startRegister = 0x0056;
    p.registers = 1;
    p.timeoutMs = 500;
    p.judgement = Judgement::Exact;
    p.reportBox = false;
    return p;
}

ModelCodeProfile ModelCodeProfile::outputType0057()
{
    ModelCodeProfile p;
    p.startRegister = 0x0057;
    p.registers = 1;
    p.timeoutMs = 500;
    p.judgement = Judgement::Exact;
    p.reportBox = false;
    return p;
}

std::optional<QByteArray> ModelCodeWrite::check(const QString &characters,
                                                WriteOutcome *refusal) const
{
    // The length must be exactly 2 × registers: 6 characters for wiring() and 2 for the
    // single-register profiles.
    const int n = 2 * m_profile.registers;
    bool ascii = characters.size() == n;
    for (const QChar ch : characters)
        ascii = ascii && ch.unicode() >= 0x20 && ch.unicode() < 0x7F;
    if (!ascii) {
        if (refusal)
            *refusal = WriteOutcome::refuse(
                QStringLiteral("型号应为%1个英文字母或数字!").arg(n), QStringLiteral("提示"),
                Dialogs::Icon::Information);
        return std::nullopt;
    }
    return characters.toLatin1();
}

QByteArray ModelCodeWrite::frame(std::uint8_t address, const QByteArray &ascii) const
{
    QList<std::uint16_t> regs;
    // Bytes are paired high then low, so "AB" becomes 0x4142; check() lets only even lengths
    // through.
    for (int i = 0; i + 1 < ascii.size(); i += 2)
        regs << std::uint16_t(std::uint8_t(ascii[i]) << 8 | std::uint8_t(ascii[i + 1]));
    return writeMultipleFrame(address, std::uint16_t(m_profile.startRegister), regs);
}

WriteOutcome ModelCodeWrite::run(const QString &characters, const Exchanger &exchanger) const
{
    WriteOutcome refusal;
    const auto ascii = check(characters, &refusal);
    if (!ascii)
        return refusal;
    // The characters are checked before the address, so a malformed text is refused first.
    const auto address = selectedAddress(&refusal);
    if (!address)
        return refusal;
    Exchange ex;
    ex.request = frame(*address, *ascii);
    ex.flush = false;
    ex.expected = 8;
    ex.test = CountTest::AtLeast;
    ex.timeoutMs = m_profile.timeoutMs;
    ex.judgement = m_profile.judgement;
    return WriteOutcome::fromReply(runExchange(exchanger, ex));
}

WriteOutcome ModelCodeWrite::perform(const QString &characters, const Exchanger &exchanger) const
{
    const WriteOutcome o = run(characters, exchanger);
    // Refusals are shown even when reportBox is false, since there is no reply for the caller to
    // show.
    if (m_profile.reportBox || o.refused())
        reportWrite(o);
    return o;
}

// ---------------------------------------------------------------------------

WiringFamily wiringFamily(const QString &modelBox)
{
    // Only the first four characters decide; a shorter text never matches a family.
    const QString f = modelBox.left(4);
    if (f == QLatin1String("QAFY") || f == QLatin1String("QAFO") || f == QLatin1String("QABY")
        || f == QLatin1String("QABU"))
        return WiringFamily::ThreePhase;
    if (f == QLatin1String("QANE") || f == QLatin1String("QANA"))
        return WiringFamily::Wireless;
    return WiringFamily::None;
}

std::optional<QString> wiringCode(const QString &modelBox, Wiring wiring)
{
    // The box's first character is kept and the remaining five are fixed. For example, "QABU..."
    // with FourWire gives "QAFY34".
    const QString first = modelBox.left(1);
    switch (wiringFamily(modelBox)) {
    case WiringFamily::ThreePhase:
        if (wiring == Wiring::FourWire)
            return first + QStringLiteral("AFY34");
        if (wiring == Wiring::ThreeWire)
            return first + QStringLiteral("AFO34");
        // Wiring::None yields nullopt in either family.
        return std::nullopt;
    case WiringFamily::Wireless:
        // Paired as the three-phase families are: the ticked wiring decides.
        if (wiring == Wiring::FourWire)
            return first + QStringLiteral("ANE34");
        if (wiring == Wiring::ThreeWire)
            return first + QStringLiteral("ANA34");
        return std::nullopt;
    case WiringFamily::None:
        break;
    }
    return std::nullopt;
}

} // namespace xw
