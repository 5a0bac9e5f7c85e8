#pragma once
// Small control builders the meter panels share.
#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

namespace xw::meter {

inline QLabel *plainLabel(const QString &text)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    return l;
}

inline QPushButton *button(const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
}

// An editable list of linearity points, none chosen.
inline QComboBox *pointList(const QString &name, const QStringList &items = {})
{
    auto *c = new QComboBox;
    c->setObjectName(name);
    c->setEditable(true);
    c->addItems(items);
    c->setCurrentIndex(-1);
    return c;
}

// A frame holding a point list followed by "%".
inline QGroupBox *pointFrame(const QString &name, const QString &caption, QComboBox *list)
{
    auto *frame = new QGroupBox(caption);
    frame->setObjectName(name);
    auto *h = new QHBoxLayout(frame);
    h->addWidget(list);
    h->addWidget(plainLabel(QStringLiteral("%")));
    return frame;
}

} // namespace xw::meter
