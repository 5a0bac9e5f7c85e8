/*
 * Builds and runs the test panel for an eight-channel high-frequency collector. The front holds
 * value boxes, a range box and six setting lists; a second frame holds the calibration buttons and
 * a channel selector. Each poll tick rebuilds the block list and hands it to runPoll. Value blocks
 * decode through text functions that read the range and the lists' present items, and followRanges
 * sizes the boxes from those same functions whenever the range text changes. The radio buttons
 * switch between reading (timers on, setting writes disabled) and setting mode, and a sent setting
 * write returns the panel to Option2's mode. Calibration commands run through runCommand, each
 * with its own timeout, reply rule and count rule from a static table.
 */
#include "panels/dc/dqabe1.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "bus/module1.h"
#include "panels/common/decoding.h"
#include "panels/common/portguard.h"
#include "panels/common/outofsight.h"
#include "panels/common/modulesettings.h"
#include "panels/common/numbers.h"
#include "panels/common/widestvalues.h"
#include "panels/dc/dcwidgets.h"
#include "platform/dialogs.h"

namespace xw::dc {

namespace {

// One setting list: its write button, its caption and the name used in messages, the confirmation
// question, title and echo of its write, the write timeout, and its items, each written as a code,
// "=" and a description.
struct ListSpec {
    QString name;       // object name of the button
    QString caption;
    QString listName;   // as the refusal names the list
    // Shown in the combo's edit field from the moment it is built, before any read.
    QString designText;
    // The register the write goes to; each list's poll block in pollBlocks reads back this same
    // register.
    std::uint16_t reg;
    QString question, title, echo;
    int timeoutMs;
    QStringList items;
};

// A function-local static built once on first use. Callers index it only from 1 to 6, with the
// same number that Combo, settingBox and the button array use.
const QList<ListSpec> &listSpecs()
{
    static const QList<ListSpec> specs = {
        {}, // lists are numbered from 1
        {QStringLiteral("Command13"), QStringLiteral("写入"), QStringLiteral("FFT计算滤波"),
         QStringLiteral("FFT计算滤波设置"), 0x00E8, QStringLiteral("你确定要更改FFT滤波设置吗？按ENTER确认"),
         QStringLiteral("更改FFT滤波设置"), QStringLiteral(" 00 E8 =>"), 13000,
         {QStringLiteral("2=10Hz 高通(默认)"), QStringLiteral("0=不滤波"), QStringLiteral("1=5Hz 高通"),
          QStringLiteral("3=20Hz 高通"), QStringLiteral("4=40Hz 高通"), QStringLiteral("5=100Hz 高通"),
          QStringLiteral("6=200Hz 高通"), QStringLiteral("7=500Hz 高通"), QStringLiteral("8=1kHz 高通"),
          QStringLiteral("9=2kHz 高通"), QStringLiteral("10=5kHz 高通"), QStringLiteral("11=10kHz 高通"),
          QStringLiteral("12=20kHz 高通"), QStringLiteral("13=30kHz 高通"), QStringLiteral("14=15Hz~35Hz 带通"),
          QStringLiteral("15=40Hz~60Hz 带通"), QStringLiteral("16=50Hz~70Hz 带通"),
          QStringLiteral("17=1650Hz~1750Hz 带通"), QStringLiteral("18=1950Hz~2050Hz 带通"),
          QStringLiteral("19=2250Hz~2350Hz 带通"), QStringLiteral("20=2550Hz~2650Hz 带通")}},
        {QStringLiteral("Command14"), QStringLiteral("更改"), QStringLiteral("更新时间设置"), QStringLiteral("正常时间"),
         0x00E9, QStringLiteral("你确定要更新时间设置吗？按ENTER确认"), QStringLiteral("更新时间设置"),
         QStringLiteral(" 00 E9 =>"), 13000,
         {QStringLiteral("0=正常时间"), QStringLiteral("1=时间减半"), QStringLiteral("2=四分之一时间")}},
        {QStringLiteral("Command15"), QStringLiteral("更改"), QStringLiteral("脉宽,周期单位"), QStringLiteral("单位"),
         0x00EA, QStringLiteral("你确定要更新脉宽,周期单位吗？按ENTER确认"), QStringLiteral("更新脉宽,周期单位"),
         QStringLiteral(" 00 EA=>"), 13000,
         {QStringLiteral("0=0.1us"), QStringLiteral("1=1us"), QStringLiteral("2=10us"), QStringLiteral("3=100us"),
          QStringLiteral("4=1000us")}},
        {QStringLiteral("Command16"), QStringLiteral("更改"), QStringLiteral("频率分辨率设置"), QStringLiteral("分辨率"),
         0x00EB, QStringLiteral("你确定要更新频率分辨率吗？按ENTER确认"), QStringLiteral("更新频率分辨率"),
         QStringLiteral(" 00 EB=>"), 13000,
         {QStringLiteral("0=0.01Hz"), QStringLiteral("1=0.1Hz"), QStringLiteral("2=1Hz"), QStringLiteral("3=10Hz")}},
        {QStringLiteral("Command17"), QStringLiteral("更改"), QStringLiteral("滤波器设置"), QStringLiteral("滤波器"),
         0x00ED, QStringLiteral("你确定要更新滤波器设置吗？按ENTER确认"), QStringLiteral("更新滤波器设置"),
         QStringLiteral(" 00 ED=>"), 13000,
         {QStringLiteral("0=不滤波"), QStringLiteral("1=5Hz高通滤波"), QStringLiteral("2=10Hz高通滤波")}},
        {QStringLiteral("Command4"), QStringLiteral("更改"), QStringLiteral("更新采样率设置"), QStringLiteral("1ksps"),
         0x00EF, QStringLiteral("你确定要更新采样率吗？按ENTER确认"), QStringLiteral("更新采样率"),
         QStringLiteral(" 00 EF =>"), 20000,
         {QStringLiteral("0=100sps"), QStringLiteral("1=500sps"), QStringLiteral("2=1ksps"), QStringLiteral("3=2ksps"),
          QStringLiteral("4=4ksps"), QStringLiteral("5=5ksps"), QStringLiteral("6=10ksps"), QStringLiteral("7=20ksps"),
          QStringLiteral("8=40ksps"), QStringLiteral("9=50ksps"), QStringLiteral("10=100ksps"),
          QStringLiteral("11=150ksps")}},
    };
    return specs;
}

// The frequency and period scales by the list's present text (exactly an item).
const double kFrequencyScale[] = {0.01, 0.1, 1, 10};
// kPeriodScale follows list 3's item codes 0 to 4 and kFrequencyScale follows list 4's codes 0 to
// 3, so an item code indexes its scale directly; for example, a raw 1234 at list 4 code 1 scales
// to 123.4.
const double kPeriodScale[] = {0.1, 1, 10, 100, 1000};

// Matches the box's text against the list's item texts. Any other text, such as a partly typed
// one, gives nullopt, and firstBlockTexts then leaves that row's boxes unwritten.
std::optional<int> exactItem(const SettingBox *box)
{
    for (const SettingItem &i : box->list().items)
        if (i.text == box->text())
            return i.code;
    return std::nullopt;
}

// Register i of the data bytes, its top bit cleared.
double magnitude(const QByteArray &d, int i)
{
    return double(unsignedWord(std::uint8_t(d.at(2 * i)), std::uint8_t(d.at(2 * i + 1))));
}

// Texts of the first block (56 registers from 0): the readings, peak-to-peak,
// duty and peak values scaled by the range; the frequencies and periods by the
// scales of the lists' items (none while a list holds no item).
QMap<int, QString> firstBlockTexts(const QByteArray &d, double range, std::optional<int> frequency,
                                   std::optional<int> period)
{
    QMap<int, QString> out;
    // Register map of the 56-register block: 0–7 to boxes 0–7, 0x08–0x0F to the peak boxes 72–79,
    // 0x18–0x1F to the frequency boxes 8–15, 0x28–0x2F to the peak-to-peak boxes 24–31, and
    // 0x30–0x37 to the period boxes 32–39.
    for (int n = 0; n < 8; ++n) {
        // A negative reading uses the magnitude signedWord gives, and a positive one uses the raw
        // word with its top bit cleared; with range 250, a raw 10000 gives 10000 × 250 / 10000 =
        // 250 before formatting.
        const SignedValue v = signedWord(std::uint8_t(d.at(2 * n)), std::uint8_t(d.at(2 * n + 1)));
        const double mag = v.negative() ? double(v.magnitude) : magnitude(d, n);
        out.insert(n, v.sign + fixed4(mag * range / 10000));
        // Without an exact item in list 4, the frequency boxes are not written and keep their last
        // texts; the period boxes behave the same with list 3.
        if (frequency)
            out.insert(8 + n, numberText(magnitude(d, 0x18 + n) * kFrequencyScale[*frequency]));
        if (period)
            out.insert(32 + n, numberText(magnitude(d, 0x30 + n) * kPeriodScale[*period]));
        out.insert(24 + n, numberText(magnitude(d, 0x28 + n) * range / 10000));
        out.insert(72 + n, numberText(magnitude(d, 0x08 + n) * range / 10000));
    }
    return out;
}

} // namespace

// Parses a channel number from 1 to 8 out of the box text. When the text is not a number or is out
// of range, it tells the user in an information dialog and returns nullopt.
std::optional<int> highFrequencyChannel(const QString &text, QWidget *parent)
{
    const auto v = strictNumber(text);
    if (!v) {
        showMessage(channelNotNumberText(1, 8), QStringLiteral("提示"), Dialogs::Icon::Information,
                    Dialogs::Buttons::Ok, parent);
        return std::nullopt;
    }
    // So 0.5 becomes 1 and is accepted, 8.4 becomes 8, and 8.5 becomes 9 and is refused.
    const double n = std::floor(*v + 0.5); // halves go up
    if (n < 1 || n > 8) {
        showMessage(channelRangeText(1, 8), QStringLiteral("提示"), Dialogs::Icon::Information, Dialogs::Buttons::Ok,
                    parent);
        return std::nullopt;
    }
    return int(n);
}

Dqabe1::Dqabe1(QWidget *parent) : PanelBase(QStringLiteral("DQABE1"), parent)
{
    setWindowTitle(QStringLiteral("XW-QABE2/QABE1/QABE3 8路高频采集器产品测试－Tarvex"));
    auto *sight = new OutOfSight(this);
    // Both frames are filled by the builders before formLoad runs.
    Frame4 = sight->frontFrame();
    auto *fl = new QVBoxLayout(Frame4);
    fl->addWidget(buildFront());
    buildBehind(sight->behindFrame());

    formLoad();
    // The calibration buttons start disabled; Option1_Click enables them.
    setEnabled({comi, Comv, Comfzjz, Command7, Command10}, false);
    // Replaces the "250" that buildFront put into the range box.
    Text1->setText(QString::number(M1().Voltage));
    for (int l = 1; l <= 6; ++l) {
        const ListSpec &s = listSpecs().at(l);
        // Needs the combos that buildFront created; settingBox, Combo and listSpecs share the
        // index l.
        settingBox[l] = new SettingBox(Combo[l], SettingList::prefixed(s.listName, s.items));
    }
    // The value boxes are as wide as the widest values the range gives, the
    // frequencies and periods at every scale their own lists offer.
    followRanges(this, {Text1}, [this] {
        // widestBlockTexts covers the poll's value blocks only at the lists' present items, and
        // leaves out the frequency or period boxes while a list holds no exact item; addScaled
        // below adds every scale.
        QMap<int, QStringList> widest = widestBlockTexts(pollBlocks());
        const double range = numericValue(Text1->text());
        // The widest texts of the eight boxes from `first` on, at the given
        // frequency or period scale (the other left out).
        const auto addScaled = [&](int first, std::optional<int> frequency, std::optional<int> period) {
            // Feeds the 56-register first block through widestDecoded and keeps only boxes first
            // to first + 7, so each call adds one scale of one row.
            addWidest(widest, widestDecoded(56, [&](const QByteArray &d) {
                          const QMap<int, QString> texts = firstBlockTexts(d, range, frequency, period);
                          QMap<int, QString> out;
                          for (int n = first; n < first + 8; ++n)
                              out.insert(n, texts.value(n));
                          return out;
                      }));
        };
        // Boxes 8–15 are sized for all four frequency scales and boxes 32–39 for all five period
        // scales, because only Text1 triggers a resize and changing a list does not.
        for (int scale = 0; scale < int(std::size(kFrequencyScale)); ++scale)
            addScaled(8, scale, std::nullopt);
        for (int scale = 0; scale < int(std::size(kPeriodScale)); ++scale)
            addScaled(32, std::nullopt, scale);
        // Text3 is indexed by box number, as valueFrame filled it.
        sizeBlockBoxes(Text3, widest);
    });
    sight->fit();
}

QWidget *Dqabe1::buildFront()
{
    auto *host = new QWidget;
    auto *v = new QVBoxLayout(host);
    v->setContentsMargins(0, 0, 0, 0);

    // Boxes 0–47 in eight columns, one quantity per row: the eight channel readings, then eight
    // each of frequency, pulse width, peak-to-peak, period and duty.
    QStringList labels = numberedLabels(QString(), 8, QStringLiteral("路:"));
    for (const QString &q : {QStringLiteral("频率"), QStringLiteral("脉宽"), QStringLiteral("峰峰"),
                             QStringLiteral("周期"), QStringLiteral("占空比")})
        labels += numberedLabels(q, 8, QStringLiteral(":"));
    v->addWidget(valueFrame(QString(), labels, 0, 8, Text3, QStringLiteral("FrameValues")));

    auto *mid = new QHBoxLayout;
    // Boxes 48–63 (DC then AC per channel) and boxes 64–71 (FFT RMS), four pairs per row; the
    // 0x0110 and 0x0108 poll blocks write these indices.
    mid->addWidget(valueFrame(QStringLiteral("直流交流"),
                              numberedLabels(QStringLiteral("直流"), 8, QStringLiteral(":"))
                                  + numberedLabels(QStringLiteral("交流"), 8, QStringLiteral(":")),
                              48, 4, Text3));
    QGroupBox *fft = valueFrame(QStringLiteral("FFT计算滤波"), numberedLabels(QStringLiteral("有效值"), 8, QStringLiteral(":")),
                                64, 4, Text3);
    mid->addWidget(fft);
    v->addLayout(mid);
    // Boxes 72–79, written from registers 0x08–0x0F of the first block.
    v->addWidget(valueFrame(QStringLiteral("峰值"), numberedLabels(QStringLiteral("峰值"), 8, QStringLiteral(":")), 72, 8,
                            Text3));

    auto *rangeRow = new QHBoxLayout;
    // The range that every range-scaled text reads at each decode; followRanges resizes the boxes
    // when it changes.
    Text1 = named(new QLineEdit(QStringLiteral("250")), QStringLiteral("Text1"));
    sizeToText(Text1, widest::range);
    rangeRow->addWidget(plainLabel(QStringLiteral("量程值:")));
    rangeRow->addWidget(Text1);
    rangeRow->addWidget(plainLabel(QStringLiteral("V/A")));
    rangeRow->addWidget(plainLabel(QStringLiteral("请在文本框中输入实际量程(量程值详见产品标签)")));
    rangeRow->addStretch(1);
    v->addLayout(rangeRow);

    // Setting lists: Combo1 in the FFT frame, the others in a row.
    auto *settings = new QGridLayout;
    // List 1 has no label here, because it sits in the FFT frame.
    const QStringList labelsOf = {QString(), QString(), QStringLiteral("更新时间设置"), QStringLiteral("脉宽,周期单位"),
                                  QStringLiteral("频率分辨率设置"), QStringLiteral("滤波器设置"),
                                  QStringLiteral("更新采样率设置")};
    // Pointers to the button members, so the loop can create each button and store it; index 0 is
    // unused, as in listSpecs.
    QPushButton **buttons[] = {nullptr, &Command13, &Command14, &Command15, &Command16, &Command17, &Command4};
    int row = 0;
    for (int l = 1; l <= 6; ++l) {
        const ListSpec &s = listSpecs().at(l);
        auto *c = named(new QComboBox, QStringLiteral("Combo%1").arg(l));
        c->setEditable(true);
        c->setMinimumContentsLength(12);
        c->setEditText(s.designText);
        Combo[l] = c;
        *buttons[l] = named(new QPushButton(s.caption), s.name);
        // l is captured by value, so each button writes its own list.
        connect(*buttons[l], &QPushButton::clicked, this, [this, l] { settingWrite(l); });
        // List 1's combo opens a new row in the FFT frame and spans grid columns 0–5; rowCount() −
        // 1 then puts the button on that same row, in the last two of the eight columns used by
        // four label-box pairs.
        if (l == 1) {
            auto *fftLayout = qobject_cast<QGridLayout *>(fft->layout());
            fftLayout->addWidget(c, fftLayout->rowCount(), 0, 1, 6);
            fftLayout->addWidget(*buttons[l], fftLayout->rowCount() - 1, 6, 1, 2);
            continue;
        }
        settings->addWidget(plainLabel(labelsOf[l]), row, 0);
        settings->addWidget(c, row, 1);
        settings->addWidget(*buttons[l], row, 2);
        ++row;
    }

    auto *port = named(new QGroupBox(QStringLiteral("通讯")), QStringLiteral("FramePort"));
    auto *pl = new QVBoxLayout(port);
    Option4 = named(new QRadioButton(QStringLiteral("开始读数,停止设置")), QStringLiteral("Option4"));
    Option3 = named(new QRadioButton(QStringLiteral("停止读数,更改设置")), QStringLiteral("Option3"));
    Command5 = named(new QPushButton(kPortCloseCaption), QStringLiteral("Command5"));
    pl->addWidget(Option4);
    pl->addWidget(Option3);
    pl->addWidget(Command5);
    // Only the button turning on acts, so one mode change runs one handler even though the other
    // radio emits toggled(false).
    connect(Option3, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Option3_Click();
    });
    connect(Option4, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Option4_Click();
    });
    // The PortToggle's own click connection is removed, so a click on Command5 goes through
    // Command5_Click, which runs the toggle inside runCommand.
    portToggle = new PortToggle(Command5, PortToggleVariant::ReadLock, this);
    disconnect(Command5, &QPushButton::clicked, portToggle, nullptr);
    connect(Command5, &QPushButton::clicked, this, &Dqabe1::Command5_Click);
    // Stays disabled until Option3_Click enables it.
    Command5->setEnabled(false);

    auto *bottom = new QHBoxLayout;
    bottom->addLayout(settings, 1);
    bottom->addWidget(port);
    v->addLayout(bottom);
    return host;
}

