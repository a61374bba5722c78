// ProfileManager: the one owner of the players' profiles, of the player list
// "Profiles.xml" and of the current profile; reads, checks and writes them in the
// user-data folder.
#pragma once

#include "Profile/UserProfile.h"
#include "tesk/core/Path.h"
#include "tesk/core/SafeSave.h"
#include "tesk/core/VfsFwd.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

#include <atomic>
#include <cstdint>
#include <functional>

// One entry of the player list: a name and its folder number (-1 none).
struct ProfileListEntry {
    nstd::string Name;
    int Path = -1;
};

class ProfileManager {
public:
    // The built-in profile that stands in while there is no player; no player can own
    // this name.
    static constexpr const char* kDefaultProfileName = "\\VANTREL";
    static constexpr int kListVersion = 53;
    // Players' folders are numbered from 0; the numbers below kFolderCount are handed
    // out first, and no list entry or folder beyond kFolderLimit is taken for a player's.
    static constexpr int kFolderCount = 10;
    static constexpr int kFolderLimit = 1000;
    static constexpr const char* kProfileFileName = "Profile.xml";
    static constexpr const char* kListFileName = "Profiles.xml";

    // Results of LoadList.
    enum ListResult : int { kListMissing = -2, kListOtherVersion = -1, kListInvalid = 0, kListRead = 1 };

    // The list in the user-data folder of the application paths. Construction reads
    // and checks the list and every profile (Validate).
    explicit ProfileManager(const char* listFileName);
    // The same in the given folder; messages to the player go to the sink when one is
    // given (see SetMessageSink).
    ProfileManager(const char* listFileName, const tesk::vfs::Path& userDataFolder,
                   std::function<void(const nstd::string&)> messageSink = {});

    // Start-up check: reads the list and every profile again. Each profile stays in the
    // folder it was read from under the name it holds; a list that cannot be used is
    // rebuilt from the numbered folders; damaged files are moved aside and the player is
    // told.
    void Validate();
    int LoadList();
    bool LoadProfile(const tesk::vfs::Path& path, int index);
    // Writes the current profile's file, then the list when asked (or when an earlier
    // list save failed): the list names only players whose files are on disk. A failure
    // is told to the player once, with its reason, and the next save tries again; false
    // then. Nothing, and true, while saving is off.
    bool Save(bool writeList);
    // How a photo's files were saved: a failure is told to the player once, with its
    // reason, until a photo is saved again (the photo keeps its picture and tries again).
    void NotePhotoSave(const tesk::SaveResult& result);
    void SetSavingEnabled(bool enabled) { mSavingEnabled = enabled; }
    bool IsSavingEnabled() const { return mSavingEnabled; }
    // Adds the calendar seconds since the previous call to the current profile's play
    // time; the first call only starts the clock.
    void UpdateInGameTime();

    const UserProfile& GetCurrentProfile() const;
    // The current profile for changing; marks it modified unless told not to (a lookup of
    // its saved records, which makes a missing one, or its flag cleared after a save).
    UserProfile& GetCurrentProfileForWrite(bool markModified = true);

    void SelectProfile(int index);
    void AddProfile(const nstd::string& name, bool select);
    void SelectOrAddProfile(const nstd::string& name);
    void RemoveProfile(const nstd::string& name);

    // The folder of the player of that name; empty when no list entry has the name.
    tesk::vfs::Path GetProfileFolder(const nstd::string& name) const;
    // Whether a candidate name equals an existing player's name, both compared in
    // capitals, so that two players never differ by letter case alone.
    bool IsProfileNameTaken(const nstd::string& candidate) const;
    nstd::string ComputeListSignature() const;

    void SetCurrentLocationIndex(int index);
    int GetCurrentLocationIndex() const;
    bool IsLevelCompleted(const nstd::string& locationName, const nstd::string& levelName);
    void RestartLocationState(const nstd::string& locationName);

    float GetSoundVolume() const;
    float GetMusicVolume() const;
    void SetSoundVolume(float volume);
    void SetMusicVolume(float volume);
    bool GetFullScreen() const;
    bool GetCustomCursors() const;
    void SetFullScreen(bool on);
    void SetCustomCursors(bool on);
    void SetAspectCorrected(bool on);

    int GetCurrentIndex() const { return mCurrentIndex; }
    const nstd::string& GetCurrentName() const { return mCurrentName; }
    int GetProfileCount() const { return static_cast<int>(mProfiles.size()); }
    const UserProfile& GetProfile(int index) const { return mProfiles[index]; }
    const tesk::vector<ProfileListEntry>& GetListEntries() const { return mListEntries; }
    const tesk::vfs::Path& GetListPath() const { return mListPath; }
    const tesk::vfs::Path& GetUserDataFolder() const { return mUserDataFolder; }

