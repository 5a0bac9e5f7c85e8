// The whole system against the simulator: for every model code of the dispatch
// list, and for an unknown one, a bus holding one module with that code is
// scanned, the row is clicked, "测试" opens the code's device panel, its first
// poll goes on the wire and is decoded into its boxes, and closing the panel
// gives the main window back.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include "bus/module1.h"
#include "panels/common/panelbase.h"
#include "panels/common/panelregistry.h"
#include "platform/paneltimer.h"
#include "shell/dispatch.h"
#include "shell/frmcomm.h"
#include "sim/population.h"
#include "support/panelopen.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

using namespace xw;

namespace {

// The texts of every box and label of a window, by object name.
QHash<QString, QString> boxTexts(QWidget *w)
{
    // Unnamed widgets are skipped. A name is stored once, so a label with the same name as a line
    // edit or text edit overwrites that entry, because labels are inserted last.
    QHash<QString, QString> texts;
    for (QLineEdit *e : w->findChildren<QLineEdit *>())
        if (!e->objectName().isEmpty())
            texts.insert(e->objectName(), e->text());
    for (QTextEdit *e : w->findChildren<QTextEdit *>())
        if (!e->objectName().isEmpty())
            texts.insert(e->objectName(), e->toPlainText());
    for (QLabel *e : w->findChildren<QLabel *>())
        if (!e->objectName().isEmpty())
            texts.insert(e->objectName(), e->text());
    return texts;
}

// What a panel shows of a module that the simulator set up from its model
// code alone (ranges 250 V and 5 A): its caption, the first frame of its first
// poll tick (address 1; 110 for the battery monitor) and one box with the text
// that tick decodes into it.
struct FirstPoll {
    // The expected window title; DQAKOH's is empty.
    QString caption;
    QString frame;
    // Object name of the box or label that is looked up in boxTexts; a name the panel does not
    // have gives an empty string and fails the compare.
    QString box;
    QString text;
};

// The table is a function-local static, built on the first call and shared by every later call.
// Each dispatch target needs a row here, or everyTargetIsRegistered and everyCode fail for it.
const QHash<QString, FirstPoll> &firstPolls()
{
    static const QHash<QString, FirstPoll> table = {
        {"DQABE1", {"XW-QABE2/QABE1/QABE3 8路高频采集器产品测试－Tarvex", "01 03 00 EA 00 01 A5 FE", "Text3_0", "+2.5000"}},
        {"DQABU4", {"QABU4产品测试窗口", "01 03 00 00 00 24 45 D1", "Text3_13", "+2651.6250"}},
        {"DQABY3H", {"QABY3H 6路谐波型产品测试窗口", "01 03 00 00 00 26 C4 10", "Text3_10", "+883.8750"}},
        {"DQABY8", {"XW-QABY8 6路采集报警控制模块测试-Tarvex测试软件", "01 03 00 00 00 1A C4 01", "Text3_10", "13.7500"}},
        {"DQADA4", {"XW-QADA4 7路单相功率产品测试窗口", "01 03 00 00 00 40 44 3A", "Text3_15", "15.18"}},
        {"DQADE3", {"XW-QADE3 8路交流产品测试窗口", "01 03 00 00 00 1C 44 03", "Text3_11", "+171.2500"}},
        {"DQADI", {"XW-QAFE/QADI/QADO产品测试窗口", "01 03 00 00 00 16 C4 04", "Text3_2", "+134.2500"}},
        {"DQADO4A", {"XW-QADO4A 12路单相功率产品测试窗口", "01 03 00 00 00 6E C4 26", "Text3_100", "+809.5000"}},
        {"DQADO8", {"XW-QABY8/QADO8 多功能6路/12路单相功率产品测试窗口", "01 03 00 00 00 4B 05 FD", "Text3_15", "+194.3750"}},
        {"DQADU4", {"XW-QADU4 12路单相功率产品测试窗口", "01 03 00 00 00 3E C4 1A", "Text3_14", "+1001.8800"}},
        {"DQADY3", {"XW-QADY3 14路产品测试窗口", "01 03 00 00 00 15 84 05", "Text3_15", "15.18"}},
        {"DQAFA1", {"XW-QAFA2A 16路交流产品测试窗口", "01 03 00 00 00 20 44 12", "Text3_10", "0.6665"}},
        {"DQAFA3", {"XW-QAFA3 16路交流产品测试窗口", "01 03 00 00 00 2B 05 D5", "Text3_10", "0.6665"}},
        {"DQAFI3", {"XW-QAFI3 12路/24路产品测试窗口", "01 03 00 00 00 18 45 C0", "Text3_10", "1333"}},
        {"DQAFI3F", {"XW-QAFI1H/QAFI2H/QAFI1H 12路/24路交流产品测试窗口", "01 03 00 00 00 20 44 12", "Text3_10", "1333"}},
        {"DQAFI4", {"XW-QAFI4 12路单相功率产品测试窗口", "01 03 00 00 00 49 84 3C", "Text3_10", "34.25"}},
        {"DQAFI6", {"XW-QAFI6/QAFI5/QAKU5/QAKU6 24路采集报警控制模块测试-Tarvex测试软件", "01 03 00 00 00 18 45 C0", "Text3_0", "1000.0000"}},
        {"DQAFO", {"QAFO产品测试窗口", "01 03 00 00 00 18 45 C0", "Text3_12", "+14142.0000"}},
        {"DQAFY4", {"XW-QAFY4 4回路三相组合功率采集器测试窗口", "01 03 00 00 00 49 84 3C", "Text3_13", "25.925"}},
        {"DQAFYT", {"QAFY产品测试窗口", "01 03 00 00 00 18 45 C0", "Text3_12", "+541.5000"}},
        {"DQAGA", {"XW-QAGA 三相用电安全产品测试窗口", "01 03 00 00 00 3C 45 DB", "TxtP_0", "+3.0000"}},
        {"DQAGI4A", {"XW-QAGI4A 12路单相功率产品测试窗口", "01 03 00 00 00 68 44 24", "Text3_100", "375920.2690"}},
        {"DQAGI8", {"XW-QAGI4/QAGE4   2路/4回路三相功率产品测试窗口", "01 03 00 00 00 41 85 FA", "Text3_10", "0.685"}},
        {"DQAKO", {"QAKO/QAKE/QAKI产品测试窗口", "01 03 00 00 00 09 85 CC", "Text3_1", "+25.0000"}},
        {"DQAKOH", {"", "01 03 00 00 00 09 85 CC", "Text3_4", "+25281.821"}},
        {"DQAKY1", {"XW-QAKY1/QAKY2/QAKY3 32路直流产品测试－Tarvex", "01 03 01 00 00 20 45 EE", "Text3_10", "+50.0000"}},
        {"DQALA3", {"XW-QALA3 24路电池巡检仪测试窗口", "6E 03 01 FF 00 1C 7C 90", "Text3_10", "+3.3050"}},
        {"DQALI4", {"XW-QALI4/QALI1/QALI2 4路单相直流功率产品测试－Tarvex", "01 03 00 00 00 38 44 18", "Text3_10", "+171.2500"}},
        {"DQALO3", {"QALO3产品测试窗口", "01 03 00 00 00 16 C4 04", "Text3_15", "+883.8750"}},
        {"DQALU3H", {"XW-QALU3H 高精度8路单相直流功率产品测试－Tarvex", "01 03 00 00 00 38 44 18", "Text3_10", "0.1370"}},
        {"DQALU4", {"XW-QALU4/QALU1/QALU2 8路单相直流功率产品测试－Tarvex", "01 03 00 00 00 38 44 18", "Text3_10", "+0.6850"}},
        {"DQAMA", {"XW-QABI 12路全隔离直流产品测试窗口", "01 03 00 00 00 0C 45 CF", "Text3_0", "+25.0000"}},
        {"DQAMAD", {"XW-QAMA 12路全隔离直流产品测试窗口", "01 03 00 36 00 18 A5 CE", "Text3_13", "25.25"}},
        {"DQAME", {"XW-QAME 16路直流产品测试窗口", "01 03 00 00 00 10 44 06", "Text3_0", "10.0000"}},
        {"DQAMO3", {"XW-QAMI2A/QALY2A/QAMO3A/QAFI2A 24路/10直流全隔离产品测试窗口", "01 03 00 00 00 18 45 C0", "Text3_10", "0.6665"}},
        {"DQAMU1", {"XW-QAMU1/QAMU2/QAMU3 24路全隔离直流产品测试窗口", "01 03 00 00 00 18 45 C0", "Text3_10", "33.325"}},
        {"DQAMY1", {"XW-QAMY1/QAMY2/QAMY3/QAMY4 10路DA输出模块测试软件－Tarvex", "01 03 00 00 00 0A C5 CD", "Text3_1", "2000"}},
        {"DQANI", {"XW-QANI 无线多功能三相用电安全产品测试窗口", "01 03 00 00 00 45 84 39", "Text3_12", "+4.5000"}},
        {"DX08PT", {"8路/16路热电阻温度采集模块产品测试窗口", "01 03 00 00 00 10 44 06", "Text3_10", "+20.9"}},
        {"DX08R", {"8路/16路电阻值采集模块产品测试窗口", "01 03 00 00 00 20 44 12", "Text3_10", "1000"}},
        {"DX08RB", {"新 8路/16路电阻值采集模块产品测试窗口", "01 03 12 40 00 10 40 AA", "Text3_1", "100"}},
        {"DX08TC", {"8路/16路热电偶温度采集模块产品测试窗口", "01 03 00 00 00 10 44 06", "Text3_10", "+20.9"}},
        {"DX08TI", {"8路/16路热电偶温度采集模块产品测试窗口", "01 03 00 00 00 10 44 06", "Text3_10", "+20.9000"}},
    };
    return table;
}

} // namespace

