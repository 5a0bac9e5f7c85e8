// Ranges are the modules' unsigned 16-bit registers, 0 to 65535, everywhere:
// a module whose ranges are 40000 (above the largest signed 16-bit number) is
// listed with 40000, and every panel that shows or scales by the ranges of the
// clicked module shows 40000 in its range boxes and scales a positive reading
// to a positive value.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "bus/module1.h"
#include "panels/common/panelbase.h"
#include "platform/paneltimer.h"
#include "shell/frmcomm.h"
#include "sim/population.h"
#include "support/panelopen.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

using namespace xw;

using Scaled = QList<QPair<QString, QString>>; // box, text after the first tick
// Registers the list type so QTest::addColumn and QFETCH can carry it; each pair names a QLineEdit
// and the text it must hold after one timer tick.
Q_DECLARE_METATYPE(Scaled)

class TestRanges : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all rows; every row below then builds its own simulator and main window.
    void initTestCase() { test::prepareWholeProgram(); }
    void cleanup()
    {
        // Runs after every row, so each row starts with no panel and no main window left from the
        // one before.
        test::closePanelsAndMainWindow();
    }

    void rangeOf40000_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("voltageBoxes");
        QTest::addColumn<QStringList>("currentBoxes");
        QTest::addColumn<Scaled>("scaled"); // a reading scaled by the voltage range, one by the current range
        // Names each row from its family and panel, as "collector DQADY3"; where the family is the
        // panel name itself the row reads "DQALI4 DQALI4".
        const auto row = [](const char *family, const char *panel, const char *code, const QStringList &v,
                            const QStringList &c, const Scaled &scaled) {
            QTest::addRow("%s %s", family, panel) << panel << code << v << c << scaled;
        };
        row("collector", "DQADY3", "QADY31", {"Text1_0"}, {"Text1_1"}, {{"Text3_1", "4000"}, {"Text3_8", "5036"}});
        row("collector", "DQAMO3", "QAMO3A", {"Text1_0"}, {"Text1_1"}, {{"Text3_1", "4000"}, {"Text3_2", "4148"}});
        row("collector", "DQAMU1", "QAMU11", {"Text1_0"}, {"Text1_1"}, {{"Text3_1", "4000"}, {"Text3_13", "5776"}});
        row("AC collector", "DQADE3", "QADE3H", {"Text1_0"}, {"Text1_1"}, {{"Text3_1", "4000"}, {"Text3_5", "4592"}});
        row("AC collector", "DQAFA1", "QAFA4A", {"Text1_0"}, {"Text1_1"}, {{"Text3_1", "4000"}, {"Text3_9", "5184"}});
        row("AC collector", "DQAFA3", "QAFA11", {"Text1_0"}, {"Text1_1"}, {{"Text3_1", "4000"}, {"Text3_9", "5184"}});
        row("power-12", "DQADO4A", "QADO4A", {"Text1"}, {"Text2"}, {{"Text3_1", "4148"}, {"Text3_2", "4296"}});
        row("power-12", "DQAGI4A", "QAGI4A", {"Text1"}, {"Text2"}, {{"Text3_2", "4296"}, {"Text3_5", "4740"}});
        row("power-12", "DQAFY4", "QAFY41", {"Text1"}, {"Text2"}, {{"Text3_13", "4148"}, {"Text3_1", "4000"}});
        row("power-12", "DQADO8", "QADO81", {"Text1"}, {"Text2"}, {{"Text3_2", "4296"}, {"Text3_3", "4444"}});
        row("power-12", "DQAGI8", "QAGE81", {"Text1"}, {"Text2"}, {{"Text3_2", "4296"}, {"Text3_5", "4740"}});
        row("DC power", "DQALU4", "QALU41", {"Text1"}, {"Text2"}, {{"Text3_0", "+4000.0000"}, {"Text3_8", "+5184.0000"}});
        row("DC power", "DQALU3H", "QALU3H", {"Text1"}, {"Text2"}, {{"Text3_0", "800"}, {"Text3_8", "1036.8000"}});
        row("DC power", "DQADA4", "QADA41", {"Text1"}, {"Text2"}, {{"Text3_1", "4000"}, {"Text3_8", "5036"}});
        row("DQALI4", "DQALI4", "QALI3D", {"Text1"}, {"Text2"}, {{"Text3_0", "+4000.0000"}, {"Text3_4", "+4592.0000"}});
        row("three-phase", "DQABU4", "QABY21", {"Text1"}, {"Text2"}, {{"Text3_0", "39600"}, {"Text3_3", "39800"}});
        row("three-phase", "DQAFYT", "QAFY34", {"Text1"}, {"Text2"}, {{"Text3_0", "39600"}, {"Text3_3", "39800"}});
        row("three-phase", "DQABY3H", "QABY33", {"Text1"}, {"Text2"}, {{"Text3_0", "39600"}, {"Text3_3", "39800"}});
        row("three-phase", "DQALO3", "QALO31", {"Text1"}, {"Text2"}, {{"Text3_0", "39600"}, {"Text3_3", "39800"}});
        row("safety monitor", "DQAGA", "QAGAB4", {"Text1"}, {"Text2"}, {{"Text3_1", "4"}, {"TxtP_7", "124"}});
        row("safety monitor", "DQANI", "QANI54", {"Text1"}, {"Text2"}, {{"Text3_1", "4"}, {"TxtP_7", "124"}});
        row("meter", "DQAKO", "TRVX", {"Text1"}, {"Text2"}, {{"Text3_1", "+4000.0000"}, {"Text3_2", "+4148.0000"}});
        row("meter", "DQAKOH", "QAKOH1", {"Text1"}, {"Text2"}, {{"Text3_1", "+800.0000"}, {"Text3_2", "+829.6000"}});
        row("meter", "DQADI", "QADI10", {"Text1"}, {"Text2"}, {{"Text3_0", "4000"}, {"Text3_1", "4148"}});
        // DQAKY1 has two voltage and two current range boxes, and all four must show 40000.
        row("DC", "DQAKY1", "QAKY11", {"Text1", "Text2"}, {"Text8", "Text9"},
            {{"Text3_0", "+4000.0000"}, {"Text3_16", "+10400.0000"}});
        row("DC", "DQAMA", "QABI17", {"Text1"}, {"Text2"}, {{"Text3_0", "+4000.0000"}, {"Text3_6", "+4240.0000"}});
        row("DC", "DQAMAD", "QAMA3D", {"Text1"}, {"Text2"}, {{"Text3_0", "+40.00000"}, {"Text3_6", "+280.00000"}});
        // A range beyond the decades of DQAME shows no reading at all.
        row("DC", "DQAME", "QAME20", {"Text1"}, {"Text2"}, {{"Text3_0", ""}, {"Text3_10", ""}});
        // An empty current list checks only the voltage box, and the one scaled pair checks one
        // reading.
        row("DC", "DQABE1", "QABE11", {"Text1"}, {}, {{"Text3_0", "+400.0000"}});
        row("alarm", "DQABY8", "QABY81", {"Text1_0", "Text10"}, {"Text11"},
            {{"Text3_1", "404.0000"}, {"Text3_2", "408.0000"}});
        // With no voltage box and no scaled pairs, only the current box is checked and the tick's
        // readings are not compared.
        row("battery", "DQALA3", "QALA31", {}, {"Txt_Currnet"}, {});
    }

    void rangeOf40000()
    {
        QFETCH(QString, panel);
        QFETCH(QString, code);
        QFETCH(QStringList, voltageBoxes);
        QFETCH(QStringList, currentBoxes);
        QFETCH(Scaled, scaled);
        // 40000 is above 32767, so a signed 16-bit store would turn it into 40000 - 65536 =
        // -25536, and the checks below would see that value instead.
        constexpr int kRange = 40000;
        // QALA31 sits at address 110 and every other code at 1; the same address goes to the
        // simulator and to the list row, so the panel's polls reach the module just populated.
        const int address = code == QLatin1String("QALA31") ? 110 : 1;
        test::SimFixture fx;
        // A failed start stops the row with the fixture's own error text.
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        sim::populateModule(fx.sim, address, code, kRange, kRange);

        // The list row, and the selection its click makes.
        frmComm::destroyInstance();
        // instance() after destroyInstance builds a fresh main window, so the row added next is
        // top-level item 0.
        frmComm *main = frmComm::instance();
        main->show();
        main->addModuleRow(address, code, kRange, kRange);
        QTreeWidgetItem *item = main->LV->topLevelItem(0);
        // Column 2 shows the voltage range and column 3 the current range, each with its unit
        // appended.
        QCOMPARE(item->text(2), QString("40000V"));
        QCOMPARE(item->text(3), QString("40000A"));
        // The click copies the row's ranges into M1(); reading them back through int() gives 40000
        // only if nothing on the way stored them as signed.
        main->LV_ItemClick(item);
        QCOMPARE(int(M1().Voltage), kRange);
        QCOMPARE(int(M1().Current), kRange);

        // Command4 opens the panel for the selected module; the loop keeps the last visible
        // PanelBase among the top-level widgets, whose objectName must equal the row's panel.
        main->Command4->click();
        QPointer<PanelBase> p;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *q = qobject_cast<PanelBase *>(w); q && q->isVisible())
                p = q;
        QVERIFY(p);
        QCOMPARE(p->objectName(), panel);
        // Stopping Timer1 leaves the single fire() below as the only poll, so the range boxes are
        // checked before any reading arrives.
        p->Timer1->setEnabled(false);
        QVERIFY(test::waitLoaded(p));
        for (const QString &box : voltageBoxes + currentBoxes) {
            auto *e = p->findChild<QLineEdit *>(box);
            QVERIFY2(e, qPrintable(box));
            // Each range box shows the range as plain digits, without a unit.
            QCOMPARE(e->text(), QString("40000"));
        }
        // One manual tick polls the simulator and scales the readings by the ranges; every
        // expected text is positive, and an empty one means the box stays blank.
        p->Timer1->fire();
        for (const auto &[box, text] : scaled) {
            auto *e = p->findChild<QLineEdit *>(box);
            QVERIFY2(e, qPrintable(box));
            QCOMPARE(e->text(), text);
        }
        // The panel is closed and pending events processed before cleanup closes the main window.
        p->close();
        test::settle();
    }
};

// QTEST_MAIN builds the QApplication the panels need and runs every slot, each data row in turn.
QTEST_MAIN(TestRanges)
#include "tst_ranges.moc"
