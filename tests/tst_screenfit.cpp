// Every window opens wholly on the screen it opens on. The suite runs once on
// a 1366 x 768 and once on a 1920 x 1080 screen (tests/CMakeLists.txt gives
// the offscreen platform the screen). For one code of every row of the
// dispatch list it opens the panel as the technician does and checks:
// - the window, frame included, lies within the screen's available area, and
//   it opens centred on it (every panel's load centres its window);
// - on the large screen the panel needs no scroll bar and shows whole on the
//   screen less a taskbar (1920 x 1040); all but a few panels with large value
//   grids show whole on the small screen less a taskbar (1366 x 728) too;
// - on the small screen every enabled control the panel shows can be
//   scrolled into view, and controls the panel keeps out of sight (behind a
//   front frame, beyond an edge) stay out of sight however it is scrolled;
//   the out-of-sight judgement the panel suites use holds on any screen.
// The shell's windows are checked for place and size the same way. Each row
// prints its figures (size, and whether it scrolls on the screen less a
// taskbar). A window whose contents scroll takes its natural size again when
// a part of it is hidden or shown.
// Compact never cuts a value: after a poll against the simulator, no one-line
// box of a panel or of the shell's windows is too narrow for the text it
// shows; each is sized for the widest value it can show (its range, sign and
// decimals) and is wide enough for it, so boxes the simulator fills with
// short values count too. Both measures of support/boxwidths.h judge it (the
// sizing's own and Qt's own, under every style); tst_boxwidths does the same
// on modules whose registers hold extreme words. The boxes follow the ranges
// typed in, sized once at opening and once for all the ranges changed in one
// turn of the event loop, and the window takes its natural width again after
// each sizing: wider while a long range is typed, as it was once the range is
// deleted again, always within its screen.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include "bus/bus.h"
#include "panels/common/outofsight.h"
#include "panels/common/panelbase.h"
#include "panels/common/widestvalues.h"
#include "platform/paneltimer.h"
#include "platform/screenfit.h"
#include "platform/textbox.h"
#include "shell/dispatch.h"
#include "shell/frmcomm.h"
#include "shell/windows.h"
#include "sim/population.h"
#include "support/boxwidths.h"
#include "support/panelopen.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

using namespace xw;
using namespace xw::test;

