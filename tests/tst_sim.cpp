// The module simulator itself, seen from a plain POSIX client on the slave side.
#include <QElapsedTimer>
#include <QtTest>

#include "bus/crc16.h"
#include "bus/frame.h"
#include "sim/simulator.h"

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

using namespace xw;
using xw::sim::Fault;
using xw::sim::Simulator;

Q_DECLARE_METATYPE(xw::sim::Fault)

namespace {

// Turns a hex literal into bytes exactly as written, with nothing appended, so rows can hold
// frames whose last two bytes are deliberately wrong.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Unlike hex, the body goes through rawFrame; the expected replies written this way are compared
// with what the simulator sends, so the tests rely on rawFrame adding the frame's CRC.
QByteArray withCrc(const char *text)
{
    return rawFrame(QByteArray::fromHex(text));
}

#ifndef _WIN32
// A raw client on the slave side of the pseudo-terminal.
class Client {
public:
    // Opens the slave side non-blocking and without making it a controlling terminal, then sets
    // raw mode so bytes such as 0x0D, 0x0A, 0x11 and 0x13 pass untranslated. Returns false if open
    // or tcsetattr fails; the tcgetattr result is not checked.
    bool open(const QString &path)
    {
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0)
            return false;
        termios tio{};
        tcgetattr(m_fd, &tio);
        cfmakeraw(&tio);
        return tcsetattr(m_fd, TCSANOW, &tio) == 0;
    }
    // Closes only a descriptor that open actually obtained; cleanup resets the client before the
    // simulator, so this runs first.
    ~Client()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }

    void send(const QByteArray &bytes)
    {
        // QCOMPARE returns from this void method on a short write, so the caller carries on, but
        // the test is already marked failed.
        QCOMPARE(::write(m_fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    }
    // Collects bytes until the line has been quiet for quietMs after the first
    // byte, or nothing came within firstMs.
    QByteArray receive(int firstMs = 1000, int quietMs = 40)
    {
        QByteArray out;
        // The first poll waits firstMs; after any byte the limit drops to quietMs. A 21-byte reply
        // read in one go returns after one further 40 ms poll times out. An empty result means
        // nothing came within firstMs; a hangup (read returning 0 or less) also ends collection.
        int wait = firstMs;
        for (;;) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, wait) <= 0 || !(p.revents & POLLIN))
                return out;
            char buf[512];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                return out;
            out.append(buf, int(n));
            wait = quietMs;
        }
    }
    QByteArray exchange(const QByteArray &request, int firstMs = 1000)
    {
        send(request);
        // Callers that expect silence pass 150 or 200 ms as firstMs so an unanswered request does
        // not cost the full second.
        return receive(firstMs);
    }

private:
    // Stays -1 until open succeeds, which keeps the destructor from closing descriptor 0.
    int m_fd = -1;
};
#endif

} // namespace