void Dqabe1::buildBehind(QWidget *host)
{
    auto *h = new QHBoxLayout(host);
    countersGroup()->setObjectName(QStringLiteral("Frame5"));

    checkoutsendtxt = named(new QLineEdit(QStringLiteral("1")), QStringLiteral("checkoutsendtxt"));
    sizeToText(checkoutsendtxt, widest::hexCommand);
    Check_Phase = named(new QCheckBox(QStringLiteral("相位与额定手动")), QStringLiteral("Check_Phase"));

    auto *grid = new QGridLayout;
    grid->addWidget(plainLabel(QStringLiteral("调试命令发送框:")), 0, 0);
    grid->addWidget(checkoutsendtxt, 0, 1);
    grid->addWidget(Check_Phase, 0, 2);
    int i = 0;
    // Each button is stored through its member pointer and captures its own Calibration by value;
    // buttons fill three per row from grid row 1.
    for (const CalibrationButton &c : calibrationButtons()) {
        auto *b = named(new QPushButton(c.caption), c.name);
        this->*c.button = b;
        connect(b, &QPushButton::clicked, this, [this, command = c.command] { calibrate(command); });
        grid->addWidget(b, 1 + i / 3, i % 3);
        ++i;
    }
    Comv->setEnabled(false);
    debugLayout()->insertLayout(0, grid);
    // The stopwatch and the poll period lie in the debug frame here.
    debugLayout()->addWidget(stopwatchGroup());

    // The selector is given checkoutsendtxt, the same box that the channel calibrations read their
    // channel number from.
    channelSelector = new ChannelSelector(ChannelLayout::EightV, checkoutsendtxt, host);
    FraOrder = channelSelector->frame();
    h->addWidget(commonsColumn());
    h->addWidget(FraOrder);
}

