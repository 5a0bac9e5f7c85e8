#include "support/typedboxes.h"

namespace xw::test {

QList<TypedBox> temperatureBoxes()
{
    return {};
}

} // namespace xw::test
