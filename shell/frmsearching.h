#pragma once
// The scan window: probes one bus address per timer tick, reading the module's
// identity registers, and lists every module that answers in full.
#include <QByteArray>
#include <QWidget>

#include "bus/exchangedepth.h"
#include "platform/paneltimer.h"

class QLabel;
class QPushButton;

namespace xw {

class frmSearching : public QWidget {
    Q_OBJECT
public:
    // The running scan window, or nullptr.
    static frmSearching *current();
    // Loads the scan window and starts the scan of SearchFrom..SearchTo. When
    // the port cannot be opened it reports that and returns nullptr.
    static frmSearching *start();

    QLabel *Label1 = nullptr;  // port summary
    QLabel *Label2 = nullptr;  // "扫描地址："
    QLabel *Label3 = nullptr;  // address being probed
    QLabel *Label4 = nullptr;  // "已搜索到模块，可停止搜索", hidden until a module answers
    QPushButton *Command1 = nullptr; // "停止"
    PanelTimer *Timer1 = nullptr;    // 100 ms, one probe per tick

    int ScanAddress = 0;
    bool ModuleFound = false;
    bool probing() const { return m_exchanges.busy(); }

    // The probe request for one address under the current scan settings.
    static QByteArray probeFrame(int address);

public slots:
    void BusScan();       // Timer1's tick
    void Command1_Click(); // "停止"

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    frmSearching();
    ~frmSearching() override;
    bool formLoad();
    void takeReply(const QByteArray &reply);
    void endScan();

    int m_last = 0;
    ExchangeDepth m_exchanges{this}; // the probe in flight
    bool m_closed = false;
};

} // namespace xw
