#pragma once
// The table the benchmark ends with: one row a figure, with its peer or
// floor, their ratio, the goal and whether it holds.
#include <string>

namespace xw::bench {

enum class Verdict { Holds, Misses, NotMeasured };

struct Row {
    std::string figure, ours, peer, ratio, goal;
    Verdict verdict = Verdict::NotMeasured;
};

void addRow(const Row &row);

// `v` with a printf format; "-" when it was not measured (NaN).
std::string fmt(const char *format, double v);

// A row whose goal is a bound on ours / peer.
void ratioRow(const std::string &figure, double ours, double peer, const char *unit,
              const char *peerMissing, double goal, const char *goalNote = "");

// A row whose goal is a bound on ours itself; the peer is shown beside it.
void boundRow(const std::string &figure, double ours, const std::string &peer, double peerValue,
              double bound, const char *goalNote = "");

void printTable();

} // namespace xw::bench
