#pragma once
// Small helpers for building panel forms: controls carry their names as
// object names, and captions are plain text (never read as rich text).
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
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

// Sizes a box to the longest text it shows, so value grids stay compact.
inline void sizeToText(QLineEdit *box, const QString &longest)
{
    // The text, the box's frame and text margins, and room for the cursor.
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(longest) + 10);
}

// Clears an option button, even one whose group would keep it selected.
inline void deselect(QAbstractButton *option)
{
    if (!option || !option->isChecked())
        return;
    const bool exclusive = option->autoExclusive();
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(exclusive);
}

} // namespace xw
