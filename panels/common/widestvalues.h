#pragma once
// Value boxes as wide as the widest values their decoder can give at the
// ranges that scale them. The widest texts come from the decoder itself, fed
// the largest raw values of every kind (unsigned words to 0xFFFF, signed
// words to -32768, 31-bit values and their signs), so the sizes and the texts
// shown can never disagree; a box is sized again when a range changes.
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

// Calls `resize` now and again whenever one of the range boxes `ranges`
// changes its text (while `owner` lives).
void followRanges(QObject *owner, const QList<QLineEdit *> &ranges, const std::function<void()> &resize);

} // namespace xw
