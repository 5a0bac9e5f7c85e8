#pragma once
// The multi-block poll of the DC collectors: every tick reads a fixed list of
// register blocks, one request each, with a pause before some of them. Each
// block is judged by itself (exact length and the bus's checks); a good reply
// is decoded into the block's boxes and counted as a good exchange, any other
// writes the panel's error text into Text4 and counts a failed one, leaving
// the block's boxes as they were. Pauses keep the window live.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "bus/bus.h"

class QLabel;
class QLineEdit;

namespace xw {

class PanelBase;

namespace dc {

struct PollBlock {
    QString name;
    std::uint16_t start = 0;
    std::uint16_t count = 1;
    int expected = 0;      // reply bytes; 0: 5 + 2 x count
    int timeoutMs = 3000;
    int pauseBeforeMs = 0; // live pause before the request
    int firstBox = 0;      // index of the block's first box (documentation and decoders)
    // Decodes the data bytes of a good reply (after address, function and count).
    std::function<void(const QByteArray &data)> decode;
    // For blocks of value boxes (set by showTexts): the texts of the boxes,
    // by index, from the data bytes; what decode shows and what the boxes
    // are sized to (widestBlockTexts).
    std::function<QMap<int, QString>(const QByteArray &data)> texts;
    // Gets the whole good reply (address to CRC), after decode.
    std::function<void(const QByteArray &reply)> decodeReply;
    // Runs instead of the error text and failed count when set (blocks whose
    // failure the panel reports its own way).
    std::function<void(const Reply &reply)> failed;
    // Not counted in the good counter when false.
    bool countGood = true;

    int replyLength() const { return expected > 0 ? expected : 5 + 2 * count; }
};

struct PollResult {
    int good = 0;
    int failed = 0;
    bool stopped = false; // the panel closed or polling was switched off mid-tick
};

// Runs the blocks in order for the module at modAddress. `good` and `failed`
// are the panel's counters; `errorText` replaces Text4 on a failed block.
// The tick stops before the next block when the panel closes or when the poll
// timer, enabled when the tick began, has been switched off during a wait or
// a pause (debug or settings mode chosen): no further read goes out, and the
// result says so (also when the switch came during the last block's wait).
// `polling` is the timer's state when the tick began; the overload without it
// takes the state the timer has now (for a tick that has not paused yet).
PollResult runPoll(PanelBase &panel, const QList<PollBlock> &blocks, QLabel *good, QLabel *failed,
                   const QString &errorText, bool polling);
PollResult runPoll(PanelBase &panel, const QList<PollBlock> &blocks, QLabel *good, QLabel *failed,
                   const QString &errorText = QStringLiteral("Error! 通讯错误 "));

// Makes `block` a block of value boxes: its texts are `texts`, and decode
// shows them in `boxes` (by index).
void showTexts(PollBlock &block, const QList<QLineEdit *> &boxes,
               std::function<QMap<int, QString>(const QByteArray &data)> texts);
// The widest texts the value blocks of `blocks` can give (their decoders fed
// the largest raw values, at the ranges as they are now), by box.
QMap<int, QStringList> widestBlockTexts(const QList<PollBlock> &blocks);
// Sizes `boxes` to their widest texts (a box without any keeps its size).
void sizeBlockBoxes(const QList<QLineEdit *> &boxes, const QMap<int, QStringList> &widest);

// The data bytes of a read reply: reply bytes 3 .. 3 + 2 x count.
QByteArray dataBytes(const QByteArray &reply, int count);
// Register `i` of the data bytes as an unsigned word (no bit cleared).
std::uint16_t word(const QByteArray &data, int i);

} // namespace dc
} // namespace xw
