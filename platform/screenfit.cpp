#include "platform/screenfit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace xw {

namespace {

const char *const kFitName = "screenFit";
const char *const kKeepOnWindow = "xwKeepOnWindow";

// The scroll area of a window whose contents do not fit its screen. It asks
// for the whole contents, plus its scroll bars, as far as the screen allows,
// and no less: the window stays at that size (and grows with its contents
// when there is room), whatever asks it to adjust its size. When the
// contents' own size changes (a part hidden or shown), it tells `changed`, so
// the window takes its natural size again, smaller or larger.
class FitScrollArea : public QScrollArea {
public:
    // `natural`: the window's size before its contents moved in.
    FitScrollArea(QWidget *window, QSize natural, std::function<QSize()> limit, std::function<void()> changed)
        : QScrollArea(window), m_natural(natural), m_limit(std::move(limit)), m_changed(std::move(changed))
    {
    }

    // Takes the contents; what they ask for now is their natural size, which
    // the window's size before they moved in stands for until it changes.
    void holdContents(QWidget *contents)
    {
        setWidget(contents);
        m_hint = contents->sizeHint();
    }

    // The size the contents take unscrolled: the window's size before they
    // moved in, or, once the contents' layout has changed, what it asks for
    // now; never less than the contents' minimum.
    QSize contentsNeed() const
    {
        const QWidget *c = widget();
        if (!c)
            return m_natural;
        if (widgetResizable())
            return m_natural.expandedTo(c->minimumSizeHint()).expandedTo(c->minimumSize());
        return c->size();
    }

    QSize sizeHint() const override
    {
        const QSize limit = m_limit();
        QSize s = contentsNeed();
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        bool vertical = s.height() > limit.height();
        bool horizontal = s.width() > limit.width();
        if (vertical)
            s.rwidth() += bar;
        if (horizontal)
            s.rheight() += bar;
        // One bar can make the other needed.
        if (!horizontal && s.width() > limit.width())
            s.rheight() += bar;
        if (!vertical && s.height() > limit.height())
            s.rwidth() += bar;
        return s.boundedTo(limit);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The contents changed their size: the window follows, within the screen.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            const QSize hint = widget()->sizeHint();
            if (widgetResizable() && hint != m_hint) {
                m_hint = hint;
                m_natural = hint;
                if (m_changed)
                    m_changed();
            }
            updateGeometry();
        }
        return QScrollArea::eventFilter(watched, event);
    }

private:
    QSize m_natural;
    QSize m_hint; // the contents' size hint last seen
    std::function<QSize()> m_limit;
    std::function<void()> m_changed;
};

// Activates the layouts of the window's widgets, innermost first, so that
// each asks for the size of its contents as they are now. Left to the event
// loop, a change deep inside reaches the window one level a turn.
void settleLayouts(QWidget *window)
{
    QList<QPair<int, QLayout *>> layouts; // each with its depth below the window
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->layout() || w->window() != window)
            continue;
        int depth = 0;
        for (const QWidget *p = w; p != window; p = p->parentWidget())
            ++depth;
        layouts.append({depth, w->layout()});
    }
    std::stable_sort(layouts.begin(), layouts.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[depth, layout] : layouts)
        layout->activate();
    if (QLayout *l = window->layout())
        l->activate();
}

class ScreenFit : public QObject {
public:
    explicit ScreenFit(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(QLatin1String(kFitName));
        window->installEventFilter(this);
    }

    static ScreenFit *of(const QWidget *window)
    {
        return window ? dynamic_cast<ScreenFit *>(window->findChild<QObject *>(QLatin1String(kFitName),
                                                                              Qt::FindDirectChildrenOnly))
                      : nullptr;
    }

    bool centre = false;

    QScrollArea *scrollArea() const { return m_scroll; }

    QSize wholeSize() const
    {
        return m_scroll ? m_scroll->contentsNeed() : m_window->size();
    }

