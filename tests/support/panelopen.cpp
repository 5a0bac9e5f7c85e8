/*
 * Drives the shell the way a technician does to reach a device panel. Each opening helper destroys
 * and recreates the frmComm singleton so that no rows from an earlier test remain.
 * scanFromMainWindow fills the module list through the search dialog and the scan window.
 * openFromMainWindow adds a row directly instead. Both then use the list click and Command4 to
 * open a panel. The check helpers compare the opened window's object name and watch the main
 * window's enabled state before and after closing it.
 */
#include "support/panelopen.h"

#include <QApplication>
#include <QStandardPaths>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include "panels/common/calkit.h"
#include "panels/common/panelbase.h"
#include "panels/common/panelregistry.h"
#include "platform/paneltimer.h"
#include "shell/frmcomm.h"
#include "shell/frmsearch.h"
#include "shell/frmsearching.h"
#include "shell/windows.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

namespace xw::test {

void prepareWholeProgram()
{
    QStandardPaths::setTestModeEnabled(true);
    setCalibrationTrailer(hexBytes("12 34"));
    registerAllPanels();
}

int scanFromMainWindow(int from, int to, bool battery)
{
    frmComm::destroyInstance();
    frmComm *main = frmComm::instance();
    main->show();
    showSearchDialog();
    frmSearch *d = frmSearch::current();
    if (!d)
        return -1;
    // click() is used instead of setChecked() so that the box's own click handling runs, and it
    // toggles only when the box differs from what was asked.
    if (battery != d->dianchi->isChecked())
        d->dianchi->click();
    // Text2 takes the first address and Text1 the last; the scan runs from Text2 up to Text1.
    d->Text2->setText(QString::number(from));
    d->Text1->setText(QString::number(to));
    d->OK->click();
    frmSearching *w = frmSearching::current();
    if (!w)
        return -1;
    // With the timer disabled, the scan moves only when the loop fires it.
    w->Timer1->setEnabled(false);
    // There is at most one tick per address, and the loop stops early once the scan window has
    // closed and current() no longer returns it. For example, from 1 to 3 fires up to three ticks.
    for (int i = from; i <= to && frmSearching::current() == w; ++i)
        w->Timer1->fire();
    // This runs the deferred deletion of the closed scan window before the rows are counted.
    settle();
    return main->LV->topLevelItemCount();
}

PanelBase *testRow(int row)
{
    frmComm *main = frmComm::instance();
    QTreeWidgetItem *item = main->LV->topLevelItem(row);
    if (!item)
        return nullptr;
    // The row click selects the module in the main window first, then Command4 opens its panel.
    main->LV_ItemClick(item);
    main->Command4->click();
    // The first visible PanelBase among the top-level widgets is taken as the opened panel.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<PanelBase *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

QWidget *openFromMainWindow(const QString &modelCode, int voltageRange, int currentRange)
{
    frmComm::destroyInstance();
    frmComm *main = frmComm::instance();
    main->show();
    main->addModuleRow(1, modelCode, voltageRange, currentRange);
    // The row just added is the last one, so that is the row clicked.
    main->LV_ItemClick(main->LV->topLevelItem(main->LV->topLevelItemCount() - 1));
    main->Command4->click();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<PanelBase *>(w))
            return w;
    return nullptr;
}

bool mainWindowEnabled()
{
    return frmComm::instance()->isEnabled();
}

void dropMainWindow()
{
    frmComm::destroyInstance();
}

void closePanelsAndMainWindow()
{
    closeWindowsAndSettle([](QWidget *w) { return qobject_cast<PanelBase *>(w) != nullptr; });
    dropMainWindow();
}

QString checkOpensFromMainWindow(const QString &modelCode, const QString &panel)
{
    QWidget *opened = openFromMainWindow(modelCode);
    QString problem;
    if (!opened)
        problem = QStringLiteral("no panel opened");
    else if (opened->objectName() != panel)
        problem = QStringLiteral("opened ") + opened->objectName();
    else if (mainWindowEnabled())
        problem = QStringLiteral("main window enabled while the panel is open");
    // Closing happens whatever the problem found, so that no panel stays open for the next check.
    // The re-enable check runs only if nothing failed before it.
    if (opened) {
        opened->close();
        settle();
        // The settle before this check lets the closed panel's deferred deletion run first.
        if (problem.isEmpty() && !mainWindowEnabled())
            problem = QStringLiteral("main window still disabled after closing");
    }
    // The main window is dropped even on failure, so the next check starts from a fresh one.
    dropMainWindow();
    return problem;
}

} // namespace xw::test
