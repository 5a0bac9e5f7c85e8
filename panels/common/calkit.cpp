/*
 * Builds the calibration command frames, runs their exchange on a panel, checks typed channel and
 * phase values, lays out the channel buttons and drives the port button. The trailer, the
 * compensation lock words and the enable word are each read from the settings store into a
 * function-local cache on first use. The set functions overwrite those caches, so every later
 * frame or word uses the replaced values. Frame builders pass through trailerFrame to
 * calibrationFrame, which appends the CRC, and runCalibration sends such a frame through the panel
 * and writes the echo, the byte count and the dump back onto it. PortToggle listens to the bus's
 * port signal as well as its own button, so its caption and the options it holds track the port
 * whoever changes it.
 */
#include "panels/common/calkit.h"

#include <QAbstractButton>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "bus/crc16.h"
#include "panels/common/panelbase.h"
#include "panels/common/portguard.h"
#include "platform/dialogs.h"
#include "platform/paneltimer.h"
#include "platform/settingsstore.h"

namespace xw {

// ---------------------------------------------------------------------------
// Trailer

namespace {

// Cache of the trailer pair: empty until calibrationTrailer reads the setting or
// setCalibrationTrailer fills it.
std::optional<QByteArray> &trailerCell()
{
    static std::optional<QByteArray> cell;
    return cell;
}

} // namespace

// Accepts exactly four characters after trimming, read as two hex pairs in order. " A55A " gives
// {0xA5, 0x5A}, while "A55" or "A55A0" gives nullopt, and a pair that fails to parse rejects the
// whole text.
std::optional<QByteArray> parseTrailerText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() != 4)
        return std::nullopt;
    QByteArray out;
    for (int i = 0; i < 4; i += 2) {
        bool ok = false;
        const uint v = t.mid(i, 2).toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        out.append(char(v));
    }
    return out;
}

namespace {

// The one reader of the module words in the settings store: section
// "Calibration" of application "XW".
QString storedWord(const QString &key, const QString &defaultText)
{
    return SettingsStore::get(QStringLiteral("XW"), QStringLiteral("Calibration"), key, defaultText);
}

// Big-endian join of the first two bytes: {0xA5, 0x5A} gives 0xA55A. Callers pass the two-byte
// result of parseTrailerText, so at(1) exists.
std::uint16_t wordOf(const QByteArray &twoBytes)
{
    return std::uint16_t(std::uint8_t(twoBytes.at(0)) << 8 | std::uint8_t(twoBytes.at(1)));
}

struct LockWords {
    std::uint16_t unlock;
    std::uint16_t lock;
};

std::optional<LockWords> &lockWordsCell()
{
    static std::optional<LockWords> cell;
    return cell;
}

// Fills the cache with both words on the first call. A missing or malformed setting falls back to
// the default without a warning, unlike the trailer.
const LockWords &lockWords()
{
    auto &cell = lockWordsCell();
    if (!cell) {
        const auto read = [](const QString &key, std::uint16_t fallback) {
            const auto bytes = parseTrailerText(
                storedWord(key, QString::number(fallback, 16).rightJustified(4, QLatin1Char('0'))));
            return bytes ? wordOf(*bytes) : fallback;
        };
        cell = LockWords{read(QStringLiteral("CompensationUnlock"), kDefaultCompensationUnlock),
                         read(QStringLiteral("CompensationLock"), kDefaultCompensationLock)};
    }
    return *cell;
}

} // namespace

QByteArray calibrationTrailer()
{
    auto &cell = trailerCell();
    if (!cell) {
        // Read once: the modules need the same pair in every command of a run.
        const QString text = storedWord(QStringLiteral("Trailer"), QStringLiteral("0000"));
        const std::optional<QByteArray> parsed = parseTrailerText(text);
        // A malformed value warns only here, and the cached zeros below stop any later call from
        // reading or warning again.
        if (!parsed)
            qWarning().noquote() << malformedTrailerText(text);
        // Two zero bytes keep the two-byte rule that trailerFrame and initialPhaseSetFrame rely on
        // when they read at(0) and at(1).
        cell = parsed.value_or(QByteArray(2, '\0'));
    }
    return *cell;
}

QString malformedTrailerText(const QString &text)
{
    return QStringLiteral("设置项 Calibration/Trailer 的值“%1”无效（应为四位十六进制数字），改用默认值 0000")
        .arg(text);
}

void reloadCalibrationTrailer()
{
    // Dropping the cache sends the next read back to the settings store, so a malformed value
    // warns again.
    trailerCell().reset();
    calibrationTrailer();
}

