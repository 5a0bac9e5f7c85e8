// The harmonic AC collectors (DQAFI3F read only, DQAFA1 with its debug mode)
// against the module simulator: poll frames, the harmonic, phase-sequence and
// frequency texts, the harmonic block's failure, DQAFA1's commands and
// DQAFI3F's greyed controls.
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
#include "panels/collector/accollector.h"
#include "panels/common/calkit.h"
#include "panels/common/panelregistry.h"
#include "platform/paneltimer.h"
#include "bus/module1.h"
#include "support/acfixture.h"
#include "support/replies.h"
#include "support/simfixture.h"

using namespace xw;
using xw::sim::Fault;

Q_DECLARE_METATYPE(xw::AcPanel)

namespace {

// Registers 0-31 and the harmonic block of a scripted module.
void scriptModule(sim::Simulator &sim)
{
    // The 32 registers from address 0 are read by the first poll frame (count 0x20), and any not
    // set here stay 0. On DQAFI3F, box n of Text3 shows register n-1, so a[1] = 0 appears as "0"
    // in box 2.
    QList<std::uint16_t> a(32, 0);
    // With the top bit dropped, 0x8FFF becomes 0x0FFF = 4095. DQAFI3F shows 4095 at range 10000,
    // and DQAFA1 shows 4095 / 10000 × 220 = 90.09.
    a[0] = 0x8FFF;  // input 1: top bit dropped
    a[7] = 0x1388;  // input 8
    a[8] = 0x03E8;  // input 9
    a[12] = 0x2710; // input 13
    // 0x1111 = 4369; at range 220 this gives 4369 / 10000 × 220 = 96.118 in DQAFI3F's box 17.
    a[16] = 0x1111; // input 17 (not shown on the 16-input panel)
    a[24] = 0x1388; // AD1 50 Hz
    a[25] = 0x1389; // AD2
    a[26] = 0x0FA0; // AD3
    a[27] = 0x1770; // AD4
    a[28] = 0x0001; // phase sequence AD1
    a[29] = 0x0002;
    a[30] = 0x0000;
    a[31] = 0x1234;
    sim.setRegisters(1, 0, a);
    // The 24 registers from 0x023C are the second poll frame's read (count 0x18). They land in
    // boxes 33 to 56, each shown as its value / 100, so 0x0999 = 2457 gives "24.57" in box 49.
    QList<std::uint16_t> h(24, 0);
    h[0] = 0x01F4;  // 5
    h[1] = 0x0001;  // 0.01
    h[2] = 0x0000;  // 0
    h[3] = 0x04D2;  // 12.34
    h[15] = 0x2710; // 100
    h[16] = 0x0999;
    h[23] = 0xFFFF; // 655.35
    sim.setRegisters(1, 0x023C, h);
}

using Map = QList<std::pair<int, QString>>;

} // namespace

using xw::test::counting;
using xw::test::dumpBefore;

// Each test gets its own simulator fixture from init and its own panel from open. cleanup tears
// both down, so no state carries from one test to the next.
class TestHarmonic : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pollFrames_data();
    void pollFrames();
    void valuesDQAFI3F();
    void valuesDQAFA1();
    void failedBlock_data();
    void failedBlock();
    void greyedDQAFI3F();
    void modeSwitchDQAFA1();
    void ratedDumpDQAFA1();
    void channelButtonsDQAFA1();
    void registered();

private:
    AcCollector *open(AcPanel which);
    std::unique_ptr<test::SimFixture> fx;
    // QPointer goes null if the panel is destroyed elsewhere, so cleanup's delete acts on null
    // rather than on a freed panel. That delete is also harmless when a test never opened one.
    QPointer<AcCollector> panel;
};

void TestHarmonic::init()
{
    fx = std::make_unique<test::SimFixture>();
    QVERIFY2(test::startAcModule(*fx), qPrintable(fx->error()));
}