    // Applies a newly selected profile's options to the running game.
    void SetApplySettings(std::function<void(const UserProfile&)> apply) { mApplySettings = std::move(apply); }
    // Shows a message to the player; by default a message box of the application.
    void SetMessageSink(std::function<void(const nstd::string&)> sink) { mMessageSink = std::move(sink); }
    // Runs after a file is written and before it replaces the previous one; a false
    // answer leaves the previous file in place (as when the process ends at that moment).
    void SetReplaceCheck(std::function<bool(const tesk::vfs::Path&)> check) { mReplaceCheck = std::move(check); }

private:
    struct LoadedProfiles;

    int ReadList(VFS::IOArchive& ar);
    bool EntriesUsable() const;
    bool ReadProfileFile(const tesk::vfs::Path& path, UserProfile& profile) const;
    void LoadFolder(int folder, const nstd::string& listedName, LoadedProfiles& loaded) const;
    tesk::vfs::Path FolderPath(int folder) const;
    bool IsFolderFree(int folder) const;
    void WriteList(VFS::IOArchive& ar, nstd::string& signature);
    void SerializeEntries(VFS::IOArchive& ar);
    int CheckEntries() const;
    void UpdateListEntries();
    tesk::SaveResult WriteListFile();
    tesk::SaveResult WriteProfileFile(UserProfile& profile);
    template <class Write>
    tesk::SaveResult WriteFileSafely(const tesk::vfs::Path& path, Write write);
    void ShowMessage(const nstd::string& text);
    void SetVolume(unsigned short& stored, float volume);
    static unsigned short VolumeHundredths(float volume);
    void SetFlag(bool& stored, bool on);

    UserProfile mDefaultProfile;
    tesk::vector<UserProfile> mProfiles;
    int mCurrentIndex = 0;
    tesk::vfs::Path mUserDataFolder;
    tesk::vfs::Path mListPath;
    nstd::string mCurrentName;
    // Switched off by the location-loading thread while the main thread may save.
    std::atomic<bool> mSavingEnabled{true};
    tesk::vector<ProfileListEntry> mListEntries;
    // Set while the list file is known to be missing.
    bool mListMissing = false;
    // The list still has to be written (its last save failed or waited for a profile).
    bool mListPending = false;
    // A failed save has been told to the player; cleared by the next save that succeeds.
    bool mFailureTold = false;
    // The same for the photos' files.
    bool mPhotoFailureTold = false;
    // The calendar clock at the previous play-time update; all bits set until the first.
    uint64_t mClock = ~uint64_t(0);
    std::function<void(const UserProfile&)> mApplySettings;
    std::function<void(const nstd::string&)> mMessageSink;
    std::function<bool(const tesk::vfs::Path&)> mReplaceCheck;
};

// The owner of the one manager of the program, kept in the application's globals: the
// manager goes when its holder does.
class ProfileManagerHolder {
public:
    ProfileManagerHolder() = default;
    ProfileManagerHolder(const ProfileManagerHolder&) = delete;
    ProfileManagerHolder& operator=(const ProfileManagerHolder&) = delete;
    ~ProfileManagerHolder() { Destroy(); }

    // Replaces any previous manager by a new one over that list file.
    static void Create(const char* listFileName);
    static void Destroy();
};

// The program's manager, or null outside Create and Destroy.
ProfileManager* GetProfileManager();

// The operations of the program's manager that the screens and panels call.
// When the current profile changed: play time, then its file is written.
void SaveProfiles();
// Tells the program's manager how a photo's files were saved (see NotePhotoSave).
void NotePhotoSave(const tesk::SaveResult& result);
// Selects or adds the player, writes list and profile, and reads them back.
void ChooseProfile(const nstd::string& name);
// Removes the player and its folder and writes the list.
void DeleteProfile(const nstd::string& name);
tesk::vfs::Path GetProfileFolder(const nstd::string& name);
// The current player's name; the built-in name while there is none.
nstd::string GetCurrentProfileName();
tesk::vector<nstd::string> GetProfileNames();
float GetSoundVolume();
float GetMusicVolume();
void SetSoundVolume(float volume);
void SetMusicVolume(float volume);
bool GetFullScreen();
bool GetCustomCursors();
void SetFullScreen(bool on);
void SetCustomCursors(bool on);
void SetAspectCorrected(bool on);
void RestartLocationState(const nstd::string& locationName);
int GetCurrentLocationIndex();
