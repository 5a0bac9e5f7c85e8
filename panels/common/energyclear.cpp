/*
 * Turns an energy-clear variant into a recipe of flags and a request frame, then runs one clear
 * against the panel's module. runEnergyClear reads the address and asks the question when the
 * recipe calls for it. It holds the poll for the variants that stop it and sends the frame through
 * the panel's exchange. It then shows the reply in one of three ways: judged and reported (H),
 * echoed and appended (A, B), or counted and dumped (C to G).
 */
#include "panels/common/energyclear.h"

#include <QPointer>
#include <optional>

#include "bus/bus.h"
#include "bus/frame.h"
#include "panels/common/portguard.h"
#include "panels/common/calkit.h"
#include "panels/common/numbers.h"
#include "panels/common/panelbase.h"
#include "platform/dialogs.h"
#include "bus/module1.h"

namespace xw {

EnergyClearRecipe energyClearRecipe(EnergyClearVariant variant)
{
    // Fields left unset keep the struct's defaults: 8 bytes awaited and shown, a 500 ms wait, and
    // no flag set.
    EnergyClearRecipe r;
    switch (variant) {
    case EnergyClearVariant::A:
    case EnergyClearVariant::B:
        r.confirm = true;
        r.echo = true;
        r.echoSuffix = variant == EnergyClearVariant::A ? QStringLiteral("01 06 00 DF 00 00 =>")
                                                        : QStringLiteral("10 E0 00 01 02 00 00=>");
        r.timeoutMs = 16000;
        break;
    case EnergyClearVariant::C:
    case EnergyClearVariant::D:
    case EnergyClearVariant::E:
    case EnergyClearVariant::G:
        r.stopsPoll = true;
        r.reopensPort = true;
        break;
    case EnergyClearVariant::F:
        r.stopsPoll = true;
        r.reopensPort = true;
        r.expected = 6;
        r.shown = 6;
        r.wholeReply = true; // an 8-byte answer leaves nothing behind
        break;
    case EnergyClearVariant::H:
        r.stopsPoll = true;
        r.reopensPort = true;
        r.judged = true;
        break;
    }
    return r;
}

QByteArray energyClearFrame(EnergyClearVariant variant, std::uint8_t address)
{
    switch (variant) {
    case EnergyClearVariant::A:
    case EnergyClearVariant::E:
        return writeSingleFrame(address, 0x00DF, 0);
    case EnergyClearVariant::B:
    case EnergyClearVariant::C:
        return writeMultipleFrame(address, 0x00E0, {0});
    case EnergyClearVariant::D:
        return writeMultipleFrame(address, 0x0090, {0});
    case EnergyClearVariant::F:
    case EnergyClearVariant::G:
        return writeMultipleFrame(address, 0x0080, {0});
    case EnergyClearVariant::H:
        return writeMultipleFrame(address, 0x0010, QList<std::uint16_t>(8, 0));
    }
    // Reached only for a value outside the enumeration.
    return QByteArray();
}

EnergyClearOutcome runEnergyClear(PanelBase &panel, EnergyClearVariant variant, bool confirmed)
{
    const EnergyClearRecipe recipe = energyClearRecipe(variant);
    std::uint8_t address = 0;
    // Without a valid module address, nothing is asked or sent.
    if (!M1().address(&address))
        return EnergyClearOutcome::NotSent;
    // `confirmed` only skips the question; a variant without confirm is never asked at all.
    if (recipe.confirm && !confirmed && !ratedConfirm(&panel))
        return EnergyClearOutcome::NotSent;

    QPointer<PanelBase> guard(&panel);
    std::optional<PollPause> hold;
    // The pause lives in the optional, so only variants with stopsPoll hold the timer, and
    // resume() below puts it back.
    if (recipe.stopsPoll)
        hold.emplace(panel);

    Exchange ex;
    ex.request = energyClearFrame(variant, address);
    ex.expected = recipe.expected;
    ex.test = CountTest::AtLeast;
    ex.timeoutMs = recipe.timeoutMs;
    // Only H acts on the reply; the others show it as it came.
    ex.judgement = recipe.judged ? Judgement::AtLeastN : Judgement::None;
    ex.collectUntilQuiet = recipe.wholeReply;

    if (recipe.echo)
        panel.setDebugText(QLatin1Char(' ') + QString::number(address) + recipe.echoSuffix);

    const Reply reply = panel.exchange(ex);
    // The wait can outlast the panel: the QPointer turns null if the panel was destroyed, and a
    // closing panel gets no further text.
    if (!guard || panel.closing())
        return EnergyClearOutcome::NoReply;

    // Captures by reference, so it sees the same hold and recipe; each path below runs it at most
    // once.
    const auto resume = [&] {
        if (hold)
            hold->resume();
        if (recipe.reopensPort)
            reopenPortIfClosed();
    };
    if (reply.status == ReplyStatus::PortClosed) {
        // Nothing went out: say so instead of the echo or the dump.
        panel.setDebugText(kPortClosedText);
        resume();
        return EnergyClearOutcome::NoReply;
    }
    // H keeps the poll stopped until its report has been read.
    if (!recipe.judged)
        resume();

    const QByteArray &bytes = reply.bytes;
    const int n = int(bytes.size());

    if (recipe.judged) {
        panel.setByteCount(n);
        // aa is emptied first, so after a failed reply Text4 is left blank once the box closes,
        // not showing an earlier dump.
        panel.aa.clear();
        const bool ok = reply.good();
        if (ok)
            panel.aa = calibrationDump(bytes, recipe.shown, BlankSide::Before);
        showMessage(ok ? kEnergyClearOk : kEnergyClearFailed, ok ? QStringLiteral("成功!") : QStringLiteral("失败!"),
                    ok ? Dialogs::Icon::Information : Dialogs::Icon::Critical, Dialogs::Buttons::Ok, &panel);
        // The message box can outlast the panel too, so the panel is checked again before Text4 is
        // written and the poll resumed.
        if (!guard || panel.closing())
            return ok ? EnergyClearOutcome::Replied : EnergyClearOutcome::NoReply;
        panel.setDebugText(panel.aa);
        resume();
        return ok ? EnergyClearOutcome::Replied : EnergyClearOutcome::NoReply;
    }

    if (recipe.echo) {
        // A and B: a reply of fewer than two bytes leaves the echo alone.
        if (n < 2)
            return EnergyClearOutcome::NoReply;
        // The count is added to rather than set, and the dump is appended after the echo text
        // written before the wait.
        panel.addByteCount(n);
        panel.aa = calibrationDump(bytes, recipe.shown, BlankSide::Before);
        panel.appendDebug(panel.aa);
        return EnergyClearOutcome::Replied;
    }

    // C to G: the count and the bytes, joined without separators.
    panel.setByteCount(n);
    // For F, an 8-byte reply gives a count of 8 and a dump of only its first 6 bytes.
    panel.setDebugText(hexDump(bytes.left(recipe.shown)));
    // A reply of fewer than two bytes still updates the count and the dump, but is reported as
    // NoReply.
    return n >= 2 ? EnergyClearOutcome::Replied : EnergyClearOutcome::NoReply;
}

} // namespace xw
