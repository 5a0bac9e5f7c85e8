#pragma once
// Whole numbers that a technician types into a box of the special-purpose
// panels and that go into a frame: the check of identitywrites.h, with
// messages that name the range the panel takes, so a refusal always says
// what would have been accepted.
#include <QString>
#include <cstdint>

#include "panels/common/identitywrites.h"

namespace xw::special {

// "0到65535": the range as the messages name it.
QString rangeText(std::int64_t lo, std::int64_t hi);

// 0 to maxValue, rounded half to even: "数据超范围，应为0到<max>之间的整数!"
// above it, "请输入0到<max>之间的整数!" for a text that is not a number or
// is negative.
ValueCheck wholeCheck(std::uint32_t maxValue);

} // namespace xw::special
