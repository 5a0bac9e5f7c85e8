#pragma once
// Small helpers for building panel forms: controls carry their names as
// object names, and captions are plain text (never read as rich text).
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
