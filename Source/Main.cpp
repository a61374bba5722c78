// Process entry: initialise, step the application until it ends, shut down.
#include "AppInit.h"

#include "tesk/_platform/StartupRegistrations.h"
#include "tesk/core/Debug.h"

int main(int argc, char** argv)
{
    tesk::StartupRegistrations startup(argc, argv);
    int exitCode = AppInit(argc, argv);
    if (exitCode == 0) {
        while (AppStep() == 0) {
        }
    }
    TESK_LOG << "ended with exit code " << exitCode << '\n';
    AppShutdown();
    tesk::ReleaseLog();
    return exitCode;
}