// --- modes ---

void Dqabe1::setEnabled(std::initializer_list<QWidget *> widgets, bool on)
{
    // Null entries are skipped, so a list may name a control that has not been created.
    for (QWidget *w : widgets)
        if (w)
            w->setEnabled(on);
}

void Dqabe1::Option2_Click()
{
    // Both timers on, and the calibration controls, channel selector and port button disabled.
    Timer1->setEnabled(true);
    Timer2->setEnabled(true);
    deselect(Option3);
    setEnabled({Comv, comi, Command5, Comfzjz, comzbzj, Command7, ComPhaseAngle, FraOrder, Command10}, false);
}

void Dqabe1::Option4_Click()
{
    // Both timers on, and the port button and all six setting write buttons disabled.
    Timer1->setEnabled(true);
    Timer2->setEnabled(true);
    deselect(Option3);
    setEnabled({Command5, Command4, Command13, Command14, Command15, Command16, Command17}, false);
}

void Dqabe1::Option1_Click()
{
    // Both timers off, and the calibration controls, channel selector and port button enabled; the
    // setting write buttons keep their state.
    Timer1->setEnabled(false);
    Timer2->setEnabled(false);
    setEnabled({Comv, comi, ComPhaseAngle, Comfzjz, comzbzj, Command7, Command5, FraOrder, Command10}, true);
}