// Drives the main window exactly as a user would, using the shared helpers scanFromMainWindow,
// testRow and settle.
class TestSystem : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::prepareWholeProgram(); }

    // Every panel the dispatch can open is built into the program.
    void everyTargetIsRegistered()
    {
        // The fallback panel is listed as well, because the unknown code QAXX99 in everyCode_data
        // has to open it.
        QStringList targets{fallbackPanel()};
        for (const DispatchRow &row : dispatchTable())
            targets << row.panel;
        for (const QString &panel : targets)
            QVERIFY2(PanelRegistry::instance().has(panel), qPrintable(panel));
        for (const QString &panel : targets)
            QVERIFY2(firstPolls().contains(panel), qPrintable(panel));
    }

    // The demonstration bus: one scan lists every module, and every row opens
    // the panel of its model code, which polls that module.
    void demoBus()
    {
        // Each data line is "address:model:a:b". The last two fields go to populateModule in the
        // same places where everyCode passes its ranges 250 and 5; blank lines and lines starting
        // with '#' are skipped.
        QFile file(QStringLiteral(XW_SOURCE_DIR "/sim/demo.modules"));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        struct Module {
            int address;
            QString model;
        };
        QList<Module> modules;
        test::SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        int last = 0;
        for (const QByteArray &raw : file.readAll().split('\n')) {
            const QString line = QString::fromLatin1(raw).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QStringList f = line.split(QLatin1Char(':'));
            // A line with a different number of fields stops the test here rather than being
            // skipped.
            QCOMPARE(f.size(), 4);
            modules.append({f[0].toInt(), f[1]});
            sim::populateModule(fx.sim, f[0].toInt(), f[1], f[2].toInt(), f[3].toInt());
            // The scan covers 1 up to the highest address in the file, so gaps in the addresses
            // are scanned too but add no rows.
            last = qMax(last, f[0].toInt());
        }
        QVERIFY(!modules.isEmpty());

        QCOMPARE(test::scanFromMainWindow(1, last), modules.size());
        frmComm *main = frmComm::instance();

        QSet<QString> panels;
        for (int i = 0; i < modules.size(); ++i) {
            QCOMPARE(main->LV->topLevelItem(i)->text(1), modules[i].model);
            PanelBase *p = test::testRow(i);
            QVERIFY2(p, qPrintable(modules[i].model));
            // The timer is stopped so only the single manual fire below produces requests.
            p->Timer1->setEnabled(false);
            const QString panel = panelForModelCode(modules[i].model);
            QCOMPARE(p->objectName(), panel);
            panels.insert(panel);
            fx.sim.clearLog();
            p->Timer1->fire();
            // The address is written as two uppercase hex digits plus a space, matching the start
            // of a spaced hex frame; for example, address 10 becomes "0A " and address 1 becomes
            // "01 ".
            const QString address = QStringLiteral("%1 ").arg(modules[i].address, 2, 16, QLatin1Char('0')).toUpper();
            QVERIFY2(!fx.requestsHex().isEmpty() && fx.requestsHex().first().startsWith(address),
                     qPrintable(modules[i].model + ": " + fx.requestsHex().join(", ")));
            p->close();
            test::settle();
            QVERIFY(main->isEnabled());
        }
        // Every listed module must open a different panel, so the demonstration bus covers as many
        // panels as it has modules.
        QCOMPARE(panels.size(), modules.size()); // no two modules of one panel
        frmComm::destroyInstance();
        test::settle();
    }

    void everyCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("panel");
        for (const DispatchRow &row : dispatchTable())
            for (const QString &code : row.codes)
                QTest::newRow(qPrintable(code + " " + row.panel)) << code << row.panel;
        // A code that is missing from every dispatch row must open the fallback panel.
        QTest::newRow("QAXX99 (unknown)") << QStringLiteral("QAXX99") << fallbackPanel();
    }

    void everyCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, panel);
        // Only QALA31 sits at address 110 and is scanned with the battery flag. Its DQALA3 frame
        // accordingly starts with 6E, which is 110 in hex, while every other frame starts with 01.
        const bool battery = code == QLatin1String("QALA31");
        const int address = battery ? 110 : 1;

        test::SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        sim::populateModule(fx.sim, address, code, 250, 5);
        // The scan is limited to that single address, so exactly one row is expected.
        QCOMPARE(test::scanFromMainWindow(address, address, battery), 1);
        frmComm *main = frmComm::instance();
        QCOMPARE(main->LV->topLevelItem(0)->text(1), code);
        fx.sim.clearLog();

        PanelBase *p = test::testRow(0);
        QVERIFY(p);
        // Clicking "测试" on the row leaves the row's model code in the shared module state that the
        // panel reads.
        QCOMPARE(M1().ModelCode, code);
        p->Timer1->setEnabled(false);
        QCOMPARE(p->objectName(), panel);
        QVERIFY(!main->isEnabled());
        QVERIFY2(firstPolls().contains(panel), qPrintable(panel));
        const FirstPoll expected = firstPolls().value(panel);
        QCOMPARE(p->windowTitle(), expected.caption);

        // The first poll tick: its frame on the wire (after whatever the load
        // reads), its reply decoded into the panel's boxes.
        p->Timer1->fire();
        // The log was cleared before the panel opened, so it also holds the load's reads;
        // contains() accepts the expected frame at any position.
        QVERIFY2(fx.requestsHex().contains(expected.frame), qPrintable(fx.requestsHex().join(", ")));
        QCOMPARE(boxTexts(p).value(expected.box), expected.text);
        qInfo().noquote() << code << "->" << panel;

        p->close();
        // Lets the close's deferred work run before checking that the main window is enabled
        // again, and before destroying it so the next data row starts with a fresh one.
        test::settle();
        QVERIFY(main->isEnabled());
        frmComm::destroyInstance();
        test::settle();
    }
};

QTEST_MAIN(TestSystem)
#include "tst_system.moc"
