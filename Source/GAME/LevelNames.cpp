// The lookups of the names a level's content gives.
#include "GAME/LevelNames.h"

#include "Events/DialogTextScope.h"
#include "Events/DialogTexts.h"
#include "Events/GameNames.h"
#include "Events/QualifyName.h"
#include "GAME/LevelBoardOwner.h"
#include "GAME/Level_Board.h"
#include "GameObjects/GameObject.h"
#include "Game/VisualMode/OrbMode.h"
#include "gamelib/CursorMode.h"
#include "Settings/LocationDesc.h"
#include "tesk/core/MP.h"
#include "tesk/core/UnsoundFiles.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/XmlTree.h"

#include <algorithm>

namespace {

using tesk::NameFound;
using tesk::NameUse;

constexpr uint32_t kOpenFlags = tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries;
// The prefix of a belt item where an object is named.
constexpr const char* kBeltPrefix = "BeltPack.";

nstd::string Text(std::string_view text)
{
    return nstd::string(text.data(), text.size());
}

// The levels of the location, the level itself first; the level alone without an owner.
tesk::vector<const Level_Board*> LocationLevels(const Level_Board& level)
{
    tesk::vector<const Level_Board*> levels{&level};
    if (const LevelBoardOwner* owner = level.Owner()) {
        for (const tesk::vector<Level_Board*>& list : {owner->GetOrdinaryLevels(), owner->GetPopupLevels()})
            for (const Level_Board* other : list)
                if (other != &level)
                    levels.push_back(other);
    }
    return levels;
}

const Level_Board* FindLevel(const Level_Board& level, const nstd::string& name)
{
    for (const Level_Board* candidate : LocationLevels(level))
        if (candidate->GetLevelName() == name)
            return candidate;
    return nullptr;
}

// Whether the location describes a level of that name (built or not: a completed level is
// not built again).
bool LocationHasLevel(const Level_Board& level, const nstd::string& name)
{
    if (FindLevel(level, name) != nullptr)
        return true;
    const LevelBoardOwner* owner = level.Owner();
    return owner != nullptr && owner->GetLevelKind(name) >= 0;
}

// The location's description, as the names pointing into it name it.
std::string DescriptionOf(const Level_Board& level)
{
    const LevelBoardOwner* owner = level.Owner();
    return owner != nullptr ? std::string(owner->GetLocationFolder().c_str()) + LocationDesc::kFileName : std::string();
}

// Whether the description was told not sound or left a level it names unmade.
bool DescriptionIncomplete(const Level_Board& level)
{
    return tesk::FileToldIncomplete(DescriptionOf(level));
}

// An object by the name content gives it (qualified by the level when it names none).
// kUnsound when it lies in a level that was not read (told already, or completed).
NameFound FindObject(const Level_Board& level, const nstd::string& given, std::string& where,
                     const GameObject** object = nullptr)
{
    nstd::string full = given;
    QualifyName(full, level.GetLevelName());
    const size_t dot = full.find('.');
    if (dot == nstd::string::npos)
        return NameFound::kUnsound;
    const nstd::string levelName = full.SubString(0, dot);
    const Level_Board* owning = FindLevel(level, levelName);
    if (owning == nullptr) {
        // A level the location describes but did not build (completed), or one its
        // description meant but could not make (told there).
        if (LocationHasLevel(level, levelName) || DescriptionIncomplete(level))
            return NameFound::kUnsound;
        where = "(the location has no level " + std::string(levelName.c_str()) + ")";
        return NameFound::kMissing;
    }
    if (!owning->ContentSound())
        return NameFound::kUnsound;
    const GameObject* found = owning->FindObject(full);
    if (object != nullptr)
        *object = found;
    const tesk::vector<nstd::string>& unmade = owning->UnmadeObjects();
    if (found == nullptr && std::find(unmade.begin(), unmade.end(), full.SubString(dot + 1)) != unmade.end())
        return NameFound::kUnsound;
    const tesk::vector<nstd::string>& deleted = owning->DeletedObjects();
    if (found != nullptr || std::find(deleted.begin(), deleted.end(), full.SubString(dot + 1)) != deleted.end())
        return NameFound::kFound;
    where = "among the objects of level " + std::string(levelName.c_str());
    return NameFound::kMissing;
}

NameFound Found(bool found)
{
    return found ? NameFound::kFound : NameFound::kMissing;
}

// A file named from the level: below the level's folder, or from the game's root; the
// extensions the engine probes for a name given without one are tried.
bool FileExists(const Level_Board& level, const nstd::string& name)
{
    static const char* const kProbed[] = {"", ".png", ".jpg", ".ogv", ".obj.xml", ".xml"};
    for (const nstd::string& base : {level.GetLevelFolder() + name, name})
        for (const char* extension : kProbed)
            if (tesk::vfs::Resolve((base + extension).c_str(), kOpenFlags))
                return true;
    return false;
}

} // namespace

