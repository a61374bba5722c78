// A text command travelling the event bus to the command processor.
#pragma once

#include <cstdint>

#include "tesk/core/nstd_string.h"

namespace tesk {

struct AppCommand {
    nstd::string command;
    // Empty when the application posts a command; a key binding's "param" otherwise.
    nstd::string argument;
    int32_t flags = 0;
};

} // namespace tesk
