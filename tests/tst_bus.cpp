// The module bus: CRC, frames, the exchange engine and its judgements, against
// the simulator on a pseudo-terminal.
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "bus/bus.h"
#include "bus/crc16.h"
#include "bus/exchangedepth.h"
#include "bus/frame.h"
#include "platform/paneltimer.h"
#include "platform/portresolver.h"
#include "sim/simulator.h"
#include "support/simfixture.h"

#ifdef Q_OS_LINUX
#include <filesystem>
#include <optional>
#include <termios.h>
#endif

using namespace xw;

namespace {
QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// A window stand-in that counts its exchanges in flight.
struct DepthOwner : QObject {
    ExchangeDepth depth{this};
};

void runDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

#ifdef Q_OS_LINUX
// The settings the tty `device` holds, read through a descriptor of it that
// this process has open (the port's own or the simulator's kept one: the
// port opens the device for itself alone).
std::optional<termios> ttySettings(const QString &device)
{
    namespace fs = std::filesystem;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator("/proc/self/fd", error)) {
        if (fs::read_symlink(entry.path(), error).string() != device.toStdString())
            continue;
        termios t{};
        if (::tcgetattr(std::stoi(entry.path().filename().string()), &t) == 0)
            return t;
    }
    return std::nullopt;
}

// Every setting of two termios but VMIN is the same.
bool sameButVmin(const termios &a, const termios &b)
{
    for (int i = 0; i < NCCS; ++i) {
        if (i != VMIN && a.c_cc[i] != b.c_cc[i])
            return false;
    }
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag
        && a.c_lflag == b.c_lflag && cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}
#endif

// The exchanges of TestBus::countedWaits.
enum WaitShape { ReadAtLeast, ReadExact, WriteAtLeast6, DumpUntilQuiet };
}

class TestBus : public QObject {
    Q_OBJECT
    std::unique_ptr<sim::Simulator> sim;
    Bus &bus = Bus::instance();

    void openOnSimulator()
    {
        sim = std::make_unique<sim::Simulator>();
        QVERIFY2(sim->start(), qPrintable(sim->errorText()));
        sim->addModule(1);
        sim->setIdentity(1, "QAFI31", 500, 5);
        qputenv("XW_COM1", sim->slavePath().toLocal8Bit());
        bus.port().setPortOpen(false);
        QVERIFY(bus.port().setCommPort(1));
        QVERIFY(bus.port().setSettings("9600,n,8,1"));
        QVERIFY2(bus.port().setPortOpen(true), qPrintable(bus.port().errorText()));
    }

    // Runs `ex`, counting the port's data signals meanwhile (each is a
    // wake-up of the program at the port).
    struct Counted {
        Reply reply;
        int wakes = 0;
        qint64 elapsedMs = 0;
    };
    Counted countedExchange(const Exchange &ex)
    {
        Counted out;
        QMetaObject::Connection c = connect(&bus.port(), &SerialPort::readyRead, this, [&] { ++out.wakes; });
        QElapsedTimer t;
        t.start();
        out.reply = bus.exchange(ex);
        out.elapsedMs = t.elapsed();
        disconnect(c);
        return out;
    }

private slots:
    void init() { openOnSimulator(); bus.setTimeScale(1.0); }
    void cleanup()
    {
        bus.port().setPortOpen(false);
        sim.reset();
    }

