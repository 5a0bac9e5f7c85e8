/*
 * Turns a measured power factor into a one-byte phase code and sends it to the selected module,
 * either for one channel or in an automatic pass over all channels. PhaseCode computes the code,
 * PhaseCodeRule fixes its reference, centre, odd rule and byte offset, and phaseByte refuses any
 * value outside a byte. channelPhaseAdjustFrame builds the frame that runChannelPhaseAdjust and
 * runAutoPhasePass send through the panel's exchange. The pass first checks the channel entry, the
 * 60-degree window and the port, then holds the poll while it walks the channels and lists the
 * skipped ones in one box at the end.
 */
#include "panels/common/phasecode.h"

#include <QPointer>
#include <QStringList>

#include "bus/crc16.h"
#include "bus/module1.h"
#include "panels/common/calkit.h"
#include "panels/common/numbers.h"
#include "panels/common/panelbase.h"
#include "panels/common/portguard.h"
#include "platform/dialogs.h"
#include "platform/paneltimer.h"

namespace xw {

// ---------------------------------------------------------------------------
// The rule

int PhaseCode(double p, double r, int c, bool lowerOdd)
{
    // In this order and in double precision: one code step is 0.000225 of
    // power factor.
    const double x = (p - r) / 0.00045 * 2;
    const double n = roundHalfEven(x);
    // Far from the reference the code is clamped well outside a byte: it is
    // refused there anyway, and the clamp keeps the integer arithmetic sound.
    const double clamped = n > 1e6 ? 1e6 : (n < -1e6 ? -1e6 : n);
    const int ni = int(clamped);
    // Example with r 0.7071 and c 24: p 0.7200 gives x about 57.3 and n 57, and since p > r and 57
    // > 24 the code is 255 + (24 - 57) = 222. p 0.7000 gives x about -31.6, n -32 and code 24 + 32
    // = 56.
    int code = (p > r && ni > c) ? 255 + (c - ni) : c - ni;
    // C++ % keeps the sign of the dividend, so an odd negative code gives -1 here; testing != 0
    // lowers it as well.
    if (lowerOdd && code % 2 != 0)
        code -= 1; // -3 -> -4, 253 -> 252
    return code;
}

std::optional<std::uint8_t> phaseByte(int code)
{
    // The value is refused rather than wrapped: 256 and -1 both give nullopt.
    if (code < 0 || code > 255)
        return std::nullopt;
    return std::uint8_t(code);
}

PhaseCodeRule PhaseCodeRule::singleChannel(int centre)
{
    return {kPhaseReference45, centre, true, 0};
}

PhaseCodeRule PhaseCodeRule::autoPass60()
{
    // With byteOffset -2, a code of 24 sends 22, and a code of 1 gives -1, which byteFor refuses.
    return {kPhaseReference60, kPhaseCentre, true, -2};
}

PhaseCodeRule PhaseCodeRule::threePhase()
{
    return {kPhaseReference45, kPhaseCentre, true, 0};
}

PhaseCodeRule PhaseCodeRule::singlePhaseMeter()
{
    // Of the four rules here, only this one keeps odd codes.
    return {kPhaseReference45, kPhaseCentre, false, 0};
}

std::optional<double> powerFactorOf(const QString &boxText)
{
    return strictNumber(boxText);
}

// ---------------------------------------------------------------------------
// The per-channel command

Exchange shownReplyExchange(const QByteArray &frame, int n, int timeoutMs)
{
    // The reply is awaited as at least n bytes and is not judged, so whatever bytes came before
    // the limit are returned for display only.
    Exchange ex;
    ex.request = frame;
    ex.expected = n;
    ex.test = CountTest::AtLeast;
    ex.timeoutMs = timeoutMs;
    ex.judgement = Judgement::None;
    return ex;
}

QByteArray channelPhaseAdjustFrame(std::uint8_t address, int channel, std::uint8_t phase)
{
    QByteArray f;
    f.append(char(address));
    f.append(char(0xCE));
    f.append(char(0x2A));
    f.append(char(std::uint8_t(0x40 + channel)));
    f.append(char(phase));
    // The sixth byte is the second byte of calibrationTrailer(); appendCrc then adds the checksum.
    f.append(calibrationTrailer().at(1));
    appendCrc(f);
    return f;
}

Reply runChannelPhaseAdjust(PanelBase &panel, std::uint8_t address, int channel, std::uint8_t phase,
                            int timeoutMs)
{
    // refuseOnClosedPort has already written the closed-port text; the PortClosed status tells the
    // caller that nothing was exchanged.
    if (refuseOnClosedPort(panel)) {
        Reply r;
        r.status = ReplyStatus::PortClosed;
        return r;
    }
    const Reply reply = panel.exchange(shownReplyExchange(channelPhaseAdjustFrame(address, channel, phase), 8, timeoutMs));
    // A cancelled exchange or a closing panel leaves the boxes untouched.
    if (reply.status == ReplyStatus::Cancelled || panel.closing())
        return reply;
    // An empty reply empties Text4 and leaves the byte count as it was.
    if (reply.bytes.isEmpty()) {
        panel.setDebugText(QString());
        return reply;
    }
    panel.setDebugText(hexDump(reply.bytes.left(8), DumpBlank::After));
    panel.setByteCount(int(reply.bytes.size()));
    return reply;
}

// ---------------------------------------------------------------------------
// The 60-degree window

bool phaseWindow60Accepts(const QString &text)
{
    // For example, "+0.4987" and "0.5012" pass, while "0.4987", "-0.5" and "+0.6" are refused.
    const QString four = text.left(4);
    return four == QLatin1String("+0.4") || four == QLatin1String("+0.5")
        || text.left(3) == QLatin1String("0.5");
}

bool PhaseWindow60(const QString &text, QWidget *parent)
{
    if (phaseWindow60Accepts(text))
        return true;
    showMessage(kPhaseWindow60Text, kPhaseWindow60Title, Dialogs::Icon::Information,
                Dialogs::Buttons::Ok, parent);
    return false;
}

// ---------------------------------------------------------------------------
// The automatic pass

QString skippedPhaseChannelText(const SkippedPhaseChannel &skipped)
{
    if (skipped.reason == SkippedPhaseChannel::NotANumber)
        return QStringLiteral("第%1路功率因数读数无效，未发送相位校准命令！").arg(skipped.channel);
    return QStringLiteral("第%1路相位值%2超出0到255，未发送相位校准命令！")
        .arg(skipped.channel)
        .arg(skipped.wireValue);
}

AutoPhasePassResult runAutoPhasePass(PanelBase &panel, const AutoPhasePassSetup &setup,
                                     const QString &windowChannelText)
{
    AutoPhasePassResult result;
    // A missing getter gives an empty text for every channel.
    const auto boxText = [&](int k) {
        return setup.powerFactorText ? setup.powerFactorText(k) : QString();
    };

    // On the early returns below, the outcome stays Refused, because nothing was sent.
    std::uint8_t address = 0;
    if (!M1().address(&address))
        return result; // no module selected: nothing to send to

    // The channel whose box must show the 60-degree reading.
    const auto m = checkedChannel(windowChannelText, 1, setup.channels, &panel);
    if (!m)
        return result;
    if (!PhaseWindow60(boxText(*m), &panel))
        return result;
    // The port is checked only after the window test, so a refused window shows its box and never
    // the closed-port text.
    if (refuseOnClosedPort(panel)) {
        result.outcome = AutoPhasePassResult::PortClosed;
        return result;
    }

    // The poll stays off for the whole pass, so no tick reads between two
    // phase commands; it is put back as it was found.
    const auto alive = panel.holdWhileRunning();
    PollPause hold(panel);

    result.outcome = AutoPhasePassResult::Completed;
    // Tells whether the channel handled last got bytes back; the closing text below depends on it.
    bool lastAnswered = false;
    for (int k = 1; k <= setup.channels; ++k) {
        if (panel.closing()) {
            result.outcome = AutoPhasePassResult::Interrupted;
            break;
        }
        lastAnswered = false;
        // Each box is read when its own channel's turn comes, not once before the pass.
        const auto p = powerFactorOf(boxText(k));
        if (!p) {
            result.skipped.append({k, SkippedPhaseChannel::NotANumber, 0});
            continue;
        }
        const auto byte = setup.rule.byteFor(*p);
        if (!byte) {
            // The wire value is computed again so that the summary can show the number that would
            // have been sent.
            result.skipped.append({k, SkippedPhaseChannel::OutOfRange, setup.rule.wireValue(*p)});
            continue;
        }
        const Reply reply = panel.exchange(shownReplyExchange(channelPhaseAdjustFrame(address, k, *byte), 8, setup.timeoutMs));
        // Only a cancelled exchange or a closing panel stops the pass; a timeout or a bad reply
        // moves on to the next channel.
        if (reply.status == ReplyStatus::Cancelled || panel.closing()) {
            result.outcome = AutoPhasePassResult::Interrupted;
            break;
        }
        // A channel counts as sent once its frame was written, whether or not it answered.
        if (reply.written)
            result.sent.append(k);
        if (!reply.bytes.isEmpty()) {
            // Nothing arrived: the box keeps the previous channel's dump.
            QString dump = hexDump(reply.bytes.left(8), DumpBlank::After);
            // The last channel's dump carries the done text.
            if (k == setup.channels)
                dump += kPhasePassDoneText;
            panel.setDebugText(dump);
            panel.setByteCount(int(reply.bytes.size()));
            result.answered.append(k);
            lastAnswered = true;
        }
        // The pause runs only between channels; a false result ends the pass as interrupted.
        if (k < setup.channels && !panel.livePause(setup.pauseMs)) {
            result.outcome = AutoPhasePassResult::Interrupted;
            break;
        }
    }

    // An interrupted pass returns here, without the closing text or the summary box.
    if (result.outcome == AutoPhasePassResult::Interrupted || panel.closing()) {
        result.outcome = AutoPhasePassResult::Interrupted;
        return result;
    }
    // The last channel skipped: the end of the pass is still told.
    if (!result.skipped.isEmpty() && result.skipped.last().channel == setup.channels && !lastAnswered)
        panel.appendDebug(kPhasePassDoneText);
    // The poll comes back before the summary box, so it runs again while that box is open.
    hold.resume();

    // One box lists every skipped channel, one line each, in channel order.
    if (!result.skipped.isEmpty()) {
        QStringList lines;
        for (const SkippedPhaseChannel &s : result.skipped)
            lines.append(skippedPhaseChannelText(s));
        showMessage(lines.join(u'\n'), QStringLiteral("提示"), Dialogs::Icon::Information,
                    Dialogs::Buttons::Ok, &panel);
    }
    return result;
}

} // namespace xw
