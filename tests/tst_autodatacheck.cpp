// The automatic data check without a window of any panel: the point choice by
// ratio bands, the phase points, and whole runs on scripted register images
// (marks, colours, findings, the current report) for the base layout and the
// DC meters' widened one.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include "panels/common/autodatacheck.h"
#include "panels/common/decoding.h"
#include "panels/common/textcolour.h"

using namespace xw;

namespace {

// The controls of a panel carrying the check: range boxes, value boxes 0..40.
struct Bench {
    explicit Bench(AutoDataCheckControls::Lists lists = AutoDataCheckControls::Lists::Standard)
        : controls(lists, &window)
    {
        Text1.setText(QStringLiteral("250"));
        Text2.setText(QStringLiteral("10"));
        for (int i = 0; i <= 40; ++i)
            boxes.append(new QLineEdit(&window));
        target.box = [this](int i) { return i >= 0 && i < boxes.size() ? boxes[i] : nullptr; };
        target.Text1 = &Text1;
        target.Text2 = &Text2;
        target.useControls(controls);
        target.report = [this](const QString &line) { reports << line; };
        target.clock = [] { return QTime(12, 34, 56); };
        controls.preselect();
    }
    // Register image: reg -> word; the rest 0.
    void run(const QMap<int, int> &regs, const AutoCheckLayout &layout = AutoCheckLayout::base())
    {
        QStringList hex(1);
        for (int r = 0; r < 56; ++r) {
            const int w = regs.value(r, 0);
            hex << byteText(std::uint8_t(w >> 8)) << byteText(std::uint8_t(w & 0xFF));
        }
        AutoDataCheck(layout, hex, target);
    }
    QString text(int i) const { return boxes[i]->text(); }
    bool red(int i) const { return textColour(boxes[i]) == QColor(Qt::red); }
    QString findings() const { return controls.Text5->toPlainText(); }

    QWidget window;
    QLineEdit Text1, Text2;
    QList<QLineEdit *> boxes;
    AutoDataCheckControls controls;
    AutoCheckTarget target;
    QStringList reports;
};

// Voltages 250 V, currents 10 A, phase 0 degrees, frequency 50: every value on
// its point with the ranges 250 and 10.
QMap<int, int> goodImage()
{
    return {{0, 10000}, {1, 10000}, {2, 10000}, {3, 10000}, {4, 10000}, {5, 10000},
            {6, 10000}, {7, 0},     {8, 10000}, {9, 50000}, {14, 10000}, {15, 10000}, {16, 10000}};
}

} // namespace

class TestAutoDataCheck : public QObject {
    Q_OBJECT

private slots:
    void voltagePoint_data();
    void voltagePoint();
    void currentPoint_data();
    void currentPoint();
    void phasePoints_data();
    void phasePoints();
    void allInTolerance();
    void findingsInOrder();
    void toleranceBounds();
    void noPhasePointMarksPowerFactor();
    void frequencyJudgedOnlyWithVoltage();
    void dcMeterLayout();
    void emptyListsMeanNoPoint();
    void checkBoxSwitchesFrames();
    void boundedLines();
};

void TestAutoDataCheck::voltagePoint_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("item");
    const QStringList &v = voltagePointItems();
    QTest::newRow("0.5") << 0.5 << v[1];
    QTest::newRow("0.3") << 0.3 << v[3];
    QTest::newRow("1.0") << 1.0 << v[0];
    QTest::newRow("1.9") << 1.9 << v[0];
    QTest::newRow("0.95") << 0.95 << v[0];
    QTest::newRow("2.2") << 2.2 << v[3];
    QTest::newRow("0.1") << 0.1 << v[2];
    QTest::newRow("0.6") << 0.6 << v[3];
    QTest::newRow("tiny ratio in exponent form") << 1e-5 << v[3];
    QTest::newRow("0.1 by rounding") << 0.09999999999999999 << v[2];
}

void TestAutoDataCheck::voltagePoint()
{
    QFETCH(double, ratio);
    QFETCH(QString, item);
    QCOMPARE(voltagePointItems()[voltagePointItem(ratio)], item);
}

void TestAutoDataCheck::currentPoint_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("item");
    const QStringList &c = currentPointItems();
    QTest::newRow("0.7") << 0.7 << c[1];
    QTest::newRow("0.725") << 0.725 << c[1];
    QTest::newRow("0.9") << 0.9 << c[6];
    QTest::newRow("0.98") << 0.98 << c[0];
    QTest::newRow("0.05") << 0.05 << c[5];
    QTest::newRow("0.1") << 0.1 << c[4];
    QTest::newRow("0.135") << 0.135 << c[6];
    QTest::newRow("0.5") << 0.5 << c[2];
    QTest::newRow("0.2") << 0.2 << c[3];
    QTest::newRow("1.5") << 1.5 << c[0];
    QTest::newRow("2") << 2.0 << c[6];
    QTest::newRow("tiny ratio in exponent form") << 1e-7 << c[6];
}

