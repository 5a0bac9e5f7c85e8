#pragma once
// The set-up of a test that drives one device panel against the simulator:
// module 1 selected with the given ranges, calibration frames ending in 12 34,
// a fresh panel shown with its poll timer firing only when the test fires it.
//
//   test::PanelBench bench;
//   QVERIFY2(bench.start(250, 10), qPrintable(bench.fx->error()));   // init()
//   auto *p = bench.open(new SomePanel);                              // in a test
//   bench.finish();                                                   // cleanup()
#include <QPointer>
#include <QString>
#include <memory>

#include "panels/common/panelbase.h"
#include "support/simfixture.h"

namespace xw::test {

class PanelBench {
public:
    // Starts the simulator with module 1, selects it, sets the ranges.
    bool start(int voltage, int current);
    // Shows the panel, stops its own ticks (interval 0) and empties the log.
    template <class P>
    P *open(P *panel)
    {
        prepare(panel);
        return panel;
    }
    // Closes the panel, runs the deferred deletions and stops the simulator.
    void finish();

    std::unique_ptr<SimFixture> fx;
    QPointer<PanelBase> panel;

private:
    void prepare(PanelBase *panel);
};

// "01 03 00 00 00 38" -> the frame with its CRC as "01 03 00 00 00 38 44 18".
QString frameText(const char *body);

} // namespace xw::test
