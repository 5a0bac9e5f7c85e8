#pragma once
// Small helpers for building a panel's form: controls carry their names as
// object names (tests and the keyboard find them by it), and labels show their
// captions as plain text.
#include <QLabel>
#include <QString>

namespace xw {

template <typename W>
W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

inline QLabel *plainLabel(const QString &text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(alignment);
    return l;
}

} // namespace xw