void Dqabe1::Option3_Click()
{
    // Both timers off, Option1 and Option2 cleared, and the port button and the six setting write
    // buttons enabled.
    Timer1->setEnabled(false);
    Timer2->setEnabled(false);
    deselect(Option1);
    deselect(Option2);
    setEnabled({Command5, Command4, Command13, Command14, Command15, Command16, Command17}, true);
}

void Dqabe1::Command5_Click()
{
    // The toggle's click runs inside runCommand, like the setting writes and the calibrations.
    runCommand([this] {
        if (portToggle)
            portToggle->click();
    });
}

// --- the poll ---

QList<PollBlock> Dqabe1::pollBlocks()
{
    // Rebuilt on every tick and every sizing run; the order of add calls below is the order of
    // requests on the bus.
    QList<PollBlock> blocks;
    const auto add = [&](std::uint16_t start, std::uint16_t count, int timeoutMs,
                         std::function<void(const QByteArray &)> decode) {
        PollBlock b;
        b.start = start;
        b.count = count;
        b.timeoutMs = timeoutMs;
        // Each block after the first waits 50 ms before its request.
        b.pauseBeforeMs = blocks.isEmpty() ? 0 : 50;
        b.decode = std::move(decode);
        blocks.append(b);
    };
    // Decoder of a one-register list read, whose code is the word with its top bit cleared. List 1
    // shows the bare number, lists 2 to 6 show the matching item text (list 2 only its name part),
    // and an unknown code leaves the text alone.
    const auto listRead = [this](int l) {
        return [this, l](const QByteArray &d) {
            const int code = word(d, 0) & 0x7FFF;
            SettingBox *box = settingBox[l];
            if (l == 1) {
                box->showRead(code, numberText(code));
                return;
            }
            const QString item = box->list().textOf(code);
            if (item.isEmpty())
                return; // a code outside the list leaves its text
            box->showRead(code, l == 2 ? settingItemName(item) : item);
        };
    };
    // Reads Text1 when a decoder runs, not when the blocks are built.
    const auto range = [this] { return numericValue(Text1->text()); };

    // Lists 3, 5, 4 and 6 are read before the value blocks, so this tick's reads of lists 3 and 4
    // come before the first block uses their items.
    add(0x00EA, 1, 2000, listRead(3));
    add(0x00ED, 1, 2000, listRead(5));
    add(0x00EB, 1, 2000, listRead(4));
    add(0x00EF, 1, 2000, listRead(6));
    // Blocks of value boxes.
    const auto values = [&](std::uint16_t start, std::uint16_t count, int timeoutMs,
                            std::function<QMap<int, QString>(const QByteArray &)> texts) {
        // A value block gets no decode here; showTexts builds it from the texts function, the same
        // function that widestBlockTexts sizes from.
        add(start, count, timeoutMs, {});
        showTexts(blocks.last(), Text3, std::move(texts));
    };
    values(0x0000, 56, 3000, [this](const QByteArray &d) {
        return firstBlockTexts(d, numericValue(Text1->text()), exactItem(settingBox[4]), exactItem(settingBox[3]));
    });
    // Duty boxes 40–47: the raw magnitude divided by 100, so a raw 5000 gives 50.
    values(0x0040, 8, 3000, [](const QByteArray &d) {
        QMap<int, QString> out;
        for (int n = 0; n < 8; ++n)
            out.insert(40 + n, numberText(magnitude(d, n) / 100));
        return out;
    });
    // Boxes 16–23 from eight 32-bit values of two registers each (bytes 4n to 4n + 3); a raw 12345
    // gives 1234.5 before fixed4 formats it.
    values(0x0068, 16, 3000, [](const QByteArray &d) {
        QMap<int, QString> out;
        for (int n = 0; n < 8; ++n) {
            const std::uint32_t v = value32(std::uint8_t(d.at(4 * n)), std::uint8_t(d.at(4 * n + 1)),
                                            std::uint8_t(d.at(4 * n + 2)), std::uint8_t(d.at(4 * n + 3)));
            out.insert(16 + n, fixed4(v / 10.0));
        }
        return out;
    });
    // [=] copies the range lambda, which still reads Text1 through this at decode time.
    values(0x0110, 16, 2000, [=](const QByteArray &d) {
        QMap<int, QString> out;
        for (int n = 0; n < 16; ++n)
            out.insert(48 + n, numberText(magnitude(d, n) * range() / 10000));
        return out;
    });
    values(0x0108, 8, 2000, [=](const QByteArray &d) {
        QMap<int, QString> out;
        for (int n = 0; n < 8; ++n)
            out.insert(64 + n, numberText(magnitude(d, n) * range() / 10000));
        return out;
    });
    // Lists 1 and 2 are read after all the value blocks.
    add(0x00E8, 1, 2000, listRead(1));
    add(0x00E9, 1, 2000, listRead(2));
    return blocks;
}

