// Reading a location's description from its "Location.xml".
#include "Settings/LocationDesc.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Events/ContentError.h"
#include "Events/ContentXml.h"
#include "Settings/Settings.h"
#include "tesk/_fendle/XMLElement.h"
#include "tesk/_fendle/XMLParser.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/PathUtils.h"
#include "tesk/core/TeskCommon.h"
#include "tesk/core/MP.h"
#include "tesk/core/Vfs.h"
#include "tesk/sound/Sound.h"

namespace {

// The three level flags hold only for this exact text.
bool IsTrue(const nstd::string& text) { return text == "true"; }

// A sound named by content stays inside its folder: a name that would leave it is a content
// error and is left out.
bool InsideFolder(const char* folder, const nstd::string& name, const LocationDesc& desc)
{
    tesk::vfs::Path joined;
    if (tesk::vfs::ContainedJoin(tesk::vfs::Path(folder), name, joined))
        return true;
    ReportContentErrorIn(desc.dir + LocationDesc::kFileName, "sound \"" + WrittenPath(name) + "\" refused");
    return false;
}

// "music/" + the attribute, or empty for an absent, empty or refused attribute.
nstd::string MusicName(const nstd::string& value, const LocationDesc& desc)
{
    return value.empty() || !InsideFolder("music", value, desc) ? nstd::string() : "music/" + value;
}

// A time attribute read as "%f" would read it; the settings' value when absent or unreadable.
float TimeAttribute(const Fendle::XMLElement& element, const char* name, float fallback)
{
    if (element.GetAttributes().Find(name) == nullptr)
        return fallback;
    float value = 0.0f;
    return std::sscanf(element.GetAttribute(name).c_str(), "%f", &value) == 1 ? value : fallback;
}

// A music the description names by its path in the music folder (value) and plays as name.
void CheckMusic(const std::string& file, int line, const nstd::string& value, const nstd::string& name)
{
    if (!name.empty())
        tesk::sound::Sound::CheckNamed(file, line, value.c_str(), name, tesk::sound::kMusic);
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

    const std::string file = (dir + kFileName).c_str();
    std::vector<int> levelLines;  // of each level's element
    bool skippingLevel = false;  // the steps of a refused level go nowhere
    bool found = false;
    // The tracks of the ambient lists, checked once the description is known to be one: a file
    // without its Location element is told as that alone.
    struct ListTrack {
        int line;
        nstd::string written;
        nstd::string name;
    };
    std::vector<ListTrack> listTracks;
    while (reader.NextStartTag()) {
        const Fendle::XMLElement& element = reader.Element();
        const nstd::string& section = element.GetSection();
        const nstd::string& tag = element.GetValue();
        if (section.empty() && tag == "Location") {
            found = true;
            parallax = element.GetAttribute("parallax");
            amb_music = MusicName(element.GetAttribute("amb_music"), *this);
            awardt_music = MusicName(element.GetAttribute("awardt_music"), *this);
            CheckMusic(file, reader.Line(), element.GetAttribute("amb_music"), amb_music);
            CheckMusic(file, reader.Line(), element.GetAttribute("awardt_music"), awardt_music);
            amb_start_delay = TimeAttribute(element, "amb_start_delay", gSettings.AmbientTrackStartDelay);
            amb_pause = TimeAttribute(element, "amb_pause", gSettings.AmbientTrackPause);
            LoadStrings(locationName + ".str.xml");
        } else if (section == "Location/Levels/DefaultSteps" && tag == "Steps") {
            const nstd::string step = element.GetAttribute("path");
            if (InsideFolder("sounds", step, *this)) {
                defaultSteps.push_back("./sounds/" + step);
                tesk::sound::Sound::CheckNamed(file, reader.Line(), step.c_str(), defaultSteps.back());
            }
        } else if (section == "Location/Levels" && tag == "Level") {
            LevelDesc level;
            level.path = element.GetAttribute("path");
            level.popup = IsTrue(element.GetAttribute("popup"));
            level.can_click = IsTrue(element.GetAttribute("can_click"));
            level.i_spy = IsTrue(element.GetAttribute("i_spy"));
            level.ambient_list = element.GetAttribute("ambient_list");
            // The path names the level's folder: one that would leave the location is refused.
            tesk::vfs::Path levelFolder;
            if (!tesk::vfs::ContainedJoin(tesk::vfs::Path(dir), level.path, levelFolder)) {
                ReportContentErrorIn(dir + kFileName, "level \"" + WrittenPath(level.path) + "\" refused");
                skippingLevel = true;
                continue;
            }
            skippingLevel = false;
            const nstd::string help = element.GetAttribute("help_obj");
            if (!help.empty())
                level.help_obj = dir + level.path + "/" + help;
            // Its folder holds its content: one that does not is told here, where it is named.
            const tesk::vfs::Path content(VFS::AddSlash(levelFolder.Text()) + LevelDesc::kContentFile);
            if (!tesk::vfs::Resolve(content, tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries)) {
                tesk::ReportNamesNothing(file, reader.Line(), "level", level.path.c_str(),
                                         std::string("(no folder with its ") + LevelDesc::kContentFile + " in " +
                                             dir.c_str() + ")");
                level.content_told = true;
            }
            levelLines.push_back(reader.Line());
            levels.push_back(level);
        } else if (section == "Location/Levels/Level" && tag == "Steps") {
            // A "Steps" before any level has no level to go to: left out.
            const nstd::string step = element.GetAttribute("path");
            if (!levels.empty() && !skippingLevel && InsideFolder("sounds", step, *this)) {
                levels.back().step_sounds.push_back("./sounds/" + step);
                tesk::sound::Sound::CheckNamed(file, reader.Line(), step.c_str(), levels.back().step_sounds.back());
            }
        } else if (section == "AmbientLists" && tag == "List") {
            AmbientList list;
            list.id = element.GetAttribute("id");
            ambientLists.push_back(list);
        } else if (section == "AmbientLists/List" && tag == "Track") {
            const nstd::string track = element.GetAttribute("path");
            if (!ambientLists.empty() && InsideFolder("music", track, *this)) {
                ambientLists.back().tracks.push_back("music\\" + track);
                listTracks.push_back({reader.Line(), track, ambientLists.back().tracks.back()});
            }
        }
    }
    for (size_t i = 0; i < levels.size(); ++i) {
        LevelDesc& level = levels[i];
        if (level.step_sounds.empty())
            level.step_sounds = defaultSteps;
        // The playlist a level names is one of the file's lists (they may follow the levels).
        const auto named = [&](const AmbientList& list) { return list.id == level.ambient_list; };
        if (!level.ambient_list.empty() && std::none_of(ambientLists.begin(), ambientLists.end(), named))
            tesk::ReportNamesNothing(file, levelLines[i], "ambient list", level.ambient_list.c_str(),
                                     "among the file's AmbientLists");
    }
    if (!found) {
        reader.TellLacking("location's description", "Location element");
        return true;
    }
    for (const ListTrack& track : listTracks)
        CheckMusic(file, track.line, track.written, track.name);
    return true;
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
