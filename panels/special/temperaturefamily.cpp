/*
 * Shared helpers for the temperature modules. They turn request frames and replies into echo and
 * dump text, build exact-length exchanges, pull registers out of reply bytes, and decode them into
 * temperature, resistance and compensation text, mapping reserved raw values to fault words. Fixed
 * sensor-type lists feed both the accepted-forms text and the refusal text. SpeedSetting owns the
 * speed group box and reads or writes its single register through the panel's exchange, reporting
 * the outcome in Lab_speed.
 */
#include "panels/special/temperaturefamily.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/formwidgets.h"
#include "panels/common/numbers.h"
#include "panels/common/panelbase.h"
#include "panels/common/portguard.h"

namespace xw::temperature {

// --- echo and dump ---

QString requestEcho(const QString &prefix, const QByteArray &frame, bool finalBlank)
{
    // Byte 0 is printed in hex; bytes 1 to 4 are printed in decimal after two spaces, so 0x12
    // shows as "18"; later bytes are printed in hex after one space.
    QString out = prefix;
    for (int i = 0; i < frame.size(); ++i) {
        const auto b = std::uint8_t(frame.at(i));
        if (i == 0)
            out += hexText(b);
        else if (i <= 4)
            out += QStringLiteral("  ") + QString::number(b);
        else
            out += QLatin1Char(' ') + hexText(b);
    }
    if (finalBlank)
        out += QLatin1Char(' ');
    return out;
}

QString replyDump(const QByteArray &reply, int n)
{
    // A negative n dumps the whole reply; otherwise only the first n bytes are dumped.
    return hexDump(n < 0 ? reply : reply.left(n), DumpBlank::After);
}

Exchange exactReply(const QByteArray &request, int n, int timeoutMs)
{
    Exchange ex = Exchange::exact(request, n, timeoutMs);
    ex.collectUntilQuiet = true;
    return ex;
}

RegisterBytes replyRegister(const QByteArray &reply, int r)
{
    // Register r starts after the 3-byte header, so r = 2 reads bytes 7 and 8. A reply too short
    // for it leaves out at its defaults.
    const int at = 3 + 2 * r;
    RegisterBytes out;
    if (at + 1 < reply.size()) {
        out.hi = std::uint8_t(reply.at(at));
        out.lo = std::uint8_t(reply.at(at + 1));
    }
    return out;
}

// --- decodings ---

QString twosComplementTemperature(RegisterBytes r)
{
    const int raw = r.word();
    // 0x7FFF is reserved for a broken wire. With the top bit set the value is negative with
    // magnitude 65536 - raw: 0xFFF6 = 65526 gives 10 tenths, i.e. "-" and 1.0.
    if (raw == 0x7FFF)
        return kBrokenWire;
    if (r.hi >= 0x80)
        return QStringLiteral("-") + fixed4((65536 - raw) / 10.0);
    return QStringLiteral("+") + fixed4(raw / 10.0);
}

QString signedColdJunction(RegisterBytes r)
{
    const int raw = r.word();
    if (r.hi >= 0x80)
        return QStringLiteral("-") + fixed4((65536 - raw) / 10.0);
    // Positive values go through numberText here, while negative ones use fixed4 as above.
    return QStringLiteral("+") + numberText(raw / 10.0);
}

QString signMagnitudeTemperature(RegisterBytes r)
{
    const QString sign = r.hi >= 0x80 ? QStringLiteral("-") : QStringLiteral("+");
    // Bit 15 is the sign and the low 15 bits are tenths, so 0x80 0x0A gives "-1". The fault words
    // are matched on this text: positive full scale (32767 tenths) and a sign bit over zero
    // magnitude.
    const QString text = sign + numberText(((r.hi & 0x7F) * 256 + r.lo) / 10.0);
    if (text == QLatin1String("+3276.7"))
        return kBrokenWire;
    if (text == QLatin1String("-0"))
        return kSensorFault;
    return text;
}

QString unsignedColdJunction(RegisterBytes r)
{
    // Bit 15 is dropped, so the result never carries a sign.
    return numberText(((r.hi & 0x7F) * 256 + r.lo) / 10.0);
}

QString signedResistance(RegisterBytes high, RegisterBytes low)
{
    // The two words form one signed 32-bit value in hundredths: 0x0000 and 0x2710 give 10000, i.e.
    // 100. All bits set (-1) means over range.
    const auto v = std::int32_t(std::uint32_t(high.word()) << 16 | low.word());
    if (v == -1)
        return kOverRange;
    return numberText(v / 100.0);
}

QString clearedResistance(RegisterBytes high, RegisterBytes low)
{
    // Bit 31 is cleared first, so high words 0x7FFF and 0xFFFF with low word 0xFFFF both land on
    // the broken-wire value.
    const std::uint32_t v = (std::uint32_t(high.word()) & 0x7FFF) << 16 | low.word();
    if (v == 0x7FFFFFFFu)
        return kBrokenWire;
    return numberText(v / 100.0);
}

QString compensationText(RegisterBytes r)
{
    // Signed thousandths: 0xFC18 is -1000, giving -1.
    return numberText(std::int16_t(r.word()) / 1000.0);
}

// --- setting lists ---

const SettingList &thermocoupleTypes()
{
    // Built once on first use: codes 0 to 8 follow the letters B, C, E, J, K, N, R, S, T in order.
    static const SettingList list = [] {
        QList<SettingItem> items;
        const QString letters = QStringLiteral("BCEJKNRST");
        for (int code = 0; code < letters.size(); ++code)
            items.append({code, QString(letters.at(code))});
        return SettingList{QString(), items, false};
    }();
    return list;
}

const SettingList &rtdTypes()
{
    static const SettingList list = [] {
        // Codes 0 to 2 have captions plus digit aliases. Codes 3 to 8 have blank captions and only
        // the letters J to T as aliases.
        QList<SettingItem> items{{0, QStringLiteral("PT100"), {QStringLiteral("0")}},
                                 {1, QStringLiteral("Cu100"), {QStringLiteral("1")}},
                                 {2, QStringLiteral("Cu50"), {QStringLiteral("2")}}};
        const QString letters = QStringLiteral("JKNRST");
        for (int i = 0; i < letters.size(); ++i)
            items.append({3 + i, QStringLiteral("  "), {QString(letters.at(i))}});
        return SettingList{QString(), items, false};
    }();
    return list;
}

QByteArray sensorTypesWriteFrame(std::uint8_t address, const std::array<std::uint8_t, kChannels> &codes)
{
    QList<std::uint16_t> values;
    // One register per channel, in array order, sent as a single write-multiple frame starting at
    // kSensorTypeBlock.
    for (const std::uint8_t c : codes)
        values.append(c);
    return writeMultipleFrame(address, kSensorTypeBlock, values);
}

QString acceptedTypesText(const SettingList &list)
{
    QStringList forms;
    // Blank captions are skipped, while aliases are always listed. rtdTypes() yields
    // "PT100/0/Cu100/1/Cu50/2/J/K/N/R/S/T".
    for (const SettingItem &item : list.items) {
        if (!item.text.trimmed().isEmpty())
            forms.append(item.text.trimmed());
        for (const QString &alias : item.aliases)
            forms.append(alias);
    }
    return forms.join(QLatin1Char('/'));
}

QString unknownTypeText(int channel, const QString &text, const SettingList &list)
{
    return QStringLiteral("第%1路传感器类型“%2”无法识别，应为%3之一，未发送设置命令！")
        .arg(channel)
        .arg(text, acceptedTypesText(list));
}

// --- counters ---

QLabel *addErrorTypeRow(QWidget *counters)
{
    QLabel *label = named(plainLabel(QStringLiteral("0")), QStringLiteral("Laberr_type"));
    // The row is added only under a QGridLayout, placed below the last row with the value spanning
    // two columns. Otherwise the label is returned without being placed.
    if (auto *grid = qobject_cast<QGridLayout *>(counters->layout())) {
        const int row = grid->rowCount();
        grid->addWidget(plainLabel(QStringLiteral("错误类型:")), row, 0);
        grid->addWidget(label, row, 1, 1, 2);
    }
    return label;
}

// --- sampling speed ---

SpeedSetting::SpeedSetting(const QStringList &captions, const QString &statusText, QWidget *parent)
    : QObject(parent)
{
    m_frame = new QGroupBox(QStringLiteral("采样速度"), parent);
    m_frame->setObjectName(QStringLiteral("FrameSpeed"));
    auto *grid = new QGridLayout(m_frame);
    auto *group = new QButtonGroup(this);
    // Button ids 0 to 3 are the speed codes; the buttons sit two per row in the first two rows.
    for (int i = 0; i < 4; ++i) {
        Opt_spd[i] = new QRadioButton(captions.value(i), m_frame);
        Opt_spd[i]->setObjectName(QStringLiteral("Opt_spd_%1").arg(i));
        group->addButton(Opt_spd[i], i);
        grid->addWidget(Opt_spd[i], i / 2, i % 2);
    }
    Command7 = new QPushButton(QStringLiteral("速度值读取"), m_frame);
    Command7->setObjectName(QStringLiteral("Command7"));
    Comd13 = new QPushButton(QStringLiteral("速度修改"), m_frame);
    Comd13->setObjectName(QStringLiteral("Comd13"));
    Lab_speed = new QLabel(statusText, m_frame);
    Lab_speed->setObjectName(QStringLiteral("Lab_speed"));
    Lab_speed->setTextFormat(Qt::PlainText);
    grid->addWidget(Command7, 2, 0);
    grid->addWidget(Comd13, 2, 1);
    grid->addWidget(Lab_speed, 3, 0, 1, 2);
}

int SpeedSetting::selectedCode() const
{
    for (int i = 0; i < 4; ++i) {
        if (Opt_spd[i]->isChecked())
            return i;
    }
    // With no button checked, code 0 is returned.
    return 0;
}

bool SpeedSetting::read(PanelBase &panel)
{
    panel.setDebugText(QString());
    std::uint8_t address = 0;
    Reply reply;
    // The exchange runs only when the port is not refused and an address is available. Otherwise
    // reply stays default, is not good, and the error text is shown. The request reads one
    // register and expects a 7-byte reply within 500 ms.
    if (!refuseOnClosedPort(panel) && M1().address(&address)) {
        reply = panel.exchange(exactReply(readHoldingFrame(address, kSpeedCode, 1), 7, 500));
        // On cancel or close, the method returns without touching the label.
        if (reply.status == ReplyStatus::Cancelled || panel.closing())
            return false;
    }
    if (!reply.good()) {
        Lab_speed->setText(QStringLiteral("速度读取错误"));
        return false;
    }
    Lab_speed->setText(QStringLiteral("速度读取成功"));
    // The code is taken from the low byte. A code above 3 leaves the selection as it was, yet the
    // method still returns true.
    const int code = replyRegister(reply.bytes, 0).lo;
    if (code <= 3)
        Opt_spd[code]->setChecked(true);
    return true;
}

bool SpeedSetting::write(PanelBase &panel)
{
    std::uint8_t address = 0;
    Reply reply;
    if (Bus::instance().port().portOpen() && M1().address(&address)) {
        reply = panel.exchange(
            exactReply(writeSingleFrame(address, kSpeedCode, std::uint16_t(selectedCode())), 8, 1000));
        if (reply.status == ReplyStatus::Cancelled || panel.closing())
            return false;
    } else {
        // This branch also runs when the port is open but the address is refused.
        refuseOnClosedPort(panel);
    }
    // Any failure, sent or not, shows the same error text.
    Lab_speed->setText(reply.good() ? QStringLiteral("速度修改成功") : QStringLiteral(" 速度修改出错"));
    return reply.good();
}

} // namespace xw::temperature
