/*
 * Runs a panel's poll tick as an ordered list of register-block reads, and ties value blocks to
 * their boxes. showTexts wraps a block's text function so that decode writes those texts into
 * boxes. widestBlockTexts feeds the same text functions to widestDecoded, so the sizing and the
 * display come from one source. runPoll walks the blocks in order and sends each one a read
 * request through the panel. It decodes good replies and counts or reports failures, and before
 * each block it checks whether the panel closed or polling stopped. dataBytes and word pull the
 * data registers out of a reply.
 */
#include "panels/dc/dcpoll.h"

#include <QLineEdit>
#include <QPointer>

#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/panelbase.h"
#include "panels/common/widestvalues.h"

namespace xw::dc {

void showTexts(PollBlock &block, const QList<QLineEdit *> &boxes,
               std::function<QMap<int, QString>(const QByteArray &data)> texts)
{
    block.texts = std::move(texts);
    // The block keeps its own copy of the box list: a block outlives the call,
    // and a caller may pass a list that goes out of scope.
    block.decode = [boxes, texts = block.texts](const QByteArray &data) {
        const QMap<int, QString> shown = texts(data);
        // A key with no box, either past the end of the list or a null entry, writes nothing,
        // because QList::value returns nullptr there.
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            if (QLineEdit *box = boxes.value(it.key()))
                box->setText(it.value());
    };
}

QMap<int, QStringList> widestBlockTexts(const QList<PollBlock> &blocks)
{
    QMap<int, QStringList> widest;
    // Blocks without texts, which are plain decode blocks, are left out; the widest texts of all
    // value blocks are merged by box index.
    for (const PollBlock &block : blocks)
        if (block.texts)
            addWidest(widest, widestDecoded(block.count, block.texts));
    return widest;
}

void sizeBlockBoxes(const QList<QLineEdit *> &boxes, const QMap<int, QStringList> &widest)
{
    QMap<int, QLineEdit *> byIndex;
    for (int i = 0; i < boxes.size(); ++i)
        byIndex.insert(i, boxes.at(i));
    sizeValueBoxes(byIndex, widest);
}

QByteArray dataBytes(const QByteArray &reply, int count)
{
    // Skips the three header bytes (address, function, count); mid returns a shorter array when
    // the reply is short.
    return reply.mid(3, 2 * count);
}

std::uint16_t word(const QByteArray &data, int i)
{
    // A register past the end of the data reads as 0 instead of indexing out of bounds.
    if (2 * i + 1 >= data.size())
        return 0;
    return std::uint16_t(std::uint8_t(data.at(2 * i)) << 8 | std::uint8_t(data.at(2 * i + 1)));
}

PollResult runPoll(PanelBase &panel, const QList<PollBlock> &blocks, QLabel *good, QLabel *failed,
                   const QString &errorText)
{
    return runPoll(panel, blocks, good, failed, errorText, panel.Timer1->isEnabled());
}

PollResult runPoll(PanelBase &panel, const QList<PollBlock> &blocks, QLabel *good, QLabel *failed,
                   const QString &errorText, bool polling)
{
    PollResult result;
    // The QPointer goes null if the panel is deleted during a wait, and stop() tests it before
    // touching the panel.
    QPointer<PanelBase> guard(&panel);
    const auto stop = [&] {
        return !guard || panel.closing() || (polling && !panel.Timer1->isEnabled());
    };
    for (const PollBlock &block : blocks) {
        if (block.pauseBeforeMs > 0)
            panel.livePause(block.pauseBeforeMs);
        if (stop()) {
            result.stopped = true;
            return result;
        }
        std::uint8_t address = 0;
        Reply reply;
        // When no module address is available, no request is sent for this block.
        if (M1().address(&address)) {
            const QByteArray request = readHoldingFrame(address, block.start, block.count);
            Exchange ex = Exchange::exact(request, block.replyLength(), block.timeoutMs);
            ex.test = CountTest::AtLeast;
            reply = panel.exchange(ex);
            // A cancelled exchange, or a panel deleted or closing during the wait, ends the tick
            // at once, without decoding or counting this block.
            if (reply.status == ReplyStatus::Cancelled || !guard || panel.closing()) {
                result.stopped = true;
                return result;
            }
        }
        if (reply.good()) {
            if (block.decode)
                block.decode(dataBytes(reply.bytes, block.count));
            if (block.decodeReply)
                block.decodeReply(reply.bytes);
            if (block.countGood)
                PanelBase::increment(good);
            ++result.good;
        } else {
            ++result.failed;
            // A block's own failure handler replaces both the error text and the failed counter.
            if (block.failed) {
                block.failed(reply);
            } else {
                panel.setDebugText(errorText);
                PanelBase::increment(failed);
            }
        }
    }
    // A mode switched during the last wait: what the tick would do after its
    // reads (deferred requests) waits as well.
    result.stopped = stop();
    return result;
}

} // namespace xw::dc
