/*
 * Builds and runs the test window of the two three-phase safety monitors, DQAGA and DQANI. Each is
 * set up by a SafetyMonitorDescription whose register map ties a register, its decoding kind and
 * its scaling to a display box and that box's label. The constructor lays out the value grid,
 * range boxes, request buttons and debug calibration controls, then registers four deferred
 * commands. Each poll tick reads the register block from zero and shows the map in two passes,
 * swapping in the alternative map for listed model codes. It then serves the clicked requests.
 * Calibration buttons run as queued panel commands and are enabled only in debug mode.
 */
#include "panels/threephase/safetymonitorpanel.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/allrated.h"
#include "panels/common/calkit.h"
#include "panels/common/commandguard.h"
#include "panels/common/decoding.h"
#include "panels/common/energyclear.h"
#include "panels/common/formwidgets.h"
#include "panels/common/gaincalibration.h"
#include "panels/common/identitywrites.h"
#include "panels/common/numbers.h"
#include "panels/common/relayswitch.h"
#include "platform/dialogs.h"

namespace xw::threephase {

namespace {

using K = RegKind;
// Box keys below P are Text3 boxes; key P + i is TxtP(i). This split is used by buildDisplay,
// setBox and the constructor's sizing.
constexpr int P = SafetyMonitorDescription::kTxtP;
// Replaces the whole accumulated debug text when a relay switch is not confirmed.
const QString kRelayFailed = QStringLiteral("失败");

// One register's entry before it becomes a MapEntry. key is the display box. label is the label's
// text and labelName the label widget's object name. everyTick is passed on unchanged to the map
// entry.
struct Box {
    int reg;
    RegKind kind;
    bool v, i;
    double mul, div;
    int key;
    QString label;
    QString labelName;
    bool everyTick = false;
};

// Appends the entry and records its label text and label widget name under the same box key, so
// buildDisplay can find both by key. A key added twice gives two map entries, and the later labels
// win, because QMap::insert replaces.
void add(SafetyMonitorDescription &d, QList<MapEntry> &map, const Box &b)
{
    map.append({b.reg, b.kind, b.v, b.i, b.mul, b.div, b.key, b.label, b.everyTick});
    d.boxLabels.insert(b.key, b.label);
    d.labelNames.insert(b.key, b.labelName);
}

// Registers 0 to 40, shared by both monitors; `ranged` scales the positive
// energies by the ranges (DQANI).
void commonMap(SafetyMonitorDescription &d, bool rangedEnergies)
{
    // Registers 0 to 15 map one-to-one onto boxes 0 to 15. The four energies step the register by
    // two (16, 18, 20, 22) but take one box each (keys 16 to 19), so the Text3 keys end at 19
    // while the registers reach 23.
    auto &m = d.map;
    const QStringList volts = {"A相电压:", "B相电压:", "C相电压:"};
    const QStringList amps = {"A相电流:", "B相电流:", "C相电流:"};
    const QStringList powers = {"Pa:", "Pb:", "Pc:"};
    const QStringList cos = {"COSA:", "COSB:", "COSC:"};
    // Label widget numbers do not follow register order. For example, COSA goes to Label2_15 and
    // COSC to Label2_13.
    const QList<int> voltLabels = {1, 2, 3}, ampLabels = {6, 7, 8}, powerLabels = {10, 11, 12}, cosLabels = {15, 14, 13};
    for (int k = 0; k < 3; ++k) {
        add(d, m, {k, K::Magnitude, true, false, 1, 10000, k, volts[k], QString("Label2_%1").arg(voltLabels[k])});
        add(d, m, {3 + k, K::Magnitude, false, true, 1, 10000, 3 + k, amps[k], QString("Label2_%1").arg(ampLabels[k])});
        add(d, m, {6 + k, K::Signed, true, true, 1, 10000, 6 + k, powers[k], QString("Label2_%1").arg(powerLabels[k])});
        add(d, m, {9 + k, K::Signed, false, false, 1, 10000, 9 + k, cos[k], QString("Label2_%1").arg(cosLabels[k])});
    }
    // The totals of active and reactive power carry a multiplier of 3, as the total apparent power
    // does below, where the single phases carry 1.
    add(d, m, {12, K::Signed, true, true, 3, 10000, 12, "总有功:", "Label2_9"});
    add(d, m, {13, K::Signed, true, true, 3, 10000, 13, "总无功:", "Label2_16"});
    add(d, m, {14, K::Signed, false, false, 1, 10000, 14, "功率因数:", "Label2_5"});
    add(d, m, {15, K::Frequency, false, false, 1, 100, 15, "频率1:", "Label1_0"});
    // With range scaling (DQANI), the positive energies divide by 3,600,000 instead of 1000. The
    // negative energies keep 1000 and no range scaling on both monitors.
    const double posDiv = rangedEnergies ? 1000.0 * 3600.0 : 1000.0;
    add(d, m, {16, K::Energy, rangedEnergies, rangedEnergies, 1, posDiv, 16, "+kWH:", "Label2_0", true});
    add(d, m, {18, K::Energy, rangedEnergies, rangedEnergies, 1, posDiv, 17, "+kVarH:", "Label2_4", true});
    add(d, m, {20, K::Energy, false, false, 1, 1000, 18, "-kWH:", "Label4", true});
    add(d, m, {22, K::Energy, false, false, 1, 1000, 19, "-kVarH:", "Label2_17", true});
    const QStringList reactive = {"无功A:", "无功B:", "无功C:"};
    const QStringList apparent = {"视在功率A:", "视在功率B:", "视在功率C:"};
    // TxtP keys: reactive power at P+0 to P+2, apparent power at P+3 to P+5.
    for (int k = 0; k < 3; ++k) {
        add(d, m, {24 + k, K::Signed, true, true, 1, 10000, P + k, reactive[k], QString("LabP_%1").arg(k)});
        add(d, m, {27 + k, K::SignMagnitude, true, true, 1, 10000, P + 3 + k, apparent[k], QString("LabP_%1").arg(3 + k)});
    }
    add(d, m, {30, K::SignMagnitude, true, true, 3, 10000, P + 6, "总视在:", "LabP_6"});
    add(d, m, {31, K::Magnitude, false, true, 1, 10000, P + 7, "零序I:", "LabP_7"});
    const QStringList thd = {"总谐波UA:", "总谐波UB:", "总谐波UC:", "总谐波IA:", "总谐波IB:", "总谐波IC:"};
    // LabP_13 and LabP_14 are skipped here because the first two temperatures take them. The third
    // temperature takes LabP_16.
    const QList<int> thdLabels = {8, 9, 10, 11, 12, 15};
    for (int k = 0; k < 6; ++k)
        add(d, m, {32 + k, K::Magnitude, false, false, 1, 10, P + 8 + k, thd[k], QString("LabP_%1").arg(thdLabels[k])});
    const QList<int> tempLabels = {13, 14, 16};
    for (int k = 0; k < 3; ++k)
        add(d, m, {38 + k, K::Temperature, false, false, 1, 10, P + 14 + k, QString("温度%1:").arg(k + 1),
                   QString("LabP_%1").arg(tempLabels[k])});
}

// Registers 47 to 49 go to boxes P+23 to P+25 on both monitors.
void lineVoltages(SafetyMonitorDescription &d)
{
    const QStringList names = {"UAB:", "UBC:", "UCA:"};
    for (int k = 0; k < 3; ++k)
        add(d, d.map, {47 + k, K::Magnitude, true, false, 1, 10000, P + 23 + k, names[k], QString("Label1_%1").arg(4 + k)});
}

// Counted: commonMap fills P+0 to P+16, this adds P+17 to P+22, lineVoltages adds P+23 to P+25,
// and frequency 2 takes P+26, giving 27 TxtP boxes. The 60 registers reach register 59, and
// registers 50 to 58 have no entry.
SafetyMonitorDescription dqaga()
{
    SafetyMonitorDescription d;
    d.panel = "DQAGA";
    d.caption = "XW-QAGA 三相用电安全产品测试窗口";
    d.registers = 60;
    d.txtpCount = 27;
    d.text3Design = "10001.99";
    commonMap(d, false);
    auto &m = d.map;
    add(d, m, {41, K::Wiring, false, false, 1, 1, P + 17, "接线:", "LabP_17"});
    add(d, m, {42, K::PhaseOrder, false, false, 1, 1, P + 18, "相序:", "LabP_18"});
    add(d, m, {43, K::Magnitude, true, false, 1, 10000, P + 19, "电压矢量和:", "LabP_19"});
    add(d, m, {44, K::Magnitude, false, true, 1, 10000, P + 20, "电流矢量和:", "LabP_20"});
    add(d, m, {45, K::Magnitude, false, false, 1, 1, P + 21, "继电器1:", "LabP_21"});
    add(d, m, {46, K::Magnitude, false, false, 1, 1, P + 22, "继电器2:", "LabP_22"});
    lineVoltages(d);
    add(d, m, {59, K::Frequency, false, false, 1, 10, P + 26, "频率2:", "Label1_1"});
    // The monitors with a fourth temperature input.
    d.altCodes = {"QAFUB4", "QAFUB1", "QAGAB4", "QAGAB1"};
    // Covers the same registers 41 to 46 and boxes P+17 to P+22, with temperature 4 first, so each
    // later quantity sits one register further on. These entries are not added through add(), so
    // the label texts recorded for DQAGA stay until a tick with one of these codes renames the
    // labels.
    d.altMap = {{41, K::Temperature, false, false, 1, 10, P + 17, "温度4:"},
                {42, K::Wiring, false, false, 1, 1, P + 18, "接线方式:"},
                {43, K::PhaseOrder, false, false, 1, 1, P + 19, "相序:"},
                {44, K::Magnitude, true, false, 1, 10000, P + 20, "电压矢量和:"},
                {45, K::Magnitude, false, true, 1, 10000, P + 21, "电流矢量和:"},
                {46, K::Magnitude, false, false, 1, 1, P + 22, "开关量:"}};
    return d;
}

// Counted: P+0 to P+25 as on DQAGA, six analogue values at P+26 to P+31 and four resistances at
// P+32 to P+35, giving 36 TxtP boxes. The 69 registers reach register 68, the last resistance.
// portToggle adds Command7 and keeps Command5 disabled.
SafetyMonitorDescription dqani()
{
    SafetyMonitorDescription d;
    d.panel = "DQANI";
    d.caption = "XW-QANI 无线多功能三相用电安全产品测试窗口";
    d.registers = 69;
    d.txtpCount = 36;
    d.portToggle = true;
    commonMap(d, true);
    auto &m = d.map;
    add(d, m, {41, K::Temperature, false, false, 1, 10, P + 17, "温度4:", "LabP_17"});
    add(d, m, {42, K::Magnitude, false, false, 1, 1, P + 18, "开关量:", "LabP_18"});
    add(d, m, {43, K::Wiring, false, false, 1, 1, P + 19, "输入接线方式:", "LabP_19"});
    add(d, m, {44, K::PhaseOrder, false, false, 1, 1, P + 20, "相序:", "LabP_20"});
    add(d, m, {45, K::Magnitude, true, false, 1, 10000, P + 21, "电压矢量和:", "LabP_21"});
    add(d, m, {46, K::Magnitude, false, true, 1, 10000, P + 22, "电流矢量和:", "LabP_22"});
    lineVoltages(d);
    for (int k = 0; k < 6; ++k)
        add(d, m, {59 + k, K::Frequency, false, false, 1, 1000, P + 26 + k, QString("模拟量%1:").arg(k + 1),
                   QString("Lbl1_%1").arg(k)});
    for (int k = 0; k < 4; ++k)
        add(d, m, {65 + k, K::Frequency, false, false, 1, 100, P + 32 + k, QString("电阻值%1:").arg(k + 1),
                   QString("Lbl1_%1").arg(6 + k)});
    return d;
}

} // namespace

// The list is built once, on the first call, and the returned pointer points into it. A panel name
// with no description gives nullptr.
const SafetyMonitorDescription *SafetyMonitorDescription::find(const QString &panel)
{
    static const QList<SafetyMonitorDescription> all = {dqaga(), dqani()};
    for (const SafetyMonitorDescription &d : all)
        if (d.panel == panel)
            return &d;
    return nullptr;
}

// Each entry holds the button's object name, its caption, the command byte, the reply bytes
// awaited and the echo text. The "all" commands await 3 bytes, the single channels 1. Buttons are
// matched to entries by position in this list.
const QList<SafetyMonitorPanel::TemperatureCommand> &SafetyMonitorPanel::temperatureCommands()
{
    const QString zero = QStringLiteral(" AA 55 20 =>");
    static const QList<TemperatureCommand> list = {
        {"ComPT0", "1路温度零点", 0x20, 1, zero},      {"ComPT1", "2路温度零点", 0x30, 1, zero},
        {"ComPT2", "3路温度零点", 0x40, 1, zero},      {"ComPT3", "4路温度零点", 0x50, 1, zero},
        {"ComPTALL", "全部温度零点", 0x00, 3, zero},   {"ComPT0_1", "1路温度额定", 0x2F, 1, zero},
        {"ComPT1_1", "2路温度额定", 0x3F, 1, zero},    {"ComPT2_1", "3路温度额定", 0x4F, 1, zero},
        {"ComPT3_1", "4路温度额定", 0x5F, 1, zero},    {"ComPTALL_1", "全部温度校正", 0x01, 3, " AA 55 21 =>"},
    };
    return list;
}

// Order matters. buildDisplay creates Text1, Text2 and the value boxes, and buildDebugControls
// creates comi, Comfzjz and comzbzj, all before the lines below use them. The defaults "250" and
// "5" in the range boxes are then replaced by M1's voltage and current.
SafetyMonitorPanel::SafetyMonitorPanel(const SafetyMonitorDescription &description, QWidget *parent)
    : PanelBase(description.panel, parent), m_desc(description)
{
    setWindowTitle(m_desc.caption);
    auto *main = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    main->addLayout(left, 1);
    auto *frame4 = named(new QGroupBox, QStringLiteral("Frame4"));
    buildDisplay(frame4);
    left->addWidget(frame4);
    auto *check = new QHBoxLayout;
    CheAutodata = named(new QCheckBox(QStringLiteral("执行自动检验数据")), QStringLiteral("CheAutodata"));
    Text5 = named(new QLineEdit, QStringLiteral("Text5"));
    Text5->setReadOnly(true);
    sizeToText(Text5, widest::reading); // nothing writes it: as wide as a reading
    check->addWidget(CheAutodata);
    check->addWidget(Text5);
    check->addStretch(1);
    left->addLayout(check);
    left->addStretch(1);
    buildDebugControls();
    main->addWidget(commonsColumn());

    // Each id names a request that a button records and the tick runs. They are added in the order
    // CMD5, CMD4, cmd8, cmd10.
    m_deferred.setPanel(this);
    m_cmd5 = m_deferred.add(QStringLiteral("CMD5"), [this] { cmd5HS(); });
    m_cmd4 = m_deferred.add(QStringLiteral("CMD4"), [this] { Cmd4HS(); });
    m_cmd8 = m_deferred.add(QStringLiteral("cmd8"), [this] { cmdRealy(1); });
    m_cmd10 = m_deferred.add(QStringLiteral("cmd10"), [this] { cmdRealy(2); });

    formLoad();
    comi->setEnabled(false);
    Comfzjz->setEnabled(false);
    comzbzj->setEnabled(false);
    Text1->setText(QString::number(M1().Voltage));
    Text2->setText(QString::number(M1().Current));
    // The value boxes are as wide as the widest values the ranges give, with
    // either map of registers 41..46.
    QMap<int, QLineEdit *> keyedBoxes = Text3; // Text3(i) at i, TxtP(i) at P + i
    for (auto it = TxtP.cbegin(); it != TxtP.cend(); ++it)
        keyedBoxes.insert(P + it.key(), it.value());
    // The lambda keeps its own copy of the keyed boxes. Box 0 is also made wide enough for the
    // design text it starts with.
    followRanges(this, {Text1, Text2}, [this, boxes = keyedBoxes] {
        const double V = numericValue(Text1->text()), I = numericValue(Text2->text());
        QMap<int, QStringList> widest = widestEntryTexts(m_desc.map, V, I);
        addWidest(widest, widestEntryTexts(m_desc.altMap, V, I));
        sizeValueBoxes(boxes, widest, {{0, {m_desc.text3Design}}});
    });

    adjustSize();
}

SafetyMonitorPanel::~SafetyMonitorPanel() = default;

// Lays out keys 0 to 19, then P to P + txtpCount - 1, as label and box pairs in a 12-row grid. Key
// number n goes to row n % 12 and column pair n / 12. DQAGA's 47 keys fill four column pairs, and
// key 12 lands in row 0, columns 2 and 3. A key with no map entry gets an empty label named
// Lab_<key>.
void SafetyMonitorPanel::buildDisplay(QWidget *host)
{
    auto *v = new QVBoxLayout(host);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    QList<int> keys;
    for (int i = 0; i < 20; ++i)
        keys.append(i);
    for (int i = 0; i < m_desc.txtpCount; ++i)
        keys.append(P + i);
    QSet<int> energies;
    for (const MapEntry &e : m_desc.map)
        if (e.kind == RegKind::Energy)
            energies.insert(e.box);
    const int rows = 12;
    int n = 0;
    for (int key : keys) {
        const bool isP = key >= P;
        const int index = isP ? key - P : key;
        auto *label = named(plainLabel(m_desc.boxLabels.value(key)),
                            m_desc.labelNames.value(key, QStringLiteral("Lab_%1").arg(key)));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *box = named(new QLineEdit, (isP ? QStringLiteral("TxtP_%1") : QStringLiteral("Text3_%1")).arg(index));
        // Energy boxes are sized for energy texts, all others for readings.
        sizeToText(box, energies.contains(key) ? QStringList{widest::energy} : widest::reading);
        grid->addWidget(label, n % rows, (n / rows) * 2);
        grid->addWidget(box, n % rows, (n / rows) * 2 + 1);
        (isP ? TxtP : Text3).insert(index, box);
        boxLabel.insert(key, label);
        ++n;
    }
    // Box 0 always exists, because keys 0 to 19 are always laid out.
    Text3.value(0)->setText(m_desc.text3Design);
    v->addLayout(grid);
    auto *units = new QHBoxLayout;
    units->addWidget(named(plainLabel(QStringLiteral("单位：有功电量：kWH ")), QStringLiteral("Label10")));
    units->addWidget(named(plainLabel(QStringLiteral("功率：W")), QStringLiteral("Label12")));
    units->addWidget(named(plainLabel(QStringLiteral("频率：Hz")), QStringLiteral("Label13")));
    units->addStretch(1);
    v->addLayout(units);

    auto *ranges = new QHBoxLayout;
    Text1 = named(new QLineEdit(QStringLiteral("250")), QStringLiteral("Text1"));
    Text2 = named(new QLineEdit(QStringLiteral("5")), QStringLiteral("Text2"));
    for (QLineEdit *e : {Text1, Text2})
        sizeToText(e, widest::range);
    ranges->addWidget(named(plainLabel(QStringLiteral("电压量程值:")), QStringLiteral("Label3_0")));
    ranges->addWidget(Text1);
    ranges->addWidget(named(plainLabel(QStringLiteral("V")), QStringLiteral("Label6")));
    ranges->addWidget(named(plainLabel(QStringLiteral("电流量程值:")), QStringLiteral("Label3_1")));
    ranges->addWidget(Text2);
    ranges->addWidget(named(plainLabel(QStringLiteral("A")), QStringLiteral("Label22")));
    ranges->addStretch(1);
    v->addLayout(ranges);
    v->addWidget(named(plainLabel(QStringLiteral("量程值不可随意更改,只能按产品铭牌标签上的值写入.")), QStringLiteral("Label5")));

    auto *buttons = new QHBoxLayout;
    // Creates a named button, connects it to its slot and appends it to the row.
    auto button = [&](QPushButton *&b, const QString &name, const QString &caption, void (SafetyMonitorPanel::*slot)()) {
        b = named(new QPushButton(caption), name);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(Command4, QStringLiteral("Command4"), QStringLiteral("电量清零"), &SafetyMonitorPanel::Command4_Click);
    button(Command5, QStringLiteral("Command5"), QStringLiteral("量程值写入"), &SafetyMonitorPanel::Command5_Click);
    button(Command8, QStringLiteral("Command8"), QStringLiteral("继电器1合"), &SafetyMonitorPanel::Command8_Click);
    button(Command10, QStringLiteral("Command10"), QStringLiteral("继电器2合"), &SafetyMonitorPanel::Command10_Click);
    if (m_desc.portToggle) {
        // Only a description with portToggle set (DQANI) gets Command7 and a PortToggle. Elsewhere
        // both stay null.
        Command7 = named(new QPushButton(kPortCloseCaption), QStringLiteral("Command7"));
        buttons->addWidget(Command7);
        portToggle = new PortToggle(Command7, PortToggleVariant::Timers, this);
        // The panel's own click checks the automatic data check first.
        disconnect(Command7, &QPushButton::clicked, portToggle, nullptr);
        connect(Command7, &QPushButton::clicked, this, &SafetyMonitorPanel::Command7_Click);
    }
    buttons->addStretch(1);
    v->addLayout(buttons);
}

// The gain kit reads box texts by key, giving an empty text for a key with no Text3 box. It reads
// the current range from Text2 and the voltage range from Text1. Its entry box and Comfzjz are
// taken over as this panel's own.
void SafetyMonitorPanel::buildDebugControls()
{
    GainKitConfig config;
    gainKit = new GainCalibrationKit(
        this, config, [this](int box) { return Text3.contains(box) ? Text3.value(box)->text() : QString(); },
        [this](bool current) { return current ? Text2->text() : Text1->text(); });
    checkoutsendtxt = gainKit->checkoutsendtxt;
    Comfzjz = gainKit->Comfzjz;

    comi = named(new QPushButton(QStringLiteral("零序电流校正")), QStringLiteral("comi"));
    comzbzj = named(new QPushButton(QStringLiteral("额定值校正")), QStringLiteral("comzbzj"));
    connect(comi, &QPushButton::clicked, this, &SafetyMonitorPanel::comi_Click);
    connect(comzbzj, &QPushButton::clicked, this, &SafetyMonitorPanel::comzbzj_Click);

    auto *entry = new QHBoxLayout;
    entry->addWidget(named(plainLabel(QStringLiteral("调试命令发送框:")), QStringLiteral("Label9")));
    entry->addWidget(checkoutsendtxt);
    FraOrder = named(new QGroupBox(QStringLiteral("单路校准命令")), QStringLiteral("FraOrder"));
    new QVBoxLayout(FraOrder); // holds no controls; switched with the mode
    auto *codes = new QGridLayout;
    for (int i = 0; i < gainKit->codeButtons.size(); ++i)
        codes->addWidget(gainKit->codeButtons.at(i), i / 3, i % 3);
    codes->addWidget(gainKit->ComN, 2, 0);
    codes->addWidget(gainKit->Com40, 2, 1);
    codes->addWidget(Comfzjz, 2, 2);
    codes->addWidget(comi, 3, 0);
    codes->addWidget(comzbzj, 3, 1);

    auto *temps = new QGridLayout;
    const auto &commands = temperatureCommands();
    for (int i = 0; i < commands.size(); ++i) {
        auto *b = named(new QPushButton(commands.at(i).caption), commands.at(i).name);
        // The temperature buttons start disabled and are switched with the mode. Each click passes
        // the button's index in temperatureCommands.
        b->setEnabled(false);
        connect(b, &QPushButton::clicked, this, [this, i] { temperatureClicked(i); });
        temps->addWidget(b, i / 5, i % 5);
        temperatureButtons.append(b);
    }

    QVBoxLayout *debug = debugLayout();
    int at = 0;
    // The entry row, FraOrder, the code grid, the temperature grid and the two notes are inserted
    // at the top of the debug layout, in this order.
    debug->insertLayout(at++, entry);
    debug->insertWidget(at++, FraOrder);
    debug->insertLayout(at++, codes);
    debug->insertLayout(at++, temps);
    debug->insertWidget(at++, named(plainLabel(QStringLiteral("零点样准100欧0度；   额定校准200欧266.3度；")),
                                    QStringLiteral("Label11")));
    debug->insertWidget(at++, named(plainLabel(QStringLiteral("线性点测试300欧558度； 80欧-50.77度；")),
                                    QStringLiteral("Label18")));
}

// Looks up any descendant by the object name that named() gave it. It returns nullptr when there
// is none.
QWidget *SafetyMonitorPanel::control(const QString &name) const
{
    return findChild<QWidget *>(name);
}

// Matches the name exactly, case included (for example "CMD5" against "cmd8"), against the four
// deferred ids. The first match gives its pending state, and an unknown name gives false.
bool SafetyMonitorPanel::requested(const QString &name) const
{
    for (int id : {m_cmd5, m_cmd4, m_cmd8, m_cmd10})
        if (m_deferred.name(id) == name)
            return m_deferred.pending(id);
    return false;
}

// --- switch ---

void SafetyMonitorPanel::setModeControls(bool debug)
{
    // Debug mode enables the single-channel frame, the temperature, zero-sequence and rated
    // buttons, and disables the automatic data check box. Read mode does the reverse.
    FraOrder->setEnabled(debug);
    for (QPushButton *b : temperatureButtons)
        b->setEnabled(debug);
    comi->setEnabled(debug);
    comzbzj->setEnabled(debug);
    if (!debug)
        Comfzjz->setEnabled(false); // debug mode leaves it to the channel buttons
    CheAutodata->setEnabled(!debug);
    // The wireless monitor's range write stays disabled, as the module family
    // has it; its request is never made there.
    if (m_desc.portToggle)
        Command5->setEnabled(false);
}

bool SafetyMonitorPanel::autoCheckTicked() const
{
    // Guarded because CheAutodata exists only after buildDisplay. Before that this returns false.
    return CheAutodata && CheAutodata->isChecked();
}

// --- request buttons ---

// Each only records its request for the next tick; on a closed port the click
// is refused at once with the closed-port text.
void SafetyMonitorPanel::Command4_Click() { m_deferred.requestAtClick(m_cmd4); }
void SafetyMonitorPanel::Command8_Click() { m_deferred.requestAtClick(m_cmd8); }
void SafetyMonitorPanel::Command10_Click() { m_deferred.requestAtClick(m_cmd10); }

void SafetyMonitorPanel::Command5_Click()
{
    // Ranges that cannot be written are refused at the click (the tick checks
    // them again, as they may be edited before it comes).
    WriteOutcome refusal;
    if (!RangeWrite::check(Text1->text(), Text2->text(), &refusal)) {
        reportWrite(refusal);
        return;
    }
    // Records the request only when both ranges pass the check.
    m_deferred.requestAtClick(m_cmd5);
}

void SafetyMonitorPanel::Command7_Click()
{
    // Closing the port enters debug mode; while the automatic data check is
    // ticked that switch is refused, so the port stays open and polled rather
    // than closed under a panel that still shows read mode.
    if (Bus::instance().port().portOpen() && autoCheckTicked()) {
        showMessage(autoCheckRefusal, autoCheckRefusalTitle, Dialogs::Icon::Information, Dialogs::Buttons::Ok, this);
        return;
    }
    // Runs the toggle whose own connection to the button was removed in buildDisplay.
    portToggle->click();
}

// --- the poll ---

void SafetyMonitorPanel::setBox(int key, const BoxText &t)
{
    // For example, key P+3 goes to TxtP(3), the apparent power of phase A.
    showBoxText(key >= P ? TxtP.value(key - P) : Text3.value(key), t);
}

void SafetyMonitorPanel::Timer1_Timer()
{
    // Text5 is emptied at each tick, and nothing in this file fills it.
    Text5->clear();
    // Reads m_desc.registers registers from register 0 into str2, waiting up to 500 ms. On cancel
    // or close the tick returns without showing values or serving requests.
    const Reply reply = readFromZero(*this, m_desc.registers, 500, str2);
    if (reply.status == ReplyStatus::Cancelled || closing())
        return;
    // The ranges are read at each tick, so an edit takes effect from the next tick.
    const double V = numericValue(Text1->text());
    const double I = numericValue(Text2->text());
    const auto show = [this](int key, const BoxText &t) { setBox(key, t); };
    // The first pass runs whatever the reply, and the second pass only on a good reply.
    showEntries(m_desc.map, str2, V, I, true, show);
    if (reply.good()) {
        // Works on a copy so that m_desc.map keeps registers 41 to 46 for the next tick and for
        // sizing.
        QList<MapEntry> map = m_desc.map;
        if (m_desc.altCodes.contains(M1().ModelCode)) {
            map.erase(std::remove_if(map.begin(), map.end(), [](const MapEntry &e) { return e.reg >= 41 && e.reg <= 46; }),
                      map.end());
            map += m_desc.altMap;
            for (const MapEntry &e : m_desc.altMap)
                boxLabel.value(e.box)->setText(e.label);
        }
        showEntries(map, str2, V, I, false, show);
    } else {
        setDebugText(pollErrorText);
        increment(LabErr);
    }
    // Label16 counts each tick that got past the cancel check, LabErr only the failed ones.
    increment(Label16);
    // The requests of the buttons, in their order, after the read, also when
    // debug mode was chosen while the tick waited: the tick ends as it began.
    QPointer<SafetyMonitorPanel> guard(this);
    // Serving stops early once the panel is destroyed or closing.
    m_deferred.serve([guard] { return !guard || guard->closing(); });
}

// --- deferred commands ---

void SafetyMonitorPanel::cmd5HS()
{
    // Checks the range texts again, since they can change between the click and the tick, and
    // returns when they are not valid.
    const auto values = rangeWriteValues(*this, Text1->text(), Text2->text());
    if (!values)
        return;
    const RangeWrite write(RangeWriteProfile::forPanel(m_desc.panel));
    QPointer<SafetyMonitorPanel> guard(this);
    // The send waits for the exchange, so the guard check after it ends here if the panel went
    // away or is closing meanwhile.
    const WriteOutcome outcome = write.send(*values, [this](const Exchange &ex) { return exchange(ex); });
    if (!guard || closing())
        return;
    if (outcome.good()) {
        // Only this write's own reply is added to the box.
        const QString dump = hexDump(outcome.reply.bytes.left(8), DumpBlank::Before);
        aa += dump;
        appendDebug(dump);
    }
    // The outcome is reported whether or not it was good.
    write.report(outcome);
}

void SafetyMonitorPanel::Cmd4HS()
{
    // On a closed port nothing is sent, Text4 says so and the port is opened.
    runEnergyClear(*this, EnergyClearVariant::H);
}

// Switches relay 1 through 0x0130 or relay 2 through 0x0131. The button's caption picks the
// direction: the "合" caption asks to close. Without a module address, or on a closed port, nothing
// is sent.
void SafetyMonitorPanel::cmdRealy(int relay)
{
    QPushButton *button = relay == 1 ? Command8 : Command10;
    const QString closeCaption = QStringLiteral("继电器%1合").arg(relay);
    const QString openCaption = QStringLiteral("继电器%1分").arg(relay);
    std::uint8_t addr = 0;
    if (!M1().address(&addr) || refuseOnClosedPort(*this))
        return;
    QPointer<SafetyMonitorPanel> guard(this);
    const RelaySwitchResult r = runRelaySwitch([this](const Exchange &ex) { return exchange(ex); }, addr,
                                               std::uint16_t(relay == 1 ? 0x0130 : 0x0131),
                                               button->text() == closeCaption);
    if (!guard || closing())
        return;
    if (r.confirmed) {
        // The first 8 reply bytes are appended to the dump that aa carries across range writes and
        // relay switches.
        aa += hexDump(r.reply.bytes.left(8), DumpBlank::Before);
        // The caption shows what the module confirmed.
        button->setText(button->text() == closeCaption ? openCaption : closeCaption);
    } else {
        aa = kRelayFailed;
    }
    // The debug box shows aa in both cases, so after a failure it holds only the failure text.
    setDebugText(aa);
}

// --- calibration commands (debug mode) ---

// Each calibration runs as one command of the panel: a click while another
// command waits runs after it.

void SafetyMonitorPanel::temperatureClicked(int index)
{
    // Queued behind any command already waiting. The index selects the entry in
    // temperatureCommands.
    runCommand([this, index] { temperatureCommand(index); });
}

void SafetyMonitorPanel::temperatureCommand(int index)
{
    const TemperatureCommand &c = temperatureCommands().at(index);
    // Stops when no module address is available or the port check fails.
    const auto a = commandAddress(CommandCheck::OpenPort);
    if (!a)
        return;
    // One byte is a reply: the command stops only when none came.
    runCalibration(*this, {.frame = safetyCalibrationFrame(*a, c.command),
                           .echo = addressEcho(*a, c.echo),
                           .expected = c.replyBytes,
                           .timeoutMs = 3000,
                           .minReply = MinReply::OneByte,
                           .side = BlankSide::After});
}

void SafetyMonitorPanel::comi_Click()
{
    runCommand([this] { zeroSequenceCommand(); });
}

// Awaits 24 bytes for up to 10 seconds. The echo puts AA where the temperature commands put the
// module address.
void SafetyMonitorPanel::zeroSequenceCommand()
{
    const auto a = commandAddress(CommandCheck::OpenPort);
    if (!a)
        return;
    // Fewer than two bytes: the command stops (the echo stays). It leaves
    // no dump for the relay commands to build on.
    runCalibration(*this, {.frame = safetyCalibrationFrame(*a, 0x55),
                           .echo = addressEcho(0xAA, QStringLiteral(" 55 55 =>")),
                           .expected = 24,
                           .timeoutMs = 10000,
                           .minReply = MinReply::TwoBytes,
                           .side = BlankSide::After,
                           .keepsDump = false});
    // Later relay switches and range writes append their dumps to an empty text.
    aa.clear();
}

void SafetyMonitorPanel::comzbzj_Click()
{
    // Queued like the other calibrations. The rated calibration itself runs in
    // runAllRatedCalibrate.
    runCommand([this] { runAllRatedCalibrate(*this); });
}

} // namespace xw::threephase
