// The game's "cm:" console commands: developer shortcuts and application switches.
#include "AppInit.h"
#include "GameApp.h"

#include "tesk/_ovek/ParticleSwitches.h"
#include "tesk/core/Debug.h"
#include "tesk/core/GameCPU.h"
#include "tesk/misc/AppProps.h"

#include <climits>
#include <cstdlib>

namespace {

// The number of developer overlay modes "cm:location.hideObjects" steps through.
constexpr int kHideObjectsModes = 3;

bool DeveloperMode()
{
    return tesk::gDeveloperMode != 0;
}

// The integer argument of a command; false when the text holds no whole number.
bool IntegerArgument(const char* text, int& value)
{
    if (text == nullptr)
        return false;
    char* end = nullptr;
    const long read = std::strtol(text, &end, 10);
    if (end == text)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0' || read < INT_MIN || read > INT_MAX)
        return false;
    value = static_cast<int>(read);
    return true;
}

// A test of the assertion report, for developers.
void TestAssertion()
{
    static unsigned char ignore = 0;
    tesk::LogStream(tesk::LogAt("GameApp", 270)) << "AssertionFailed" << "  Test" << '\n';
    tesk::AssertFailed("!tesk::gDeveloperMode", &ignore);
}

// A test of the fatal error report, for developers.
void TestFatalError()
{
    tesk::LogStream(tesk::LogAt("GameApp", 271)) << "FatalError" << "  Test" << '\n';
    tesk::FatalError("DBG_FERR");
}

} // namespace

// Group prefixes come before the commands under them. Commands whose checks fail do
// nothing and report nothing.
void GameApp::RegisterConsoleCommands()
{
    Ovek::GameCPU* cpu = GetCommandProcessor();
    if (cpu == nullptr)
        return;
    cpu->AddPrefix("cm:");
    cpu->AddPrefix("cm:level.");
    cpu->AddPrefix("cm:location.");
    cpu->Bind("cm:location.start", [this](const char* text) {
        int entry = -1;
        if (IntegerArgument(text, entry) && entry >= 0)
            StartListEntry(entry);
    });
    cpu->Bind("cm:location.hideObjects", [this](const char*) {
        if (DeveloperMode())
            mHideObjectsMode = (mHideObjectsMode + 1) % kHideObjectsModes;
    });
    cpu->Bind("cm:location.developerInfo", [this](const char*) {
        if (DeveloperMode())
            mDeveloperInfo = !mDeveloperInfo;
    });
    cpu->AddPrefix("cm:app.");
    cpu->Bind("cm:app.quit", [this](const char*) { Shutdown(); });
    cpu->Bind("cm:app.assert", [](const char*) {
        if (DeveloperMode())
            TestAssertion();
    });
    cpu->Bind("cm:app.ferr", [](const char*) {
        if (DeveloperMode())
            TestFatalError();
    });
    cpu->Bind("cm:app.fullscreen", [this](const char*) { CycleScreenMode(); });
    cpu->Bind("cm:app.devmode", [](const char*) { tesk::ToggleDeveloperMode(); });
    cpu->Bind("cm:app.switchPSysDraw", [](const char*) { Ovek::ToggleParticleDraw(); });
    cpu->Bind("cm:app.switchPSysUpdate", [](const char*) { Ovek::ToggleParticleUpdate(); });
}
