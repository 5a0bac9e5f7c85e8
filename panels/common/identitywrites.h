#pragma once
// Writes into a module's identity registers that the options dialog and many
// device panels share: the range write (voltage and current range) and the
// model-code write (ASCII characters into 0x0055..0x0057). Each is a plain
// command: a profile says where it writes and how it waits, the values come in
// as the texts of the boxes, and the result is an outcome that one reporting
// routine turns into the message box (or the panel's label).
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "bus/bus.h"
#include "platform/dialogs.h"

class QLabel;

namespace xw {

// Runs one exchange. Panels pass their own (PanelBase::exchange) so the
// exchange belongs to them; empty means Bus::instance().exchange().
using Exchanger = std::function<Reply(const Exchange &)>;
Reply runExchange(const Exchanger &exchanger, const Exchange &ex);

// Outcome of a write that a user asked for.
struct WriteOutcome {
    enum Kind { Good, Failed, Refused };
    Kind kind = Failed;
    // Refused: the message naming the limit, and the style of its box.
    QString refusal;
    QString refusalTitle = QStringLiteral("失败!");
    Dialogs::Icon refusalIcon = Dialogs::Icon::Critical;
    Reply reply; // Good / Failed: what came back

    bool good() const { return kind == Good; }
    bool refused() const { return kind == Refused; }

    static WriteOutcome refuse(const QString &text,
                               const QString &title = QStringLiteral("失败!"),
                               Dialogs::Icon icon = Dialogs::Icon::Critical);
    static WriteOutcome fromReply(const Reply &r);
};

// The usual texts of a setting write.
inline QString writeGoodText() { return QStringLiteral("模块配置成功!"); }
inline QString writeFailText() { return QStringLiteral("模块配置失败!"); }

// The one place where a write's outcome becomes a message box: success with
// "成功!" and an information icon, failure with "失败!" and an error icon, a
// refusal with its own text and style.
void reportWrite(const WriteOutcome &outcome, const QString &goodText = writeGoodText(),
                 const QString &failText = writeFailText());
// Panels that report in a label: the label gets goodText or failText; a
// refusal still shows its message box (nothing was sent).
void reportWriteInLabel(const WriteOutcome &outcome, QLabel *label, const QString &goodText,
                        const QString &failText);

// A number typed into a box that is written to a module. The text must be a
// number (strictNumber, numbers.h); it is rounded half to even. `limit`
// is the exclusive upper limit tested on the typed number (the message
// `limitText` names it); `maxValue` is the largest value the bytes can carry.
struct ValueCheck {
    double limit = 65536;
    std::uint32_t maxValue = 65535;
    QString limitText;   // shown when the number is not below the limit or does not fit
    QString invalidText; // shown when the text is not a number or is negative
    QString title = QStringLiteral("失败!");
    Dialogs::Icon icon = Dialogs::Icon::Critical;

    // One unsigned 16-bit word, 0 to 65535: "数据超范围，应小于65536!" or
    // "请输入0到65535之间的数值!".
    static ValueCheck word();
};
// The value, or nullopt with *refusal filled in.
std::optional<std::uint32_t> checkWriteValue(const QString &text, const ValueCheck &check,
                                             WriteOutcome *refusal);
// The same, the refusal shown in a box (reportWrite).
std::optional<std::uint32_t> checkedWriteValue(const QString &text, const ValueCheck &check);

// The selected module's bus address (modAddress), or nullopt with a refusal.
std::optional<std::uint8_t> selectedAddress(WriteOutcome *refusal);
// The same, the refusal shown in a box (reportWrite) when there is none.
std::optional<std::uint8_t> checkedAddress();

// ---------------------------------------------------------------------------
// RangeWrite: function 16, two registers: the voltage range and the current
// range, each an unsigned 16-bit value.

struct RangeWriteProfile {
    enum class Register { ByUPProduct, Fixed0053 };
    enum class Report { Box, Label };

    Register reg = Register::ByUPProduct; // base + 3 (0x0053 / 0x00F3), or 0x0053 always
    bool updateRanges = true;             // Voltage/Current follow a confirmed write
    Report report = Report::Box;          // "模块配置成功!" box, or "写入成功" in a label
    bool deferred = false;                // the button only requests; the next poll tick sends
    bool dumpReply = false;               // a good reply's first 8 bytes go to the debug box
    bool stopsPoll = false;               // the panel stops its poll around the write
    bool reopensPort = false;             // after the write the panel opens the port if it is closed
    int timeoutMs = 200;
    Judgement judgement = Judgement::AtLeastN; // of 8 bytes