// init builds a new simulator and client for every test function, so queued faults, the request
// log and stored registers never carry over between tests.
class TestSim : public QObject {
    Q_OBJECT

private:
#ifndef _WIN32
    std::unique_ptr<Simulator> sim;
    std::unique_ptr<Client> client;
#endif

private slots:
    void init()
    {
#ifdef _WIN32
        QSKIP("pseudo-terminals only");
#else
        sim = std::make_unique<Simulator>();
        // The default module most tests address: address 1, model QAFI31, and the values 500 and
        // 5.
        sim->setIdentity(1, QStringLiteral("QAFI31"), 500, 5);
        QVERIFY2(sim->start(), qPrintable(sim->errorText()));
        client = std::make_unique<Client>();
        QVERIFY(client->open(sim->slavePath()));
#endif
    }
    void cleanup()
    {
#ifndef _WIN32
        client.reset();
        sim.reset();
#endif
    }

#ifndef _WIN32
    void identityBlock_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("base");
        QTest::addColumn<QByteArray>("modelBytes");
        QTest::newRow("six characters at 80") << "QAFI31" << 0x50 << hex("514146493331");
        QTest::newRow("six characters at 240") << "QAFI31" << 0xF0 << hex("514146493331");
        QTest::newRow("four characters end in zeros") << "TRVX" << 0x50 << hex("545256580000");
    }
    // Eight registers come back as 16 data bytes, so the reply is address, function and byte count
    // (3) plus 16 plus a 2-byte CRC: 21 bytes. Its first 13 bytes hold the five values given to
    // setIdentity, 500 appearing as 0x01F4, and the row's six model bytes follow.
    void identityBlock()
    {
        QFETCH(QString, model);
        QFETCH(int, base);
        QFETCH(QByteArray, modelBytes);
        sim->setIdentity(1, model, 500, 5, 4, 2, 0x0103);
        const QByteArray request = readHoldingFrame(1, std::uint16_t(base), 8);
        // The exact request encoding is pinned only for the 0x50 row; the 0xF0 row uses whatever
        // readHoldingFrame builds.
        if (base == 0x50)
            QCOMPARE(request, hex("010300500008441D"));
        const QByteArray reply = client->exchange(request);
        QCOMPARE(reply.size(), 21);
        QCOMPARE(reply.left(19), hex("01031000010004000201F40005") + modelBytes);
        QVERIFY(crcValid(reply));
        // Each request is logged once, exactly as received.
        QCOMPARE(sim->requests(), QList<QByteArray>{request});
        // The version follows the model code.
        QCOMPARE(client->exchange(readHoldingFrame(1, std::uint16_t(base + 8), 1)),
                 withCrc("0103020103"));
    }

    // Writes are stored and read back; a write of the address register moves
    // the module only after it has answered from its old address.
    void writesAndReadBack()
    {
        const QByteArray w6 = writeSingleFrame(1, 0x0100, 0x1234);
        // A single-register write is answered by echoing the whole request.
        QCOMPARE(client->exchange(w6), w6);
        const QByteArray w16 = writeMultipleFrame(1, 0x0101, {0xABCD, 0x0000, 0xFFFF});
        QCOMPARE(client->exchange(w16), withCrc("011001010003"));
        QCOMPARE(client->exchange(readHoldingFrame(1, 0x0100, 4)),
                 withCrc("0103081234ABCD0000FFFF"));
        // reg reads the store directly: 0x0101 + 2 = 0x0103 holds the third written value.
        QCOMPARE(sim->reg(1, 0x0103), std::uint16_t(0xFFFF));

        const QByteArray coils = withCrc("010F0010000A02" "0502");  // coils 16..25: 0,2,9 set
        // Byte 0x05 sets bits 0 and 2, coils 16 and 18; byte 0x02 sets bit 1 of the second byte,
        // coil 16 + 8 + 1 = 25.
        QCOMPARE(client->exchange(coils), withCrc("010F0010000A"));
        QVERIFY(sim->coil(1, 16) && sim->coil(1, 18) && sim->coil(1, 25));
        QVERIFY(!sim->coil(1, 17) && !sim->coil(1, 24));

        // Address 7, baud code 5: answered from address 1.
        QCOMPARE(client->exchange(writeMultipleFrame(1, 0x50, {7, 5})), withCrc("011000500002"));
        // Once that write has been answered, address 1 is silent.
        QVERIFY(client->exchange(readHoldingFrame(1, 0x50, 1), 200).isEmpty());
        // The new address reads back its own stored 7 and 5.
        QCOMPARE(client->exchange(readHoldingFrame(7, 0x50, 2)), withCrc("07030400070005"));
    }

    void requestsNoModuleAnswers_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("other address") << readHoldingFrame(2, 0x50, 8);
        QTest::newRow("bad CRC") << hex("010300500008441E");
        QTest::newRow("too short") << hex("0103");
        QTest::newRow("0xCE to other address") << withCrc("02CE0A01");
    }
    void requestsNoModuleAnswers()
    {
        QFETCH(QByteArray, request);
        // No row gets a reply, yet every row, even the two-byte fragment, is still logged.
        QVERIFY(client->exchange(request, 150).isEmpty());
        QCOMPARE(sim->requests(), QList<QByteArray>{request});
    }

    // An exception reply sets the high bit of the function code and adds a code: 0x2B becomes 0xAB
    // with 01; a count of 0 or 126 gives 03; start 0xFFFF plus 2 registers runs past the 16-bit
    // space and gives 02; the last row declares 2 registers but only 3 data bytes, so 0x10 becomes
    // 0x90 with 03.
    void errorReplies_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("unknown function") << withCrc("012B0E0100") << withCrc("01AB01");
        QTest::newRow("read of 0 registers") << readHoldingFrame(1, 0, 0) << withCrc("018303");
        QTest::newRow("read of 126 registers") << readHoldingFrame(1, 0, 126) << withCrc("018303");
        QTest::newRow("read past the end") << readHoldingFrame(1, 0xFFFF, 2) << withCrc("018302");
        QTest::newRow("byte count mismatch") << withCrc("01100050000203000700") << withCrc("019003");
    }
    void errorReplies()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        QCOMPARE(client->exchange(request), reply);
    }

    void addressZeroIsOrdinary()
    {
        sim->setIdentity(0, QStringLiteral("QADE31"), 220, 5);
        const QByteArray reply = client->exchange(readHoldingFrame(0, 0x53, 2));
        // Address 0 answers like any other; registers 0x53 and 0x54 hold the 220 (0x00DC) and 5
        // given to setIdentity.
        QCOMPARE(reply, withCrc("00030400DC0005"));
    }

    void faults_data()
    {
        // The normal answer to a read of the two ranges.
        const QByteArray normal = withCrc("010304" "01F40005");
        // The normal reply is 9 bytes: 3 header bytes, 4 data bytes and the CRC. Complementing the
        // last byte always changes it, whatever its value, so its CRC no longer matches.
        QByteArray bad = normal;
        bad[bad.size() - 1] = char(~std::uint8_t(bad.at(bad.size() - 1)));

        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("minMs");
        // A minMs of 0 skips the timing check.
        QTest::newRow("silence") << Fault::silence() << QByteArray() << 0;
        QTest::newRow("short") << Fault::shortReply(5) << normal.left(5) << 0;
        QTest::newRow("long") << Fault::longReply(3) << normal + QByteArray(3, '\0') << 0;
        QTest::newRow("bad CRC") << Fault::badCrc() << bad << 0;
        QTest::newRow("wrong address") << Fault::wrongAddress() << withCrc("020304" "01F40005") << 0;
        QTest::newRow("exception") << Fault::exception() << withCrc("018302") << 0;
        QTest::newRow("exception 4") << Fault::exception(4) << withCrc("018304") << 0;
        QTest::newRow("raw") << Fault::rawReply(hex("0D0A1113")) << hex("0D0A1113") << 0;
        QTest::newRow("delay") << Fault::delay(150) << normal << 150;
        QTest::newRow("late") << Fault::late(300) << normal << 300;
    }
    void faults()
    {
        QFETCH(Fault, fault);
        QFETCH(QByteArray, reply);
        QFETCH(int, minMs);
        const QByteArray request = readHoldingFrame(1, 0x53, 2);
        // answerFor is checked first so each row's expected reply is measured against a known
        // unfaulted answer.
        QCOMPARE(sim->answerFor(request), withCrc("010304" "01F40005"));
        sim->pushFault(fault);
        QElapsedTimer t;
        t.start();
        QCOMPARE(client->exchange(request, reply.isEmpty() ? 200 : 1000), reply);
        if (minMs)
            QVERIFY2(t.elapsed() >= minMs, qPrintable(QString::number(t.elapsed())));
        // Consumed: the next request gets the normal answer.
        QCOMPARE(client->exchange(request), withCrc("010304" "01F40005"));
    }

    void faultsConsumedInOrderByAnsweredRequestsOnly()
    {
        const QByteArray request = readHoldingFrame(1, 0x53, 2);
        const QByteArray normal = withCrc("010304" "01F40005");
        // Pushed faults form a queue: the short reply is taken before the silence.
        sim->pushFault(Fault::shortReply(2));
        sim->pushFault(Fault::silence());
        // Neither a request to another address nor a bad frame takes a fault.
        QVERIFY(client->exchange(readHoldingFrame(9, 0x53, 2), 150).isEmpty());
        // The last two bytes are zeros where the CRC belongs, so the frame is rejected and takes
        // no fault.
        QVERIFY(client->exchange(hex("0103005300020000"), 150).isEmpty());
        QCOMPARE(client->exchange(request), normal.left(2));
        QVERIFY(client->exchange(request, 200).isEmpty());
        QCOMPARE(client->exchange(request), normal);

        // A standing fault holds for every request to its address until cleared;
        // a silenced write is not carried out.
        sim->setStandingFault(1, Fault::silence());
        QVERIFY(client->exchange(writeSingleFrame(1, 0x10, 5), 150).isEmpty());
        QVERIFY(client->exchange(request, 150).isEmpty());
        // The silenced write left register 0x10 at its initial 0.
        QCOMPARE(sim->reg(1, 0x10), std::uint16_t(0));
        sim->setStandingFault(1, std::nullopt);
        QCOMPARE(client->exchange(request), normal);
    }

    // Bytes that a line discipline would translate pass both ways unchanged.
    void calibrationFrames()
    {
        const QByteArray ce = withCrc("01CE0A0D0A11137F00FF");
        // With no handler set, an 0xCE frame is echoed byte for byte.
        QCOMPARE(client->exchange(ce), ce);  // default: echo

        QByteArray seen;
        sim->setCeHandler(1, [&seen](const QByteArray &req) {
            // The handler sees the whole request with its CRC, and the simulator frames its
            // returned bytes, since the reply matches withCrc of them.
            seen = req;
            return hex("01CE1A00");
        });
        const QByteArray ce2 = withCrc("01CE1A6C4000");
        QCOMPARE(client->exchange(ce2), withCrc("01CE1A00"));
        QCOMPARE(seen, ce2);

        // With the third argument true the handler's bytes go out as they are, with no CRC added.
        sim->setCeHandler(1, [](const QByteArray &) { return QByteArray("OK\r\n"); }, true);
        QCOMPARE(client->exchange(ce2), QByteArray("OK\r\n"));

        sim->setCeHandler(1, [](const QByteArray &) { return QByteArray(); });
        // An empty handler result sends nothing.
        QVERIFY(client->exchange(ce2, 150).isEmpty());
        // Every 0xCE request is logged, answered or not.
        QCOMPARE(sim->requests(), (QList<QByteArray>{ce, ce2, ce2, ce2}));
    }

    // Frames are cut by their length or by a quiet line; each is logged with
    // the time its last byte came, on one clock.
    void logHoldsExactFrames()
    {
        const QByteArray read = readHoldingFrame(1, 0x50, 8);
        const QByteArray write = writeMultipleFrame(1, 0x10, {1, 2});
        // Two requests back to back in one write: split by their lengths.
        client->send(read + write);
        // 21 bytes answer the read and 8 the write: address, function, start, count and CRC.
        QCOMPARE(client->receive().size(), 21 + 8);
        // Noise, then after a quiet line a request: two entries, the request answered.
        client->send(hex("00FF"));
        // The 30 ms pause gives a quiet line, so the noise is cut as its own entry.
        QTest::qSleep(30);
        QCOMPARE(client->exchange(read).size(), 21);
        const auto log = sim->log();
        QCOMPARE(sim->requests(), (QList<QByteArray>{read, write, hex("00FF"), read}));
        QVERIFY(log.at(0).atUs > 0);
        // Frames from one write may share a timestamp; the read sent after the pause must come
        // strictly later than the noise.
        QVERIFY(log.at(1).atUs >= log.at(0).atUs);
        QVERIFY(log.at(3).atUs > log.at(2).atUs);
        // A timeout of 0 still succeeds when the count is already reached; a fifth request never
        // comes within 50 ms.
        QVERIFY(sim->waitForRequests(4, 0));
        QVERIFY(!sim->waitForRequests(5, 50));
        // takeLog returns the entries and empties the log.
        QCOMPARE(sim->takeLog().size(), 4);
        QVERIFY(sim->log().isEmpty());

        // A read with a trailing zero cell that its CRC covers: one frame, answered.
        const QByteArray padded = withCrc("01030053000200");
        // The trailing zero lies inside the CRC, so the seven body bytes are cut as one frame and
        // the 2-register read is answered normally.
        QCOMPARE(client->exchange(padded), withCrc("010304" "01F40005"));
        QCOMPARE(sim->requests(), QList<QByteArray>{padded});
    }

    void pacingAndInjectedBytes()
    {
        // At 9600 baud 21 reply bytes take about 21.9 ms, hence the 20 ms floor checked below.
        sim->setBaud(9600);  // about 1.04 ms a byte
        QElapsedTimer t;
        t.start();
        QCOMPARE(client->exchange(readHoldingFrame(1, 0x50, 8)).size(), 21);
        QVERIFY2(t.elapsed() >= 20, qPrintable(QString::number(t.elapsed())));
        sim->setBaud(0);
        sim->injectBytes(hex("0D0A00"));
        QCOMPARE(client->receive(), hex("0D0A00"));
        // Injected bytes reach the client without being logged, so only the earlier read remains.
        QVERIFY(sim->requests().size() == 1);
    }

    void stopHangsUp()
    {
        sim->pushFault(Fault::late(5000));
        client->send(readHoldingFrame(1, 0x50, 8));
        // Waiting until the request is logged makes stop run while the 5-second late answer is
        // still pending.
        QVERIFY(sim->waitForRequests(1));
        QElapsedTimer t;
        t.start();
        sim->stop();
        QVERIFY(t.elapsed() < 4000); // a pending late answer (5 s) does not hold it up
        pollfd p{client->fd(), POLLIN, 0};
        // After stop the slave side reports hangup, error or end of data within a second, and a
        // read returns 0 or an error.
        QCOMPARE(::poll(&p, 1, 1000), 1);
        QVERIFY(p.revents & (POLLHUP | POLLERR | POLLIN));
        char c;
        QVERIFY(::read(client->fd(), &c, 1) <= 0);
    }
#endif
};

// No widgets are used, so the test runs under a core application.
QTEST_GUILESS_MAIN(TestSim)
#include "tst_sim.moc"
