// Faults of the collector panels that cut across them: a command on a closed
// port, one command at a time per panel, a poll tick that meets debug mode
// between its reads, the DQADY3 port button with the port closed, the same
// refusal of out-of-limit channel numbers everywhere, and a live window
// during the pause between two reads.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "bus/bus.h"
#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/portguard.h"
#include "panels/collector/accollector.h"
#include "panels/collector/collectorpanel.h"
#include "panels/common/calkit.h"
#include "panels/common/panelbase.h"
#include "panels/common/panelregistry.h"
#include "platform/paneltimer.h"
#include "support/collectorfixture.h"
#include "support/replies.h"
#include "support/simfixture.h"

using namespace xw;
using xw::collector::CollectorPanel;
using xw::test::dumpOf;
using xw::test::replyOf;

namespace {
const QString kPollDy1 = QStringLiteral("01 03 00 00 00 15 84 05");
}

class TestCollectorFaults : public QObject {
    Q_OBJECT
    std::unique_ptr<test::SimFixture> fx;

    PanelBase *open(const QString &name)
    {
        auto *p = qobject_cast<PanelBase *>(PanelRegistry::instance().create(name));
        if (p)
            p->Timer1->setEnabled(false);
        return p;
    }

    // Calls `slot` once, as soon as the bus has written its next request.
    void onNextWrite(std::function<void()> slot)
    {
        auto *once = new QObject(this);
        connect(&Bus::instance(), &Bus::wrote, once, [once, slot] {
            once->deleteLater();
            QObject::disconnect(&Bus::instance(), &Bus::wrote, once, nullptr);
            slot();
        }, Qt::QueuedConnection);
    }

private slots:
    void initTestCase()
    {
        test::prepareCollectorTests();
        registerAcCollectorPanels();
    }

    void init()
    {
        fx = std::make_unique<test::SimFixture>();
        QVERIFY2(test::startCollectorModule(*fx), qPrintable(fx->error()));
    }

    void cleanup()
    {
        test::closePanels();
        fx.reset();
    }

