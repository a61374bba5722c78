// The players' profiles, the player list and the current profile.
#include "Profile/ProfileManager.h"

#include "Profile/ProfileIO.h"
#include "Profile/ProfileSignature.h"
#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/core/Debug.h"
#include "tesk/core/FileSystem.h"
#include "tesk/core/MP.h"
#include "tesk/core/TeskCommon.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSaverXml.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/misc/AppPaths.h"
#include "tesk/misc/AppProps.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

ProfileManager* gProfileManager = nullptr;

// Files shorter than this are not a list or a profile this program wrote.
constexpr std::streamoff kShortestFile = 100;
// Both files are written with this encoding name.
constexpr const char* kEncoding = "ascii";
constexpr const char* kListDamagedText =
    "Profiles have been deleted by previous player. A new profile will need to be created.";
constexpr const char* kDamagedProfilesText = "are corrupted, and must be deleted.\nPlease create a new profile.";
// A damaged file or folder is renamed with this suffix (and a number when taken).
constexpr const char* kAsideSuffix = ".damaged";
constexpr int kMaxAsideNames = 100;
// A file is written under its name with this suffix and then renamed over the old one.
constexpr const char* kTempSuffix = ".tmp";

bool HostPathExists(const std::string& host)
{
    struct stat info;
    return ::lstat(host.c_str(), &info) == 0;
}

// Renames a damaged file or folder beside itself so that nothing of it is lost and its
// name is free again.
void MoveAside(const nstd::string& path)
{
    const std::string host = tesk::ToHostPath(path.c_str());
    if (path.empty() || !HostPathExists(host))
        return;
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        std::string target = host + kAsideSuffix;
        if (n > 1)
            target += std::to_string(n);
        if (HostPathExists(target))
            continue;
        if (std::rename(host.c_str(), target.c_str()) == 0) {
            TESK_LOG << "PROFILE: damaged " << host << " kept as " << target << '\n';
            return;
        }
        break;
    }
    TESK_LOG << "PROFILE: could not move damaged " << host << " aside" << '\n';
}

// Opens a file written by this program; empty when it is missing, too short to be one
// or cannot be rewound.
std::shared_ptr<std::istream> OpenSavedFile(const tesk::vfs::Path& path, bool* present)
{
    std::shared_ptr<std::istream> stream = tesk::vfs::Open(path, tesk::vfs::kOpenRead | tesk::vfs::kOpenNative);
    if (present)
        *present = stream != nullptr;
    if (!stream)
        return nullptr;
    stream->seekg(0, std::ios::end);
    const std::streamoff size = stream->tellg();
    if (!stream->good() || size < kShortestFile)
        return nullptr;
    stream->seekg(0, std::ios::beg);
    if (!stream->good())
        return nullptr;
    return stream;
}

} // namespace

ProfileManager::ProfileManager(const char* listFileName)
    : ProfileManager(listFileName,
                     tesk::AppPaths::Instance() ? tesk::AppPaths::Instance()->AppDataFolder() : tesk::vfs::Path())
{
}

ProfileManager::ProfileManager(const char* listFileName, const tesk::vfs::Path& userDataFolder,
                               std::function<void(const nstd::string&)> messageSink)
    : mDefaultProfile(nstd::string(kDefaultProfileName)), mUserDataFolder(userDataFolder),
      mListPath(userDataFolder / listFileName), mMessageSink(std::move(messageSink))
{
    mDefaultProfile.options.FullScreen = true;
    if (const tesk::AppProps* props = tesk::AppProps::Instance()) {
        if (const float* music = props->GetIf<float>("MusicVolume"))
            mDefaultProfile.options.MusicVolume = static_cast<unsigned short>(std::clamp(*music, 0.0f, 1.0f) * 100.0f);
        if (const float* sound = props->GetIf<float>("SoundVolume"))
            mDefaultProfile.options.SoundVolume = static_cast<unsigned short>(std::clamp(*sound, 0.0f, 1.0f) * 100.0f);
    }
    mCurrentIndex = static_cast<int>(mProfiles.size());
    Validate();
}

