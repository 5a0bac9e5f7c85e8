#include "bench/stalls.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/contenders.h"
#include "bench/measure.h"
#include "bench/table.h"
#include "bus/bus.h"
#include "bus/module1.h"
#include "panels/collector/accollector.h"
#include "panels/common/panelbase.h"
#include "panels/common/panelregistry.h"

namespace xw::bench {

namespace {

// The longest gap between two turns of the event loop while `run` runs: a
// 1 ms probe timer notes when it gets its turn. Beside it, the CPU time the
// process spent within that gap: a gap of our own work is nearly all CPU,
// one where the machine held the process off (or a call blocked) is not.
struct Stall {
    double ms = NAN, cpuMs = NAN;
};

Stall longestStall(const std::function<void()> &run)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed(), longest = 0;
    double lastCpu = cpuSeconds(), longestCpu = 0;
    auto note = [&] {
        const qint64 now = clock.nsecsElapsed();
        const double cpu = cpuSeconds();
        if (now - last > longest) {
            longest = now - last;
            longestCpu = cpu - lastCpu;
        }
        last = now;
        lastCpu = cpu;
    };
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, note);
    probe.start();
    run();
    note();
    probe.stop();
    return {double(longest) / 1e6, longestCpu * 1e3};
}

// Time left to a window after it opened (and a panel after its load reads),
// before its stalls are measured: its first paint and layout are its opening,
// not its polling.
constexpr int kSettleMs = 1000;

// The control: a bare window, nothing on the bus, for the same time.
Stall controlStall(int ms)
{
    QWidget bare;
    bare.resize(480, 320);
    bare.show();
    runEventLoopFor(kSettleMs);
    const Stall stall = longestStall([ms] { runEventLoopFor(ms); });
    bare.close();
    return stall;
}

void stallRow(const std::string &figure, double ours, double control)
{
    constexpr double kExcessGoalMs = 20.0; // one frame at 50 Hz
    Row r;
    r.figure = figure;
    r.ours = fmt("%.2f ms", ours);
    r.peer = fmt("%.2f ms bare window", control);
    const double excess = ours - control;
    r.ratio = fmt("%.3f", control > 0 ? ours / control : NAN);
    r.goal = fmt("excess <= %.0f ms (b)", kExcessGoalMs);
    r.verdict = std::isnan(ours) ? Verdict::NotMeasured
        : excess <= kExcessGoalMs ? Verdict::Holds : Verdict::Misses;
    addRow(r);
}

struct FamilyPanel {
    const char *family;
    const char *panel;
    const char *model;
    int address, voltage, current;
};

// One panel of each folder under panels/, each with a module of its own on
// the paced simulator (the demo bus's models).
const std::vector<FamilyPanel> &familyPanels()
{
    static const std::vector<FamilyPanel> list = {
        {"collector", "DQADE3", "QADE31", 1, 220, 5},
        {"power12", "DQALU4", "QALU41", 5, 250, 5},
        {"threephase", "DQAFO", "QAFO34", 6, 220, 5},
        {"meter", "DQAKO", "QAKO11", 8, 250, 5},
        {"dc", "DQAKY1", "QAKY11", 10, 250, 250},
        {"special", "DQABY8", "QABY81", 17, 220, 5},
        {"special/temperature", "DX08TC", "YX08TC", 13, 0, 0},
    };
    return list;
}

void selectModule(const FamilyPanel &f)
{
    M1().modAddress = QString::number(f.address);
    M1().ModelCode = QString::fromLatin1(f.model);
    M1().Voltage = std::int16_t(f.voltage);
    M1().Current = std::int16_t(f.current);
}

QString caption(QLabel *label)
{
    return label ? label->text() : QStringLiteral("-");
}

void closePanel(PanelBase *panel)
{
    QPointer<PanelBase> p(panel);
    panel->close();
    waitUntil([] { return Bus::instance().idle(); }, 30000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (p)
        delete p.data();
    QCoreApplication::processEvents();
}

} // namespace

void stalls(const QString &device, int windowMs)
{
    openBus(device);
    const auto &list = familyPanels();
    runEventLoopFor(kSettleMs);
    for (size_t i = 0; i < list.size(); ++i) {
        const FamilyPanel &f = list[i];
        selectModule(f);
        auto *panel = qobject_cast<PanelBase *>(PanelRegistry::instance().create(QString::fromLatin1(f.panel)));
        if (!panel) {
            std::printf("stall %-20s panel %s did not open\n", f.family, f.panel);
            continue;
        }
        // The control and the panel take turns going first.
        Stall control;
        if (i % 2 == 0)
            control = controlStall(windowMs);
        // The opening: from show() until the load reads have ended and the
        // window has settled.
        const Stall opening = longestStall([panel, &f] {
            panel->show();
            if (!waitUntil([panel] { return !panel->loadPending(); }, 60000))
                std::printf("stall %-20s load reads did not end\n", f.family);
            runEventLoopFor(kSettleMs);
        });
        const QString tx0 = caption(panel->LabTX), err0 = caption(panel->LabErr);
        // The panel polls at its own period, as a technician sees it.
        const Stall polling = longestStall([windowMs] { runEventLoopFor(windowMs); });
        const QString tx1 = caption(panel->LabTX), err1 = caption(panel->LabErr);
        const int period = panel->Timer1->interval();
        const bool pollingOn = panel->Timer1->isEnabled();

        Stall calibration, calibrationControl;
        double calibrationS = NAN;
        if (auto *ac = qobject_cast<AcCollector *>(panel)) {
            // A calibration command waiting on a silent module (its 16 s
            // limit scaled to 2 s).
            ac->Option1->click();
            M1().modAddress = QStringLiteral("99");
            Bus::instance().setTimeScale(0.125);
            QElapsedTimer t;
            t.start();
            calibration = longestStall([ac] { ac->Comv_Click(); });
            calibrationS = double(t.nsecsElapsed()) / 1e9;
            Bus::instance().setTimeScale(1.0);
        }
        closePanel(panel);
        if (i % 2 == 1)
            control = controlStall(windowMs);
        if (!std::isnan(calibration.ms))
            calibrationControl = controlStall(int(calibrationS * 1000));

        std::printf("stall %-20s %-7s longest %6.2f ms (cpu %5.2f) over %.1f s, poll %s every %d ms, "
                    "sent %s->%s, errors %s->%s | bare window %6.2f ms (cpu %5.2f) | opening %.2f ms\n",
                    f.family, f.panel, polling.ms, polling.cpuMs, windowMs / 1000.0,
                    pollingOn ? "on" : "OFF", period, qPrintable(tx0), qPrintable(tx1), qPrintable(err0),
                    qPrintable(err1), control.ms, control.cpuMs, opening.ms);
        stallRow(std::string("stall, ") + f.panel + " polling (" + f.family + ")", polling.ms, control.ms);
        if (!std::isnan(calibration.ms)) {
            std::printf("stall %-20s %-7s longest %6.2f ms (cpu %5.2f) over a %.2f s calibration wait | "
                        "bare window %6.2f ms (cpu %5.2f)\n",
                        f.family, f.panel, calibration.ms, calibration.cpuMs, calibrationS,
                        calibrationControl.ms, calibrationControl.cpuMs);
            stallRow(std::string("stall, ") + f.panel + " calibration wait", calibration.ms,
                     calibrationControl.ms);
        }
    }
}

QStringList pacedModules()
{
    QStringList modules;
    for (const FamilyPanel &f : familyPanels())
        modules << QStringLiteral("%1:%2:%3:%4").arg(f.address).arg(f.model).arg(f.voltage).arg(f.current);
    return modules;
}

} // namespace xw::bench