void TestAutoDataCheck::currentPoint()
{
    QFETCH(double, ratio);
    QFETCH(QString, item);
    QCOMPARE(currentPointItems()[currentPointItem(ratio)], item);
}

void TestAutoDataCheck::phasePoints_data()
{
    QTest::addColumn<QString>("pf");
    QTest::addColumn<bool>("reactiveNegative");
    QTest::addColumn<int>("item"); // -1: no point
    QTest::newRow("+1.0000") << "+1.0000" << false << 0;
    QTest::newRow("+0.8660") << "+0.8660" << false << 1;
    QTest::newRow("+0.7071 Q+") << "+0.7071" << false << 2;
    QTest::newRow("+0.7071 Q-") << "+0.7071" << true << 6;
    QTest::newRow("-0.7071 Q+") << "-0.7071" << false << 4;
    QTest::newRow("-0.7071 Q-") << "-0.7071" << true << 5;
    QTest::newRow("+0.5000") << "+0.5000" << false << 3;
    QTest::newRow("+0.6000") << "+0.6000" << false << -1;
    QTest::newRow("-0.5000") << "-0.5000" << false << -1;
    QTest::newRow("-0.9000") << "-0.9000" << true << -1;
}

void TestAutoDataCheck::phasePoints()
{
    QFETCH(QString, pf);
    QFETCH(bool, reactiveNegative);
    QFETCH(int, item);
    const auto got = phasePointItem(pf, reactiveNegative);
    QCOMPARE(got.value_or(-1), item);
}

void TestAutoDataCheck::allInTolerance()
{
    Bench b;
    b.run(goodImage());
    QCOMPARE(b.text(1), QStringLiteral("250"));
    QCOMPARE(b.text(2), QStringLiteral("10"));
    QCOMPARE(b.text(7), QStringLiteral("+7500.0000"));
    QCOMPARE(b.text(8), QStringLiteral("+0.0000"));
    QCOMPARE(b.text(9), QStringLiteral("+1"));
    QCOMPARE(b.text(10), QStringLiteral("50"));
    QCOMPARE(b.text(12), QStringLiteral("+2500.0000"));
    QCOMPARE(b.controls.ComVolt->currentText(), QStringLiteral("100"));
    QCOMPARE(b.controls.ComCurren->currentText(), QStringLiteral("100"));
    QCOMPARE(b.controls.Comphase->currentText(), QStringLiteral("0 "));
    QCOMPARE(b.findings(), QString());
    QVERIFY(b.controls.Text5->isHidden());
    QVERIFY(b.reports.isEmpty());
    for (int i = 1; i <= 14; ++i)
        QVERIFY2(!b.red(i), qPrintable(QString::number(i)));
}

// Voltages A and C, current B and the active power out: the findings in their
// order, the marks and colours, the report with the time of day.
void TestAutoDataCheck::findingsInOrder()
{
    Bench b;
    QMap<int, int> img = goodImage();
    img[0] = 9000; // 225 V
    img[4] = 9500; // 237.5 V
    img[3] = 9900; // 9.9 A
    img[6] = 9000; // 6750 W
    b.run(img);
    QCOMPARE(b.findings(), QStringLiteral("A相 C相电压超标 B相电流超标 有功功率超标"));
    QVERIFY(!b.controls.Text5->isHidden());
    QCOMPARE(b.text(1), QStringLiteral("225超标"));
    QCOMPARE(b.text(3), QStringLiteral("250"));
    QCOMPARE(b.text(5), QStringLiteral("237.5超标"));
    QCOMPARE(b.text(4), QStringLiteral("9.9超标"));
    QCOMPARE(b.text(7), QStringLiteral("+6750.0000超标"));
    QVERIFY(b.red(1) && b.red(5) && b.red(4) && b.red(7));
    QVERIFY(!b.red(3) && !b.red(2));
    QCOMPARE(b.reports, QStringList{QStringLiteral("12:34:56 A:10 B:9.9超标 C:10")});

    // Back in tolerance: texts rewritten without the mark, the colour stays.
    b.run(goodImage());
    QCOMPARE(b.text(1), QStringLiteral("250"));
    QVERIFY(b.red(1));
}

// A value exactly on a tolerance bound is in; just beyond it is out.
void TestAutoDataCheck::toleranceBounds()
{
    Bench b;
    QMap<int, int> img = goodImage();
    img[0] = 9984; // 249.6
    img[2] = 10016; // 250.4
    img[4] = 9983; // 249.575
    b.run(img);
    QCOMPARE(b.text(1), QStringLiteral("249.6"));
    QCOMPARE(b.text(3), QStringLiteral("250.4"));
    QCOMPARE(b.text(5), QStringLiteral("249.575超标"));
    QCOMPARE(b.findings(), QStringLiteral(" C相电压超标"));
}