    // The profile of the options dialog and of each panel that carries the
    // write ("DQAMO3", "DQALI4", ...); the options dialog's for unknown names.
    static RangeWriteProfile options();
    static RangeWriteProfile forPanel(const QString &panel);
};

struct RangeValues {
    std::uint16_t voltage = 0;
    std::uint16_t current = 0;
};

class RangeWrite {
public:
    explicit RangeWrite(RangeWriteProfile profile = RangeWriteProfile::options())
        : m_profile(profile) {}
    const RangeWriteProfile &profile() const { return m_profile; }

    // Checks the two box texts: both must be numbers from 0 to 65535
    // ("数据超范围，应小于65536!" otherwise).
    static std::optional<RangeValues> check(const QString &voltageText, const QString &currentText,
                                            WriteOutcome *refusal);
    // The register written: 0x0053, or base + 3 by UPProduct.
    int startRegister() const;
    QByteArray frame(std::uint8_t address, RangeValues values) const;

    // Sends checked values to modAddress; on a confirmed write Voltage and
    // Current take the values.
    WriteOutcome send(RangeValues values, const Exchanger &exchanger = {}) const;
    // check + send.
    WriteOutcome run(const QString &voltageText, const QString &currentText,
                     const Exchanger &exchanger = {}) const;
    // Reports by the profile: box, or the label of a panel that reports there.
    void report(const WriteOutcome &outcome, QLabel *label = nullptr) const;
    // run + report, as a button does it.
    WriteOutcome perform(const QString &voltageText, const QString &currentText,
                         const Exchanger &exchanger = {}, QLabel *label = nullptr) const;

private:
    RangeWriteProfile m_profile;
};

// ---------------------------------------------------------------------------
// ModelCodeWrite: function 16, ASCII characters into the model-code registers
// (two characters a register, the first in the high byte).

struct ModelCodeProfile {
    int startRegister = 0x0055;
    int registers = 3;            // characters = 2 x registers
    int timeoutMs = 100;
    Judgement judgement = Judgement::AtLeastN; // of 8 bytes
    bool reportBox = true;        // "模块配置成功!" / "模块配置失败!"; else the caller shows the reply

    // The options dialog's wiring write: 3 registers from 0x0055, 0.1 s, at least 8.
    static ModelCodeProfile wiring();
    // The single-channel DC meters' variant button: 1 register at 0x0056, 0.5 s, exactly 8.
    static ModelCodeProfile variant0056();
    // The analog-output module's output type: 1 register at 0x0057.
    static ModelCodeProfile outputType0057();
};

class ModelCodeWrite {
public:
    explicit ModelCodeWrite(ModelCodeProfile profile = ModelCodeProfile::wiring())
        : m_profile(profile) {}
    const ModelCodeProfile &profile() const { return m_profile; }

    // The characters must be printable ASCII, exactly 2 x registers of them.
    std::optional<QByteArray> check(const QString &characters, WriteOutcome *refusal) const;
    QByteArray frame(std::uint8_t address, const QByteArray &ascii) const;
    WriteOutcome run(const QString &characters, const Exchanger &exchanger = {}) const;
    // run, then the box when the profile reports in one (a refusal always shows).
    WriteOutcome perform(const QString &characters, const Exchanger &exchanger = {}) const;

private:
    ModelCodeProfile m_profile;
};

// The code of the wiring write for a model-code box text: for QAFY, QAFO, QABY
// and QABU "QAFY34" with three-phase four-wire and "QAFO34" with three-phase
// three-wire; for QANE and QANA likewise "QANE34" with four-wire and "QANA34"
// with three-wire. The first character comes from the box. nullopt when the
// text belongs to none of these families, or when no wiring is chosen.
enum class Wiring { None, FourWire, ThreeWire };
enum class WiringFamily { None, ThreePhase /* QAFY QAFO QABY QABU */, Wireless /* QANE QANA */ };
WiringFamily wiringFamily(const QString &modelBox);
std::optional<QString> wiringCode(const QString &modelBox, Wiring wiring);

} // namespace xw
