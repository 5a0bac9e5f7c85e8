// Every box whose value goes into a frame, tried with the same hard inputs
// (empty, blanks, negative, huge, exponent, 300 digits, fraction, hex, a
// number followed by letters, Chinese, full-width digits, a long text): each
// input either sends exactly the frames its row gives or is refused with a
// message naming the range, and then nothing goes on the wire.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QtTest>

#include "bus/bus.h"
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

QList<TypedBox> allBoxes()
{
    QList<TypedBox> rows;
    for (const auto &family : {collectorBoxes, power12Boxes, threePhaseBoxes, meterBoxes, dcBoxes,
                               specialBoxes, temperatureBoxes})
        rows += family();
    return rows;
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

} // namespace

class TestTypedBoxes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareWholeProgram(); }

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
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        sim::populateModule(fx.sim, 1, b.model, 250, 5);
        fx.selectModule(1, 250, 5);

        QPointer<PanelBase> p = qobject_cast<PanelBase *>(PanelRegistry::instance().create(b.panel));
        QVERIFY2(p, "no such panel");
        p->Timer1->setInterval(0); // no poll: only what the box sends goes on the wire
        p->show();
        QVERIFY(waitLoaded(p));
        if (b.prepare) {
            b.prepare(*p);
            QVERIFY(QTest::qWaitFor([&] { return settled(p); }, 120000));
        }
        QLineEdit *edit = nullptr;
        if (!b.box.isEmpty()) {
            edit = p->findChild<QLineEdit *>(b.box);
            QVERIFY2(edit, qPrintable(QStringLiteral("no box ") + b.box));
        }

        for (const QString &input : standardInputs()) {
            const QString what = QStringLiteral("%1 %2 <- \"%3\"").arg(b.panel, b.box, printable(input));
            fx.sim.clearLog();
            fx.dialogs->clear();
            p->setDebugText(QString());
            if (edit)
                edit->setText(input);
            else
                fx.dialogs->inputs = {input};
            b.send(*p);
            QVERIFY2(QTest::qWaitFor([&] { return settled(p); }, 120000), qPrintable(what));
            QVERIFY2(p, qPrintable(what + QStringLiteral(": the panel went away")));

            const QStringList sent = fx.requestsHex();
            auto accepted = std::find_if(b.accepted.begin(), b.accepted.end(),
                                         [&](const auto &a) { return a.first == input; });
            if (accepted != b.accepted.end()) {
                QVERIFY2(sent == accepted->second,
                         qPrintable(what + QStringLiteral(": sent ") + sent.join(QStringLiteral(" | "))));
                continue;
            }
            QVERIFY2(sent.isEmpty(),
                     qPrintable(what + QStringLiteral(": refused input sent ") + sent.join(QStringLiteral(" | "))));
            const QString shown = fx.dialogs->texts().join(QLatin1Char('\n')) + QLatin1Char('\n') + p->debugText();
            QVERIFY2(shown.contains(b.range),
                     qPrintable(what + QStringLiteral(": the refusal does not name ") + b.range
                                + QStringLiteral(", shown: ") + shown));
        }
        p->close();
        QVERIFY(QTest::qWaitFor([&] { return settled(p); }, 120000));
        settle();
    }
};

QTEST_MAIN(TestTypedBoxes)
#include "tst_typedboxes.moc"
