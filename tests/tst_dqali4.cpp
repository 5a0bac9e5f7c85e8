// DQALI4 against the module simulator: its two-block poll and decoding, the
// range write with its label, the energy clear, and the port button with the
// read by hand and the read option following the real port state.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "bus/bus.h"
#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/numbers.h"
#include "panels/common/portguard.h"
#include "panels/power12/dqali4.h"
#include "platform/paneltimer.h"
#include "support/panelbench.h"

using namespace xw;
using xw::sim::Fault;

using test::frameText;

class TestDqali4 : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout();
    void pollDecodes();
    void shortReplyKeepsValuesAndRecomputesEnergies();
    void rangeWrite_data();
    void rangeWrite();
    void rangeWriteRefused();
    void portToggleKeepsPanelConsistent();
    void commandsOnClosedPort();
    void energyClear();

private:
    DcMeter4Panel *open() { return bench.open(new DcMeter4Panel); }
    test::PanelBench bench;
};

void TestDqali4::init()
{
    QVERIFY2(bench.start(250, 10), qPrintable(bench.fx->error()));
}

void TestDqali4::cleanup()
{
    bench.finish();
}

// The frame "读数据与调试" is empty and disabled; the read/settings pair works
// beside it. The debug frame is disabled as a whole and holds the entry
// boxes, the manual box and the calibration buttons of the DC power meters,
// all greyed.
void TestDqali4::layout()
{
    DcMeter4Panel *p = open();
    QVERIFY(p->Frame1);
    QCOMPARE(p->Frame1->title(), QStringLiteral("读数据与调试"));
    QVERIFY(!p->Frame1->isEnabled());
    QVERIFY(p->Frame1->isVisible());
    QVERIFY(p->Frame1->findChildren<QWidget *>().isEmpty());
    for (QWidget *w : {static_cast<QWidget *>(p->Option2), static_cast<QWidget *>(p->Option1),
                       static_cast<QWidget *>(p->Command11), static_cast<QWidget *>(p->Command12)}) {
        QVERIFY2(!p->Frame1->isAncestorOf(w), qPrintable(w->objectName()));
        QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
    }
    QCOMPARE(p->Option2->text(), QStringLiteral("开始读数,停止设置"));
    QVERIFY(p->Option2->isChecked() && p->Option2->isEnabled() && p->Option1->isEnabled());
    p->Option1->click();
    QVERIFY(p->Option1->isChecked() && !p->Option2->isChecked());
    QVERIFY(!p->Timer1->isEnabled());
    QVERIFY(p->Command11->isEnabled() && p->Command12->isEnabled());
    p->Option2->click();
    QVERIFY(p->Timer1->isEnabled() && !p->Command12->isEnabled());

    QVERIFY(!p->Frame3->isEnabled());
    QCOMPARE(p->checkoutsendtxt->text(), QStringLiteral("6C"));
    QCOMPARE(p->Txt_Phase->text(), QStringLiteral("0"));
    QCOMPARE(p->Check_Phase->text(), QStringLiteral("相位手动"));
    const QList<QPair<QWidget *, QString>> greyed = {
        {p->checkoutsendtxt, QString()},   {p->Txt_Phase, QString()},
        {p->Check_Phase, QString()},       {p->comi, QStringLiteral("零点调试1")},
        {p->Comv, QStringLiteral("零点调试2")}, {p->comzbzj, QStringLiteral("额定值校正1")},
        {p->Command10, QStringLiteral("额定值校正2")}, {p->Comfzjz, QStringLiteral("单路校正")},
        {p->Command7, QStringLiteral("置初始相位值")}, {p->ComPhaseAngle, QStringLiteral("相位调试")},
        {p->Command2, QStringLiteral("清空显示")}, {p->Command6, QStringLiteral("清除计数")}};
    for (const auto &[w, caption] : greyed) {
        QVERIFY2(p->Frame3->isAncestorOf(w), qPrintable(w->objectName()));
        QVERIFY2(!w->isEnabled() && w->isVisible(), qPrintable(w->objectName()));
        if (auto *b = qobject_cast<QPushButton *>(w))
            QCOMPARE(b->text(), caption);
    }
    // Clicks on the greyed buttons send nothing.
    for (QPushButton *b : {p->comi, p->Comv, p->comzbzj, p->Command10, p->Comfzjz, p->Command7, p->ComPhaseAngle})
        b->click();
    QVERIFY(bench.fx->sim.requests().isEmpty());
}