void Dqabe1::Timer1_Timer()
{
    // The overload without polling takes Timer1's state now; good and failed exchanges are counted
    // in LabTX and LabErr with the default error text.
    runPoll(*this, pollBlocks(), LabTX, LabErr);
}

// --- setting writes ---

void Dqabe1::settingWrite(int list)
{
    // Runs inside runCommand; the ListSpec supplies the register, texts and timeout of the write.
    runCommand([this, list] {
        const ListSpec &s = listSpecs().at(list);
        // Fewer than two bytes: the echo stays alone.
        const SettingWrite w{.reg = s.reg,
                             .question = s.question,
                             .title = s.title,
                             .echo = s.echo,
                             .timeoutMs = s.timeoutMs,
                             .minReply = MinReply::TwoBytes,
                             .side = BlankSide::Before,
                             .count = CountRule::Add};
        // Only a write that was sent, with the panel still open, returns to Option2's mode.
        // setChecked on an already checked button changes nothing, so Option2_Click is called
        // directly in that case.
        if (runSettingWrite(*this, w, *settingBox[list]) == SettingWriteOutcome::Sent && !closing()) {
            if (Option2->isChecked())
                Option2_Click();
            else
                Option2->setChecked(true);
            deselect(Option3);
        }
    });
}

// --- calibration ---

