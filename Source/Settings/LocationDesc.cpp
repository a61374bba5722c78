// Reading a location's description from its "Location.xml".
#include "Settings/LocationDesc.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Events/ContentError.h"
#include "Events/ContentXml.h"
#include "Events/GameNames.h"
#include "Settings/NameLookups.h"
#include "Settings/Settings.h"
#include "tesk/_fendle/XMLElement.h"
#include "tesk/_fendle/XMLParser.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/PathUtils.h"
#include "tesk/core/UnsoundFiles.h"
#include "tesk/core/TeskCommon.h"
#include "tesk/core/MP.h"
#include "tesk/core/Vfs.h"
#include "tesk/sound/Sound.h"

namespace {

// Where the sounds a description names are sought, as the game plays them.
constexpr const char* kStepScope = "./sounds/";
constexpr const char* kMusicScope = "music/";

// A sound named by content stays inside its folder: a name that would leave it is a content
// error and is left out.
// Told once at the line of its element (the resolver leaves it to this report).
bool InsideFolder(const char* folder, const nstd::string& name, const LocationDesc& desc, int line)
{
    tesk::vfs::Path joined;
    if (tesk::vfs::ContainedJoin(tesk::vfs::Path(folder), name, joined))
        return true;
    ReportContentError(nstd::string(tesk::ContentErrorAt((desc.dir + LocationDesc::kFileName).c_str(), line, 0,
                                                         "sound \"" + tesk::ReportedPath(name.c_str()) +
                                                             "\" leaves its folder " + folder + "; it is left out")
                                        .c_str()));
    return false;
}

// "music/" + the attribute, or empty for an absent, empty or refused attribute.
nstd::string MusicName(const nstd::string& value, const LocationDesc& desc, int line)
{
    return value.empty() || !InsideFolder("music", value, desc, line) ? nstd::string() : "music/" + value;
}

// A time attribute read as "%f" would read it; the settings' value when absent or unreadable.
float TimeAttribute(const ContentXmlReader& reader, const char* name, float fallback)
{
    if (reader.Element().GetAttributes().Find(name) == nullptr)
        return fallback;
    float value = 0.0f;
    return std::sscanf(reader.Attribute(name, tesk::kNumber).c_str(), "%f", &value) == 1 ? value : fallback;
}

} // namespace

void AmbientList::NextIndex()
{
    ++next;
    if (next >= int(tracks.size()))
        next = 0;
}

bool AmbientList::Contains(const nstd::string& track) const
{
    const nstd::string wanted = VFS::Normalize(track, nstd::string());
    for (const nstd::string& own : tracks)
        if (tesk::PathEquals(VFS::Normalize(own, nstd::string()).c_str(), wanted.c_str()))
            return true;
    return false;
}

