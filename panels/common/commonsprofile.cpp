/*
 * Holds the per-panel table of commons as compact Row literals and turns it, once, into a list of
 * CommonsProfile. buildAll converts each row field by field and keeps table order. all() keeps the
 * result in a function-local static built on the first call, and find() searches that list by
 * panel name. The pointers and references handed out point into that static list, which is never
 * changed after it is built, so they stay valid for the rest of the program.
 */
#include "panels/common/commonsprofile.h"

namespace xw {

namespace {

using SW = StopwatchMode;
using PP = PollPeriodMode;
using CS = CounterSet;
using DB = DebugButtons;
using CAP = SwitchCaptions;
using SM = SwitchMode;

// A row as written in the table, with its fields in CommonsProfile's order. readOnly is the only
// field with a default, so rows with eleven values take ReadOnlyForm::BothGreyed, and a twelfth
// value is written only for the other forms.
struct Row {
    // The panel name in Latin-1. buildAll converts it, and find() then matches it with an exact,
    // case-sensitive compare.
    const char *panel;
    // The poll interval in milliseconds at load; the table uses 100, 200 or 300.
    int pollMs;
    SW stopwatch;
    PP pollPeriod;
    CS counters;
    DB debug;
    CAP captions;
    SM switchMode;
    HexRule hex;
    // Whether the panel uses the sign routine fuhao.
    bool fuhao;
    // Whether the panel runs the gain check before a calibration.
    bool gain;
    ReadOnlyForm readOnly = ReadOnlyForm::BothGreyed;
};

// A short name for the hextobyte rule that most rows use, so each table row stays on one line.
constexpr HexRule Clear = HexRule::ClearBit7;

// One row per device panel: poll interval at load, stopwatch, poll period,
// counter set, debug-box buttons, switch captions and mode, hextobyte rule,
// sign routine, gain check.
const Row kRows[] = {
    // Multi-channel collectors.
    {"DQAFI3", 200, SW::Shown, PP::Shown, CS::A, DB::Command2, CAP::A, SM::Normal, Clear, false, false},
    {"DQADY3", 200, SW::Shown, PP::Shown, CS::A, DB::Command2, CAP::A, SM::Normal, Clear, true, false},
    {"DQAMO3", 200, SW::Shown, PP::Shown, CS::A, DB::Command2, CAP::A, SM::ReadOnly, Clear, false, false},
    {"DQAMU1", 200, SW::Shown, PP::Shown, CS::A, DB::Command2, CAP::A, SM::Normal, Clear, false, false},
    {"DQADE3", 200, SW::Shown, PP::Shown, CS::A, DB::Command2, CAP::A, SM::Normal, Clear, true, false},
    {"DQAFA3", 200, SW::Shown, PP::Shown, CS::A, DB::Command2, CAP::A, SM::Normal, Clear, true, false},
    {"DQAFA1", 200, SW::Shown, PP::Shown, CS::A, DB::Command2, CAP::A, SM::Normal, Clear, false, false},
    {"DQAFI3F", 200, SW::Shown, PP::Shown, CS::A, DB::Command2, CAP::A, SM::ReadOnly, Clear, false, false, ReadOnlyForm::Option1Greyed},
    // Twelve-channel power panels.
    {"DQAFI4", 200, SW::Shown, PP::Shown, CS::A, DB::Command2, CAP::A, SM::ReadOnly, Clear, true, false},
    {"DQADA4", 100, SW::Shown, PP::Shown, CS::A, DB::Command2, CAP::A, SM::ReadOnly, Clear, true, false},
    {"DQAGI8", 200, SW::Shown, PP::Shown, CS::A, DB::Command2, CAP::A, SM::ReadOnly, Clear, true, false},
    {"DQAFY4", 200, SW::Shown, PP::Shown, CS::A, DB::Command2, CAP::A, SM::ReadOnly, Clear, true, false},
    {"DQALU4", 200, SW::Shown, PP::Shown, CS::A, DB::Command2, CAP::A, SM::ReadOnly, Clear, true, false},
    {"DQALI4", 200, SW::Shown, PP::Shown, CS::A, DB::Greyed, CAP::B, SM::Normal, Clear, true, false},
    {"DQALU3H", 200, SW::Shown, PP::Shown, CS::A, DB::Command2, CAP::A, SM::Normal, Clear, true, false},
    {"DQADO8", 200, SW::Shown, PP::Shown, CS::A, DB::Command2, CAP::A, SM::ReadOnly, Clear, true, false,
     ReadOnlyForm::Option1Greyed},
    {"DQADU4", 200, SW::Shown, PP::Shown, CS::A, DB::Command2, CAP::A, SM::ReadOnly, Clear, true, false},
    {"DQADO4A", 300, SW::Shown, PP::Shown, CS::B1, DB::Greyed, CAP::A, SM::Hidden, Clear, true, false},
    {"DQAGI4A", 300, SW::Hidden, PP::Hidden, CS::B1, DB::Command2, CAP::A, SM::Hidden, Clear, true, false},
    // Three-phase meters and electrical-safety monitors.
    {"DQABU4", 200, SW::Shown, PP::Shown, CS::C, DB::Command2, CAP::A, SM::ReadOnly, Clear, true, false},
    {"DQAFO", 200, SW::Shown, PP::Shown, CS::D, DB::Command2, CAP::A, SM::ReadOnly, Clear, true, false},
    {"DQAFYT", 200, SW::ButtonsOnly, PP::Shown, CS::C, DB::Command2, CAP::A, SM::Normal, Clear, true, true},
    {"DQABY3H", 200, SW::Shown, PP::Shown, CS::C, DB::Command2, CAP::A, SM::Normal, Clear, true, true},
    {"DQALO3", 200, SW::Shown, PP::Shown, CS::C, DB::Command2, CAP::A, SM::ReadOnly, Clear, true, false},
    {"DQAGA", 200, SW::Shown, PP::Shown, CS::C, DB::Command2, CAP::A, SM::Normal, Clear, true, true},
    {"DQANI", 200, SW::Shown, PP::Shown, CS::C, DB::Command2, CAP::A, SM::Normal, Clear, true, true},
    // Single-circuit meters.
    {"DQADI", 200, SW::Shown, PP::Shown, CS::D, DB::Command2, CAP::C, SM::Normal, Clear, true, true},
    {"DQAKO", 200, SW::ButtonsOnly, PP::Hidden, CS::E, DB::Greyed, CAP::A, SM::Normal, Clear, true, false},
    {"DQAKOH", 200, SW::Shown, PP::Shown, CS::E, DB::Command2, CAP::A, SM::ReadOnly, Clear, true, false,
     ReadOnlyForm::Option1Greyed},
    // DC acquisition and high-frequency collectors.
    {"DQAKY1", 200, SW::Shown, PP::Shown, CS::A, DB::Command2, CAP::A, SM::ReadOnly, Clear, true, false,
     ReadOnlyForm::FrameGreyed},
    {"DQAMA", 300, SW::Shown, PP::Shown, CS::B2, DB::Command2, CAP::A, SM::Normal, Clear, true, false},
    {"DQAMAD", 100, SW::Shown, PP::Shown, CS::B2, DB::Command2, CAP::A, SM::Normal, Clear, true, false},
    {"DQAME", 300, SW::Shown, PP::Shown, CS::B2, DB::Command2, CAP::A, SM::Normal, HexRule::Keep80to9F, false, false},
    {"DQABE1", 200, SW::Shown, PP::Shown, CS::A, DB::Command2, CAP::A, SM::Normal, Clear, true, false},
    // Temperature, resistance and special-purpose panels.
    {"DX08PT", 200, SW::Shown, PP::Shown, CS::A, DB::Command2, CAP::B, SM::Normal, Clear, true, false},
    {"DX08TC", 200, SW::Shown, PP::Shown, CS::A, DB::Command2, CAP::B, SM::Normal, Clear, true, false},
    {"DX08TI", 200, SW::Shown, PP::Shown, CS::A, DB::Command2, CAP::B, SM::Normal, Clear, true, false},
    {"DX08R", 200, SW::Shown, PP::Shown, CS::A, DB::Command2, CAP::B, SM::Normal, HexRule::None, false, false},
    {"DX08RB", 200, SW::Shown, PP::Shown, CS::F, DB::Command2, CAP::B, SM::Normal, Clear, true, false},
    {"DQABY8", 200, SW::None, PP::Hidden, CS::None, DB::Command3, CAP::D, SM::Normal, Clear, false, false},
    {"DQAFI6", 200, SW::None, PP::Hidden, CS::None, DB::Command3, CAP::D, SM::Normal, Clear, false, false},
    {"DQALA3", 200, SW::Shown, PP::NoEffect, CS::A, DB::Command2, CAP::E, SM::Normal, Clear, true, false},
    {"DQAMY1", 200, SW::Shown, PP::Shown, CS::G, DB::Command2, CAP::F, SM::ReadOnly, Clear, false, false,
     ReadOnlyForm::FrameGreyed},
};

// Copies every row into a CommonsProfile in table order. A field added to CommonsProfile but not
// to Row and to this copy keeps its struct default for every panel.
QList<CommonsProfile> buildAll()
{
    QList<CommonsProfile> out;
    for (const Row &r : kRows) {
        CommonsProfile p;
        // fromLatin1 suits the names, which are all plain ASCII.
        p.panel = QString::fromLatin1(r.panel);
        p.pollMs = r.pollMs;
        p.stopwatch = r.stopwatch;
        p.pollPeriod = r.pollPeriod;
        p.counters = r.counters;
        p.debugButtons = r.debug;
        p.captions = r.captions;
        p.switchMode = r.switchMode;
        p.hex = r.hex;
        p.usesFuhao = r.fuhao;
        p.usesGainCheck = r.gain;
        p.readOnlyForm = r.readOnly;
        out << p;
    }
    return out;
}

} // namespace

// Built on the first call; the initialisation of a function-local static happens only once, even
// when several threads call at the same time.
const QList<CommonsProfile> &CommonsProfile::all()
{
    static const QList<CommonsProfile> rows = buildAll();
    return rows;
}

// A linear search over the list in table order. The first row with exactly this name wins, and the
// returned pointer stays valid because the list is static and never changed.
const CommonsProfile *CommonsProfile::find(const QString &panel)
{
    for (const CommonsProfile &p : all()) {
        if (p.panel == panel)
            return &p;
    }
    // An unknown name, including an empty one or one that differs only in letter case, gives
    // nullptr; the caller must check before use.
    return nullptr;
}

} // namespace xw
