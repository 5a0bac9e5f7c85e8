#include "support/typedboxes.h"

#include <QPushButton>
#include <QRadioButton>

#include "panels/common/panelbase.h"
#include "support/panelbench.h"

namespace xw::test {

namespace {

// Debug mode, then a click on the named button.
std::function<void(PanelBase &)> debugClick(const QString &button)
{
    return [button](PanelBase &p) {
        if (p.Option1 && !p.Option1->isChecked())
            p.Option1->click();
        if (auto *b = p.findChild<QPushButton *>(button))
            b->click();
    };
}

} // namespace

QList<TypedBox> collectorBoxes()
{
    return {
        {QStringLiteral("DQAFI3"), QStringLiteral("QAFI31"), QStringLiteral("checkoutsendtxt"),
         QStringLiteral("0到24"), debugClick(QStringLiteral("Comfzjz")),
         {{QStringLiteral("12.5"), {frameText("01 CE 1A 0C 12 34")}}}},
    };
}

} // namespace xw::test
