// The bus scan: the scan dialog's range and boxes, the probes on the wire, the
// judgement of the identity reply, the rows of the module list and the end of
// a scan (by its range, by "停止", or because the port cannot be opened).
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "bus/bus.h"
#include "shell/frmcomm.h"
#include "shell/frmsearch.h"
#include "shell/frmsearching.h"
#include "bus/module1.h"
#include "shell/windows.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

using namespace xw;
using xw::test::SimFixture;

namespace {

// Returns the texts of the first four columns of row i in the main window's module list. A missing
// row gives an empty list, so a comparison with an expected row fails instead of dereferencing a
// null item.
QStringList rowTexts(int i)
{
    QTreeWidgetItem *it = frmComm::instance()->LV->topLevelItem(i);
    if (!it)
        return {};
    return {it->text(0), it->text(1), it->text(2), it->text(3)};
}

} // namespace

// Each test gets its own simulator and a fresh main window from init(). cleanup() undoes the
// shared state that tests read back, so no test sees another's M1() values. That state includes
// SearchFrom, UPProduct and BatterySearch.
class TestScan : public QObject {
    Q_OBJECT

    std::unique_ptr<SimFixture> fx;

    // Confirms the scan dialog with the range and returns the scan window, its
    // timer stopped so that the test fires the ticks.
    frmSearching *beginScan(const QString &from, const QString &to)
    {
        // Each call reopens the range dialog. If it cannot be shown, the null return makes the
        // caller's QVERIFY(w) fail.
        showSearchDialog();
        frmSearch *d = frmSearch::current();
        if (!d)
            return nullptr;
        // Text2 is the first address and Text1 the last; batteryScan shows this when the box fills
        // Text2 with 110.
        d->Text2->setText(from);
        d->Text1->setText(to);
        // OK validates the range and starts the scan. On a rejected range or a port that will not
        // open, no scan window exists, so the result is null.
        d->OK->click();
        frmSearching *w = frmSearching::current();
        // With the timer off, probes happen only when the test fires a tick. Otherwise the 100 ms
        // timer would probe on its own and the tick counts would race it.
        if (w)
            w->Timer1->setEnabled(false);
        return w;
    }

    // Fires ticks until the window closes (at most `limit` ticks).
    int runScan(frmSearching *w, int limit = 300)
    {
        int ticks = 0;
        // The loop ends when the scan window is no longer current (the scan ended), or after limit
        // ticks. The count is the number of ticks needed to reach the end; for 0..3 after two
        // manual ticks it is 2.
        while (w && frmSearching::current() == w && ticks < limit) {
            w->Timer1->fire();
            ++ticks;
        }
        return ticks;
    }

private slots:
    void init()
    {
        fx = std::make_unique<SimFixture>();
        // A fixture that cannot start stops the test with its own error text.
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        // Destroying before instance() gives every test an empty module list and an enabled main
        // window.
        frmComm::destroyInstance();
        frmComm::instance()->show();
    }

    void cleanup()
    {
        // M1().reset() empties SearchFrom, which invalidRangeStartsNothing relies on. Unsetting
        // XW_COM1 undoes the missing device set by portThatCannotOpen.
        test::closeSearchWindows();
        fx.reset();
        frmComm::destroyInstance();
        M1().reset();
        qunsetenv("XW_COM1");
    }

