#pragma once
// The scan dialog: the address range of the bus scan and the two boxes that
// choose which registers the modules are asked for.
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace xw {

class frmSearch : public QWidget {
    Q_OBJECT
public:
    // The loaded dialog, or nullptr.
    static frmSearch *current();

    // Label2(0) "串  口：", (1) "波特率：", (2) port number, (3) baud rate, (5) "搜索地址范围从".
    QLabel *Label2_0 = nullptr, *Label2_1 = nullptr, *Label2_2 = nullptr, *Label2_3 = nullptr,
           *Label2_5 = nullptr;
    QLineEdit *Text2 = nullptr; // first address, "0"
    QLabel *Label3 = nullptr;   // "到"
    QLineEdit *Text1 = nullptr; // last address, "250"
    QCheckBox *CheckUP = nullptr;
    QCheckBox *dianchi = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QPushButton *OK = nullptr;
    QPushButton *Cancel = nullptr;

    // "9600,n,8,1" -> "9600"; "9600,n,8,1.5" -> "9600".
    static QString baudText(const QString &settings);

public slots:
    void OK_Click();
    void Cancel_Click();
    void CheckUP_Click();
    void dianchi_Click();
    void Label2_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend void showSearchDialog();
    friend void loadSearchDialog(const QString &);
    // `holdMain`: the load disables the main window (every load but the one
    // made after an address write).
    explicit frmSearch(bool holdMain);
    ~frmSearch() override;
    void formLoad(bool holdMain);
    // Whole number 0..255, or -1.
    static int scanAddress(const QString &text);
};

} // namespace xw
