#pragma once
// Value boxes as wide as the widest values their decoder can give at the
// ranges that scale them. The widest texts come from the decoder itself, fed
// the largest raw values of every kind (unsigned words to 0xFFFF, signed
// words to -32768, 31-bit values and their signs), so the sizes and the texts
// shown can never disagree; a box is sized again when a range changes.
//
// What the sizing assumes:
// - A decoder's widest texts lie at the extreme raw values widestDecoded
//   feeds it (the largest words and 32-bit values with their neighbours, the
//   largest negative ones, bytes of every hexadecimal letter). A decoder
//   whose widest text comes from another raw value (a lookup table, a text
//   chosen for a middle value) is not sized for it: its panel must add that
//   text itself (sizeValueBoxes' `also`, or addWidest).
// - Only texts the decoder returns are measured. A text written into a box
//   outside the decoder (a mark a data check appends, such as "超标", or a
//   message written in place of a value, such as "错误") must be added to
//   the box's widest texts by whoever writes it.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class QLineEdit;
class QObject;

namespace xw {

// The data bytes of a block of `registers` registers, each time holding
// extreme raw values: every register the same word (0xFFFF, 0x7FFF and
// 0x8000 with ten neighbours each), and every pair of registers, on
// either alignment, the same 32-bit value (0xFFFFFFFF, 0x7FFFFFFF and
// 0x80000000 with ten neighbours each), and every byte the same hexadecimal
// letter (AA to FF), for boxes that show bytes in hexadecimal. The largest
// raw value has the most digits before the point; among its neighbours one
// has the most after it. `decode` turns one such block into box texts; returned are the widest
// texts per box, each as its shape (digits as "0", as widest:: writes them).
using BlockDecoder = std::function<QMap<int, QString>(const QByteArray &data)>;
QMap<int, QStringList> widestDecoded(int registers, const BlockDecoder &decode);

// Adds the widest texts of `more` to those of `into`, box by box (a box
// written by several blocks or models).
void addWidest(QMap<int, QStringList> &into, const QMap<int, QStringList> &more);

// A read reply around data bytes: address, function, count, the data and
// two check bytes (for decoders that take whole replies).
QByteArray replyAround(const QByteArray &data);

// Sizes each box of `boxes` to its widest texts in `widest` together with
// `also` (its design text, or what else it shows); a box without decoded
// texts keeps its size.
void sizeValueBoxes(const QMap<int, QLineEdit *> &boxes, const QMap<int, QStringList> &widest,
                    const QMap<int, QStringList> &also = {});

// Calls `resize` now, so a window is sized before it first shows, and again
// after one of the range boxes `ranges` changed its text. Sizing runs the
// decoders many times over, so a change is not sized at once: one run is
// queued for the next turn of the event loop, whatever number of range boxes
// changed meanwhile (a keystroke copied into several range boxes, a load
// that sets them all), and it sizes only when the texts differ from those
// it last sized for. A queued run dies with `owner`. After a queued run the
// owner's window, when shown, takes its natural size again
// (takeNaturalSize): it grows for wider values and shrinks back for
// narrower ones, within its screen.
// Call it once the load has put the module's ranges into the range boxes:
// a panel then opens with one sizing run.
void followRanges(QObject *owner, const QList<QLineEdit *> &ranges, const std::function<void()> &resize);

// The sizing runs followRanges has made so far, over all its owners (a test
// or a benchmark counts what an action costs by the difference).
quint64 rangeSizingRuns();

} // namespace xw
