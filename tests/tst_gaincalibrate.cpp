// "单路校正" on every panel that carries the gain calibration: whatever the
// module answers is this command's answer, so the byte count and the dump
// always show what came, nothing included. A silent module after an answered
// calibration never leaves that earlier reply on screen as if it were this one's.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "bus/bus.h"
#include "bus/frame.h"
#include "panels/common/panelbase.h"
#include "platform/paneltimer.h"
#include "shell/dispatch.h"
#include "sim/population.h"
#include "support/collectorfixture.h"
#include "support/panelopen.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

using namespace xw;

class TestGainCalibrate : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SimFixture> fx;

private slots:
    void initTestCase() { test::prepareWholeProgram(); }

    void init()
    {
        fx = std::make_unique<test::SimFixture>();
        QVERIFY2(fx->start(), qPrintable(fx->error()));
    }

    void cleanup()
    {
        test::closePanels();
        test::dropMainWindow();
        fx.reset();
    }

    void everyReplyIsShown_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<int>("replyBytes"); // the module's whole answer to the calibration
        QTest::newRow("DQAFYT") << "QAFY34" << "DQAFYT" << 6;
        QTest::newRow("DQABY3H") << "QABY33" << "DQABY3H" << 6;
        QTest::newRow("DQAGA") << "QAGAB4" << "DQAGA" << 6;
        QTest::newRow("DQANI") << "QANI54" << "DQANI" << 6;
        QTest::newRow("DQADI") << "QADI10" << "DQADI" << 8;
    }
    void everyReplyIsShown()
    {
        QFETCH(QString, code);
        QFETCH(QString, panel);
        QFETCH(int, replyBytes);
        QCOMPARE(panelForModelCode(code), panel);
        sim::populateModule(fx->sim, 1, code, 250, 5);
        QPointer<PanelBase> p = qobject_cast<PanelBase *>(test::openFromMainWindow(code));
        QVERIFY(p);
        QVERIFY(test::waitLoaded(p));
        p->Timer1->setEnabled(false);
        p->Option1->click(); // debug mode
        p->findChild<QPushButton *>("Com6C")->click();
        auto *entry = p->findChild<QLineEdit *>("checkoutsendtxt");
        auto *calibrate = p->findChild<QPushButton *>("Comfzjz");
        QVERIFY(entry && calibrate && calibrate->isEnabled());
        const QString frame = hexSpaced(rawFrame(test::hexBytes("01 CE 1A 6C 40 00")));

        // An answered calibration: its count and dump.
        fx->sim.clearLog();
        entry->setText("6C4000");
        calibrate->click();
        QCOMPARE(fx->requestsHex(), QStringList{frame});
        QCOMPARE(p->Labfhzj->text(), QString::number(replyBytes));
        QVERIFY(!p->Text4->toPlainText().isEmpty());

        const QString answered = p->Text4->toPlainText();

        // A short reply: the bytes that came and their count.
        entry->setText("6C4000");
        fx->clickAgainstShortReply(calibrate, 500, 3);
        QCOMPARE(p->Labfhzj->text(), QString("3"));
        QCOMPARE(p->Text4->toPlainText(), answered.left(9));

        // The module silent: the count 0 and an empty dump, not the reply before.
        Bus::instance().setTimeScale(0.01);
        fx->sim.pushFault(sim::Fault::silence());
        fx->sim.clearLog();
        entry->setText("6C4000");
        calibrate->click();
        QCOMPARE(fx->requestsHex(), QStringList{frame});
        QCOMPARE(p->Labfhzj->text(), QString("0"));
        QCOMPARE(p->Text4->toPlainText(), QString());
    }
};

QTEST_MAIN(TestGainCalibrate)
#include "tst_gaincalibrate.moc"
