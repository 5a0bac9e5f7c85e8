/*
 * Checks the texts typed for the eight-channel DC meters' polarity and manual gain commands,
 * builds their frames and runs each command as one exchange on the panel. Each run function
 * fetches the module address, checks the text (a refusal shows a box), refuses on a closed port,
 * sends, and puts the reply on the debug box.
 */
#include "panels/common/dcmetercommands.h"

#include <QLineEdit>

#include "bus/crc16.h"
#include "bus/module1.h"
#include "panels/common/panelbase.h"
#include "panels/common/phasecode.h"
#include "panels/common/portguard.h"
#include "bus/frame.h"
#include "panels/common/numbers.h"
#include "platform/dialogs.h"

namespace xw {

std::optional<std::uint8_t> polarityValue(const QString &text, QWidget *parent)
{
    // An empty or blank box is not refused: it writes 0, which selects unipolar measurement.
    if (text.trimmed().isEmpty())
        return std::uint8_t(0);
    const auto v = strictNumber(text);
    // Fractions such as "1.5", negatives, values above 255 and non-numbers are all refused, so the
    // uint8 cast below never truncates.
    if (!v || *v != roundHalfEven(*v) || *v < 0 || *v > 255) {
        showMessage(kPolarityRefusal, QStringLiteral("提示"), Dialogs::Icon::Information,
                    Dialogs::Buttons::Ok, parent);
        return std::nullopt;
    }
    return std::uint8_t(*v);
}

QByteArray polaritySelectFrame(std::uint8_t address, std::uint8_t value)
{
    return writeSingleFrame(address, kPolarityRegister, value);
}

std::optional<ManualGain> parseManualGain(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() != 8)
        return std::nullopt;
    // Only the two channel characters are checked as decimal digits here; toInt alone would let a
    // sign or a blank through.
    for (int i = 0; i < 2; ++i)
        if (t[i] < u'0' || t[i] > u'9')
            return std::nullopt;
    ManualGain g;
    g.channelText = t.left(2);
    const int channel = t.left(2).toInt();
    if (channel < 1 || channel > kManualGainMaxChannel)
        return std::nullopt;
    g.channel = std::uint8_t(channel);
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const QString pair = t.mid(2 + 2 * i, 2);
        const uint b = pair.toUInt(&ok, 16);
        // A pair with a sign or a blank is refused even when toUInt reads it as a number.
        if (!ok || pair.startsWith(u'+') || pair.startsWith(u'-') || pair.contains(u' '))
            return std::nullopt;
        g.gain[std::size_t(i)] = std::uint8_t(b);
        any = any || b != 0;
    }
    // An all-zero gain such as "01000000" is refused.
    if (!any)
        return std::nullopt;
    return g;
}

std::optional<ManualGain> checkedManualGain(const QString &text, QWidget *parent)
{
    auto g = parseManualGain(text);
    if (!g)
        showMessage(kManualGainRefusal, QStringLiteral("提示"), Dialogs::Icon::Information,
                    Dialogs::Buttons::Ok, parent);
    return g;
}

QByteArray manualGainWriteFrame(std::uint8_t address, const ManualGain &gain)
{
    QByteArray f;
    // Nine bytes go in before appendCrc; "01400000" at address 1 gives 01 CE 2A 37 01 40 00 00.
    f.append(char(address));
    f.append(char(0xCE));
    f.append(char(0x2A));
    f.append(char(0x37));
    f.append(char(gain.channel));
    for (std::uint8_t b : gain.gain)
        f.append(char(b));
    appendCrc(f);
    return f;
}

bool runPolaritySelect(PanelBase &panel, const QLineEdit *text7)
{
    std::uint8_t address = 0;
    if (!M1().address(&address))
        return false;
    const auto value = polarityValue(text7 ? text7->text() : QString(), &panel);
    if (!value || refuseOnClosedPort(panel))
        return false;
    showMessage(kPolarityNotice, QStringLiteral("提示"), Dialogs::Icon::Information, Dialogs::Buttons::Ok, &panel);
    // The notice box is modal and the panel may start closing while it is open, so the closing
    // state is checked again before anything is sent.
    if (panel.closing())
        return false;
    const Reply r = panel.exchange(shownReplyExchange(polaritySelectFrame(address, *value), 8, 500));
    // From here the function returns true, because the frame went to the exchange. Nothing is
    // shown when the exchange was cancelled, the panel is closing or no byte came back.
    if (r.status == ReplyStatus::Cancelled || panel.closing() || r.bytes.isEmpty())
        return true;
    panel.appendDebug(hexDump(r.bytes.left(8), DumpBlank::After));
    panel.setByteCount(int(r.bytes.size()));
    return true;
}

bool runManualGainWrite(PanelBase &panel, QLineEdit *entry)
{
    std::uint8_t address = 0;
    if (!M1().address(&address) || !entry)
        return false;
    const auto gain = checkedManualGain(entry->text(), &panel);
    if (!gain || refuseOnClosedPort(panel))
        return false;
    entry->setText(gain->channelText);
    const Reply r = panel.exchange(shownReplyExchange(manualGainWriteFrame(address, *gain), 10, 5000));
    if (r.status == ReplyStatus::Cancelled || panel.closing())
        return true;
    panel.setByteCount(int(r.bytes.size()));
    panel.setDebugText(hexDump(r.bytes.left(6), DumpBlank::Before));
    return true;
}

} // namespace xw
