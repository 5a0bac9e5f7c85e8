#pragma once
// Small helpers for building panel forms: controls carry their names as
// object names, and captions are plain text (never read as rich text).
#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QGridLayout>
#include <QLayout>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <QString>

#include "panels/common/widestvalues.h" // value boxes as wide as their decoder's widest values
#include "platform/textbox.h" // sizeToText: boxes as wide as the widest value they show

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

// Tightens the margins and spacing that the style gives the layouts under
// `root` (and root's own), as at a bench; margins and spacing a form set
// itself stay as they are. Safe to call again.
inline void compactLayouts(QWidget *root)
{
    constexpr int margin = 4, spacing = 3;
    QList<QLayout *> layouts = root->findChildren<QLayout *>();
    if (root->layout())
        layouts.prepend(root->layout());
    for (QLayout *l : std::as_const(layouts)) {
        QWidget *owner = l->parentWidget();
        if (!owner)
            continue;
        QStyleOption option;
        option.initFrom(owner);
        const auto metric = [&](QStyle::PixelMetric m) { return owner->style()->pixelMetric(m, &option, owner); };
        if (l->parent() == owner) { // the widget's own layout: it has the style's margins
            const QMargins m = l->contentsMargins();
            const auto tight = [&](int value, QStyle::PixelMetric pm) { return value == metric(pm) ? qMin(value, margin) : value; };
            l->setContentsMargins(tight(m.left(), QStyle::PM_LayoutLeftMargin), tight(m.top(), QStyle::PM_LayoutTopMargin),
                                  tight(m.right(), QStyle::PM_LayoutRightMargin),
                                  tight(m.bottom(), QStyle::PM_LayoutBottomMargin));
        }
        const int across = metric(QStyle::PM_LayoutHorizontalSpacing);
        const int down = metric(QStyle::PM_LayoutVerticalSpacing);
        if (auto *grid = qobject_cast<QGridLayout *>(l)) {
            if (grid->horizontalSpacing() == across)
                grid->setHorizontalSpacing(qMin(across, spacing));
            if (grid->verticalSpacing() == down)
                grid->setVerticalSpacing(qMin(down, spacing));
        } else if (auto *box = qobject_cast<QBoxLayout *>(l)) {
            const int usual = box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft ? across : down;
            if (box->spacing() == usual)
                box->setSpacing(qMin(usual, spacing));
        }
    }
}

// The widest texts of the values panels show, for sizeToText. A "0" stands
// for any digit (digits are equally wide in the fonts panels use).
namespace widest {
// An unsigned register, or a setting that goes into one.
inline const QString word = QStringLiteral("65535");
// A signed register.
inline const QString signedWord = QStringLiteral("-32768");
// A reading with its sign and four decimals.
inline const QStringList reading = {QStringLiteral("+00000.0000"), QStringLiteral("-00000.0000")};
// An energy: seven digits and four decimals.
inline const QString energy = QStringLiteral("0000000.0000");
// A range typed from a module's label (volts, amperes, ohms).
inline const QString range = QStringLiteral("00000.000");
// A debug command typed in hex: a channel code and a value.
inline const QString hexCommand = QStringLiteral("DDDDDDDD");
} // namespace widest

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