// ---- The list file ----

int ProfileManager::LoadList()
{
    bool present = false;
    std::shared_ptr<std::istream> stream = OpenSavedFile(mListPath, &present);
    if (!present)
        return kListMissing;
    mListMissing = false;
    int result = kListInvalid;
    if (stream) {
        VFS::LoaderXml loader(*stream, mListPath);
        if (!loader.HasError()) {
            if (loader.enterSection("Profiles"))
                result = ReadList(loader);
            loader.leaveSection();
        }
    }
    if (result <= 0)
        GetCurrentProfileForWrite().modified = false;
    return result > 0 ? kListRead : result;
}

// The list's signature is taken but not compared: the profiles carry their own.
int ProfileManager::ReadList(VFS::IOArchive& ar)
{
    nstd::string signature;
    int version = 0;
    if (!ProfileIO::SerializeTag(ar, "Signature", signature) || !ProfileIO::SerializeTag(ar, "Version", version))
        return kListInvalid;
    if (version != kListVersion)
        return kListOtherVersion;
    if (!ProfileIO::SerializeTag(ar, "CurrentName", mCurrentName))
        return kListInvalid;
    mListEntries.clear();
    if (ar.enterSection("Profiles"))
        SerializeEntries(ar);
    ar.leaveSection();
    return CheckEntries();
}

// A list without players is valid: it is what deleting the last player leaves. With
// players, the current name must be one of them.
int ProfileManager::CheckEntries() const
{
    if (mListEntries.empty())
        return kListRead;
    if (mCurrentName.empty())
        return kListInvalid;
    bool currentFound = false;
    for (const ProfileListEntry& entry : mListEntries) {
        if (entry.Name.empty() || entry.Path == -1)
            return kListInvalid;
        currentFound = currentFound || entry.Name == mCurrentName;
    }
    return currentFound ? kListRead : kListInvalid;
}

// Inside the list's "Profiles" section: one "Name" element per entry.
void ProfileManager::SerializeEntries(VFS::IOArchive& ar)
{
    const int count = ProfileIO::SerializeCount(ar, "Name", mListEntries);
    if (ar.isLoading()) {
        mListEntries.clear();
        mListEntries.Resize(static_cast<size_t>(std::max(count, 0)));
    }
    const nstd::string none;
    for (int i = 0; i < count; ++i) {
        ProfileListEntry& entry = mListEntries[i];
        bool complete = ar.enterSection("Name");
        if (complete) {
            const bool hasName = VFS::SerializeAttr(ar, "Name", entry.Name, none);
            const bool hasPath = (hasName || ar.isLoading()) && VFS::SerializeAttr(ar, "Path", entry.Path, -1);
            complete = hasName && hasPath;
        }
        ar.leaveSection();
        if (!complete && ar.isLoading())
            break;
    }
}

void ProfileManager::WriteList(VFS::IOArchive& ar, nstd::string& signature)
{
    int version = kListVersion;
    ProfileIO::SerializeTag(ar, "Signature", signature);
    ProfileIO::SerializeTag(ar, "Version", version);
    ProfileIO::SerializeTag(ar, "CurrentName", mCurrentName);
    if (mCurrentName.empty())
        return;
    ar.enterSection("Profiles");
    SerializeEntries(ar);
    ar.leaveSection();
}

nstd::string ProfileManager::ComputeListSignature() const
{
    ProfileSignature::Digest digest;
    digest.FeedInt(mCurrentIndex);
    digest.FeedInt(kListVersion);
    digest.FeedInt(static_cast<int>(mProfiles.size()));
    return digest.Finish();
}

// ---- Loading ----

bool ProfileManager::LoadProfile(const tesk::vfs::Path& path, int index)
{
    std::shared_ptr<std::istream> stream = OpenSavedFile(path, nullptr);
    if (!stream || index < 0 || index >= GetProfileCount())
        return false;
    VFS::LoaderXml loader(*stream, path);
    if (loader.HasError())
        return false;
    bool ok = false;
    if (loader.enterSection("Profile"))
        ok = mProfiles[index].Serialize(loader);
    loader.leaveSection();
    return ok;
}

