#pragma once
// One-line boxes wide enough for the widest text they can show. A box sized
// here keeps that text (or texts) as a property, and its width follows its
// font and style when they change, so the text is never cut or scrolled.
#include <QStringList>

class QLineEdit;

namespace xw {

// The room a box's text has: its contents less its text margins and the line
// edit's own inner margin at each side.
int textRoom(const QLineEdit *box);

// The room a box needs to show `text` whole in its font: the text and the
// cursor after it (a line edit scrolls its text, cutting its first
// characters, whenever this is more than its room).
int textNeed(const QLineEdit *box, const QString &text);

// Fixes the width of `box` to the widest of `widest` plus its real frame and
// margins (from its style), and records `widest` on the box.
void sizeToText(QLineEdit *box, const QStringList &widest);
inline void sizeToText(QLineEdit *box, const QString &widest)
{
    sizeToText(box, QStringList{widest});
}

// The texts `box` was sized for; empty where it was not sized to text.
QStringList widestTexts(const QLineEdit *box);

} // namespace xw