// The panel is deleted before the AC module and fixture are ended.
void TestHarmonic::cleanup()
{
    delete panel.data();
    test::endAcModule();
    fx.reset();
}

AcCollector *TestHarmonic::open(AcPanel which)
{
    panel = test::openAcCollector(which);
    return panel;
}

void TestHarmonic::pollFrames_data()
{
    QTest::addColumn<AcPanel>("which");
    QTest::newRow("DQAFI3F") << AcPanel::DQAFI3F;
    QTest::newRow("DQAFA1") << AcPanel::DQAFA1;
}

// One tick sends both reads, the input block and then the harmonic block, and LabTX counts 2.
void TestHarmonic::pollFrames()
{
    QFETCH(AcPanel, which);
    open(which);
    panel->Timer1->fire();
    QCOMPARE(fx->requestsHex(), (QStringList{"01 03 00 00 00 20 44 12", "01 03 02 3C 00 18 84 74"}));
    QCOMPARE(panel->LabTX->text(), QStringLiteral("2"));
    const auto log = fx->sim.log();
    // The log's microsecond stamps show that the second request went out at least 50 ms after the
    // first.
    QVERIFY(log.at(1).atUs - log.at(0).atUs >= 50000);
}

void TestHarmonic::valuesDQAFI3F()
{
    scriptModule(fx->sim);
    open(AcPanel::DQAFI3F);
    // The range boxes are not taken from the scanned module.
    QCOMPARE(panel->Text1[0]->text(), QStringLiteral("10000"));
    QCOMPARE(panel->Text1[1]->text(), QStringLiteral("10000"));
    // With the second range set to 220, register 12's raw 10000 shows as 220 in box 13, while
    // inputs 1-12 still use 10000 (5000 stays "5000" in box 8).
    panel->Text1[1]->setText(QStringLiteral("220"));
    panel->Timer1->fire();
    // Frequencies are raw / 100: 0x1388 = 5000 gives "50", 0x1389 gives "50.01". Phase sequences
    // and register 31 show raw, so 0x1234 gives "4660".
    const Map expected = {
        {1, "4095"}, {2, "0"}, {8, "5000"}, {9, "1000"}, {12, "0"}, {13, "220"}, {17, "96.118"},
        {25, "50"}, {26, "50.01"}, {27, "40"}, {28, "60"},
        {29, "1"}, {30, "2"}, {31, "0"}, {32, "4660"},
        {33, "5"}, {34, "0.01"}, {35, "0"}, {36, "12.34"}, {48, "100"}, {49, "24.57"}, {56, "655.35"},
    };
    for (const auto &[box, text] : expected)
        QVERIFY2(panel->Text3[box]->text() == text,
                 qPrintable(QStringLiteral("Text3(%1) = %2, not %3").arg(box).arg(panel->Text3[box]->text(), text)));
    QCOMPARE(panel->Label3[0]->text(), QStringLiteral("1-12路量程:"));
    QCOMPARE(panel->Label3[1]->text(), QStringLiteral("13-24路量程:"));
    QCOMPARE(panel->Label4->text(), QStringLiteral("以上测量的谐波为每个通道的谐波总含量"));
    // Box 0 is visible here but hidden on DQAFA1.
    QVERIFY(!panel->Text3[0]->isHidden());
}

