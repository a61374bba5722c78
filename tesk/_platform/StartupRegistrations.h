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
// be opened (a fallback driver that shows nothing counts as none).
bool WantsHeadless(int argc, char** argv);

// True when the registrations found no display, were not asked for a headless run and were
// given no input script: the program has nothing to show or play, and ends without starting
// (the registrations have told the user what would give it a window or a script).
bool NothingToShow();

} // namespace tesk
