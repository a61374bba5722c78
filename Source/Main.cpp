// Process entry: the command line split as the program has always split it, then the
// whole run.
#include "AppInit.h"
#include "CommandLine.h"

#include "tesk/_platform/StartupRegistrations.h"
#include "tesk/core/Debug.h"

// No display and no input script: the program did not start.
constexpr int kNothingToShow = 2;

int main(int argc, char** argv)
{
    tesk::StartupRegistrations startup(argc, argv);
    if (tesk::NothingToShow())
        return kNothingToShow;
    static char text[CommandLine::kBufferSize * 2];
    JoinArguments(argc, argv, text, sizeof text);
    static CommandLine arguments(text);
    const int exitCode = AppMain(arguments.Count(), arguments.Arguments());
    tesk::ReleaseLog();
    return exitCode;
}