std::uint16_t compensationUnlockWord()
{
    return lockWords().unlock;
}

std::uint16_t compensationLockWord()
{
    return lockWords().lock;
}

void setCompensationLockWords(std::uint16_t unlock, std::uint16_t lock)
{
    // Once the cache is filled here, lockWords never reads the settings for the rest of the run.
    lockWordsCell() = LockWords{unlock, lock};
}

namespace {

std::optional<std::uint16_t> &enableWordCell()
{
    static std::optional<std::uint16_t> cell;
    return cell;
}

} // namespace

std::uint16_t calibrationEnableWord()
{
    auto &cell = enableWordCell();
    if (!cell) {
        const auto bytes = parseTrailerText(storedWord(QStringLiteral("EnableWord"), QStringLiteral("5aa5")));
        // An absent or malformed EnableWord yields kDefaultCalibrationEnableWord, and the result
        // is cached for the run.
        cell = bytes ? wordOf(*bytes) : kDefaultCalibrationEnableWord;
    }
    return *cell;
}

void setCalibrationEnableWord(std::uint16_t word)
{
    enableWordCell() = word;
}

void setCalibrationTrailer(const QByteArray &twoBytes)
{
    // Truncates or zero-pads to exactly two bytes: {0x12} becomes {0x12, 0x00}, an empty array
    // becomes {0x00, 0x00}, and {1, 2, 3} becomes {1, 2}.
    QByteArray t = twoBytes.left(2);
    while (t.size() < 2)
        t.append('\0');
    trailerCell() = t;
}

// ---------------------------------------------------------------------------
// Frames

QByteArray calibrationFrame(std::uint8_t address, std::uint8_t group, std::uint8_t command,
                            std::uint8_t byte4, std::uint8_t byte5)
{
    // The six bytes go in fixed order: address, the constant 0xCE, group, command, then the two
    // data bytes. appendCrc then closes the frame with its checksum.
    QByteArray f;
    f.append(char(address));
    f.append(char(0xCE));
    f.append(char(group));
    f.append(char(command));
    f.append(char(byte4));
    f.append(char(byte5));
    appendCrc(f);
    return f;
}

QByteArray trailerFrame(std::uint8_t address, std::uint8_t group, std::uint8_t command)
{
    // The trailer is fetched on every call, so a set or reload takes effect on the next frame
    // built.
    const QByteArray t = calibrationTrailer();
    return calibrationFrame(address, group, command, std::uint8_t(t.at(0)), std::uint8_t(t.at(1)));
}

QByteArray zeroCalibrateFrame(std::uint8_t address)
{
    return trailerFrame(address, CalGroupZero, 0x30);
}

QByteArray voltageZeroCalibrateFrame(std::uint8_t address)
{
    return trailerFrame(address, CalGroupZero, 0x31);
}

QByteArray presetInitialValuesFrame(std::uint8_t address)
{
    return trailerFrame(address, CalGroupRated, 0x30);
}

QByteArray ratedCalibrateFrame(std::uint8_t address)
{
    return trailerFrame(address, CalGroupRated, 0x31);
}

QByteArray groupRatedCalibrateFrame(std::uint8_t address, int group)
{
    // Only group 2 selects 0x33; 1 and any other value select 0x32.
    return trailerFrame(address, CalGroupRated, group == 2 ? 0x33 : 0x32);
}

QByteArray groupPresetInitialValuesFrame(std::uint8_t address)
{
    return trailerFrame(address, CalGroupRated, 0x34);
}

QByteArray channelCalibrateFrame(std::uint8_t address, std::uint8_t channel)
{
    // The channel number itself is the command byte: channel 5 gives group 0x1A, command 0x05.
    return trailerFrame(address, CalGroupRated, channel);
}

QByteArray initialPhaseSetFrame(std::uint8_t address, std::uint8_t value)
{
    // Byte 4 carries the value, and only the second trailer byte is kept. With trailer {0x12,
    // 0x34} and value 90, bytes 4 and 5 are 0x5A and 0x34.
    const QByteArray t = calibrationTrailer();
    return calibrationFrame(address, CalGroupRated, 0x37, value, std::uint8_t(t.at(1)));
}

// ---------------------------------------------------------------------------
// Exchange

QString calibrationDump(const QByteArray &bytes, int maxBytes, BlankSide side)
{
    // QByteArray::left returns the whole array when maxBytes exceeds its size.
    return hexDump(maxBytes < 0 ? bytes : bytes.left(maxBytes), side);
}

QString addressEcho(std::uint8_t address, const QString &suffix)
{
    // Address 3 with the suffix " 0A 30 =>" gives " 3 0A 30 =>".
    return QLatin1Char(' ') + QString::number(address) + suffix;
}

