#include "support/panelopen.h"

#include <QApplication>
#include <QToolButton>
#include <QTreeWidget>

#include "panels/common/panelbase.h"
#include "shell/frmcomm.h"
#include "support/shellfixture.h"

namespace xw::test {

QWidget *openFromMainWindow(const QString &modelCode)
{
    frmComm::destroyInstance();
    frmComm *main = frmComm::instance();
    main->show();
    main->addModuleRow(1, modelCode, 250, 5);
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
    if (opened) {
        opened->close();
        settle();
        if (problem.isEmpty() && !mainWindowEnabled())
            problem = QStringLiteral("main window still disabled after closing");
    }
    dropMainWindow();
    return problem;
}

} // namespace xw::test
