#pragma once
// The set-up shared by the twelve-channel power panel tests.
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

#include "support/simfixture.h"

namespace xw::power12 {
class Power12Panel;
}

namespace xw::test {

// Once per test case: test settings location, calibration frames ending in
// 12 34, the twelve-channel power panels registered for dispatch.
void preparePower12Tests();
// A fresh panel from the registry for the module at modAddress, its poll timer
// stopped so the test fires each tick itself.
power12::Power12Panel *openPower12(const QString &panel);
// The main window (shown) with a list row for address 1 and this model code;
// clicks the row and "测试". Returns the panel it opened, or nullptr.
power12::Power12Panel *testFromMainWindow(const QString &model);
// Registers from 0 counting up: register r holds first + r.
QList<std::uint16_t> registerRun(int count, std::uint16_t first = 0);

// The base of the twelve-channel power panel suites: a simulator with module 1
// selected before each test function (setUpModule() adds what a suite needs),
// every panel closed and the time scale put back after it.
class Power12Suite : public QObject {
    Q_OBJECT
protected:
    std::unique_ptr<SimFixture> fx;
    virtual void setUpModule() {}
    // Opens the panel for a list row with this model code from the main
    // window, checks that it keeps the main window disabled while open and
    // that closing it enables the main window and deletes the panel.
    void checkOpenedFromMainWindow(const QString &model, const QString &panel);

private slots:
    void initTestCase();
    void init();
    void cleanup();
};

} // namespace xw::test