    void crc_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("crc");
        QTest::newRow("identity read") << hex("01 03 00 50 00 08") << hex("44 1D");
        QTest::newRow("poll read") << hex("01 03 00 00 00 10") << hex("44 06");
        QTest::newRow("scan address 0") << hex("00 03 00 50 00 08") << hex("45 CC");
        // A trailing cell left at zero is part of the frame and of its CRC.
        QTest::newRow("trailing zero cell") << hex("01 CE 0A 30 00 00") << rawFrame(hex("01 CE 0A 30 00 00")).right(2);
    }
    void crc()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, crc);
        const CrcBytes c = CRC16(body);
        QCOMPARE(QByteArray().append(char(c[1])).append(char(c[0])), crc);
        QCOMPARE(rawFrame(body), body + crc);
        QVERIFY(crcValid(body + crc));
        QVERIFY(rawFrame(body + QByteArray(1, '\0')) != rawFrame(body) + QByteArray(1, '\0'));
    }

    void builders()
    {
        QCOMPARE(readHoldingFrame(1, 0x50, 8), hex("01 03 00 50 00 08 44 1D"));
        QCOMPARE(hexSpaced(writeMultipleFrame(1, 0x50, {5, 1})), QString("01 10 00 50 00 02 04 00 05 00 01 27 52"));
    }

    // Count tests end the wait; judgements decide the status.
    void countTestsAndJudgements()
    {
        QElapsedTimer t;
        // count > 20 ends at the 21st byte, long before the limit.
        t.start();
        // (The limits are long enough that only a wait that ran to them reaches them.)
        Exchange probe = Exchange::exact(readHoldingFrame(1, 0x50, 8), 21, 60000);
        probe.expected = 20;
        probe.test = CountTest::MoreThan;
        probe.judgement = Judgement::Exact;
        probe.expected = 20;
        Reply r = bus.exchange(probe);
        QCOMPARE(r.bytes.size(), 21);
        QVERIFY(t.elapsed() < 60000);

        // count >= 8 ends at 8 even when more would follow.
        sim->pushFault(sim::Fault::longReply(3));
        t.restart();
        r = bus.exchange(Exchange::atLeast(writeSingleFrame(1, 0x10, 7), 8, 60000));
        QVERIFY(r.good());
        QVERIFY(t.elapsed() < 60000);

        // count = 47 with 48 bytes: the wait runs to its limit.
        sim->pushFault(sim::Fault::longReply(1));
        Exchange exactly = Exchange::atLeast(readHoldingFrame(1, 0, 21), 47, 400);
        exactly.test = CountTest::Exactly;
        t.restart();
        r = bus.exchange(exactly);
        QVERIFY(t.elapsed() >= 380);
        QCOMPARE(r.bytes.size(), 48);

        // Silence: empty reply at the limit.
        sim->pushFault(sim::Fault::silence());
        t.restart();
        r = bus.exchange(Exchange::exact(readHoldingFrame(1, 0, 1), 7, 300));
        QVERIFY(t.elapsed() >= 280);
        QVERIFY(r.bytes.isEmpty());
        QCOMPARE(r.status, ReplyStatus::Short);

        // One byte is empty for the two-byte judgement, present for the one-byte one.
        sim->pushFault(sim::Fault::rawReply(hex("01")));
        r = bus.exchange(Exchange::notEmpty(rawFrame(hex("01 CE 0A 30 00 00")), 8, 300, MinReply::TwoBytes));
        QCOMPARE(r.status, ReplyStatus::Short);
        sim->pushFault(sim::Fault::rawReply(hex("01")));
        r = bus.exchange(Exchange::notEmpty(rawFrame(hex("01 CE 0A 30 00 00")), 8, 300, MinReply::OneByte));
        QCOMPARE(r.status, ReplyStatus::Good);
        // Whatever came answers a command that takes no minimum, silence included.
        sim->pushFault(sim::Fault::silence());
        r = bus.exchange(Exchange::notEmpty(rawFrame(hex("01 CE 0A 30 00 00")), 8, 300, MinReply::Anything));
        QCOMPARE(r.status, ReplyStatus::Good);
        QVERIFY(r.bytes.isEmpty());
    }

    void replyChecks_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("status");
        QTest::newRow("bad crc") << int(sim::Fault::BadCrc) << int(ReplyStatus::BadCrc);
        QTest::newRow("wrong address") << int(sim::Fault::WrongAddress) << int(ReplyStatus::WrongAddress);
        QTest::newRow("exception") << int(sim::Fault::Exception) << int(ReplyStatus::Exception);
        QTest::newRow("short") << int(sim::Fault::Short) << int(ReplyStatus::Short);
    }
    void replyChecks()
    {
        QFETCH(int, fault);
        QFETCH(int, status);
        sim::Fault f;
        f.kind = sim::Fault::Kind(fault);
        f.bytes = fault == sim::Fault::Short ? 5 : 2;
        sim->pushFault(f);
        const Reply r = bus.exchange(Exchange::atLeast(readHoldingFrame(1, 0, 2), 9, 300));
        QCOMPARE(int(r.status), status);
        QVERIFY(!r.good());
    }

    void wrongFunctionAndCount()
    {
        // A write-single answer to a read is the wrong function.
        sim->pushFault(sim::Fault::rawReply(writeSingleFrame(1, 0, 2) + QByteArray(1, '\0')));
        Reply r = bus.exchange(Exchange::atLeast(readHoldingFrame(1, 0, 2), 9, 300));
        QCOMPARE(r.status, ReplyStatus::WrongFunction);
        // A read answer with another byte count.
        sim->pushFault(sim::Fault::rawReply(rawFrame(hex("01 03 02 00 05")) + hex("00 00")));
        r = bus.exchange(Exchange::atLeast(readHoldingFrame(1, 0, 2), 9, 300));
        QCOMPARE(r.status, ReplyStatus::WrongCount);
    }

    void checkedReplyIsAwaitedWhole()
    {
        // A write answer counted as "at least 6" still waits for its CRC, also
        // when the bytes come paced at the line's rate.
        sim->setBaud(9600);
        Reply r = bus.exchange(Exchange::atLeast(writeSingleFrame(1, 0x10, 7), 6, 500));
        QVERIFY(r.good());
        QCOMPARE(r.bytes.size(), 8);
        sim->pushFault(sim::Fault::exception(2));
        r = bus.exchange(Exchange::atLeast(writeSingleFrame(1, 0x10, 7), 6, 300));
        QCOMPARE(r.status, ReplyStatus::Exception);
        sim->setBaud(0);
    }

    void calibrationReplyIsNotAnException()
    {
        // 0xCE has its top bit set; its reply is the module's own format.
        const QByteArray req = rawFrame(hex("01 CE 0A 30 00 00"));
        const Reply r = bus.exchange(Exchange::exact(req, 8, 500));
        QVERIFY(r.good());
        QCOMPARE(r.bytes, req);
    }

    void staleAndLateBytesAreNotTaken()
    {
        // Bytes waiting before the request are discarded.
        qint64 dropped = bus.droppedBytes();
        sim->injectBytes(readHoldingFrame(9, 9, 9));
        QTRY_COMPARE_WITH_TIMEOUT(bus.droppedBytes(), dropped + 8, test::kWaitCeilingMs);
        Reply r = bus.exchange(Exchange::exact(readHoldingFrame(1, 0x50, 8), 21, 500));
        QVERIFY(r.good());
        QCOMPARE(r.bytes, sim->answerFor(readHoldingFrame(1, 0x50, 8)));

        // A reply that comes after the limit never counts for the next exchange.
        sim->pushFault(sim::Fault::late(250));
        r = bus.exchange(Exchange::exact(readHoldingFrame(1, 0, 3), 11, 100));
        QCOMPARE(r.status, ReplyStatus::Short);
        dropped = bus.droppedBytes();
        QTRY_VERIFY_WITH_TIMEOUT(bus.droppedBytes() == dropped + 11, test::kWaitCeilingMs); // the late reply came and went
        r = bus.exchange(Exchange::exact(readHoldingFrame(1, 0x50, 8), 21, 500));
        QVERIFY(r.good());
        QCOMPARE(r.bytes, sim->answerFor(readHoldingFrame(1, 0x50, 8)));
    }

    // A second requester waits for the first exchange to end; each keeps its reply,
    // and the queued one's limit counts from its own write.
    void exchangesNeverOverlap()
    {
        sim->clearLog();
        sim->pushFault(sim::Fault::delay(200));
        Reply second;
        QTimer::singleShot(20, [&] {
            QVERIFY(!bus.idle());
            second = bus.exchange(Exchange::exact(readHoldingFrame(1, 0x50, 8), 21, 150));
        });
        const Reply first = bus.exchange(Exchange::exact(readHoldingFrame(1, 0, 4), 13, 1000));
        QTRY_VERIFY_WITH_TIMEOUT(second.written, test::kWaitCeilingMs);
        QVERIFY(first.good());
        QCOMPARE(first.bytes, sim->answerFor(readHoldingFrame(1, 0, 4)));
        QVERIFY2(second.good(), "the queued exchange's limit counts from its own write");
        QCOMPARE(second.bytes, sim->answerFor(readHoldingFrame(1, 0x50, 8)));
        const auto log = sim->log();
        QCOMPARE(log.size(), 2);
        QVERIFY(log[1].atUs - log[0].atUs >= 200000);
        QVERIFY(bus.idle());
    }

    void cancelledOwnerLeavesNoReplyBehind()
    {
        QObject owner;
        sim->pushFault(sim::Fault::delay(400));
        // Cancel as soon as the request is on the wire: the cancelled exchange
        // returns while the abandoned one still holds the wire.
        connect(&bus, &Bus::wrote, &owner, [&] { bus.cancelOwner(&owner); }, Qt::QueuedConnection);
        Exchange ex = Exchange::exact(readHoldingFrame(1, 0, 4), 13, 1000);
        ex.owner = &owner;
        Reply r = bus.exchange(ex);
        QCOMPARE(r.status, ReplyStatus::Cancelled);
        QVERIFY2(!bus.idle(), "returned at once, not at the reply");
        disconnect(&bus, &Bus::wrote, &owner, nullptr);
        QCOMPARE(bus.exchange(ex).status, ReplyStatus::Cancelled);
        QVERIFY(sim->waitForRequests(1, test::kWaitCeilingMs));
        QCOMPARE(sim->requests().size(), 1);
        // The next exchange waits for the abandoned one and gets its own reply.
        r = bus.exchange(Exchange::exact(readHoldingFrame(1, 0x50, 8), 21, 1000));
        QVERIFY(r.good());
        QCOMPARE(r.bytes, sim->answerFor(readHoldingFrame(1, 0x50, 8)));
        bus.allowOwner(&owner);
    }

    // Noise on an open port that no exchange awaits is dropped as it comes,
    // and the receive buffer never holds more than its bound.
    void idleNoiseIsDropped()
    {
        QCOMPARE(bus.port().readBufferSize(), SerialPort::kReadBufferBytes);
        qint64 most = 0;
        QMetaObject::Connection c = connect(&bus.port(), &SerialPort::readyRead, this,
                                            [&] { most = qMax<qint64>(most, bus.port().inBufferCount()); });
        const qint64 before = bus.droppedBytes();
        const int total = 256 * 1024;
        for (int i = 0; i < total / 1024; ++i)
            sim->injectBytes(QByteArray(1024, char(0x55 + i)));
        QTRY_COMPARE_WITH_TIMEOUT(bus.droppedBytes() - before, qint64(total), 20000);
        disconnect(c);
        QVERIFY2(most <= SerialPort::kReadBufferBytes, qPrintable(QString::number(most)));
        QCOMPARE(bus.port().inBufferCount(), 0);
        const Reply r = bus.exchange(Exchange::exact(readHoldingFrame(1, 0x50, 8), 21, 500));
        QVERIFY(r.good());
    }

    // A reply that comes after its limit is dropped during the guard and never
    // taken as the next request's reply (same shape: it would pass every
    // check), whatever the limit: 150 ms late, and late by 90 % of the guard.
    // The next request, queued at once as a poll tick would, gets its own. The
    // same holds where whatever came is used (a silent module's verdict is
    // good there, but its wait was ended by its limit). The 3 s limit runs on
    // the bus's clock at a fifth of its pace, its guard (the 1 s ceiling) with
    // it; lateness is on the line's clock.
    void lateReplyIsNotTheNextReply_data()
    {
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("lateMs");
        QTest::addColumn<int>("judgement");
        for (const int limit : {200, 500, 3000}) {
            const double scale = limit > 1000 ? 0.2 : 1.0;
            const int guard = int(qBound(200, limit, 1000) * scale);
            QTest::addRow("limit %d, 150 ms late", limit) << limit << scale << 150 << int(Judgement::Exact);
            QTest::addRow("limit %d, 90%% of the guard late", limit) << limit << scale << guard * 9 / 10
                                                                      << int(Judgement::Exact);
        }
        QTest::newRow("whatever came, limit 200, 150 ms late") << 200 << 1.0 << 150 << int(Judgement::None);
        QTest::newRow("whatever came, limit 500, 90% of the guard late") << 500 << 1.0 << 450
                                                                         << int(Judgement::None);
    }
    void lateReplyIsNotTheNextReply()
    {
        QFETCH(int, limitMs);
        QFETCH(double, scale);
        QFETCH(int, lateMs);
        QFETCH(int, judgement);
        bus.setTimeScale(scale);
        const int realLimitMs = int(limitMs * scale);
        QCOMPARE(bus.guardMs(limitMs), int(qBound(200, limitMs, 1000) * scale));
        const QByteArray probe = readHoldingFrame(1, 0x50, 8);
        sim->setRegister(1, 0x53, 100);
        const QByteArray stale = sim->answerFor(probe);
        sim->pushFault(sim::Fault::late(realLimitMs + lateMs));
        const qint64 dropped = bus.droppedBytes();
        QObject scope; // the bus's own write times, not the simulator's reading times
        QElapsedTimer clock;
        clock.start();
        QList<qint64> writtenAtMs;
        connect(&bus, &Bus::wrote, &scope, [&] { writtenAtMs.append(clock.elapsed()); });
        Exchange ex = Exchange::exact(probe, 21, limitMs);
        ex.judgement = Judgement(judgement);
        Reply r = bus.exchange(ex);
        QVERIFY(r.bytes.isEmpty());
        // Counted as a failure, or good where whatever came is used.
        QCOMPARE(r.status, ex.judgement == Judgement::None ? ReplyStatus::Good : ReplyStatus::Short);
        QVERIFY(bus.guarding());
        QVERIFY(bus.idle()); // a poll tick may still queue its read
        sim->setRegister(1, 0x53, 400);
        r = bus.exchange(ex);
        QVERIFY(r.good());
        QVERIFY(r.bytes != stale);
        QCOMPARE(r.bytes, sim->answerFor(probe));
        QCOMPARE(bus.droppedBytes() - dropped, qint64(stale.size()));
        // The next request went out only after the late reply had come (the
        // limit and the guard after it; a millisecond for the timers' rounding).
        QCOMPARE(sim->log().size(), 2);
        QCOMPARE(writtenAtMs.size(), 2);
        QVERIFY(writtenAtMs[1] - writtenAtMs[0] >= realLimitMs + bus.guardMs(limitMs) - 1);
    }

    // A reply cut by its limit is still arriving, whatever its verdict: where
    // a partial reply (or none) is taken, the part that came is good, and its
    // rest is dropped during the guard; it never reaches the next command to
    // that module (silent now). At 300 baud the module's 20-byte reply takes
    // more than 0.7 s after the request; its limit is 0.5 s, and its first two
    // bytes come within 0.15 s.
    void cutReplyLeavesNoTail_data()
    {
        QTest::addColumn<int>("judgement");
        QTest::newRow("at least one byte") << int(Judgement::NotEmpty1);
        QTest::newRow("at least two bytes") << int(Judgement::NotEmpty2);
        QTest::newRow("whatever came") << int(Judgement::None);
    }
    void cutReplyLeavesNoTail()
    {
        QFETCH(int, judgement);
        sim->setBaud(300);
        QVERIFY(bus.port().setSettings("300,n,8,1"));
        const QByteArray answer = hex("01 CE 0A 30 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 00");
        sim->setCeHandler(1, [answer](const QByteArray &) { return answer; }, true);
        Exchange ex = Exchange::notEmpty(rawFrame(hex("01 CE 0A 30 00 00")), int(answer.size()), 500, MinReply::OneByte);
        ex.judgement = Judgement(judgement);
        const qint64 dropped = bus.droppedBytes();
        Reply r = bus.exchange(ex);
        QVERIFY2(r.bytes.size() >= 2 && r.bytes.size() < answer.size(), qPrintable(hexSpaced(r.bytes)));
        QCOMPARE(r.bytes, answer.left(r.bytes.size()));
        QCOMPARE(r.status, ReplyStatus::Good); // the verdict stays the judgement's
        QVERIFY(bus.guarding());
        const qsizetype tail = answer.size() - r.bytes.size();

        sim->pushFault(sim::Fault::silence());
        bus.setTimeScale(0.1); // the guard runs on as it started; the silent wait is short
        r = bus.exchange(ex);
        QVERIFY2(r.bytes.isEmpty(), qPrintable(hexSpaced(r.bytes)));
        QCOMPARE(r.status, ex.judgement == Judgement::None ? ReplyStatus::Good : ReplyStatus::Short);
        QCOMPARE(bus.droppedBytes() - dropped, qint64(tail));
        QVERIFY(sim->waitForRequests(2, test::kWaitCeilingMs)); // framed once the line rests
    }

    // Noise after a failed exchange holds that module's next request until the
    // line has been quiet for 3.5 character times, but a line that never rests
    // holds it at most 2 s past its guard (on the bus's clock, here 0.5 s);
    // the flush before the request then drops what waits. At 300 baud the
    // noise's bytes come 33 ms apart, well inside the 129 ms quiet time, for
    // ten seconds.
    void restlessLineHoldsAtMostTwoSeconds()
    {
        const double scale = 0.25;
        bus.setTimeScale(scale);
        sim->setBaud(300);
        QVERIFY(bus.port().setSettings("300,n,8,1"));
        const QByteArray probe = readHoldingFrame(1, 0x50, 8);
        const QByteArray noise(300, char(0x55));
        QElapsedTimer clock;
        clock.start();
        QList<qint64> writtenAtMs; // the bus's own write times
        qint64 droppedAtWrite = 0;
        QObject scope;
        connect(&bus, &Bus::wrote, &scope, [&] {
            writtenAtMs.append(clock.elapsed());
            droppedAtWrite = bus.droppedBytes();
        });
        sim->pushFault(sim::Fault::silence());
        QCOMPARE(bus.exchange(Exchange::exact(probe, 21, 300)).status, ReplyStatus::Short);
        const qint64 dropped = bus.droppedBytes();
        sim->injectBytes(noise);
        QVERIFY(bus.exchange(Exchange::exact(probe, 21, 300)).written);
        QCOMPARE(writtenAtMs.size(), 2);
        // The limit, the guard and the hold (a millisecond for the timers' rounding).
        const qint64 gapMs = writtenAtMs[1] - writtenAtMs[0];
        QVERIFY2(gapMs >= (300 + 2000) * scale + bus.guardMs(300) - 1, qPrintable(QString::number(gapMs)));
        // It went out while the noise went on.
        QVERIFY2(droppedAtWrite - dropped < noise.size(), qPrintable(QString::number(droppedAtWrite - dropped)));
    }

    // A guard that has ended stays ended: noise after it is dropped and holds
    // nothing (a look right after each drop).
    void endedGuardStaysEnded()
    {
        sim->pushFault(sim::Fault::silence());
        QCOMPARE(bus.exchange(Exchange::exact(readHoldingFrame(1, 0x50, 8), 21, 100)).status, ReplyStatus::Short);
        QVERIFY(bus.guarding());
        QTRY_VERIFY_WITH_TIMEOUT(!bus.guarding(), test::kWaitCeilingMs);
        QList<bool> guardingAfterDrop;
        QObject scope; // after the bus's own handler, which drops the bytes
        connect(&bus.port(), &SerialPort::readyRead, &scope, [&] { guardingAfterDrop.append(bus.guarding()); });
        const qint64 dropped = bus.droppedBytes();
        sim->injectBytes(hex("55 AA 55"));
        QTRY_COMPARE_WITH_TIMEOUT(bus.droppedBytes(), dropped + 3, test::kWaitCeilingMs);
        QVERIFY(!guardingAfterDrop.isEmpty());
        QVERIFY(!guardingAfterDrop.contains(true));
    }

    // Requests to other modules do not wait for a failed module's guard, so a
    // scan over silent addresses keeps its pace; the failed module's own next
    // request still waits for its guard.
    void otherAddressesKeepTheirPace()
    {
        sim->clearLog();
        QList<bool> guardingAtWrite;
        QList<qint64> writtenAtMs; // the bus's own write times
        QElapsedTimer clock;
        clock.start();
        QObject scope;
        connect(&bus, &Bus::wrote, &scope, [&] {
            guardingAtWrite.append(bus.guarding());
            writtenAtMs.append(clock.elapsed());
        });
        for (int address = 5; address <= 8; ++address) {
            const Reply r = bus.exchange(Exchange::exact(readHoldingFrame(address, 0x50, 8), 21, 300));
            QCOMPARE(r.status, ReplyStatus::Short);
        }
        // Each probe after the first went out while the previous address's guard ran.
        QCOMPARE(guardingAtWrite.mid(1), (QList<bool>{true, true, true}));
        // Back to a silent address inside its guard: that request waits for it
        // (a millisecond for the timers' rounding).
        const Reply r = bus.exchange(Exchange::exact(readHoldingFrame(8, 0x50, 8), 21, 300));
        QCOMPARE(r.status, ReplyStatus::Short);
        QCOMPARE(sim->log().size(), 5);
        QCOMPARE(writtenAtMs.size(), 5);
        QVERIFY(writtenAtMs[4] - writtenAtMs[3] >= 300 + 300 - 1);
    }

    void guardWindow()
    {
        QCOMPARE(bus.guardMs(100), 200);    // at least 200 ms
        QCOMPARE(bus.guardMs(500), 500);    // the whole limit
        QCOMPARE(bus.guardMs(13000), 1000); // at most 1 s
        QVERIFY(bus.port().setSettings("300,n,8,1"));
        QCOMPARE(bus.guardMs(100), 200);
        QVERIFY(bus.port().setSettings("110,n,8,1"));
        QCOMPARE(bus.guardMs(100), 351);    // 3.5 character times at 110 baud
        QVERIFY(bus.port().setSettings("9600,n,8,1"));
        // On the bus's time scale, as every limit; 3.5 character times stay real.
        bus.setTimeScale(0.5);
        QCOMPARE(bus.guardMs(100), 100);
        QCOMPARE(bus.guardMs(500), 250);
        QCOMPARE(bus.guardMs(13000), 500);
        bus.setTimeScale(0.01);
        QCOMPARE(bus.guardMs(13000), 10);
        QCOMPARE(bus.guardMs(100), 5);      // 3.5 character times at 9600 baud
    }

    // A complete exception reply ends the wait at once; a truncated reply
    // still runs to the limit.
    void exceptionEndsTheWait()
    {
        sim->pushFault(sim::Fault::exception(3));
        QElapsedTimer t;
        t.start();
        Reply r = bus.exchange(Exchange::exact(readHoldingFrame(1, 0, 8), 21, 30000));
        QCOMPARE(r.status, ReplyStatus::Exception);
        QCOMPARE(r.bytes.size(), 5);
        QVERIFY2(t.elapsed() < 30000, "the wait ran to its 30 s limit");
        QVERIFY(!bus.guarding());

        sim->pushFault(sim::Fault::rawReply(hex("01 83 03")));
        t.restart();
        r = bus.exchange(Exchange::exact(readHoldingFrame(1, 0, 8), 21, 300));
        QVERIFY(t.elapsed() >= 290);
        QCOMPARE(r.status, ReplyStatus::Short);
    }

    // Waits that end on a byte count, with the reply paced at the line's
    // rate: each is judged as before (whole, split by a pause, cut short,
    // an exception, a dump collected until the line rests); a reply of known
    // length wakes the program at most three times (at its first byte, at the
    // five bytes of a possible exception, at the rest) rather than once a
    // byte; a reply that came whole (an exception's five bytes included) ends
    // its wait when it is in, not at a look at the port; and once the wait
    // has ended a single byte of noise is drained at once, not at a look.
    void countedWaits_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("faultBytes");
        QTest::addColumn<int>("faultMs");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("replyBytes"); // -1: the module's whole answer
        QTest::addColumn<int>("mostWakes");  // -1: every byte may wake it
        const int none = int(sim::Fault::None), split = int(sim::Fault::Split);
        const int cut = int(sim::Fault::Short), exception = int(sim::Fault::Exception);
        const int good = int(ReplyStatus::Good);
        QTest::newRow("read 16, whole") << int(ReadAtLeast) << none << 0 << 0 << good << -1 << 3;
        QTest::newRow("read 16, split after 7 bytes by 150 ms") << int(ReadAtLeast) << split << 7 << 150 << good << -1 << 3;
        QTest::newRow("read 16, split after 3 bytes by 150 ms") << int(ReadAtLeast) << split << 3 << 150 << good << -1 << 3;
        QTest::newRow("read 8 exact, split before its CRC") << int(ReadExact) << split << 19 << 150 << good << -1 << 3;
        QTest::newRow("read 16, cut to 10 bytes") << int(ReadAtLeast) << cut << 10 << 0 << int(ReplyStatus::Short) << 10 << 3;
        QTest::newRow("read 16, cut to 3 bytes") << int(ReadAtLeast) << cut << 3 << 0 << int(ReplyStatus::Short) << 3 << 2;
        QTest::newRow("read 16, exception") << int(ReadAtLeast) << exception << 2 << 0 << int(ReplyStatus::Exception) << 5 << 2;
        QTest::newRow("read 8 exact, exception") << int(ReadExact) << exception << 3 << 0 << int(ReplyStatus::Exception) << 5 << 2;
        QTest::newRow("write, counted as 6") << int(WriteAtLeast6) << none << 0 << 0 << good << 8 << 3;
        QTest::newRow("write, exception") << int(WriteAtLeast6) << exception << 2 << 0 << int(ReplyStatus::Exception) << 5 << 2;
        QTest::newRow("dump collected until quiet") << int(DumpUntilQuiet) << none << 0 << 0 << good << -1 << -1;
    }
    void countedWaits()
    {
        QFETCH(int, shape);
        QFETCH(int, fault);
        QFETCH(int, faultBytes);
        QFETCH(int, faultMs);
        QFETCH(int, status);
        QFETCH(int, replyBytes);
        QFETCH(int, mostWakes);
        sim->setBaud(9600);
        // A reply that comes is awaited with a limit of one look's interval:
        // only the count ends its wait early, and the look at a long wait
        // never comes into it. One cut short waits out a limit that is short
        // for a test. Either limit is under two looks' intervals, so the wait
        // starts no look of its own that could take the noise after it.
        const bool cutShort = fault == int(sim::Fault::Short);
        const int limitMs = cutShort ? 300 : Bus::kStallGuardMs;
        Exchange ex;
        switch (shape) {
        case ReadAtLeast:
            ex = Exchange::atLeast(readHoldingFrame(1, 0, 16), 37, limitMs);
            break;
        case ReadExact:
            ex = Exchange::exact(readHoldingFrame(1, 0x50, 8), 21, limitMs);
            break;
        case WriteAtLeast6:
            ex = Exchange::atLeast(writeSingleFrame(1, 0x10, 7), 6, limitMs);
            break;
        default: {
            // A dump whose length the module decides: 40 bytes where 8 are
            // the least that counts.
            QByteArray dump(40, '\0');
            for (int i = 0; i < dump.size(); ++i)
                dump[i] = char(i);
            sim->setCeHandler(1, [dump](const QByteArray &) { return dump; }, true);
            ex = Exchange::atLeast(rawFrame(hex("01 CE 0A 30 00 00")), 8, limitMs);
            ex.collectUntilQuiet = true;
            break;
        }
        }
        const QByteArray answer = shape == DumpUntilQuiet ? QByteArray() : sim->answerFor(ex.request);
        if (fault != int(sim::Fault::None))
            sim->pushFault(sim::Fault{sim::Fault::Kind(fault), faultMs, faultBytes, {}});
        const auto [r, wakes, elapsed] = countedExchange(ex);
        QCOMPARE(int(r.status), status);
        if (shape == DumpUntilQuiet)
            QCOMPARE(r.bytes.size(), 40);
        else if (replyBytes < 0)
            QCOMPARE(r.bytes, answer);
        else if (status != int(ReplyStatus::Exception))
            QCOMPARE(r.bytes, answer.left(replyBytes));
        else
            QCOMPARE(r.bytes.size(), replyBytes);
        // A reply that came whole ended its wait as soon as it was in (within
        // 0.2 s here), not at the look when its limit fell due: half that
        // look's interval leaves a busy machine room enough.
        if (!cutShort)
            QVERIFY2(elapsed < Bus::kStallGuardMs / 2,
                     qPrintable(QStringLiteral("%1 ms: taken by the limit's look").arg(elapsed)));
#ifdef Q_OS_LINUX
        if (mostWakes >= 0)
            QVERIFY2(wakes <= mostWakes, qPrintable(QStringLiteral("%1 wake-ups in %2 ms").arg(wakes).arg(elapsed)));
#else
        Q_UNUSED(mostWakes);
#endif
        // The bus is idle again: a single byte of noise is drained as it comes,
        // within a fifth of the interval of the look that would take it else.
        const qint64 dropped = bus.droppedBytes();
        sim->injectBytes(hex("55"));
        QTRY_COMPARE_WITH_TIMEOUT(bus.droppedBytes(), dropped + 1, Bus::kStallGuardMs / 5);
        sim->setBaud(0);
    }

    // Once the line is seen to pace its replies, a reply of known length
    // wakes the program twice: at the five bytes of a possible exception and
    // at the rest.
    void pacedRepliesWakeTwice()
    {
        sim->setBaud(9600);
        // A limit of one look's interval: the look at a long wait never comes
        // into these waits.
        const Exchange ex = Exchange::atLeast(readHoldingFrame(1, 0, 16), 37, Bus::kStallGuardMs);
        QVERIFY(bus.exchange(ex).good());
        for (int i = 0; i < 3; ++i) {
            const auto [r, wakes, elapsed] = countedExchange(ex);
            QVERIFY(r.good());
#ifdef Q_OS_LINUX
            QVERIFY2(wakes <= 2, qPrintable(QStringLiteral("%1 wake-ups in %2 ms").arg(wakes).arg(elapsed)));
#endif
        }
        sim->setBaud(0);
    }

    // The wake count is set on the tty's settings as they stand: a change of
    // the port's own settings after a counted wait (rate, framing,
    // handshaking, a reopening, after which every byte wakes again) reaches
    // the tty and is kept by the next changes of the count, which still take
    // effect.
    void wakeCountKeepsLineSettings_data()
    {
        QTest::addColumn<QString>("settings"); // empty: unchanged
        QTest::addColumn<int>("handshaking");
        QTest::addColumn<bool>("reopen");
        QTest::addColumn<int>("speed");   // the tty's speed after the change (input and output)
        QTest::addColumn<uint>("cflags"); // c_cflag bits the change sets
#ifdef Q_OS_LINUX // the speeds and flags are a Linux tty's (elsewhere the test skips)
        QTest::newRow("rate") << "4800,n,8,1" << 0 << false << int(B4800) << 0u;
        // The pseudo-terminal's driver clears PARENB (and keeps 8 data bits)
        // whatever is set: odd parity shows on it as PARODD alone.
        QTest::newRow("framing") << "9600,o,8,2" << 0 << false << int(B9600) << uint(PARODD | CSTOPB);
        // Handshaking 2 is RTS/CTS: the tty's hardware flow control.
        QTest::newRow("handshaking") << QString() << 2 << false << int(B9600) << uint(CRTSCTS);
        QTest::newRow("reopened") << QString() << 0 << true << int(B9600) << 0u;
#endif
    }
    void wakeCountKeepsLineSettings()
    {
#ifndef Q_OS_LINUX
        QSKIP("the wake count is set on a Linux tty only");
#else
        QFETCH(QString, settings);
        QFETCH(int, handshaking);
        QFETCH(bool, reopen);
        QFETCH(int, speed);
        QFETCH(uint, cflags);
        SerialPort &port = bus.port();
        const auto restore = qScopeGuard([&] { port.setHandshaking(0); });
        const QString device = sim->slavePath();
        port.awaitBytes(5);
        std::optional<termios> line = ttySettings(device);
        QVERIFY(line);
        QCOMPARE(line->c_cc[VMIN], cc_t(5));
        if (!settings.isEmpty())
            QVERIFY2(port.setSettings(settings), qPrintable(port.errorText()));
        QVERIFY(port.setHandshaking(handshaking));
        if (reopen) {
            port.setPortOpen(false);
            QVERIFY(port.setPortOpen(true));
        }
        const std::optional<termios> changed = ttySettings(device);
        QVERIFY(changed);
        // The change is on the tty itself.
        QCOMPARE(int(cfgetospeed(&*changed)), speed);
        QCOMPARE(int(cfgetispeed(&*changed)), speed);
        QCOMPARE(uint(changed->c_cflag) & cflags, cflags);
        if (reopen) // a port opened afresh wakes at every byte
            QCOMPARE(qMax<int>(1, changed->c_cc[VMIN]), 1);
        for (const int bytes : {5, 9, 1}) {
            port.awaitBytes(bytes);
            line = ttySettings(device);
            QVERIFY(line);
            QCOMPARE(qMax<int>(1, line->c_cc[VMIN]), bytes);
            QVERIFY2(sameButVmin(*line, *changed), qPrintable(QStringLiteral("after awaitBytes(%1)").arg(bytes)));
        }
#endif
    }

    void judgeShortInputs_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("judgement");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        const QByteArray read = readHoldingFrame(1, 0, 1);
        const int exact = int(Judgement::Exact), atLeast = int(Judgement::AtLeastN);
        const int good = int(ReplyStatus::Good), shortReply = int(ReplyStatus::Short);
        QTest::newRow("default exchange, silent") << QByteArray() << 0 << atLeast << QByteArray() << good;
        QTest::newRow("read, expected 0, silent") << read << 0 << exact << QByteArray() << shortReply;
        QTest::newRow("read, expected 1, silent") << read << 1 << atLeast << QByteArray() << shortReply;
        QTest::newRow("read, expected 1, one byte") << read << 1 << exact << hex("01") << shortReply;
        QTest::newRow("read, expected 0, one byte") << read << 0 << atLeast << hex("01") << shortReply;
        QTest::newRow("read, expected 2, two bytes") << read << 2 << atLeast << hex("01 03") << int(ReplyStatus::WrongCount);
        QTest::newRow("read, expected 0, exception") << read << 0 << exact << rawFrame(hex("01 83 02"))
                                                     << int(ReplyStatus::Exception);
        QTest::newRow("one-byte request, silent") << hex("01") << 0 << exact << QByteArray() << good;
        QTest::newRow("one-byte request, one byte") << hex("01") << 1 << exact << hex("05") << good;
        QTest::newRow("write, expected 0, three bytes") << writeSingleFrame(1, 0, 1) << 0 << atLeast
                                                         << hex("01 06 00") << shortReply;
        QTest::newRow("0xCE, expected 0, silent") << rawFrame(hex("01 CE 0A 30 00 00")) << 0 << exact
                                                  << QByteArray() << good;
        QTest::newRow("not empty, silent") << read << 0 << int(Judgement::NotEmpty1) << QByteArray() << shortReply;
    }
    void judgeShortInputs()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, expected);
        QFETCH(int, judgement);
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        Exchange ex;
        ex.request = request;
        ex.expected = expected;
        ex.judgement = Judgement(judgement);
        QCOMPARE(int(Bus::judge(ex, reply)), status);
    }

    // A default exchange on a silent line ends and is judged without harm.
    void defaultExchangeOnSilentLine()
    {
        Exchange ex;
        ex.timeoutMs = 100;
        const Reply r = bus.exchange(ex);
        QVERIFY(r.written);
        QVERIFY(r.bytes.isEmpty());
    }

    void longWaitKeepsTimersTicking()
    {
        bus.setTimeScale(0.1); // a 10 s limit waits 1 s
        int ticks = 0;
        PanelTimer timer(100, true);
        connect(&timer, &PanelTimer::timeout, [&] { ++ticks; });
        sim->pushFault(sim::Fault::silence());
        bus.exchange(Exchange::notEmpty(rawFrame(hex("01 CE 1A 30 00 00")), 8, 10000, MinReply::TwoBytes));
        QVERIFY2(ticks >= 7, qPrintable(QString::number(ticks)));
    }

    void closedPortFailsAtOnce()
    {
        bus.port().setPortOpen(false);
        bool waited = false; // set by the first pass of the event loop
        QTimer::singleShot(0, [&] { waited = true; });
        const Reply r = bus.exchange(Exchange::exact(readHoldingFrame(1, 0, 1), 7, 2000));
        QCOMPARE(r.status, ReplyStatus::PortClosed);
        QVERIFY(!r.written);
        QVERIFY(!waited);
        QVERIFY(sim->requests().isEmpty());
    }

    // Closing the port (the user, or the program leaving) ends the exchange on
    // the wire at once: its limit would have judged it Short.
    void closingThePortEndsTheExchange()
    {
        sim->pushFault(sim::Fault::silence());
        QTimer::singleShot(0, [&] { bus.port().setPortOpen(false); });
        const Reply r = bus.exchange(Exchange::exact(readHoldingFrame(1, 0, 1), 7, 60000));
        QCOMPARE(r.status, ReplyStatus::PortClosed);
        QVERIFY(r.written);
        QVERIFY(bus.idle());
    }

    void hangUpClosesThePort()
    {
        QSignalSpy lost(&bus, &Bus::portLost);
        QSignalSpy state(&bus, &Bus::portOpenChanged); // what shows the port follows it
        sim->pushFault(sim::Fault::silence());
        QTimer::singleShot(50, [&] { sim->stop(); });
        const Reply r = bus.exchange(Exchange::exact(readHoldingFrame(1, 0, 1), 7, 2000));
        QVERIFY(!r.good());
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, test::kWaitCeilingMs);
        QVERIFY(!bus.port().portOpen());
        QCOMPARE(bus.exchange(Exchange::exact(readHoldingFrame(1, 0, 1), 7, 2000)).status,
                 ReplyStatus::PortClosed);
        QCOMPARE(lost.count(), 1);
        QCOMPARE(state.count(), 1);
        QCOMPARE(state.first().first().toBool(), false);
    }

    void settingsTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("default") << "9600,n,8,1" << true;
        QTest::newRow("odd") << "4800,o,8,1" << true;
        QTest::newRow("bad parity") << "9600,x,8,1" << false;
        QTest::newRow("4 data bits") << "9600,n,4,1" << false;
        QTest::newRow("9 data bits") << "9600,n,9,1" << false;
        QTest::newRow("3 fields") << "9600,n,8" << false;
        QTest::newRow("no baud") << "abc,n,8,1" << false;
