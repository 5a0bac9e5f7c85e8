#pragma once
// The 12-channel isolated DC collector panels: DQAMA (six reading blocks, the
// gain, upload and sample-rate settings, the whole-module rated and zero
// calibrations behind its front frame) and its reduced form DQAMAD (three
// reading blocks, no settings, calibration buttons that are never enabled).
// Both keep the energy clear and the mode-switching port button. One window
// class; the description says which form it takes.
#include <QList>
#include <QString>
#include <array>

#include "panels/common/panelbase.h"
#include "panels/common/formwidgets.h"
#include "panels/dc/dcpoll.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace xw {

class OutOfSight;
class PortToggle;
class SettingBox;

namespace dc {

struct IsolatedDescription {
    QString panel;   // "DQAMA", "DQAMAD"
    QString caption; // window title
    bool reduced = false;
};
const IsolatedDescription &dqamaDescription();
const IsolatedDescription &dqamadDescription();

// The gain buttons of DQAMA: object name, caption, code written, echo text.
struct GainButton {
    QString name, caption;
    int code;
    QString echo;
};
const QList<GainButton> &gainButtons();

// The question of the sample-rate write (its wording is this program's own).
inline const QString kSampleRateQuestion = QStringLiteral("你确定要更新采样率吗？按ENTER确认");
inline const QString kSampleRateTitle = QStringLiteral("更新采样率");

class IsolatedDcPanel : public PanelBase {
    Q_OBJECT
public:
    explicit IsolatedDcPanel(const IsolatedDescription &description, QWidget *parent = nullptr);

    const IsolatedDescription &description() const { return m_desc; }

    QGroupBox *Frame4 = nullptr; // front frame (DQAMA)
    QList<QLineEdit *> Text3;
    QLineEdit *Text1 = nullptr, *Text2 = nullptr;
    QLineEdit *Text5 = nullptr, *Texta = nullptr, *checkoutsendtxt = nullptr;
    QComboBox *Combo1 = nullptr, *Combo2 = nullptr, *Combo3 = nullptr, *Combo4 = nullptr;
    SettingBox *combo1Box = nullptr, *combo2Box = nullptr, *combo3Box = nullptr, *combo4Box = nullptr;
    QPushButton *Command29 = nullptr, *Command30 = nullptr, *Command31 = nullptr, *Command28 = nullptr;
    QList<QPushButton *> gains; // in the order of gainButtons()
    QPushButton *Command11 = nullptr, *comi = nullptr, *Command4 = nullptr, *Command16 = nullptr,
                *Command25 = nullptr;
    QRadioButton *Option3 = nullptr, *Option4 = nullptr;
    PortToggle *portToggle = nullptr;
    OutOfSight *outOfSight = nullptr; // the front frame and the debug box beyond the edge (DQAMA)

    // The blocks one tick reads, in order.
    QList<PollBlock> pollBlocks();

public slots:
    void Option1_Click() override;
    void Option2_Click() override;
    void Option3_Click();
    void Option4_Click();
    void Command4_Click();
    void Command16_Click();
    void Command11_Click();
    void comi_Click();
    void gain_Click(int index);
    void Command29_Click();
    void Command30_Click();
    void Command31_Click();
    void Command28_Click();

protected:
    void Timer1_Timer() override;

private:
    void selectReadModeAtLoad() override;

private:
    QWidget *buildReadings();
    QWidget *buildSettings();
    void buildDebugControls();
    void selectOnly(QRadioButton *option);
    void setCommandControls(bool on, bool calibration);
    double range(int channel) const;
    // Texts of a block of twelve channels, each scaled by its channel's range.
    QMap<int, QString> signed16Texts(const QByteArray &data, int first, double divisor, int decimals) const;
    QMap<int, QString> unsignedTexts(const QByteArray &data, int first, double divisor) const;
    void uploadWrite(SettingBox *box, std::uint16_t reg, const QString &question, const QString &title,
                     const QString &echo);

    IsolatedDescription m_desc;
};

} // namespace dc
} // namespace xw
