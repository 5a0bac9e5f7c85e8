#pragma once
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

namespace xw {

// Keeps the main window disabled while any window that must hold it is open,
// and enables it again when the last of them closes (by any means).
class WindowGate : public QObject {
    Q_OBJECT
public:
    static WindowGate &instance();

    void setMainWindow(QWidget *main);
    QWidget *mainWindow() const { return m_main; }

    // The window holds the gate until release() or until it is hidden or destroyed.
    void hold(QWidget *window);
    void release(QWidget *window);
    bool isHeld() const { return !m_holders.isEmpty(); }
    bool isHeldBy(QWidget *window) const { return m_holders.contains(window); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();
    QPointer<QWidget> m_main;
    QSet<QObject *> m_holders;
};

} // namespace xw