#ifndef Q_OS_WIN
        QTest::newRow("1.5 stop bits") << "9600,n,8,1.5" << false;
#endif
    }
    void settingsTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QVERIFY(bus.port().setSettings("9600,n,8,1"));
        QVERIFY2(bus.port().setSettings(text) == accepted, qPrintable(bus.port().errorText()));
        QCOMPARE(bus.port().settings(), accepted ? text : QString("9600,n,8,1"));
        if (!accepted)
            QVERIFY(!bus.port().errorText().isEmpty());
        QVERIFY(bus.port().portOpen());
    }

    void handshakingAndPortNumber()
    {
        QVERIFY(bus.port().setHandshaking(2));
        QVERIFY(!bus.port().setHandshaking(3));
        QCOMPARE(bus.port().handshaking(), 2);
        QVERIFY(bus.port().setHandshaking(0));
        QVERIFY2(!bus.port().setCommPort(2), "the number cannot change while the port is open");
        bus.port().setPortOpen(false);
        qunsetenv("XW_COM29");
        if (!QFile::exists("/dev/ttyS8"))
            QVERIFY(!bus.port().setCommPort(29));
        QCOMPARE(bus.port().commPort(), 1);
    }

    // A closed owner goes at once when idle, else only after its last
    // handler or exchange in flight has returned.
    void exchangeDepthDefersDelete()
    {
        QPointer<DepthOwner> idle(new DepthOwner);
        idle->depth.close();
        runDeferredDeletes();
        QVERIFY(!idle);

        QPointer<DepthOwner> busy(new DepthOwner);
        {
            ExchangeDepth::Scope outer(busy->depth);
            {
                ExchangeDepth::Scope inner(busy->depth);
                busy->depth.close();
                QVERIFY(busy->depth.closed());
            }
            runDeferredDeletes();
            QVERIFY(busy);
            QVERIFY(busy->depth.busy());
        }
        QVERIFY(!busy->depth.busy());
        runDeferredDeletes();
        QVERIFY(!busy);

        // An owner deleted while a handler runs leaves the scope harmless.
        auto *gone = new DepthOwner;
        {
            ExchangeDepth::Scope scope(gone->depth);
            delete gone;
        }

        // An exchange through the counter runs on the bus and is counted
        // only while it waits.
        DepthOwner owner;
        Exchange ex;
        ex.request = readHoldingFrame(1, 0x0050, 8);
        ex.expected = 21;
        ex.test = CountTest::AtLeast;
        ex.timeoutMs = 500;
        ex.judgement = Judgement::Exact;
        const Reply r = owner.depth.exchange(ex);
        QVERIFY(r.good());
        QCOMPARE(r.bytes.size(), 21);
        QVERIFY(!owner.depth.busy());
    }

    void portResolver_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("device");
#ifdef Q_OS_WIN
        QTest::newRow("1") << 1 << "COM1";
#else
        QTest::newRow("1") << 1 << "/dev/ttyUSB0";
        QTest::newRow("10") << 10 << "/dev/ttyUSB9";
        QTest::newRow("11") << 11 << "/dev/ttyACM0";
        QTest::newRow("20") << 20 << "/dev/ttyACM9";
        QTest::newRow("21") << 21 << "/dev/ttyS0";
        QTest::newRow("30") << 30 << "/dev/ttyS9";
        QTest::newRow("31") << 31 << "";
#endif
        QTest::newRow("0") << 0 << "";
    }
    void portResolver()
    {
        QFETCH(int, port);
        QFETCH(QString, device);
        qunsetenv(qPrintable(QString("XW_COM%1").arg(port)));
        QCOMPARE(PortResolver::deviceFor(port), device);
        if (port > 0) {
            qputenv(qPrintable(QString("XW_COM%1").arg(port)), "/dev/pts/77");
            QCOMPARE(PortResolver::deviceFor(port), QString("/dev/pts/77"));
            qunsetenv(qPrintable(QString("XW_COM%1").arg(port)));
        }
    }
};

QTEST_MAIN(TestBus)
#include "tst_bus.moc"
