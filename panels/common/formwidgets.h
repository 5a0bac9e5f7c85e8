#pragma once
// Small helpers for building panel forms: controls carry their names as
// object names, and captions are plain text (never read as rich text).
#include <QAbstractButton>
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

// Places a window, at its present size, in the middle of the primary screen
// (the shell's centreOnScreen takes the window's own screen and keeps a large
// window's corner on it).
inline void centreOnPrimaryScreen(QWidget *window)
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

} // namespace xw
