#include "support/typedboxes.h"

namespace xw::test {

QList<TypedBox> power12Boxes()
{
    return {};
}

} // namespace xw::test
