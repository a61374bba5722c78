// The fallback for text commands that no registered handler takes.
#include "tesk/core/TeskCM.h"

#include <strings.h>

#include "tesk/core/Debug.h"

namespace {

// Every command of the program starts with it.
constexpr char kCommandStart[] = "cm:";
constexpr size_t kCommandStartLength = sizeof(kCommandStart) - 1;

} // namespace

int TeskCM_OnCommand(const char* command, const char* argument, int32_t flags)
{
    TeskCM_OnCommandFinally(command, argument);
    return 0;
}

void TeskCM_OnCommandFinally(const char* command, const char* argument)
{
    if (strncasecmp(command, kCommandStart, kCommandStartLength) != 0)
        return;
    // A command nobody knows (a typing slip at the console, an input script's line) is a
    // note in the log: nothing stops the game for it.
    TESK_LOG << "TeskCM_OnCommandFinally( \"" << command << "\", " << argument << " )\n";
}
