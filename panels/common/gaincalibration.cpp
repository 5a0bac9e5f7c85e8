/*
 * Parses the single-channel gain entry, builds the gain and phase calibration frames, and wires
 * six code buttons and three command buttons to a panel. In debug mode a code button types its
 * code into checkoutsendtxt and enables Comfzjz; Com40 appends 4000 to a bare code; ComN switches
 * to phase calibration. Comfzjz runs calibrate() as a panel command. calibrate() parses the entry
 * and derives the gain from the measured value when only a code was typed. It then sends one
 * calibration frame through runCalibration.
 */
#include "panels/common/gaincalibration.h"

#include "panels/common/formwidgets.h"

#include <QLineEdit>
#include <QPushButton>

#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/calkit.h"
#include "panels/common/decoding.h"
#include "panels/common/identitywrites.h"
#include "panels/common/numbers.h"
#include "panels/common/panelbase.h"
#include "platform/dialogs.h"

namespace xw {

namespace {

bool isHexDigits(const QString &text)
{
    // Only ASCII hexadecimal digits pass, in either case; empty text never does.
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!isxdigit(c.toLatin1()) || c.unicode() > 0x7F)
            return false;
    return true;
}

QString codeText(std::uint8_t code)
{
    return hex2(code);
}

} // namespace

const QList<ChannelCodeButton> &channelCodeButtons()
{
    // Order matters: a code's index in this list is GainEntry::button and the index that
    // codeClicked receives.
    static const QList<ChannelCodeButton> list = {
        {"Com6C", "Ua", "A相电压命令", 0x6C, 0, false}, {"Com6F", "Ub", "B相电压命令", 0x6F, 1, false},
        {"Com72", "Uc", "C相电压命令", 0x72, 2, false}, {"Com75", "Ia", "A相电流命令", 0x75, 3, true},
        {"Com78", "Ib", "B相电流命令", 0x78, 4, true},  {"Com7B", "Ic", "C相电流命令", 0x7B, 5, true},
    };
    return list;
}

QString gainEntryCodeText(const QList<std::uint8_t> &codes)
{
    QStringList names;
    for (std::uint8_t c : codes)
        names.append(codeText(c));
    QString list = names.join(QStringLiteral("、"));
    // With two or more codes the last is set off by 或 rather than 、, so three codes read
    // first、second或third; a single code stands alone.
    if (names.size() > 1)
        list = names.mid(0, names.size() - 1).join(QStringLiteral("、")) + QStringLiteral("或") + names.last();
    return kGainEntryLengthText + QStringLiteral("\n通道代码应为%1！").arg(list);
}

std::optional<GainEntry> parseGainEntry(const QString &text, const QList<std::uint8_t> &codes, QString *refusal)
{
    auto refuse = [&](const QString &why) -> std::optional<GainEntry> {
        if (refusal)
            *refusal = why;
        return std::nullopt;
    };
    // Only two- or six-character entries get further, and the length counted is that of the text
    // before trimming.
    if (text.size() != 2 && text.size() != 6)
        return refuse(kGainEntryLengthText);

    const QString lower = text.toLower();
    auto buttonOf = [](std::uint8_t code) {
        const auto &all = channelCodeButtons();
        for (int i = 0; i < all.size(); ++i)
            if (all.at(i).code == code)
                return i;
        return -1;
    };
    // A two-character entry must be one of the panel's codes, in either case, and becomes
    // Measured: its gain is worked out later from the measured value.
    if (text.size() == 2) {
        for (std::uint8_t c : codes) {
            if (lower == codeText(c).toLower()) {
                GainEntry e;
                e.kind = GainEntry::Measured;
                e.code = c;
                e.entryAfter = text;
                e.button = buttonOf(c);
                return e;
            }
        }
        return refuse(gainEntryCodeText(codes));
    }
    // The unit gain is accepted after any of the six codes.
    for (const ChannelCodeButton &b : channelCodeButtons()) {
        // Matched against the lowered text, so 6c4000 and 6C4000 are the same entry; entryAfter
        // keeps the code in lower case.
        if (lower == codeText(b.code).toLower() + QStringLiteral("4000")) {
            GainEntry e;
            e.kind = GainEntry::UnitGain;
            e.code = b.code;
            e.gain = 0x4000;
            e.entryAfter = lower.left(2);
            e.button = buttonOf(b.code);
            return e;
        }
    }
    // A typed gain: one of the panel's codes and four hexadecimal digits.
    const QString trimmed = text.trimmed();
    // A six-character entry padded with whitespace is shorter once trimmed, so it gets the digits
    // refusal.
    if (trimmed.size() != 6 || !isHexDigits(trimmed))
        return refuse(kGainEntryDigitsText);
    // Example: 6C4123 with 0x6C among the panel's codes gives code 0x6C and gain 0x4123, and the
    // entry shows 6C afterwards.
    const std::uint8_t code = std::uint8_t(trimmed.left(2).toUInt(nullptr, 16));
    if (!codes.contains(code))
        return refuse(gainEntryCodeText(codes));
    GainEntry e;
    e.kind = GainEntry::Typed;
    e.code = code;
    e.gain = std::uint16_t(trimmed.mid(2, 4).toUInt(nullptr, 16));
    if (e.gain == 0)
        return refuse(kGainZeroText); // a gain of 0 would silence the channel
    e.entryAfter = trimmed.left(2);
    e.button = buttonOf(code);
    return e;
}

