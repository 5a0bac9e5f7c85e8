// The deferred-request mechanism: order of service, flags cleared before the
// command runs, stopping between commands, dropping on close.
#include <QtTest>

#include "panels/common/deferredcommand.h"

using xw::DeferredCommands;

class TstDeferred : public QObject {
    Q_OBJECT
private slots:
    // Requests are made as c then a, and b is never requested. serve runs them in the order they
    // were added, so "a" comes before "c" and b stays untouched.
    void servesInOrderOfAddNotOfRequest()
    {
        DeferredCommands d;
        QStringList ran;
        const int a = d.add("a", [&] { ran << "a"; });
        const int b = d.add("b", [&] { ran << "b"; });
        const int c = d.add("c", [&] { ran << "c"; });
        d.request(c);
        d.request(a);
        QVERIFY(!d.pending(b));
        d.serve();
        QCOMPARE(ran, (QStringList{"a", "c"}));
        QVERIFY(!d.anyPending());
        // A served command is no longer pending, so a second serve with nothing requested runs
        // nothing.
        d.serve();
        QCOMPARE(ran.size(), 2);
    }

    void clickDuringCommandIsKeptForNextTick()
    {
        DeferredCommands d;
        int runs = 0;
        int id = -1;
        // The command re-requests itself on its first run only. id is assigned before the first
        // request, so the captured reference already holds it.
        id = d.add("relay", [&] {
            ++runs;
            if (runs == 1)
                d.request(id); // a click while the first command waits
        });
        d.request(id);
        d.serve();
        QCOMPARE(runs, 1);
        // The flag was cleared before the command ran, so the request made inside it survives this
        // serve and waits for the next one.
        QVERIFY(d.pending(id));
        d.serve();
        QCOMPARE(runs, 2);
        QVERIFY(!d.pending(id));
    }

    void stopLeavesTheRestPending()
    {
        DeferredCommands d;
        bool stop = false;
        QStringList ran;
        const int a = d.add("a", [&] { ran << "a"; stop = true; });
        const int b = d.add("b", [&] { ran << "b"; });
        d.request(a);
        d.request(b);
        // The predicate is checked between commands: "a" sets stop, so serve returns before "b"
        // runs.
        d.serve([&] { return stop; });
        QCOMPARE(ran, QStringList{"a"});
        QVERIFY(d.pending(b));
        d.dropAll();
        QVERIFY(!d.anyPending());
        // After dropAll, serving a single dropped id reports that nothing ran.
        QVERIFY(!d.serveOne(b));
    }
};

QTEST_GUILESS_MAIN(TstDeferred)
#include "tst_deferred.moc"