Reply runCalibration(PanelBase &panel, const CalibrationCommand &command)
{
    // The reply's length is the module's to decide: once the awaited count is
    // there, the rest of a longer reply is still collected, so Labfhzj counts it.
    if (refuseOnClosedPort(panel)) {
        Reply r;
        r.status = ReplyStatus::PortClosed;
        return r;
    }
    // The exchange gets the awaited count, the timeout and the stated minimum, then the AtLeast
    // test lets a longer reply through.
    Exchange ex = Exchange::notEmpty(command.frame, command.expected, command.timeoutMs, command.minReply.value);
    ex.test = CountTest::AtLeast;
    // The echo is written before the exchange, so it shows during the wait.
    if (command.echo)
        panel.setDebugText(*command.echo);
    const Reply reply = panel.exchange(ex);
    // A cancelled wait or a closing panel returns before any widget of the panel is touched.
    if (reply.status == ReplyStatus::Cancelled || panel.closing())
        return reply;
    if (!reply.good())
        return reply; // not answered: the echo stays, nothing else changes
    if (command.count == CountRule::Add)
        panel.addByteCount(int(reply.bytes.size()));
    else
        panel.setByteCount(int(reply.bytes.size()));
    // With expected 8 and a 10-byte reply, the dump shows 8 bytes while the byte count takes all
    // 10.
    const int dumpLength = command.dumpLength < 0 ? command.expected : command.dumpLength;
    const QString dump = calibrationDump(reply.bytes, dumpLength, command.side);
    // aa is stored before the display step, so it holds the dump whether the dump replaces Text4's
    // text or extends it.
    if (command.keepsDump)
        panel.aa = dump;
    if (command.replaceWithDump)
        panel.setDebugText(dump);
    else
        panel.appendDebug(dump);
    return reply;
}

// ---------------------------------------------------------------------------
// Confirmation and typed values

bool ratedConfirm(QWidget *parent)
{
    return Dialogs::instance().message(QStringLiteral("你确定要校准额定值吗？按ENTER确认"),
                                       QStringLiteral("产品校准"), Dialogs::Icon::Warning,
                                       Dialogs::Buttons::OkCancel, parent)
        == Dialogs::Answer::Ok;
}

QString channelNotNumberText(int minValue, int maxValue)
{
    return QStringLiteral("路号必须是数字，请输入%1到%2之间的路号！").arg(minValue).arg(maxValue);
}

QString channelRangeText(int minValue, int maxValue)
{
    return QStringLiteral("路号超范围，应为%1到%2之间的整数！").arg(minValue).arg(maxValue);
}

QString phaseNotNumberText(int minValue, int maxValue)
{
    return QStringLiteral("置初始相位值必须是数字，请输入%1到%2之间的数值！").arg(minValue).arg(maxValue);
}

QString phaseRangeText(int minValue, int maxValue)
{
    return QStringLiteral("置初始相位值超范围，应为%1到%2之间的整数！").arg(minValue).arg(maxValue);
}

namespace {

// Runs two checks in order, each showing its own single hint box. First the text must be a number
// at all, then its value from roundedInRange must lie in [minValue, maxValue].
std::optional<int> checkedValue(const QString &text, int minValue, int maxValue, QWidget *parent,
                                const QString &notNumber, const QString &outOfRange)
{
    if (!strictNumber(text)) {
        Dialogs::instance().message(notNumber, QStringLiteral("提示"), Dialogs::Icon::Information,
                                    Dialogs::Buttons::Ok, parent);
        return std::nullopt;
    }
    const auto v = roundedInRange(text, minValue, maxValue);
    if (!v) {
        Dialogs::instance().message(outOfRange, QStringLiteral("提示"), Dialogs::Icon::Information,
                                    Dialogs::Buttons::Ok, parent);
        return std::nullopt;
    }
    return int(*v);
}

} // namespace

std::optional<int> checkedChannel(const QString &text, int minValue, int maxValue, QWidget *parent)
{
    return checkedValue(text, minValue, maxValue, parent, channelNotNumberText(minValue, maxValue),
                        channelRangeText(minValue, maxValue));
}

std::optional<int> checkedPhaseValue(const QString &text, int minValue, int maxValue,
                                     QWidget *parent)
{
    return checkedValue(text, minValue, maxValue, parent, phaseNotNumberText(minValue, maxValue),
                        phaseRangeText(minValue, maxValue));
}

// ---------------------------------------------------------------------------
// Channel buttons