void DefineLevelNames(tesk::NameResolver& names, const Level_Board& level)
{
    const Level_Board* self = &level;
    // Levels and popups lie in the location's description: told not sound, it is not told
    // again for each level a level names.
    const std::string description = DescriptionOf(level);
    names.Define(game_names::kLevel, tesk::PointingInto(description, [self](const NameUse& use, std::string&) {
        // "level.object" names an object of the level (Destroy).
        const nstd::string name = Text(use.name);
        const size_t dot = name.find('.');
        return Found(LocationHasLevel(*self, dot == nstd::string::npos ? name : name.SubString(0, dot)));
    }));
    names.Define(game_names::kPopup, tesk::PointingInto(description, [self](const NameUse& use, std::string&) {
        const LevelBoardOwner* owner = self->Owner();
        return Found(owner == nullptr || owner->GetLevelKind(Text(use.name)) == 1);
    }));
    const tesk::NameResolver* resolver = &names;
    names.Define(game_names::kObject, [self, resolver](const NameUse& use, std::string& where) {
        // The scope of an object is a location (LocationSetState): another location's objects
        // are not read with this one.
        const LevelBoardOwner* owner = self->Owner();
        if (!use.scope.empty() && (owner == nullptr || Text(use.scope) != owner->GetLocationName()))
            return NameFound::kFound;
        const nstd::string name = Text(use.name);
        if (name.StartsWith(kBeltPrefix)) {
            // A belt item is looked up (and told) as one.
            NameUse item = use;
            item.kind = &game_names::kBeltItem;
            item.name = use.name.substr(std::char_traits<char>::length(kBeltPrefix));
            tesk::NameUses items;
            items.Add(std::move(item));
            return resolver->Resolve(items) == 0 ? NameFound::kFound : NameFound::kUnsound;
        }
        return FindObject(*self, name, where);
    });
    names.Define(game_names::kObjectState, [self](const NameUse& use, std::string& where) {
        // An object that names nothing is told for itself.
        const GameObject* object = nullptr;
        std::string ignored;
        if (FindObject(*self, Text(use.scope), ignored, &object) != NameFound::kFound || object == nullptr)
            return NameFound::kUnsound;
        const tesk::vector<StateInfo>& states = object->Settings().states;
        where = "among the states of the object " + std::string(object->GetName().c_str());
        return Found(std::any_of(states.begin(), states.end(),
                                 [&use](const StateInfo& state) { return state.name == Text(use.name); }));
    });
    names.Define(game_names::kObjectAnimation, [self](const NameUse& use, std::string& where) {
        // The animations of an object; belt items and visual modes keep their own.
        const GameObject* object = nullptr;
        std::string ignored;
        if (FindObject(*self, Text(use.scope), ignored, &object) != NameFound::kFound || object == nullptr)
            return NameFound::kUnsound;
        const tesk::vector<GameAnimaDesc>& animas = object->AnimaDescs();
        where = "among the animations of the object " + std::string(object->GetName().c_str());
        return Found(std::any_of(animas.begin(), animas.end(),
                                 [&use](const GameAnimaDesc& anima) { return anima.id == Text(use.name); }));
    });
    names.Define(game_names::kLevelItem, [self](const NameUse& use, std::string& where) {
        // What a container holds: an object, or an animation or scene item of the level.
        nstd::string name = Text(use.name);
        QualifyName(name, self->GetLevelName());
        const LevelContent& content = self->Content();
        const auto named = [&name](const auto& item) { return item.name == name; };
        const auto namedPtr = [&name](const auto& item) { return item->name == name; };
        if (std::any_of(content.animations.begin(), content.animations.end(), named) ||
            std::any_of(content.sceneItems.begin(), content.sceneItems.end(), namedPtr))
            return NameFound::kFound;
        const NameFound found = FindObject(*self, name, where);
        if (found == NameFound::kMissing)
            where = "among the objects, animations and scene items of level " + std::string(self->GetLevelName().c_str());
        return found;
    });
    names.Define(game_names::kContainer, [self](const NameUse& use, std::string& where) {
        nstd::string full = Text(use.name);
        QualifyName(full, self->GetLevelName());
        for (const Level_Board* level : LocationLevels(*self))
            for (const ContainerInfoPtr& container : level->Content().containers)
                if (container->name == full)
                    return NameFound::kFound;
        where = "among the containers of the location's levels";
        return NameFound::kMissing;
    });
    names.Define(game_names::kPhoto, [self](const NameUse& use, std::string&) {
        nstd::string full = Text(use.name);
        QualifyName(full, self->GetLevelName());
        for (const Level_Board* level : LocationLevels(*self))
            for (const PhotoPoint& photo : level->Content().photoPoints)
                if (photo.name == full)
                    return NameFound::kFound;
        return NameFound::kMissing;
    });
    names.Define(game_names::kCursorMode, [self](const NameUse& use, std::string&) {
        for (const Level_Board* level : LocationLevels(*self))
            if (level->GetCursorMode() != nullptr && level->GetCursorMode()->GetName() == Text(use.name))
                return NameFound::kFound;
        return NameFound::kMissing;
    });
    names.Define(game_names::kVisualMode, [self](const NameUse& use, std::string&) {
        // "SetOrbMode" names the level, "SetVisualMode" the mode with its ".Orb".
        const nstd::string name = Text(use.name);
        for (const Level_Board* level : LocationLevels(*self))
            if (const OrbMode* mode = level->GetOrbMode())
                if (mode->GetName() == name || mode->GetName() == name + ".Orb")
                    return NameFound::kFound;
        return NameFound::kMissing;
    });
    // A dialog file's texts are looked up as the level names it, in the table the dialog bar
    // reads them from: the location's dialog table, or the common one for a common dialog.
    const tesk::NameResolver* levelNames = &names;
    names.Define(game_names::kDialogFile, [self, levelNames](const NameUse& use, std::string& where) {
        const nstd::string folder = self->GetLevelFolder() + "Dialogs\\";
        where = "in " + std::string(folder.c_str());
        const nstd::string file = folder + Text(use.name);
        if (!tesk::vfs::Resolve(file.c_str(), kOpenFlags))
            return NameFound::kMissing;
        if (self->Owner() != nullptr) {
            tesk::NameUses texts;
            CollectDialogTextIds(tesk::vfs::Path(file),
                                 use.scope == kCommonDialogScope ? kCommonDialogScope : std::string_view(kDialogTextScope),
                                 texts);
            levelNames->Resolve(texts);
        }
        return NameFound::kFound;
    });
    // A choice of a dialog's choice list: a Line of the dialog file the action names, its path
    // below the level's dialogs the scope (one whose file does not read is told as that file).
    names.Define(game_names::kChoiceList, [](const NameUse& use, std::string& where) {
        const nstd::string file = Text(use.scope);
        std::shared_ptr<std::istream> stream = tesk::vfs::Open(tesk::vfs::Path(file), kOpenFlags);
        if (!stream)
            return NameFound::kUnsound;
        VFS::XmlTree tree;
        tree.Read(*stream);
        const VFS::XmlTree::Element* root = tree.Root();
        if (root == nullptr)
            return NameFound::kUnsound;
        std::string scratch;
        for (const VFS::XmlTree::Element* list = tree.FirstChild(*root); list; list = tree.NextSibling(*list)) {
            if (!VFS::XmlTree::NameIs(*list, "ChoiceList"))
                continue;
            for (const VFS::XmlTree::Element* line = tree.FirstChild(*list); line; line = tree.NextSibling(*line))
                if (VFS::XmlTree::NameIs(*line, "Line"))
                    if (const VFS::XmlTree::Attribute* id = tree.FindAttribute(*line, "id"))
                        if (VFS::XmlTree::Value(id->value, scratch) == use.name)
                            return NameFound::kFound;
        }
        where = "(no Line of that id in " + std::string(file.c_str()) + ")";
        return NameFound::kMissing;
    });
    names.Define(tesk::names::kFile, [self](const NameUse& use, std::string&) {
        return Found(FileExists(*self, Text(use.name)));
    });
    names.Define(tesk::names::kScene, [self](const NameUse& use, std::string& where) {
        // A scene the level shows over the play: a file below the location's folder.
        const LevelBoardOwner* owner = self->Owner();
        const nstd::string folder = owner != nullptr ? owner->GetLocationFolder() : self->GetLevelFolder();
        where = "(no file " + std::string(folder.c_str()) + std::string(use.name) + ".xml)";
        return Found(tesk::vfs::Resolve((folder + Text(use.name) + ".xml").c_str(), kOpenFlags));
    });
    if (const LevelBoardOwner* owner = level.Owner())
        owner->DefineLocationNames(names);
}
