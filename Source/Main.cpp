// Process entry: initialise, step the application until it ends, shut down.
#include "tesk/core/Debug.h"
#include "tesk/core/PathUtils.h"

int main(int argc, char** argv)
{
    // The log is named after the executable: its file name without the extension.
    nstd::string name = tesk::FileNameOf(argc > 0 ? argv[0] : "", true);
    tesk::OpenLog(name.c_str());
    TESK_LOG << name << " started\n";
    int exitCode = 0;
    TESK_LOG << name << " ended with exit code " << exitCode << '\n';
    tesk::ReleaseLog();
    return exitCode;
}
