// The story and extra lists, the settings and the frame boxes.
#include "Settings/GameStructure.h"

#include <set>

#include "Events/ContentError.h"
#include "Events/ContentXml.h"
#include "Events/GameHost.h"
#include "Events/GameNames.h"
#include "Settings/NameLookups.h"
#include "Settings/Settings.h"
#include "tesk/_fendle/XMLElement.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/Debug.h"
#include "tesk/core/MP.h"
#include "tesk/core/PathUtils.h"
#include "tesk/core/TeskCommon.h"
#include "tesk/core/UnsoundFiles.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSerialize.h"

namespace {

// The source the duplicate-name report names, as the structure's reader has always done.
constexpr const char* kReportSource = "Settings";

// A file of the root folder; the root comes from the program, the name is fixed.
tesk::vfs::Path FileInRoot(const tesk::vfs::Path& root, const char* name)
{
    tesk::vfs::Path file;
    if (!tesk::vfs::ContainedJoin(root, name, file))
        return tesk::vfs::Path(name);
    return file;
}

// The one word each of a box's drawing attributes is compared with.
constexpr tesk::Words kDrawTypes{"box draw type", "scale"};
constexpr tesk::Words kDrawFroms{"box draw from", "edge"};

GuiBox ReadBox(VFS::IOArchive& archive)
{
    GuiBox box;
    VFS::ReadNameAttr(archive, "image_id", tesk::names::kImage, box.imageId);
    Fendle::TRect<int> rect(-1, -1, -1, -1);
    if (VFS::TryReadRectAttr(archive, "rect", rect)) {
        box.x = rect.mX;
        box.y = rect.mY;
        box.width = rect.mWidth;
        box.height = rect.mHeight;
    }
    nstd::string drawType;
    if (VFS::ReadWordAttr(archive, "draw_type", kDrawTypes, drawType))
        box.scale = drawType == kDrawTypes("scale");
    nstd::string drawFrom;
    if (VFS::ReadWordAttr(archive, "draw_from", kDrawFroms, drawFrom))
        box.drawFromEdge = drawFrom == kDrawFroms("edge");
    return box;
}

} // namespace

GameStructure::GameStructure()
{
    gSettings.TransitionScalePivate = 1.0f;
}

bool GameStructure::Load(const tesk::vfs::Path& root)
{
    Clear();
    LoadBoxes();
    LoadSettings(root);
    const bool whole = LoadGameStructure(root);
    return whole && (!mNormal.empty() || !mExtra.empty());
}

void GameStructure::Clear()
{
    mNormal.clear();
    mExtra.clear();
    mLocationDescs.clear();
    mUndescribed.clear();
    mLocationCount = 0;
}

// A box keeps its first definition, also across later loads.
void GameStructure::LoadBoxes()
{
    const tesk::vfs::Path path(kBoxesFile);
    std::shared_ptr<std::istream> stream =
        OpenContentTelling(path, tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries, "list of boxes");
    if (!stream)
        return;
    VFS::LoaderXml archive(*stream, path);
    // A file that does not parse has been reported by the reader.
    if (archive.HasError())
        return;
    // The images the boxes name are looked up once the list is read.
    tesk::NameUses names;
    tesk::CollectNames collect(names);
    // Every section entered, found or not, is matched by one leave.
    const bool boxes = archive.enterSection("Boxes");
    if (!boxes && !archive.Told())
        ReportContentErrorIn(path.c_str(), "the list of boxes holds no Boxes element");
    if (boxes) {
        while (archive.enterSection("Box")) {
            nstd::string id;
            VFS::ReadWordAttr(archive, "id", kBoxIds, id);
            GuiBox box = ReadBox(archive);
            mBoxes.emplace(id.str(), box);
            archive.leaveSection();
        }
        archive.leaveSection();
    }
    archive.leaveSection();
    tesk::NameResolver().Resolve(names);
}

void GameStructure::LoadSettings(const tesk::vfs::Path& root)
{
    gSettings.Load(FileInRoot(root, "Settings.xml"));
}

namespace {

bool HasDescription(const tesk::vfs::Path& folder, const char* file, int line, const nstd::string& name)
{
    const tesk::vfs::Path description(VFS::AddSlash(folder.Text()) + LocationDesc::kFileName);
    if (tesk::vfs::Resolve(description, tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries))
        return true;
    tesk::ReportNamesNothing(file, line, "location", name.c_str(),
                             std::string("(no folder with its ") + LocationDesc::kFileName + ")");
    // Told here, where it is named: the files the game looks for in the folder (its task list,
    // its hints) are not told missing again.
    tesk::MarkFileUnsound(VFS::AddSlash(folder.Text()).c_str());
    return false;
}

} // namespace