QList<ChannelButton> channelButtons(ChannelLayout layout)
{
    // The order of this list is the grid order, because ChannelSelector places the buttons row by
    // row as they come.
    QList<ChannelButton> out;
    // Numbers up to 9 get a V prefix: 3 gives "V3", 10 gives "10".
    const auto vCaption = [](int n) {
        return n <= 9 ? QStringLiteral("V%1").arg(n) : QString::number(n);
    };
    switch (layout) {
    case ChannelLayout::Collector24:
        for (int n = 1; n <= 12; ++n)
            out.append({QStringLiteral("ComV%1").arg(n), vCaption(n), n});
        for (int n = 1; n <= 12; ++n)
            out.append({QStringLiteral("ComI%1").arg(n), QString::number(12 + n), 12 + n});
        break;
    case ChannelLayout::Twelve:
        // Interleaves the pairs: n = 3 yields ComI3 "I3" typing 5, then ComV3 "V3" typing 6, so
        // the 24 buttons type 1 to 24 in order.
        for (int n = 1; n <= 12; ++n) {
            out.append({QStringLiteral("ComI%1").arg(n),
                        n <= 9 ? QStringLiteral("I%1").arg(n) : QString::number(n), 2 * n - 1});
            out.append({QStringLiteral("ComV%1").arg(n), vCaption(n), 2 * n});
        }
        break;
    case ChannelLayout::Eight:
    case ChannelLayout::EightV:
        for (int n = 1; n <= 8; ++n)
            out.append({QStringLiteral("ComV%1").arg(n),
                        layout == ChannelLayout::EightV ? vCaption(n) : QString::number(n), n});
        break;
    case ChannelLayout::Sixteen:
        for (int n = 1; n <= 12; ++n)
            out.append({QStringLiteral("ComV%1").arg(n), vCaption(n), n});
        for (int n = 1; n <= 4; ++n)
            out.append({QStringLiteral("ComI%1").arg(n), QString::number(12 + n), 12 + n});
        break;
    }
    return out;
}

ChannelSelector::ChannelSelector(ChannelLayout layout, QLineEdit *target, QWidget *parent)
    : QObject(parent)
{
    m_frame = new QGroupBox(QStringLiteral("单路校准命令"), parent);
    m_frame->setObjectName(QStringLiteral("FraOrder"));
    auto *grid = new QGridLayout(m_frame);
    grid->setSpacing(2);
    const QList<ChannelButton> specs = channelButtons(layout);
    // The eight-button layouts fill one row and the others wrap at 12, so Sixteen puts ComV1 to
    // ComV12 on the first row and ComI1 to ComI4 on the second.
    const int perRow = layout == ChannelLayout::Eight || layout == ChannelLayout::EightV ? 8 : 12;
    int i = 0;
    for (const ChannelButton &b : specs) {
        auto *button = new QPushButton(b.caption, m_frame);
        button->setObjectName(b.name);
        button->setMinimumWidth(30);
        const QString typed = QString::number(b.channel);
        // The guarded pointer makes a click after the entry box is destroyed do nothing. Using
        // this as the context drops the lambda when the selector goes.
        QPointer<QLineEdit> box(target);
        connect(button, &QPushButton::clicked, this, [box, typed] {
            if (box)
                box->setText(typed);
        });
        grid->addWidget(button, i / perRow, i % perRow);
        m_buttons.append(button);
        ++i;
    }
}

