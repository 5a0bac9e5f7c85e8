#include "support/typedboxes.h"

namespace xw::test {

QStringList standardInputs()
{
    return {
        QString(),
        QStringLiteral("   "),
        QStringLiteral("-5"),
        QStringLiteral("99999999"),
        QStringLiteral("1e10"),
        QString(300, QLatin1Char('9')),
        QStringLiteral("12.5"),
        QStringLiteral("0x1A"),
        QStringLiteral("1A"),
        QStringLiteral("测试"),
        QStringLiteral("１２"),
        QString(300, QLatin1Char('x')),
    };
}

} // namespace xw::test
