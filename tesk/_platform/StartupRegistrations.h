// The process-wide set-up, in one fixed order, before the process entry's first step.
#pragma once

#include <memory>

namespace tesk {

namespace crash {
class FilterInstaller;
}

// The program's first object: sets every registry, hook and global service up in its
// order; its destruction tears them down in the reverse order.
class StartupRegistrations {
public:
    StartupRegistrations(int argc, char** argv);
    ~StartupRegistrations();
    StartupRegistrations(const StartupRegistrations&) = delete;
    StartupRegistrations& operator=(const StartupRegistrations&) = delete;

private:
    std::unique_ptr<crash::FilterInstaller> mCrashReporter;
};

// Headless when the switch "-headless" is given, TESK_HEADLESS is 1, or no display can
// be opened.
bool WantsHeadless(int argc, char** argv);

} // namespace tesk
