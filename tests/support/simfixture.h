#pragma once
// SimFixture: the usual set-up of a test that talks to modules.
//
//   xw::test::SimFixture fx;
//   QVERIFY2(fx.start(), qPrintable(fx.error()));
//   fx.sim.addModule(1);
//   fx.sim.setIdentity(1, "QAFI31", 500, 5);
//   ... run the window under test ...
//   QCOMPARE(fx.requestsHex(), QStringList{"01 03 00 50 00 08 44 1D"});
//   QCOMPARE(fx.dialogs->lastText(), QString("模块配置成功!"));
//
// start() starts a module simulator on a pseudo-terminal, points port 1 at it
// (XW_COM1), installs a fresh ScriptedDialogs, resets the shared state M1(),
// and opens Bus::instance().port() as port 1 with "9600,n,8,1", no handshaking,
// time scale 1. The destructor (or stop()) closes the port before the
// simulator hangs up, so no "port lost" report follows, puts the bus's time
// scale back to 1 and leaves a fresh ScriptedDialogs installed, so that no real message box can ever block a test.
// One fixture at a time; create it in a test function or in init().
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/dialogs.h"
#include "sim/simulator.h"

class QAbstractButton;

namespace xw::test {

// The ceiling of a test's wait for something the bus or the simulator does.
// It only stops a test that would hang; it never decides whether a test
// passes, so a busy machine that is slow to schedule still passes.
inline constexpr int kWaitCeilingMs = 120000;

class SimFixture {
public:
    SimFixture();
    ~SimFixture();
    SimFixture(const SimFixture &) = delete;
    SimFixture &operator=(const SimFixture &) = delete;

    bool start();
    void stop();
    QString error() const { return m_error; }

    // The module a panel works on, as a click on its list row leaves it:
    // modAddress, and the ranges Voltage and Current.
    void selectModule(int address, int voltage, int current);

    // The simulator's request log as "01 03 00 50 00 08 44 1D" texts.
    QStringList requestsHex() const;

    // Clicks `button` with the module's next reply cut to one byte. The
    // command waits out its limit `limitMs` for more, on a bus clock scaled
    // so that no limit lasts more than 0.6 s and none is shortened below the
    // half second a one-byte reply has to arrive.
    void clickAgainstOneByteReply(QAbstractButton *button, int limitMs);
    // The same for a command run by `send` (a command that is no button's,
    // or a click whose request goes out at the next tick).
    void sendAgainstOneByteReply(const std::function<void()> &send, int limitMs);
    // The same with the reply cut to `bytes` bytes.
    void clickAgainstShortReply(QAbstractButton *button, int limitMs, int bytes);

    sim::Simulator sim;
    // Bytes the bus has written since start(): the simulator's log waits for
    // them (Simulator::setWrittenCounter).
    qint64 bytesWritten() const { return m_written; }
    std::shared_ptr<ScriptedDialogs> dialogs;

private:
    void sendAgainstShortReply(const std::function<void()> &send, int limitMs, int bytes);
    QString m_error;
    bool m_started = false;
    qint64 m_written = 0;
    QObject m_scope; // the connection that counts the bus's writes
};

// "01 03 00 50" (blanks optional) as bytes.
QByteArray hexBytes(const QString &text);

} // namespace xw::test
