// Ovek::GCRefable: out-of-line virtual operations.
#include "tesk/core/GCRefable.h"

namespace Ovek {

GCRefable::~GCRefable() = default;

void GCRefable::Destroy()
{
    delete this;
}

} // namespace Ovek