void TestDqali4::pollDecodes()
{
    QList<std::uint16_t> regs(64, 0);
    regs[0] = 0x8001;
    regs[1] = 0x1234;
    regs[4] = 0x03E8;
    regs[8] = 0x1234;
    regs[12] = 0x0001;
    regs[13] = 0x0000;
    regs[56] = 0xFFFF;
    regs[60] = 0x03E8;
    bench.fx->sim.setRegisters(1, 0, regs);
    DcMeter4Panel *p = open();
    QCOMPARE(p->windowTitle(), QStringLiteral("XW-QALI4/QALI1/QALI2 4路单相直流功率产品测试－Tarvex"));
    QCOMPARE(p->Text1->text(), QStringLiteral("250"));
    QCOMPARE(p->Label4->text(), QStringLiteral(" "));

    p->Timer1->fire();
    QCOMPARE(bench.fx->requestsHex(), (QStringList{frameText("01 03 00 00 00 38"), frameText("01 03 00 38 00 08")}));
    QCOMPARE(p->Text3[0]->text(), QStringLiteral("-819.1750"));
    QCOMPARE(p->Text3[1]->text(), QStringLiteral("+116.5000"));
    QCOMPARE(p->Text3[4]->text(), QStringLiteral("+1.0000"));
    QCOMPARE(p->Text3[8]->text(), QStringLiteral("+1165.0000"));
    QCOMPARE(p->Text3[12]->text(), QStringLiteral("45.5111"));
    QCOMPARE(p->Text3[13]->text(), QStringLiteral("0.0000"));
    QCOMPARE(p->Text3[20]->text(), QStringLiteral("-0.0250"));
    QCOMPARE(p->Text3[24]->text(), QStringLiteral("+1.0000"));
    QCOMPARE(p->LabTX->text(), QStringLiteral("2"));
    QCOMPARE(p->LabErr->text(), QStringLiteral("0"));
    QCOMPARE(p->debugText(), QString());
}

// A short first-block reply after a good one leaves V, I and P and recomputes
// the energies from the earlier reply with the range boxes as they are now; a
// silent second block counts its own failure.
void TestDqali4::shortReplyKeepsValuesAndRecomputesEnergies()
{
    QList<std::uint16_t> regs(64, 0);
    regs[0] = 0x1234;
    regs[12] = 0x0001;
    bench.fx->sim.setRegisters(1, 0, regs);
    DcMeter4Panel *p = open();
    p->Timer1->fire();
    QCOMPARE(p->Text3[0]->text(), QStringLiteral("+116.5000"));

    bench.fx->sim.setRegister(1, 0, 0x0001);
    bench.fx->sim.setRegister(1, 12, 0x0002);
    p->Text1->setText(QStringLiteral("500"));
    bench.fx->sim.pushFault(Fault::shortReply(116));
    // The short first block waits out its 3 s limit on a fast clock; the good
    // second block has its 0.3 s in full, which a busy machine can meet.
    Bus::instance().setTimeScale(0.05);
    {
        QObject scope;
        int writes = 0;
        QObject::connect(&Bus::instance(), &Bus::wrote, &scope, [&writes] {
            if (++writes == 2)
                Bus::instance().setTimeScale(1.0);
        });
        p->Timer1->fire();
    }
    Bus::instance().setTimeScale(0.05);
    QCOMPARE(p->Text3[0]->text(), QStringLiteral("+116.5000"));
    QCOMPARE(p->Text3[12]->text(), QStringLiteral("91.0222"));
    QCOMPARE(p->LabErr->text(), QStringLiteral("1"));
    QCOMPARE(p->LabTX->text(), QStringLiteral("3"));

    bench.fx->sim.pushFault(Fault::longReply(1));
    bench.fx->sim.pushFault(Fault::silence());
    p->Timer1->fire();
    Bus::instance().setTimeScale(1.0);
    QCOMPARE(p->Text3[12]->text(), QStringLiteral("91.0222")); // a long reply stores nothing
    QCOMPARE(p->LabErr->text(), QStringLiteral("3"));
    QCOMPARE(p->debugText(), QStringLiteral("Error! 通讯错误 "));
}

void TestDqali4::rangeWrite_data()
{
    QTest::addColumn<int>("fault"); // 0 none, 1 seven bytes, 2 silence
    QTest::addColumn<QString>("label");
    QTest::newRow("8 bytes") << 0 << "写入成功";
    QTest::newRow("7 bytes") << 1 << "写入失败";
    QTest::newRow("none") << 2 << "写入失败";
}

