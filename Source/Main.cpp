// Process entry: initialise, run the application, shut down.
#include "AppInit.h"

#include "tesk/core/Debug.h"

int main(int argc, char** argv)
{
    const int exitCode = AppInit(argc, argv);
    TESK_LOG << "ended with exit code " << exitCode << '\n';
    AppShutdown();
    tesk::ReleaseLog();
    return exitCode;
}
