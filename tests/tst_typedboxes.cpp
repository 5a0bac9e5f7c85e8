// Every box whose value goes into a frame, tried with the same hard inputs
// (empty, blanks, negative, huge, exponent, 300 digits, fraction, hex, a
// number followed by letters, Chinese, full-width digits, a long text): each
// input either sends exactly the frames its row gives or is refused with a
// message naming the range, and then nothing goes on the wire. Then the row's
// valid input must be taken: its exact frames go out and the window shows
// what the row says.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QtTest>

#include "bus/bus.h"
#include "bus/module1.h"
#include "panels/common/panelbase.h"
#include "panels/common/panelregistry.h"
#include "platform/paneltimer.h"
#include "sim/population.h"
#include "support/panelopen.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"
#include "support/typedboxes.h"

using namespace xw;
using namespace xw::test;

namespace {

QList<ShellBox> allShellBoxes() { return shellBoxes(); }

QList<TypedBox> allBoxes()
{
    QList<TypedBox> rows;
    for (const auto &family : {collectorBoxes, power12Boxes, threePhaseBoxes, meterBoxes, dcBoxes,
                               specialBoxes, temperatureBoxes, gainEntryBoxes})
        rows += family();
    return rows;
}

// Starts the simulator with a module of `model` at address 1 (ranges 250 V
// and 5 A) and selects it, as a click on its row in the list does.
bool startWith(SimFixture &fx, const QString &model)
{
    if (!fx.start())
        return false;
    sim::populateModule(fx.sim, 1, model, 250, 5);
    fx.selectModule(1, 250, 5);
    return true;
}

// Whether the panel has nothing left to do: no command running or waiting,
// nothing on the bus.
bool settled(const QPointer<PanelBase> &p)
{
    return !p || (!p->handlerRunning() && p->pendingCommands() == 0 && Bus::instance().idle());
}

QString printable(const QString &input)
{
    return input.size() > 20 ? input.left(12) + QStringLiteral("...(%1)").arg(input.size()) : input;
}

// The text a control shows: a text box's plain text, a list's present text,
// otherwise its text property (line edits, labels, buttons).
QString controlText(const QWidget *w)
{
    if (const auto *t = qobject_cast<const QPlainTextEdit *>(w))
        return t->toPlainText();
    if (const auto *c = qobject_cast<const QComboBox *>(w))
        return c->currentText();
    return w->property("text").toString();
}

// The texts of the message boxes shown (input boxes are not messages).
QString messages(const SimFixture &fx)
{
    QStringList out;
    for (const auto &s : fx.dialogs->shown)
        if (!s.isInput)
            out.append(s.text);
    return out.join(QLatin1Char('\n'));
}

// How a row's box is driven: `window` holds the box and the controls that
// show the outcome, `send` acts after typing, `settled` says when all is done,
// `ownText` is the window's own text a refusal may name instead of a message
// box, `clearOwnText` empties it.
struct Harness {
    SimFixture &fx;
    QString name;
    QLineEdit *edit;
    std::function<QWidget *()> window;
    std::function<void()> send;
    std::function<bool()> settled;
    std::function<QString()> ownText;
    std::function<void()> clearOwnText;

    // Types `input` into the box (or answers the input box with it), sends
    // and waits until all is done; returns the requests that went out.
    QStringList enter(const QString &input, const QString &what) const
    {
        fx.sim.clearLog();
        fx.dialogs->clear();
        clearOwnText();
        if (edit)
            edit->setText(input);
        else
            fx.dialogs->inputs = {input};
        send();
        if (!QTest::qWaitFor(settled, kWaitCeilingMs))
            QTest::qFail(qPrintable(what + QStringLiteral(": never settled")), __FILE__, __LINE__);
        return fx.requestsHex();
    }
};

// Types every standard input into the box, then the row's valid input, and
// checks what went on the wire; for a refused input, that a message box or
// the window's own text names the range; for the valid input, what the
// window then shows.
void tryEveryInput(const Harness &h, const QString &range, const Valid &valid, const Accepted &accepted)
{
    for (const QString &input : standardInputs()) {
        const QString what = QStringLiteral("%1 <- \"%2\"").arg(h.name, printable(input));
        const QStringList sent = h.enter(input, what);
        if (QTest::currentTestFailed())
            return;
        auto it = std::find_if(accepted.begin(), accepted.end(), [&](const auto &a) { return a.first == input; });
        if (it != accepted.end()) {
            QVERIFY2(sent == it->second, qPrintable(what + QStringLiteral(": sent ") + sent.join(QStringLiteral(" | "))));
            continue;
        }
        QVERIFY2(sent.isEmpty(),
                 qPrintable(what + QStringLiteral(": refused input sent ") + sent.join(QStringLiteral(" | "))));
        const QString shown = messages(h.fx) + QLatin1Char('\n') + h.ownText();
        const QStringList names = range.split(QLatin1Char('|'));
        const bool named = std::any_of(names.begin(), names.end(), [&](const QString &n) { return shown.contains(n); });
        QVERIFY2(named, qPrintable(what + QStringLiteral(": the refusal does not name ") + range
                                                   + QStringLiteral(", shown: ") + shown));
    }

    const QString what = QStringLiteral("%1 <- valid \"%2\"").arg(h.name, valid.input);
    QVERIFY2(!valid.frames.isEmpty(), qPrintable(h.name + QStringLiteral(": the row gives no valid input")));
    const QStringList sent = h.enter(valid.input, what);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(sent == valid.frames, qPrintable(what + QStringLiteral(": sent ") + sent.join(QStringLiteral(" | "))
                                              + QStringLiteral(", shown: ") + messages(h.fx) + QLatin1Char('\n')
                                              + h.ownText()));
    QString shown;
    if (valid.where.isEmpty()) {
        shown = messages(h.fx);
    } else {
        QWidget *w = h.window();
        const QWidget *control = w ? w->findChild<QWidget *>(valid.where) : nullptr;
        QVERIFY2(control, qPrintable(what + QStringLiteral(": no control ") + valid.where));
        shown = controlText(control);
    }
    const QString where = valid.where.isEmpty() ? QStringLiteral("messages") : valid.where;
    QVERIFY2(shown == valid.shown,
             qPrintable(what + QStringLiteral(": ") + where + QStringLiteral(" show \"") + shown + QLatin1Char('"')));
}

} // namespace

