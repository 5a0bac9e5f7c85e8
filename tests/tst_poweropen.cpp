// The collector and power panels show their window before anything is read:
// their loads read nothing from the module, so a silent module never holds
// up the opening. For every model code that opens one of these panels, the
// panel is built and shown without a single request on the wire; its first
// request is the poll's.
#include <QPointer>
#include <QSet>
#include <QtTest>

#include "bus/module1.h"
#include "panels/common/panelbase.h"
#include "panels/common/panelregistry.h"
#include "platform/paneltimer.h"
#include "shell/dispatch.h"
#include "sim/population.h"
#include "support/panelopen.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

using namespace xw;

namespace {

// The panels of the collector and twelve-channel power families.
const QStringList &familyPanels()
{
    static const QStringList panels = {
        "DQAFI3", "DQADY3", "DQAMO3", "DQAMU1", "DQADE3", "DQAFA3", "DQAFI3F", "DQAFA1",  "DQAFI4", "DQADA4",
        "DQAGI8", "DQAFY4", "DQALU4", "DQALU3H", "DQALI4", "DQADO8", "DQADU4", "DQADO4A", "DQAGI4A"};
    return panels;
}

} // namespace

class TestPowerOpen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::prepareWholeProgram(); }

    void opensWithoutReading_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("panel");
        QSet<QString> seen;
        for (const DispatchRow &row : dispatchTable()) {
            if (!familyPanels().contains(row.panel))
                continue;
            seen.insert(row.panel);
            for (const QString &code : row.codes)
                if (panelForModelCode(code) == row.panel) // the first row holding a code decides
                    QTest::newRow(qPrintable(code + QLatin1Char(' ') + row.panel)) << code << row.panel;
        }
        QCOMPARE(seen.size(), familyPanels().size());
    }

    void opensWithoutReading()
    {
        QFETCH(QString, code);
        QFETCH(QString, panel);
        test::SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        sim::populateModule(fx.sim, 1, code, 250, 5);
        fx.selectModule(1, 250, 5);
        M1().ModelCode = code;
        fx.sim.setStandingFault(1, sim::Fault::silence());
        QCOMPARE(panelForModelCode(code), panel);

        QPointer<PanelBase> p = qobject_cast<PanelBase *>(PanelRegistry::instance().create(panel));
        QVERIFY(p);
        QVERIFY(!p->loadPending());
        QVERIFY(fx.sim.requests().isEmpty()); // the constructor read nothing
        p->show();
        QVERIFY(p->isVisible());
        QVERIFY(!p->loadPending());
        QVERIFY(fx.sim.requests().isEmpty());
        QVERIFY(p->Timer1->isEnabled()); // the poll is what reads first

        p->Timer1->setEnabled(false);
        p->close();
        test::settle();
        QVERIFY(!p);
    }
};

QTEST_MAIN(TestPowerOpen)
#include "tst_poweropen.moc"