    // The natural size of a window of fixed size not given by a layout.
    std::function<QSize()> natural;

    void takeNaturalSize()
    {
        if (!m_window->isVisible())
            return;
        settleLayouts(m_window);
        const QSize fixed = natural ? natural() : QSize();
        if (m_scroll) {
            // Contents with a layout are followed by the scroll area; fixed
            // contents take the natural size, and the window follows them.
            QWidget *contents = m_scroll->widget();
            if (fixed.isValid() && contents && !m_scroll->widgetResizable() && contents->size() != fixed) {
                contents->setFixedSize(fixed);
                m_scroll->updateGeometry();
            }
            return;
        }
        // A resize that leaves the window beyond its screen wraps it, or
        // moves it back inside (the Resize check below).
        if (fixed.isValid())
            m_window->setFixedSize(fixed);
        else if (!natural && m_window->minimumSize() != m_window->maximumSize())
            m_window->adjustSize();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || m_fitting)
            return false;
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            fit(!m_shown);
            m_shown = true;
            // The window system may tell the frame's true size only once the
            // window is up: check the place again then.
            QTimer::singleShot(0, this, [this] { keepInside(); });
        } else if (m_shown && event->type() == QEvent::Resize && m_window->isVisible() && !m_checkQueued) {
            // A window that grew on request is kept on the screen as well.
            m_checkQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_checkQueued = false;
                if (!m_window->isVisible())
                    return;
                const QSize room = limit();
                if (!m_scroll && (m_window->width() > room.width() || m_window->height() > room.height()))
                    fit(false);
                else
                    keepInside();
            });
        }
        return false;
    }

private:
    QRect area() const
    {
        QScreen *screen = m_window->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry() : QRect();
    }

    QSize limit() const
    {
        const QMargins frame = windowFrameMargins(m_window);
        const QSize s = area().size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
        return s.expandedTo(QSize(100, 100));
    }

    void fit(bool first)
    {
        const QRect available = area();
        if (!available.isValid())
            return;
        m_fitting = true;
        const QSize room = limit();
        if (!m_scroll && (m_window->width() > room.width() || m_window->height() > room.height()))
            wrap();
        QSize size = m_window->size();
        if (m_scroll) {
            m_scroll->updateGeometry();
            if (QLayout *l = m_window->layout())
                l->activate();
            size = m_scroll->sizeHint();
        }
        const QMargins frame = windowFrameMargins(m_window);
        QRect outer(QPoint(0, 0), size.grownBy(frame));
        if (first && centre)
            outer.moveCenter(available.center());
        else
            outer.moveTopLeft(m_window->pos());
        outer.moveTopLeft(inside(outer, available));
        m_window->setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), size));
        m_fitting = false;
    }

    // The top-left corner that puts `outer` inside `available` (its top-left
    // corner first, where it is larger).
    static QPoint inside(const QRect &outer, const QRect &available)
    {
        QPoint p = outer.topLeft();
        p.setX(qMax(available.left(), qMin(p.x(), available.right() + 1 - outer.width())));
        p.setY(qMax(available.top(), qMin(p.y(), available.bottom() + 1 - outer.height())));
        return p;
    }

    void keepInside()
    {
        if (!m_window->isVisible())
            return;
        const QRect outer = m_window->frameGeometry();
        const QPoint p = inside(outer, area());
        if (p != outer.topLeft()) {
            m_fitting = true;
            m_window->move(p);
            m_fitting = false;
        }
    }

    // Moves everything the window holds (its layout and its child widgets
    // but those kept on the window) into a scroll area that fills it.
    void wrap()
    {
        QWidget *w = m_window;
        m_fixed = w->minimumSize() == w->maximumSize()
                  || (w->layout() && w->layout()->sizeConstraint() == QLayout::SetFixedSize);
        const bool laidOut = w->layout() != nullptr;
        const QSize natural = w->size();

        auto *contents = new QWidget(w);
        contents->setObjectName(QStringLiteral("screenFitContents"));
        QList<QPair<QWidget *, bool>> moving; // each child, and whether it is hidden
        for (QObject *o : w->children()) {
            auto *child = qobject_cast<QWidget *>(o);
            if (child && child != contents && !child->isWindow() && !child->property(kKeepOnWindow).toBool())
                moving.append({child, child->isHidden()});
        }
        // The layout first (a child taken from the window first would leave
        // it), then the other children in the window's order, so what lies in
        // front of what stays so; each keeps its place.
        if (laidOut)
            contents->setLayout(w->layout()); // takes the layout off the window
        else
            contents->setFixedSize(natural);
        for (const auto &[child, hidden] : moving) {
            if (child->parentWidget() != contents) {
                const QRect geometry = child->geometry();
                child->setParent(contents);
                child->setGeometry(geometry);
            }
        }
        for (const auto &[child, hidden] : moving)
            child->setVisible(!hidden);

        auto *scroll = new FitScrollArea(w, natural, [this] { return limit(); }, [this] { naturalSizeChanged(); });
        scroll->setObjectName(QStringLiteral("screenFitScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setWidgetResizable(laidOut);
        scroll->holdContents(contents);
        auto *outer = new QVBoxLayout(w);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(scroll);
        if (m_fixed)
            outer->setSizeConstraint(QLayout::SetFixedSize);
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        scroll->show();
        m_scroll = scroll;
    }

    // The wrapped contents' layout asks for another size: the window takes
    // its natural size again (once the layout has settled), within the screen.
    void naturalSizeChanged()
    {
        if (m_resizeQueued)
            return;
        m_resizeQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_resizeQueued = false;
            if (m_window->isVisible() && !m_fitting)
                fit(false);
        });
    }

    QWidget *m_window;
    QPointer<FitScrollArea> m_scroll;
    bool m_resizeQueued = false;
    bool m_shown = false;
    bool m_fitting = false;
    bool m_checkQueued = false;
    bool m_fixed = false;
};