    void scanListsModuleAndEnablesMain()
    {
        // Only address 1 answers; addresses 0, 2 and 3 stay silent.
        fx->sim.setIdentity(1, QStringLiteral("QAFI31"), 500, 5);
        frmComm *main = frmComm::instance();
        // The row from an earlier scan must be gone once the range is confirmed.
        main->addModuleRow(9, QStringLiteral("OLDROW"), 1, 1); // a row of an earlier scan

        frmSearching *w = beginScan(QStringLiteral("0"), QStringLiteral("3"));
        QVERIFY(w);
        // While the scan window is up, the main window is disabled.
        QVERIFY(!main->isEnabled());
        QVERIFY(w->isVisible());
        QCOMPARE(main->LV->topLevelItemCount(), 0); // the confirmation cleared the list
        QVERIFY(w->Label1->text().contains(QStringLiteral("串  口： 1")));
        QVERIFY(w->Label1->text().contains(QStringLiteral("波特率：9600")));
        QCOMPARE(w->Label1->text(), QStringLiteral("\n        串  口： 1\n\n        波特率：9600"));
        QCOMPARE(w->windowTitle(), QStringLiteral("搜索模块...."));
        QCOMPARE(w->Label2->text(), QStringLiteral("扫描地址："));
        QCOMPARE(w->Command1->text(), QStringLiteral("停止"));
        // The interval is still reported although the helper disabled the timer.
        QCOMPARE(w->Timer1->interval(), 100);
        QVERIFY(!w->Label4->isVisible());

        // Each tick probes one address, and Label3 shows that address.
        w->Timer1->fire(); // address 0: silence
        QCOMPARE(w->Label3->text(), QStringLiteral("0"));
        QVERIFY(!w->Label4->isVisible());
        w->Timer1->fire(); // address 1: the module
        QCOMPARE(w->Label3->text(), QStringLiteral("1"));
        // Label4 appears after the first answer and stays for later silent addresses.
        QVERIFY(w->Label4->isVisible());
        QCOMPARE(w->Label4->text(), QStringLiteral("已搜索到模块，可停止搜索"));
        QCOMPARE(frmSearching::current(), w);
        // The two ticks are for addresses 2 and 3; the window closes after the last address's
        // probe.
        QCOMPARE(runScan(w), 2);

        // One frame per address, in order. The frames differ only in their first byte, which
        // follows the address, and in their last two bytes.
        QCOMPARE(fx->requestsHex(), (QStringList{
            QStringLiteral("00 03 00 50 00 08 45 CC"), QStringLiteral("01 03 00 50 00 08 44 1D"),
            QStringLiteral("02 03 00 50 00 08 44 2E"), QStringLiteral("03 03 00 50 00 08 45 FF")}));
        QCOMPARE(main->LV->topLevelItemCount(), 1);
        QCOMPARE(rowTexts(0), (QStringList{QStringLiteral("1(01H)"), QStringLiteral("QAFI31"),
                                          QStringLiteral("500V"), QStringLiteral("5A")}));
        // M1() keeps the ranges of the module found.
        QCOMPARE(int(M1().Voltage), 500);
        QCOMPARE(int(M1().Current), 5);
        QCOMPARE(frmSearching::current(), nullptr);
        QVERIFY(!w->isVisible());
        QVERIFY(main->isEnabled());
        QVERIFY(fx->dialogs->shown.isEmpty()); // a module was found: no end message
        // The range is stored only after it has been accepted.
        QCOMPARE(M1().SearchFrom, QStringLiteral("0"));
        QCOMPARE(M1().SearchTo, QStringLiteral("3"));
    }

    void identityDecoding_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("voltageReg");
        QTest::addColumn<int>("currentReg");
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<int>("voltage");
        QTest::addColumn<int>("current");