QByteArray gainCalibrateFrame(std::uint8_t address, std::uint8_t code, std::uint16_t gain)
{
    // The gain is split high byte first: 0x4123 is sent as 0x41 and then 0x23, after the code.
    return calibrationFrame(address, CalGroupRated, code, std::uint8_t(gain >> 8), std::uint8_t(gain & 0xFF));
}

std::optional<std::uint16_t> gainOfFactor(const QString &factorText)
{
    // VItoverifyhex gives "0" or exactly six hexadecimal digits.
    if (factorText.size() != 6 || !isHexDigits(factorText))
        return std::nullopt;
    // Digits five and six are not part of the gain.
    return std::uint16_t(factorText.left(4).toUInt(nullptr, 16));
}

QByteArray phaseAdjustFrame(std::uint8_t address, std::uint8_t a, std::uint8_t b, std::uint8_t c)
{
    return calibrationFrame(address, 0x2A, a, b, c);
}

std::optional<QByteArray> manualPhaseBytes(const QString &entry)
{
    const QString t = entry.trimmed();
    if (t.size() != 6 || !isHexDigits(t))
        return std::nullopt;
    QByteArray out;
    // Each pair of digits is one byte, in entry order: 0A1B2C gives 0x0A, 0x1B and 0x2C for phases
    // A, B and C.
    for (int k = 0; k < 3; ++k)
        out.append(char(t.mid(2 * k, 2).toUInt(nullptr, 16)));
    return out;
}

// ---------------------------------------------------------------------------

GainCalibrationKit::GainCalibrationKit(PanelBase *panel, const GainKitConfig &config,
                                       std::function<QString(int)> measured,
                                       std::function<QString(bool)> rating, QPushButton *phaseButton)
    : QObject(panel), m_panel(panel), m_config(config), m_measured(std::move(measured)),
      m_rating(std::move(rating)), m_phaseButton(phaseButton)
{
    checkoutsendtxt = new QLineEdit(QStringLiteral("6C"));
    checkoutsendtxt->setObjectName(QStringLiteral("checkoutsendtxt"));
    // Sized to the widest hex command rather than to its initial two characters.
    sizeToText(checkoutsendtxt, widest::hexCommand);
    const auto &buttons = channelCodeButtons();
    for (int i = 0; i < buttons.size(); ++i) {
        const ChannelCodeButton &b = buttons.at(i);
        // A caption in the panel's config overrides the table's, keyed by code.
        auto *button = new QPushButton(m_config.captions.value(b.code, b.caption));
        button->setObjectName(b.name);
        button->setToolTip(b.tip);
        // Codes the panel does not use are shown disabled, and nothing enables them.
        button->setEnabled(m_config.codes.contains(b.code));
        // The button's index i is captured, not its code; codeClicked looks the code up again.
        connect(button, &QPushButton::clicked, this, [this, i] { codeClicked(i); });
        codeButtons.append(button);
    }
    Com40 = new QPushButton(QStringLiteral("400000"));
    Com40->setObjectName(QStringLiteral("Com40"));
    connect(Com40, &QPushButton::clicked, this, &GainCalibrationKit::Com40_Click);
    if (m_config.hasComN) {
        ComN = new QPushButton(QStringLiteral("相位"));
        ComN->setObjectName(QStringLiteral("ComN"));
        ComN->setToolTip(QStringLiteral("N型产品相位调试标准数"));
        connect(ComN, &QPushButton::clicked, this, &GainCalibrationKit::ComN_Click);
    }
    Comfzjz = new QPushButton(QStringLiteral("单路校正"));
    Comfzjz->setObjectName(QStringLiteral("Comfzjz"));
    Comfzjz->setEnabled(false);
    connect(Comfzjz, &QPushButton::clicked, this, &GainCalibrationKit::Comfzjz_Click);
}

