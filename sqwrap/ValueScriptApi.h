// The value classes of the root script API: "Rect", "Vec2", "Vec3" and "Color".
#pragma once

#include "sqwrap/Object.h"

namespace Sqwrap {

void RegisterValueClasses(const Object& root);

} // namespace Sqwrap