void ProfileManager::DropDamagedList()
{
    MoveAside(mListPath.Text());
    const nstd::string title = tesk::AppPaths::Instance() ? tesk::AppPaths::Instance()->Title() : nstd::string();
    ShowMessage(title + kListDamagedText);
    for (int folder = 0; folder < kFolderCount; ++folder)
        MoveAside(tesk::vfs::Path(mUserDataFolder / IntToString(folder)).Text());
}

void ProfileManager::Validate()
{
    mListMissing = true;
    const int result = LoadList();
    if (result <= 0) {
        if (result == kListMissing && mListMissing)
            return;
        if (result == kListInvalid)
            DropDamagedList();
        mCurrentIndex = 0;
        mCurrentName = nstd::string();
        mListEntries.clear();
        mProfiles.clear();
        return;
    }
    mProfiles.clear();
    mProfiles.Resize(mListEntries.size());
    tesk::vector<nstd::string> damaged;
    for (size_t k = 0; k < mListEntries.size(); ++k) {
        const nstd::string name = mListEntries[k].Name;
        const tesk::vfs::Path folder = GetProfileFolder(name);
        if (!LoadProfile(tesk::vfs::Path(folder / kProfileFileName), static_cast<int>(k))) {
            MoveAside(folder.Text());
            mProfiles[k].options.Name = nstd::string();
            damaged.push_back(name);
        }
    }
    mProfiles.erase(std::remove_if(mProfiles.begin(), mProfiles.end(),
                                   [](const UserProfile& profile) { return profile.options.Name.empty(); }),
                    mProfiles.end());
    if (!damaged.empty()) {
        nstd::string text = "The profile(s) ";
        for (const nstd::string& name : damaged)
            text += nstd::string("'") + name + "', ";
        ShowMessage(text + kDamagedProfilesText);
    }
    if (mProfiles.empty()) {
        mCurrentIndex = 0;
        mCurrentName = nstd::string();
    } else {
        for (int i = 0; i < GetProfileCount(); ++i) {
            if (mProfiles[i].options.Name == mCurrentName)
                mCurrentIndex = i;
        }
        mCurrentIndex = std::clamp(mCurrentIndex, 0, GetProfileCount() - 1);
        mCurrentName = mProfiles[mCurrentIndex].options.Name;
    }
    if (!damaged.empty())
        Save(true);
}

// ---- Saving ----

void ProfileManager::Save(bool writeList)
{
    if (!mSavingEnabled)
        return;
    if (writeList) {
        UpdateListEntries();
        WriteListFile();
    }
    WriteCurrentProfileFile();
}

// Entries of removed players go; players without an entry get the smallest free folder.
void ProfileManager::UpdateListEntries()
{
    tesk::vector<nstd::string> orphans;
    for (const ProfileListEntry& entry : mListEntries) {
        const bool owned = std::any_of(mProfiles.begin(), mProfiles.end(),
                                       [&](const UserProfile& profile) { return profile.options.Name == entry.Name; });
        if (!owned)
            orphans.push_back(entry.Name);
    }
    for (const nstd::string& name : orphans) {
        const auto found = std::find_if(mListEntries.begin(), mListEntries.end(),
                                        [&](const ProfileListEntry& entry) { return entry.Name == name; });
        if (found != mListEntries.end())
            mListEntries.erase(found);
    }
    tesk::vector<int> freeFolders;
    for (int folder = 0; folder < kFolderCount; ++folder) {
        const bool used = std::any_of(mListEntries.begin(), mListEntries.end(),
                                      [&](const ProfileListEntry& entry) { return entry.Path == folder; });
        if (!used)
            freeFolders.push_back(folder);
    }
    for (int i = 0; i < GetProfileCount(); ++i) {
        const nstd::string& name = mProfiles[i].options.Name;
        const bool listed = std::any_of(mListEntries.begin(), mListEntries.end(),
                                        [&](const ProfileListEntry& entry) { return entry.Name == name; });
        if (listed)
            continue;
        int folder = i;
        if (!freeFolders.empty()) {
            folder = freeFolders.front();
            freeFolders.erase(freeFolders.begin());
        }
        mListEntries.push_back(ProfileListEntry{name, folder});
    }
}

