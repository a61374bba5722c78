// The names the location's story files give (its hint file, its task list), looked up once its
// levels are read: levels of the location, objects of a hint state's level, dialog files, the
// task ids its levels raise and the texts of its string table.
#include "Location/LocationBoard.h"

#include "tesk/core/ContentErrors.h"
#include "tesk/core/UnsoundFiles.h"

#include <set>
#include <string>

#include "Dialogs/DialogFiles.h"
#include "Events/DialogTextScope.h"
#include "Events/DialogTexts.h"
#include "Events/GameNames.h"
#include "Events/QualifyName.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/core/ContainedJoin.h"

namespace {

// Hint states point at belt spots by this prefix; the belt's items are looked up by the belt.
constexpr std::string_view kBeltPrefix = "BeltPack.";

// A level whose content file told a fault and left it without objects: the names that point
// into it are not told again.
bool ContentLost(const Level_Board& level)
{
    return level.Objects().empty();
}

} // namespace

const LevelDesc* LocationBoard::DescribedLevel(std::string_view name) const
{
    if (mDesc == nullptr)
        return nullptr;
    for (const LevelDesc& level : mDesc->levels)
        if (level.path.view() == name)
            return &level;
    return nullptr;
}

const Level_Board* LocationBoard::BuiltLevel(std::string_view name) const
{
    for (const tesk::vector<Level_BoardPtr>* list : {&mLevels, &mPopups})
        for (const Level_BoardPtr& level : *list)
            if (level->GetLevelName().view() == name)
                return level.get();
    return nullptr;
}

tesk::NameFound LocationBoard::FindStoryObject(const tesk::NameUse& use, std::string& where) const
{
    nstd::string name(use.name.c_str());
    QualifyName(name, nstd::string(std::string(use.scope).c_str()));
    const std::string_view qualified = name.view();
    if (qualified.substr(0, kBeltPrefix.size()) == kBeltPrefix)
        return tesk::NameFound::kFound;
    const size_t dot = qualified.find('.');
    const std::string_view levelName = dot == std::string_view::npos ? std::string_view() : qualified.substr(0, dot);
    const Level_Board* level = BuiltLevel(levelName);
    if (level == nullptr) {
        // A level completed in the profile is not built: its objects cannot be looked up. The
        // state's own level, when the location lacks it, was told where the state names it.
        // A level the description meant but could not make was told there.
        if (DescribedLevel(levelName) != nullptr || levelName == use.scope ||
            (mDesc != nullptr && tesk::FileToldIncomplete(std::string(mDesc->dir.c_str()) + LocationDesc::kFileName)))
            return tesk::NameFound::kUnsound;
        where = "(no level " + std::string(levelName) + " in the location)";
        return tesk::NameFound::kMissing;
    }
    for (const GameObjectPtr& object : level->Objects())
        if (object->GetName().view() == qualified)
            return tesk::NameFound::kFound;
    if (ContentLost(*level))
        return tesk::NameFound::kUnsound;
    where = "in the level " + std::string(levelName);
    return tesk::NameFound::kMissing;
}

void LocationBoard::TakeLevelNames(const tesk::NameUses& uses)
{
    for (const tesk::NameUse& use : uses.Uses())
        if (use.kind == &game_names::kTaskEvent)
            mLevelNames.Add(use);
}

void LocationBoard::TakeLevelNames()
{
    if (mDesc == nullptr)
        return;
    // A level whose file was told lost raises what it would have raised: not known either.
    for (const LevelDesc& level : mDesc->levels) {
        const Level_Board* built = BuiltLevel(level.path.view());
        if (built == nullptr || ContentLost(*built))
            return;
    }
    for (const tesk::vector<Level_BoardPtr>* list : {&mLevels, &mPopups})
        for (const Level_BoardPtr& level : *list)
            TakeLevelNames(level->NamesRead());
}