void TestDqali4::rangeWrite()
{
    QFETCH(int, fault);
    QFETCH(QString, label);
    M1().Voltage = 100;
    M1().Current = 5;
    DcMeter4Panel *p = open();
    p->Text1->setText(QStringLiteral("250"));
    p->Text2->setText(QStringLiteral("10"));
    p->setDebugText(QStringLiteral("old"));
    if (fault == 1)
        bench.fx->sim.pushFault(Fault::shortReply(7));
    else if (fault == 2)
        bench.fx->sim.pushFault(Fault::silence());
    Bus::instance().setTimeScale(0.05);
    p->Command8->click();
    Bus::instance().setTimeScale(1.0);
    QCOMPARE(bench.fx->requestsHex(), QStringList{frameText("01 10 00 53 00 02 04 00 FA 00 0A")});
    QCOMPARE(p->Label4->text(), label);
    QCOMPARE(p->Labfhzj->text(), QString::number(fault == 0 ? 8 : (fault == 1 ? 7 : 0)));
    QCOMPARE(p->debugText(), QString());
    QCOMPARE(M1().Voltage, std::uint16_t(100));
    QCOMPARE(M1().Current, std::uint16_t(5));
    QVERIFY(p->Timer1->isEnabled());
    QVERIFY(bench.fx->dialogs->shown.isEmpty());
}

void TestDqali4::rangeWriteRefused()
{
    DcMeter4Panel *p = open();
    // Settings mode: the poll stays stopped after a refusal as after a write.
    p->Option1->setChecked(true);
    QVERIFY(!p->Timer1->isEnabled());
    const QStringList bad = {"70000", "-1", "abc", ""};
    for (const QString &v : bad) {
        p->Text1->setText(v);
        p->Command8->click();
    }
    QVERIFY(bench.fx->sim.requests().isEmpty());
    QCOMPARE(bench.fx->dialogs->shown.size(), bad.size());
    QCOMPARE(bench.fx->dialogs->shown.first().text, QStringLiteral("数据超范围，应小于65536!"));
    QCOMPARE(bench.fx->dialogs->shown.first().title, QStringLiteral("失败!"));
    QCOMPARE(p->Label4->text(), QStringLiteral(" "));

    p->Text1->setText(QStringLiteral("250"));
    p->Command8->click();
    QCOMPARE(p->Label4->text(), QStringLiteral("写入成功"));
    QVERIFY(!p->Timer1->isEnabled()); // the poll state it found
}

void TestDqali4::portToggleKeepsPanelConsistent()
{
    DcMeter4Panel *p = open();
    QVERIFY(!p->Command11->isEnabled());
    QVERIFY(!p->Command12->isEnabled());
    p->Option1->setChecked(true); // settings mode
    QVERIFY(p->Command11->isEnabled());
    QVERIFY(p->Command12->isEnabled());
    QCOMPARE(p->Command11->text(), QStringLiteral("关闭串口"));

    p->Command11->click();
    QVERIFY(!Bus::instance().port().portOpen());
    QCOMPARE(p->Command11->text(), QStringLiteral("打开串口"));
    QVERIFY(!p->Command12->isEnabled());
    QVERIFY(!p->Option2->isEnabled());

    p->Command11->click();
    QVERIFY(Bus::instance().port().portOpen());
    QCOMPARE(p->Command11->text(), QStringLiteral("关闭串口"));
    QVERIFY(p->Command12->isEnabled());
    QVERIFY(p->Option2->isEnabled());

    // The read by hand: one read of both blocks.
    p->Command12->click();
    QCOMPARE(bench.fx->sim.requests().size(), 2);
    QCOMPARE(p->LabTX->text(), QStringLiteral("2"));

    p->Option2->setChecked(true);
    QVERIFY(p->Timer1->isEnabled());
    QVERIFY(!p->Command11->isEnabled() && !p->Command12->isEnabled());
}

// With the port closed, the range write and the energy clear send nothing and
// say so; they then open the port, and the panel follows.
void TestDqali4::commandsOnClosedPort()
{
    DcMeter4Panel *p = open();
    p->Option1->setChecked(true);
    p->Command11->click();
    QVERIFY(!Bus::instance().port().portOpen());

    p->Command8->click();
    QVERIFY(bench.fx->sim.requests().isEmpty());
    QCOMPARE(p->debugText(), kPortClosedText);
    QVERIFY(Bus::instance().port().portOpen());
    QCOMPARE(p->Command11->text(), QStringLiteral("关闭串口"));
    QVERIFY(p->Command12->isEnabled() && p->Option2->isEnabled());

    p->Command11->click();
    p->Command4->click();
    QVERIFY(bench.fx->sim.requests().isEmpty());
    QCOMPARE(p->debugText(), kPortClosedText);
    QCOMPARE(p->Command11->text(), QStringLiteral("关闭串口"));
}

void TestDqali4::energyClear()
{
    DcMeter4Panel *p = open();
    p->Command4->click();
    QCOMPARE(bench.fx->requestsHex(), QStringList{frameText("01 10 00 E0 00 01 02 00 00")});
    QCOMPARE(p->debugText(), hexDump(rawFrame(test::hexBytes("01 10 00 E0 00 01"))));
    QCOMPARE(p->Labfhzj->text(), QStringLiteral("8"));
    QVERIFY(p->Timer1->isEnabled());
}

QTEST_MAIN(TestDqali4)
#include "tst_dqali4.moc"
