#pragma once
// Small helpers for building panel forms: controls named as the panels'
// controls are (the object name is the control's name), and labels that show
// their text as it is.
#include <QLabel>
#include <QString>

namespace xw {

template <typename W>
W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

inline QLabel *plainLabel(const QString &text, QWidget *parent = nullptr)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace xw