void TestHarmonic::valuesDQAFA1()
{
    scriptModule(fx->sim);
    open(AcPanel::DQAFA1);
    QCOMPARE(panel->windowTitle(), QStringLiteral("XW-QAFA2A 16路交流产品测试窗口"));
    QCOMPARE(panel->Text1[0]->text(), QStringLiteral("220"));
    QCOMPARE(panel->Text1[1]->text(), QStringLiteral("5"));
    panel->Timer1->fire();
    // Inputs 1-8 scale by Text1[0] = 220 and inputs 9-16 by Text1[1] = 5. So 5000 gives 110 in box
    // 8, 1000 gives 0.5 in box 9, and 10000 gives 5 in box 13.
    const Map expected = {
        {1, "90.09"}, {8, "110"}, {9, "0.5"}, {13, "5"}, {16, "0"},
        {25, "50"}, {26, "50.01"}, {27, "40"},
        {33, "5"}, {34, "0.01"}, {35, "0"}, {36, "12.34"}, {48, "100"},
    };
    for (const auto &[box, text] : expected)
        QVERIFY2(panel->Text3[box]->text() == text,
                 qPrintable(QStringLiteral("Text3(%1) = %2, not %3").arg(box).arg(panel->Text3[box]->text(), text)));
    // Inputs 17-24, AD4, the phase sequences and harmonics 17-24 have no boxes.
    for (int box : {17, 24, 28, 29, 32, 49, 56})
        QVERIFY2(!panel->findChild<QLineEdit *>(QStringLiteral("Text3_%1").arg(box)), qPrintable(QString::number(box)));
    // DQAFA1 shows the same Text3 numbering but hides box 0.
    QVERIFY(panel->Text3[0]->isHidden());
    QCOMPARE(panel->Label3[0]->text(), QStringLiteral("1-8路量程:"));
    QCOMPARE(panel->Label3[1]->text(), QStringLiteral("9-16路量程:"));
}

void TestHarmonic::failedBlock_data()
{
    QTest::addColumn<AcPanel>("which");
    QTest::addColumn<bool>("harmonicFails");
    QTest::addColumn<QString>("text4");
    const QString a = QStringLiteral("Error! 通讯错误 ");
    const QString h = QStringLiteral("Error! 谐波读取通讯错误 ");
    QTest::newRow("DQAFI3F harmonics") << AcPanel::DQAFI3F << true << h;
    QTest::newRow("DQAFI3F inputs") << AcPanel::DQAFI3F << false << a;
    QTest::newRow("DQAFA1 harmonics") << AcPanel::DQAFA1 << true << h;
}

// The first tick reads everything normally. The registers are then changed, so the second tick
// shows which block was taken up and which kept its old text.
void TestHarmonic::failedBlock()
{
    QFETCH(AcPanel, which);
    QFETCH(bool, harmonicFails);
    QFETCH(QString, text4);
    scriptModule(fx->sim);
    open(which);
    panel->Timer1->fire();
    QCOMPARE(panel->Text3[33]->text(), QStringLiteral("5"));
    QCOMPARE(panel->Text3[25]->text(), QStringLiteral("50"));

    fx->sim.setRegister(1, 0x023C, 0x0064); // harmonic 1 would read 1
    fx->sim.setRegister(1, 24, 0x1770);     // AD1 would read 60
    // The empty Fault is queued ahead of the short reply and is taken by the input read, which
    // still delivers its new data (AD1 becomes 60). That makes the short reply land on the
    // harmonic read.
    if (harmonicFails)
        fx->sim.pushFault(Fault{});
    fx->sim.pushFault(Fault::shortReply(harmonicFails ? 52 : 68));
    panel->Timer1->fire();

    // Four requests over two ticks means the harmonic read is still sent after the input read
    // fails; its new value (harmonic 1 reads 1) reaches box 33.
    QCOMPARE(fx->sim.requests().size(), 4);
    QCOMPARE(panel->debugText(), text4);
    // One failure shows in LabErr, while LabTX goes from 2 only to 3.
    QCOMPARE(panel->LabErr->text(), QStringLiteral("1"));
    QCOMPARE(panel->LabTX->text(), QStringLiteral("3"));
    QCOMPARE(panel->Text3[33]->text(), harmonicFails ? QStringLiteral("5") : QStringLiteral("1"));
    QCOMPARE(panel->Text3[25]->text(), harmonicFails ? QStringLiteral("60") : QStringLiteral("50"));
}

