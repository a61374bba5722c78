// Process entry: initialise, step the application until it ends, shut down.
#include <string>

#include "tesk/core/Debug.h"

namespace {

// The log is named after the executable: its file name without the extension.
std::string ExecutableStem(const char* argv0)
{
    std::string name = argv0 != nullptr ? argv0 : "";
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

int main(int argc, char** argv)
{
    std::string stem = ExecutableStem(argc > 0 ? argv[0] : nullptr);
    tesk::OpenLog(stem.c_str());
    TESK_LOG << stem << " started\n";
    int exitCode = 0;
    TESK_LOG << stem << " ended with exit code " << exitCode << '\n';
    tesk::ReleaseLog();
    return exitCode;
}