bool GameStructure::LoadGameStructure(const tesk::vfs::Path& root)
{
    ContentXmlReader reader;
    const tesk::vfs::Path file = FileInRoot(root, "GameStructure.xml");
    // A file that is there but does not open as XML has been told by the parser.
    if (!reader.OpenTelling(file, "game structure"))
        return false;
    // One set for both kinds: a cut-scene may not share a location's name.
    std::set<std::string> names;
    // The cut-scenes the lists name are looked up once the structure is read.
    tesk::NameUses uses;
    tesk::CollectNames collect(uses);
    reader.Takes({{"", "GameStructure"},
                  {"GameStructure", "Normal"},
                  {"GameStructure", "Extra"},
                  {"Normal", "Location"},
                  {"Normal", "Parallax"},
                  {"Extra", "Location"},
                  {"Extra", "Parallax"}});
    while (reader.NextStartTag()) {
        const Fendle::XMLElement& element = reader.Element();
        tesk::vector<StructureEntry>* list = nullptr;
        if (element.GetSection() == "GameStructure/Normal")
            list = &mNormal;
        else if (element.GetSection() == "GameStructure/Extra")
            list = &mExtra;
        if (list == nullptr)
            continue;
        StructureEntry entry;
        if (element.GetValue() == "Location")
            entry.kind = StructureEntry::kLocation;
        else if (element.GetValue() == "Parallax")
            entry.kind = StructureEntry::kParallax;
        else
            continue;
        entry.name = reader.Attribute("path", entry.kind == StructureEntry::kLocation ? game_names::kLocation
                                                                                      : game_names::kCutScene);
        if (names.count(entry.name.str()) != 0) {
            tesk::LogStream(tesk::LogAt(kReportSource, reader.Line()))
                << "GameStructure.xml -> 2 or more the same names";
            tesk::ShowReport("DBG_MSGBOX", "", false);
            if (GameHost* app = GetGameHost())
                app->RequestQuit();
            return false;
        }
        // The name becomes a folder below the root: one that would leave it is refused.
        tesk::vfs::Path folder;
        const bool contained = tesk::vfs::ContainedJoin(root, entry.name, folder);
        // Every location counts, whether its folder can be used or not.
        if (entry.kind == StructureEntry::kLocation) {
            LocationDesc desc;
            desc.index = mLocationCount++;
            // A location without its folder is told here, where it is named, and nowhere else.
            const bool described = contained && HasDescription(folder, file.c_str(), reader.Line(), entry.name);
            if (described && desc.Load(root, entry.name))
                mLocationDescs.push_back(desc);
            else
                mUndescribed.insert(entry.name.str());
        }
        if (!contained) {
            ReportContentError(nstd::string(tesk::ContentErrorAt(
                file.c_str(), reader.Line(), 0, "entry path \"" + tesk::ReportedPath(entry.name.c_str()) + "\" refused")));
            continue;
        }
        names.insert(entry.name.str());
        list->push_back(entry);
    }
    // Without a location or cut-scene there is nothing to play: the start ends, and the
    // author learns which file left it empty.
    ResolveNames(uses);
    if (mNormal.empty() && mExtra.empty())
        reader.TellLacking("game structure", "Location or Parallax entry in GameStructure/Normal or GameStructure/Extra");
    // A structure that breaks off would cut the lists short, and a player's place in them
    // with it: it is not played (the reader has told where it broke).
    return !reader.Failed();
}

void GameStructure::ResolveNames(const tesk::NameUses& uses) const
{
    tesk::NameResolver resolver;
    // A location is the folder its description was read from; one whose description could not
    // be read was told as it was read.
    resolver.Define(game_names::kLocation, [this](const tesk::NameUse& use, std::string&) {
        return FindLocation(use.name.c_str()) != nullptr ? tesk::NameFound::kFound : tesk::NameFound::kUnsound;
    });
    resolver.Define(game_names::kCutScene, story_names::FindCutScene);
    resolver.Resolve(uses);
}

GuiBox GameStructure::GetBox(const nstd::string& id) const
{
    auto it = mBoxes.find(id.str());
    return it == mBoxes.end() ? GuiBox() : it->second;
}

const LocationDesc* GameStructure::FindLocation(const nstd::string& name) const
{
    const int found = FindLocationIndex(name);
    return found < 0 ? nullptr : &mLocationDescs[size_t(found)];
}

int GameStructure::FindLocationIndex(const nstd::string& name) const
{
    for (size_t i = 0; i < mLocationDescs.size(); ++i)
        if (mLocationDescs[i].name == name)
            return int(i);
    return -1;
}
