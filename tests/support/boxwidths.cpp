/*
 * Test helpers for widget widths and simulated modules. cutBoxes collects the visible line edits
 * that isControl accepts and checks each one in two ways. The first is the textRoom/textNeed
 * arithmetic for its shown text and its widestTexts. The second is a hidden Probe line edit,
 * shaped like the box, that reports whether Qt scrolls the text; it runs under each available
 * style by lending that style to the boxes and then resetting it. pollOnce drives one read-mode
 * tick and waits for the bus, and fillRegisters overwrites a module's registers except a kept
 * list.
 */
#include "support/boxwidths.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTextEdit>
#include <memory>

#include "bus/bus.h"
#include "panels/common/panelbase.h"
#include "platform/paneltimer.h"
#include "platform/textbox.h"
#include "sim/simulator.h"
#include "support/simfixture.h"

namespace xw::test {

bool isControl(const QWidget *w)
{
    if (!(qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
          || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
          || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w)
          || qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QAbstractSlider *>(w)))
        return false;
    // Walks up to the window: a widget inside a combo box, spin box, text edit or item view is
    // part of that control, and a direct child of the scroll area named screenFitScroll is
    // excluded.
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p)
            || qobject_cast<const QPlainTextEdit *>(p) || qobject_cast<const QTextEdit *>(p)
            || qobject_cast<const QAbstractItemView *>(p))
            return false;
        if (qobject_cast<const QScrollArea *>(p) && p->objectName() == QLatin1String("screenFitScroll")
            && w->parentWidget() == p)
            return false;
    }
    // A scroll bar whose grandparent is that scroll area belongs to it and is not counted.
    return !(qobject_cast<const QScrollBar *>(w) && w->parentWidget()
             && w->parentWidget()->parentWidget()
             && w->parentWidget()->parentWidget()->objectName() == QLatin1String("screenFitScroll"));
}

namespace {

// A line edit that tells where its cursor stands.
class Probe : public QLineEdit {
public:
    // Where the cursor stands at the end of the text once the probe has been
    // painted (a line edit works out how far it scrolls as it paints).
    int cursorAtEnd()
    {
        end(false);
        (void)grab();
        return cursorRect().left();
    }
};

// The styles a box is measured under: its own and every other Qt offers.
const QStringList &styleNames()
{
    // Built from QStyleFactory::keys() on the first call and reused by every later cutBoxes.
    static const QStringList names = QStyleFactory::keys();
    return names;
}

} // namespace

