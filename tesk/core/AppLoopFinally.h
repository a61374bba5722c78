// The event raised after each frame pass.
#pragma once

namespace tesk {

struct AppLoopFinally {};

} // namespace tesk
