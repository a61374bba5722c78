// Lookups of the names that the game's story files give.
#include "Settings/NameLookups.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>

#include "Settings/GameStructure.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/MP.h"
#include "tesk/core/Vfs.h"
#include "tesk/sound/Sound.h"

namespace story_names {

namespace {

constexpr uint32_t kContentFlags = tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries;

// The folder of a scope such as "./sounds/": without its leading "./" and trailing separator.
std::string FolderOf(std::string_view scope)
{
    if (scope.substr(0, 2) == "./")
        scope.remove_prefix(2);
    while (!scope.empty() && (scope.back() == '/' || scope.back() == '\\'))
        scope.remove_suffix(1);
    return std::string(scope);
}

// The files told missing where they are named, as keys (KeyOf); bounded (past it a file that
// is opened later tells itself that it is missing).
constexpr size_t kMostToldKept = 1024;
std::mutex gToldLock;
std::set<std::string>& ToldFiles()
{
    static std::set<std::string> told;
    return told;
}

// A content path compared as the file system compares them: "/" between folders, no leading
// "./", letter case ignored.
std::string KeyOf(const std::string& path)
{
    std::string key = WrittenPath(path);
    if (key.rfind("./", 0) == 0)
        key.erase(0, 2);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return key;
}

} // namespace

tesk::NameResolver::Lookup SoundInFolder(int kind)
{
    return [kind](const tesk::NameUse& use, std::string& where) {
        tesk::vfs::Path joined;
        if (!tesk::vfs::ContainedJoin(tesk::vfs::Path(FolderOf(use.scope).c_str()), use.name.c_str(), joined))
            return tesk::NameFound::kUnsound;
        const bool found = tesk::sound::Sound::LookUpNamed(nstd::string((use.scope + use.name).c_str()), kind, where);
        return found ? tesk::NameFound::kFound : tesk::NameFound::kMissing;
    };
}

std::string WrittenPath(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

tesk::NameFound FindContentFile(const std::string& path, std::string& where)
{
    if (tesk::vfs::Resolve(tesk::vfs::Path(path.c_str()), kContentFlags))
        return tesk::NameFound::kFound;
    where = "(no file " + WrittenPath(path) + ")";
    std::lock_guard<std::mutex> lock(gToldLock);
    if (ToldFiles().size() < kMostToldKept)
        ToldFiles().insert(KeyOf(path));
    return tesk::NameFound::kMissing;
}

bool FileToldMissing(const std::string& path)
{
    const std::string key = KeyOf(path);
    std::lock_guard<std::mutex> lock(gToldLock);
    return ToldFiles().count(key) != 0;
}

tesk::NameFound FindCutScene(const tesk::NameUse& use, std::string& where)
{
    tesk::vfs::Path path;
    // The cut-scene tells a name that is no file name when it is played.
    if (!tesk::vfs::ContainedJoin(tesk::vfs::Path(GameStructure::kCutSceneFolder), (use.name + ".xml").c_str(), path))
        return tesk::NameFound::kUnsound;
    return FindContentFile(std::string(GameStructure::kCutSceneFolder) + "/" + use.name + ".xml", where);
}

} // namespace story_names
