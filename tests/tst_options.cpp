// The options dialog against the simulator: its load reads, the range write,
// response time, wiring, zero suppression, upload parameters and version, the
// shared RangeWrite / ModelCodeWrite commands, and the dialog beside a polling
// panel.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "bus/bus.h"
#include "bus/crc16.h"
#include "bus/frame.h"
#include "panels/common/identitywrites.h"
#include "panels/common/panelbase.h"
#include "shell/frmcomm.h"
#include "shell/frmoptions.h"
#include "bus/module1.h"
#include "shell/windows.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

using namespace xw;
using xw::test::settle;
using xw::test::SimFixture;

namespace {

// A panel that reads 10 registers on every poll tick.
class PollPanel : public PanelBase {
public:
    // Built as a DQAFI3 panel and loaded at once, so its Timer1 drives the poll.
    PollPanel() : PanelBase(QStringLiteral("DQAFI3")) { formLoad(); }
    int good = 0, bad = 0;
    int limitMs = 100;

protected:
    // Each tick reads 10 registers from module 1 and expects exactly 25 bytes: address, function
    // and byte count, 20 data bytes and the 2-byte CRC. good and bad count the outcomes for the
    // tests to check.
    void Timer1_Timer() override
    {
        Exchange ex;
        ex.request = readHoldingFrame(1, 0, 10);
        ex.expected = 25;
        ex.timeoutMs = limitMs;
        ex.judgement = Judgement::Exact;
        const Reply r = exchange(ex);
        (r.good() ? good : bad)++;
    }
};

// The poll's request, used to pick the panel's frames out of the simulator's log.
const QString kPollFrame = hexSpaced(readHoldingFrame(1, 0, 10));

} // namespace

class TestOptions : public QObject {
    Q_OBJECT
    std::unique_ptr<SimFixture> fx;

    // Returns the dialog that openOptionsDialog leaves current.
    FrmOptions *open()
    {
        openOptionsDialog();
        return FrmOptions::current();
    }
    // Gives simulated module 1 the model and identity values and puts the same model in the shared
    // state; the last value, 0x0105, is what a later version read shows as 1.5.
    void module(const QString &model)
    {
        fx->sim.setIdentity(1, model, 500, 5, 3, 0, 0x0105);
        M1().ModelCode = model;
    }
    // A dialog opened on the module, with the log of its load cleared.
    FrmOptions *openQuiet(const QString &model = "QAFI31")
    {
        module(model);
        FrmOptions *dlg = open();
        fx->sim.clearLog();
        fx->dialogs->clear();
        return dlg;
    }
    // The action sent exactly one frame and showed exactly one message, with the given title.
    void expectOnly(const QString &frame, const QString &text, const QString &title)
    {
        QCOMPARE(fx->requestsHex(), QStringList{frame});
        QCOMPARE(fx->dialogs->texts(), QStringList{text});
        QCOMPARE(fx->dialogs->shown[0].title, title);
    }
    // A refusal sends nothing and shows exactly one message.
    void expectRefused(const QString &text, const QString &title)
    {
        QVERIFY(fx->sim.requests().isEmpty());
        QCOMPARE(fx->dialogs->texts(), QStringList{text});
        QCOMPARE(fx->dialogs->shown[0].title, title);
    }

private slots:
    void init()
    {
        fx = std::make_unique<SimFixture>();
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        fx->sim.addModule(1);
        // Module 1 with ranges 380 and 10; the dialog shows these when it reads no ranges itself.
        fx->selectModule(1, 380, 10);
        // ModuleSelected starts at 1 here; the write tests check that it goes back to 0.
        M1().ModuleSelected = 1;
    }
    void cleanup()
    {
        // A dialog left open by a test is closed and its deletion settled before the simulator
        // goes.
        if (FrmOptions *dlg = FrmOptions::current())
            dlg->close();
        settle();
        fx.reset();
    }

    // --- load ---

    void loadFourCharacterModel()
    {
        module("TRVX");
        // A four-character model reads its ranges from 0x0024 and 0x0025: 0x0105 = 261 and 0x0014
        // = 20.
        fx->sim.setRegisters(1, 0x0024, {0x0105, 0x0014});
        // 0x0132 has low byte 0x32 = 50, the value Text4 shows.
        fx->sim.setRegister(1, 0x004E, 0x0132);
        FrmOptions *dlg = open();
        QCOMPARE(dlg->windowTitle(), QString("参数配置选项"));
        QCOMPARE(fx->requestsHex(), (QStringList{"01 03 00 24 00 02 84 00", "01 03 00 4E 00 01 E4 1D"}));
        QCOMPARE(dlg->Text1->text(), QString("TRVX"));
        QCOMPARE(dlg->Text2->text(), QString("261"));
        QCOMPARE(dlg->Text3->text(), QString("20"));
        QCOMPARE(dlg->Text4->text(), QString("50")); // the low byte only
        QVERIFY(!dlg->Frame4->isEnabled());
        QVERIFY(!dlg->Frame6->isEnabled());
        QVERIFY(fx->dialogs->shown.isEmpty());
        QVERIFY(dlg->isVisible());
    }

