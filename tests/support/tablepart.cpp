/*
 * Parses the XW_TABLE_PART text into the part of a long table that this run takes. Empty text
 * gives the whole table; "k/n" gives the rows whose index leaves remainder k - 1 when divided by
 * n.
 */
#include "support/tablepart.h"

#include <QRegularExpression>

namespace xw::test {

std::optional<TablePart> tablePart(const QString &text)
{
    if (text.isEmpty())
        return TablePart{};
    static const QRegularExpression form(QStringLiteral("^([0-9]+)/([0-9]+)$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int k = m.captured(1).toInt(), n = m.captured(2).toInt();
    // The regex admits only digits, so k is at least 0; this check also rejects "0/3" and "4/3",
    // and "0/0", whose count of 0 would make takes() divide by zero.
    if (k < 1 || k > n)
        return std::nullopt;
    // For example, "2/3" gives index 1 and count 3, which takes rows 1, 4, 7 and so on.
    return TablePart{k - 1, n};
}

} // namespace xw::test
