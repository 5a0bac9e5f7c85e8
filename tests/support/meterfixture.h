#pragma once
// The set-up shared by the single-circuit meter tests.
#include <QString>

namespace xw {
class PanelBase;
}

namespace xw::test {

// Once per test case: test settings location, calibration frames ending in
// 12 34, the meter panels registered for dispatch.
void prepareMeterTests();
// A fresh meter panel of that name with its poll timer stopped, so that the
// test fires each tick itself.
template <typename P>
P *openMeter(const QString &name);
PanelBase *createPanel(const QString &name);
// The request frame as the meters send it, "01 03 00 00 00 09 ..." with CRC.
QString readText(int address, int start, int count);
QString writeSingleText(int address, int reg, int value);

template <typename P>
P *openMeter(const QString &name)
{
    return dynamic_cast<P *>(createPanel(name));
}

} // namespace xw::test
