#pragma once
// The module settings block of the DC acquisition and high-frequency modules
// (holding registers 0x00E0..0x00FF, one setting per register, read with
// function 3 and written with function 6, one register per request), the
// setting lists that show its codes, and the write of one setting.
//
// A setting list is an editable drop-down list. The poll puts a text into it
// (an item, an item's name without its code, or a bare number, as each panel
// shows its module's codes); a write sends the code that the present text
// stands for. The resolver turns a shown text back into its code:
//   1. a box still showing what the last read put there gives that read's code;
//   2. an item's text or one of its aliases (blanks around them trimmed,
//      letters of any case);
//   3. an item's name without its code prefix ("上传" for "1 上传",
//      "10Hz 高通(默认)" for "2=10Hz 高通(默认)"), trimmed, any case;
//   4. a bare whole number equal to the code of an item that carries a code
//      prefix ("1" for "1 上传"), or of any item in a list that takes any
//      code typed.
// A blank text matches no item (rule 1 aside), not even a blank one. Anything
// else matches nothing: the write is refused with a message naming the list,
// and nothing is sent (never code 0).
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "panels/common/calkit.h"

#include <QComboBox>
class QWidget;

namespace xw {

class PanelBase;

// ---------------------------------------------------------------------------
// Registers

enum : std::uint16_t {
    SettingsBlockFirst = 0x00E0,
    SettingsBlockLast = 0x00FF,
};

// Read of one settings register: address, 03, 00, reg, 00, 01, CRC.
QByteArray settingReadFrame(std::uint8_t address, std::uint16_t reg);
// Write of one settings register: address, 06, 00, reg, value high, low, CRC.
QByteArray settingWriteFrame(std::uint8_t address, std::uint16_t reg, std::uint16_t value);
// The value of a 7-byte read reply: the register with bit 15 cleared
// (the high byte through hextobyte). 0 when the reply is shorter.
std::uint16_t settingValue(const QByteArray &reply);

// ---------------------------------------------------------------------------
// Setting lists and the resolver

struct SettingItem {
    int code = 0;
    QString text; // as the list shows it ("1 上传", "2=10Hz 高通(默认)", "正常时间")
    QStringList aliases = {}; // further texts a write accepts for the item
};

// The name of an item without its code prefix: the text after a leading
// whole number followed by "=" or blanks; the text itself when it has none.
QString settingItemName(const QString &itemText);
// Whether the item's text begins with its own code as such a prefix.
bool hasCodePrefix(const SettingItem &item);

struct SettingList {
    QString name;              // the list's name, as the refusal message shows it
    QList<SettingItem> items;
    // A bare whole number typed resolves to any item with that code, not
    // only to an item whose text begins with its code.
    bool anyCodeTyped = false;

    // Items numbered from `first` in order: {first, texts[0]}, {first + 1, texts[1]} ...
    static SettingList numbered(const QString &name, const QStringList &texts, int first = 0);
    // Items whose code is the number their text begins with ("10 1000Hz" -> 10).
    static SettingList prefixed(const QString &name, const QStringList &texts);
    QStringList texts() const;
    // The text of the item with `code`; empty when there is none.
    QString textOf(int code) const;
};

// What the last read put into a box: the text shown and the code it came from.
struct SettingReadBack {
    QString text;
    int code = 0;
};

// The code for `text` (rules 1 to 4 above), or nullopt when nothing matches.
std::optional<int> resolveSetting(const SettingList &list, const QString &text,
                                  const std::optional<SettingReadBack> &lastRead = std::nullopt);

// The refusal of an unmatched text, naming the list.
QString settingRefusalText(const QString &listName, const QString &text);
inline const QString kSettingRefusalTitle = QStringLiteral("提示");

// An editable combo box showing one setting: its items, what the last read
// put into it, and the resolver over both.
class SettingBox : public QObject {
    Q_OBJECT
public:
    // Fills the combo box with the list's items (when `fillItems`) and leaves
    // its text as it is.
    SettingBox(QComboBox *combo, SettingList list, bool fillItems = true);

    QComboBox *combo() const { return m_combo; }
    const SettingList &list() const { return m_list; }
    QString text() const;
    // A read's result: the box shows `text`, which stands for `code`.
    void showRead(int code, const QString &text);
    // The code the present text stands for; nullopt when it matches nothing.
    std::optional<int> code() const;
    // As code(), telling the user (title "提示") when the text matches nothing.
    std::optional<int> checkedCode(QWidget *parent) const;
    std::optional<SettingReadBack> lastRead() const { return m_lastRead; }

private:
    QPointer<QComboBox> m_combo;
    SettingList m_list;
    std::optional<SettingReadBack> m_lastRead;
};

// ---------------------------------------------------------------------------
// SettingWrite: one function-6 write of a setting's code, with the echo,
// wait and dump of the panel's form.

struct SettingWrite {
    std::uint16_t reg = 0;
    // Asked first (OK/Cancel, warning icon) when the question is not empty.
    QString question{};
    QString title{};
    // Written into Text4 after the address (" 1" + echo) when set; none: the
    // dump is appended to what Text4 holds.
    std::optional<QString> echo{};
    int timeoutMs = 500;
    StatedMinReply minReply; // fewer bytes received: nothing is dumped or counted
    int dumpLength = 8;
    BlankSide side = BlankSide::After;
    CountRule count = CountRule::Set;
};

enum class SettingWriteOutcome {
    Refused,    // the text matches no item, or no valid module address: nothing sent
    Cancelled,  // the question was not answered OK: nothing sent
    PortClosed, // the port is closed: nothing sent, Text4 says so
    Sent,       // the request went out (the reply is shown, not judged)
};

// Writes `code` (already resolved) as the setting.
SettingWriteOutcome runSettingWrite(PanelBase &panel, const SettingWrite &write, std::uint16_t code);
// Resolves the box's text first; refuses an unmatched text with a message.
SettingWriteOutcome runSettingWrite(PanelBase &panel, const SettingWrite &write, const SettingBox &box);

} // namespace xw
