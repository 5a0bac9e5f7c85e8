// Buttons clicked during a poll read (see support/clickduringpoll.h). CTest
// runs the table in parts side by side, naming the part in XW_TABLE_PART
// (1 to kClickDuringPollParts); run by hand without it, the whole table runs.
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
        const int part = qEnvironmentVariableIntValue("XW_TABLE_PART");
        if (part >= 1 && part <= test::kClickDuringPollParts)
            test::clickDuringPollRows(part - 1, test::kClickDuringPollParts);
        else
            test::clickDuringPollRows(0, 1);
    }
    void clickWaitsForThePollRead() { test::clickDuringPollRow(); }
};

QTEST_MAIN(TestClickDuringPoll)
#include "tst_clickduringpoll.moc"
