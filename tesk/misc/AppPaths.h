// tesk::AppPaths: where the program lives, where its data is, and where the user's files go.
#pragma once

#include "tesk/core/Path.h"
#include "tesk/core/nstd_string.h"

namespace tesk {

// One global record from Create (first thing at start-up) to Destroy (last at shutdown).
class AppPaths {
public:
    // Builds the record from the running executable's path; the other fields start empty.
    static void Create(int argc, const char* const* argv);
    // Recomputes the resource folder (the executable folder, or the current folder after
    // "-ard=cwd") and the application-data folder (data folder, "Vantrel", title), and
    // hands the resource folder to the file system.
    static void Update(int argc, const char* const* argv);
    static void Destroy();
    // The record, or null outside Create and Destroy.
    static AppPaths* Instance();

    const vfs::Path& ExePath() const { return mExePath; }
    const vfs::Path& ExeFolder() const { return mExeFolder; }
    // Run-time libraries are loaded from here.
    const vfs::Path& LibraryFolder() const { return mLibraryFolder; }
    // The executable's file name without its extension; names the log.
    const nstd::string& ExeName() const { return mExeName; }
    const vfs::Path& ResourceFolder() const { return mResourceFolder; }
    const vfs::Path& AppDataFolder() const { return mAppDataFolder; }
    const nstd::string& Title() const { return mTitle; }

    // Set by the game before the second Update.
    // The title names a folder: it is kept to one safe folder name (SafeFolderName).
    void SetTitle(const nstd::string& title) { mTitle = SafeFolderName(title); }
    // Text reduced to a name that stays one folder: no separators, drive colons, control or
    // reserved characters, no leading or trailing dots and blanks, at most 64 bytes.
    static nstd::string SafeFolderName(const nstd::string& text);
    // Appends text directly to the application-data folder's last name (edition suffixes).
    void AppendToAppDataFolder(const char* suffix);

private:
    AppPaths() = default;

    vfs::Path mExePath;
    vfs::Path mExeFolder;
    vfs::Path mLibraryFolder;
    nstd::string mExeName;
    vfs::Path mResourceFolder;
    vfs::Path mAppDataFolder;
    nstd::string mTitle;
};

// The user data folder from the environment: the first of "APPDATA", "LOCALAPPDATA",
// "ProgramData" and "HOMEPATH" that is set; else "$XDG_DATA_HOME", else
// "$HOME/.local/share"; else empty (the current folder).
nstd::string FindDataFolder();

} // namespace tesk
