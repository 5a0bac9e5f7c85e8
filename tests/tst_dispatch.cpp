// PanelDispatch: every model code of the dispatch list to its panel, the
// fallback panel, and the opening of a panel from the main window (selection,
// main window disabled while the panel is open).
#include <QApplication>
#include <QSet>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "panels/common/panelregistry.h"
#include "platform/dialogs.h"
#include "platform/windowgate.h"
#include "shell/dispatch.h"
#include "shell/frmcomm.h"
#include "bus/module1.h"
#include "support/shellfixture.h"

using namespace xw;

namespace {

// The model codes of every device panel, as the dispatch must resolve them.
const QList<QPair<QString, QStringList>> &expectedPanels()
{
    // Forty-two panels whose code lists add up to 133 codes. The static list is built on the first
    // call and shared by every test.
    static const QList<QPair<QString, QStringList>> list = {
        {"DQAFI6", {"HQAFI6", "HQADO6"}},
        {"DQADU4", {"HQADU4", "HQABY4"}},
        {"DQABY8", {"QABY81", "QABY83"}},
        {"DQADO4A", {"QADO4A", "QADU4A"}},
        {"DQAGI4A", {"QAGI4A"}},
        {"DQAFI3F", {"QANO3H", "QAFI3H", "QAFI2H", "QAFI2W", "QAFI1H"}},
        {"DQAFI4", {"HQAFI4", "QAFI42", "QAGO4J"}},
        {"DQAFO", {"QAFO34", "QAFO14"}},
        {"DQADI", {"QADI10", "QAFE11", "QAFE14", "QAFEA1"}},
        {"DQAMAD", {"QAMA3D", "QAMA2D", "QAMA1D", "QAMA31", "QAMA21", "QAMA11"}},
        {"DQAMA", {"QABI17", "QABI11"}},
        {"DQAME", {"QAME20", "QAME10", "QAME30", "QAME31", "QAME11", "QAME21"}},
        {"DQAFI3", {"QAFI31", "QAFI32", "QAFA21", "QADO2A", "QADO21", "QAKU11"}},
        {"DQAKO", {"TRVX", "QAKO11", "QAKOA1", "QAKO14", "QAKE14", "QAKI14", "QAGY33", "QAGY13"}},
        {"DQAKY1", {"QAKY11", "QAKY21", "QAKY31", "QAGU11", "QAGU21", "QAGU31"}},
        {"DQALI4", {"QALI3D", "QALI41", "QALI11", "QALI31", "QALI21"}},
        {"DQALO3", {"QALO31"}},
        {"DQALU4", {"QALU41", "QALU11", "QALU21", "QALU31"}},
        {"DQALU3H", {"QALU3H"}},
        {"DQABE1", {"QABE11", "QABE12", "QABE13", "QABE14"}},
        {"DQAMU1", {"QAMU11", "QAMU31", "QAMU3G", "QAMU2A"}},
        {"DQAMO3", {"QAMO3A"}},
        {"DQABU4", {"QABY21", "QABY11", "QABY31", "QABY32", "QABU41"}},
        {"DQABY3H", {"QABY33", "QABY13", "QABY23", "QANY33", "QANY13", "QANY23"}},
        {"DQADE3", {"QADE3H", "QADE11", "QADE21", "QADE31", "QABY4H", "QABY3H"}},
        {"DQAFA1", {"QAFA4A", "QAFA2A"}},
        {"DQAFA3", {"QAFA11", "QAFA31", "QAFA3H"}},
        {"DQANI", {"QANI54"}},
        {"DQAGA", {"QAGAB4", "QAGAB1", "QAGA14", "QAFUB4", "QAFUB1", "QAFU14"}},
        {"DQAFY4", {"QAFY41", "QANU4H", "QAFY4H"}},
        {"DQADO8", {"QADO81"}},
        {"DQAGI8", {"QAGE81", "QAGI81", "QAGI51"}},
        {"DQAKOH", {"QAKOH1", "QAKEH1"}},
        {"DQADY3", {"QADY31"}},
        {"DQADA4", {"QADA41"}},
        {"DQAMY1", {"HQAMY1", "HQAMY2", "HQAMY3", "HQAMY4"}},
        {"DX08TC", {"YX08TC", "YX16TC"}},
        {"DX08TI", {"YX08TI"}},
        {"DX08PT", {"YX08PT", "YX16PT"}},
        {"DX08RB", {"YX08R", "YX08RB", "X08NTC", "YX08RP", "YX04RI"}},
        {"DX08R", {"YX16R"}},
        {"DQALA3", {"QALA31"}},
    };
    return list;
}

// A stand-in device panel that releases the main window when it closes, as
// every panel's unload does.
class FakePanel : public QWidget {
public:
    // Each construction bumps the shared counter and records the module address held in the global
    // state at that moment. This lets a test check that the address was set before the panel was
    // built.
    explicit FakePanel(const QString &name)
    {
        setObjectName(name);
        // With this attribute close() also destroys the widget, so closing a panel and deleting it
        // end the same way.
        setAttribute(Qt::WA_DeleteOnClose);
        ++opened;
        modAddressAtLoad = M1().modAddress;
    }
    // Both statics outlive every panel. init resets the counter, and each construction overwrites
    // the address.
    static inline int opened = 0;
    static inline QString modAddressAtLoad;
};

QWidget *openPanel(const QString &name)
{
    // Only visible top-level widgets count, so a closed or hidden panel of that name gives
    // nullptr.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

class TestDispatch : public QObject {
    Q_OBJECT

    std::shared_ptr<ScriptedDialogs> dialogs;

    // Appends a row and clicks the last item, the one just added, so it becomes the current
    // selection as if a user had picked it.
    frmComm *selectRow(int address, const QString &model)
    {
        frmComm *main = frmComm::instance();
        main->addModuleRow(address, model, 500, 5);
        main->LV_ItemClick(main->LV->topLevelItem(main->LV->topLevelItemCount() - 1));
        return main;
    }

private slots:
    void initTestCase()
    {
        // Only these two panels are built into this test program.
        for (const char *name : {"DQAFI3", "DQAFYT"}) {
            const QString n = QString::fromLatin1(name);
            PanelRegistry::instance().add(n, [n] { return new FakePanel(n); });
        }
    }

    void init()
    {
        // Each test gets fresh scripted dialogs, cleared module state, a zeroed counter and a new
        // main window, so no selection or disabled state leaks between tests.
        dialogs = std::make_shared<ScriptedDialogs>();
        Dialogs::install(dialogs);
        M1().reset();
        FakePanel::opened = 0;
        frmComm::destroyInstance();
        frmComm::instance()->show();
    }

    void cleanup()
    {
        // Leftover panels are closed first, so the main window is destroyed with no stray windows
        // around it.
        test::closeAllButMain();
        frmComm::destroyInstance();
    }

    void everyCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("panel");
        // One data row per code, named after the code, so a failing code is reported by name.
        for (const auto &entry : expectedPanels())
            for (const QString &code : entry.second)
                QTest::newRow(qPrintable(code)) << code << entry.first;
    }

    void everyCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, panel);
        QCOMPARE(panelForModelCode(code), panel);
    }

    void listHoldsExactlyTheseCodes()
    {
        QSet<QString> expected;
        int count = 0;
        for (const auto &entry : expectedPanels()) {
            count += entry.second.size();
            for (const QString &code : entry.second)
                expected.insert(code);
        }
        // The summed list sizes and the set size both equal 133, which proves that no code appears
        // twice in the expected lists.
        QCOMPARE(count, 133);
        QCOMPARE(expected.size(), 133);
        QSet<QString> listed;
        for (const DispatchRow &row : dispatchTable())
            for (const QString &code : row.codes) {
                // A code found twice in the dispatch table fails here, with that code as the
                // message.
                QVERIFY2(!listed.contains(code), qPrintable(code));
                listed.insert(code);
            }
        // Set equality then catches codes listed in one place but not the other.
        QCOMPARE(listed, expected);
    }

    void otherCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("panel");
        // Lookup is an exact, case-sensitive match. Any change of case, a trailing blank or a
        // shortened code falls back to DQAFYT.
        QTest::newRow("lower case") << "qafi31" << "DQAFYT";
        QTest::newRow("mixed case") << "QaFI31" << "DQAFYT";
        QTest::newRow("empty") << "" << "DQAFYT";
        QTest::newRow("unlisted") << "QAFY34" << "DQAFYT";
        QTest::newRow("trailing blank") << "QAFI31 " << "DQAFYT";
        QTest::newRow("prefix only") << "QAFI3" << "DQAFYT";
        // QAFA21 is listed under DQAFI3, not with the other QAFA codes, and it resolves there.
        QTest::newRow("QAFA21 is a collector") << "QAFA21" << "DQAFI3";
        // A four-character code resolves like the six-character ones, but only in its listed case.
        QTest::newRow("four characters") << "TRVX" << "DQAKO";
        QTest::newRow("four characters, lower case") << "trvx" << "DQAFYT";
    }

    void otherCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, panel);
        QCOMPARE(panelForModelCode(code), panel);
    }

    void testButtonOpensPanel()
    {
        frmComm *main = selectRow(1, QStringLiteral("QAFI31"));
        // Address 1 with code QAFI31 routes to DQAFI3. The panel sees address "1" while it is
        // built, the selection flag is reset to 0, and the main window stays disabled while the
        // panel is open.
        main->Command4->click();
        QWidget *panel = openPanel(QStringLiteral("DQAFI3"));
        QVERIFY(panel);
        QCOMPARE(FakePanel::opened, 1);
        QCOMPARE(FakePanel::modAddressAtLoad, QStringLiteral("1"));
        QCOMPARE(M1().ModuleSelected, 0);
        QVERIFY(!main->isEnabled());
        // No dialog appears when a panel opens normally.
        QVERIFY(dialogs->shown.isEmpty());

        // Closing the panel, however it closes, enables the main window.
        panel->close();
        QVERIFY(main->isEnabled());

        // "测试" again without a new click: the hint, no panel.
        main->Command4->click();
        QCOMPARE(FakePanel::opened, 1);
        QCOMPARE(dialogs->lastText(), QStringLiteral("请确认已搜索到模块并已选中需要测试的模块地址！"));
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("提示"));
    }

    void unknownCodeOpensFallback()
    {
        // The lower-case code misses the list, so the fallback panel opens and DQAFI3 does not.
        frmComm *main = selectRow(7, QStringLiteral("qafi31"));
        main->Command4->click();
        QVERIFY(openPanel(QStringLiteral("DQAFYT")));
        QVERIFY(!openPanel(QStringLiteral("DQAFI3")));
        QVERIFY(!main->isEnabled());
    }

    void menuEntryOpensPanel()
    {
        frmComm *main = selectRow(2, QStringLiteral("QAFA21"));
        // The menu entry takes the same path as the test button.
        main->mnuTest->trigger();
        QWidget *panel = openPanel(QStringLiteral("DQAFI3"));
        QVERIFY(panel);
        QCOMPARE(M1().ModuleSelected, 0);
        QVERIFY(!main->isEnabled());
        // Deleting the panel without a close still re-enables the main window, so the release
        // happens on destruction and not only on close.
        delete panel; // destroyed without a close: the main window comes back too
        QVERIFY(main->isEnabled());
    }
};

QTEST_MAIN(TestDispatch)
#include "tst_dispatch.moc"
