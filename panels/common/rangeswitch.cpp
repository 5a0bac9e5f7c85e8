/*
 * Sends the value typed into the value box to the selected module as a single-register write. When
 * the module echoes that write, it keeps the current-range box in step with the confirmed range
 * state. click is the whole path: an information box, the value check, the exchange, the dump and
 * the rescale.
 */
#include "panels/common/rangeswitch.h"

#include <QLineEdit>

#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/portguard.h"
#include "panels/common/calkit.h"
#include "panels/common/numbers.h"
#include "panels/common/panelbase.h"
#include "platform/dialogs.h"

namespace xw {

QByteArray rangeSwitchFrame(std::uint8_t address, std::uint8_t value)
{
    return writeSingleFrame(address, kRangeSwitchRegister, value);
}

RangeSwitch::RangeSwitch(PanelBase &panel, QLineEdit *valueBox, QLineEdit *currentRangeBox)
    : m_panel(panel), m_value(valueBox), m_range(currentRangeBox)
{
}

void RangeSwitch::click()
{
    if (!m_value || !m_range)
        return;
    // The information box waits for the user, so the panel or the value box may be gone when it
    // returns; the guard and the closing test are repeated after the exchange for the same reason.
    QPointer<PanelBase> guard(&m_panel);
    showMessage(kRangeSwitchInfo, kRangeSwitchInfoTitle, Dialogs::Icon::Information, Dialogs::Buttons::Ok,
                &m_panel);
    if (!guard || m_panel.closing() || !m_value)
        return;
    // The text is rounded and must lie in 0..255; otherwise a hint is shown and nothing is sent.
    const auto value = roundedInRange(m_value->text(), 0, 255);
    if (!value) {
        showMessage(kRangeSwitchValueText, QStringLiteral("提示"), Dialogs::Icon::Information,
                    Dialogs::Buttons::Ok, &m_panel);
        return;
    }
    std::uint8_t address = 0;
    // Without a module address the click ends silently.
    if (!M1().address(&address))
        return;

    const QByteArray frame = rangeSwitchFrame(address, std::uint8_t(*value));
    const Reply reply = m_panel.exchange(Exchange::exact(frame, 8, 500));
    if (!guard || m_panel.closing())
        return;
    // Here the closed port is learnt from the exchange's status, and its text replaces the debug
    // box.
    if (reply.status == ReplyStatus::PortClosed) {
        m_panel.setDebugText(kPortClosedText);
        return;
    }
    const int n = int(reply.bytes.size());
    if (n > 0) {
        m_panel.appendDebug(calibrationDump(reply.bytes, 8, BlankSide::After));
        m_panel.setByteCount(n);
    }
    // The module confirms the write by echoing the request.
    if (!reply.good() || reply.bytes != frame) {
        m_panel.appendDebug(PanelBase::pollErrorText);
        return;
    }
    // Example: range box 100 and state 0, then value 1 makes the box 20 and the state 1; a second
    // 1 changes nothing; a later 0 makes the box 100 again. A value of 2 is sent but touches
    // neither the box nor the state.
    if ((*value == 0 || *value == 1) && *value != m_state && m_range) {
        const double range = numericValue(m_range->text());
        m_range->setText(numberText(*value == 1 ? range / 5 : range * 5));
    }
    if (*value == 0 || *value == 1)
        m_state = int(*value);
}

} // namespace xw
