#pragma once
// The energy clear ("电量清零"): a write of zero into a module's energy-clear
// register(s), which makes the module reset its energy counters. One command,
// parameterised by the variant each panel carries:
//
//   A  function 6, register 0x00DF; asks first; the poll goes on around it;
//      echo, then Labfhzj += n and the dump (blank before each byte) appended.
//   B  function 16, one register at 0x00E0; otherwise as A.
//   C  function 16, one register at 0x00E0; the poll stopped around it; no
//      question, no echo; 8 bytes / 0.5 s; Labfhzj := n, Text4 := the first 8
//      bytes without separators; the port is opened again if it is closed.
//   D  as C with register 0x0090.
//   E  as C with function 6 at register 0x00DF.
//   F  as C with register 0x0080, 6 bytes awaited and shown.
//   G  as C with register 0x0080.
//   H  function 16, eight registers from 0x0010; run from the poll tick
//      (deferred); the reply is judged and reported with a message box, and
//      the poll stays stopped until that box has been closed.
//
// A variant that stops the poll puts the poll timer back as it was before the
// exchange (a mode switch made during the wait decides instead), so it never
// starts polling in debug mode.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace xw {

class PanelBase;

enum class EnergyClearVariant { A, B, C, D, E, F, G, H };

struct EnergyClearRecipe {
    bool confirm = false;    // RatedConfirm before anything is sent
    bool stopsPoll = false;  // Timer1 off during the exchange, then put back
    bool echo = false;       // Text4 := address text + echo suffix before the wait
    QString echoSuffix;      // "01 06 00 DF 00 00 =>" ...
    int expected = 8;        // reply bytes awaited
    int timeoutMs = 500;
    int shown = 8;           // most reply bytes shown
    bool judged = false;     // only H judges the reply (and reports it)
    bool reopensPort = false;
    bool wholeReply = false; // the module's whole reply is taken, though fewer bytes are awaited
};

// How each variant behaves.
EnergyClearRecipe energyClearRecipe(EnergyClearVariant variant);

// The complete request of a variant for the module at `address`, CRC included.
QByteArray energyClearFrame(EnergyClearVariant variant, std::uint8_t address);

// Texts of variant H's report.
inline const QString kEnergyClearOk = QStringLiteral("电量清零成功!");
inline const QString kEnergyClearFailed = QStringLiteral("电量清零失败!");

enum class EnergyClearOutcome {
    NotSent,   // refused by the question, or no valid module address
    Replied,   // a reply of two bytes or more came (for H: a good reply)
    NoReply,   // sent (or refused by a closed port) and no usable reply
};

// Runs one energy clear for the panel's module (modAddress): question, request,
// wait, Labfhzj and Text4 as the variant says. `confirmed`: the caller has
// already asked the question and had OK (it is not asked again).
EnergyClearOutcome runEnergyClear(PanelBase &panel, EnergyClearVariant variant, bool confirmed = false);

} // namespace xw
