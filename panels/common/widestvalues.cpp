#include "panels/common/widestvalues.h"

#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "platform/screenfit.h"
#include "platform/textbox.h"

namespace xw {

namespace {

// Ten neighbours are enough: among any ten consecutive raw values one ends
// in 1, 3, 7 or 9, shares no factor with 10, and so keeps every decimal that
// a scaling by the ranges and powers of ten can give.
constexpr int kNeighbours = 10;

quint64 sizingRuns = 0;

void putWord(QByteArray &data, int reg, std::uint16_t word)
{
    data[2 * reg] = char(word >> 8);
    data[2 * reg + 1] = char(word & 0xFF);
}

// A text's shape: every digit as "0".
QString shape(QString text)
{
    for (QChar &c : text)
        if (c.isDigit())
            c = u'0';
    return text;
}

} // namespace

QMap<int, QStringList> widestDecoded(int registers, const BlockDecoder &decode)
{
    QMap<int, QSet<QString>> shapes;
    QByteArray data(2 * registers, '\0');
    const auto take = [&] {
        const QMap<int, QString> texts = decode(data);
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            shapes[it.key()].insert(shape(it.value()));
    };
    // Counting down from the largest words, and up from the largest negative one.
    for (int k = 0; k < kNeighbours; ++k)
        for (const std::uint16_t word : {std::uint16_t(0xFFFF - k), std::uint16_t(0x7FFF - k), std::uint16_t(0x8000 + k)}) {
            for (int r = 0; r < registers; ++r)
                putWord(data, r, word);
            take();
        }
    for (int k = 0; k < kNeighbours; ++k)
        for (const std::uint32_t value : {0xFFFFFFFFu - k, 0x7FFFFFFFu - k, 0x80000000u + k})
            for (int first = 0; first < 2; ++first) {
                for (int r = 0; r < registers; ++r)
                    putWord(data, r, (r - first) % 2 == 0 ? std::uint16_t(value >> 16) : std::uint16_t(value & 0xFFFF));
                take();
            }
    // Every byte the same hexadecimal letter: a box that shows its bytes in
    // hexadecimal is sized for its widest letters, not only its digits.
    for (const char letter : {'\xAA', '\xBB', '\xCC', '\xDD', '\xEE', '\xFF'}) {
        data.fill(letter);
        take();
    }
    QMap<int, QStringList> out;
    for (auto it = shapes.cbegin(); it != shapes.cend(); ++it) {
        // Only the longest shapes for each first character can be the widest.
        QHash<QChar, qsizetype> longest;
        for (const QString &s : it.value())
            longest[s.isEmpty() ? QChar() : s.front()] = qMax(longest.value(s.isEmpty() ? QChar() : s.front()), s.size());
        QStringList kept;
        for (const QString &s : it.value())
            if (!s.isEmpty() && s.size() == longest.value(s.front()))
                kept.append(s);
        kept.sort();
        out.insert(it.key(), kept);
    }
    return out;
}

void addWidest(QMap<int, QStringList> &into, const QMap<int, QStringList> &more)
{
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        into[it.key()] += it.value();
}

QByteArray replyAround(const QByteArray &data)
{
    QByteArray reply;
    reply.append(char(1)).append(char(3)).append(char(data.size() & 0xFF));
    reply.append(data);
    reply.append(2, '\0');
    return reply;
}

void sizeValueBoxes(const QMap<int, QLineEdit *> &boxes, const QMap<int, QStringList> &widest,
                    const QMap<int, QStringList> &also)
{
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) {
        if (!it.value() || !widest.contains(it.key()))
            continue;
        sizeToText(it.value(), widest.value(it.key()) + also.value(it.key()));
    }
}

quint64 rangeSizingRuns()
{
    return sizingRuns;
}

void followRanges(QObject *owner, const QList<QLineEdit *> &ranges, const std::function<void()> &resize)
{
    struct Follow {
        QList<QPointer<QLineEdit>> ranges;
        std::function<void()> resize;
        QStringList last; // the range texts last sized for
        bool queued = false;

        QStringList texts() const
        {
            QStringList t;
            for (const QPointer<QLineEdit> &range : ranges)
                t.append(range ? range->text() : QString());
            return t;
        }
        // Sizes for the texts now, unless they are those last sized for.
        bool run(bool first = false)
        {
            QStringList now = texts();
            if (now == last && !first)
                return false;
            last = std::move(now);
            ++sizingRuns;
            resize();
            return true;
        }
    };
    auto follow = std::make_shared<Follow>();
    for (QLineEdit *range : ranges)
        follow->ranges.append(range);
    follow->resize = resize;

    // One run queued at a time, posted to the owner: it dies with the owner.
    const auto changed = [owner, follow] {
        if (follow->queued)
            return;
        follow->queued = true;
        QMetaObject::invokeMethod(
            owner,
            [owner, follow] {
                follow->queued = false;
                if (!follow->run())
                    return;
                if (auto *widget = qobject_cast<QWidget *>(owner); widget && widget->window()->isVisible())
                    takeNaturalSize(widget->window());
            },
            Qt::QueuedConnection);
    };
    for (QLineEdit *range : ranges)
        if (range)
            QObject::connect(range, &QLineEdit::textChanged, owner, changed);
    follow->run(true);
}

} // namespace xw
