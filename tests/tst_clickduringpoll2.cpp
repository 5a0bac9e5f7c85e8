// Buttons clicked during a poll read, part 2 of the table (see
// support/clickduringpoll.h).
#include <QtTest>

#include "support/clickduringpoll.h"
#include "support/panelopen.h"

using namespace xw;

class TestClickDuringPoll2 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::prepareWholeProgram(); }
    void cleanup() { test::closeClickDuringPollWindows(); }
    void clickWaitsForThePollRead_data() { test::clickDuringPollRows(1, test::kClickDuringPollParts); }
    void clickWaitsForThePollRead() { test::clickDuringPollRow(); }
};

QTEST_MAIN(TestClickDuringPoll2)
#include "tst_clickduringpoll2.moc"