// The document goes to a file beside the target, which then replaces the target in one
// step: a save cut short leaves the previous file whole.
template <class Write>
void ProfileManager::WriteFileSafely(const tesk::vfs::Path& path, Write write)
{
    const tesk::vfs::Path temp(path + kTempSuffix);
    {
        std::shared_ptr<std::ofstream> stream = tesk::vfs::OpenWrite(temp, std::ios::binary | std::ios::trunc);
        if (!stream)
            return;
        {
            VFS::SaverXml saver(*stream, path, kEncoding);
            write(saver);
        }
        stream->flush();
        const bool written = stream->good();
        stream->close();
        if (!written || stream->fail()) {
            tesk::DeleteFile(temp.Text());
            return;
        }
    }
    if (mReplaceCheck && !mReplaceCheck(path))
        return;
    const std::string from = tesk::ToHostPath(temp.c_str());
    const std::string to = tesk::ToHostPath(path.c_str());
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        TESK_LOG << "PROFILE: could not replace " << to << '\n';
        tesk::DeleteFile(temp.Text());
    }
}

void ProfileManager::WriteListFile()
{
    WriteFileSafely(mListPath, [this](VFS::IOArchive& ar) {
        nstd::string signature = ComputeListSignature();
        ar.enterSection("Profiles");
        WriteList(ar, signature);
        ar.leaveSection();
    });
}

void ProfileManager::WriteCurrentProfileFile()
{
    if (mCurrentIndex < 0 || mCurrentIndex >= GetProfileCount())
        return;
    const tesk::vfs::Path folder = GetProfileFolder(mProfiles[mCurrentIndex].options.Name);
    if (folder.empty())
        return;
    tesk::CreateFolders(folder.Text());
    UserProfile& profile = mProfiles[mCurrentIndex];
    WriteFileSafely(tesk::vfs::Path(folder / kProfileFileName), [&profile](VFS::IOArchive& ar) {
        ar.enterSection("Profile");
        profile.Serialize(ar);
        ar.leaveSection();
    });
}

// A clock that went back adds nothing.
void ProfileManager::UpdateInGameTime()
{
    const uint64_t now = static_cast<uint64_t>(std::time(nullptr));
    if (mClock != ~uint64_t(0) && now > mClock)
        const_cast<UserProfile&>(GetCurrentProfile()).InGameTime += static_cast<unsigned>(now - mClock);
    mClock = now;
}

// ---- The current profile and the players ----

const UserProfile& ProfileManager::GetCurrentProfile() const
{
    return mProfiles.empty() ? mDefaultProfile : mProfiles[std::clamp(mCurrentIndex, 0, GetProfileCount() - 1)];
}

UserProfile& ProfileManager::GetCurrentProfileForWrite()
{
    UserProfile& profile = const_cast<UserProfile&>(GetCurrentProfile());
    profile.modified = true;
    return profile;
}

void ProfileManager::SelectProfile(int index)
{
    if (static_cast<unsigned>(index) >= mProfiles.size())
        return;
    mCurrentName = mProfiles[index].options.Name;
    if (index == mCurrentIndex)
        return;
    mCurrentIndex = index;
    if (mApplySettings)
        mApplySettings(mProfiles[index]);
    mProfiles[index].modified = true;
}

// Names are refused that the built-in profile owns or that another player already has
// (in any letter case): two players of one name would share one folder.
void ProfileManager::AddProfile(const nstd::string& name, bool select)
{
    if (name == kDefaultProfileName || IsProfileNameTaken(name))
        return;
    UserProfile profile(name);
    profile.options.CopySettingsFrom(mDefaultProfile.options);
    mProfiles.push_back(profile);
    if (select)
        SelectProfile(GetProfileCount() - 1);
    else
        GetCurrentProfileForWrite();
}

