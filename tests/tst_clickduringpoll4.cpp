// Buttons clicked during a poll read, part 4 of the table (see
// support/clickduringpoll.h).
#include <QtTest>

#include "support/clickduringpoll.h"
#include "support/panelopen.h"

using namespace xw;

class TestClickDuringPoll4 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::prepareWholeProgram(); }
    void cleanup() { test::closeClickDuringPollWindows(); }
    void clickWaitsForThePollRead_data() { test::clickDuringPollRows(3, test::kClickDuringPollParts); }
    void clickWaitsForThePollRead() { test::clickDuringPollRow(); }
};

QTEST_MAIN(TestClickDuringPoll4)
#include "tst_clickduringpoll4.moc"
