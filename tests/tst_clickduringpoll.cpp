// Buttons clicked during a poll read (see support/clickduringpoll.h). CTest
// runs the table in parts side by side, naming the part and the number of
// parts in XW_TABLE_PART ("2/4"); run by hand without it, the whole table runs.
#include <QtTest>

#include "support/clickduringpoll.h"
#include "support/panelopen.h"

using namespace xw;

class TestClickDuringPoll : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::prepareWholeProgram(); }
    void cleanup() { test::closeClickDuringPollWindows(); }
    void clickWaitsForThePollRead_data()
    {
        const QString text = qEnvironmentVariable("XW_TABLE_PART");
        const auto part = test::tablePart(text);
        QVERIFY2(part, qPrintable(QStringLiteral("XW_TABLE_PART should be part/parts, not ") + text));
        test::clickDuringPollRows(*part);
    }
    void clickWaitsForThePollRead() { test::clickDuringPollRow(); }
};

QTEST_MAIN(TestClickDuringPoll)
#include "tst_clickduringpoll.moc"
