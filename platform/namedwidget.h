#pragma once

#include <QString>
#include <QWidget>

namespace xw {

// A new control W(text, parent) whose objectName is `name` (its member name).
template <class W>
W *namedWidget(const QString &name, const QString &text, QWidget *parent)
{
    auto *w = new W(text, parent);
    w->setObjectName(name);
    return w;
}

} // namespace xw