namespace {

// A probe like `box`: its width, font, frame, margins, read-only state and
// style. Whether a text fits does not hang on its alignment; at the left, an
// unscrolled text's end stands at the same place in any wider box.
void shape(Probe &probe, const QLineEdit *box)
{
    probe.setStyle(box->style());
    probe.setFont(box->font());
    probe.setFrame(box->hasFrame());
    probe.setTextMargins(box->textMargins());
    probe.setReadOnly(box->isReadOnly());
    probe.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

bool scrolls(Probe &probe, const QLineEdit *box, const QString &text)
{
    probe.setText(text);
    // The probe first takes the box's exact size, so it scrolls exactly as the box would; the
    // cursor x found there is the reference.
    probe.setFixedSize(box->size());
    const int inBox = probe.cursorAtEnd();
    // Then it is widened by a hundred of the font's widest characters plus 1000 px, so the text
    // cannot scroll; if the cursor x moves, the text had scrolled at the box's width.
    probe.setFixedWidth(box->width() + 100 * probe.fontMetrics().maxWidth() + 1000);
    return probe.cursorAtEnd() != inBox;
}

} // namespace

bool scrollsInBox(const QLineEdit *box, const QString &text)
{
    Probe probe;
    shape(probe, box);
    return scrolls(probe, box, text);
}

QStringList cutBoxes(QWidget *window)
{
    QStringList cut, unsized;
    QList<QLineEdit *> boxes;
    for (QLineEdit *box : window->findChildren<QLineEdit *>())
        if (box->isVisible() && isControl(box))
            boxes.append(box);
    for (QLineEdit *box : std::as_const(boxes)) {
        const QStringList widest = widestTexts(box);
        // A box with no widest texts is reported once at the end, but its shown text is still
        // checked below.
        if (widest.isEmpty())
            unsized << box->objectName();
        // The sizing's own reckoning: room against need.
        const int room = textRoom(box);
        // Each text whose need exceeds the room adds one line; for example, need 120 against room
        // 100 reports "needs 120 px, has 100".
        const auto check = [&](const QString &text, const char *what) {
            const int need = textNeed(box, text);
            if (need > room)
                cut << QStringLiteral("%1 %2 \"%3\" needs %4 px, has %5").arg(box->objectName(), QLatin1String(what), text)
                           .arg(need).arg(room);
        };
        check(box->text(), "shows");
        for (const QString &text : widest)
            check(text, "sized for");
    }
    // Qt's own answer, under the box's style and every other style.
    const auto ask = [&](const QString &style) {
        for (QLineEdit *box : std::as_const(boxes)) {
            Probe probe;
            shape(probe, box);
            // The shown text and the widest texts are deduplicated, so each text is probed once
            // per box and style.
            QStringList texts = QStringList{box->text()} + widestTexts(box);
            texts.removeDuplicates();
            for (const QString &text : std::as_const(texts))
                if (scrolls(probe, box, text))
                    cut << QStringLiteral("%1 scrolls \"%2\" in %3 px under %4")
                               .arg(box->objectName(), text).arg(box->width()).arg(style);
        }
    };
    // The application's style is asked first, with the boxes left untouched; the loop skips that
    // name case-insensitively.
    const QString own = QApplication::style()->name();
    ask(own);
    for (const QString &name : styleNames()) {
        if (name.compare(own, Qt::CaseInsensitive) == 0)
            continue;
        // Each created style is shared by all boxes for one ask. setStyle(nullptr) then returns
        // them to the application style before the unique_ptr deletes the style at the end of the
        // iteration.
        std::unique_ptr<QStyle> style(QStyleFactory::create(name));
        if (!style)
            continue;
        for (QLineEdit *box : std::as_const(boxes))
            box->setStyle(style.get());
        ask(name);
        for (QLineEdit *box : std::as_const(boxes))
            box->setStyle(nullptr);
    }
    if (!unsized.isEmpty())
        cut << QStringLiteral("not sized for their widest values: ") + unsized.join(QStringLiteral(", "));
    // Identical lines collapse to one, such as those from a widest text listed twice.
    cut.removeDuplicates();
    return cut;
}

bool pollOnce(PanelBase *panel)
{
    // The QPointer lets the wait and the result detect a panel deleted during the poll.
    QPointer<PanelBase> p(panel);
    // Option2 is clicked only when it is enabled and unchecked, so a panel already in that mode is
    // left as it is.
    if (p->Option2 && p->Option2->isEnabled() && !p->Option2->isChecked())
        p->Option2->click();
    p->Timer1->fire();
    (void)QTest::qWaitFor([&] { return !p || (!p->handlerRunning() && Bus::instance().idle()); }, kWaitCeilingMs);
    // The condition is checked again because qWaitFor's result is discarded; on a timeout this
    // returns false.
    return p && !p->handlerRunning() && Bus::instance().idle();
}

void fillRegisters(sim::Simulator &sim, int address, const QString &model, std::uint16_t word)
{
    QList<int> kept;
    for (const int base : {80, 240})
        for (int r = base; r <= base + 8; ++r)
            kept.append(r);
    if (model.size() == 4)
        kept << 0x0024 << 0x0025;
    QList<std::uint16_t> held;
    // The kept values are read before the overwrite and written back one by one afterwards.
    for (const int r : std::as_const(kept))
        held.append(sim.reg(address, r));
    // One list of 0x10000 words, starting at register 0, covers the whole 16-bit register space.
    sim.setRegisters(address, 0, QList<std::uint16_t>(0x10000, word));
    for (int i = 0; i < kept.size(); ++i)
        sim.setRegister(address, kept.at(i), held.at(i));
}

} // namespace xw::test