        // Both bytes of each register count: 0x0105 gives 261 and 0x0A05 gives 2565.
        QTest::newRow("both range bytes") << 1 << "QAFI31" << 0x0105 << 0x0A05
            << QStringList{"1(01H)", "QAFI31", "261V", "2565A"} << 261 << 2565;
        // Words are read unsigned: 0xFFFF shows as 65535 and 0x8000 as 32768, not as negatives.
        QTest::newRow("ranges above 32767") << 1 << "QAFI31" << 0xFFFF << 0x8000
            << QStringList{"1(01H)", "QAFI31", "65535V", "32768A"} << 65535 << 32768;
        QTest::newRow("range 40000") << 1 << "QAFI31" << 40000 << 5
            << QStringList{"1(01H)", "QAFI31", "40000V", "5A"} << 40000 << 5;
        // The address column is decimal, then hex with a leading 0 and H. For example, 16 gives
        // "16(010H)", 250 gives "250(0FAH)" and 0 gives "0(00H)".
        QTest::newRow("address 16") << 16 << "QADO81" << 220 << 5
            << QStringList{"16(010H)", "QADO81", "220V", "5A"} << 220 << 5;
        QTest::newRow("address 250") << 250 << "QAKO11" << 75 << 20
            << QStringList{"250(0FAH)", "QAKO11", "75V", "20A"} << 75 << 20;
        QTest::newRow("address 0") << 0 << "QAFI31" << 100 << 1
            << QStringList{"0(00H)", "QAFI31", "100V", "1A"} << 100 << 1;
        QTest::newRow("address 255") << 255 << "QAFI31" << 100 << 1
            << QStringList{"255(0FFH)", "QAFI31", "100V", "1A"} << 100 << 1;
        QTest::newRow("four-character code") << 3 << "TRVX" << 30 << 2
            << QStringList{"3(03H)", "TRVX", "30V", "2A"} << 30 << 2;
    }

    void identityDecoding()
    {
        QFETCH(int, address);
        QFETCH(QString, model);
        QFETCH(int, voltageReg);
        QFETCH(int, currentReg);
        QFETCH(QStringList, row);
        QFETCH(int, voltage);
        QFETCH(int, current);

        fx->sim.setIdentity(address, model, voltageReg, currentReg);
        // A one-address range means the single tick both probes and ends the scan.
        frmSearching *w = beginScan(QString::number(address), QString::number(address));
        QVERIFY(w);
        QCOMPARE(runScan(w), 1);
        QCOMPARE(rowTexts(0), row);
        QCOMPARE(int(M1().Voltage), voltage);
        QCOMPARE(int(M1().Current), current);
    }

    void powerModelBoxReadsAt240()
    {
        fx->sim.setIdentity(1, QStringLiteral("QAKY11"), 500, 5);
        // The identity holds 500 and 5. A row reading 380V and 10A can only come from the other
        // block, so the row proves the box moved the read.
        fx->sim.setRegisters(1, 0xF3, {380, 10}); // the block at 240 holds other ranges

        showSearchDialog();
        frmSearch *d = frmSearch::current();
        QVERIFY(d);
        // The click sets UPProduct at once, before OK is pressed.
        d->CheckUP->click();
        QCOMPARE(M1().UPProduct, 1);
        frmSearching *w = beginScan(QStringLiteral("1"), QStringLiteral("1"));
        QVERIFY(w);
        runScan(w);
        // The only frame sent differs from the default probe in its register bytes.
        QCOMPARE(fx->requestsHex(), QStringList{QStringLiteral("01 03 00 F0 00 08 44 3F")});
        QCOMPARE(rowTexts(0), (QStringList{"1(01H)", "QAKY11", "380V", "10A"}));

        // The box stays ticked for the next scan until it is clicked again.
        showSearchDialog();
        // On reopening, the box takes its state from M1().UPProduct.
        QVERIFY(frmSearch::current()->CheckUP->isChecked());
        frmSearch::current()->CheckUP->click();
        QCOMPARE(M1().UPProduct, 0);
    }

    void batteryScan()
    {
        // The row expected below is what the battery probe reports for this module.
        fx->sim.addModule(110); // any module that answers 8 registers from 0x0203

        showSearchDialog();
        frmSearch *d = frmSearch::current();
        QVERIFY(d);
        // Ticking the box sets BatterySearch and puts 110 in the first-address box.
        d->dianchi->click();
        QCOMPARE(M1().BatterySearch, 1);
        QCOMPARE(d->Text2->text(), QStringLiteral("110"));
        d->Text1->setText(QStringLiteral("111"));
        // OK is clicked here rather than through beginScan, because beginScan would overwrite the
        // 110 in Text2.
        d->OK->click();
        frmSearching *w = frmSearching::current();
        QVERIFY(w);
        w->Timer1->setEnabled(false);
        runScan(w);

        const QStringList req = fx->requestsHex();
        // The range 110..111 gives two probes; only the frame for 110 is checked.
        QCOMPARE(req.size(), 2);
        QCOMPARE(req.first(), QStringLiteral("6E 03 02 03 00 08 BC EB"));
        QCOMPARE(frmComm::instance()->LV->topLevelItemCount(), 1);
        QCOMPARE(rowTexts(0), (QStringList{"110(06EH)", "QALA31", "1V", "1A"}));
        QCOMPARE(int(M1().Voltage), 1);
        QCOMPARE(int(M1().Current), 1);

        // Reopening the dialog shows the battery box ticked and first address 110.
        showSearchDialog();
        d = frmSearch::current();
        QVERIFY(d->dianchi->isChecked());
        QCOMPARE(d->Text2->text(), QStringLiteral("110"));
        // With the box ticked, reopening shows 250 as the last address, not the 111 typed before.
        QCOMPARE(d->Text1->text(), QStringLiteral("250"));
        // Clearing the box leaves the first address as it is.
        d->dianchi->click();
        QCOMPARE(M1().BatterySearch, 0);
        QCOMPARE(d->Text2->text(), QStringLiteral("110"));
    }

    void imperfectRepliesAddNoRow_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("bytes");
        QTest::newRow("22 bytes") << int(sim::Fault::Long) << 1;
        QTest::newRow("20 bytes") << int(sim::Fault::Short) << 20;
        QTest::newRow("bad CRC") << int(sim::Fault::BadCrc) << 0;
        QTest::newRow("other address") << int(sim::Fault::WrongAddress) << 0;
        QTest::newRow("exception") << int(sim::Fault::Exception) << 2;
    }

    void imperfectRepliesAddNoRow()
    {
        QFETCH(int, kind);
        QFETCH(int, bytes);
        fx->sim.setIdentity(1, QStringLiteral("QAFI31"), 500, 5);
        sim::Fault f;
        f.kind = sim::Fault::Kind(kind);
        f.bytes = bytes;
        // The fault replaces the reply to the next probe, which is the only probe of this scan.
        fx->sim.pushFault(f);

        frmSearching *w = beginScan(QStringLiteral("1"), QStringLiteral("1"));
        QVERIFY(w);
        QCOMPARE(runScan(w), 1);
        // None of these replies is taken in part: no row appears and no range is stored.
        QCOMPARE(frmComm::instance()->LV->topLevelItemCount(), 0);
        QCOMPARE(int(M1().Voltage), 0);
        // The scan ran to its last address with no module, so exactly one warning follows.
        QCOMPARE(fx->dialogs->shown.size(), 1);
        QCOMPARE(fx->dialogs->shown[0].text, QStringLiteral("没有找到模块,请查明原因!"));
        QCOMPARE(fx->dialogs->shown[0].title, QStringLiteral("搜索模块失败!"));
        QCOMPARE(fx->dialogs->shown[0].icon, Dialogs::Icon::Warning);
        QVERIFY(frmComm::instance()->isEnabled());
    }

    void rangeWithLeadingZeros()
    {
        // Whole numbers written with leading zeros are the numbers themselves.
        fx->sim.setIdentity(1, QStringLiteral("QAFI31"), 500, 5);
        frmSearching *w = beginScan(QStringLiteral("0001"), QStringLiteral("0002"));
        QVERIFY(w);
        // Leading zeros are accepted, and the range is stored without them.
        QCOMPARE(M1().SearchFrom, QStringLiteral("1"));
        QCOMPARE(M1().SearchTo, QStringLiteral("2"));
        // Two ticks, for addresses 1 and 2.
        QCOMPARE(runScan(w), 2);
        QCOMPARE(rowTexts(0), (QStringList{"1(01H)", "QAFI31", "500V", "5A"}));
        QVERIFY(fx->dialogs->shown.isEmpty());
    }

    void singleAddressProbesOnce()
    {
        // No module is set, so address 5 is silent.
        frmSearching *w = beginScan(QStringLiteral("5"), QStringLiteral("5"));
        QVERIFY(w);
        w->Timer1->fire();
        QCOMPARE(frmSearching::current(), nullptr);
        // Only the single frame in requestsHex() below proves that this tick sent nothing.
        w->Timer1->fire(); // a stray tick after the end sends nothing
        QCOMPARE(fx->requestsHex(), QStringList{QStringLiteral("05 03 00 50 00 08 45 99")});
        QCOMPARE(fx->dialogs->texts(), QStringList{QStringLiteral("没有找到模块,请查明原因!")});
        QVERIFY(frmComm::instance()->isEnabled());
    }

    // A probe that took the whole timer interval (a silent address) is
    // followed by the next one at once, not at the next tick. The timer is
    // set far off here, so only that can start the later probes.
    void silentProbeStartsTheNextAtOnce()
    {
        frmSearching *w = beginScan(QStringLiteral("5"), QStringLiteral("7"));
        QVERIFY(w);
        // One minute is beyond the wait below, so the real timer cannot tick in time. Three frames
        // within kWaitCeilingMs must therefore come from each silent probe starting the next.
        w->Timer1->setInterval(60000);
        w->Timer1->setEnabled(true);
        w->Timer1->fire();
        QTRY_COMPARE_WITH_TIMEOUT(frmSearching::current(), nullptr, test::kWaitCeilingMs);
        QCOMPARE(fx->requestsHex().size(), 3);
        QCOMPARE(fx->dialogs->texts(), QStringList{QStringLiteral("没有找到模块,请查明原因!")});
    }

    void stopMessages()
    {
        // Stopped before any module answered.
        frmSearching *w = beginScan(QStringLiteral("0"), QStringLiteral("9"));
        QVERIFY(w);
        w->Timer1->fire();
        // Command1 is the stop button whose text the first test checks.
        w->Command1->click();
        QCOMPARE(frmSearching::current(), nullptr);
        QVERIFY(frmComm::instance()->isEnabled());
        QCOMPARE(fx->dialogs->shown.size(), 1);
        QCOMPARE(fx->dialogs->shown[0].text, QStringLiteral("没有搜索到模块!"));
        QCOMPARE(fx->dialogs->shown[0].title, QStringLiteral("停止搜索!"));
        QCOMPARE(fx->dialogs->shown[0].icon, Dialogs::Icon::Warning);
        // Stopping after the probe of address 0 leaves addresses 1 to 9 unprobed.
        QCOMPARE(fx->sim.requests().size(), 1);

        // Stopped after a module was found: no message, the row stays.
        fx->dialogs->clear();
        fx->sim.setIdentity(2, QStringLiteral("QAFI31"), 500, 5);
        w = beginScan(QStringLiteral("2"), QStringLiteral("9"));
        QVERIFY(w);
        // Address 2 answers on the first tick, so the row exists before the stop.
        w->Timer1->fire();
        w->Command1->click();
        QCOMPARE(frmSearching::current(), nullptr);
        QVERIFY(fx->dialogs->shown.isEmpty());
        // value(0) of an empty list is an empty string, so a missing row fails the comparison.
        QCOMPARE(rowTexts(0).value(0), QStringLiteral("2(02H)"));
    }

    void stopDuringProbeAddsNothing()
    {
        fx->sim.setIdentity(1, QStringLiteral("QAFI31"), 500, 5);
        // The reply for address 1 is held back for 150 ms, longer than the 40 ms single-shot.
        fx->sim.pushFault(sim::Fault::delay(150));
        frmSearching *w = beginScan(QStringLiteral("1"), QStringLiteral("9"));
        QVERIFY(w);
        // The guard turns null once the window is deleted, which is checked further down.
        QPointer<frmSearching> guard(w);

        int ticksDuringProbe = 0;
        // ticksDuringProbe is 1 right after the fire() below returns. So this lambda ran inside
        // that call, while it waited for the delayed reply.
        QTimer::singleShot(40, [&] {
            // A tick during the probe starts no second probe.
            w->Timer1->fire();
            ++ticksDuringProbe;
            // The probe is still waiting at this point, so the stop lands in the middle of it.
            QVERIFY(w->probing());
            w->Command1->click();
        });
        w->Timer1->fire();
        QCOMPARE(ticksDuringProbe, 1);

        // The tick fired during the probe sent no second frame.
        QCOMPARE(fx->sim.requests().size(), 1);
        QCOMPARE(frmSearching::current(), nullptr);
        QCOMPARE(frmComm::instance()->LV->topLevelItemCount(), 0);
        QVERIFY(frmComm::instance()->isEnabled());
        // The stop came before any row existed, so the stop message is shown although the module
        // was about to answer.
        QCOMPARE(fx->dialogs->texts(), QStringList{QStringLiteral("没有搜索到模块!")});

        // The late answer reaches no one, the window goes, and the bus is free.
        QTRY_VERIFY_WITH_TIMEOUT(Bus::instance().idle(), test::kWaitCeilingMs);
        // Deleting the closed window is deferred. Flushing DeferredDelete events lets it happen
        // while the test waits.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), test::kWaitCeilingMs);
        QCOMPARE(frmComm::instance()->LV->topLevelItemCount(), 0);

        // A new scan works normally afterwards.
        fx->dialogs->clear();
        // The scan after the interrupted one reads and lists the module as usual.
        frmSearching *again = beginScan(QStringLiteral("1"), QStringLiteral("1"));
        QVERIFY(again);
        runScan(again);
        QCOMPARE(rowTexts(0), (QStringList{"1(01H)", "QAFI31", "500V", "5A"}));
    }

    void closingScanWindowEnablesMain()
    {
        frmSearching *w = beginScan(QStringLiteral("0"), QStringLiteral("9"));
        QVERIFY(w);
        QVERIFY(!frmComm::instance()->isEnabled());
        // Unlike the stop button, close() shows no message, even with no module found.
        w->close(); // the window's close box: no message
        QVERIFY(frmComm::instance()->isEnabled());
        QCOMPARE(frmSearching::current(), nullptr);
        QVERIFY(fx->dialogs->shown.isEmpty());
    }

    void invalidRangeStartsNothing_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // Each row breaks one rule. Addresses must be whole decimal numbers from 0 to 255, and the
        // first must not exceed the last; 255 itself is accepted, as identityDecoding shows.
        QTest::newRow("first above last") << "5" << "3";
        QTest::newRow("last above 255") << "0" << "256";
        QTest::newRow("first above 255") << "300" << "300";
        QTest::newRow("negative") << "-1" << "3";
        QTest::newRow("not a number") << "abc" << "3";
        QTest::newRow("empty") << "" << "3";
        QTest::newRow("fraction") << "1.5" << "3";
        QTest::newRow("too long for a number") << "0" << "99999999999";
    }

    void invalidRangeStartsNothing()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        showSearchDialog();
        frmSearch *d = frmSearch::current();
        QVERIFY(d);
        d->Text2->setText(from);
        d->Text1->setText(to);
        d->OK->click();

        // A rejected range gives one hint, keeps the dialog open, and leaves the main window
        // disabled.
        QCOMPARE(fx->dialogs->shown.size(), 1);
        QCOMPARE(fx->dialogs->shown[0].text,
                 QStringLiteral("搜索地址范围应为0到255，且起始地址不能大于结束地址！"));
        QCOMPARE(fx->dialogs->shown[0].title, QStringLiteral("提示"));
        QCOMPARE(frmSearching::current(), nullptr);
        QCOMPARE(frmSearch::current(), d); // the dialog stays for a correction
        QVERIFY(d->isVisible());
        QVERIFY(!frmComm::instance()->isEnabled());
        // A rejected range is not stored.
        QVERIFY(M1().SearchFrom.isEmpty());
        // The pause gives any probe started by the event loop time to reach the simulator.
        QTest::qWait(20);
        QVERIFY(fx->sim.requests().isEmpty());
    }

    void portThatCannotOpen()
    {
        // With the fixture stopped, XW_COM1 points port 1 at a device path that does not exist.
        fx->stop();
        qputenv("XW_COM1", "/nonexistent/xw-tty");
        QVERIFY(!Bus::instance().port().portOpen());
        // A new recorder catches the messages, since the fixture's own has stopped.
        auto dialogs = std::make_shared<ScriptedDialogs>();
        Dialogs::install(dialogs);

        frmSearching *w = beginScan(QStringLiteral("0"), QStringLiteral("3"));
        QCOMPARE(w, nullptr);
        QCOMPARE(frmSearching::current(), nullptr);
        QCOMPARE(dialogs->shown.size(), 1);
        // Only the start of the text is fixed, so the message may carry more after it.
        QVERIFY(dialogs->shown[0].text.startsWith(QStringLiteral("串口1打不开，请检查串口设置！")));
        QCOMPARE(dialogs->shown[0].title, QStringLiteral("提示"));
        // After the failure, the main window is usable again.
        QVERIFY(frmComm::instance()->isEnabled());
    }
};

// QTEST_MAIN creates the application and runs each test slot between init() and cleanup().
QTEST_MAIN(TestScan)
#include "tst_scan.moc"
