#include "support/typedboxes.h"

namespace xw::test {

QList<TypedBox> specialBoxes()
{
    return {};
}

} // namespace xw::test
