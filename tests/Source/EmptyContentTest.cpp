// Every reader of content, the engine's and the game's, given a real file of the sample that
// holds nothing it could read (no bytes, white space, only the declaration, only a comment),
// whose root a comment that is never closed takes, or whose elements are sound but none of them
// what the reader needs, names the file once, and once only: whether the parser or the reader
// above it tells it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Events/ContentError.h"
#include "GAME/CISpyObjList.h"
#include "Game/Diary/PhotoSettings.h"
#include "Gui/ChooseDifficulty.h"
#include "Gui/CommonButtons.h"
#include "Gui/GuiWidget.h"
#include "Gui/MainScreen.h"
#include "Hints/LocationHint.h"
#include "Settings/GameStructure.h"
#include "Settings/LocationDesc.h"
#include "Settings/Settings.h"
#include "core/VfsFixture.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/GuiProto.h"
#include "tesk/_ovek/ParticleFiles.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/misc/AnyProperties.h"
#include "tesk/misc/AppProps.h"
#include "tesk/sound/AmbientTrackList.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> gTold;

void Collect(const char* text)
{
    gTold.emplace_back(text);
}

// The sample's content sources, three up from this folder's data.
fs::path ContentFolder()
{
    return fs::path(TESK_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "content";
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sample's file, and what each shape makes of it.
struct Shape {
    const char* name;
    std::function<std::string(const std::string& original)> make;
};

// Where the root element starts: the first "<" after the declaration and the comments.
size_t RootAt(const std::string& text)
{
    size_t at = text.find('<');
    while (at != std::string::npos && (text.compare(at, 2, "<?") == 0 || text.compare(at, 2, "<!") == 0)) {
        const size_t end = text.find(text.compare(at, 2, "<?") == 0 ? "?>" : "-->", at);
        at = end == std::string::npos ? end : text.find('<', end);
    }
    return at;
}

const Shape kShapes[] = {
    {"no bytes", [](const std::string&) { return std::string(); }},
    {"white space only", [](const std::string&) { return std::string("  \n\t\n      \r\n   \n"); }},
    {"the declaration only",
     [](const std::string&) { return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"); }},
    {"a comment only", [](const std::string&) { return std::string("<!-- the entries come later -->\n"); }},
    {"the declaration and a comment",
     [](const std::string&) { return std::string("<?xml version=\"1.0\"?>\n<!-- no hints yet -->\n"); }},
    // One fault, told by the parser, that may take the root element with it.
    {"a comment never closed before the root element",
     [](const std::string& original) { return std::string(original).insert(RootAt(original), "<!-- "); }},
};

// Writes the loose files and mounts them afresh (the file system lists them as it mounts them).
void WriteAndMount(const fs::path& dirs, std::initializer_list<std::pair<std::string, std::string>> files)
{
    for (const auto& [name, bytes] : files)
        vfstest::WriteFile(dirs / name, bytes);
    tesk::vfs::Shutdown();
    tesk::vfs::Init();
    ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
}

// A manifest of one entry loaded as the application loads a group: a failure its reader
// has not told is told by the application.
void LoadThroughManifest(const fs::path& dirs, const std::string& entry)
{
    ASSERT_NO_FATAL_FAILURE(WriteAndMount(
        dirs, {{"m.xml", "<ResourceManifest><Resources id=\"G\">" + entry + "</Resources></ResourceManifest>"}}));
    Fendle::ResourceManager manager;
    Fendle::ResourceManager::ParseContext parse;
    ASSERT_TRUE(manager.LoadManifest(tesk::vfs::Path("m.xml"), parse)) << parse.error.str();
    Fendle::ResourceManager::LoadContext load;
    if (!manager.LoadGroup("G", load) && !load.told)
        ReportContentError(load.error);
}

struct Reader {
    const char* kind;
    const char* source;  // below the content folder
    const char* file;    // as the content names it
    std::function<void(const fs::path& dirs)> read;
    // It reads from its root's start tag wherever that lies (text before it is skipped).
    bool rootAnywhere = false;
};

const Reader kReaders[] = {
    // The game's readers.
    {"settings", "world/locations/Settings.xml", "locations/Settings.xml",
     [](const fs::path&) {
         Settings settings;
         settings.Load(tesk::vfs::Path("locations/Settings.xml"));
     }},
    {"game structure", "world/locations/GameStructure.xml", "locations/GameStructure.xml",
     [](const fs::path&) {
         GameStructure structure;
         structure.LoadGameStructure(tesk::vfs::Path("locations"));
     }},
    {"boxes", "world/images/gui/boxes/boxes.xml", "images/gui/boxes/boxes.xml",
     [](const fs::path& dirs) {
         // The structure reads its settings and entries too: those are sound.
         ASSERT_NO_FATAL_FAILURE(WriteAndMount(
             dirs, {{"locations/Settings.xml", "<Settings/>"},
                    {"locations/GameStructure.xml",
                     "<GameStructure><Normal><Parallax path=\"intro\"/></Normal></GameStructure>"},
                    {"pxs/intro.xml", "<Scene/>"}}));
         GameStructure structure;
         EXPECT_TRUE(structure.Load(tesk::vfs::Path("locations")));
     }},
    {"location", "world/locations/shore/Location.xml", "locations/shore/Location.xml",
     [](const fs::path&) {
         LocationDesc desc;
         desc.Load(tesk::vfs::Path("locations"), "shore");
     }},
    {"location hints", "world/locations/shore/Hint.xml", "locations/shore/Hint.xml",
     [](const fs::path&) {
         LocationHint hints("locations/shore");
     }},
    {"find list", "world/locations/lamp_room/LampRoom/ISpy.xml", "locations/lamp_room/LampRoom/ISpy.xml",
     [](const fs::path&) {
         CISpyObjList list;
         list.Load(nullptr, "locations/lamp_room/LampRoom/");
     }},
    {"photo settings", "world/locations/!Photo/Photo.xml", "locations/!Photo/Photo.xml",
     [](const fs::path&) {
         PhotoSettings photo;
     }},
    {"layout", "world/guis/chose_difficult/chose_difficult.xml", "guis/chose_difficult/chose_difficult.xml",
     [](const fs::path&) {
         boost::intrusive_ptr<GuiWidget> layout(new GuiWidget(nullptr));
         layout->Load(tesk::vfs::Path("guis/chose_difficult/chose_difficult.xml"), ChooseDifficulty::kButtonIds);
     }},
    {"button catalogue", "world/guis/common_buttons/common_buttons.xml", "guis/common_buttons/common_buttons.xml",
     [](const fs::path&) { EXPECT_EQ(CreateCommonButton("close", nullptr, {0, 0, 100, 100}), nullptr); }},
    {"main menu", "world/mainmenu/mainmenu.xml", "mainmenu/mainmenu.xml",
     [](const fs::path&) {
         boost::intrusive_ptr<MainScreen> menu(new MainScreen);
         EXPECT_FALSE(menu->IsUsable());
     }},
    // The engine's readers.
    {"scene", "world/locations/lamp_room/LampRoom/note_read.xml", "locations/lamp_room/LampRoom/note_read.xml",
     [](const fs::path&) {
         Ovek::SGxNodePtr scene;
         Ovek::LoadSGxFile(scene, tesk::vfs::Path("locations/lamp_room/LampRoom/note_read.xml"), nullptr);
     }},
    {"ambient track", "world/sounds/shore_ambient.xml", "sounds/shore_ambient.xml",
     [](const fs::path&) { Ovek::AmbientTrackList::Load(tesk::vfs::Path("sounds/shore_ambient.xml"), false); }},
    {"properties", "base/properties/properties.xml", "properties/properties.xml",
     [](const fs::path& dirs) {
         // Beside it the file it includes, as the sample has it.
         ASSERT_NO_FATAL_FAILURE(
             WriteAndMount(dirs, {{"properties/build.xml", ReadBytes(ContentFolder() / "base/properties/build.xml")}}));
         tesk::AppProps properties;
         properties.Init(0, nullptr);
     }},
    {"GUI prototype", "world/guis/location_list.xml", "guis/location_list.xml",
     [](const fs::path& dirs) {
         LoadThroughManifest(dirs, "<Gui.Widget id=\"G_LIST\" path=\"guis/location_list\"/>");
     }},
    {"GUI prototype named by a prototype", "world/guis/location_list.xml", "guis/location_list.xml",
     [](const fs::path& dirs) {
         ASSERT_NO_FATAL_FAILURE(WriteAndMount(
             dirs, {{"guis/outer.xml", "<Widget><Resources><Widget id=\"LIST\" path=\"location_list\"/></Resources>"
                                       "<Widget proto=\"LIST\"/></Widget>"}}));
         LoadThroughManifest(dirs, "<Gui.Widget id=\"G_OUTER\" path=\"guis/outer\"/>");
     }},
    {"particle system", "world/scenes/particles/new_task.xml", "scenes/particles/new_task.xml",
     [](const fs::path& dirs) {
         Ovek::InstallParticleResources();
         LoadThroughManifest(dirs, "<PSystem id=\"PS\" path=\"scenes/particles/new_task\"/>");
     }},
    {"string table", "base/strings/common.xml", "strings/common.xml",
     [](const fs::path& dirs) {
         LoadThroughManifest(dirs, "<StringTable id=\"STR\" path=\"strings/common.xml\"/>");
     },
     true},
    {"resource manifest", "base/properties/resources.xml", "properties/resources.xml",
     [](const fs::path&) {
         Fendle::ResourceManager manager;
         Fendle::ResourceManager::ParseContext parse;
         if (!manager.LoadManifest(tesk::vfs::Path("properties/resources.xml"), parse) && !parse.told)
             ReportContentError(parse.error);
     }},
};

class EmptyContentTest : public vfstest::VfsTest {
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        mPrevious = SetContentErrorListener(&Collect);
        gTold.clear();
    }
    void TearDown() override
    {
        SetContentErrorListener(mPrevious);
        Ovek::AmbientTrackList::Destroy();
        Fendle::ResourceManager::SetPSystemMaker(nullptr);
        VfsTest::TearDown();
    }

    void Write(const std::string& file, const std::string& bytes) { WriteAndMount(Dirs(), {{file, bytes}}); }

    // The reader's file written as `text` and read: what was told, which must be one report
    // (empty when it was not).
    std::string ToldOnceReading(const Reader& reader, const std::string& text)
    {
        Write(reader.file, text);
        if (HasFatalFailure())
            return std::string();
        gTold.clear();
        reader.read(Dirs());
        EXPECT_EQ(gTold.size(), 1u) << (gTold.empty() ? std::string("nothing told") : gTold[0] + " / " + gTold.back());
        return gTold.size() == 1 ? gTold[0] : std::string();
    }

    ContentErrorListener mPrevious = nullptr;
};

TEST_F(EmptyContentTest, EachReaderNamesAFileWithNothingToReadOnce)
{
    for (const Reader& reader : kReaders) {
        ASSERT_TRUE(fs::exists(ContentFolder() / reader.source)) << reader.source;
        // Reports write paths with "/".
        const std::string named = reader.file;
        const std::string original = ReadBytes(ContentFolder() / reader.source);
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(std::string(reader.kind) + ", " + shape.name);
            const std::string told = ToldOnceReading(reader, shape.make(original));
            ASSERT_FALSE(HasFatalFailure());
            if (!told.empty()) {
                EXPECT_NE(told.find(named), std::string::npos) << told;
            }
        }
    }
}

// The shapes of a file that holds elements, none of them what its reader needs: the parser
// reads them well, so only the reader's own check can tell the file.
std::string RootName(const std::string& text)
{
    const size_t at = RootAt(text) + 1;
    return text.substr(at, text.find_first_of(" \t\r\n/>", at) - at);
}

constexpr const char* kRootInside = "its root inside another element";

const Shape kLackingShapes[] = {
    {"another root element",
     [](const std::string&) { return std::string("<?xml version=\"1.0\"?>\n<Notes>\n  <Note text=\"later\"/>\n</Notes>\n"); }},
    {"its root renamed",
     [](const std::string& original) {
         const std::string name = RootName(original);
         std::string text = original;
         // A root that closes itself has no end tag.
         if (const size_t end = text.rfind("</" + name); end != std::string::npos && end > RootAt(text))
             text.replace(end, name.size() + 2, "</Draft" + name);
         return text.replace(RootAt(text), name.size() + 1, "<Draft" + name);
     }},
    {kRootInside,
     [](const std::string& original) {
         return std::string(original).insert(RootAt(original), "<Draft>\n") + "</Draft>\n";
     }},
};

TEST_F(EmptyContentTest, EachReaderNamesAFileWithoutWhatItNeedsOnce)
{
    for (const Reader& reader : kReaders) {
        // Reports write paths with "/".
        const std::string named = reader.file;
        // The particle system's entry tells the path it names, in its fixed words.
        const std::string entry = std::string(reader.file).substr(0, std::string(reader.file).rfind(".xml"));
        const std::string original = ReadBytes(ContentFolder() / reader.source);
        for (const Shape& shape : kLackingShapes) {
            if (reader.rootAnywhere && std::string(shape.name) == kRootInside)
                continue;
            SCOPED_TRACE(std::string(reader.kind) + ", " + shape.name);
            ASSERT_NO_FATAL_FAILURE(Write(reader.file, shape.make(original)));
            gTold.clear();
            reader.read(Dirs());
            EXPECT_EQ(gTold.size(), 1u) << (gTold.empty() ? std::string("nothing told") : gTold[0] + " / " + gTold.back());
            if (!gTold.empty()) {
                EXPECT_TRUE(gTold[0].find(named) != std::string::npos || gTold[0].find(entry) != std::string::npos)
                    << gTold[0];
            }
        }
    }
}

// The same readers tell nothing of the files as the sample has them, where those read on
// their own.
TEST_F(EmptyContentTest, TheSampleFilesAreToldNothing)
{
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.kind);
        const std::string kind = reader.kind;
        if (kind == "game structure" || kind == "location" || kind == "resource manifest" || kind == "layout" ||
            kind == "button catalogue" || kind == "main menu" || kind == "ambient track" || kind == "photo settings")
            continue;  // they name further files of their own (an ambient track its sounds, the photo its overlays)
        ASSERT_NO_FATAL_FAILURE(Write(reader.file, ReadBytes(ContentFolder() / reader.source)));
        gTold.clear();
        reader.read(Dirs());
        EXPECT_TRUE(gTold.empty()) << gTold[0];
    }
}