void ProfileManager::SelectOrAddProfile(const nstd::string& name)
{
    for (int i = 0; i < GetProfileCount(); ++i) {
        if (mProfiles[i].options.Name == name) {
            SelectProfile(i);
            return;
        }
    }
    AddProfile(name, true);
}

// The last player's removal also forgets the current name, so the list written next is
// a valid list without players.
void ProfileManager::RemoveProfile(const nstd::string& name)
{
    const auto found = std::find_if(mProfiles.begin(), mProfiles.end(),
                                    [&](const UserProfile& profile) { return profile.options.Name == name; });
    if (found == mProfiles.end())
        return;
    mProfiles.erase(found);
    const int previous = mCurrentIndex;
    if (mProfiles.empty()) {
        mCurrentIndex = -1;
        mCurrentName = nstd::string();
    } else if (previous >= 0 && previous < GetProfileCount()) {
        SelectProfile(previous);
    } else {
        SelectProfile(previous - 1);
    }
    GetCurrentProfileForWrite();
    const tesk::vfs::Path folder = GetProfileFolder(name);
    if (!folder.empty())
        tesk::DeletePathRecursive(folder.Text());
}

tesk::vfs::Path ProfileManager::GetProfileFolder(const nstd::string& name) const
{
    for (const ProfileListEntry& entry : mListEntries) {
        if (entry.Name == name)
            return tesk::vfs::Path(mUserDataFolder / IntToString(entry.Path));
    }
    return tesk::vfs::Path();
}

bool ProfileManager::IsProfileNameTaken(const nstd::string& candidate) const
{
    const nstd::string wanted = ToUpper(candidate);
    return std::any_of(mProfiles.begin(), mProfiles.end(),
                       [&](const UserProfile& profile) { return ToUpper(profile.options.Name) == wanted; });
}

void ProfileManager::SetCurrentLocationIndex(int index) { GetCurrentProfileForWrite().gameState.SetLocationIndex(index); }

int ProfileManager::GetCurrentLocationIndex() { return GetCurrentProfileForWrite().gameState.GetLocationIndex(); }

bool ProfileManager::IsLevelCompleted(const nstd::string& locationName, const nstd::string& levelName)
{
    const LevelState* level = GetCurrentProfileForWrite().gameState.GetLevelState(locationName, levelName);
    return level && level->completed;
}

void ProfileManager::RestartLocationState(const nstd::string& locationName)
{
    GetCurrentProfileForWrite().gameState.ResetLocation(locationName);
}

// ---- Options ----

float ProfileManager::GetSoundVolume() const { return GetCurrentProfile().options.SoundVolume / 100.0f; }

float ProfileManager::GetMusicVolume() const { return GetCurrentProfile().options.MusicVolume / 100.0f; }

// Stored in hundredths, truncated; volumes outside 0..1 are taken as the nearer end.
void ProfileManager::SetVolume(unsigned short& stored, float volume)
{
    const unsigned short value = static_cast<unsigned short>(std::clamp(volume, 0.0f, 1.0f) * 100.0f);
    if (value == stored)
        return;
    stored = value;
    GetCurrentProfileForWrite();
}

void ProfileManager::SetSoundVolume(float volume)
{
    SetVolume(const_cast<UserProfile&>(GetCurrentProfile()).options.SoundVolume, volume);
}

void ProfileManager::SetMusicVolume(float volume)
{
    SetVolume(const_cast<UserProfile&>(GetCurrentProfile()).options.MusicVolume, volume);
}

bool ProfileManager::GetFullScreen() const { return GetCurrentProfile().options.FullScreen; }

bool ProfileManager::GetCustomCursors() const { return GetCurrentProfile().options.CustomCursors; }

void ProfileManager::SetFlag(bool& stored, bool on)
{
    if (stored == on)
        return;
    stored = on;
    GetCurrentProfileForWrite();
}