    // A command on a closed port sends nothing and says so in Text4.
    void commandOnClosedPort_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("slot");
        QTest::newRow("DQAFI3 zero") << "DQAFI3" << "comi_Click";
        QTest::newRow("DQADY3 channel") << "DQADY3" << "Comfzjz_Click";
        QTest::newRow("DQAMU1 zero") << "DQAMU1" << "comi_Click";
        QTest::newRow("DQADE3 preset") << "DQADE3" << "Comv_Click";
        QTest::newRow("DQAFA3 channel") << "DQAFA3" << "Comfzjz_Click";
        QTest::newRow("DQAFI3F rated") << "DQAFI3F" << "comzbzj_Click";
        QTest::newRow("DQAFA1 preset") << "DQAFA1" << "Comv_Click";
        QTest::newRow("DQADE3 energy clear") << "DQADE3" << "Command5_Click";
    }
    void commandOnClosedPort()
    {
        QFETCH(QString, panel);
        QFETCH(QString, slot);
        PanelBase *p = open(panel);
        QVERIFY(p);
        p->Option1->click();
        if (auto *entry = p->findChild<QLineEdit *>("checkoutsendtxt"))
            entry->setText("3");
        Bus::instance().port().setPortOpen(false);
        p->setDebugText("held");
        QVERIFY(QMetaObject::invokeMethod(p, slot.toLatin1().constData()));
        QCOMPARE(p->debugText(), QStringLiteral("串口未打开，命令未发送！"));
        QCOMPARE(p->debugText(), kPortClosedText);
        QVERIFY(fx->sim.requests().isEmpty());
    }

    // A second command clicked during the first one's wait runs after it; its
    // echo and dump never mix with the first one's.
    void oneCommandAtATime_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::newRow("DQAFI3") << "DQAFI3";
        QTest::newRow("DQADY3") << "DQADY3";
        QTest::newRow("DQAMU1") << "DQAMU1";
    }
    void oneCommandAtATime()
    {
        QFETCH(QString, panel);
        fx->sim.setCeHandler(1, replyOf(48), true); // at least what every command awaits
        auto *p = qobject_cast<CollectorPanel *>(open(panel));
        QVERIFY(p);
        p->Option1->click();
        p->checkoutsendtxt->setText(panel == "DQAMU1" ? "30" : "3");
        p->Check_Phase->setChecked(true);
        p->Txt_Phase->setText("300");
        fx->sim.pushFault(sim::Fault::delay(200)); // the first command's reply
        int waiting = -1;
        QString textDuringWait;
        onNextWrite([&] {
            p->Comfzjz->setEnabled(true);
            p->Comfzjz->click();
            waiting = p->pendingCommands();
            textDuringWait = p->debugText();
        });
        p->comi_Click();
        QCOMPARE(waiting, 1);
        QCOMPARE(textDuringWait, QStringLiteral(" 1 0A 30 =>")); // the first echo stays
        const QStringList wire = fx->requestsHex();
        QCOMPARE(wire.size(), 2);
        QCOMPARE(wire[0], hexSpaced(zeroCalibrateFrame(1)));
        QVERIFY(wire[1].startsWith("01 CE 1A"));
        // Text4 holds the second command's echo and its dump only.
        QVERIFY2(p->debugText().startsWith(" 1 1A  =>"), qPrintable(p->debugText()));
        QCOMPARE(p->debugText().count(QStringLiteral("01 02 03")), 1);
        QCOMPARE(p->Labfhzj->text(), QStringLiteral("96"));
    }

    // A tick that finds debug mode selected after its first read sends no
    // further read, and a command clicked then is not wiped by the poll.
    void debugChosenBetweenReads()
    {
        fx->sim.setCeHandler(1, replyOf(42), true);
        auto *p = qobject_cast<CollectorPanel *>(open("DQADY3"));
        fx->sim.pushFault(sim::Fault::delay(150)); // the first read
        onNextWrite([&] {
            p->Option1->click();
            p->comi->click();
        });
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), (QStringList{kPollDy1, hexSpaced(zeroCalibrateFrame(1))}));
        QCOMPARE(p->debugText(), QStringLiteral(" 1 0A 30 =>") + dumpOf(42, false));
        QVERIFY(!p->Timer1->isEnabled());
    }

    void acDebugChosenBetweenReads()
    {
        PanelBase *p = open("DQADE3");
        fx->sim.pushFault(sim::Fault::delay(150));
        onNextWrite([&] { p->Option1->click(); });
        p->Timer1->fire();
        QCOMPARE(fx->sim.requests().size(), 1);
    }

    // The AC panels' pause between the two reads of a tick keeps the event
    // loop running: a timer that falls due during it fires before the second read.
    void acPauseKeepsWindowLive()
    {
        PanelBase *p = open("DQADE3");
        int writes = 0, writesWhenFired = -1;
        connect(&Bus::instance(), &Bus::wrote, p, [&] {
            if (++writes == 1)
                QTimer::singleShot(20, p, [&] { writesWhenFired = writes; });
        });
        p->Timer1->fire();
        QCOMPARE(writes, 2);
        QCOMPARE(writesWhenFired, 1);
    }

    void pauseRunsEvents()
    {
        bool fired = false;
        QTimer::singleShot(5, [&] { fired = true; });
        pauseMs(50);
        QVERIFY(fired);
    }

    // DQADY3: with the port closed the port button stays usable in every
    // mode, so the user can always open the port again.
    void dqady3PortButtonWhileClosed()
    {
        auto *p = qobject_cast<CollectorPanel *>(open("DQADY3"));
        p->Option1->click();
        p->Option2->click();
        p->Timer1->setEnabled(false);
        p->Command4->click(); // close
        QVERIFY(!Bus::instance().port().portOpen());
        p->Option1->click();
        QVERIFY(p->Command4->isEnabled());
        p->Command4->click(); // open again
        QVERIFY(Bus::instance().port().portOpen());
        QVERIFY(p->Option2->isEnabled());
        QVERIFY(!p->Command4->isEnabled()); // debug mode with the port open
        p->Option2->click();
        QVERIFY(p->Command4->isEnabled());
        p->close();
        test::closePanels();

        // A panel opened with the port closed.
        Bus::instance().port().setPortOpen(false);
        auto *q = qobject_cast<CollectorPanel *>(open("DQADY3"));
        QCOMPARE(q->Command4->text(), kPortOpenCaption);
        QVERIFY(q->Command4->isEnabled());
        q->Command4->click();
        QVERIFY(Bus::instance().port().portOpen());
    }

    // Out-of-limit channel numbers get the same message on every panel.
    void channelRefusals_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        const QString range = channelRangeText(0, 24);
        const QString notNumber = channelNotNumberText(0, 24);
        for (const char *panel : {"DQAFI3", "DQADY3", "DQADE3", "DQAFA1"}) {
            QTest::addRow("%s 25", panel) << panel << "25" << range;
            QTest::addRow("%s 24.6", panel) << panel << "24.6" << range;
            QTest::addRow("%s 300", panel) << panel << "300" << range;
            QTest::addRow("%s -1", panel) << panel << "-1" << range;
            QTest::addRow("%s abc", panel) << panel << "abc" << notNumber;
        }
    }
    void channelRefusals()
    {
        QFETCH(QString, panel);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        PanelBase *p = open(panel);
        p->Option1->click();
        p->findChild<QLineEdit *>("checkoutsendtxt")->setText(typed);
        QVERIFY(QMetaObject::invokeMethod(p, "Comfzjz_Click"));
        QCOMPARE(fx->dialogs->texts(), QStringList{text});
        QVERIFY(fx->sim.requests().isEmpty());
    }
};

QTEST_MAIN(TestCollectorFaults)
#include "tst_collector_faults.moc"
