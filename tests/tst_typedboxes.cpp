// Every box whose value goes into a frame, tried with the same hard inputs
// (empty, blanks, negative, huge, exponent, 300 digits, fraction, hex, a
// number followed by letters, Chinese, full-width digits, a long text): each
// input either sends exactly the frames its row gives or is refused with a
// message naming the range, and then nothing goes on the wire.
#include <QApplication>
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

// Types every standard input into `edit` (or answers the input box with it),
// sends, waits until `settled`, and checks what went on the wire and, for a
// refused input, that a message box or the window's own text names the range.
void tryEveryInput(SimFixture &fx, const QString &name, QLineEdit *edit, const QString &range,
                   const Accepted &accepted, const std::function<void()> &send,
                   const std::function<bool()> &settledNow, const std::function<QString()> &ownText,
                   const std::function<void()> &clearOwnText)
{
    for (const QString &input : standardInputs()) {
        const QString what = QStringLiteral("%1 <- \"%2\"").arg(name, printable(input));
        fx.sim.clearLog();
        fx.dialogs->clear();
        clearOwnText();
        if (edit)
            edit->setText(input);
        else
            fx.dialogs->inputs = {input};
        send();
        QVERIFY2(QTest::qWaitFor(settledNow, kWaitCeilingMs), qPrintable(what));

        const QStringList sent = fx.requestsHex();
        auto it = std::find_if(accepted.begin(), accepted.end(), [&](const auto &a) { return a.first == input; });
        if (it != accepted.end()) {
            QVERIFY2(sent == it->second, qPrintable(what + QStringLiteral(": sent ") + sent.join(QStringLiteral(" | "))));
            continue;
        }
        QVERIFY2(sent.isEmpty(),
                 qPrintable(what + QStringLiteral(": refused input sent ") + sent.join(QStringLiteral(" | "))));
        const QString shown = fx.dialogs->texts().join(QLatin1Char('\n')) + QLatin1Char('\n') + ownText();
        const QStringList names = range.split(QLatin1Char('|'));
        const bool named = std::any_of(names.begin(), names.end(), [&](const QString &n) { return shown.contains(n); });
        QVERIFY2(named, qPrintable(what + QStringLiteral(": the refusal does not name ") + range
                                                   + QStringLiteral(", shown: ") + shown));
    }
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
        tryEveryInput(fx, b.panel + QLatin1Char(' ') + b.box, edit, b.range, b.accepted,
                      [&] { b.send(*p); }, [&] { return settled(p); },
                      [&] { return p ? p->debugText() : QString(); }, [&] { if (p) p->setDebugText(QString()); });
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
        tryEveryInput(fx, b.dialog + QLatin1Char(' ') + b.box, edit, b.range, b.accepted,
                      [&] { if (w) b.send(*w); }, [] { return Bus::instance().idle(); },
                      [] { return QString(); }, [] {});
    }
};

QTEST_MAIN(TestTypedBoxes)
#include "tst_typedboxes.moc"
