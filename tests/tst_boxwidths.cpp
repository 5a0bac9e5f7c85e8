// Every one-line box shows its whole text, whatever the module holds. For one
// code of every row of the dispatch list (and an unknown code) the panel
// opens on a module whose every register but its identity holds an extreme
// word (0xFFFF, 0x7FFF, 0x8000), so each box that a load or a poll writes from
// a register shows the widest value that register can give. After a poll no
// visible box may cut its text, by the sizing's own reckoning or by Qt's own
// answer under every style (support/boxwidths.h). A panel with the automatic
// data check then polls again with the check ticked: the module's extreme
// readings fail it, and the marked values ("超标", "不正常") show whole too.
// CTest runs the table in parts side by side (XW_TABLE_PART, "2/3"); run by
// hand without it, the whole table runs.
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

#include "panels/common/panelbase.h"
#include "shell/dispatch.h"
#include "sim/population.h"
#include "support/boxwidths.h"
#include "support/panelopen.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"
#include "support/tablepart.h"

using namespace xw;
using namespace xw::test;

namespace {

// The panels that carry an automatic data check marking the values it finds
// out of tolerance.
const QStringList &checkPanels()
{
    static const QStringList panels = {QStringLiteral("DQADO8"), QStringLiteral("DQADU4"), QStringLiteral("DQALU4"),
                                       QStringLiteral("DQALU3H"), QStringLiteral("DQAFO"), QStringLiteral("DQAKOH")};
    return panels;
}

// The boxes showing a value the check marked.
QStringList markedBoxes(const QWidget *window)
{
    QStringList marked;
    for (const QLineEdit *box : window->findChildren<QLineEdit *>())
        if (box->text().contains(QStringLiteral("超标")) || box->text().contains(QStringLiteral("不正常")))
            marked << box->objectName();
    return marked;
}

} // namespace

class TestBoxWidths : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareWholeProgram(); }
    void cleanup()
    {
        closePanelsAndMainWindow();
    }

    void extremeRegistersShowWhole_data()
    {
        const QString text = qEnvironmentVariable("XW_TABLE_PART");
        const auto part = tablePart(text);
        QVERIFY2(part, qPrintable(QStringLiteral("XW_TABLE_PART should be part/parts, not ") + text));
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("word");
        QList<QPair<QString, QString>> codes; // panel, code
        for (const DispatchRow &row : dispatchTable())
            codes.append({row.panel, row.codes.first()});
        codes.append({fallbackPanel(), QStringLiteral("QAXX99")});
        int i = 0;
        for (const auto &[panel, code] : std::as_const(codes))
            for (const int word : {0xFFFF, 0x7FFF, 0x8000})
                if (part->takes(i++))
                    QTest::addRow("%s %s %04X", qPrintable(panel), qPrintable(code), word) << code << word;
    }
    void extremeRegistersShowWhole()
    {
        QFETCH(QString, code);
        QFETCH(int, word);
        SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        sim::populateModule(fx.sim, 1, code, 250, 5);
        fillRegisters(fx.sim, 1, code, std::uint16_t(word));
        QPointer<QWidget> w = openFromMainWindow(code);
        QVERIFY(w);
        auto *panel = qobject_cast<PanelBase *>(w.data());
        QVERIFY(waitLoaded(panel));
        settle();
        QVERIFY(pollOnce(panel));
        settle();
        QStringList cut = cutBoxes(w);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));

        auto *check = w->findChild<QCheckBox *>(QStringLiteral("CheAutodata"));
        const bool carriesCheck = checkPanels().contains(w->objectName());
        QVERIFY2(!carriesCheck || (check && check->isEnabled()), "the check box cannot be ticked");
        if (!check || !check->isEnabled() || !check->isVisible())
            return;
        check->click();
        QVERIFY(check->isChecked());
        QVERIFY(pollOnce(panel));
        settle();
        cut = cutBoxes(w);
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("check ticked: ") + cut.join(QStringLiteral("; "))));
        // The extreme readings fail the check (all but 0x8000, which reads 0
        // in a sign-and-magnitude register and lies within it).
        const QStringList marked = markedBoxes(w);
        if (carriesCheck && word != 0x8000)
            QVERIFY2(!marked.isEmpty(), "the check marked nothing");
        QVERIFY2(carriesCheck || marked.isEmpty(),
                 qPrintable(QStringLiteral("marks values but is not listed as carrying the check: ") + marked.join(", ")));
    }
};

QTEST_MAIN(TestBoxWidths)
#include "tst_boxwidths.moc"
