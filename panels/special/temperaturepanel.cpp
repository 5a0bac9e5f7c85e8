/*
 * Builds the test window of the thermocouple, RTD and resistance module panels from one
 * TemperatureDescription, whose per-panel values come from thermocoupleBase and the four static
 * descriptions below. The constructor builds the readings, the settings frame, the speed frame,
 * the counters and the debug controls, registers four requests, fits the window to part of the
 * inner form, and once shown reads the speed and then the settings directly. Each Timer1_Timer
 * tick reads the channel block, then the cold junction when the panel has one, then serves the
 * recorded requests. The buttons record requests instead of sending, and settings reads and writes
 * dispatch on whether the description has a type list; strQ, ComInp and aa hold the last request,
 * reply and dump across these methods.
 */
#include "panels/special/temperaturepanel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/calkit.h"
#include "panels/common/formwidgets.h"
#include "panels/common/identitywrites.h"
#include "panels/common/outofsight.h"
#include "panels/common/portguard.h"
#include "panels/special/temperatureform.h"
#include "platform/dialogs.h"

namespace xw::temperature {

namespace {

// One caption per speed option, shared by the descriptions built on thermocoupleBase; DX08R
// replaces them with its own four.
const QStringList kSpeedMs = {QStringLiteral("1300ms"), QStringLiteral("800ms"), QStringLiteral("400ms"),
                              QStringLiteral("200ms")};

// Common values of the three type-list panels: DX08TC changes only its name and cold junction,
// DX08PT swaps the caption and list and drops the hint, DX08TI overrides most fields.
TemperatureDescription thermocoupleBase()
{
    TemperatureDescription d;
    d.caption = QStringLiteral("8路/16路热电偶温度采集模块产品测试窗口");
    d.types = &thermocoupleTypes();
    d.typeHint = QStringLiteral("支持B/C/E/J/K/N/R/S/T传感器类型修改！");
    d.readCaption = QStringLiteral("传感器类型读取");
    d.writeCaption = QStringLiteral("传感器规格设置");
    d.speedCaptions = kSpeedMs;
    d.speedStatus = QStringLiteral("速度");
    d.readings = ChannelReadings::SignMagnitude;
    d.loadPauseMs = 80;
    d.inertChannelButtons = true;
    return d;
}

} // namespace

QString TemperatureDescription::readPrefix() const
{
    return readings == ChannelReadings::Resistance ? QStringLiteral(" >>读电阻:") : QStringLiteral(" >>读温度:");
}

const TemperatureDescription &dx08ti()
{
    // A function-local static, built once on first call; the returned reference stays valid for
    // the program, which temperatureDescriptions relies on when it hands out pointers.
    static const TemperatureDescription d = [] {
        TemperatureDescription t = thermocoupleBase();
        t.panel = QStringLiteral("DX08TI");
        // DX08TI reads two's complement words, reads its cold junction at 0x2120, gets the
        // calibration controls and the port toggle, and its channel buttons act on the entry box.
        t.readings = ChannelReadings::TwosComplement;
        t.coldJunction = ColdJunction::Signed;
        t.readCaption = QStringLiteral("输出规格读出");
        t.writeCaption = QStringLiteral("输出规格设置");
        t.loadPauseMs = 50;
        t.calibration = true;
        t.portToggle = true;
        t.inertChannelButtons = false;
        return t;
    }();
    return d;
}

const TemperatureDescription &dx08tc()
{
    static const TemperatureDescription d = [] {
        TemperatureDescription t = thermocoupleBase();
        t.panel = QStringLiteral("DX08TC");
        // DX08TC keeps the sign-magnitude readings and adds the unsigned cold junction at 0x0040,
        // so it shows a 17th reading box.
        t.coldJunction = ColdJunction::Unsigned;
        return t;
    }();
    return d;
}

const TemperatureDescription &dx08pt()
{
    static const TemperatureDescription d = [] {
        TemperatureDescription t = thermocoupleBase();
        t.panel = QStringLiteral("DX08PT");
        t.caption = QStringLiteral("8路/16路热电阻温度采集模块产品测试窗口");
        t.types = &rtdTypes();
        // An empty hint makes buildSettings leave out the Label3_0 row.
        t.typeHint.clear();
        return t;
    }();
    return d;
}

const TemperatureDescription &dx08r()
{
    static const TemperatureDescription d = [] {
        // Not built on thermocoupleBase: the type list, the hint, the cold junction and the
        // calibration flag keep the description's default values.
        TemperatureDescription t;
        t.panel = QStringLiteral("DX08R");
        t.caption = QStringLiteral("8路/16路电阻值采集模块产品测试窗口");
        t.readings = ChannelReadings::Resistance;
        t.readCaption = QStringLiteral("电阻量程规格读出");
        t.writeCaption = QStringLiteral("电阻量程设置");
        t.speedCaptions = {QStringLiteral("1档1.3s/1.4s"), QStringLiteral("2档0.6s/0.9s"),
                           QStringLiteral("3档0.35s/0.6s"), QStringLiteral("4档0.2s/0.4s")};
        t.speedStatus = QStringLiteral("读取速度结果");
        t.loadPauseMs = 50;
        t.portToggle = true;
        return t;
    }();
    return d;
}

QList<const TemperatureDescription *> temperatureDescriptions()
{
    return {&dx08ti(), &dx08tc(), &dx08pt(), &dx08r()};
}

// ---------------------------------------------------------------------------

TemperaturePanel::TemperaturePanel(const TemperatureDescription &description, QWidget *parent)
    : PanelBase(description.panel, parent), m_desc(description)
{
    // The controls live in m_form; placeWindow sizes the window to all of it or only to its upper
    // part.
    setWindowTitle(m_desc.caption);
    m_form = named(new QWidget(this), QStringLiteral("form"));
    auto *grid = new QGridLayout(m_form);

    auto *readings = named(new QGroupBox(QStringLiteral("测量值")), QStringLiteral("FrameReadings"));
    buildReadings(readings);
    grid->addWidget(readings, 0, 0);

    // Settings, speed, counters, port and the two switches beside the readings.
    auto *side = new QVBoxLayout;
    side->addWidget(buildSettings());
    // The speed frame's buttons go to Command7_Click and Comd13_Click, which record requests; read
    // and write run later from the poll tick.
    speed = new SpeedSetting(m_desc.speedCaptions, m_desc.speedStatus, m_form);
    side->addWidget(speed->frame());
    connect(speed->Command7, &QPushButton::clicked, this, &TemperaturePanel::Command7_Click);
    connect(speed->Comd13, &QPushButton::clicked, this, &TemperaturePanel::Comd13_Click);

    // The returned label is what readFailed writes the failure type into.
    Laberr_type = addErrorTypeRow(countersGroup());
    side->addWidget(countersGroup());
    if (m_desc.portToggle) {
        Command11 = named(new QPushButton(kPortCloseCaption), QStringLiteral("Command11"));
        portToggle = new PortToggle(Command11, PortToggleVariant::Plain, this);
        side->addWidget(Command11);
    }
    side->addStretch(1);
    grid->addLayout(side, 0, 1);

    // Settings requests are served by the poll tick, in this order.
    settingsReadRequest = m_requests.add(m_desc.readCaption, [this] { settingsRead(); });
    settingsWriteRequest = m_requests.add(m_desc.writeCaption, [this] { settingsWrite(); });
    speedReadRequest = m_requests.add(QStringLiteral("速度值读取"), [this] { speed->read(*this); });
    speedWriteRequest = m_requests.add(QStringLiteral("速度修改"), [this] { speed->write(*this); });
    m_requests.setPanel(this); // a request clicked on a closed port is refused at once

    QGroupBox *fraOrder = buildDebugControls();
    // The resistance panel puts the switches, the stopwatch and the debug box beyond the right
    // edge; the others place them in a row below, spanning both grid columns.
    if (m_desc.readings == ChannelReadings::Resistance) {
        // The option pair, the stopwatch and the debug box stand beyond the
        // window's right edge: reachable from the keyboard only.
        m_outOfSight = new OutOfSight(this);
        auto *beyond = new QVBoxLayout(m_outOfSight->beyondEdge());
        beyond->addWidget(switchGroup());
        beyond->addWidget(stopwatchGroup());
        beyond->addWidget(debugGroup(), 1);
    } else {
        auto *bottom = new QHBoxLayout;
        bottom->addWidget(switchGroup(), 0, Qt::AlignTop);
        bottom->addWidget(stopwatchGroup(), 0, Qt::AlignTop);
        bottom->addWidget(debugGroup(), 1, Qt::AlignTop);
        if (fraOrder)
            bottom->addWidget(fraOrder, 0, Qt::AlignTop);
        grid->addLayout(bottom, 1, 0, 1, 2);
    }

    // Both run after every control has been added, because placeWindow measures the finished form.
    formLoad();
    placeWindow();

    // The load reads the speed and the settings directly, not as requests,
    // once the window is on screen; the poll's first tick comes after them.
    loadAfterShow([this] {
        if (!speed->read(*this) && closing())
            return;
        if (livePause(m_desc.loadPauseMs))
            settingsRead();
    });
}

void TemperaturePanel::buildReadings(QWidget *host)
{
    auto *grid = new QGridLayout(host);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    const bool resistance = m_desc.readings == ChannelReadings::Resistance;
    // Box 17 exists only with a cold junction and is labelled "冷端温度:".
    const int boxes = m_desc.coldJunction == ColdJunction::None ? kChannels : kChannels + 1;
    for (int i = 1; i <= boxes; ++i) {
        QString label = resistance ? QStringLiteral("%1路阻值:").arg(i) : QStringLiteral("%1路温度:").arg(i);
        if (i == 17)
            label = QStringLiteral("冷端温度:");
        auto *l = named(plainLabel(label), QStringLiteral("LabText3_%1").arg(i));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *box = named(new QLineEdit, QStringLiteral("Text3_%1").arg(i));
        // Sized for the widest text: -21474836.48 is the smallest signed 32-bit value in 0.01 Ω.
        sizeToText(box, {QStringLiteral("-21474836.48"), kBrokenWire, kSensorFault});
        // Channels 1 to 8 take rows 0 to 7 at column 0, channels 9 to 16 the same rows at column
        // 3; e.g. channel 9 gives row 0, label at column 3, box at 4, Ω at 5. Box 17 is placed in
        // row 8, column 0.
        const int row = (i - 1) % 8 + (i == 17 ? 1 : 0);
        const int col = i == 17 ? 0 : ((i - 1) / 8) * 3;
        grid->addWidget(l, i == 17 ? 8 : row, col);
        grid->addWidget(box, i == 17 ? 8 : row, col + 1);
        if (resistance)
            grid->addWidget(plainLabel(QStringLiteral("Ω")), row, col + 2);
        // Keyed 1 to 17, so readChannels uses the channel number directly and the cold junction
        // uses 17.
        Text3.insert(i, box);
        Text3Label.insert(i, l);
    }
}

QGroupBox *TemperaturePanel::buildSettings()
{
    const bool types = m_desc.types != nullptr;
    settingsFrame = new QGroupBox(types ? QStringLiteral("传感器类型") : QStringLiteral("电阻量程值修改"));
    settingsFrame->setObjectName(types ? QStringLiteral("FrameTypes") : QStringLiteral("FrameRange"));
    auto *grid = new QGridLayout(settingsFrame);
    int row = 0;
    if (types) {
        for (int n = 0; n < kChannels; ++n) {
            auto *l = named(plainLabel(QStringLiteral("%1路:").arg(n + 1)), QStringLiteral("Lab_type_%1").arg(n));
            // Each type box starts as "K" until a read replaces it.
            TXT_type[n] = named(new QLineEdit(QStringLiteral("K")), QStringLiteral("TXT_type_%1").arg(n));
            sizeToText(TXT_type[n], m_desc.types->texts()); // a type's name
            // Four channels per row, a label and box per pair of columns: n = 5 goes to row 1,
            // columns 2 and 3; row 4 is then free for the hint or the buttons.
            grid->addWidget(l, n / 4, (n % 4) * 2);
            grid->addWidget(TXT_type[n], n / 4, (n % 4) * 2 + 1);
        }
        row = 4;
        if (!m_desc.typeHint.isEmpty()) {
            Label3_0 = named(plainLabel(m_desc.typeHint), QStringLiteral("Label3_0"));
            grid->addWidget(Label3_0, row++, 0, 1, 8);
        }
    } else {
        const QStringList captions = {QStringLiteral("自动量程 "), QStringLiteral("0.02-25Ω"),
                                      QStringLiteral("0.02-1kΩ"),  QStringLiteral("0.02-5kΩ"),
                                      QStringLiteral("0.02-20kΩ"), QStringLiteral("0.02-100kΩ"),
                                      QStringLiteral("0.02-1MΩ"),  QStringLiteral("0.02-10MΩ")};
        // Two options per row, each four columns wide: i = 5 goes to row 2, column 4. The index is
        // the range code read and written at 0x0085.
        for (int i = 0; i < 8; ++i) {
            OptR[i] = named(new QRadioButton(captions.at(i)), QStringLiteral("OptR%1").arg(i));
            grid->addWidget(OptR[i], i / 2, (i % 2) * 4, 1, 4);
        }
        row = 4;
    }
    Command4 = named(new QPushButton(m_desc.readCaption), QStringLiteral("Command4"));
    Comd2 = named(new QPushButton(m_desc.writeCaption), QStringLiteral("Comd2"));
    Label4 = named(plainLabel(QStringLiteral("读取状态")), QStringLiteral("Label4"));
    grid->addWidget(Command4, row, 0, 1, 3);
    grid->addWidget(Comd2, row, 3, 1, 3);
    grid->addWidget(Label4, row, 6, 1, 2);
    connect(Command4, &QPushButton::clicked, this, &TemperaturePanel::Command4_Click);
    connect(Comd2, &QPushButton::clicked, this, &TemperaturePanel::Comd2_Click);
    return settingsFrame;
}

QGroupBox *TemperaturePanel::buildDebugControls()
{
    if (m_desc.inertChannelButtons) {
        // The frame of channel buttons without a command entry box: the
        // buttons have no action on these panels.
        channelSelector = new ChannelSelector(ChannelLayout::Sixteen, nullptr, this);
        FraOrder = channelSelector->frame();
        return FraOrder;
    }
    // The entry box closes the debug frame, below the clear buttons.
    const auto addEntryBox = [this] {
        checkoutsendtxt = named(new QLineEdit(QStringLiteral("1")), QStringLiteral("checkoutsendtxt"));
        sizeToText(checkoutsendtxt, widest::hexCommand);
        auto *entry = new QHBoxLayout;
        entry->addWidget(plainLabel(QStringLiteral("调试命令发送框:")));
        entry->addWidget(checkoutsendtxt);
        debugLayout()->addLayout(entry);
    };
    if (!m_desc.calibration) {
        // The resistance panel carries no calibration controls; its entry box
        // is read by nothing.
        addEntryBox();
        return nullptr;
    }

    // The five calibration buttons are created only on panels with calibration, so they stay null
    // elsewhere and setModeControls skips them.
    auto button = [](const QString &name, const QString &text) { return named(new QPushButton(text), name); };
    comi = button(QStringLiteral("comi"), QStringLiteral("零点调试1"));
    Comv = button(QStringLiteral("Comv"), QStringLiteral("零点调试2"));
    comzbzj = button(QStringLiteral("comzbzj"), QStringLiteral("额定值校正1-7"));
    Command10 = button(QStringLiteral("Command10"), QStringLiteral("额定值校正8-14"));
    Comfzjz = button(QStringLiteral("Comfzjz"), QStringLiteral("单路校正"));
    connect(Comfzjz, &QPushButton::clicked, this, &TemperaturePanel::Comfzjz_Click);

    auto *buttons = new QGridLayout;
    buttons->addWidget(comi, 0, 0);
    buttons->addWidget(Comv, 0, 1);
    buttons->addWidget(comzbzj, 1, 0);
    buttons->addWidget(Command10, 1, 1);
    buttons->addWidget(Comfzjz, 2, 0);
    // Inserted at position 0, so the calibration buttons stand above everything the debug frame
    // already holds.
    debugLayout()->insertLayout(0, buttons);

    addEntryBox(); // beyond the window's lower edge, with the clear buttons
    // Built after addEntryBox because the selector is handed the entry box.
    channelSelector = new ChannelSelector(ChannelLayout::Sixteen, checkoutsendtxt, this);
    FraOrder = channelSelector->frame();
    return FraOrder;
}

void TemperaturePanel::placeWindow()
{
    // Four channel buttons per row, arranged before anything is measured so the measured positions
    // are final.
    if (FraOrder)
        arrangeButtons(FraOrder, channelSelector->buttons(), 4);
    QSize visible;
    if (m_desc.calibration) {
        // The lower edge runs above the clear buttons, the entry box and the
        // channel buttons from "V5" on.
        visible = visibleAbove(m_form, {Command2, channelSelector->button(QStringLiteral("ComV5"))}, FraOrder);
    } else {
        visible = fullForm(m_form);
    }
    // A fixed size keeps the hidden controls out of view; the window cannot be enlarged to show
    // them.
    setFixedSize(visible);
    if (m_outOfSight)
        m_outOfSight->fit(); // after the window has its size: the edge follows it
}

// --- the poll ---

void TemperaturePanel::readFailed(const QString &text, int type, bool replace)
{
    // Channel and settings reads replace the debug text; the cold junction appends, so the channel
    // dump of the same tick stays visible.
    if (replace)
        setDebugText(text);
    else
        appendDebug(text);
    // The type shown is 1 for the channel read, 2 for the cold junction, 3 for a settings read.
    Laberr_type->setText(QString::number(type));
    increment(LabErr);
}

bool TemperaturePanel::readChannels(std::uint8_t address, bool haveAddress)
{
    const int registers = m_desc.channelRegisters();
    strQ = readHoldingFrame(address, kChannelTemperatureBlock, std::uint16_t(registers));
    Reply reply;
    if (haveAddress) {
        // A reply of 5 + 2 × registers bytes: address, function, byte count, two bytes per
        // register and two CRC bytes; 16 registers give 37.
        reply = exchange(exactReply(strQ, 5 + 2 * registers, 1000));
        // Returning false tells Timer1_Timer to end the tick without touching any widget.
        if (reply.status == ReplyStatus::Cancelled || closing())
            return false;
    }
    // Without an address nothing is exchanged, and the default reply goes through the same checks
    // as a received one.
    setDebugText(requestEcho(m_desc.readPrefix(), strQ));
    aa.clear();
    ComInp = reply.bytes;
    if (!reply.good()) {
        readFailed(kReadError1, 1, true);
        // A failed read still returns true, so the tick goes on to the cold junction and the
        // requests.
        return true;
    }
    for (int n = 1; n <= kChannels; ++n) {
        QString text;
        switch (m_desc.readings) {
        case ChannelReadings::TwosComplement:
            text = twosComplementTemperature(replyRegister(reply.bytes, n - 1));
            break;
        case ChannelReadings::SignMagnitude:
            text = signMagnitudeTemperature(replyRegister(reply.bytes, n - 1));
            break;
        case ChannelReadings::Resistance:
            // Each resistance takes two registers, high first: channel 3 uses registers 4 and 5.
            text = signedResistance(replyRegister(reply.bytes, 2 * (n - 1)), replyRegister(reply.bytes, 2 * n - 1));
            break;
        }
        Text3.value(n)->setText(text);
    }
    increment(LabTX);
    aa = replyDump(reply.bytes);
    appendDebug(kReplyData + aa);
    return true;
}

void TemperaturePanel::readColdJunction(std::uint8_t address, bool haveAddress)
{
    const std::uint16_t reg =
        m_desc.coldJunction == ColdJunction::Signed ? kColdJunctionSigned : kColdJunctionUnsigned;
    strQ = readHoldingFrame(address, reg, 1);
    Reply reply;
    if (haveAddress) {
        reply = exchange(exactReply(strQ, 7, 1000));
        if (reply.status == ReplyStatus::Cancelled || closing())
            return;
    }
    ComInp = reply.bytes;
    // The dump begins with one blank, then only the first seven bytes.
    aa = QStringLiteral(" ");
    if (!reply.good()) {
        readFailed(kReadError2, 2, false);
        return;
    }
    aa += replyDump(reply.bytes, 7);
    appendDebug(QStringLiteral("冷端返回：") + aa);
    const RegisterBytes r = replyRegister(reply.bytes, 0);
    Text3.value(17)->setText(m_desc.coldJunction == ColdJunction::Signed ? signedColdJunction(r)
                                                                          : unsignedColdJunction(r));
}

void TemperaturePanel::Timer1_Timer()
{
    std::uint8_t address = 0;
    const bool haveAddress = M1().address(&address);
    // Each tick starts with an empty debug box that the channel read then fills.
    setDebugText(QString());
    if (!readChannels(address, haveAddress))
        return;
    // Debug mode or closing ends the tick between steps, skipping the cold junction and the
    // requests.
    const auto stopped = [this] { return closing() || debugMode(); };
    if (m_desc.coldJunction != ColdJunction::None) {
        // A 50 ms pause separates the channel read from the cold junction read; a false pause ends
        // the tick.
        if (!livePause(50) || stopped())
            return;
        readColdJunction(address, haveAddress);
    }
    m_requests.serve(stopped);
}

// --- settings ---

void TemperaturePanel::settingsRead()
{
    if (m_desc.types)
        sensorTypesRead();
    else
        rangeRead();
}

void TemperaturePanel::settingsWrite()
{
    if (m_desc.types)
        sensorTypesWrite();
    else
        rangeWrite();
}

void TemperaturePanel::sensorTypesRead()
{
    std::uint8_t address = 0;
    const bool haveAddress = M1().address(&address);
    strQ = readHoldingFrame(address, kSensorTypeBlock, kChannels);
    Reply reply;
    if (haveAddress) {
        reply = exchange(exactReply(strQ, 37, 1000));
        if (reply.status == ReplyStatus::Cancelled || closing())
            return;
    }
    appendDebug(requestEcho(QStringLiteral(" >>读类型:"), strQ));
    aa.clear();
    ComInp = reply.bytes;
    if (!reply.good()) {
        readFailed(kReadError3, 3, true);
        Label4->setText(QStringLiteral("读取失败"));
        return;
    }
    for (int n = 0; n < kChannels; ++n) {
        // Only the low byte of each register is taken as the type code.
        const int code = replyRegister(reply.bytes, n).lo;
        const QString name = m_desc.types->textOf(code);
        // An unknown code leaves the box unchanged and clears the read-back, so resolveSetting
        // cannot match the old text against a read that did not happen.
        if (!name.isEmpty()) {
            TXT_type[n]->setText(name);
            m_lastRead[n] = SettingReadBack{name, code};
        } else {
            m_lastRead[n].reset(); // the box keeps a text this read did not give
        }
    }
    increment(LabTX);
    aa = replyDump(reply.bytes);
    appendDebug(kReplyData + aa);
    Label4->setText(QStringLiteral("读取成功"));
}

std::optional<std::array<std::uint8_t, kChannels>> TemperaturePanel::typeCodes()
{
    std::array<std::uint8_t, kChannels> codes{};
    for (int n = 0; n < kChannels; ++n) {
        const QString text = TXT_type[n]->text();
        // The last read-back is passed along with the text, so a text this box received from a
        // read can be resolved from it.
        const auto code = resolveSetting(*m_desc.types, text, m_lastRead[n]);
        if (!code) {
            // One unknown text refuses the whole write: nothing is sent.
            Dialogs::instance().message(unknownTypeText(n + 1, text, *m_desc.types), QStringLiteral("提示"),
                                        Dialogs::Icon::Information, Dialogs::Buttons::Ok, this);
            return std::nullopt;
        }
        codes[n] = std::uint8_t(*code);
    }
    return codes;
}

void TemperaturePanel::sensorTypesWrite()
{
    // The boxes may have changed since the click: they are checked again.
    const auto codes = typeCodes();
    if (!codes)
        return;
    // The type write waits up to 4 s; the range write uses 1 s.
    sendSettingsWrite([&codes](std::uint8_t address) { return sensorTypesWriteFrame(address, *codes); }, 4000);
}

void TemperaturePanel::sendSettingsWrite(const std::function<QByteArray(std::uint8_t)> &frame, int timeoutMs)
{
    std::uint8_t address = 0;
    Reply reply;
    // On a closed port or without an address nothing is sent and the default reply decides the
    // outcome.
    if (!refuseOnClosedPort(*this) && M1().address(&address)) {
        strQ = frame(address);
        // The write reply is expected to be exactly 8 bytes.
        reply = exchange(exactReply(strQ, 8, timeoutMs));
        if (reply.status == ReplyStatus::Cancelled || closing())
            return;
        setByteCount(int(reply.bytes.size()));
        ComInp = reply.bytes;
    }
    if (reply.good()) {
        Label4->setText(QStringLiteral("修改成功"));
        return;
    }
    // The debug box reports the failure only when the request actually went out.
    if (reply.written)
        setDebugText(QStringLiteral("修改不成功"));
    Label4->setText(QStringLiteral("修改不成功"));
}

void TemperaturePanel::rangeRead()
{
    std::uint8_t address = 0;
    const bool haveAddress = M1().address(&address);
    strQ = readHoldingFrame(address, kResistanceRangeCode, 1);
    Reply reply;
    if (haveAddress) {
        reply = exchange(exactReply(strQ, 7, 1000));
        if (reply.status == ReplyStatus::Cancelled || closing())
            return;
    }
    appendDebug(requestEcho(QStringLiteral(" >>读量程:"), strQ, false));
    aa.clear();
    ComInp = reply.bytes;
    if (!reply.good()) {
        readFailed(kReadError3, 3, true);
        Label4->setText(QStringLiteral("读取失败"));
        return;
    }
    const int code = replyRegister(reply.bytes, 0).lo;
    // Codes 8 and above select no option; the previous selection stays.
    if (code < 8)
        OptR[code]->setChecked(true);
    increment(LabTX);
    aa = replyDump(reply.bytes);
    appendDebug(kReplyData + aa);
    Label4->setText(QStringLiteral("读取成功"));
}

void TemperaturePanel::rangeWrite()
{
    int code = 0;
    // The first checked option gives the code; with none checked code 0, "自动量程", is written.
    for (int i = 0; i < 8; ++i) {
        if (OptR[i]->isChecked()) {
            code = i;
            break;
        }
    }
    sendSettingsWrite(
        [code](std::uint8_t address) { return writeSingleFrame(address, kResistanceRangeCode, std::uint16_t(code)); },
        1000);
}

// --- buttons ---

// The request buttons refuse at the click on a closed port (Text4 says so)
// and record nothing.

void TemperaturePanel::Command4_Click()
{
    // Label4 is cleared only when the request was recorded.
    if (m_requests.requestAtClick(settingsReadRequest))
        Label4->setText(QStringLiteral(" "));
}

void TemperaturePanel::Comd2_Click()
{
    // A type box holding a text the list does not know is refused at the
    // click: no request is recorded.
    if (m_desc.types && !typeCodes())
        return;
    // The codes are resolved again when the write runs, since the boxes may change between click
    // and tick.
    if (m_requests.requestAtClick(settingsWriteRequest))
        Label4->setText(QStringLiteral(" "));
}

void TemperaturePanel::Command7_Click()
{
    // Only the resistance panel clears its speed status at the click.
    if (m_requests.requestAtClick(speedReadRequest) && m_desc.readings == ChannelReadings::Resistance)
        speed->Lab_speed->setText(QStringLiteral(" "));
}

void TemperaturePanel::Comd13_Click()
{
    m_requests.requestAtClick(speedWriteRequest);
}

void TemperaturePanel::Comfzjz_Click()
{
    if (m_desc.calibration)
        runCommand([this] { channelCalibrate(); });
}

void TemperaturePanel::channelCalibrate()
{
    // The channel is rounded first and then checked: 0 to 24 go to the module.
    const QString text = checkoutsendtxt->text();
    // The entry text is parsed against the range 0 to 24; out-of-range or unreadable text stops
    // here.
    const auto channel = checkedChannel(text, 0, 24, this);
    if (!channel)
        return;
    WriteOutcome refusal;
    // A missing address is reported with the refusal that selectedAddress filled in.
    const auto address = selectedAddress(&refusal);
    if (!address) {
        reportWrite(refusal);
        return;
    }
    if (refuseOnClosedPort(*this))
        return;
    strQ = channelCalibrateFrame(*address, std::uint8_t(*channel));
    // The calibration expects 5 bytes and allows 13 s for the module to answer.
    const Reply reply = runCalibration(*this, {.frame = strQ,
                                               .echo = addressEcho(*address, QStringLiteral(" 1A  =>")) + text,
                                               .expected = 5,
                                               .timeoutMs = 13000,
                                               .minReply = MinReply::OneByte,
                                               .dumpLength = 5,
                                               .side = BlankSide::Before,
                                               .count = CountRule::Add});
    // A closing panel keeps its previous ComInp.
    if (!closing())
        ComInp = reply.bytes;
}

// --- modes ---

void TemperaturePanel::setModeControls(bool debug)
{
    // Any of these may be null on a given panel (the calibration buttons without calibration,
    // Command11 without the port toggle), so each is checked.
    for (QWidget *w : {static_cast<QWidget *>(comi), static_cast<QWidget *>(Comfzjz),
                       static_cast<QWidget *>(comzbzj), static_cast<QWidget *>(Command10),
                       static_cast<QWidget *>(FraOrder), static_cast<QWidget *>(Command11)}) {
        if (w)
            w->setEnabled(debug);
    }
    if (Comv)
        Comv->setEnabled(false); // no command on this panel
    // Leaving debug mode blanks the settings status.
    if (!debug)
        Label4->setText(QStringLiteral(" "));
}

} // namespace xw::temperature