class TestTypedBoxes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareWholeProgram(); }
    // A failed row leaves no window open for the next one.
    void cleanup()
    {
        closeWindowsAndSettle([](QWidget *w) { return w->isVisible(); });
    }

    void everyBox_data()
    {
        QTest::addColumn<int>("row");
        const QList<TypedBox> rows = allBoxes();
        for (int i = 0; i < rows.size(); ++i) {
            const TypedBox &b = rows[i];
            const QString name = b.panel + QLatin1Char(' ') + (b.box.isEmpty() ? QStringLiteral("input box") : b.box)
                + QStringLiteral(" #") + QString::number(i);
            QTest::newRow(qPrintable(name)) << i;
        }
    }

    void everyBox()
    {
        QFETCH(int, row);
        const TypedBox b = allBoxes().at(row);
        SimFixture fx;
        QVERIFY2(startWith(fx, b.model), qPrintable(fx.error()));
        if (b.module)
            b.module(fx.sim);

        QPointer<PanelBase> p = qobject_cast<PanelBase *>(PanelRegistry::instance().create(b.panel));
        QVERIFY2(p, "no such panel");
        p->Timer1->setInterval(0); // no poll: only what the box sends goes on the wire
        p->show();
        QVERIFY(waitLoaded(p));
        if (b.prepare) {
            b.prepare(*p);
            QVERIFY(QTest::qWaitFor([&] { return settled(p); }, kWaitCeilingMs));
        }
        QLineEdit *edit = nullptr;
        if (!b.box.isEmpty()) {
            edit = p->findChild<QLineEdit *>(b.box);
            QVERIFY2(edit, qPrintable(QStringLiteral("no box ") + b.box));
        }
        const Harness h{fx, b.panel + QLatin1Char(' ') + b.box, edit, [&] { return p.data(); },
                        [&] { b.send(*p); }, [&] { return settled(p); },
                        [&] { return p ? p->debugText() : QString(); }, [&] { if (p) p->setDebugText(QString()); }};
        tryEveryInput(h, b.range, b.valid, b.accepted);
        if (QTest::currentTestFailed())
            return;
        p->close();
        QVERIFY(QTest::qWaitFor([&] { return settled(p); }, kWaitCeilingMs));
    }

    void everyShellBox_data()
    {
        QTest::addColumn<int>("row");
        const QList<ShellBox> rows = allShellBoxes();
        for (int i = 0; i < rows.size(); ++i)
            QTest::addRow("%s %s", qPrintable(rows[i].dialog), qPrintable(rows[i].box)) << i;
    }
    void everyShellBox()
    {
        QFETCH(int, row);
        const ShellBox b = allShellBoxes().at(row);
        SimFixture fx;
        QVERIFY2(startWith(fx, b.model), qPrintable(fx.error()));
        M1().ModelCode = b.model;
        QPointer<QWidget> w = b.open();
        QVERIFY2(w, "the dialog did not open");
        QVERIFY(QTest::qWaitFor([] { return Bus::instance().idle(); }, kWaitCeilingMs));
        auto *edit = w->findChild<QLineEdit *>(b.box);
        QVERIFY2(edit, qPrintable(QStringLiteral("no box ") + b.box));
        const Harness h{fx, b.dialog + QLatin1Char(' ') + b.box, edit, [&] { return w.data(); },
                        [&] { if (w) b.send(*w); }, [] { return Bus::instance().idle(); },
                        [] { return QString(); }, [] {}};
        tryEveryInput(h, b.range, b.valid, b.accepted);
    }
};

QTEST_MAIN(TestTypedBoxes)
#include "tst_typedboxes.moc"
