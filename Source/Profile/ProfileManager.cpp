// The players' profiles, the player list and the current profile.
#include "Profile/ProfileManager.h"

#include "Events/GameHost.h"
#include "Profile/ProfileIO.h"
#include "Profile/ProfileSignature.h"
#include "tesk/core/Debug.h"
#include "tesk/core/DirIterator.h"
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
#include <set>
#include <sstream>
#include <string>

namespace {

ProfileManager* gProfileManager = nullptr;

// Files shorter than this are not a list or a profile this program wrote.
constexpr std::streamoff kShortestFile = 100;
// Both files are written with this encoding name.
constexpr const char* kEncoding = "ascii";
constexpr const char* kListDamagedText =
    "Profiles have been deleted by previous player. A new profile will need to be created.";
constexpr const char* kDamagedProfilesText = "are corrupted, and must be deleted.\nPlease create a new profile.";
constexpr const char* kListRebuiltText =
    "The list of players could not be used and was made again from the players' folders.";
constexpr const char* kMisnamedText =
    "The list of players gave some profiles another player's name; each keeps its own name: ";
constexpr const char* kCopiesText = "A second copy of a profile was put aside: ";
// Told on lines short enough for a message box: the system's reason, the retry, then
// the step and its file.
constexpr const char* kSaveFailedText = "The game could not be saved: ";
constexpr const char* kSaveRetryText = "It will try again at the next save.";
constexpr const char* kPhotoFailedText = "The photo could not be saved: ";
constexpr const char* kPhotoRetryText = "It will try again at the next photo or save.";

nstd::string FailureText(const char* failed, const tesk::SaveResult& result, const char* retry)
{
    return nstd::string(failed) + result.cause.c_str() + ".\n" + retry + "\n(" + result.step.c_str() + ")";
}
// A damaged file or folder is renamed with this suffix (and a number when taken).
constexpr const char* kAsideSuffix = ".damaged";
constexpr int kMaxAsideNames = 100;

bool HostPathExists(const std::string& host)
{
    struct stat info;
    return ::lstat(host.c_str(), &info) == 0;
}

// Renames a damaged file or folder beside itself so that nothing of it is lost and its
// name is free again; the name it now has, or empty.
nstd::string MoveAside(const nstd::string& path)
{
    const std::string host = tesk::ToHostPath(path.c_str());
    if (path.empty() || !HostPathExists(host))
        return nstd::string();
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        std::string target = host + kAsideSuffix;
        if (n > 1)
            target += std::to_string(n);
        if (HostPathExists(target))
            continue;
        if (std::rename(host.c_str(), target.c_str()) == 0) {
            TESK_LOG << "PROFILE: damaged " << host << " kept as " << target << '\n';
            const size_t slash = target.find_last_of('/');
            return nstd::string(target.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
        }
        break;
    }
    TESK_LOG << "PROFILE: could not move damaged " << host << " aside" << '\n';
    return nstd::string();
}

// The number a folder's name stands for ("0", "7", "12"), or -1.
int FolderNumber(const std::string& name)
{
    if (name.empty() || name.size() > 4 || (name.size() > 1 && name[0] == '0'))
        return -1;
    int number = 0;
    for (const char c : name) {
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

// " The old list was kept as "<name>"." when it was moved aside.
nstd::string KeptAs(const nstd::string& aside)
{
    return aside.empty() ? nstd::string() : nstd::string(" The old list was kept as \"") + aside + "\".";
}

nstd::string Join(const tesk::vector<nstd::string>& parts, const char* separator = ", ")
{
    nstd::string text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? nstd::string() : nstd::string(separator)) + parts[i];
    return text;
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

// The numbered folders holding a profile file, in ascending order.
tesk::vector<int> ProfileFolders(const tesk::vfs::Path& userDataFolder)
{
    tesk::vector<int> folders;
    tesk::DirIterator it(nstd::string(tesk::ToHostPath(userDataFolder.c_str()).c_str()));
    for (; it.IsOpen(); it.Next()) {
        const int folder = FolderNumber(it.Name().str());
        if (folder < 0 || folder >= ProfileManager::kFolderLimit || it.GetKind() != tesk::DirIterator::kFolder)
            continue;
        const std::string file = tesk::ToHostPath(userDataFolder.c_str()) + "/" + it.Name().str() + "/" +
                                 ProfileManager::kProfileFileName;
        if (HostPathExists(file))
            folders.push_back(folder);
    }
    std::sort(folders.begin(), folders.end());
    return folders;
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
    // A new player starts in full screen with the picture in its own shape (bars on a display
    // of another shape); unticking "keep the shape" stretches it over the display.
    mDefaultProfile.options.FullScreen = true;
    mDefaultProfile.options.AspectCorrected = true;
    if (const tesk::AppProps* props = tesk::AppProps::Instance()) {
        if (const float* music = props->GetIf<float>("MusicVolume"))
            mDefaultProfile.options.MusicVolume = VolumeHundredths(*music);
        if (const float* sound = props->GetIf<float>("SoundVolume"))
            mDefaultProfile.options.SoundVolume = VolumeHundredths(*sound);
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
        // The player's own file: read by its own keys, not told as content.
        loader.TellUntaken(false);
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

bool ProfileManager::ReadProfileFile(const tesk::vfs::Path& path, UserProfile& profile) const
{
    std::shared_ptr<std::istream> stream = OpenSavedFile(path, nullptr);
    if (!stream)
        return false;
    VFS::LoaderXml loader(*stream, path);
    loader.TellUntaken(false);
    if (loader.HasError())
        return false;
    bool ok = false;
    if (loader.enterSection("Profile"))
        ok = profile.Serialize(loader);
    loader.leaveSection();
    return ok;
}

bool ProfileManager::LoadProfile(const tesk::vfs::Path& path, int index)
{
    if (index < 0 || index >= GetProfileCount())
        return false;
    return ReadProfileFile(path, mProfiles[index]);
}

tesk::vfs::Path ProfileManager::FolderPath(int folder) const
{
    return tesk::vfs::Path(mUserDataFolder / IntToString(folder));
}

// Every entry names its own player and its own folder, one that exists: a list that names
// a folder which is not there is not the list of these folders.
bool ProfileManager::EntriesUsable() const
{
    std::set<int> folders;
    std::set<std::string> names;
    for (const ProfileListEntry& entry : mListEntries) {
        if (entry.Path < 0 || entry.Path >= kFolderLimit || !folders.insert(entry.Path).second ||
            !names.insert(entry.Name.str()).second || !HostPathExists(tesk::ToHostPath(FolderPath(entry.Path).c_str())))
            return false;
    }
    return true;
}

// What start-up found in the players' folders.
struct ProfileManager::LoadedProfiles {
    tesk::vector<UserProfile> profiles;
    // The name each profile's list entry gave it (empty for folders the list missed).
    tesk::vector<nstd::string> listedAs;
    tesk::vector<nstd::string> damaged;
    tesk::vector<nstd::string> misnamed;
    tesk::vector<nstd::string> copies;
};

// One numbered folder: its profile joins the loaded ones under the name it holds; a
// profile that cannot be read has its folder moved aside.
void ProfileManager::LoadFolder(int folder, const nstd::string& listedName, LoadedProfiles& loaded) const
{
    const tesk::vfs::Path path = FolderPath(folder);
    UserProfile profile;
    if (!ReadProfileFile(tesk::vfs::Path(path / kProfileFileName), profile) || profile.options.Name.empty()) {
        MoveAside(path.Text());
        loaded.damaged.push_back(listedName.empty() ? nstd::string("folder ") + IntToString(folder) : listedName);
        return;
    }
    profile.folder = folder;
    profile.written = true;
    loaded.profiles.push_back(profile);
    loaded.listedAs.push_back(listedName);
}

void ProfileManager::Validate()
{
    mListMissing = true;
    const int result = LoadList();
    const bool present = result != kListMissing;
    const bool usable = result == kListRead && EntriesUsable();
    const tesk::vector<int> onDisk = ProfileFolders(mUserDataFolder);
    if (!present && onDisk.empty())
        return;

    // The list's entries as far as they could be read name the players it knew.
    const tesk::vector<ProfileListEntry> listed = mListEntries;
    LoadedProfiles loaded;
    std::set<int> claimed;
    nstd::string listAside;
    if (usable) {
        for (const ProfileListEntry& entry : listed) {
            claimed.insert(entry.Path);
            LoadFolder(entry.Path, entry.Name, loaded);
        }
    } else if (present) {
        listAside = MoveAside(mListPath.Text());
    }
    // Folders the list does not name: a player whose list entry was never written or was
    // lost. Without a usable list, the entries read so far still say whose folder it was.
    for (const int folder : onDisk) {
        if (claimed.count(folder))
            continue;
        nstd::string listedName;
        int naming = 0;
        for (const ProfileListEntry& entry : listed) {
            if (!usable && entry.Path == folder && !entry.Name.empty()) {
                listedName = entry.Name;
                ++naming;
            }
        }
        if (naming > 1)
            listedName = nstd::string();
        LoadFolder(folder, listedName, loaded);
    }

    // One profile per name: the one its entry named is kept, else the first; another
    // copy is moved aside, never written over.
    tesk::vector<UserProfile> kept;
    tesk::vector<nstd::string> keptListedAs;
    for (size_t i = 0; i < loaded.profiles.size(); ++i) {
        const nstd::string& name = loaded.profiles[i].options.Name;
        size_t keep = loaded.profiles.size();
        for (size_t j = 0; j < loaded.profiles.size(); ++j) {
            if (loaded.profiles[j].options.Name == name && loaded.listedAs[j] == name) {
                keep = j;
                break;
            }
        }
        for (size_t j = 0; j < loaded.profiles.size() && keep == loaded.profiles.size(); ++j) {
            if (loaded.profiles[j].options.Name == name)
                keep = j;
        }
        if (keep == i) {
            kept.push_back(loaded.profiles[i]);
            keptListedAs.push_back(loaded.listedAs[i]);
            const nstd::string& listedName = loaded.listedAs[i];
            if (!listedName.empty() && listedName != name)
                loaded.misnamed.push_back(nstd::string("'") + name + "' (listed as '" + listedName + "')");
        } else {
            MoveAside(FolderPath(loaded.profiles[i].folder).Text());
            loaded.copies.push_back(nstd::string("'") + name + "'");
        }
    }
    // A player the list named whose profile was found nowhere is lost; an entry whose own
    // folder gave a profile of another name is told as misnamed, not lost.
    for (const ProfileListEntry& entry : listed) {
        const bool found =
            std::any_of(kept.begin(), kept.end(),
                        [&](const UserProfile& profile) { return profile.options.Name == entry.Name; }) ||
            std::find(keptListedAs.begin(), keptListedAs.end(), entry.Name) != keptListedAs.end();
        const bool told = std::find(loaded.damaged.begin(), loaded.damaged.end(), entry.Name) != loaded.damaged.end();
        if (!entry.Name.empty() && !found && !told)
            loaded.damaged.push_back(entry.Name);
    }

    mProfiles = kept;
    mListEntries.clear();
    for (const UserProfile& profile : mProfiles)
        mListEntries.push_back(ProfileListEntry{profile.options.Name, profile.folder});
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

    tesk::vector<nstd::string> notes;
    if (present && !usable && result != kListOtherVersion) {
        if (mProfiles.empty()) {
            const nstd::string title =
                tesk::AppPaths::Instance() ? tesk::AppPaths::Instance()->Title() : nstd::string();
            notes.push_back(title + kListDamagedText);
        } else {
            notes.push_back(nstd::string(kListRebuiltText) + KeptAs(listAside));
        }
    } else if (result == kListOtherVersion && !mProfiles.empty()) {
        notes.push_back(nstd::string(kListRebuiltText) + KeptAs(listAside));
    }
    if (!loaded.damaged.empty()) {
        nstd::string text = "The profile(s) ";
        for (const nstd::string& name : loaded.damaged)
            text += nstd::string("'") + name + "', ";
        notes.push_back(text + kDamagedProfilesText);
    }
    if (!loaded.misnamed.empty())
        notes.push_back(nstd::string(kMisnamedText) + Join(loaded.misnamed) + ".");
    if (!loaded.copies.empty())
        notes.push_back(nstd::string(kCopiesText) + Join(loaded.copies) + ".");
    if (!notes.empty())
        ShowMessage(Join(notes, "\n"));

    // The list on disk is rewritten whenever it differs from what was found.
    const bool listMatches = usable && loaded.damaged.empty() && loaded.misnamed.empty() && loaded.copies.empty() &&
                             mListEntries.size() == listed.size();
    if (!listMatches)
        Save(true);
}

// ---- Saving ----

bool ProfileManager::Save(bool writeList)
{
    if (!mSavingEnabled)
        return true;
    const bool listWanted = writeList || mListPending;
    if (listWanted)
        UpdateListEntries();
    tesk::SaveResult failure;
    failure.outcome = tesk::SaveResult::kSaved;
    const auto note = [&failure](const tesk::SaveResult& result) {
        if (failure.Saved() && !result.Saved())
            failure = result;
    };
    // Profiles first: the list never names a player whose file is not on disk.
    if (mCurrentIndex >= 0 && mCurrentIndex < GetProfileCount())
        note(WriteProfileFile(mProfiles[mCurrentIndex]));
    if (listWanted) {
        for (int i = 0; i < GetProfileCount(); ++i) {
            if (i != mCurrentIndex && !mProfiles[i].written)
                note(WriteProfileFile(mProfiles[i]));
        }
        if (failure.Saved())
            note(WriteListFile());
        mListPending = !failure.Saved();
    }
    if (failure.Saved()) {
        mFailureTold = false;
        return true;
    }
    if (failure.outcome == tesk::SaveResult::kFailed && !mFailureTold) {
        mFailureTold = true;
        ShowMessage(FailureText(kSaveFailedText, failure, kSaveRetryText));
    }
    return false;
}

void ProfileManager::NotePhotoSave(const tesk::SaveResult& result)
{
    if (result.Saved()) {
        mPhotoFailureTold = false;
        return;
    }
    if (result.outcome == tesk::SaveResult::kFailed && !mPhotoFailureTold) {
        mPhotoFailureTold = true;
        ShowMessage(FailureText(kPhotoFailedText, result, kPhotoRetryText));
    }
}

// A folder number is free when no player has it and nothing of that name is on disk: a
// folder that holds a profile, its photos or anything else is never given to another.
bool ProfileManager::IsFolderFree(int folder) const
{
    const bool listed = std::any_of(mListEntries.begin(), mListEntries.end(),
                                    [&](const ProfileListEntry& entry) { return entry.Path == folder; });
    const bool owned = std::any_of(mProfiles.begin(), mProfiles.end(),
                                   [&](const UserProfile& profile) { return profile.folder == folder; });
    return !listed && !owned && !HostPathExists(tesk::ToHostPath(FolderPath(folder).c_str()));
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
    for (UserProfile& profile : mProfiles) {
        const nstd::string& name = profile.options.Name;
        const auto entry = std::find_if(mListEntries.begin(), mListEntries.end(),
                                        [&](const ProfileListEntry& e) { return e.Name == name; });
        if (entry != mListEntries.end()) {
            if (profile.folder < 0)
                profile.folder = entry->Path;
            continue;
        }
        if (profile.folder < 0) {
            int folder = 0;
            while (!IsFolderFree(folder))
                ++folder;
            profile.folder = folder;
        }
        mListEntries.push_back(ProfileListEntry{name, profile.folder});
    }
}

// The document goes to a file beside the target, which then replaces the target in one
// step: a save cut short leaves the previous file whole.
template <class Write>
tesk::SaveResult ProfileManager::WriteFileSafely(const tesk::vfs::Path& path, Write write)
{
    std::ostringstream stream;
    {
        VFS::SaverXml saver(stream, path, kEncoding);
        write(saver);
    }
    tesk::ReplaceCheck check;
    if (mReplaceCheck)
        check = [this](const nstd::string& target) { return mReplaceCheck(tesk::vfs::Path(target)); };
    return tesk::SaveFileSafely(path.Text(), stream.str(), check);
}

tesk::SaveResult ProfileManager::WriteListFile()
{
    // Only players whose files are on disk are named.
    tesk::vector<ProfileListEntry> all = mListEntries;
    mListEntries.erase(std::remove_if(mListEntries.begin(), mListEntries.end(),
                                      [this](const ProfileListEntry& entry) {
                                          return std::none_of(mProfiles.begin(), mProfiles.end(),
                                                              [&](const UserProfile& profile) {
                                                                  return profile.options.Name == entry.Name &&
                                                                         profile.written;
                                                              });
                                      }),
                       mListEntries.end());
    const tesk::SaveResult result = WriteFileSafely(mListPath, [this](VFS::IOArchive& ar) {
        nstd::string signature = ComputeListSignature();
        ar.enterSection("Profiles");
        WriteList(ar, signature);
        ar.leaveSection();
    });
    mListEntries = all;
    return result;
}

// A profile is written into the folder it came from, whatever name it holds.
tesk::SaveResult ProfileManager::WriteProfileFile(UserProfile& profile)
{
    const tesk::vfs::Path folder = profile.folder >= 0 ? FolderPath(profile.folder) : GetProfileFolder(profile.options.Name);
    tesk::SaveResult result;
    result.outcome = tesk::SaveResult::kSaved;
    if (folder.empty())
        return result;
    tesk::CreateFolders(folder.Text());
    result = WriteFileSafely(tesk::vfs::Path(folder / kProfileFileName), [&profile](VFS::IOArchive& ar) {
        ar.enterSection("Profile");
        profile.Serialize(ar);
        ar.leaveSection();
    });
    if (result.Saved()) {
        profile.written = true;
        TESK_LOG << "Profile of " << profile.options.Name << " written\n";
    }
    return result;
}

// A clock that went back adds nothing.
void ProfileManager::UpdateInGameTime()
{
    const uint64_t now = static_cast<uint64_t>(std::time(nullptr));
    if (mClock != ~uint64_t(0) && now > mClock)
        GetCurrentProfileForWrite(false).InGameTime += static_cast<unsigned>(now - mClock);
    mClock = now;
}

// ---- The current profile and the players ----

const UserProfile& ProfileManager::GetCurrentProfile() const
{
    return mProfiles.empty() ? mDefaultProfile : mProfiles[std::clamp(mCurrentIndex, 0, GetProfileCount() - 1)];
}

UserProfile& ProfileManager::GetCurrentProfileForWrite(bool markModified)
{
    UserProfile& profile =
        mProfiles.empty() ? mDefaultProfile : mProfiles[std::clamp(mCurrentIndex, 0, GetProfileCount() - 1)];
    if (markModified)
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

// A player's own folder first: the one its profile was read from or written to.
tesk::vfs::Path ProfileManager::GetProfileFolder(const nstd::string& name) const
{
    for (const UserProfile& profile : mProfiles) {
        if (profile.options.Name == name && profile.folder >= 0)
            return FolderPath(profile.folder);
    }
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

// An index written back as it stands leaves the profile unchanged.
void ProfileManager::SetCurrentLocationIndex(int index)
{
    ProfileGameState& state = GetCurrentProfileForWrite(false).gameState;
    const int before = state.GetLocationIndex();
    state.SetLocationIndex(index);
    if (state.GetLocationIndex() != before)
        GetCurrentProfileForWrite();
}

int ProfileManager::GetCurrentLocationIndex() const { return GetCurrentProfile().gameState.GetLocationIndex(); }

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

// Stored in hundredths, truncated; volumes outside 0..1 are taken as the nearer end. A
// stored value read back as a float (53 as 0.53f, which is a little below 0.53) gives the
// same hundredths again: only the float's own error is forgiven, not a real fraction.
unsigned short ProfileManager::VolumeHundredths(float volume)
{
    constexpr double kFloatError = 1e-4;
    const double hundredths = double(std::clamp(volume, 0.0f, 1.0f)) * 100.0;
    return static_cast<unsigned short>(hundredths + kFloatError);
}

void ProfileManager::SetVolume(unsigned short& stored, float volume)
{
    const unsigned short value = VolumeHundredths(volume);
    if (value == stored)
        return;
    stored = value;
    GetCurrentProfileForWrite();
}

void ProfileManager::SetSoundVolume(float volume)
{
    SetVolume(GetCurrentProfileForWrite(false).options.SoundVolume, volume);
}

void ProfileManager::SetMusicVolume(float volume)
{
    SetVolume(GetCurrentProfileForWrite(false).options.MusicVolume, volume);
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

void ProfileManager::SetFullScreen(bool on) { SetFlag(GetCurrentProfileForWrite(false).options.FullScreen, on); }

void ProfileManager::SetCustomCursors(bool on)
{
    SetFlag(GetCurrentProfileForWrite(false).options.CustomCursors, on);
}

void ProfileManager::SetAspectCorrected(bool on)
{
    SetFlag(GetCurrentProfileForWrite(false).options.AspectCorrected, on);
}

void ProfileManager::ShowMessage(const nstd::string& text)
{
    TESK_LOG << "PROFILE: " << text << '\n';
    if (mMessageSink)
        mMessageSink(text);
    else if (GameHost* app = GetGameHost())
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

// A save that failed keeps the modified flag, so the next one tries again.
void SaveProfiles()
{
    ProfileManager* manager = gProfileManager;
    if (!manager || !manager->GetCurrentProfile().modified)
        return;
    manager->UpdateInGameTime();
    if (manager->Save(false))
        manager->GetCurrentProfileForWrite(false).modified = false;
}

void NotePhotoSave(const tesk::SaveResult& result)
{
    if (ProfileManager* manager = gProfileManager)
        manager->NotePhotoSave(result);
}

// The files are read back only when they were written: a player whose save failed stays
// in play, and the next save writes it.
void ChooseProfile(const nstd::string& name)
{
    if (ProfileManager* manager = gProfileManager) {
        manager->SelectOrAddProfile(name);
        if (manager->Save(true))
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