// DQAFI3F shows its calibration controls greyed, and nothing makes them
// usable: the panel polls from opening to closing.
void TestHarmonic::greyedDQAFI3F()
{
    // DQAFI3F stays in read mode, and every check in greyedOk must hold both before and after the
    // radio clicks.
    open(AcPanel::DQAFI3F);
    QCOMPARE(panel->windowTitle(), QStringLiteral("XW-QAFI1H/QAFI2H/QAFI1H 12路/24路交流产品测试窗口"));
    const auto greyedOk = [&] {
        QVERIFY(!panel->Option1->isEnabled());
        QVERIFY(panel->Option2->isChecked());
        QVERIFY(panel->Timer1->isEnabled());
        const QList<std::pair<QPushButton *, QString>> buttons = {
            {panel->comi, "零点调试1"}, {panel->Comv, "额定置初值(不保存)"}, {panel->Command11, "所有额定值校正"},
            {panel->comzbzj, "额定值校正1-12路"}, {panel->Command10, "额定值校正13-24路"},
            {panel->Comfzjz, "单路校正"}, {panel->Command7, "置初始相位值"}, {panel->ComPhaseAngle, "相位调试"}};
        for (const auto &[b, caption] : buttons) {
            QVERIFY(b);
            QCOMPARE(b->text(), caption);
            QVERIFY2(!b->isEnabled(), qPrintable(caption));
        }
        QVERIFY(!panel->FraOrder->isEnabled());
        QCOMPARE(panel->FraOrder->findChildren<QPushButton *>().size(), 24);
        QCOMPARE(panel->findChild<QPushButton *>(QStringLiteral("ComI12"))->text(), QStringLiteral("24"));
        QVERIFY(!panel->Frame4->isEnabled());
        QVERIFY(!panel->Frame5->isEnabled());
        QCOMPARE(panel->Frame4->title(), QStringLiteral("电流线性点"));
        QCOMPARE(panel->Frame5->title(), QStringLiteral("电压线性点"));
        // Editable, but read by nothing.
        QVERIFY(panel->checkoutsendtxt->isEnabled());
        QVERIFY(panel->Txt_Phase->isEnabled());
        QVERIFY(panel->Check_Phase->isEnabled());
    };
    greyedOk();
    // DQAFI3F builds no port or Command5 buttons. The findChild check confirms that no widget of
    // that name exists under the panel either.
    QVERIFY(!panel->Command4);
    QVERIFY(!panel->Command5);
    QVERIFY(!panel->findChild<QPushButton *>(QStringLiteral("Command4")));

    // Selecting read mode again changes nothing; the poll goes on.
    panel->Option2->click();
    // Option1 is disabled, so this click leaves the panel in read mode and the timer running.
    panel->Option1->click(); // disabled: no effect
    greyedOk();
    panel->Timer1->fire();
    // The poll still sends its two reads after the clicks.
    QCOMPARE(fx->sim.requests().size(), 2);
}

void TestHarmonic::modeSwitchDQAFA1()
{
    open(AcPanel::DQAFA1);
    // These widgets are enabled only in debug mode; Command5 does not exist on DQAFA1, and Frame4
    // stays greyed in both modes.
    const QList<QWidget *> switched = {panel->Comv, panel->comzbzj, panel->Comfzjz, panel->Command4, panel->FraOrder};
    for (QWidget *w : switched)
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(!panel->Command5);
    QVERIFY(!panel->Frame4->isEnabled());
    QCOMPARE(panel->Comv->text(), QStringLiteral("置初始相位值(不保存)"));
    QCOMPARE(panel->comzbzj->text(), QStringLiteral("所有额定值校正"));

    // Debug mode stops both timers, so nothing polls while commands are sent.
    panel->Option1->click();
    QVERIFY(!panel->Timer1->isEnabled());
    QVERIFY(!panel->Timer2->isEnabled());
    for (QWidget *w : switched)
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(!panel->ComPhaseAngle->isEnabled());
    QVERIFY(!panel->Frame4->isEnabled());

    // The port button works in debug mode.
    panel->Command4->click();
    QVERIFY(!Bus::instance().port().portOpen());
    QCOMPARE(panel->Command4->text(), QStringLiteral("打开串口"));
    panel->Command4->click();
    QVERIFY(Bus::instance().port().portOpen());

    // Back in read mode the poll restarts and the debug-only widgets grey again.
    panel->Option2->click();
    QVERIFY(panel->Timer1->isEnabled());
    for (QWidget *w : switched)
        QVERIFY(!w->isEnabled());
}

