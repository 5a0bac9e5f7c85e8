/*
 * Keeps the benchmark's result rows in a file-scope vector and prints them as one table at the
 * end. ratioRow and boundRow turn measured numbers into formatted cells and a verdict, with NaN
 * meaning "not measured", and both hand the row to addRow. printTable prints the rows in the order
 * they were added and counts the misses, so it belongs after the last row.
 */
#include "bench/table.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/line.h"

namespace xw::bench {

namespace {
std::vector<Row> g_rows;
}

void addRow(const Row &row)
{
    g_rows.push_back(row);
}

std::string fmt(const char *format, double v)
{
    if (std::isnan(v))
        return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

void ratioRow(const std::string &figure, double ours, double peer, const char *unit,
              const char *peerMissing, double goal, const char *goalNote)
{
    Row r;
    r.figure = figure;
    // Values below 1 get four decimals so that a figure like 0.0123 does not print as 0.01; the
    // peer reuses the same format so both cells line up.
    const char *digits = !std::isnan(ours) && ours < 1 ? "%.4f" : "%.2f";
    r.ours = fmt(digits, ours) + unit;
    // A ratio needs both numbers and a positive peer: a zero or NaN peer leaves the ratio NaN,
    // printed "-", and the verdict NotMeasured.
    const bool measured = !std::isnan(ours) && !std::isnan(peer) && peer > 0;
    r.peer = std::isnan(peer) ? std::string(peerMissing) : fmt(digits, peer) + unit;
    const double ratio = measured ? ours / peer : NAN;
    r.ratio = fmt("%.3f", ratio);
    r.goal = fmt("<= %.2f", goal) + goalNote;
    r.verdict = !measured ? Verdict::NotMeasured : ratio <= goal ? Verdict::Holds : Verdict::Misses;
    addRow(r);
}

void boundRow(const std::string &figure, double ours, const std::string &peer, double peerValue,
              double bound, const char *goalNote)
{
    Row r;
    r.figure = figure;
    r.ours = fmt("%.2f", ours);
    r.peer = peer;
    // The ratio here is only shown; the verdict compares ours with the bound alone, and
    // `!(peerValue > 0)` also catches a NaN peer.
    r.ratio = std::isnan(ours) || !(peerValue > 0) ? "-" : fmt("%.3f", ours / peerValue);
    r.goal = fmt("ours <= %g", bound) + goalNote;
    r.verdict = std::isnan(ours) ? Verdict::NotMeasured : ours <= bound ? Verdict::Holds : Verdict::Misses;
    addRow(r);
}

void printTable()
{
    std::printf("\n%-44s | %-11s | %-20s | %-7s | %s\n", "figure", "ours",
                "libmodbus or floor", "ratio", "goal");
    std::printf("%s\n", std::string(44 + 11 + 20 + 7 + 30 + 12, '-').c_str());
    int misses = 0;
    for (const Row &r : g_rows) {
        const char *mark = r.verdict == Verdict::Holds ? "holds"
            : r.verdict == Verdict::Misses ? "MISSES" : "n/a";
        // The comparison counts as 1 when the row misses, 0 otherwise.
        misses += r.verdict == Verdict::Misses;
        std::printf("%-44s | %-11s | %-20s | %-7s | %-22s %s\n", r.figure.c_str(), r.ours.c_str(),
                    r.peer.c_str(), r.ratio.c_str(), r.goal.c_str(), mark);
    }
    std::printf("ratio = ours / (libmodbus or floor), from medians of this run; "
                "goals marked (b) are this benchmark's own, the others the bus's stated goals.\n");
    if (!kHaveLibmodbus)
        std::printf("built without libmodbus: its figures were not measured "
                    "(make bench builds with it).\n");
    std::printf("%d figure(s) miss their goal.\n", misses);
}

} // namespace xw::bench
