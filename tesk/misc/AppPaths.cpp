// tesk::AppPaths: the executable, resource and application-data folders.
#include "tesk/misc/AppPaths.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "tesk/core/AsciiCase.h"
#include "tesk/core/FileSystem.h"
#include "tesk/core/PathUtils.h"
#include "tesk/core/Vfs.h"

namespace tesk {

namespace {

// Longest executable path and environment value taken, as the host paths of the engine.
constexpr size_t kMaxHostPath = 2048;

// The single instance, owned here: null until Create and again after Destroy.
AppPaths* gAppPaths = nullptr;

nstd::string ReadExecutablePath()
{
    char buffer[kMaxHostPath];
    // readlink writes no NUL, so the returned length bounds the string; a failure (-1) gives an
    // empty path.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? nstd::string(buffer, static_cast<size_t>(length)) : nstd::string();
}

// The variable's value when it is set and not empty, at most kMaxHostPath bytes.
bool ReadEnvironment(const char* name, nstd::string& out)
{
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == '\0')
        return false;
    out = nstd::string(value, strnlen(value, kMaxHostPath));
    return true;
}

bool WantsWorkingFolder(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        // A prefix match, so an argument that continues after "cwd" counts too.
        if (argv[i] != nullptr && StartsWithNoCase(argv[i], "-ard=cwd"))
            return true;
    }
    return false;
}

} // namespace

// Replaces an existing instance, which invalidates pointers obtained earlier from Instance. The
// resource and application-data folders are filled in by Update, which needs this call first.
void AppPaths::Create(int, const char* const*)
{
    Destroy();
    gAppPaths = new AppPaths;
    gAppPaths->mExePath = vfs::Path(ReadExecutablePath(), true);
    gAppPaths->mExeFolder = gAppPaths->mExePath.Folder();
    gAppPaths->mLibraryFolder = gAppPaths->mExeFolder;
    gAppPaths->mExeName = FileNameOf(gAppPaths->mExePath.Text(), true);
}

// Drops control bytes and path or wildcard characters, then trims dots and spaces at both ends:
// "../My: Game." becomes "My Game". The result is empty when nothing else remains.
nstd::string AppPaths::SafeFolderName(const nstd::string& text)
{
    // Longest title kept; cut on a character boundary.
    constexpr size_t kMaxTitleBytes = 64;
    std::string name;
    for (const char c : text.view()) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr)
            continue;
        name += c;
    }
    const size_t first = name.find_first_not_of(". ");
    name = first == std::string::npos ? std::string() : name.substr(first);
    if (name.size() > kMaxTitleBytes) {
        size_t cut = kMaxTitleBytes;
        // name[cut] is the first byte to go; while it is a continuation byte, the cut would split
        // a character. A three-byte character at 63 to 65 moves the cut from 64 to 63.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    // Trimmed after the cut, since shortening can leave a dot or space at the end.
    const size_t last = name.find_last_not_of(". ");
    name.resize(last == std::string::npos ? 0 : last + 1);
    return nstd::string(name.c_str());
}

void AppPaths::Update(int argc, const char* const* argv)
{
    if (gAppPaths == nullptr)
        return;
    AppPaths& paths = *gAppPaths;
    paths.mResourceFolder = paths.mExeFolder;
    if (WantsWorkingFolder(argc, argv))
        paths.mResourceFolder = vfs::Path(GetWorkingDir(), false);
    // Built anew from the current mTitle on each call, so a suffix added by AppendToAppDataFolder
    // lasts only until the next Update.
    paths.mAppDataFolder = vfs::Path(FindDataFolder(), true) / "Vantrel" / paths.mTitle;
    vfs::SetResourceFolder(paths.mResourceFolder);
}

void AppPaths::Destroy()
{
    delete gAppPaths;
    gAppPaths = nullptr;
}

AppPaths* AppPaths::Instance()
{
    return gAppPaths;
}

void AppPaths::AppendToAppDataFolder(const char* suffix)
{
    mAppDataFolder = mAppDataFolder + suffix;
}

nstd::string FindDataFolder()
{
    nstd::string folder;
    // The first variable that is set and not empty wins, so the order of the names is their
    // priority.
    for (const char* name : {"APPDATA", "LOCALAPPDATA", "ProgramData", "HOMEPATH"}) {
        if (ReadEnvironment(name, folder))
            return folder;
    }
    // None of the Windows names: the XDG data folder of the user.
    if (ReadEnvironment("XDG_DATA_HOME", folder))
        return folder;
    if (ReadEnvironment("HOME", folder))
        return folder + "/.local/share";
    return nstd::string();
}

} // namespace tesk