// No phase point: C = D = 0, so every power factor but 0 is out.
void TestAutoDataCheck::noPhasePointMarksPowerFactor()
{
    Bench b;
    QMap<int, int> img = goodImage();
    img[8] = 6000; // +0.6
    img[6] = 0;
    img[14] = img[15] = img[16] = 0;
    b.run(img);
    QCOMPARE(b.text(9), QStringLiteral("+0.6超标"));
    QVERIFY(b.red(9));
    QCOMPARE(b.controls.Comphase->currentText(), QStringLiteral("0 ")); // keeps its selection
    QCOMPARE(b.findings(), QStringLiteral(" 功率因数超标"));
}

void TestAutoDataCheck::frequencyJudgedOnlyWithVoltage()
{
    Bench b;
    QMap<int, int> img = goodImage();
    img[9] = 48999;
    b.run(img);
    QCOMPARE(b.text(10), QStringLiteral("48.999不正常"));
    QVERIFY(b.red(10));

    Bench z;
    img[0] = 0; // voltage A shows "0": the frequency is not judged
    z.run(img);
    QCOMPARE(z.text(10), QStringLiteral("48.999"));
    QVERIFY(!z.red(10));

    Bench e;
    img = goodImage();
    img[9] = 61000;
    e.run(img);
    QCOMPARE(e.text(10), QStringLiteral("61"));
}

// The DC meters: voltage boxes 1 to 12 (only 1, 3, 5 marked), current boxes 9
// to 16 (none marked), power boxes 17 to 24 (each marked).
void TestAutoDataCheck::dcMeterLayout()
{
    Bench b;
    QMap<int, int> img;
    for (int r = 0; r < 24; ++r)
        img[r] = 10000;
    img[1] = 9000;   // box 2: a voltage, out but unmarked
    img[9] = 9000;   // box 10: a current, out but unmarked
    img[18] = 9000;  // box 19: a power, marked
    img[7] = 0;
    img[8] = 10000;
    img[14] = img[15] = img[16] = 10000;
    img[9] = 9000;
    b.run(img, AutoCheckLayout::dcMeter());
    QVERIFY(b.findings().startsWith(QStringLiteral("电压超标电流超标")));
    QVERIFY(b.findings().contains(QStringLiteral(" 有功功率超标")));
    QCOMPARE(b.text(2), QStringLiteral("225"));
    QVERIFY(!b.red(2));
    QCOMPARE(b.text(19), QStringLiteral("+6750.0000超标"));
    QVERIFY(b.red(19));
    QCOMPARE(b.text(17), QStringLiteral("+7500.0000"));
    QCOMPARE(b.reports.size(), 1);
    // The report names boxes 2, 4 and 6, which hold voltages on this layout.
    QCOMPARE(b.reports.first(), QStringLiteral("12:34:56 A:225 B:250 C:250"));
}

// DQALU3H: the lists have no items; the load selects nothing, the check finds
// no item to select and treats it as no point; nothing fails.
void TestAutoDataCheck::emptyListsMeanNoPoint()
{
    Bench b(AutoDataCheckControls::Lists::Empty);
    QCOMPARE(b.controls.ComVolt->currentIndex(), -1);
    b.run(goodImage(), AutoCheckLayout::dcMeter());
    QCOMPARE(b.controls.ComVolt->currentIndex(), -1);
    QCOMPARE(b.controls.Comphase->currentIndex(), -1);
    QCOMPARE(b.text(1), QStringLiteral("250超标")); // expected 0 with no point
    QVERIFY(b.text(9).startsWith(QStringLiteral("+1"))); // no phase point: marked
    QVERIFY(b.red(9));
}

void TestAutoDataCheck::checkBoxSwitchesFrames()
{
    Bench b;
    QVERIFY(!b.controls.Fravolt->isEnabled());
    b.controls.CheAutodata->setChecked(true);
    QVERIFY(b.controls.Fravolt->isEnabled() && b.controls.Fraline->isEnabled() && b.controls.Fraphase->isEnabled());
    b.controls.CheAutodata->setChecked(false);
    QVERIFY(!b.controls.Fraline->isEnabled());
    QCOMPARE(b.controls.ComCurren->currentText(), QStringLiteral("0"));
    QCOMPARE(b.controls.ComVolt->currentText(), QStringLiteral("0 "));
    QCOMPARE(b.controls.Comphase->currentText(), QStringLiteral("0 "));
}

void TestAutoDataCheck::boundedLines()
{
    QPlainTextEdit box;
    for (int i = 1; i <= 2005; ++i)
        appendBoundedLine(&box, QString::number(i), 2000);
    const QStringList lines = box.toPlainText().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2000);
    QCOMPARE(lines.first(), QStringLiteral("6"));
    QCOMPARE(lines.last(), QStringLiteral("2005"));
}

QTEST_MAIN(TestAutoDataCheck)
#include "tst_autodatacheck.moc"
