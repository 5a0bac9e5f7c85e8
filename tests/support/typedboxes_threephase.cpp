#include "support/typedboxes.h"

namespace xw::test {

QList<TypedBox> threePhaseBoxes()
{
    return {};
}

} // namespace xw::test