void GainCalibrationKit::codeClicked(int index)
{
    // Outside debug mode the code buttons do nothing.
    if (!m_panel || !m_panel->debugMode())
        return;
    checkoutsendtxt->setText(codeText(channelCodeButtons().at(index).code));
    Comfzjz->setEnabled(true);
    // Choosing a code switches to gain calibration: single-channel on and the panel's phase button
    // off. ComN reverses this.
    if (m_phaseButton)
        m_phaseButton->setEnabled(false);
}

void GainCalibrationKit::Com40_Click()
{
    // Only a bare two-character entry gets 4000 appended; anything else, including an entry that
    // already ends in 4000, shows the notice instead.
    if (checkoutsendtxt->text().size() == 2) {
        checkoutsendtxt->setText(checkoutsendtxt->text() + QStringLiteral("4000"));
        return;
    }
    showMessage(kCom40Text, kCom40Title, Dialogs::Icon::Information, Dialogs::Buttons::Ok, m_panel);
}

void GainCalibrationKit::ComN_Click()
{
    if (!m_panel || !m_panel->debugMode())
        return;
    Comfzjz->setEnabled(false);
    if (m_phaseButton)
        m_phaseButton->setEnabled(true);
    m_panel->setDebugText(QString());
    m_panel->setDebugText(kPhaseNotice);
}

void GainCalibrationKit::Comfzjz_Click()
{
    // One command of the panel: a click while the poll or another command
    // runs waits for it.
    if (m_panel)
        m_panel->runCommand([this] { calibrate(); });
}

void GainCalibrationKit::calibrate()
{
    if (!m_panel)
        return;
    QString refusal;
    // A refused entry shows the reason and sends nothing; the entry box is left as typed.
    const auto entry = parseGainEntry(checkoutsendtxt->text(), m_config.codes, &refusal);
    if (!entry) {
        showMessage(refusal, kGainEntryTitle, Dialogs::Icon::Critical, Dialogs::Buttons::Ok, m_panel);
        return;
    }
    std::uint16_t gain = entry->gain;
    if (entry->kind == GainEntry::Measured) {
        const ChannelCodeButton &b = channelCodeButtons().at(entry->button);
        // The measured box comes from the panel's override or from the table. The rating comes
        // from the current or voltage range box, as the button's current flag says.
        const int box = m_config.measuredBox.value(b.code, b.measuredBox);
        const QString factor = VItoverifyhex(m_measured(box), m_rating(b.current), m_panel);
        const auto g = gainOfFactor(factor);
        // m_panel is a QPointer, so it is checked again before the address and the exchange are
        // used.
        if (!g || !m_panel)
            return; // "0": nothing to send (the check has said why)
        gain = *g;
    }
    // The entry is cut back to its code before the address check, so it shows the code even when
    // no frame goes out.
    checkoutsendtxt->setText(entry->entryAfter);

    const auto address = m_panel->commandAddress(PanelBase::CommandCheck::OpenPort);
    // Without an address, nothing is sent.
    if (!address)
        return;
    // Whatever came is the answer, nothing included: the count and the dump
    // always show this command's reply (0 and an empty box for silence), so an
    // earlier reply never stays on screen as if it were this one's.
    runCalibration(*m_panel, {.frame = gainCalibrateFrame(*address, entry->code, gain),
                              .expected = m_config.replyBytes,
                              .timeoutMs = m_config.timeoutMs,
                              .minReply = MinReply::Anything,
                              .side = BlankSide::Before,
                              .replaceWithDump = true,
                              .keepsDump = false});
}

} // namespace xw
