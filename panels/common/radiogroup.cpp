/*
 * Unchecks one option button; auto-exclusivity is switched off for the change and then restored,
 * because an exclusive checked button will not uncheck.
 */
#include "panels/common/radiogroup.h"

#include <QAbstractButton>

namespace xw {

void deselect(QAbstractButton *option)
{
    if (!option || !option->isChecked())
        return;
    const bool exclusive = option->autoExclusive();
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(exclusive);
}

} // namespace xw