    void loadUnsignedRanges()
    {
        module("TRVX");
        // 0xFFFF and 0x9C40 appear as 65535 and 40000, not as negative numbers.
        fx->sim.setRegisters(1, 0x0024, {0xFFFF, 0x9C40});
        FrmOptions *dlg = open();
        QCOMPARE(dlg->Text2->text(), QString("65535"));
        QCOMPARE(dlg->Text3->text(), QString("40000"));
    }

    void loadSixCharacterModel_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("up");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<bool>("family");
        // Six-character models read no ranges, so Text2 and Text3 keep the shared 380 and 10.
        // UPProduct 1 moves the read from 0x004E to 0x00EE, and QANE models also read two
        // registers at 0x0058.
        QTest::newRow("QAFI31") << "QAFI31" << 0 << QStringList{"01 03 00 4E 00 01 E4 1D"} << false;
        QTest::newRow("QAFI31 power") << "QAFI31" << 1 << QStringList{"01 03 00 EE 00 01 E4 3F"} << false;
        QTest::newRow("QAFY34") << "QAFY34" << 0 << QStringList{"01 03 00 4E 00 01 E4 1D"} << true;
        QTest::newRow("QANE31 wireless")
            << "QANE31" << 0 << QStringList{"01 03 00 4E 00 01 E4 1D", "01 03 00 58 00 02 45 D8"} << true;
    }
    void loadSixCharacterModel()
    {
        QFETCH(QString, model);
        QFETCH(int, up);
        QFETCH(QStringList, frames);
        QFETCH(bool, family);
        M1().UPProduct = up;
        module(model);
        // 17 and 18 tell which of the two registers filled Text4.
        fx->sim.setRegister(1, 0x004E, 17);
        fx->sim.setRegister(1, 0x00EE, 18);
        if (model.startsWith("QANE"))
            fx->sim.setRegisters(1, 0x0058, {600, 12});
        FrmOptions *dlg = open();
        QCOMPARE(fx->requestsHex(), frames);
        QCOMPARE(dlg->Text2->text(), QString("380"));
        QCOMPARE(dlg->Text3->text(), QString("10"));
        QCOMPARE(dlg->Text4->text(), up ? QString("18") : QString("17"));
        QCOMPARE(dlg->Frame4->isEnabled(), family);
        QCOMPARE(dlg->Frame6->isEnabled(), family);
        // Models without the 0x0058 read show 200 and 31 in Text5 and Text6.
        QCOMPARE(dlg->Text5->text(), model.startsWith("QANE") ? QString("600") : QString("200"));
        QCOMPARE(dlg->Text6->text(), model.startsWith("QANE") ? QString("12") : QString("31"));
        // UPProduct switches the response-time labels and hides option 6.
        QCOMPARE(dlg->Option1[0]->text(), up ? QString("400ms") : QString("100mS"));
        QCOMPARE(dlg->Option1[5]->text(), up ? QString("200ms") : QString("400mS"));
        QCOMPARE(dlg->Option1[6]->isHidden(), bool(up));
    }

    // A module that does not answer leaves the boxes as the shared state has them.
    void loadSilent()
    {
        module("TRVX");
        // Silence on every request with the clock scaled down; Text4 stays empty and no message
        // appears.
        fx->sim.setStandingFault(1, sim::Fault::silence());
        Bus::instance().setTimeScale(0.1);
        FrmOptions *dlg = open();
        QCOMPARE(dlg->Text2->text(), QString("380"));
        QCOMPARE(dlg->Text3->text(), QString("10"));
        QCOMPARE(dlg->Text4->text(), QString());
        QVERIFY(fx->dialogs->shown.isEmpty());
    }

    // --- RangeWrite ---

    void rangeWrite_data()
    {
        QTest::addColumn<int>("up");
        QTest::addColumn<QString>("frame");
        // Function 0x10 writes two registers, 40000 = 0x9C40 and 5 = 0x0005, at the identity base
        // plus 3: 0x50 + 3 = 0x53, or 0xF0 + 3 = 0xF3 with UPProduct 1.
        QTest::newRow("base 80") << 0 << "01 10 00 53 00 02 04 9C 40 00 05 59 01";
        QTest::newRow("base 240") << 1 << "01 10 00 F3 00 02 04 9C 40 00 05 53 79";
    }
    void rangeWrite()
    {
        QFETCH(int, up);
        QFETCH(QString, frame);
        M1().UPProduct = up;
        FrmOptions *dlg = openQuiet();
        dlg->Text2->setText("40000");
        dlg->Text3->setText("5");
        QTest::mouseClick(dlg->Command2, Qt::LeftButton);
        expectOnly(frame, "模块配置成功!", "成功!");
        QCOMPARE(fx->dialogs->shown[0].icon, Dialogs::Icon::Information);
        // After a confirmed write the shared ranges take the new values, ModuleSelected drops to 0
        // and the module's register holds 40000.
        QCOMPARE(M1().Voltage, std::uint16_t(40000));
        QCOMPARE(M1().Current, std::uint16_t(5));
        QCOMPARE(M1().ModuleSelected, 0);
        QCOMPARE(fx->sim.reg(1, M1().identityBase() + 3), std::uint16_t(40000));
    }

    // The shared state follows only a confirmed write.
    void rangeWriteFails_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("silence") << int(sim::Fault::Silence);
        QTest::newRow("exception") << int(sim::Fault::Exception);
        QTest::newRow("bad crc") << int(sim::Fault::BadCrc);
    }
    void rangeWriteFails()
    {
        QFETCH(int, fault);
        FrmOptions *dlg = openQuiet();
        sim::Fault f;
        // The int column is cast back to the fault kind.
        f.kind = sim::Fault::Kind(fault);
        f.bytes = 2;
        fx->sim.pushFault(f);
        dlg->Text2->setText("600");
        dlg->Text3->setText("6");
        dlg->Command2_Click();
        expectOnly(hexSpaced(writeMultipleFrame(1, 0x53, {600, 6})), "模块配置失败!", "失败!");
        QCOMPARE(fx->dialogs->shown[0].icon, Dialogs::Icon::Critical);
        // A failed write leaves the shared 380 and 10 as they were.
        QCOMPARE(M1().Voltage, std::uint16_t(380));
        QCOMPARE(M1().Current, std::uint16_t(10));
    }

    void rangeRefused_data()
    {
        QTest::addColumn<QString>("voltage");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("text");
        // Voltage and current are checked alike: 65536 or more, including 65535.6, which rounds up
        // to 65536, gets one message, while negatives, letters and empty text get the other.
        QTest::newRow("65536") << "65536" << "5" << "数据超范围，应小于65536!";
        QTest::newRow("current 70000") << "500" << "70000" << "数据超范围，应小于65536!";
        QTest::newRow("rounds to 65536") << "65535.6" << "5" << "数据超范围，应小于65536!";
        QTest::newRow("negative") << "-1" << "5" << "请输入0到65535之间的数值!";
        QTest::newRow("letters") << "abc" << "5" << "请输入0到65535之间的数值!";
        QTest::newRow("empty") << "500" << "" << "请输入0到65535之间的数值!";
    }
    void rangeRefused()
    {
        QFETCH(QString, voltage);
        QFETCH(QString, current);
        QFETCH(QString, text);
        FrmOptions *dlg = openQuiet();
        dlg->Text2->setText(voltage);
        dlg->Text3->setText(current);
        dlg->Command2_Click();
        expectRefused(text, "失败!");
        QCOMPARE(fx->dialogs->shown[0].icon, Dialogs::Icon::Critical);
        QCOMPARE(M1().Voltage, std::uint16_t(380));
    }

    // Fractions are rounded half to even before they are sent.
    void rangeRounded()
    {
        FrmOptions *dlg = openQuiet();
        dlg->Text2->setText("500.5");
        dlg->Text3->setText("5.5");
        dlg->Command2_Click();
        // Only the first 32 characters are compared, the 11 bytes before the CRC: 500.5 rounds to
        // 500 = 0x01F4 and 5.5 rounds to 6 = 0x0006.
        QCOMPARE(fx->requestsHex().value(0).left(32), QString("01 10 00 53 00 02 04 01 F4 00 06"));
        QCOMPARE(M1().Voltage, std::uint16_t(500));
        QCOMPARE(M1().Current, std::uint16_t(6));
    }

    // The panel profiles of the shared range write.
    void rangeProfiles()
    {
        M1().UPProduct = 1;
        // With UPProduct 1 the DQAMO3 profile starts at 0x00F3 while DQADI stays at 0x0053.
        QCOMPARE(RangeWrite(RangeWriteProfile::forPanel("DQAMO3")).startRegister(), 0x00F3);
        QCOMPARE(RangeWrite(RangeWriteProfile::forPanel("DQADI")).startRegister(), 0x0053);
        QVERIFY(RangeWriteProfile::forPanel("DQAGA").deferred);
        const RangeWriteProfile li = RangeWriteProfile::forPanel("DQALI4");
        QCOMPARE(RangeWrite(li).startRegister(), 0x0053);
        QVERIFY(!li.updateRanges);
        QVERIFY(li.report == RangeWriteProfile::Report::Label);

        // The label form: "写入成功" in the panel's label, the ranges left alone.
        QLabel label;
        M1().UPProduct = 0;
        // DQALI4 writes in the label form: the label takes the text, no dialog appears and the
        // shared ranges stay as they were.
        RangeWrite(li).perform("1000", "20", {}, &label);
        QCOMPARE(label.text(), QString("写入成功"));
        QCOMPARE(M1().Voltage, std::uint16_t(380));
        QVERIFY(fx->dialogs->shown.isEmpty());
        // Values that do not fit are refused for every profile.
        RangeWrite(li).perform("70000", "20", {}, &label);
        QCOMPARE(fx->dialogs->texts(), QStringList{"数据超范围，应小于65536!"});
        QCOMPARE(fx->sim.requests().size(), 1);
    }

    // Every row of the panels' range-write table.
    void rangeProfileRows_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<int>("reg");      // with UPProduct 1
        QTest::addColumn<bool>("deferred"); // also: the reply dumped
        QTest::addColumn<bool>("li4");      // no range update, label, poll stopped, port reopened, 1 s, exactly 8
        // Panels whose start register follows the base and that have no other special behaviour.
        for (const char *p : {"DQAMO3", "DQABU4", "DQAFYT", "DQABY3H", "DQALO3", "DQAKO", "DQAKOH"})
            QTest::newRow(p) << QString(p) << 0x00F3 << false << false;
        QTest::newRow("DQAGA") << "DQAGA" << 0x00F3 << true << false;
        QTest::newRow("DQANI") << "DQANI" << 0x00F3 << true << false;
        QTest::newRow("DQADA4") << "DQADA4" << 0x0053 << false << false;
        QTest::newRow("DQADI") << "DQADI" << 0x0053 << false << false;
        QTest::newRow("DQALI4") << "DQALI4" << 0x0053 << false << true;
    }
    void rangeProfileRows()
    {
        QFETCH(QString, panel);
        QFETCH(int, reg);
        QFETCH(bool, deferred);
        QFETCH(bool, li4);
        M1().UPProduct = 1;
        const RangeWriteProfile p = RangeWriteProfile::forPanel(panel);
        QCOMPARE(RangeWrite(p).startRegister(), reg);
        QCOMPARE(p.deferred, deferred);
        QCOMPARE(p.dumpReply, deferred);
        QCOMPARE(p.updateRanges, !li4);
        QCOMPARE(p.report == RangeWriteProfile::Report::Label, li4);
        QCOMPARE(p.stopsPoll, li4);
        QCOMPARE(p.reopensPort, li4);
        QCOMPARE(p.timeoutMs, li4 ? 1000 : 200);
        // Every profile except DQALI4 waits 200 ms and accepts at least the expected count; DQALI4
        // waits 1000 ms and wants exactly the expected count.
        QCOMPARE(p.judgement, li4 ? Judgement::Exact : Judgement::AtLeastN);
    }

    // --- response time ---

    void responseWrite_data()
    {
        QTest::addColumn<int>("up");
        QTest::addColumn<QString>("frame");
        // Option 3 goes out as one register written with function 0x10 at the identity base minus
        // 1: 0x4F, or 0xEF with UPProduct 1.
        QTest::newRow("base 80") << 0 << "01 10 00 4F 00 01 02 00 03 E8 6E";
        QTest::newRow("base 240") << 1 << "01 10 00 EF 00 01 02 00 03 F0 CE";
    }
    void responseWrite()
    {
        QFETCH(int, up);
        QFETCH(QString, frame);
        M1().UPProduct = up;
        FrmOptions *dlg = openQuiet();
        dlg->Option1[3]->setChecked(true);
        QTest::mouseClick(dlg->Command3, Qt::LeftButton);
        expectOnly(frame, "模块配置成功!", "成功!");
    }

    void responseRead_data()
    {
        QTest::addColumn<int>("up");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("ticked");
        QTest::addColumn<QString>("label");
        // A code that has its own option ticks it and leaves Label7 empty; a code without one
        // ticks option 1 and shows the code in Label7. Power code 2 is ticked and is also shown in
        // Label7.
        QTest::newRow("code 4") << 0 << 4 << 4 << "";
        QTest::newRow("code 6") << 0 << 6 << 6 << "";
        QTest::newRow("code 8") << 0 << 8 << 1 << "8";
        QTest::newRow("power code 2") << 1 << 2 << 2 << "2";
        QTest::newRow("power code 6") << 1 << 6 << 1 << "6";
    }
    void responseRead()
    {
        QFETCH(int, up);
        QFETCH(int, code);
        QFETCH(int, ticked);
        QFETCH(QString, label);
        M1().UPProduct = up;
        FrmOptions *dlg = openQuiet();
        // The code sits one register below the identity base, where the response-time write goes.
        fx->sim.setRegister(1, M1().identityBase() - 1, std::uint16_t(code));
        // Option 1 is ticked first, so the read must move the tick to the row's option.
        dlg->Option1[1]->setChecked(true);
        QTest::mouseClick(dlg->Command9, Qt::LeftButton);
        QCOMPARE(fx->requestsHex().size(), 1);
        QCOMPARE(fx->requestsHex()[0], up ? hexSpaced(readHoldingFrame(1, 0xEF, 1))
                                          : QString("01 03 00 4F 00 01 B5 DD"));
        QVERIFY(dlg->Option1[ticked]->isChecked());
        QCOMPARE(dlg->Label7->text(), label);
        QVERIFY(fx->dialogs->shown.isEmpty());
    }

    void responseReadSilent()
    {
        FrmOptions *dlg = openQuiet();
        fx->sim.setRegister(1, 0x4F, 8);
        dlg->Command9_Click();
        QCOMPARE(dlg->Label7->text(), QString("8"));
        dlg->Option1[2]->setChecked(true);
        // A failed read must keep Label7 at 8 and option 2 ticked, though the register now holds
        // 5.
        Bus::instance().setTimeScale(0.05);
        fx->sim.pushFault(sim::Fault::silence());
        fx->sim.setRegister(1, 0x4F, 5);
        dlg->Command9_Click();
        QCOMPARE(dlg->Label7->text(), QString("8"));
        QVERIFY(dlg->Option1[2]->isChecked());
        QVERIFY(fx->dialogs->shown.isEmpty());
    }

    // The dialog always shows, and writes to, the selected module: a click on
    // another row while it is open loads it afresh for that module, and so
    // does "参数设置". A confirmed range write shows in the module's row, and
    // the next click on the row takes the confirmed ranges.
    void followsTheSelectedModule()
    {
        fx->sim.setIdentity(2, "QAFY34", 220, 5);
        module("QAFI31");
        frmComm *main = frmComm::instance();
        main->clearModuleRows();
        main->addModuleRow(1, "QAFI31", 500, 5);
        main->addModuleRow(2, "QAFY34", 220, 5);
        // LV_ItemClick selects module 1, and Command5 on the main window opens the dialog.
        main->LV_ItemClick(main->LV->topLevelItem(0));
        main->Command5->click();
        QPointer<FrmOptions> first = FrmOptions::current();
        QVERIFY(first);
        QCOMPARE(first->Text1->text(), QString("QAFI31"));
        QVERIFY(!first->Frame4->isEnabled());

        main->LV_ItemClick(main->LV->topLevelItem(1));
        FrmOptions *second = FrmOptions::current();
        QVERIFY(second);
        // The earlier dialog is either deleted, which leaves the QPointer null, or hidden.
        QVERIFY(!first || !first->isVisible());
        QCOMPARE(M1().ModuleSelected, 2); // the click's selection stays
        QCOMPARE(second->Text1->text(), QString("QAFY34"));
        QCOMPARE(second->Text2->text(), QString("220"));
        QVERIFY(second->Frame4->isEnabled());

        fx->sim.clearLog();
        fx->dialogs->clear();
        second->Text2->setText("400");
        second->Text3->setText("3");
        second->Command2_Click();
        expectOnly(hexSpaced(writeMultipleFrame(2, 0x53, {400, 3})), "模块配置成功!", "成功!");
        // The module's row shows the confirmed ranges as "400V" and "3A"; module 1's row stays
        // "500V".
        QCOMPARE(main->LV->topLevelItem(1)->text(2), QString("400V"));
        QCOMPARE(main->LV->topLevelItem(1)->text(3), QString("3A"));
        QCOMPARE(main->LV->topLevelItem(0)->text(2), QString("500V"));
        // Clicking away and back takes the confirmed ranges into the shared state.
        main->LV_ItemClick(main->LV->topLevelItem(0));
        main->LV_ItemClick(main->LV->topLevelItem(1));
        QCOMPARE(int(M1().Voltage), 400);
        QCOMPARE(int(M1().Current), 3);

        // "参数设置" with the dialog open loads it afresh.
        fx->sim.setRegister(2, 0x004E, 7);
        QPointer<FrmOptions> before = FrmOptions::current();
        main->Command5->click();
        FrmOptions *third = FrmOptions::current();
        QVERIFY(third);
        QVERIFY(!before || !before->isVisible());
        QCOMPARE(third->Text4->text(), QString("7"));
        QCOMPARE(third->Text2->text(), QString("400"));
        third->close();
        settle();
        // The main window is destroyed so its rows do not carry into the next test.
        frmComm::destroyInstance();
    }

    // --- wiring (ModelCodeWrite) ---

    void wiring_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("option"); // 2 four-wire, 3 three-wire, 0 none
        QTest::addColumn<QString>("frame");
        // The model code is written as three registers at 0x55 with function 0x10, two characters
        // to a register; the ticked wiring decides which model of the pair goes out.
        QTest::newRow("QAFY three-wire") << "QAFY34" << 3 << "01 10 00 55 00 03 06 51 41 46 4F 33 34 F5 E7";
        QTest::newRow("QABU four-wire") << "QABU34" << 2 << "01 10 00 55 00 03 06 51 41 46 59 33 34 14 23";
        // The wireless families are paired as QAFY/QAFO are: the ticked wiring decides.
        const QString qane34 = "01 10 00 55 00 03 06 51 41 4E 45 33 34 D7 85";
        // rawFrame appends the CRC to the given body, so the three-wire wireless frame needs no
        // CRC typed in.
        const QString qana34 = hexSpaced(rawFrame(test::hexBytes("01 10 00 55 00 03 06 51 41 4E 41 33 34")));
        QTest::newRow("QANE four-wire") << "QANE31" << 2 << qane34;
        QTest::newRow("QANE three-wire") << "QANE31" << 3 << qana34;
        QTest::newRow("QANA four-wire") << "QANA31" << 2 << qane34;
        QTest::newRow("QANA three-wire") << "QANA31" << 3 << qana34;
    }
    void wiring()
    {
        QFETCH(QString, model);
        QFETCH(int, option);
        QFETCH(QString, frame);
        M1().UPProduct = 1; // the wiring write ignores the power-model base
        FrmOptions *dlg = openQuiet(model);
        if (option == 2)
            dlg->Option2->setChecked(true);
        if (option == 3)
            dlg->Option3->setChecked(true);
        QTest::mouseClick(dlg->Command4, Qt::LeftButton);
        expectOnly(frame, "模块配置成功!", "成功!");
    }

    void wiringRefused_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::newRow("no wiring chosen") << "QAFY34" << "请先选择测量方式!";
        QTest::newRow("wireless, no wiring chosen") << "QANE31" << "请先选择测量方式!";
        QTest::newRow("other family typed") << "QAFI31" << "该型号无测量方式设置，请确认产品型号!";
    }
    void wiringRefused()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        FrmOptions *dlg = openQuiet("QAFY34");
        // The text in Text1, not the module's model, decides: a wiring family with nothing ticked
        // is asked for a wiring, and any other family is refused outright.
        dlg->Text1->setText(box);
        dlg->Command4_Click();
        expectRefused(text, "提示");
    }

    void modelCodeWriteShared()
    {
        // The 0x0056 variant writes one register holding two ASCII characters: "KE" becomes
        // 0x4B45.
        const ModelCodeWrite variant(ModelCodeProfile::variant0056());
        QCOMPARE(hexSpaced(variant.frame(1, "KE")),
                 hexSpaced(rawFrame(test::hexBytes("01 10 00 56 00 01 02 4B 45"))));
        // perform sends the frame and judges the reply without showing a message; the 8-byte
        // answer comes back in the outcome.
        const WriteOutcome o = variant.perform("KE");
        QVERIFY(o.good());
        QCOMPARE(o.reply.bytes.size(), 8);
        QVERIFY(fx->dialogs->shown.isEmpty()); // that panel shows the reply itself
        QCOMPARE(fx->sim.reg(1, 0x56), std::uint16_t(0x4B45));
        // Characters outside ASCII, or the wrong number of them, are never sent.
        QVERIFY(variant.perform(QString::fromUtf8("型号")).refused());
        // Three characters are refused by run as well; both refusals leave the log at the one good
        // write.
        QVERIFY(variant.run("KEX").refused());
        QCOMPARE(fx->sim.requests().size(), 1);
    }

    // --- zero suppression ---

    void zeroSuppression_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("text");
        // Accepted values go out with function 0x10 to 0x4E: 150 = 0x0096. Values above 200 and
        // non-numeric text are refused, each with its own message.
        QTest::newRow("150") << "150" << "01 10 00 4E 00 01 02 00 96 29 D0" << "模块配置成功!";
        QTest::newRow("200") << "200" << hexSpaced(writeMultipleFrame(1, 0x4E, {200})) << "模块配置成功!";
        QTest::newRow("201") << "201" << "" << "请输入小于101的值(最大屏蔽零点值为1%)!";
        QTest::newRow("negative") << "-1" << "" << "请输入0到200之间的数值!";
        QTest::newRow("letters") << "x" << "" << "请输入0到200之间的数值!";
    }
    void zeroSuppression()
    {
        QFETCH(QString, typed);
        QFETCH(QString, frame);
        QFETCH(QString, text);
        FrmOptions *dlg = openQuiet();
        dlg->Text4->setText(typed);
        QTest::mouseClick(dlg->Command5, Qt::LeftButton);
        if (frame.isEmpty())
            expectRefused(text, "提示");
        else
            expectOnly(frame, text, "成功!");
        // ModuleSelected returns to 0 whether the value was written or refused.
        QCOMPARE(M1().ModuleSelected, 0);
    }

    // --- upload interval and count ---

    void upload_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // The interval goes out with function 06 to 0x58: 35999 = 0x8C9F, and 36000 is refused.
        // The count goes to 0x59: 47 = 0x002F, and 48 is refused.
        QTest::newRow("interval 35999") << "Command6" << "35999" << "01 06 00 58 8C 9F 2C B1"
                                        << "模块配置成功!时间写入10代表1秒" << "成功!";
        QTest::newRow("interval 36000") << "Command6" << "36000" << ""
                                        << "数据超范围，时间应小于36000" << "失败!";
        QTest::newRow("interval negative") << "Command6" << "-5" << ""
                                           << "请输入0到35999之间的数值!" << "失败!";
        QTest::newRow("count 47") << "Command7" << "47" << "01 06 00 59 00 2F 18 05"
                                  << "主动上传参数个数配置成功!" << "成功!";
        QTest::newRow("count 48") << "Command7" << "48" << "" << "数据超范围，时间应小于48" << "失败!";
        QTest::newRow("count empty") << "Command7" << "" << "" << "请输入0到47之间的数值!" << "失败!";
    }
    void upload()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(QString, frame);
        QFETCH(QString, text);
        QFETCH(QString, title);
        FrmOptions *dlg = openQuiet("QANA31");
        (button == "Command6" ? dlg->Text5 : dlg->Text6)->setText(typed);
        // The interval is typed in Text5 and the count in Text6 before the row's button is
        // clicked.
        QTest::mouseClick(dlg->findChild<QPushButton *>(button), Qt::LeftButton);
        if (frame.isEmpty())
            expectRefused(text, title);
        else
            expectOnly(frame, text, title);
    }

    void uploadFails()
    {
        FrmOptions *dlg = openQuiet("QANA31");
        Bus::instance().setTimeScale(0.1);
        // A 5-byte reply to the count write is treated as a failure.
        fx->sim.pushFault(sim::Fault::shortReply(5));
        dlg->Text6->setText("10");
        dlg->Command7_Click();
        QCOMPARE(fx->dialogs->texts(), QStringList{"模块配置失败!"});
    }

    // --- version ---

    void version_data()
    {
        QTest::addColumn<int>("up");
        QTest::addColumn<QString>("frame");
        // The version is read from the identity base plus 8: 0x58, or 0xF8 with UPProduct 1.
        QTest::newRow("base 80") << 0 << "01 03 00 58 00 01 05 D9";
        QTest::newRow("base 240") << 1 << "01 03 00 F8 00 01 05 FB";
    }
    void version()
    {
        QFETCH(int, up);
        QFETCH(QString, frame);
        M1().UPProduct = up;
        FrmOptions *dlg = openQuiet();
        QCOMPARE(dlg->Label6_1->text(), QString("0"));
        QTest::mouseClick(dlg->Command8, Qt::LeftButton);
        QCOMPARE(fx->requestsHex(), QStringList{frame});
        // The 0x0105 set by module() shows as 1.5: high byte 1, low byte 5.
        QCOMPARE(dlg->Label6_1->text(), QString("1.5版"));
        // A short answer changes nothing.
        fx->sim.setRegister(1, M1().identityBase() + 8, 0x0203);
        // The register now holds 0x0203, but the 6-byte reply is short, so the label keeps 1.5.
        fx->sim.pushFault(sim::Fault::shortReply(6));
        dlg->Command8_Click();
        QCOMPARE(dlg->Label6_1->text(), QString("1.5版"));
    }

    void exitButton()
    {
        FrmOptions *dlg = openQuiet();
        QPointer<FrmOptions> guard(dlg);
        // ModuleSelected is set so that cmdCancel can be seen to reset it.
        M1().ModuleSelected = 1;
        QTest::mouseClick(dlg->cmdCancel, Qt::LeftButton);
        settle();
        // cmdCancel deletes the dialog once events are settled, and current() no longer returns
        // it.
        QVERIFY(guard.isNull());
        QCOMPARE(M1().ModuleSelected, 0);
        QVERIFY(!FrmOptions::current());
    }

    // Closed while its read waits: the read ends, the dialog goes afterwards.
    void closedWhileWaiting()
    {
        FrmOptions *dlg = openQuiet();
        QPointer<FrmOptions> guard(dlg);
        // The version read is delayed 100 ms and the close comes at 20 ms, during the wait.
        fx->sim.pushFault(sim::Fault::delay(100));
        QTimer::singleShot(20, dlg, [dlg] { dlg->close(); });
        dlg->Command8_Click();
        // current() is already null when the click returns, though the object is deleted only
        // after settle.
        QVERIFY(!FrmOptions::current());
        QCOMPARE(fx->requestsHex(), QStringList{"01 03 00 58 00 01 05 D9"});
        settle();
        QVERIFY(guard.isNull());
    }

    // --- beside a polling panel ---

    // The panel polls every 5 ms; the dialog opens and its buttons are clicked
    // while polls are on the wire. Every request reaches the module whole, each
    // of the dialog's exchanges gets its own answer, and the polls go on.
    void besidePollingPanel()
    {
        module("QANE31");
        fx->sim.setRegisters(1, 0x0058, {0x0105, 12});
        fx->sim.setBaud(9600);
        // The dialog's writes wait 0.1 s for their answers: on the scaled clock
        // a busy machine's late answer still counts, and the limits keep
        // their order.
        Bus::instance().setTimeScale(10.0);
        // A 5 ms poll keeps the bus busy with a frame that differs from every frame the dialog
        // sends.
        auto *panel = new PollPanel;
        panel->Timer1->setInterval(5);

        // Each step waits for a poll of its own before it runs, whatever the
        // machine's speed.
        auto aPollGoesBy = [&] {
            const int before = panel->good;
            return QTest::qWaitFor([&] { return panel->good > before; }, test::kWaitCeilingMs);
        };
        QVERIFY(aPollGoesBy());
        QPointer<FrmOptions> dlg = open();
        QVERIFY(dlg);
        QVERIFY(aPollGoesBy());
        dlg->Text2->setText("400");
        dlg->Text3->setText("3");
        dlg->Command2_Click();
        QVERIFY(aPollGoesBy());
        dlg->Option1[2]->setChecked(true);
        dlg->Command3_Click();
        QVERIFY(aPollGoesBy());
        dlg->Command8_Click();
        QVERIFY(aPollGoesBy());
        dlg->Text6->setText("20");
        dlg->Command7_Click();
        QVERIFY(aPollGoesBy());
        // Polling stops before the counts are taken, so good and bad are final.
        panel->Timer1->setEnabled(false);
        const int good = panel->good, bad = panel->bad;
        panel->close();
        settle();

        QVERIFY(dlg);
        QStringList texts = fx->dialogs->texts();
        texts.sort();
        QStringList expected{"模块配置成功!", "模块配置成功!", "主动上传参数个数配置成功!"};
        expected.sort();
        QCOMPARE(texts, expected);
        // Text5 shows 261 from 0x0105 at 0x0058, read while polls were running.
        QCOMPARE(dlg->Text5->text(), QString("261"));
        QCOMPARE(dlg->Label6_1->text(), QString("1.5版"));
        QCOMPARE(M1().Voltage, std::uint16_t(400));
        // The poll never failed while the dialog's exchanges ran beside it.
        QVERIFY2(good >= 5, qPrintable(QString::number(good)));
        QCOMPARE(bad, 0);

        QStringList mine;
        int pollsBetween = 0;
        // Every logged request must carry a valid CRC, so none was cut or mixed with another;
        // frames other than the poll are collected in order, and polls seen after the dialog's
        // first frame and before its sixth are counted.
        for (const QByteArray &r : fx->sim.requests()) {
            QVERIFY2(crcValid(r), qPrintable(hexSpaced(r)));
            if (hexSpaced(r) != kPollFrame)
                mine << hexSpaced(r);
            else if (!mine.isEmpty() && mine.size() < 6)
                ++pollsBetween;
        }
        // The dialog's frames in order: the load's two reads, the range write, response-time code
        // 2 at 0x4F, the version read and the upload count 20 at 0x59.
        QCOMPARE(mine, (QStringList{"01 03 00 4E 00 01 E4 1D", "01 03 00 58 00 02 45 D8",
                                    hexSpaced(writeMultipleFrame(1, 0x53, {400, 3})),
                                    hexSpaced(writeMultipleFrame(1, 0x4F, {2})),
                                    "01 03 00 58 00 01 05 D9",
                                    hexSpaced(writeSingleFrame(1, 0x59, 20))}));
        QVERIFY(pollsBetween > 0); // the panel kept polling between the dialog's exchanges
    }

    // A poll's answer that comes after the poll gave up arrives while the
    // dialog's write waits for a module that stays silent: those bytes are no
    // success. (The late answer is put on the line once the write is on the
    // wire, whatever the machine's speed.)
    void lateBytesOfAnotherExchange()
    {
        FrmOptions *dlg = openQuiet();
        auto *panel = new PollPanel;
        // The poll is fired by hand once, so no other tick runs during the write.
        panel->Timer1->setEnabled(false);
        panel->limitMs = 100;
        // The answer the simulator would give the poll, kept so it can be put on the line later.
        const QByteArray pollAnswer = fx->sim.answerFor(readHoldingFrame(1, 0, 10));
        fx->sim.pushFault(sim::Fault::silence()); // the poll gets no answer in time
        fx->sim.pushFault(sim::Fault::silence()); // nor does the write
        panel->Timer1->fire();
        QCOMPARE(panel->bad, 1);
        QObject context;
        // When a function-0x10 frame is written, which here is only the range write, the stale
        // poll answer is injected so that it arrives while the write waits.
        connect(&Bus::instance(), &Bus::wrote, &context, [&](const QByteArray &frame) {
            if (std::uint8_t(frame.at(1)) == 0x10)
                fx->sim.injectBytes(pollAnswer);
        });
        dlg->Text2->setText("400");
        dlg->Text3->setText("3");
        dlg->Command2_Click();
        // Two requests: the poll and the write.
        QCOMPARE(fx->sim.requests().size(), 2);
        // The stale 25 bytes do not count as the write's answer: the dialog shows the same message
        // as a failed write and the shared voltage stays 380.
        QCOMPARE(fx->dialogs->texts(), QStringList{"模块配置失败!"});
        QCOMPARE(M1().Voltage, std::uint16_t(380));
        panel->close();
        settle();
    }
};

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
