/*
 * Reads and writes one-register settings, and maps the text of an editable combo box to the
 * setting code it stands for. A SettingList pairs codes with item texts. resolveSetting tries the
 * last read-back first, then an exact text or alias, then the name after a number prefix, then a
 * bare number. SettingBox holds the combo and the last value shown from a read. runSettingWrite
 * refuses unresolved text, asks any confirmation question, checks the port and sends a
 * single-register write through runCalibration.
 */
#include "panels/common/modulesettings.h"

#include <QComboBox>
#include <QRegularExpression>

#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/decoding.h"
#include "panels/common/panelbase.h"
#include "panels/common/formwidgets.h"
#include "panels/common/portguard.h"
#include "platform/dialogs.h"

namespace xw {

// ---------------------------------------------------------------------------
// Registers

QByteArray settingReadFrame(std::uint8_t address, std::uint16_t reg)
{
    return readHoldingFrame(address, reg, 1);
}

QByteArray settingWriteFrame(std::uint8_t address, std::uint16_t reg, std::uint16_t value)
{
    return writeSingleFrame(address, reg, value);
}

std::uint16_t settingValue(const QByteArray &reply)
{
    // Shorter replies give 0. Bytes 3 and 4 are the register's high and low bytes, after the
    // address, function and byte count.
    if (reply.size() < 5)
        return 0;
    return unsignedWord(std::uint8_t(reply.at(3)), std::uint8_t(reply.at(4)));
}

// ---------------------------------------------------------------------------
// Resolver

namespace {

// A leading whole number followed by "=" or blanks, then the name.
const QRegularExpression &prefixPattern()
{
    // Matches "3 = Fast" or "3 Fast", with group 1 the number and group 2 the name; "3" alone or
    // "3=" does not match.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d+)(?:\\s*=\\s*|\\s+)(\\S.*)$"));
    return re;
}

bool sameText(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

QString settingItemName(const QString &itemText)
{
    const auto m = prefixPattern().match(itemText);
    // Text without a number prefix is returned trimmed, as it is.
    return m.hasMatch() ? m.captured(2).trimmed() : itemText.trimmed();
}

bool hasCodePrefix(const SettingItem &item)
{
    const auto m = prefixPattern().match(item.text);
    // The prefix counts only when it equals the item's code: "2 = B" qualifies with code 2, but
    // not with code 5.
    return m.hasMatch() && m.captured(1).toInt() == item.code;
}

SettingList SettingList::numbered(const QString &name, const QStringList &texts, int first)
{
    SettingList list{name, {}, false};
    // Codes run on from first: texts {A, B} with first 1 give codes 1 and 2.
    for (int i = 0; i < texts.size(); ++i)
        list.items.append({first + i, texts.at(i)});
    return list;
}

SettingList SettingList::prefixed(const QString &name, const QStringList &texts)
{
    SettingList list{name, {}, false};
    for (const QString &t : texts) {
        const auto m = prefixPattern().match(t);
        // Unprefixed text uses its own trimmed number as the code, which is 0 when it is not a
        // number.
        list.items.append({m.hasMatch() ? m.captured(1).toInt() : t.trimmed().toInt(), t});
    }
    return list;
}

QStringList SettingList::texts() const
{
    QStringList out;
    for (const SettingItem &i : items)
        out.append(i.text);
    return out;
}

QString SettingList::textOf(int code) const
{
    for (const SettingItem &i : items)
        if (i.code == code)
            return i.text;
    return QString();
}

std::optional<int> resolveSetting(const SettingList &list, const QString &text,
                                  const std::optional<SettingReadBack> &lastRead)
{
    // This is compared untrimmed and exactly: while the box still shows the text a read put there,
    // that read's code wins even if the text is not in the list.
    if (lastRead && text == lastRead->text)
        return lastRead->code;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt; // never a blank item's code
    for (const SettingItem &i : list.items) {
        if (sameText(i.text, t))
            return i.code;
        for (const QString &alias : i.aliases)
            if (sameText(alias, t))
                return i.code;
    }
    // The name after the prefix is tried only after every full text and alias has failed; typing
    // "fast" then finds "1 = Fast".
    for (const SettingItem &i : list.items)
        if (sameText(settingItemName(i.text), t))
            return i.code;
    static const QRegularExpression bare(QStringLiteral("^\\d+$"));
    // A bare number resolves only to an item whose code it equals and which either shows that code
    // as its prefix or belongs to a list with anyCodeTyped set.
    if (bare.match(t).hasMatch()) {
        bool ok = false;
        // ok is false when the digits overflow an int, and then no item matches.
        const int n = t.toInt(&ok);
        for (const SettingItem &i : list.items)
            if (ok && i.code == n && (list.anyCodeTyped || hasCodePrefix(i)))
                return i.code;
    }
    return std::nullopt;
}

QString settingRefusalText(const QString &listName, const QString &text)
{
    return QStringLiteral("“%1”中的“%2”不是可选的设置项，请从列表中选择，未发送！").arg(listName, text);
}

// ---------------------------------------------------------------------------
// SettingBox

SettingBox::SettingBox(QComboBox *combo, SettingList list, bool fillItems)
    : QObject(combo), m_combo(combo), m_list(std::move(list))
{
    if (combo && fillItems) {
        // Adding items can change the current text, so the text shown before is put back
        // afterwards.
        const QString keep = combo->currentText();
        combo->addItems(m_list.texts());
        combo->setEditText(keep);
    }
}

QString SettingBox::text() const
{
    return m_combo ? m_combo->currentText() : QString();
}

void SettingBox::showRead(int code, const QString &text)
{
    // Stored before the box is set, so while the user leaves the text as the read showed it,
    // code() returns the read's code.
    m_lastRead = SettingReadBack{text, code};
    if (m_combo)
        m_combo->setEditText(text);
}

std::optional<int> SettingBox::code() const
{
    return resolveSetting(m_list, text(), m_lastRead);
}

std::optional<int> SettingBox::checkedCode(QWidget *parent) const
{
    const auto c = code();
    if (!c)
        showMessage(settingRefusalText(m_list.name, text()), kSettingRefusalTitle,
                    Dialogs::Icon::Information, Dialogs::Buttons::Ok, parent);
    return c;
}

// ---------------------------------------------------------------------------
// SettingWrite

SettingWriteOutcome runSettingWrite(PanelBase &panel, const SettingWrite &write, std::uint16_t code)
{
    std::uint8_t address = 0;
    // Without an address the write is refused here, and no message is shown by this function.
    if (!M1().address(&address))
        return SettingWriteOutcome::Refused;
    // An empty question skips confirmation; any answer other than Ok cancels before the port is
    // checked.
    if (!write.question.isEmpty()
        && showMessage(write.question, write.title, Dialogs::Icon::Warning, Dialogs::Buttons::OkCancel,
                       &panel)
            != Dialogs::Answer::Ok)
        return SettingWriteOutcome::Cancelled;
    if (refuseOnClosedPort(panel))
        return SettingWriteOutcome::PortClosed;

    // Sent only means the frame was handed to runCalibration, not that the reply was good; 8 is
    // the length of a write-single reply.
    runCalibration(panel, {.frame = settingWriteFrame(address, write.reg, code),
                           .echo = write.echo ? std::optional(addressEcho(address, *write.echo)) : std::nullopt,
                           .expected = 8,
                           .timeoutMs = write.timeoutMs,
                           .minReply = write.minReply,
                           .dumpLength = write.dumpLength,
                           .side = write.side,
                           .count = write.count});
    return SettingWriteOutcome::Sent;
}

SettingWriteOutcome runSettingWrite(PanelBase &panel, const SettingWrite &write, const SettingBox &box)
{
    // Unresolvable text shows its refusal box with the panel as parent, and nothing is sent.
    const auto code = box.checkedCode(&panel);
    if (!code)
        return SettingWriteOutcome::Refused;
    return runSettingWrite(panel, write, std::uint16_t(*code));
}

} // namespace xw
