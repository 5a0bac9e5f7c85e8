#pragma once
// Whether the one-line boxes of a window show their whole text, measured two
// ways that share nothing with each other:
// - the room a box's text area has (textRoom) against what each text needs
//   (textNeed), for the text it shows and the widest texts it was sized for;
// - Qt's own answer: a line edit of the box's width, font, frame, margins and
//   style shows the text with its cursor at the end, and the text must not
//   have scrolled (the cursor stands where it stands in a line edit too wide
//   to scroll), under every style Qt offers here. A box whose style is
//   changed is sized again for it before it is measured.
#include <QString>
#include <QStringList>
#include <cstdint>

class QLineEdit;
class QWidget;

namespace xw {
class PanelBase;
namespace sim {
class Simulator;
}
}

namespace xw::test {

// The controls a technician works with: buttons, boxes, lists (not the parts
// of another control, nor the window's own scroll bars).
bool isControl(const QWidget *w);

// Whether Qt scrolls `text` in a line edit like `box` (its width, font,
// frame, text margins, read-only state and style).
bool scrollsInBox(const QLineEdit *box, const QString &text);

// The visible boxes of `window` that cut a text, by either measure, each with
// what it cuts; and the boxes not sized for the widest value they can show.
QStringList cutBoxes(QWidget *window);

// One poll of the panel in read mode, run to its end; false if the panel
// closed meanwhile.
bool pollOnce(PanelBase *panel);

// Every register of the module at `address` but its identity (the blocks at
// 80 to 88 and 240 to 248, and the ranges at 0x0024 of a four-character model
// code) set to `word`: its settings as well as its readings.
void fillRegisters(sim::Simulator &sim, int address, const QString &model, std::uint16_t word);

} // namespace xw::test
