/*
 * Turns the selected module's model code into a device panel name and opens that panel.
 * panelForModelCode walks dispatchTable() row by row and code by code, and returns the panel of
 * the first exact match, or fallbackPanel() when nothing matches. PanelDispatch reads the shared
 * Module1 record from M1(), refuses when no row is selected, and clears the selection. It then
 * creates the panel through PanelRegistry and hands it to WindowGate, so the main window stays
 * disabled until the panel is hidden or destroyed.
 */
#include "shell/dispatch.h"

#include <QWidget>

#include "panels/common/panelregistry.h"
#include "platform/dialogs.h"
#include "platform/windowgate.h"
#include "bus/module1.h"
#include "shell/windows.h"

namespace xw {

// The table is built once, on the first call (a function-local static), so every caller gets the
// same list in the same order. Several panels, such as DQAKO and DQAFI3F, are reached from more
// than one row; this is allowed because only the code decides the match.
const QList<DispatchRow> &dispatchTable()
{
    // Searched top to bottom; the first row holding the code decides.
    static const QList<DispatchRow> table = {
        {{"HQAFI6", "HQADO6"}, "DQAFI6"},
        {{"HQADU4", "HQABY4"}, "DQADU4"},
        {{"QABY81"}, "DQABY8"},
        {{"QADO4A", "QADU4A"}, "DQADO4A"},
        {{"QAGI4A"}, "DQAGI4A"},
        {{"QANO3H"}, "DQAFI3F"},
        {{"HQAFI4", "QAFI42", "QAGO4J"}, "DQAFI4"},
        {{"QAFO34", "QAFO14"}, "DQAFO"},
        {{"QADI10"}, "DQADI"},
        {{"QAMA3D", "QAMA2D", "QAMA1D", "QAMA31", "QAMA21", "QAMA11"}, "DQAMAD"},
        {{"QABI17", "QABI11"}, "DQAMA"},
        {{"QAME20", "QAME10", "QAME30", "QAME31", "QAME11", "QAME21"}, "DQAME"},
        {{"QAFI31", "QAFI32", "QAFA21", "QADO2A", "QADO21", "QAKU11"}, "DQAFI3"},
        {{"QAFI3H", "QAFI2H", "QAFI2W", "QAFI1H"}, "DQAFI3F"},
        {{"TRVX"}, "DQAKO"},
        {{"QAKY11", "QAKY21", "QAKY31", "QAGU11", "QAGU21", "QAGU31"}, "DQAKY1"},
        {{"QALI3D", "QALI41", "QALI11", "QALI31", "QALI21"}, "DQALI4"},
        {{"QALO31"}, "DQALO3"},
        {{"QALU41", "QALU11", "QALU21", "QALU31"}, "DQALU4"},
        {{"QALU3H"}, "DQALU3H"},
        {{"QABE11", "QABE12", "QABE13", "QABE14"}, "DQABE1"},
        {{"QAMU11", "QAMU31", "QAMU3G", "QAMU2A"}, "DQAMU1"},
        {{"QAMO3A"}, "DQAMO3"},
        {{"QABY21", "QABY11", "QABY31", "QABY32", "QABU41"}, "DQABU4"},
        {{"QABY33", "QABY13", "QABY23", "QANY33", "QANY13", "QANY23"}, "DQABY3H"},
        {{"QADE3H", "QADE11", "QADE21", "QADE31", "QABY4H", "QABY3H"}, "DQADE3"},
        {{"QAFA4A", "QAFA2A"}, "DQAFA1"},
        {{"QAFA11", "QAFA31", "QAFA3H"}, "DQAFA3"},
        {{"QANI54"}, "DQANI"},
        {{"QAGAB4", "QAGAB1", "QAGA14", "QAFUB4", "QAFUB1", "QAFU14"}, "DQAGA"},
        {{"QAFY41", "QANU4H", "QAFY4H"}, "DQAFY4"},
        {{"QABY83"}, "DQABY8"},
        {{"QADO81"}, "DQADO8"},
        {{"QAGE81", "QAGI81", "QAGI51"}, "DQAGI8"},
        {{"QAKO11", "QAKOA1", "QAKO14", "QAKE14", "QAKI14"}, "DQAKO"},
        {{"QAKOH1", "QAKEH1"}, "DQAKOH"},
        {{"QAGY33", "QAGY13"}, "DQAKO"},
        {{"QADY31"}, "DQADY3"},
        {{"QADA41"}, "DQADA4"},
        {{"QAFE11", "QAFE14", "QAFEA1"}, "DQADI"},
        {{"HQAMY1", "HQAMY2", "HQAMY3", "HQAMY4"}, "DQAMY1"},
        {{"YX08TC"}, "DX08TC"},
        {{"YX08TI"}, "DX08TI"},
        {{"YX16TC"}, "DX08TC"},
        {{"YX08PT", "YX16PT"}, "DX08PT"},
        {{"YX08R", "YX08RB", "X08NTC", "YX08RP"}, "DX08RB"},
        {{"YX16R"}, "DX08R"},
        {{"YX04RI"}, "DX08RB"},
        {{"QALA31"}, "DQALA3"},
    };
    return table;
}

// Example: "QABY83" matches no earlier row and then matches the row {"QABY83"}, giving "DQABY8".
// "qaby83" matches no row at all and gives "DQAFYT".
QString panelForModelCode(const QString &modelCode)
{
    for (const DispatchRow &row : dispatchTable()) {
        for (const QString &code : row.codes) {
            // Exact, case-sensitive equality: no trimming, no prefix match and no case folding.
            if (code.compare(modelCode, Qt::CaseSensitive) == 0)
                return row.panel;
        }
    }
    return fallbackPanel();
}

QWidget *PanelDispatch()
{
    // ModuleSelected, ModelCode and the other fields are written by frmComm::LV_ItemClick when a
    // list row is chosen.
    Module1 &m = M1();
    // 0 means no row is chosen; LV_ItemClick stores 1-based row numbers, so any chosen row gives a
    // value of 1 or more.
    if (m.ModuleSelected == 0) {
        showMessage(QStringLiteral("请确认已搜索到模块并已选中需要测试的模块地址！"),
                    QStringLiteral("提示"), Dialogs::Icon::Information);
        // The early return leaves the selection and the main window as they were.
        return nullptr;
    }
    // The selection is used up by this opening, whatever follows.
    m.ModuleSelected = 0;

    const QString name = panelForModelCode(m.ModelCode);
    // Every panel the table names is registered at start-up (the system test
    // checks each one), so a panel is always there to open.
    QWidget *panel = PanelRegistry::instance().create(name);
    // Q_ASSERT is compiled out of release builds, and the check below then returns nullptr instead
    // of using a null panel.
    Q_ASSERT(panel);
    if (!panel)
        return nullptr;
    // A device panel keeps the main window disabled until it closes, by any means.
    WindowGate::instance().hold(panel);
    // hold() runs before show(), so the main window is already disabled when the panel first
    // appears; show, raise and activate then bring the panel to the front with focus.
    panel->show();
    panel->raise();
    panel->activateWindow();
    return panel;
}

} // namespace xw
