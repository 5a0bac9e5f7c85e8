/*
 * Gives DC power meters a polarity switch and wires the inherited calibration, phase and
 * single-channel buttons to frames sent to the module. The constructor builds and connects
 * everything between Load::Later and finishLoad. It hides the polarity pair when the description
 * lists no debug enables, and it connects four calibration buttons from a table of frame bytes,
 * echoes and reply rules. Every calibration passes through calibrate, which queues the work with
 * runCommand and sends the built CalibrationCommand through runCalibration. The phase buttons
 * check their text boxes before anything is queued, so a refused entry sends nothing.
 */
#include "panels/power12/dcpowermeterpanel.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "bus/module1.h"
#include "panels/common/calkit.h"
#include "panels/common/dcmetercommands.h"
#include "panels/common/phasecode.h"
#include "panels/common/portguard.h"
#include "platform/dialogs.h"
#include "platform/namedwidget.h"
#include "platform/textbox.h"

namespace xw::power12 {

namespace {

// The zero, group rated and initial-phase commands of these meters stop only
// when no byte at all came: a reply of one byte is counted and dumped.
constexpr MinReply kStopsOnNoByte = MinReply::OneByte;

// The zero and group rated calibrations: a frame with the trailer, 26 bytes
// awaited for 13 s and dumped.
struct CalibrationButton {
    // The pointer to member is resolved against this in the constructor, which lets the static
    // table name buttons that the base panel creates.
    QPushButton *Power12Panel::*button;
    std::uint8_t group, command; // the frame's bytes after 0xCE
    QString echo;                // after the address
    StatedMinReply minReply;
    bool rated;                  // asks first
    BlankSide side;
    CountRule count;
};

// Built once on first call and kept for the program's life. comi and Comv are zero-group commands
// that set the count and blank after; comzbzj and Command10 are rated-group commands that ask
// first, add to the count and blank before.
const QList<CalibrationButton> &calibrationButtons()
{
    static const QList<CalibrationButton> list = {
        {&Power12Panel::comi, CalGroupZero, 0x30, QStringLiteral(" 0A 30 =>"), kStopsOnNoByte, false, BlankSide::After,
         CountRule::Set},
        {&Power12Panel::Comv, CalGroupZero, 0x31, QStringLiteral(" CE 0A 31 =>"), kStopsOnNoByte, false,
         BlankSide::After, CountRule::Set},
        {&Power12Panel::comzbzj, CalGroupRated, 0x32, QStringLiteral(" 1A 32 =>"), kStopsOnNoByte, true,
         BlankSide::Before, CountRule::Add},
        {&Power12Panel::Command10, CalGroupRated, 0x33, QStringLiteral(" 1A 33 =>"), kStopsOnNoByte, true,
         BlankSide::Before, CountRule::Add},
    };
    return list;
}

} // namespace

// Load::Later pairs with the finishLoad call at the end of the constructor, so the widgets and
// connections made in between all come before the load finishes.
DcPowerMeterPanel::DcPowerMeterPanel(const Power12Description &description, QWidget *parent)
    : Power12Panel(description, Load::Later, parent)
{
    // The polarity switch and its value box; the read-only meter hides both.
    Command5 = namedWidget<QPushButton>(QStringLiteral("Command5"), QStringLiteral("极性切换"), nullptr);
    Text7 = namedWidget<QLineEdit>(QStringLiteral("Text7"), QStringLiteral("1"), nullptr);
    sizeToText(Text7, QStringLiteral("0000"));
    // Indexes 1 and 2 put the polarity pair right after whatever sits at index 0 of the command
    // row.
    commandRow()->insertWidget(1, Command5);
    commandRow()->insertWidget(2, Text7);
    connect(Command5, &QPushButton::clicked, this, &DcPowerMeterPanel::Polarity_Click);
    // The pair is hidden but stays connected, so a hidden button simply gets no clicks.
    if (description.debugEnables.isEmpty()) {
        Command5->hide();
        Text7->hide();
    }

    for (const CalibrationButton &c : calibrationButtons()) {
        // The table row is captured by value, so each connection keeps its own bytes and rules.
        connect(this->*c.button, &QPushButton::clicked, this, [this, c] {
            calibrate([c](std::uint8_t a) {
                // The address is only known when the queued command runs, so the button hands over
                // a builder that receives it instead of a finished frame.
                return CalibrationCommand{.frame = trailerFrame(a, c.group, c.command),
                                          .echo = addressEcho(a, c.echo),
                                          .expected = 26,
                                          .timeoutMs = 13000,
                                          .minReply = c.minReply,
                                          .dumpLength = 26,
                                          .side = c.side,
                                          .count = c.count};
            }, c.rated);
        });
    }
    connect(Command7, &QPushButton::clicked, this, &DcPowerMeterPanel::Command7_Click);
    connect(ComPhaseAngle, &QPushButton::clicked, this, &DcPowerMeterPanel::ComPhaseAngle_Click);
    connect(Comfzjz, &QPushButton::clicked, this, &DcPowerMeterPanel::Comfzjz_Click);
    finishLoad();
}

void DcPowerMeterPanel::calibrate(const std::function<CalibrationCommand(std::uint8_t)> &build, bool rated)
{
    runCommand([this, build, rated] {
        std::uint8_t address = 0;
        // The address is read first, so a failed read stops before the question. A refused
        // confirmation also stops before the port check, and any refusal returns without sending.
        if (!M1().address(&address) || (rated && !ratedConfirm(this)) || refuseOnClosedPort(*this))
            return;
        runCalibration(*this, build(address));
    });
}

void DcPowerMeterPanel::Command7_Click()
{
    // The range 0..255 keeps the value inside one byte for the cast below. An empty optional means
    // the entry was refused and nothing is queued.
    const auto value = checkedPhaseValue(Txt_Phase->text(), 0, 255, this);
    if (!value)
        return;
    const auto byte = std::uint8_t(*value);
    // rated is left at false, so no question is asked. The reply is 8 bytes awaited for 500 ms.
    calibrate([byte](std::uint8_t a) {
        return CalibrationCommand{.frame = initialPhaseSetFrame(a, byte),
                                  .expected = 8,
                                  .timeoutMs = 500,
                                  .minReply = kStopsOnNoByte,
                                  .dumpLength = 8,
                                  .side = BlankSide::After,
                                  .count = CountRule::Set};
    });
}

void DcPowerMeterPanel::ComPhaseAngle_Click()
{
    // These meters show no power factor: only the code typed into Txt_Phase
    // with the manual box ticked is sent.
    if (!Check_Phase->isChecked()) {
        showMessage(kDcAutoPhaseRefusal, QStringLiteral("提示"), Dialogs::Icon::Information,
                    Dialogs::Buttons::Ok, this);
        return;
    }
    // The channel is checked before the code, so a bad channel is the refusal shown first.
    const auto channel = checkedChannel(checkoutsendtxt->text(), 1, 12, this);
    if (!channel)
        return;
    const auto code = checkedPhaseValue(Txt_Phase->text(), 0, 255, this);
    if (!code)
        return;
    const int n = *channel;
    const auto byte = std::uint8_t(*code);
    runCommand([this, n, byte] {
        std::uint8_t address = 0;
        // Only the address read gates this adjust; if the read fails, nothing is sent.
        if (M1().address(&address))
            runChannelPhaseAdjust(*this, address, n, byte);
    });
}

void DcPowerMeterPanel::Comfzjz_Click()
{
    // With the manual box ticked, the entry box drives a gain write instead of a channel
    // calibration.
    if (Check_Phase->isChecked()) {
        runCommand([this] { runManualGainWrite(*this, checkoutsendtxt); });
        return;
    }
    // Channels 1 to 24 only: higher numbers are the module's rated and group
    // commands.
    const auto channel = checkedChannel(checkoutsendtxt->text(), 1, 24, this);
    if (!channel)
        return;
    const auto n = std::uint8_t(*channel);
    // For an entry of "5", n is 5 and channelCalibrateFrame(a, 5) is sent, with 5 bytes awaited
    // for 5 s.
    calibrate([n](std::uint8_t a) {
        // No minimum: whatever came (nothing included) is counted and shown.
        return CalibrationCommand{.frame = channelCalibrateFrame(a, n),
                                  .echo = QString(),
                                  .expected = 5,
                                  .timeoutMs = 5000,
                                  .minReply = MinReply::Anything,
                                  .dumpLength = 5,
                                  .side = BlankSide::Before,
                                  .count = CountRule::Set};
    });
}

void DcPowerMeterPanel::Polarity_Click()
{
    // Text7 is passed as the widget itself, not as its text.
    runCommand([this] { runPolaritySelect(*this, Text7); });
}

} // namespace xw::power12