void LocationBoard::ResolveStoryNames(const tesk::NameUses& uses) const
{
    tesk::NameResolver resolver;
    // The levels lie in the location's description: told not sound, it is not told again for
    // each level a hint state names.
    const std::string description =
        mDesc != nullptr ? std::string(mDesc->dir.c_str()) + LocationDesc::kFileName : std::string();
    resolver.Define(game_names::kLevel,
                    tesk::PointingInto(description, [this](const tesk::NameUse& use, std::string&) {
                        return DescribedLevel(use.name) != nullptr ? tesk::NameFound::kFound
                                                                   : tesk::NameFound::kMissing;
                    }));
    resolver.Define(game_names::kObject,
                    [this](const tesk::NameUse& use, std::string& where) { return FindStoryObject(use, where); });
    // A hint state's dialog: its texts are looked up as it is named.
    tesk::NameResolver::Lookup texts = DialogTextLookup(std::string(mLocationName.c_str()));
    resolver.Define(game_names::kDialogFile, [texts](const tesk::NameUse& use, std::string& where) {
        const tesk::NameFound found = FindDialogFile(use, where);
        tesk::vfs::Path path;
        if (found == tesk::NameFound::kFound &&
            tesk::vfs::ContainedJoin(tesk::vfs::Path(), (use.scope + use.name).c_str(), path)) {
            tesk::NameUses ids;
            CollectDialogTextIds(path, kDialogTextScope, ids);
            tesk::NameResolver dialog;
            dialog.Define(tesk::names::kStringId, texts);
            dialog.Resolve(ids);
        }
        return found;
    });
    // The ids that open and complete tasks are those the levels' "TaskList" actions raise.
    std::set<std::string> raised;
    for (const tesk::NameUse& use : mLevelNames.Uses())
        raised.insert(use.name);
    // Which side of a mismatch is misspelt is not known, and it is told once: at the level's
    // line when a level raises an id no task waits for, naming the list's ids no level raises
    // with their lines; at the list's line only when every id the levels raise has its task.
    std::set<std::string> tasks;
    for (const tesk::NameUse& use : uses.Uses())
        if (use.kind == &game_names::kRaisedTask)
            tasks.insert(use.name);
    bool unwaited = false;
    for (const tesk::NameUse& use : mLevelNames.Uses())
        unwaited = unwaited || tasks.count(use.name) == 0;
    std::string unraised;
    std::set<std::string> listed;
    for (const tesk::NameUse& use : uses.Uses())
        if (use.kind == &game_names::kRaisedTask && !raised.empty() && raised.count(use.name) == 0 &&
            listed.insert(use.name).second && listed.size() <= 4)
            unraised += (unraised.empty() ? "" : ", ") + ("\"" + use.name + "\" at " + tesk::ReportedPath(use.file) +
                                                          ", line " + std::to_string(use.line));
    resolver.Define(game_names::kRaisedTask, [&raised, unwaited](const tesk::NameUse& use, std::string& where) {
        // Levels that handed on no task id at all: nothing to look the ids up against.
        if (raised.empty() || raised.count(use.name) != 0)
            return tesk::NameFound::kFound;
        if (unwaited)
            return tesk::NameFound::kUnsound;
        where = "among the task ids the location's levels raise";
        return tesk::NameFound::kMissing;
    });
    resolver.Define(tesk::names::kStringId, [this](const tesk::NameUse& use, std::string& where) {
        if (mDesc == nullptr || !mDesc->strings)
            return tesk::NameFound::kUnsound;
        return mDesc->strings->LookUp(use.name.c_str(), where);
    });
    resolver.Resolve(uses);

    // With the task list read, the ids the levels raise are looked up among those that open and
    // complete its tasks; the task list's names are all read from its file.
    if (tasks.empty())
        return;
    const std::string taskList = uses.Uses().front().file;
    tesk::NameResolver levels;
    levels.Define(game_names::kTaskEvent,
                  tesk::PointingInto(taskList, [&tasks, &unraised](const tesk::NameUse& use, std::string& where) {
                      if (tasks.count(use.name) != 0)
                          return tesk::NameFound::kFound;
                      if (!unraised.empty())
                          where = "in the location's task list (which waits for " + unraised +
                                  ", that no level raises)";
                      return tesk::NameFound::kMissing;
                  }));
    levels.Resolve(mLevelNames);
}