void ProfileManager::SetFullScreen(bool on) { SetFlag(const_cast<UserProfile&>(GetCurrentProfile()).options.FullScreen, on); }

void ProfileManager::SetCustomCursors(bool on)
{
    SetFlag(const_cast<UserProfile&>(GetCurrentProfile()).options.CustomCursors, on);
}

void ProfileManager::SetAspectCorrected(bool on)
{
    SetFlag(const_cast<UserProfile&>(GetCurrentProfile()).options.AspectCorrected, on);
}

void ProfileManager::ShowMessage(const nstd::string& text)
{
    TESK_LOG << "PROFILE: " << text << '\n';
    if (mMessageSink)
        mMessageSink(text);
    else if (Fendle::FendleAppBase* app = Fendle::FendleAppBase::Instance())
        app->Popup(text.c_str(), "Popup");
}

// ---- The program's manager ----

void ProfileManagerHolder::Create(const char* listFileName)
{
    Destroy();
    gProfileManager = new ProfileManager(listFileName);
}

void ProfileManagerHolder::Destroy()
{
    ProfileManager* manager = gProfileManager;
    gProfileManager = nullptr;
    delete manager;
}

ProfileManager* GetProfileManager() { return gProfileManager; }

void SaveProfiles()
{
    ProfileManager* manager = gProfileManager;
    if (!manager || !manager->GetCurrentProfile().modified)
        return;
    manager->UpdateInGameTime();
    manager->Save(false);
    const_cast<UserProfile&>(manager->GetCurrentProfile()).modified = false;
}

void ChooseProfile(const nstd::string& name)
{
    if (ProfileManager* manager = gProfileManager) {
        manager->SelectOrAddProfile(name);
        manager->Save(true);
        manager->Validate();
    }
}

void DeleteProfile(const nstd::string& name)
{
    if (ProfileManager* manager = gProfileManager) {
        manager->RemoveProfile(name);
        manager->Save(true);
    }
}

tesk::vfs::Path GetProfileFolder(const nstd::string& name)
{
    return gProfileManager ? gProfileManager->GetProfileFolder(name) : tesk::vfs::Path();
}

nstd::string GetCurrentProfileName()
{
    return gProfileManager ? gProfileManager->GetCurrentProfile().options.Name : nstd::string(ProfileManager::kDefaultProfileName);
}

tesk::vector<nstd::string> GetProfileNames()
{
    tesk::vector<nstd::string> names;
    if (gProfileManager) {
        for (int i = 0; i < gProfileManager->GetProfileCount(); ++i)
            names.push_back(gProfileManager->GetProfile(i).options.Name);
    }
    return names;
}

float GetSoundVolume() { return gProfileManager ? gProfileManager->GetSoundVolume() : 1.0f; }

float GetMusicVolume() { return gProfileManager ? gProfileManager->GetMusicVolume() : 0.5f; }

void SetSoundVolume(float volume)
{
    if (gProfileManager)
        gProfileManager->SetSoundVolume(volume);
}

void SetMusicVolume(float volume)
{
    if (gProfileManager)
        gProfileManager->SetMusicVolume(volume);
}

bool GetFullScreen() { return gProfileManager && gProfileManager->GetFullScreen(); }

bool GetCustomCursors() { return !gProfileManager || gProfileManager->GetCustomCursors(); }

void SetFullScreen(bool on)
{
    if (gProfileManager)
        gProfileManager->SetFullScreen(on);
}

void SetCustomCursors(bool on)
{
    if (gProfileManager)
        gProfileManager->SetCustomCursors(on);
}

void SetAspectCorrected(bool on)
{
    if (gProfileManager)
        gProfileManager->SetAspectCorrected(on);
}

void RestartLocationState(const nstd::string& locationName)
{
    if (gProfileManager)
        gProfileManager->RestartLocationState(locationName);
}

int GetCurrentLocationIndex() { return gProfileManager ? gProfileManager->GetCurrentLocationIndex() : 0; }
