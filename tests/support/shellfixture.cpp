#include "support/shellfixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>

#include <memory>

#include "bus/bus.h"
#include "panels/common/panelbase.h"
#include "platform/windowgate.h"
#include "shell/frmcomm.h"
#include "shell/frmsearch.h"
#include "shell/frmsearching.h"
#include "support/simfixture.h"

namespace xw::test {

void settle()
{
    // This runs only DeferredDelete events, for all receivers, so other posted work stays queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool turnFor(QObject *receiver)
{
    QPointer<QObject> alive(receiver);
    // The flag is shared with the queued lambda, so if the wait ends first and the call runs
    // later, it still writes to live memory.
    auto reached = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(receiver, [reached] { *reached = true; }, Qt::QueuedConnection);
    (void)QTest::qWaitFor([&] { return *reached || !alive; }, kWaitCeilingMs);
    // This is false both when the ceiling passed and when the receiver was destroyed before the
    // queued call ran.
    return *reached;
}

void closeWindowsAndSettle(const std::function<bool(QWidget *)> &which)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (which(w))
            w->close();
    (void)QTest::qWaitFor([] { return Bus::instance().idle(); }, kWaitCeilingMs);
    settle();
}

bool waitLoaded(PanelBase *panel, int ceilingMs)
{
    QPointer<PanelBase> p(panel);
    // The load starts from the panel's first show, as "测试" shows every panel.
    if (p && p->loadPending() && !p->isVisible())
        p->show();
    return QTest::qWaitFor([&] { return !p || !p->loadPending(); }, ceilingMs);
}

void closeSearchWindows()
{
    if (frmSearching *w = frmSearching::current())
        w->close();
    if (frmSearch *d = frmSearch::current())
        d->close();
    settle();
}

void closeAllButMain()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != frmComm::instance() && w->isVisible())
            w->close();
    settle();
}

std::unique_ptr<QWidget> standInMainWindow()
{
    auto w = std::make_unique<QWidget>();
    WindowGate::instance().setMainWindow(w.get());
    return w;
}

void releaseMainWindow(std::unique_ptr<QWidget> &mainWin)
{
    if (frmSearch *s = frmSearch::current())
        s->close();
    settle();
    // The window is unregistered before it is freed, so WindowGate holds no pointer to a deleted
    // widget.
    WindowGate::instance().setMainWindow(nullptr);
    mainWin.reset();
}

} // namespace xw::test