namespace {

// A taskbar takes this much of the screen's height on a technician's machine;
// the offscreen platform has none.
constexpr int kTaskbar = 40;

bool largeScreen()
{
    return QGuiApplication::primaryScreen()->availableGeometry().height() >= 1080;
}

QString describe(const QRect &r)
{
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// Whether the window, frame included, lies within its screen's available
// area and stands in its middle.
QString placeProblem(QWidget *w)
{
    const QRect area = w->screen()->availableGeometry();
    const QRect frame = w->frameGeometry();
    if (!area.contains(frame))
        return QStringLiteral("%1 reaches beyond %2").arg(describe(frame), describe(area));
    const QPoint off = frame.center() - area.center();
    if (qAbs(off.x()) > 1 || qAbs(off.y()) > 1)
        return QStringLiteral("%1 not centred on %2").arg(describe(frame), describe(area));
    return QString();
}

// Whether the middle of `w` shows within `area` (a window, or the contents a
// window scrolls): inside it and not covered by another of its widgets.
bool shownWithin(const QWidget *area, const QWidget *w)
{
    if (!area->isAncestorOf(w))
        return false;
    const QPoint middle = w->mapTo(area, w->rect().center());
    if (!area->rect().contains(middle))
        return false;
    const QWidget *at = area->childAt(middle);
    return at == w || w->isAncestorOf(at);
}

} // namespace

class TestScreenFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        prepareWholeProgram();
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        QVERIFY2(screen == QSize(1366, 768) || screen == QSize(1920, 1080),
                 qPrintable(QStringLiteral("screen %1x%2").arg(screen.width()).arg(screen.height())));
    }
    void cleanup()
    {
        closePanelsAndMainWindow();
    }

    void everyPanelFits_data()
    {
        QTest::addColumn<QString>("code");
        int i = 0;
        for (const DispatchRow &row : dispatchTable())
            QTest::addRow("%02d %s %s", ++i, qPrintable(row.panel), qPrintable(row.codes.first()))
                << row.codes.first();
        QTest::addRow("%02d %s unknown code", ++i, qPrintable(fallbackPanel())) << QStringLiteral("QAXX99");
    }
    void everyPanelFits()
    {
        QFETCH(QString, code);
        SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        sim::populateModule(fx.sim, 1, code, 250, 5);
        QPointer<QWidget> w = openFromMainWindow(code);
        QVERIFY(w);
        // The boxes filled by the load's reads, as the technician sees them.
        auto *panel = qobject_cast<PanelBase *>(w.data());
        QVERIFY(waitLoaded(panel));
        settle();

        const QString place = placeProblem(w);
        QVERIFY2(place.isEmpty(), qPrintable(place));

        // And by a poll in read mode.
        QVERIFY(pollOnce(panel));
        settle();

        const QStringList cut = cutBoxes(w);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));

        const QSize whole = wholeSize(w);
        const QMargins frame = windowFrameMargins(w);
        const QSize bench = QSize(1366, 768 - kTaskbar);
        const bool scrollsOnBench = whole.width() + frame.left() + frame.right() > bench.width()
                                    || whole.height() + frame.top() + frame.bottom() > bench.height();
        qInfo("%s: %dx%d%s", qPrintable(w->objectName()), whole.width(), whole.height(),
              scrollsOnBench ? ", scrolls on 1366 x 728" : "");

        // The panels whose value grids are still too large for the bench
        // screen; every other panel shows whole there.
        static const QStringList tooLargeForBench = {QStringLiteral("DQAFI6"), QStringLiteral("DQABY8"),
                                                     QStringLiteral("DQADO4A"), QStringLiteral("DQAGI8")};
        QVERIFY2(!scrollsOnBench || tooLargeForBench.contains(w->objectName()), "scrolls on 1366 x 728");

        QScrollArea *scroll = screenScrollArea(w);
        if (largeScreen()) {
            QVERIFY2(!scroll, "scrolls on 1920 x 1080");
            const QRect outer = w->frameGeometry();
            QVERIFY2(outer.width() <= 1920 && outer.height() <= 1080 - kTaskbar,
                     qPrintable(describe(outer) + QStringLiteral(" does not fit 1920 x 1040")));
            return;
        }
        if (!scroll)
            return; // the whole window shows
        QWidget *contents = scroll->widget();
        QVERIFY(contents);
        QList<QWidget *> reachable, hidden;
        for (QWidget *c : w->findChildren<QWidget *>()) {
            if (!isControl(c) || !c->isVisible())
                continue;
            if (shownWithin(contents, c))
                reachable.append(c);
            else
                hidden.append(c);
        }
        QVERIFY(!reachable.isEmpty());
        const auto hiddenStayHidden = [&](const char *where) {
            for (QWidget *c : std::as_const(hidden))
                QVERIFY2(!shownWithin(w, c), qPrintable(c->objectName() + QStringLiteral(" shows ") + where));
        };
        for (QWidget *c : std::as_const(reachable)) {
            if (!c->isEnabled())
                continue;
            // The whole control (a text box's cursor alone is not enough).
            const QPoint middle = c->mapTo(contents, c->rect().center());
            scroll->ensureVisible(middle.x(), middle.y(), c->width() / 2 + 1, c->height() / 2 + 1);
            QVERIFY2(shownWithin(w, c), qPrintable(c->objectName() + QStringLiteral(" cannot be scrolled into view ")
                                                    + describe(QRect(c->mapTo(w, QPoint()), c->size())) + " window "
                                                    + describe(w->rect()) + " contents " + describe(contents->geometry())));
            hiddenStayHidden("after scrolling to another control");
        }
        // The far ends of the scrolled contents.
        for (QScrollBar *bar : {scroll->horizontalScrollBar(), scroll->verticalScrollBar()})
            bar->setValue(bar->maximum());
        hiddenStayHidden("scrolled to the end");
    }

    // Out of sight is the window's design, not the screen's: a control that a
    // window too large for its screen scrolls out of view is still in sight,
    // while one behind the front frame or beyond the window's edge is out of
    // sight however the window scrolls. The window is larger than any screen
    // the suite runs on, so it scrolls on each.
    void outOfSightInScrollingWindow()
    {
        QWidget window;
        auto *sight = new OutOfSight(&window);
        auto *front = new QGridLayout(sight->frontFrame());
        auto *nearButton = new QPushButton(QStringLiteral("near"));
        auto *farButton = new QPushButton(QStringLiteral("far"));
        auto *room = new QWidget;
        room->setFixedSize(2400, 1400);
        front->addWidget(nearButton, 0, 0);
        front->addWidget(room, 1, 1);
        front->addWidget(farButton, 2, 2);
        auto *behind = new QVBoxLayout(sight->behindFrame());
        auto *behindButton = new QPushButton(QStringLiteral("behind"));
        behind->addWidget(behindButton);
        auto *beyond = new QVBoxLayout(sight->beyondEdge());
        auto *beyondButton = new QPushButton(QStringLiteral("beyond"));
        beyond->addWidget(beyondButton);
        sight->fit();
        fitOnScreen(&window);
        window.show();
        settle();

        QScrollArea *scroll = screenScrollArea(&window);
        QVERIFY(scroll);
        QVERIFY(shownWithin(&window, nearButton) && !shownWithin(&window, farButton));
        QVERIFY(!isOutOfSight(nearButton));
        QVERIFY(!isOutOfSight(farButton));
        QVERIFY(isOutOfSight(behindButton));
        QVERIFY(isOutOfSight(beyondButton));
        for (QScrollBar *bar : {scroll->horizontalScrollBar(), scroll->verticalScrollBar()})
            bar->setValue(bar->maximum());
        QVERIFY(!shownWithin(&window, nearButton) && shownWithin(&window, farButton));
        QVERIFY(!isOutOfSight(nearButton));
        QVERIFY(!isOutOfSight(farButton));
        QVERIFY(isOutOfSight(behindButton));
        QVERIFY(isOutOfSight(beyondButton));
    }

    // The value boxes of every panel whose values are scaled by its ranges
    // follow the ranges typed in: larger ranges give longer values, and the
    // boxes grow to show them whole. The boxes are sized once at opening (the
    // load sets the ranges before the first sizing), and once for the two
    // ranges set in one turn of the event loop.
    void valueBoxesFollowTheRanges_data()
    {
        // One panel of every family whose value boxes are scaled by its range
        // boxes: the panel, its voltage and current range boxes, and the
        // module's ranges (a range of 1 hands the scaling to the boxes; the
        // others differ from the range boxes' design texts, so a load that
        // puts the module's ranges in changes them before the first sizing).
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("voltage");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("voltageRange");
        QTest::addColumn<int>("currentRange");
        QTest::newRow("twelve-channel power") << QStringLiteral("DQAGI4A") << QStringLiteral("Text1") << QStringLiteral("Text2") << 400 << 20;
        QTest::newRow("three-phase") << QStringLiteral("DQABY3H") << QStringLiteral("Text1") << QStringLiteral("Text2") << 400 << 20;
        QTest::newRow("safety monitor") << QStringLiteral("DQAGA") << QStringLiteral("Text1") << QStringLiteral("Text2") << 400 << 20;
        QTest::newRow("collector") << QStringLiteral("DQAFI3") << QStringLiteral("Text1_0") << QStringLiteral("Text1_1") << 400 << 20;
        QTest::newRow("AC collector") << QStringLiteral("DQADE3") << QStringLiteral("Text1_0") << QStringLiteral("Text1_1") << 400 << 20;
        QTest::newRow("alarm") << QStringLiteral("DQABY8") << QStringLiteral("Text10") << QStringLiteral("Text11") << 400 << 20;
        QTest::newRow("alarm, voltage only") << QStringLiteral("DQAFI6") << QStringLiteral("Text1_0") << QString() << 400 << 20;
        QTest::newRow("four-channel DC power") << QStringLiteral("DQALI4") << QStringLiteral("Text1") << QStringLiteral("Text2") << 400 << 20;
        QTest::newRow("DC meter") << QStringLiteral("DQAKO") << QStringLiteral("Text1") << QStringLiteral("Text2") << 400 << 20;
        QTest::newRow("DC meter, high precision") << QStringLiteral("DQAKOH") << QStringLiteral("Text1") << QStringLiteral("Text2") << 400 << 20;
        QTest::newRow("single-phase meter") << QStringLiteral("DQADI") << QStringLiteral("Text1") << QStringLiteral("Text2") << 400 << 20;
        QTest::newRow("isolated DC") << QStringLiteral("DQAMA") << QStringLiteral("Text1") << QStringLiteral("Text2") << 400 << 20;
        QTest::newRow("isolated DC, reduced") << QStringLiteral("DQAMAD") << QStringLiteral("Text1") << QStringLiteral("Text2") << 400 << 20;
        QTest::newRow("16-channel DC") << QStringLiteral("DQAME") << QStringLiteral("Text1") << QStringLiteral("Text2") << 1 << 1;
        QTest::newRow("32-channel DC") << QStringLiteral("DQAKY1") << QStringLiteral("Text1") << QStringLiteral("Text9") << 400 << 20;
        QTest::newRow("DC frequency collector") << QStringLiteral("DQABE1") << QStringLiteral("Text1") << QString() << 400 << 20;
    }
    void valueBoxesFollowTheRanges()
    {
        QFETCH(QString, panel);
        QFETCH(QString, voltage);
        QFETCH(QString, current);
        QFETCH(int, voltageRange);
        QFETCH(int, currentRange);
        QString code;
        for (const DispatchRow &row : dispatchTable())
            if (row.panel == panel)
                code = row.codes.first();
        QVERIFY(!code.isEmpty());
        SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        sim::populateModule(fx.sim, 1, code, voltageRange, currentRange);
        const quint64 beforeOpen = rangeSizingRuns();
        QPointer<QWidget> w = openFromMainWindow(code, voltageRange, currentRange);
        QVERIFY(w);
        auto *p = qobject_cast<PanelBase *>(w.data());
        // Polls only by hand: a poll's read-back can set range boxes too (the
        // lists DQAKY1's values follow).
        p->Timer1->setInterval(0);
        QVERIFY(waitLoaded(p));
        QVERIFY(turnFor(p)); // what the load queued is done
        QCOMPARE(rangeSizingRuns() - beforeOpen, quint64(1));
        QMap<QLineEdit *, int> before;
        for (QLineEdit *box : w->findChildren<QLineEdit *>())
            if (box->objectName().startsWith(QStringLiteral("Text3_")))
                before.insert(box, box->width());
        // Ranges far above the module's (and the boxes' design ranges): the
        // scaled values get more digits.
        const quint64 beforeRanges = rangeSizingRuns();
        w->findChild<QLineEdit *>(voltage)->setText(QStringLiteral("65535"));
        if (!current.isEmpty())
            w->findChild<QLineEdit *>(current)->setText(QStringLiteral("9999"));
        const auto grown = [&] {
            QStringList names;
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                if (it.key()->width() > it.value())
                    names.append(it.key()->objectName());
            return names;
        };
        QTRY_VERIFY2(!grown().isEmpty(), "no value box grew with the ranges");
        QCOMPARE(rangeSizingRuns() - beforeRanges, quint64(1));
        QVERIFY(pollOnce(p));
        const QStringList cut = cutBoxes(w);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // A range typed key by key: each key sizes the value boxes once (on
    // DQAKY1 the key is copied into three more range boxes), the window widens
    // for the longer values, never beyond its screen, and it takes its width
    // at opening again once the digits are deleted. A window laid out by its
    // layout, and windows sized to their front frame (DQABY8's scrolls on the
    // small screen).
    void windowFollowsTheRanges_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("range");
        QTest::newRow("DQAGI4A, laid out") << QStringLiteral("QAGI4A") << QStringLiteral("Text1");
        QTest::newRow("DQAKY1, front frame") << QStringLiteral("QAKY21") << QStringLiteral("Text1");
        QTest::newRow("DQABY8, front frame") << QStringLiteral("QABY81") << QStringLiteral("Text10");
    }
    void windowFollowsTheRanges()
    {
        QFETCH(QString, code);
        QFETCH(QString, range);
        SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        sim::populateModule(fx.sim, 1, code, 250, 5);
        QPointer<QWidget> w = openFromMainWindow(code);
        QVERIFY(w);
        auto *p = qobject_cast<PanelBase *>(w.data());
        p->Timer1->setInterval(0); // no poll: its read-back can set range boxes too
        QVERIFY(waitLoaded(p));
        QVERIFY(turnFor(w));
        QLineEdit *box = w->findChild<QLineEdit *>(range);
        QVERIFY(box);
        const QString opened = box->text();
        const int openedWidth = w->width();
        const QRect area = w->screen()->availableGeometry();
        const auto onScreen = [&] { return area.contains(w->frameGeometry()); };
        box->setFocus();
        box->end(false);
        const QString typed = QStringLiteral("65535000");
        for (const QChar key : typed) {
            const quint64 runs = rangeSizingRuns();
            QTest::keyClick(box, key.toLatin1());
            QTRY_COMPARE(rangeSizingRuns(), runs + 1);
            QTRY_VERIFY2(onScreen(), qPrintable(describe(w->frameGeometry())));
        }
        QTRY_VERIFY2(w->width() > openedWidth, qPrintable(QString::number(w->width())));
        for (qsizetype i = 0; i < typed.size(); ++i)
            QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), opened);
        QTRY_COMPARE(w->width(), openedWidth);
        QTRY_VERIFY2(onScreen(), qPrintable(describe(w->frameGeometry())));
    }

    // A window whose contents scroll takes its natural size again when its
    // layout changes: a part hidden, it shrinks to what is left (no blank
    // space, no scroll bar where all fits); shown again, it grows back to the
    // screen's limit and scrolls.
    void wrappedWindowFollowsItsLayout()
    {
        QWidget w;
        auto *layout = new QVBoxLayout(&w);
        auto *kept = new QWidget;
        kept->setFixedSize(500, 400);
        auto *part = new QWidget; // with the rest, taller than either screen
        part->setFixedSize(500, 1200);
        layout->addWidget(kept);
        layout->addWidget(part);
        fitOnScreen(&w);
        w.show();
        QScrollArea *scroll = screenScrollArea(&w);
        QVERIFY(scroll);
        const QMargins frame = windowFrameMargins(&w);
        const int room = w.screen()->availableGeometry().height() - frame.top() - frame.bottom();
        QCOMPARE(w.height(), room);

        part->hide();
        const QSize natural = scroll->widget()->sizeHint();
        QVERIFY(natural.height() < 500);
        QTRY_COMPARE(w.size(), natural);
        QCOMPARE(wholeSize(&w), natural);
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
        QVERIFY(w.screen()->availableGeometry().contains(w.frameGeometry()));

        part->show();
        QTRY_COMPARE(w.height(), room);
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        QVERIFY(w.screen()->availableGeometry().contains(w.frameGeometry()));
    }

    // The main window and the shell's dialogs open centred on the screen,
    // wholly within it.
    void shellWindowsFit()
    {
        SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        sim::populateModule(fx.sim, 1, QStringLiteral("QAFI31"), 250, 5);
        frmComm::destroyInstance();
        frmComm *main = frmComm::instance();
        main->show();
        settle();
        QString problem = placeProblem(main);
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("main window: ") + problem));
        main->addModuleRow(1, QStringLiteral("QAFI31"), 250, 5);
        main->LV_ItemClick(main->LV->topLevelItem(0));
        const QStringList mainCut = cutBoxes(main);
        QVERIFY2(mainCut.isEmpty(), qPrintable(mainCut.join(QStringLiteral("; "))));

        const QList<QPair<const char *, std::function<void()>>> openers = {
            {"scan dialog", [] { showSearchDialog(); }},
            {"serial settings", [] { openProperDialog(); }},
            {"module settings", [] { openConfigDialog(); }},
            {"options", [] { openOptionsDialog(); }},
        };
        for (const auto &[name, open] : openers) {
            QList<QWidget *> before;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    before.append(w);
            open();
            settle();
            QWidget *opened = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && !before.contains(w))
                    opened = w;
            QVERIFY2(opened, name);
            problem = placeProblem(opened);
            QVERIFY2(problem.isEmpty(), qPrintable(QString::fromLatin1(name) + QStringLiteral(": ") + problem));
            const QStringList cut = cutBoxes(opened);
            QVERIFY2(cut.isEmpty(), qPrintable(QString::fromLatin1(name) + QStringLiteral(": ") + cut.join(QStringLiteral("; "))));
            opened->close();
            settle();
        }
        closeAllButMain();
        dropMainWindow();
    }
};

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