QPushButton *ChannelSelector::button(const QString &name) const
{
    // A linear search in which the first button with the name wins.
    for (QPushButton *b : m_buttons)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Port button

namespace {

// Selects an option button and runs its handler once (as selecting it by
// code does in the panels), whatever the panel connected to the button.
void selectMode(PanelBase *panel, bool debug)
{
    // Does nothing unless the panel and both options exist.
    if (!panel || !panel->Option1 || !panel->Option2)
        return;
    {
        // Blocking both options silences the checked one and the one that exclusivity unchecks.
        // The blocks end with this scope, before the handler is called directly.
        const QSignalBlocker b1(panel->Option1);
        const QSignalBlocker b2(panel->Option2);
        (debug ? panel->Option1 : panel->Option2)->setChecked(true);
    }
    if (debug)
        panel->Option1_Click();
    else
        panel->Option2_Click();
}

} // namespace

PortToggle::PortToggle(QPushButton *button, PortToggleVariant variant, PanelBase *panel,
                       QAbstractButton *option3)
    : QObject(button), m_button(button), m_variant(variant), m_panel(panel), m_option3(option3)
{
    if (button)
        connect(button, &QPushButton::clicked, this, &PortToggle::click);
    // The caption follows the real port, whoever opens or closes it.
    connect(&Bus::instance(), &Bus::portOpenChanged, this, &PortToggle::syncCaption);
    connect(&Bus::instance(), &Bus::portOpenChanged, this, &PortToggle::followPort);
    syncCaption();
}

QList<QAbstractButton *> PortToggle::modeOptions() const
{
    const PanelBase *panel = m_panel.data();
    QList<QAbstractButton *> options;
    if (!panel)
        return options;
    switch (m_variant) {
    case PortToggleVariant::Plain:
        break;
    case PortToggleVariant::ReadLock:
    case PortToggleVariant::Timers:
        options = {panel->Option2};
        break;
    case PortToggleVariant::ModeSwitch:
        options = {panel->Option1, panel->Option2};
        break;
    }
    // Drops options the panel lacks, so callers may dereference every entry. Plain or a destroyed
    // panel gives an empty list.
    options.removeAll(nullptr);
    return options;
}

void PortToggle::holdOptions()
{
    for (QAbstractButton *o : modeOptions()) {
        // Only options that were enabled are remembered, each once. A later open then gives back
        // just what this object took and leaves options disabled elsewhere alone.
        if (o->isEnabled() && !m_heldOptions.contains(o))
            m_heldOptions.append(o);
        o->setEnabled(false);
    }
}

void PortToggle::followPort(bool open)
{
    if (open) {
        for (const QPointer<QAbstractButton> &o : std::as_const(m_heldOptions))
            if (o)
                o->setEnabled(true);
        m_heldOptions.clear();
    } else if (m_panel && m_panel->debugMode()) {
        holdOptions();
    }
}

void PortToggle::syncCaption()
{
    if (m_button)
        m_button->setText(Bus::instance().port().portOpen() ? kPortCloseCaption : kPortOpenCaption);
}

void PortToggle::click()
{
    SerialPort &port = Bus::instance().port();
    // Taken before anything changes, so every later step knows whether this click closes or opens.
    const bool closing = port.portOpen();
    PanelBase *panel = m_panel.data();

    if (m_variant == PortToggleVariant::ModeSwitch && panel) {
        if (closing) {
            selectMode(panel, true);
        } else {
            selectMode(panel, false);
            if (m_option3) {
                // Option3 may share the pair's group: clearing it needs the
                // group's exclusivity lifted for a moment.
                const bool exclusive = m_option3->autoExclusive();
                m_option3->setAutoExclusive(false);
                m_option3->setChecked(false);
                m_option3->setAutoExclusive(exclusive);
            }
        }
        // The mode switch takes effect before the port changes; the window
        // stays live meanwhile.
        QPointer<PortToggle> self(this);
        // The pause keeps the window live, so this object or the panel may be destroyed during it.
        // The self check ends the click in that case, and the panel pointer is read again.
        pauseMs(50);
        if (!self)
            return;
        panel = m_panel.data();
    }
    // Timers are switched off before the close. Below they are switched on again only after an
    // open that succeeded.
    if (m_variant == PortToggleVariant::Timers && panel && closing) {
        selectMode(panel, true);
        if (panel->Timer1)
            panel->Timer1->setEnabled(false);
        if (panel->Timer2)
            panel->Timer2->setEnabled(false);
    }

    if (closing) {
        port.setPortOpen(false);
    } else if (!port.setPortOpen(true)) {
        // The port stayed closed. A mode switch goes back to debug mode, where
        // this button is enabled, so the user can try again (and no poll runs
        // on a closed port).
        if (m_variant == PortToggleVariant::ModeSwitch && panel)
            selectMode(panel, true);
        // Falls back to the device name when the port gives no error text.
        const QString why = port.errorText().isEmpty() ? port.deviceName() : port.errorText();
        Dialogs::instance().message(why, QStringLiteral("提示"), Dialogs::Icon::Warning,
                                    Dialogs::Buttons::Ok, m_button ? m_button->window() : nullptr);
    }
    // Read from the port again rather than assumed, so a failed open counts as closed from here
    // on.
    const bool open = port.portOpen();

    if (m_variant == PortToggleVariant::Timers && panel && open && !closing) {
        selectMode(panel, false);
        if (panel->Timer1)
            panel->Timer1->setEnabled(true);
        if (panel->Timer2)
            panel->Timer2->setEnabled(true);
    }
    syncCaption();

    // The mode options the variant governs: usable only while the port is open.
    if (open) {
        for (QAbstractButton *o : modeOptions())
            o->setEnabled(true);
        m_heldOptions.clear();
    } else {
        holdOptions();
    }
}

} // namespace xw
