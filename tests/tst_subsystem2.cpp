// The multi-channel collectors end to end: a scan over a bus holding one
// module of each collector family, then "测试" on each row of the list opens
// that module's panel, with its ranges, polling that module's address.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "bus/bus.h"
#include "panels/common/panelbase.h"
#include "panels/common/panelregistry.h"
#include "platform/paneltimer.h"
#include "shell/frmcomm.h"
#include "shell/frmsearch.h"
#include "shell/frmsearching.h"
#include "bus/module1.h"
#include "shell/windows.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

using namespace xw;

namespace {

struct Module {
    int address;
    const char *model;
    const char *panel;
    bool rangesFromRow; // the panel's load puts the row's ranges into its range boxes
};

const Module kModules[] = {
    {1, "QAFI31", "DQAFI3", false},
    {2, "QADY31", "DQADY3", true},
    {3, "QAMO3A", "DQAMO3", true},
    {4, "QAMU11", "DQAMU1", true},
    {5, "QADE3H", "DQADE3", true},
    {6, "QAFA31", "DQAFA3", true},
    {7, "QAFI3H", "DQAFI3F", false},
    {8, "QAFA2A", "DQAFA1", true},
    {9, "QANO3H", "DQAFI3F", false},
};

PanelBase *shownPanel()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *p = qobject_cast<PanelBase *>(w); p && p->isVisible() && !p->closing())
            return p;
    }
    return nullptr;
}

} // namespace

class TestSubsystem2 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerAllPanels(); // as the program's start-up does
    }

    void init()
    {
        fx = std::make_unique<test::SimFixture>();
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        frmComm::destroyInstance();
        frmComm::instance()->show();
    }

    void cleanup()
    {
        if (PanelBase *p = shownPanel())
            p->close();
        test::closeSearchWindows();
        fx.reset();
        frmComm::destroyInstance();
        M1().reset();
    }

    void scanThenTestOpensEachPanel()
    {
        for (const Module &m : kModules) {
            fx->sim.addModule(m.address);
            fx->sim.setIdentity(m.address, QString::fromLatin1(m.model), 100 + m.address, m.address);
        }

        // The scan over addresses 1 to 9.
        showSearchDialog();
        frmSearch *dialog = frmSearch::current();
        QVERIFY(dialog);
        dialog->Text2->setText(QStringLiteral("1"));
        dialog->Text1->setText(QStringLiteral("9"));
        dialog->OK->click();
        frmSearching *scan = frmSearching::current();
        QVERIFY(scan);
        scan->Timer1->setEnabled(false);
        for (int ticks = 0; frmSearching::current() == scan && ticks < 50; ++ticks)
            scan->Timer1->fire();
        QCOMPARE(frmSearching::current(), nullptr);

        frmComm *main = frmComm::instance();
        QCOMPARE(main->LV->topLevelItemCount(), int(std::size(kModules)));
        QVERIFY(main->isEnabled());

        for (int row = 0; row < main->LV->topLevelItemCount(); ++row) {
            const Module &m = kModules[row];
            const QString panelName = QString::fromLatin1(m.panel);
            QTreeWidgetItem *item = main->LV->topLevelItem(row);
            QCOMPARE(item->text(1), QString::fromLatin1(m.model));

            main->LV_ItemClick(item);
            main->Command4->click(); // "测试"

            PanelBase *panel = shownPanel();
            QVERIFY2(panel, qPrintable(QString::fromLatin1(m.model) + QLatin1Char(' ') + fx->dialogs->texts().join('|')));
            QCOMPARE(panel->objectName(), panelName);
            QVERIFY(!main->isEnabled());
            QVERIFY(panel->Option2->isChecked());
            QVERIFY(panel->Timer1->isEnabled());

            // The range boxes: the clicked row's ranges, or the design text.
            auto *rangeA = panel->findChild<QLineEdit *>(QStringLiteral("Text1_0"));
            QVERIFY2(rangeA, m.model);
            QCOMPARE(rangeA->text(),
                     m.rangesFromRow ? QString::number(100 + m.address) : QStringLiteral("10000"));

            // Its poll reads the clicked module, and the module answers.
            panel->Timer1->setInterval(0);
            fx->sim.clearLog();
            panel->Timer1->fire();
            const QList<QByteArray> requests = fx->sim.requests();
            QVERIFY2(!requests.isEmpty(), m.model);
            for (const QByteArray &r : requests) {
                QCOMPARE(int(std::uint8_t(r.at(0))), m.address);
                QCOMPARE(int(std::uint8_t(r.at(1))), 0x03);
            }
            QCOMPARE(panel->LabErr->text(), QStringLiteral("0"));
            QCOMPARE(panel->LabTX->text(), QString::number(requests.size()));

            // Closing the panel gives the main window back; the selection is used up.
            panel->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(main->isEnabled());
            QCOMPARE(M1().ModuleSelected, 0);
        }
    }

private:
    std::unique_ptr<test::SimFixture> fx;
};

QTEST_MAIN(TestSubsystem2)
#include "tst_subsystem2.moc"
