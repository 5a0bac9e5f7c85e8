#include "support/typedboxes.h"

namespace xw::test {

QList<TypedBox> meterBoxes()
{
    return {};
}

} // namespace xw::test
