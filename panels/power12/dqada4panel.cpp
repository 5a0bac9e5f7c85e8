/*
 * Adds a range write and an automatic phase pass to the twelve-channel panel for DQADA4, inserting
 * both buttons into the command row before finishLoad. The pass reads each channel's power factor
 * from the value boxes through a callback stored on passSetup. Both commands are queued with
 * runCommand.
 */
#include "panels/power12/dqada4panel.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "panels/common/identitywrites.h"
#include "panels/common/portguard.h"
#include "panels/power12/dcpowerdescriptions.h"
#include "platform/namedwidget.h"

namespace xw::power12 {

Dqada4Panel::Dqada4Panel(QWidget *parent) : Power12Panel(dqada4(), Load::Later, parent)
{
    Command8 = namedWidget<QPushButton>(QStringLiteral("Command8"), QStringLiteral("量程写入"), nullptr);
    Command5 = namedWidget<QPushButton>(QStringLiteral("Command5"), QStringLiteral("相位自动(60度)"), nullptr);
    commandRow()->insertWidget(1, Command8);
    commandRow()->insertWidget(2, Command5);
    connect(Command8, &QPushButton::clicked, this, &Dqada4Panel::Command8_Click);
    connect(Command5, &QPushButton::clicked, this, &Dqada4Panel::Command5_Click);

    // Channel k maps to box 22 + k, so channels 1..7 read boxes 23..29. A missing box yields an
    // empty text.
    passSetup.powerFactorText = [this](int k) {
        const QLineEdit *box = Text3.value(dqada4PowerFactorBox(k), nullptr);
        return box ? box->text() : QString();
    };
    finishLoad();
}

void Dqada4Panel::Command8_Click()
{
    runCommand([this] {
        const RangeWrite write(RangeWriteProfile::forPanel(QStringLiteral("DQADA4")));
        WriteOutcome refusal;
        const auto values = RangeWrite::check(Text1->text(), Text2->text(), &refusal);
        if (!values) {
            write.report(refusal);
            return;
        }
        if (refuseOnClosedPort(*this))
            return;
        // Voltage and Current follow only a write the module confirmed.
        const WriteOutcome outcome = write.send(*values, [this](const Exchange &ex) { return exchange(ex); });
        // When the panel is closing or the exchange was cancelled, no outcome is reported.
        if (closing() || outcome.reply.status == ReplyStatus::Cancelled)
            return;
        write.report(outcome);
    });
}

void Dqada4Panel::Command5_Click()
{
    runCommand([this] {
        // The button stays disabled while the pass runs and is re-enabled only if the panel is not
        // closing. The result is kept in lastPass.
        Command5->setEnabled(false);
        lastPass = runAutoPhasePass(*this, passSetup, checkoutsendtxt->text());
        if (!closing())
            Command5->setEnabled(true);
    });
}

} // namespace xw::power12
