#pragma once
// PanelDispatch: from the selected module's model code to its device panel.
// The code is compared exactly (case matters) with a fixed list, in order; a
// code that matches none opens the general three-phase panel DQAFYT.
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace xw {

// One row of the dispatch list: the model codes that open one panel.
struct DispatchRow {
    QStringList codes;
    QString panel;
};

// The dispatch list, in the order it is searched.
const QList<DispatchRow> &dispatchTable();

// Name of the device panel for a model code (pure; "DQAFYT" for unknown codes).
QString panelForModelCode(const QString &modelCode);

// The panel name used when no row matches.
inline QString fallbackPanel() { return QStringLiteral("DQAFYT"); }

// The button "测试": with a selected row, opens the panel of M1().ModelCode
// (main window disabled while it is open) and clears ModuleSelected; without
// one, shows the selection hint. Returns the panel shown, or nullptr.
QWidget *PanelDispatch();

} // namespace xw
