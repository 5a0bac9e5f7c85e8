#pragma once
// A long table run in parts that CTest runs side by side: the part "k/n" (the
// environment's XW_TABLE_PART) runs the rows k, k + n, ... of the table in its
// order, so that the parts take about the same time.
#include <QString>
#include <optional>

namespace xw::test {

// Which part of the table a run takes: rows index, index + count, ...
struct TablePart {
    int index = 0; // 0 .. count - 1
    int count = 1;
    bool takes(int row) const { return row % count == index; }
};
// Parses "k/n" (1 <= k <= n): part k of n. Empty text: the whole table.
// nullopt for anything else.
std::optional<TablePart> tablePart(const QString &text);

} // namespace xw::test
