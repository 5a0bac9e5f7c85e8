// Buttons clicked during a poll read, part 3 of the table (see
// support/clickduringpoll.h).
#include <QtTest>

#include "support/clickduringpoll.h"
#include "support/panelopen.h"

using namespace xw;

class TestClickDuringPoll3 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::prepareWholeProgram(); }
    void cleanup() { test::closeClickDuringPollWindows(); }
    void clickWaitsForThePollRead_data() { test::clickDuringPollRows(2, test::kClickDuringPollParts); }
    void clickWaitsForThePollRead() { test::clickDuringPollRow(); }
};

QTEST_MAIN(TestClickDuringPoll3)
#include "tst_clickduringpoll3.moc"
