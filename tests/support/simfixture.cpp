/*
 * Sets up and tears down the simulated bus for a test. It owns the Simulator and a ScriptedDialogs
 * that it installs in place of real message boxes. start() resets M1(), starts the simulator,
 * exports its pseudo-terminal path as XW_COM1, counts the bus's written bytes for the simulator
 * and opens port 1. stop() runs once per start and reverses this. The short-reply helpers queue a
 * fault and scale the bus clock before sending a command.
 */
#include "support/simfixture.h"

#include <QAbstractButton>
#include <QtGlobal>

#include "bus/bus.h"
#include "bus/frame.h"
#include "bus/module1.h"

namespace xw::test {

SimFixture::SimFixture() : dialogs(std::make_shared<ScriptedDialogs>())
{
    Dialogs::install(dialogs);
}

SimFixture::~SimFixture()
{
    stop();
}

bool SimFixture::start()
{
    // Installing again here matters because stop() replaces the dialogs with a fresh set, and a
    // restarted fixture must answer through its own.
    Dialogs::install(dialogs);
    M1().reset();
    if (!sim.start()) {
        m_error = QStringLiteral("simulator: ") + sim.errorText();
        return false;
    }
    m_started = true;
    // The port opened below as port 1 is looked up through this variable, so it must be set before
    // setCommPort(1).
    qputenv("XW_COM1", sim.slavePath().toLocal8Bit());
    m_written = 0;
    // Dropping the earlier connection keeps a second start() from counting each write twice.
    QObject::disconnect(&Bus::instance(), &Bus::wrote, &m_scope, nullptr);
    QObject::connect(&Bus::instance(), &Bus::wrote, &m_scope,
                     [this](const QByteArray &bytes) { m_written += bytes.size(); });
    sim.setWrittenCounter([this] { return m_written; });

    Bus &bus = Bus::instance();
    bus.setTimeScale(1.0);
    SerialPort &port = bus.port();
    // The port is closed before it is reconfigured and reopened, and the chain below stops at the
    // first call that fails.
    port.setPortOpen(false);
    if (!port.setCommPort(1) || !port.setSettings(QStringLiteral("9600,n,8,1"))
        || !port.setHandshaking(0) || !port.setPortOpen(true)) {
        m_error = QStringLiteral("port: ") + port.errorText();
        return false;
    }
    port.setBinaryInput(true);
    return true;
}

void SimFixture::stop()
{
    if (!m_started)
        return;
    // The flag is cleared first, so the destructor's stop() after an explicit stop() does nothing.
    m_started = false;
    // Close our side first: the hang-up then reaches no open port.
    Bus::instance().port().setPortOpen(false);
    Bus::instance().setTimeScale(1.0);
    sim.stop();
    Dialogs::install(std::make_shared<ScriptedDialogs>());
}

void SimFixture::selectModule(int address, int voltage, int current)
{
    M1().modAddress = QString::number(address);
    M1().Voltage = std::uint16_t(voltage);
    M1().Current = std::uint16_t(current);
}

QStringList SimFixture::requestsHex() const
{
    QStringList out;
    for (const QByteArray &r : sim.requests())
        out.append(hexSpaced(r));
    return out;
}

void SimFixture::clickAgainstOneByteReply(QAbstractButton *button, int limitMs)
{
    sendAgainstOneByteReply([button] { button->click(); }, limitMs);
}

void SimFixture::sendAgainstOneByteReply(const std::function<void()> &send, int limitMs)
{
    sendAgainstShortReply(send, limitMs, 1);
}

void SimFixture::clickAgainstShortReply(QAbstractButton *button, int limitMs, int bytes)
{
    sendAgainstShortReply([button] { button->click(); }, limitMs, bytes);
}

void SimFixture::sendAgainstShortReply(const std::function<void()> &send, int limitMs, int bytes)
{
    sim.pushFault(sim::Fault::shortReply(bytes));
    // Limits longer than 600 ms are scaled down to last 0.6 s. For example, limitMs 3000 gives a
    // scale of 0.2, so the 3000 ms limit takes 600 ms, while limitMs 400 gives min(1, 1.5) = 1 and
    // stays unscaled.
    Bus::instance().setTimeScale(qMin(1.0, 600.0 / limitMs));
    send();
}

QByteArray hexBytes(const QString &text)
{
    QString digits = text;
    digits.remove(QLatin1Char(' '));
    // Blanks are removed before decoding, so "01 03" and "0103" give the same bytes.
    return QByteArray::fromHex(digits.toLatin1());
}

} // namespace xw::test
