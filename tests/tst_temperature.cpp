// The temperature and resistance panels DX08TI, DX08TC, DX08PT and DX08R
// against simulated modules: decodings and request echoes, the sensor-type
// lists, the poll tick with its error numbers, the deferred type, range and
// speed commands byte for byte, the channel calibration, the controls placed
// beyond the window's edge, and opening each panel from the main window.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QtTest>

#include "bus/bus.h"
#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/calkit.h"
#include "panels/common/panelregistry.h"
#include "panels/common/portguard.h"
#include "panels/special/temperaturefamily.h"
#include "panels/special/temperatureform.h"
#include "panels/special/temperaturepanel.h"
#include "shell/frmcomm.h"
#include "sim/temperaturemodules.h"
#include "support/collectorfixture.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"
#include "support/temperaturefixture.h"

using namespace xw;
using namespace xw::temperature;
using test::hexBytes;

namespace {

// Request frames in the simulator log's spaced hex form. Each tick sends kTemps or kResist, the
// cold-junction reads go out only on DX08TI (kCold) and DX08TC (kColdTc), and the load sends
// kSpeed followed by kTypes or kRange.
const QString kTemps = QStringLiteral("01 03 00 00 00 10 44 06");
const QString kCold = QStringLiteral("01 03 21 20 00 01 8F FC");
const QString kColdTc = QStringLiteral("01 03 00 40 00 01 85 DE");
const QString kTypes = QStringLiteral("01 03 02 00 00 10 45 BE");
const QString kSpeed = QStringLiteral("01 03 00 81 00 01 D4 22");
const QString kResist = QStringLiteral("01 03 00 00 00 20 44 12");
const QString kRange = QStringLiteral("01 03 00 85 00 01 95 E3");

// Any name other than the three temperature panels maps to the resistance model, so DX08R and
// unknown names alike get YX16R.
QString modelOf(const QString &panel)
{
    if (panel == QLatin1String("DX08TI"))
        return QStringLiteral("YX08TI");
    if (panel == QLatin1String("DX08TC"))
        return QStringLiteral("YX16TC");
    if (panel == QLatin1String("DX08PT"))
        return QStringLiteral("YX16PT");
    return QStringLiteral("YX16R");
}

} // namespace

// Each test opens a panel with its timer stopped and fires ticks by hand. Queued commands such as
// Command4_Click, Comd2_Click, Command7_Click and Comd13_Click send nothing until the next tick
// serves them after the tick's own reads.
class TestTemperature : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SimFixture> fx;

    // A fresh panel, its poll stopped so the test fires each tick itself,
    // and the simulator's log emptied of the load's reads.
    TemperaturePanel *open(const QString &name)
    {
        // The cast yields null for a name the registry does not build as a TemperaturePanel; the
        // log is cleared in either case.
        auto *p = qobject_cast<TemperaturePanel *>(PanelRegistry::instance().create(name));
        if (p) {
            p->Timer1->setEnabled(false);
            test::waitLoaded(p);
        }
        fx->sim.clearLog();
        return p;
    }

    // Only DX08R gets a resistance module. The other panels get a temperature module of modelOf's
    // model, with temps as the first channels' register values.
    void addModule(const QString &panel, const QList<std::uint16_t> &temps = {})
    {
        if (panel == QLatin1String("DX08R"))
            sim::addResistanceModule(fx->sim, 1);
        else
            sim::addTemperatureModule(fx->sim, 1, modelOf(panel), temps);
    }

    // Builds the expected log text from what the simulator answers to that request at this moment,
    // so checks on Text4 follow the registers the test has set.
    QString dumpOf(const QString &request)
    {
        return replyDump(fx->sim.answerFor(hexBytes(request)));
    }