// The simulator answers the CE command with 72 counting bytes. The 0.05 time scale shortens each
// wait.
void TestHarmonic::ratedDumpDQAFA1()
{
    fx->sim.setCeHandler(1, [](const QByteArray &) { return counting(72); }, true);
    Bus::instance().setTimeScale(0.05); // 16 s limits -> 0.8 s
    open(AcPanel::DQAFA1);
    panel->Option1->click();
    panel->setByteCount(4);
    // The confirmation question is asked once, and the frame goes out after it.
    panel->comzbzj->click();
    QCOMPARE(fx->requestsHex(), QStringList{"01 CE 1A 31 A5 5A C5 A6"});
    QCOMPARE(fx->dialogs->shown.size(), 1);
    QCOMPARE(fx->dialogs->shown.first().text, QStringLiteral("你确定要校准额定值吗？按ENTER确认"));
    // The 72 reply bytes are dumped in three runs, 1-25, 26-49 and 50-72, behind the "路" markers.
    QCOMPARE(panel->debugText(), " 101 CE 1A 31 A5 5A =>" + dumpBefore(1, 25) + " 2路=>" + dumpBefore(26, 49)
                                     + " 3路=>" + dumpBefore(50, 72));
    // The byte count adds to the 4 set before the click: 4 + 72 = 76.
    QCOMPARE(panel->Labfhzj->text(), QStringLiteral("76"));
}

void TestHarmonic::channelButtonsDQAFA1()
{
    fx->sim.setCeHandler(1, [](const QByteArray &) { return counting(4); }, true);
    Bus::instance().setTimeScale(0.05);
    open(AcPanel::DQAFA1);
    panel->Option1->click();
    const QList<QPushButton *> buttons = panel->FraOrder->findChildren<QPushButton *>();
    // DQAFA1 has 16 channel buttons, ComV1 to ComV12 and then ComI1 to ComI4 for channels 13 to
    // 16. Each button writes its number into checkoutsendtxt.
    QCOMPARE(buttons.size(), 16);
    for (int n = 1; n <= 16; ++n) {
        const QString name = n <= 12 ? QStringLiteral("ComV%1").arg(n) : QStringLiteral("ComI%1").arg(n - 12);
        QPushButton *b = panel->findChild<QPushButton *>(name);
        QVERIFY2(b, qPrintable(name));
        QCOMPARE(b->text(), QString::number(n));
        b->click();
        QCOMPARE(panel->checkoutsendtxt->text(), QString::number(n));
    }
    // The last button pressed leaves 16 in the entry, so the frame carries 0x10 after 1A.
    panel->Comfzjz->click(); // channel 16
    QCOMPARE(fx->requestsHex(), QStringList{hexSpaced(rawFrame(QByteArray::fromHex("01CE1A10A55A")))});
    QCOMPARE(panel->debugText(), QStringLiteral(" 1 1A  =>16") + dumpBefore(1, 4));
    QCOMPARE(panel->Labfhzj->text(), QStringLiteral("4"));
}

// After registration, the registry builds both panels by name, and each carries that name as its
// objectName.
void TestHarmonic::registered()
{
    registerAcCollectorPanels();
    for (const char *name : {"DQAFI3F", "DQAFA1"}) {
        std::unique_ptr<QWidget> w(PanelRegistry::instance().create(QString::fromLatin1(name)));
        auto *p = qobject_cast<AcCollector *>(w.get());
        QVERIFY(p);
        QCOMPARE(p->objectName(), QString::fromLatin1(name));
    }
}

QTEST_MAIN(TestHarmonic)
#include "tst_harmonic.moc"
