/*
 * Builds the whole-number check of the special panels: the cut-off lies one above the largest
 * value, and both refusal texts name the accepted range from 0 to that value.
 */
#include "panels/special/typedvalue.h"

namespace xw::special {

QString rangeText(std::int64_t lo, std::int64_t hi)
{
    return QStringLiteral("%1到%2").arg(lo).arg(hi);
}

ValueCheck wholeCheck(std::uint32_t maxValue)
{
    ValueCheck c;
    c.limit = double(maxValue) + 1;
    c.maxValue = maxValue;
    c.limitText = QStringLiteral("数据超范围，应为%1之间的整数!").arg(rangeText(0, maxValue));
    c.invalidText = QStringLiteral("请输入%1之间的整数!").arg(rangeText(0, maxValue));
    return c;
}

} // namespace xw::special