private slots:
    void initTestCase()
    {
        test::prepareTemperatureTests();
    }

    void init()
    {
        fx = std::make_unique<test::SimFixture>();
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        // The panels address their requests to the module state's address, so it must match the
        // simulated module at address 1 that every test adds.
        M1().modAddress = "1";
    }

    void cleanup()
    {
        test::closePanels();
        fx.reset();
    }

    // --- plain functions ---

    void decoding_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<QString>("text");
        // twos: a signed 16-bit value in tenths, printed with four decimals, except 7FFF. For
        // example 00FD is 253, giving +25.3000; FFF6 is -10, giving -1.0000; 8000 is -32768,
        // giving -3276.8000.
        QTest::newRow("twos broken") << "twos" << "7FFF" << "断线";
        QTest::newRow("twos 8000") << "twos" << "8000" << "-3276.8000";
        QTest::newRow("twos FFFF") << "twos" << "FFFF" << "-0.1000";
        QTest::newRow("twos FFF6") << "twos" << "FFF6" << "-1.0000";
        QTest::newRow("twos 0") << "twos" << "0000" << "+0.0000";
        QTest::newRow("twos 00FD") << "twos" << "00FD" << "+25.3000";
        // cold+: positive values drop trailing zeros (00FA is 250, giving +25), while negative
        // ones keep four decimals (FFE2 is -30, giving -3.0000).
        QTest::newRow("cold+ 00FD") << "cold+" << "00FD" << "+25.3";
        QTest::newRow("cold+ 00FA") << "cold+" << "00FA" << "+25";
        QTest::newRow("cold+ FFE2") << "cold+" << "FFE2" << "-3.0000";
        QTest::newRow("cold+ FF9C") << "cold+" << "FF9C" << "-10.0000";
        // sm: the top bit is the sign and the other 15 bits are tenths. For example 8064 is
        // magnitude 100, giving -10, and FFF6 is magnitude 7FF6 (32758), giving -3275.8; 7FFF and
        // 8000 are the two special texts.
        QTest::newRow("sm broken") << "sm" << "7FFF" << "断线";
        QTest::newRow("sm fault") << "sm" << "8000" << "故障";
        QTest::newRow("sm 8001") << "sm" << "8001" << "-0.1";
        QTest::newRow("sm FFF6") << "sm" << "FFF6" << "-3275.8";
        QTest::newRow("sm 8064") << "sm" << "8064" << "-10";
        QTest::newRow("sm 0005") << "sm" << "0005" << "+0.5";
        QTest::newRow("sm 0") << "sm" << "0000" << "+0";
        // cold: 8019 gives 2.5, the same as its low bits 0019 (25 tenths), and no sign is printed.
        QTest::newRow("cold 8019") << "cold" << "8019" << "2.5";
        QTest::newRow("cold 00FD") << "cold" << "00FD" << "25.3";
        // ohm: two registers, high first, form a signed 32-bit value in hundredths, so 0001E240
        // (123456) gives 1234.56. Only FFFFFFFF (-1) gives the range text; FFFFFFFE is -2, giving
        // -0.02.
        QTest::newRow("ohm 1234.56") << "ohm" << "0001E240" << "1234.56";
        QTest::newRow("ohm 1") << "ohm" << "00000064" << "1";
        QTest::newRow("ohm 0.05") << "ohm" << "00000005" << "0.05";
        QTest::newRow("ohm 0") << "ohm" << "00000000" << "0";
        QTest::newRow("ohm -1") << "ohm" << "FFFFFFFF" << "超量程或断线";
        QTest::newRow("ohm -2") << "ohm" << "FFFFFFFE" << "-0.02";
        QTest::newRow("ohm min") << "ohm" << "80000000" << "-21474836.48";
    }

    void decoding()
    {
        QFETCH(QString, kind);
        QFETCH(QString, bytes);
        QFETCH(QString, text);
        const QByteArray b = hexBytes(bytes);
        const RegisterBytes r{std::uint8_t(b.at(0)), std::uint8_t(b.at(1))};
        QString got;
        if (kind == "twos")
            got = twosComplementTemperature(r);
        else if (kind == "cold+")
            got = signedColdJunction(r);
        else if (kind == "sm")
            got = signMagnitudeTemperature(r);
        else if (kind == "cold")
            got = unsignedColdJunction(r);
        else
            got = signedResistance(r, RegisterBytes{std::uint8_t(b.at(2)), std::uint8_t(b.at(3))});
        QCOMPARE(got, text);
    }

    void requestEchoes()
    {
        // The echo prints each byte in hex with no leading zero and a blank after each one. With
        // the extra false argument, 0x85 is printed as 133 and there is no trailing blank.
        QCOMPARE(requestEcho(" >>读温度:", hexBytes(kTemps)), QString(" >>读温度:1  3  0  0  0 10 44 6 "));
        QCOMPARE(requestEcho(" >>读电阻:", hexBytes(kResist)), QString(" >>读电阻:1  3  0  0  0 20 44 12 "));
        QCOMPARE(requestEcho(" >>读量程:", hexBytes(kRange), false), QString(" >>读量程:1  3  0  133  0 1 95 E3"));
    }

    void typeLists_data()
    {
        QTest::addColumn<bool>("rtd");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code"); // -1: refused
        // Thermocouple letters are matched case-insensitively after trimming blanks; K gives 4 and
        // B gives 0.
        QTest::newRow("K") << false << "K" << 4;
        QTest::newRow("k") << false << "k" << 4;
        QTest::newRow("blanks") << false << " K " << 4;
        QTest::newRow("B") << false << "B" << 0;
        // A bare number is no thermocouple type: the panel never shows one.
        QTest::newRow("code 8") << false << "8" << -1;
        QTest::newRow("code 7") << false << "7" << -1;
        QTest::newRow("code 0") << false << "0" << -1;
        QTest::newRow("number and letter") << false << "4K" << -1;
        QTest::newRow("empty") << false << "" << -1;
        QTest::newRow("X") << false << "X" << -1;
        QTest::newRow("code 9") << false << "9" << -1;
        // The RTD list takes PT100, Cu100 and Cu50 or their typed numbers 0 to 2, as well as the
        // thermocouple letters (K gives 4). PT1000 and a blank-only text are refused.
        QTest::newRow("PT100") << true << "PT100" << 0;
        QTest::newRow("cu100") << true << "cu100" << 1;
        QTest::newRow("CU50") << true << " CU50" << 2;
        QTest::newRow("typed 1") << true << "1" << 1;
        QTest::newRow("typed 0") << true << " 0 " << 0;
        QTest::newRow("typed 2") << true << "2" << 2;
        // Codes 3 to 8 are typed as their letters, never as numbers.
        QTest::newRow("typed 3") << true << "3" << -1;
        QTest::newRow("typed 7") << true << "7" << -1;
        QTest::newRow("typed 12") << true << "12" << -1;
        QTest::newRow("design K") << true << "K" << 4;
        QTest::newRow("two blanks alone") << true << "  " << -1;
        QTest::newRow("PT1000") << true << "PT1000" << -1;
    }

    void typeLists()
    {
        QFETCH(bool, rtd);
        QFETCH(QString, text);
        QFETCH(int, code);
        // Each row is resolved against the thermocouple list or the RTD list according to the rtd
        // column, and the two read-back checks below run in every row.
        const SettingList &list = rtd ? rtdTypes() : thermocoupleTypes();
        const auto got = resolveSetting(list, text);
        QCOMPARE(got ? *got : -1, code);
        // A box still showing what the last read put there writes that code back.
        QCOMPARE(resolveSetting(rtdTypes(), "  ", SettingReadBack{"  ", 7}), std::optional<int>(7));
        QCOMPARE(resolveSetting(rtdTypes(), "  ", SettingReadBack{"Cu50", 2}), std::optional<int>());
    }

    // --- the load and the tick ---

    void loadReadsSpeedAndSettings_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("settingsRead");
        QTest::addColumn<QString>("caption");
        QTest::newRow("DX08TI") << "DX08TI" << kTypes << "8路/16路热电偶温度采集模块产品测试窗口";
        QTest::newRow("DX08TC") << "DX08TC" << kTypes << "8路/16路热电偶温度采集模块产品测试窗口";
        QTest::newRow("DX08PT") << "DX08PT" << kTypes << "8路/16路热电阻温度采集模块产品测试窗口";
        QTest::newRow("DX08R") << "DX08R" << kRange << "8路/16路电阻值采集模块产品测试窗口";
    }

    void loadReadsSpeedAndSettings()
    {
        QFETCH(QString, panel);
        QFETCH(QString, settingsRead);
        QFETCH(QString, caption);
        addModule(panel);
        // Created directly rather than through open(), so the checks can see that nothing is sent
        // before the window is shown.
        auto *p = qobject_cast<TemperaturePanel *>(PanelRegistry::instance().create(panel));
        QVERIFY(p);
        p->Timer1->setEnabled(false);
        // The constructor sends nothing: the reads follow once the window is shown.
        QVERIFY(fx->requestsHex().isEmpty());
        QVERIFY(p->loadPending());
        p->show();
        QVERIFY(test::waitLoaded(p));
        // The load sends exactly two reads, speed first and then the settings read (types, or
        // range for DX08R).
        QCOMPARE(fx->requestsHex(), QStringList({kSpeed, settingsRead}));
        QCOMPARE(p->windowTitle(), caption);
        QVERIFY(p->Option2->isChecked());
        QCOMPARE(p->Label20->text(), QString("0:00:00"));
        QCOMPARE(p->speed->Lab_speed->text(), QString("速度读取成功"));
        // After the load LabTX is 1: the speed read is not counted, only the settings read.
        QCOMPARE(p->LabTX->text(), QString("1")); // the settings read counts
        if (panel == "DX08R") {
            QVERIFY(p->speed->Opt_spd[1]->isChecked());
            QVERIFY(p->OptR[3]->isChecked());
        } else {
            QVERIFY(p->speed->Opt_spd[2]->isChecked());
            // With the module's defaults, the RTD panel shows two blanks in channel 1 and the
            // thermocouple panels show K.
            QCOMPARE(p->TXT_type[0]->text(), QString(panel == "DX08PT" ? "  " : "K"));
        }
        QCOMPARE(p->Label4->text(), QString("读取成功"));
    }

    void tiTick()
    {
        addModule("DX08TI", {0x00FD, 0xFFF6, 0x7FFF, 0x8000});
        // Text3 index 17 shows the cold junction. FFE2 in register 0x2120 decodes as in the cold+
        // rows, giving -3.0000.
        fx->sim.setRegister(1, 0x2120, 0xFFE2);
        TemperaturePanel *p = open("DX08TI");
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), QStringList({kTemps, kCold}));
        QCOMPARE(p->Text3.value(1)->text(), QString("+25.3000"));
        QCOMPARE(p->Text3.value(2)->text(), QString("-1.0000"));
        QCOMPARE(p->Text3.value(3)->text(), QString("断线"));
        QCOMPARE(p->Text3.value(4)->text(), QString("-3276.8000"));
        QCOMPARE(p->Text3.value(17)->text(), QString("-3.0000"));
        // Text4 holds the temperature read's echo and its reply, followed by the cold-junction
        // reply without its own echo.
        QCOMPARE(p->Text4->toPlainText(), " >>读温度:1  3  0  0  0 10 44 6 返回数据：" + dumpOf(kTemps)
                                              + "冷端返回： " + dumpOf(kCold));
        QCOMPARE(p->LabTX->text(), QString("2")); // the load's types read and this tick's temperatures
        QCOMPARE(p->LabErr->text(), QString("0"));
    }

    void signMagnitudeTicks_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("DX08TC") << "DX08TC" << QStringList{kTemps, kColdTc};
        QTest::newRow("DX08PT") << "DX08PT" << QStringList{kTemps};
    }

    void signMagnitudeTicks()
    {
        QFETCH(QString, panel);
        QFETCH(QStringList, requests);
        addModule(panel, {0x00FD, 0x8064, 0x7FFF, 0x8000});
        // Register 0x0040 is set on both panels, but only DX08TC reads it; 8019 decodes as in the
        // cold rows, giving 2.5, and DX08PT has no Text3 index 17.
        fx->sim.setRegister(1, 0x0040, 0x8019);
        TemperaturePanel *p = open(panel);
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), requests);
        QCOMPARE(p->Text3.value(1)->text(), QString("+25.3"));
        QCOMPARE(p->Text3.value(2)->text(), QString("-10"));
        QCOMPARE(p->Text3.value(3)->text(), QString("断线"));
        QCOMPARE(p->Text3.value(4)->text(), QString("故障"));
        QCOMPARE(p->Text3.contains(17), panel == "DX08TC");
        if (panel == "DX08TC")
            QCOMPARE(p->Text3.value(17)->text(), QString("2.5"));
    }

    void resistanceTick()
    {
        addModule("DX08R");
        // Three channels of two registers each: 1234.56, the range text, and -0.02. Channel 4 is
        // not set here, so its 400 comes from the module that addResistanceModule added.
        fx->sim.setRegisters(1, 0, {0x0001, 0xE240, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFE});
        TemperaturePanel *p = open("DX08R");
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), QStringList{kResist});
        QCOMPARE(p->Text3.value(1)->text(), QString("1234.56"));
        QCOMPARE(p->Text3.value(2)->text(), QString("超量程或断线"));
        QCOMPARE(p->Text3.value(3)->text(), QString("-0.02"));
        QCOMPARE(p->Text3.value(4)->text(), QString("400"));
        QCOMPARE(p->Text4->toPlainText(), " >>读电阻:1  3  0  0  0 20 44 12 返回数据：" + dumpOf(kResist));
    }

    // Each read failing in turn: its error text, its number and the count.
    void tickFailures_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<int>("failing"); // 0-based request of the tick
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label4");
        // Error number 1 is the channel read, 2 the cold junction and 3 the settings read. The
        // text after the error shows what the tick went on to do, for example reading the cold
        // junction after a failed temperature read.
        QTest::newRow("TI temperatures") << "DX08TI" << 0 << "Error! 通讯错误1 冷端返回： " << "1" << "读取成功";
        QTest::newRow("TI cold junction") << "DX08TI" << 1 << "Error! 通讯错误2 " << "2" << "读取成功";
        QTest::newRow("TI types") << "DX08TI" << 2 << "Error! 通讯错误3 " << "3" << "读取失败";
        QTest::newRow("TC cold junction") << "DX08TC" << 1 << "Error! 通讯错误2 " << "2" << "读取成功";
        QTest::newRow("PT temperatures") << "DX08PT" << 0 << "Error! 通讯错误1  >>读类型:" << "1" << "读取成功";
        QTest::newRow("PT types") << "DX08PT" << 1 << "Error! 通讯错误3 " << "3" << "读取失败";
        QTest::newRow("R resistances") << "DX08R" << 0 << "Error! 通讯错误1  >>读量程:" << "1" << "读取成功";
        QTest::newRow("R range") << "DX08R" << 1 << "Error! 通讯错误3 " << "3" << "读取失败";
    }

    void tickFailures()
    {
        QFETCH(QString, panel);
        QFETCH(int, failing);
        QFETCH(QString, text);
        QFETCH(QString, type);
        QFETCH(QString, label4);
        addModule(panel);
        TemperaturePanel *p = open(panel);
        const QString before = p->Text3.value(1)->text();
        // Queues a settings read so the tick has a third request (second on DX08PT and DX08R) that
        // can be made to fail.
        p->Command4_Click(); // a settings read served after the tick's reads
        // As the rows show, each default Fault takes up one request without spoiling it, so the
        // long reply lands on request number failing.
        for (int i = 0; i < failing; ++i)
            fx->sim.pushFault(sim::Fault());
        fx->sim.pushFault(sim::Fault::longReply(1)); // one byte too many is a failure
        p->Timer1->fire();
        QVERIFY2(p->Text4->toPlainText().contains(text), qPrintable(p->Text4->toPlainText()));
        QCOMPARE(p->Laberr_type->text(), type);
        QCOMPARE(p->LabErr->text(), QString("1"));
        QCOMPARE(p->Label4->text(), label4);
        if (failing == 0)
            QCOMPARE(p->Text3.value(1)->text(), before); // boxes keep their texts
        // A failure does not leave queued commands behind; the settings read is used up even when
        // it was the request that failed.
        QVERIFY(!p->requests().anyPending());
        // The counters' clear leaves the error number.
        p->Command9->click();
        // Command9 resets LabErr to 0 but keeps Laberr_type at the last error number.
        QCOMPARE(p->LabErr->text(), QString("0"));
        QCOMPARE(p->Laberr_type->text(), type);
    }

    void silentModule()
    {
        addModule("DX08TI");
        TemperaturePanel *p = open("DX08TI");
        fx->sim.removeModule(1);
        // Shortens the bus waits so both timeouts pass quickly. The scale is restored right after
        // the tick, so the rest of the test runs at normal speed.
        Bus::instance().setTimeScale(0.01);
        p->Timer1->fire();
        Bus::instance().setTimeScale(1.0);
        // Both reads fail, so the error texts of the channel read and the cold-junction read
        // follow each other; Laberr_type holds the last one (2) and LabErr counts both.
        QCOMPARE(p->Text4->toPlainText(), QString("Error! 通讯错误1 Error! 通讯错误2 "));
        QCOMPARE(p->Laberr_type->text(), QString("2"));
        QCOMPARE(p->LabErr->text(), QString("2"));
    }

    // --- deferred commands ---

    void typesRoundTrip_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::newRow("DX08TI") << "DX08TI";
        QTest::newRow("DX08TC") << "DX08TC";
        QTest::newRow("DX08PT") << "DX08PT";
    }

    // Read, then write without touching the boxes: the codes read go back,
    // the two blanks of the RTD codes 3 to 8 included.
    void typesRoundTrip()
    {
        QFETCH(QString, panel);
        addModule(panel);
        QList<std::uint16_t> codes;
        // Sixteen codes 0 to 8 and then 0 to 6, so every code appears, including RTD codes 3 to 8,
        // which the PT panel shows as two blanks.
        for (int n = 0; n < 16; ++n)
            codes.append(std::uint16_t(n % 9));
        fx->sim.setRegisters(1, 0x0200, codes);
        TemperaturePanel *p = open(panel);
        p->Command4_Click();
        p->Comd2_Click();
        // Queuing the write sets Label4 to a single blank until the tick serves it.
        QCOMPARE(p->Label4->text(), QString(" "));
        p->Timer1->fire();
        const QStringList log = fx->requestsHex();
        // DX08PT has no cold-junction read: its tick sends the temperatures, the queued types read
        // and the write (3 requests), while the others send 4.
        QCOMPARE(log.size(), panel == "DX08PT" ? 3 : 4);
        QCOMPARE(log.at(log.size() - 2), kTypes);
        // The type write is this header followed by each code as a zero high byte and the code as
        // the low byte, 16 pairs in channel order; rawFrame completes it.
        QByteArray expected = hexBytes("01 10 02 00 00 10 20");
        for (const std::uint16_t c : codes) {
            expected.append('\0');
            expected.append(char(c));
        }
        QCOMPARE(log.last(), hexSpaced(rawFrame(expected)));
        QCOMPARE(p->Label4->text(), QString("修改成功"));
        QCOMPARE(p->Labfhzj->text(), QString("8"));
        const QString shown = panel == "DX08PT" ? "PT100" : "B";
        QCOMPARE(p->TXT_type[0]->text(), shown);
        QCOMPARE(p->TXT_type[4]->text(), QString(panel == "DX08PT" ? "  " : "K"));
        // Typed codes on the RTD panel: "1" writes Cu100.
        if (panel == "DX08PT") {
            fx->sim.clearLog();
            p->TXT_type[15]->setText("1");
            p->Comd2_Click();
            p->Timer1->fire();
            // The header is 7 bytes and each channel takes 2, so channel 16's low byte is at 7 +
            // 2*15 + 1 = 38.
            QCOMPARE(hexBytes(fx->requestsHex().last()).at(7 + 2 * 15 + 1), char(1));
        }
    }

    // A type box holding a text the list does not know refuses the write at
    // the click, with a message naming the box and what it takes; a box
    // changed after the click is checked again when the tick serves it.
    void typeWriteRefusesUnknownText_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString tc = QStringLiteral("，应为B/C/E/J/K/N/R/S/T之一，未发送设置命令！");
        const QString rtd = QStringLiteral("，应为PT100/0/Cu100/1/Cu50/2/J/K/N/R/S/T之一，未发送设置命令！");
        QTest::newRow("TC X") << "DX08TC" << "X" << QStringLiteral("第5路传感器类型“X”无法识别") + tc;
        QTest::newRow("TC code 7") << "DX08TC" << "7" << QStringLiteral("第5路传感器类型“7”无法识别") + tc;
        QTest::newRow("TI code 4") << "DX08TI" << "4" << QStringLiteral("第5路传感器类型“4”无法识别") + tc;
        QTest::newRow("TI empty") << "DX08TI" << "" << QStringLiteral("第5路传感器类型“”无法识别") + tc;
        QTest::newRow("PT code 7") << "DX08PT" << "7" << QStringLiteral("第5路传感器类型“7”无法识别") + rtd;
        QTest::newRow("PT PT1000") << "DX08PT" << "PT1000" << QStringLiteral("第5路传感器类型“PT1000”无法识别") + rtd;
    }
    void typeWriteRefusesUnknownText()
    {
        QFETCH(QString, panel);
        QFETCH(QString, text);
        QFETCH(QString, message);
        addModule(panel);
        TemperaturePanel *p = open(panel);
        p->TXT_type[4]->setText(text);
        p->Label4->setText("before");
        p->Comd2_Click();
        // Refused at the click: a 提示 dialog names channel 5 (box index 4), nothing is queued and
        // Label4 keeps its text.
        QCOMPARE(fx->dialogs->lastText(), message);
        QCOMPARE(fx->dialogs->shown.last().title, QString("提示"));
        QVERIFY(!p->requests().anyPending());
        QCOMPARE(p->Label4->text(), QString("before"));
        p->Timer1->fire();
        QVERIFY(!fx->requestsHex().join(' ').contains("01 10 02 00"));

        // Good at the click, changed before the tick: refused when served.
        p->TXT_type[4]->setText("K");
        fx->dialogs->clear();
        p->Comd2_Click();
        QVERIFY(p->requests().anyPending());
        // The box is changed after the write was queued and is checked again when the tick serves
        // the write, giving the same message and no 01 10 frame.
        p->TXT_type[4]->setText(text);
        fx->sim.clearLog();
        p->Timer1->fire();
        QVERIFY(!fx->requestsHex().join(' ').contains("01 10 02 00"));
        QCOMPARE(fx->dialogs->lastText(), message);
        QVERIFY(!p->requests().anyPending());
    }

    void rtdTypesShown()
    {
        addModule("DX08PT");
        // Codes 0, 1 and 2 show their names and 4 shows two blanks. Code 9 is in no list, so box 5
        // keeps the K it already held.
        fx->sim.setRegisters(1, 0x0200, {0, 1, 2, 4, 9});
        TemperaturePanel *p = open("DX08PT");
        QCOMPARE(p->TXT_type[0]->text(), QString("PT100"));
        QCOMPARE(p->TXT_type[1]->text(), QString("Cu100"));
        QCOMPARE(p->TXT_type[2]->text(), QString("Cu50"));
        QCOMPARE(p->TXT_type[3]->text(), QString("  "));
        QCOMPARE(p->TXT_type[4]->text(), QString("K")); // code 9: unchanged
        QVERIFY(!p->Label3_0);
    }

    void speedAndRange_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::newRow("DX08TI") << "DX08TI";
        QTest::newRow("DX08R") << "DX08R";
    }

    void speedAndRange()
    {
        QFETCH(QString, panel);
        addModule(panel);
        // The speed read finds 3, which selects Opt_spd[3]; writing it back unchanged sends that
        // 3.
        fx->sim.setRegister(1, 0x0081, 3);
        TemperaturePanel *p = open(panel);
        p->Command7_Click();
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex().last(), kSpeed);
        QVERIFY(p->speed->Opt_spd[3]->isChecked());
        QCOMPARE(p->Text4->toPlainText(), QString()); // emptied by the speed read

        // Written back unchanged, the code read goes back.
        p->Comd13_Click();
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex().last(), QString("01 06 00 81 00 03 99 E3"));

        fx->sim.clearLog();
        p->speed->Opt_spd[2]->setChecked(true);
        p->Comd13_Click();
        // A second click before the tick does not queue a second write. DX08R's tick is the
        // resistance read plus the write (2 requests), and DX08TI adds the cold junction (3).
        p->Comd13_Click(); // twice before a tick: sent once
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex().last(), QString("01 06 00 81 00 02 58 23"));
        QCOMPARE(fx->requestsHex().size(), panel == "DX08R" ? 2 : 3);
        QCOMPARE(p->speed->Lab_speed->text(), QString("速度修改成功"));

        // The reads ahead of the write pass through, so the exception reply lands on the speed
        // write.
        fx->sim.pushFault(sim::Fault()); // the channel read
        if (panel == "DX08TI")
            fx->sim.pushFault(sim::Fault()); // the cold junction
        fx->sim.pushFault(sim::Fault::exception());
        p->Comd13_Click();
        p->Timer1->fire();
        QCOMPARE(p->speed->Lab_speed->text(), QString(" 速度修改出错"));

        if (panel == "DX08R") {
            fx->sim.clearLog();
            p->OptR[3]->setChecked(true);
            p->Comd2_Click();
            p->Timer1->fire();
            QCOMPARE(fx->requestsHex().last(), QString("01 06 00 85 00 03 D8 22"));
            QCOMPARE(p->Label4->text(), QString("修改成功"));
            // Reading range 7 back selects OptR[7], and writing without a change then sends that
            // same 7.
            fx->sim.setRegister(1, 0x0085, 7);
            p->Command4_Click();
            p->Timer1->fire();
            QVERIFY(p->OptR[7]->isChecked());
            QVERIFY(p->Text4->toPlainText().contains(" >>读量程:1  3  0  133  0 1 95 E3返回数据："));
            p->Comd2_Click();
            p->Timer1->fire();
            QCOMPARE(fx->requestsHex().last(), hexSpaced(writeSingleFrame(1, 0x0085, 7)));
        }
    }

    void requestsWaitForReadMode()
    {
        addModule("DX08TC");
        TemperaturePanel *p = open("DX08TC");
        // Option1 stops the timer and enables FraOrder. A command queued in this mode waits, and
        // only after Option2 does the next tick serve it after its own reads.
        p->Option1->setChecked(true);
        QVERIFY(!p->Timer1->isEnabled());
        QVERIFY(p->FraOrder->isEnabled());
        p->Command7_Click();
        QVERIFY(fx->requestsHex().isEmpty());
        p->Option2->setChecked(true);
        QVERIFY(!p->FraOrder->isEnabled());
        p->Timer1->setEnabled(false);
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), QStringList({kTemps, kColdTc, kSpeed}));
    }

    // Closed during the tick's wait: the tick ends, the panel goes after it.
    void closedDuringTick()
    {
        addModule("DX08TI");
        TemperaturePanel *p = open("DX08TI");
        QPointer<TemperaturePanel> guard(p);
        p->Command7_Click();
        // The first request's reply is delayed by 100 ms, and the close 20 ms in lands during that
        // wait. The tick then sends nothing more, and the panel is deleted once events settle.
        fx->sim.pushFault(sim::Fault::delay(100));
        QTimer::singleShot(20, p, [p] { p->close(); });
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), QStringList{kTemps}); // nothing after the close
        test::settle();
        QVERIFY(guard.isNull());
    }

    // --- calibration and port ---

    void tiChannelCalibration()
    {
        addModule("DX08TI");
        TemperaturePanel *p = open("DX08TI");
        // The calibration button and the port toggle stay disabled in read mode and become usable
        // in Option1, where Comv stays disabled.
        QVERIFY(!p->Comfzjz->isEnabled());
        QVERIFY(!p->Command11->isEnabled());
        p->Option1->setChecked(true);
        QVERIFY(p->Comfzjz->isEnabled() && p->comi->isEnabled() && p->FraOrder->isEnabled());
        QVERIFY(!p->Comv->isEnabled());
        p->channelSelector->button("ComI2")->click();
        // Clicking ComI2 puts 14 into the calibration box.
        QCOMPARE(p->checkoutsendtxt->text(), QString("14"));
        p->Comfzjz->click();
        const QByteArray frame = channelCalibrateFrame(1, 14);
        QCOMPARE(fx->requestsHex(), QStringList{hexSpaced(frame)});
        // The first six bytes of the frame, the fourth of which is 0E, the value 14 that was sent.
        QCOMPARE(hexSpaced(frame).left(17), QString("01 CE 1A 0E 12 34"));
        // The echo " 1 1A  =>14" is followed by a dump of the first five bytes of the frame.
        QCOMPARE(p->Text4->toPlainText(), " 1 1A  =>14" + hexDump(frame.left(5), DumpBlank::Before));
        QCOMPARE(p->Labfhzj->text(), QString("8"));

        // One byte is a reply: dumped and added to the count (only silence
        // leaves the echo alone).
        fx->sim.clearLog();
        fx->clickAgainstOneByteReply(p->Comfzjz, 13000);
        QCOMPARE(fx->requestsHex(), QStringList{hexSpaced(frame)});
        // A single reply byte is added to the echo and raises Labfhzj from 8 to 9. After silence
        // only the echo remains and the count stays 9.
        QCOMPARE(p->Text4->toPlainText(), QString(" 1 1A  =>14 01"));
        QCOMPARE(p->Labfhzj->text(), QString("9"));
        fx->sim.pushFault(sim::Fault::silence());
        p->Comfzjz->click();
        QCOMPARE(p->Text4->toPlainText(), QString(" 1 1A  =>14"));
        QCOMPARE(p->Labfhzj->text(), QString("9"));
        // Puts the bus time scale back to 1.0 before the following clicks.
        Bus::instance().setTimeScale(1.0);

        // Rounded first, then checked: 24.4 sends 24, 24.6 is refused.
        fx->sim.clearLog();
        // The value is rounded before the range check: 24.4 rounds to 24 and is sent, while 24.6
        // rounds to 25 and is refused, as are -1 and an empty box. Each refusal shows one dialog,
        // and the first one shows channelRangeText(0, 24).
        p->checkoutsendtxt->setText("24.4");
        p->Comfzjz->click();
        QCOMPARE(fx->requestsHex(), QStringList{hexSpaced(channelCalibrateFrame(1, 24))});
        fx->sim.clearLog();
        for (const QString text : {"24.6", "-1", ""}) {
            p->checkoutsendtxt->setText(text);
            p->Comfzjz->click();
        }
        QVERIFY(fx->requestsHex().isEmpty());
        QCOMPARE(fx->dialogs->shown.size(), 3);
        QCOMPARE(fx->dialogs->shown.at(0).text, channelRangeText(0, 24));

        // The port toggle: closed, a command says it sent nothing.
        p->Command11->click();
        QCOMPARE(p->Command11->text(), QString("打开串口"));
        p->checkoutsendtxt->setText("3");
        p->Comfzjz->click();
        QCOMPARE(p->Text4->toPlainText(), kPortClosedText);
        QVERIFY(fx->requestsHex().isEmpty());
        p->Command11->click();
        QCOMPARE(p->Command11->text(), QString("关闭串口"));
    }

    // Controls beyond the window's edge are not seen but take the focus.
    void controlsBeyondTheEdge_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QStringList>("beyond");
        QTest::addColumn<QStringList>("seen");
        QTest::newRow("DX08TI") << "DX08TI" << QStringList{"checkoutsendtxt", "Command2", "Command6", "ComV5", "ComI4"}
                                << QStringList{"Text4", "Comfzjz", "ComV1", "ComV4", "Labfhzj", "Command11"};
        QTest::newRow("DX08R") << "DX08R" << QStringList{"Text4", "checkoutsendtxt", "Option1", "Option2", "Command1"}
                               << QStringList{"Text3_16", "OptR7", "Command11", "Comd13", "LabErr"};
    }

    void controlsBeyondTheEdge()
    {
        QFETCH(QString, panel);
        QFETCH(QStringList, beyond);
        QFETCH(QStringList, seen);
        addModule(panel);
        TemperaturePanel *p = open(panel);
        p->show();
        // positionIn gives the widget's position within the panel. A control counts as beyond the
        // edge when its rectangle does not overlap the panel's rectangle at all, yet it must still
        // be visible and accept tab focus.
        const QRect window(QPoint(0, 0), p->size());
        for (const QString &name : beyond) {
            auto *w = p->findChild<QWidget *>(name);
            QVERIFY2(w, qPrintable(name));
            const QRect r(positionIn(p, w), w->size());
            QVERIFY2(!window.intersects(r), qPrintable(name + QString(" %1,%2 %3x%4 window %5x%6").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(p->width()).arg(p->height())));
            QVERIFY2(w->isVisible() && w->focusPolicy() & Qt::TabFocus, qPrintable(name));
        }
        for (const QString &name : seen) {
            auto *w = p->findChild<QWidget *>(name);
            QVERIFY2(w, qPrintable(name));
            // A seen control must lie entirely inside the window.
            QVERIFY2(window.contains(QRect(positionIn(p, w), w->size())), qPrintable(name));
        }
    }

    // --- dispatch ---

    void opensFromMainWindow_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("panel");
        QTest::newRow("YX08TI") << "YX08TI" << "DX08TI";
        QTest::newRow("YX08TC") << "YX08TC" << "DX08TC";
        // YX08TC and YX16TC both open DX08TC, and likewise both PT codes open DX08PT.
        QTest::newRow("YX16TC") << "YX16TC" << "DX08TC";
        QTest::newRow("YX08PT") << "YX08PT" << "DX08PT";
        QTest::newRow("YX16PT") << "YX16PT" << "DX08PT";
        QTest::newRow("YX16R") << "YX16R" << "DX08R";
    }

    void opensFromMainWindow()
    {
        QFETCH(QString, code);
        QFETCH(QString, panel);
        addModule(panel);
        QWidget *opened = test::openFromMainWindow(code);
        QVERIFY(opened);
        QCOMPARE(opened->objectName(), panel);
        QVERIFY(qobject_cast<TemperaturePanel *>(opened));
        // The main window stays disabled while the panel is open and is enabled again as soon as
        // the panel closes.
        QVERIFY(!frmComm::instance()->isEnabled());
        opened->close();
        QVERIFY(frmComm::instance()->isEnabled());
        test::closeMainWindow();
    }
};

QTEST_MAIN(TestTemperature)
#include "tst_temperature.moc"
