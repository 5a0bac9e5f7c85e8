#include "support/typedboxes.h"

namespace xw::test {

QList<TypedBox> dcBoxes()
{
    return {};
}

} // namespace xw::test