bool LocationDesc::Load(const tesk::vfs::Path& root, const nstd::string& locationName)
{
    name = locationName;
    tesk::vfs::Path folder;
    if (!tesk::vfs::ContainedJoin(root, locationName, folder)) {
        ReportContentError("Location \"" + WrittenPath(locationName) + "\": the name is not a folder below " +
                           WrittenPath(root.Text()));
        return false;
    }
    dir = VFS::AddSlash(folder.Text());

    ContentXmlReader reader;
    // A location the structure lists has its description: without one it is not played.
    if (!reader.OpenTelling(tesk::vfs::Path(dir + kFileName), "location's description"))
        return false;
    amb_start_delay = gSettings.AmbientTrackStartDelay;
    amb_pause = gSettings.AmbientTrackPause;

    // Every name the description gives, looked up once it is read.
    tesk::NameUses names;
    bool skippingLevel = false;  // the steps of a refused level go nowhere
    bool found = false;
    {
        tesk::CollectNames collect(names);
        reader.Takes({{"", "Location"},
                      {"Location", "Levels"},
                      {"Levels", "DefaultSteps"},
                      {"DefaultSteps", "Steps"},
                      {"Levels", "Level"},
                      {"Level", "Steps"},
                      {"", "AmbientLists"},
                      {"AmbientLists", "List"},
                      {"List", "Track"}});
        while (reader.NextStartTag()) {
            const Fendle::XMLElement& element = reader.Element();
            const nstd::string& section = element.GetSection();
            const nstd::string& tag = element.GetValue();
            if (section.empty() && tag == "Location") {
                found = true;
                parallax = reader.Attribute("parallax", game_names::kCutScene);
                amb_music = MusicName(reader.Attribute("amb_music", tesk::names::kMusic, kMusicScope), *this, reader.Line());
                awardt_music =
                    MusicName(reader.Attribute("awardt_music", tesk::names::kMusic, kMusicScope), *this, reader.Line());
                amb_start_delay = TimeAttribute(reader, "amb_start_delay", gSettings.AmbientTrackStartDelay);
                amb_pause = TimeAttribute(reader, "amb_pause", gSettings.AmbientTrackPause);
                LoadStrings(locationName + ".str.xml");
            } else if (section == "Location/Levels/DefaultSteps" && tag == "Steps") {
                const nstd::string step = reader.Attribute("path", tesk::names::kSound, kStepScope);
                if (InsideFolder("sounds", step, *this, reader.Line()))
                    defaultSteps.push_back(kStepScope + step);
            } else if (section == "Location/Levels" && tag == "Level") {
                LevelDesc level;
                // The path defines the level: its folder is looked up.
                level.path = reader.Attribute("path", game_names::kLevel);
                // Each flag holds only for the exact text "true".
                level.popup = reader.Flag("popup", false);
                level.can_click = reader.Flag("can_click", false);
                level.i_spy = reader.Flag("i_spy", false);
                level.ambient_list = reader.Attribute("ambient_list", game_names::kAmbientList);
                // The path names the level's folder: one that would leave the location is refused.
                tesk::vfs::Path levelFolder;
                if (!tesk::vfs::ContainedJoin(tesk::vfs::Path(dir), level.path, levelFolder)) {
                    ReportContentError(nstd::string(
                        tesk::ContentErrorAt((dir + kFileName).c_str(), reader.Line(), 0,
                                             "level \"" + tesk::ReportedPath(level.path.c_str()) +
                                                 "\" leaves the location's folder; it is left out")
                            .c_str()));
                    // The names that point at the level left out are not told again.
                    tesk::MarkFileIncomplete((dir + kFileName).c_str());
                    skippingLevel = true;
                    continue;
                }
                skippingLevel = false;
                // The level's help scene, a file of the level's folder.
                const nstd::string help =
                    reader.Attribute("help_obj", tesk::names::kScene, (dir + level.path + "/").c_str());
                if (!help.empty())
                    level.help_obj = dir + level.path + "/" + help;
                levels.push_back(level);
            } else if (section == "Location/Levels/Level" && tag == "Steps") {
                // A "Steps" before any level has no level to go to: left out.
                const nstd::string step = reader.Attribute("path", tesk::names::kSound, kStepScope);
                if (!levels.empty() && !skippingLevel && InsideFolder("sounds", step, *this, reader.Line()))
                    levels.back().step_sounds.push_back(kStepScope + step);
            } else if (section == "AmbientLists" && tag == "List") {
                AmbientList list;
                list.id = reader.Attribute("id", tesk::kText);
                ambientLists.push_back(list);
            } else if (section == "AmbientLists/List" && tag == "Track") {
                const nstd::string track = reader.Attribute("path", tesk::names::kMusic, kMusicScope);
                if (!ambientLists.empty() && InsideFolder("music", track, *this, reader.Line()))
                    ambientLists.back().tracks.push_back("music\\" + track);
            }
        }
    }
    for (LevelDesc& level : levels)
        if (level.step_sounds.empty())
            level.step_sounds = defaultSteps;
    if (!found) {
        reader.TellLacking("location's description", "Location element");
        return true;
    }
    ResolveNames(names);
    return true;
}

void LocationDesc::ResolveNames(const tesk::NameUses& names)
{
    tesk::NameResolver resolver;
    // A level's folder holds its content: one that does not is told here, where it is named,
    // and not again when the level is played.
    resolver.Define(game_names::kLevel, [this](const tesk::NameUse& use, std::string& where) {
        tesk::vfs::Path folder;
        if (!tesk::vfs::ContainedJoin(tesk::vfs::Path(dir), use.name.c_str(), folder))
            return tesk::NameFound::kUnsound;
        const tesk::vfs::Path content(VFS::AddSlash(folder.Text()) + LevelDesc::kContentFile);
        if (tesk::vfs::Resolve(content, tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries))
            return tesk::NameFound::kFound;
        for (LevelDesc& level : levels)
            if (level.path == use.name.c_str())
                level.content_told = true;
        where = std::string("(no folder with its ") + LevelDesc::kContentFile + " in " + dir.c_str() + ")";
        // The level meant is not made: the names that point at it (hints, other levels' jumps
        // and objects) are not told again.
        tesk::MarkFileIncomplete((dir + kFileName).c_str());
        return tesk::NameFound::kMissing;
    });
    // The playlist a level names is one of the file's lists (they may follow the levels).
    resolver.Define(game_names::kAmbientList, [this](const tesk::NameUse& use, std::string&) {
        for (const AmbientList& list : ambientLists)
            if (list.id == use.name.c_str())
                return tesk::NameFound::kFound;
        return tesk::NameFound::kMissing;
    });
    resolver.Define(tesk::names::kSound, story_names::SoundInFolder(tesk::sound::kEffect));
    resolver.Define(tesk::names::kMusic, story_names::SoundInFolder(tesk::sound::kMusic));
    // A level's help scene, in the level's folder; shown, one that is not there is not told again.
    resolver.Define(tesk::names::kScene, [](const tesk::NameUse& use, std::string& where) {
        return story_names::FindContentFile(use.scope + use.name + ".xml", where);
    });
    resolver.Define(game_names::kCutScene, story_names::FindCutScene);
    resolver.Resolve(names);
}

void LocationDesc::LoadStrings(const nstd::string& file)
{
    if (strings)
        return;
    strings = new StringTable();
    tesk::vfs::Path path;
    if (!tesk::vfs::ContainedJoin(tesk::vfs::Path("strings"), file, path))
        return;
    // Every location has its string table: one that is not there is told.
    Fendle::XMLParser parser;
    if (OpenParserTelling(parser, path, "location's string table"))
        strings->Load(parser);
}