void Dqabe1::calibrate(const Calibration &c)
{
    // Commands marked confirm ask ratedConfirm first, and a refusal sends nothing.
    if (c.confirm && !ratedConfirm(this))
        return;
    if (c.channel && c.command == 0x32) {
        // This command takes the box's text trimmed and cut to two characters.
        checkoutsendtxt->setText(checkoutsendtxt->text().trimmed().left(2));
    }
    // Taken after the 0x32 trim; the same text is parsed for the channel and echoed in the debug
    // text.
    const QString boxText = checkoutsendtxt->text();
    std::uint8_t second = c.second;
    // Channel commands replace the table's second byte with the channel number from 1 to 8.
    if (c.channel) {
        const auto channel = highFrequencyChannel(boxText.trimmed(), this);
        if (!channel)
            return;
        second = std::uint8_t(*channel);
    }
    // c, second and boxText are captured by value, so the lambda does not depend on calibrate's
    // locals.
    runCommand([this, c, second, boxText] {
        std::uint8_t a = 0;
        // Nothing is sent without a module address or when refuseOnClosedPort refuses.
        if (!M1().address(&a) || refuseOnClosedPort(*this))
            return;
        // The frame's last two bytes come from calibrationTrailer, read with at(0) and at(1).
        const QByteArray t = calibrationTrailer();
        // Channel commands echo the typed box text and " >= " after the table's echo; the others
        // echo the table text alone.
        const Reply reply = runCalibration(
            *this, {.frame = calibrationFrame(a, c.command, second, std::uint8_t(t.at(0)), std::uint8_t(t.at(1))),
                    .echo = addressEcho(a, c.channel ? c.echo + boxText + QStringLiteral(" >= ") : c.echo),
                    .expected = 8,
                    .timeoutMs = c.timeoutMs,
                    .minReply = c.minReply,
                    .dumpLength = 8,
                    .side = c.side,
                    .count = c.count});
        // A cancelled reply or a closing panel ends here, before the empty mark.
        if (closing() || reply.status == ReplyStatus::Cancelled)
            return;
        // Commands with emptyMark append " 空" to the debug text when the reply is not good.
        if (c.emptyMark && !reply.good())
            appendDebug(QStringLiteral(" 空"));
    });
}