// A location whose description its reader told (here a file in UTF-16) is one report: the
// structure knows it was told, so the board that plays the location tells it no second time.
TEST_F(EmptyContentTest, ALocationWhoseDescriptionWasToldIsNotToldAgain)
{
    std::string utf16 = "\xFF\xFE";
    for (char c : ReadBytes(ContentFolder() / "world/locations/shore/Location.xml"))
        utf16 += std::string{c, '\0'};
    ASSERT_NO_FATAL_FAILURE(Write("locations/shore/Location.xml", utf16));
    ASSERT_NO_FATAL_FAILURE(Write("locations/GameStructure.xml",
                                  "<GameStructure><Normal><Location path=\"shore\"/></Normal></GameStructure>"));
    gTold.clear();
    GameStructure structure;
    EXPECT_TRUE(structure.LoadGameStructure(tesk::vfs::Path("locations")));
    EXPECT_EQ(structure.FindLocation("shore"), nullptr);
    ASSERT_EQ(gTold.size(), 1u) << gTold[0] + " / " + gTold.back();
    EXPECT_NE(gTold[0].find("locations/shore/Location.xml"), std::string::npos) << gTold[0];
    EXPECT_TRUE(structure.DescriptionTold("shore"));
    // A name the structure does not list is told by whoever asks for it.
    EXPECT_FALSE(structure.DescriptionTold("cove"));
}

} // namespace