ScreenFit *install(QWidget *window)
{
    if (ScreenFit *fit = ScreenFit::of(window))
        return fit;
    return new ScreenFit(window);
}

} // namespace

void fitOnScreen(QWidget *window)
{
    install(window);
}

void centreOnScreen(QWidget *window)
{
    install(window)->centre = true;
}

void keepOnWindow(QWidget *child)
{
    child->setProperty(kKeepOnWindow, true);
}

QScrollArea *screenScrollArea(const QWidget *window)
{
    const ScreenFit *fit = ScreenFit::of(window);
    return fit ? fit->scrollArea() : nullptr;
}

QSize wholeSize(const QWidget *window)
{
    const ScreenFit *fit = ScreenFit::of(window);
    return fit ? fit->wholeSize() : window->size();
}

void takeNaturalSize(QWidget *window)
{
    if (ScreenFit *fit = ScreenFit::of(window)) {
        fit->takeNaturalSize();
    } else if (window->isVisible()) {
        settleLayouts(window);
        if (window->minimumSize() != window->maximumSize())
            window->adjustSize();
    }
}

void setNaturalSize(QWidget *window, std::function<QSize()> natural)
{
    install(window)->natural = std::move(natural);
}

QMargins windowFrameMargins(const QWidget *window)
{
    QMargins m;
    if (const QWindow *handle = window->windowHandle())
        m = handle->frameMargins();
    if (m.isNull()) {
        // Not known before the window is first up: a title bar of two text
        // lines and thin borders, as most window systems draw them.
        const int border = 4;
        const int title = qMax(window->style()->pixelMetric(QStyle::PM_TitleBarHeight),
                               window->fontMetrics().height() * 2)
                          + border;
        m = QMargins(border, title, border, border);
    }
    return m;
}

} // namespace xw