// A static table linking each button member pointer, object name and caption to its Calibration.
// buildBehind makes one button per entry in this order; only entries with channel set take their
// second byte from checkoutsendtxt, and 0x32 is the one command whose box text calibrate trims.
const QList<Dqabe1::CalibrationButton> &Dqabe1::calibrationButtons()
{
    // Each command's own limit, minimum reply, dump side and count rule.
    static const QList<CalibrationButton> list = {
        {&Dqabe1::comi, QStringLiteral("comi"), QStringLiteral("直流零点校准"),
         {.command = 0x30, .second = 0x0A, .timeoutMs = 5000, .echo = QStringLiteral("CE 30 0A =>"),
          .minReply = MinReply::TwoBytes, .side = BlankSide::After, .count = CountRule::Set}},
        {&Dqabe1::Comv, QStringLiteral("Comv"), QStringLiteral("交流零点校准"),
         {.command = 0x30, .second = 0x1A, .timeoutMs = 13000, .echo = QStringLiteral(" CE 30 1A =>"),
          .minReply = MinReply::TwoBytes, .side = BlankSide::After, .count = CountRule::Set}},
        {&Dqabe1::comzbzj, QStringLiteral("comzbzj"), QStringLiteral("额定值校正"),
         {.command = 0x31, .second = 0x1A, .confirm = true, .timeoutMs = 1000, .echo = QStringLiteral("CE 31 1A =>"),
          .minReply = MinReply::TwoBytes, .side = BlankSide::Before, .count = CountRule::Add, .emptyMark = true}},
        {&Dqabe1::Command10, QStringLiteral("Command10"), QStringLiteral("直流平均额定校正"),
         {.command = 0x33, .second = 0x1A, .confirm = true, .timeoutMs = 1000, .echo = QStringLiteral(" CE 33 1A =>"),
          .minReply = MinReply::TwoBytes, .side = BlankSide::Before, .count = CountRule::Add, .emptyMark = true}},
        {&Dqabe1::Comfzjz, QStringLiteral("Comfzjz"), QStringLiteral("单路有效值与平均值校正"),
         {.command = 0x32, .channel = true, .timeoutMs = 1000, .echo = QStringLiteral(" CE 32 "),
          .minReply = MinReply::OneByte, .side = BlankSide::Before, .count = CountRule::Add, .emptyMark = true}},
        {&Dqabe1::Command7, QStringLiteral("Command7"), QStringLiteral("单路平均值校正"),
         {.command = 0x34, .channel = true, .timeoutMs = 500, .echo = QStringLiteral(" CE 34 "),
          .minReply = MinReply::TwoBytes, .side = BlankSide::After, .count = CountRule::Set, .emptyMark = true}},
        {&Dqabe1::ComPhaseAngle, QStringLiteral("ComPhaseAngle"), QStringLiteral("单路有效值校正"),
         {.command = 0x36, .channel = true, .timeoutMs = 500, .echo = QStringLiteral(" CE 36 "),
          .minReply = MinReply::TwoBytes, .side = BlankSide::After, .count = CountRule::Set, .emptyMark = true}},
    };
    return list;
}

} // namespace xw::dc
