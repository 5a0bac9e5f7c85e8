#pragma once
// Small helpers for building panel forms: controls carry their names as
// object names, and captions are plain text (never read as rich text).
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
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

// Places a window in the middle of the primary screen.
inline void centreOnScreen(QWidget *window)
{
    window->adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

} // namespace xw
