#include "platform/textbox.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace xw {

namespace {

const char *const kWidest = "xwWidestText";
const char *const kFollower = "xwTextWidth";

// A line edit's own margin between its text area and its text, at each side
// (QLineEdit keeps it private).
constexpr int kInnerMargin = 2;

// The frame options a line edit paints itself with.
QStyleOptionFrame frameOption(const QLineEdit *box)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->rect();
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (box->isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    return option;
}

int fittedWidth(const QLineEdit *box)
{
    const QFontMetrics fm = box->fontMetrics();
    int need = 0;
    for (const QString &text : widestTexts(box))
        need = qMax(need, textNeed(box, text));
    const QMargins margins = box->textMargins();
    const QSize contents(need + margins.left() + margins.right() + 2 * kInnerMargin,
                         fm.height() + margins.top() + margins.bottom() + 2);
    const QStyleOptionFrame option = frameOption(box);
    return box->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, box).width();
}

// Sizes its box again when the box's font or style changes.
class TextWidth : public QObject {
public:
    explicit TextWidth(QLineEdit *box) : QObject(box), m_box(box)
    {
        setObjectName(QLatin1String(kFollower));
        box->installEventFilter(this);
    }
    void apply() { m_box->setFixedWidth(fittedWidth(m_box)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_box
            && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
                || event->type() == QEvent::Polish))
            apply();
        return false;
    }

private:
    QLineEdit *m_box;
};

} // namespace

int textRoom(const QLineEdit *box)
{
    const QStyleOptionFrame option = frameOption(box);
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    return contents.marginsRemoved(box->textMargins()).width() - 2 * kInnerMargin;
}

int textNeed(const QLineEdit *box, const QString &text)
{
    // A line edit scrolls its text once the cursor after it reaches the edge.
    return box->fontMetrics().horizontalAdvance(text) + 1;
}

void sizeToText(QLineEdit *box, const QStringList &widest)
{
    box->setProperty(kWidest, widest);
    // Only this file makes children of that name.
    auto *follower = static_cast<TextWidth *>(box->findChild<QObject *>(QLatin1String(kFollower), Qt::FindDirectChildrenOnly));
    if (!follower)
        follower = new TextWidth(box);
    follower->apply();
}

QStringList widestTexts(const QLineEdit *box)
{
    return box->property(kWidest).toStringList();
}

} // namespace xw
