// Every reader of content, given a real file of the sample made malformed in each common
// shape, tells the fault once through the content-error road, naming the file, the line and
// the column, and its caller goes on where it can.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "core/VfsFixture.h"
#include "tesk/_fendle/FontData.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/GuiProto.h"
#include "tesk/_ovek/ParticleFiles.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/misc/AnyProperties.h"
#include "tesk/misc/AppProps.h"
#include "tesk/sound/AmbientTrackList.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> gReports;
// The loose files of the test's data folder.
fs::path gDirs;

void Collect(const char* text)
{
    gReports.emplace_back(text);
}

// The project's folder, three up from this folder's data.
fs::path ProjectFolder()
{
    return fs::path(TESK_TEST_DATA_DIR).parent_path().parent_path().parent_path();
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int LineOf(const std::string& text, size_t at)
{
    return 1 + int(std::count(text.begin(), text.begin() + long(at), '\n'));
}

// One way to damage a file: the damaged text, and the line its first fault stands on (0 when
// the fault is found further on, where the parse stops).
struct Shape {
    const char* name;
    std::function<std::string(std::string text, size_t parent, size_t empty, int& line)> make;
};

// The place of an element's "/>" and of the last quote before it.
size_t EmptyEnd(const std::string& text, size_t empty) { return text.find("/>", empty); }

const Shape kXmlShapes[] = {
    {"a stray '<' before an element with children",
     [](std::string text, size_t parent, size_t, int& line) {
         line = LineOf(text, parent);
         return text.insert(parent, "< ");
     }},
    {"a stray '<' before an empty element",
     [](std::string text, size_t, size_t empty, int& line) {
         line = LineOf(text, empty);
         return text.insert(empty, "< ");
     }},
    {"a truncated tag",
     [](std::string text, size_t, size_t empty, int& line) {
         line = 0;
         return text.erase(EmptyEnd(text, empty), 2);
     }},
    {"an unclosed quote",
     [](std::string text, size_t, size_t empty, int& line) {
         line = 0;
         return text.erase(text.rfind('"', EmptyEnd(text, empty)), 1);
     }},
    {"a file cut in half",
     [](std::string text, size_t, size_t, int& line) {
         line = 0;
         return text.substr(0, text.size() / 2);
     }},
    {"bytes that are not UTF-8",
     [](std::string text, size_t, size_t empty, int& line) {
         line = LineOf(text, empty);
         return text.insert(text.find('"', empty) + 1, "\xFF\xC3(");
     }},
    {"a NUL byte",
     [](std::string text, size_t, size_t empty, int& line) {
         line = LineOf(text, empty);
         return text.insert(empty, 1, '\0');
     }},
    // Files with no element at all, told at their end.
    {"an empty file", [](std::string, size_t, size_t, int& line) { line = 1; return std::string(); }},
    {"white space only", [](std::string, size_t, size_t, int& line) { line = 3; return std::string("  \n\t\n   "); }},
    {"a declaration only",
     [](std::string, size_t, size_t, int& line) {
         line = 2;
         return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
     }},
    {"comments only",
     [](std::string, size_t, size_t, int& line) {
         line = 2;
         return std::string("<!-- written later -->\n<!-- really -->");
     }},
};

class MalformedContentTest : public vfstest::VfsTest {
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        mPrevious = tesk::SetContentErrorHook(&Collect);
        gReports.clear();
        gDirs = Dirs();
    }
    void TearDown() override
    {
        tesk::SetContentErrorHook(mPrevious);
        Ovek::AmbientTrackList::Destroy();
        Fendle::ResourceManager::SetPSystemMaker(nullptr);
        VfsTest::TearDown();
    }

    // Exactly one report, naming the file (as the content names it), a line and a column.
    void ExpectOneReport(const std::string& file, int line)
    {
        // Reports write paths with "/".
        const std::string& named = file;
        std::string all;
        for (const std::string& text : gReports)
            all += "\n" + text;
        ASSERT_EQ(gReports.size(), 1u) << (gReports.empty() ? std::string("no report") : all);
        const std::string& report = gReports[0];
        EXPECT_EQ(report.rfind(named + ", line ", 0), 0u) << report;
        std::smatch place;
        ASSERT_TRUE(std::regex_search(report, place, std::regex("^[^,]*, line ([0-9]+), column ([1-9][0-9]*): .+")))
            << report;
        if (line) {
            EXPECT_EQ(std::stoi(place[1]), line) << report;
        }
    }

    // The loose files as they now are (the file system lists them as it mounts them).
    void Write(const std::string& file, const std::string& bytes)
    {
        vfstest::WriteFile(Dirs() / file, bytes);
        tesk::vfs::Shutdown();
        tesk::vfs::Init();
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
    }

    tesk::ContentErrorHook mPrevious = nullptr;
};

// Reads one damaged file through one reader.
struct Reader {
    const char* kind;
    const char* source;  // below the project's content folder
    const char* file;    // as the content names it
    const char* parent;  // the start of an element with children
    const char* empty;   // the start of an empty element with an attribute
    std::function<void(const tesk::vfs::Path&)> read;
};

// A manifest of one entry, for the readers that the resource manager opens.
void LoadThroughManifest(const std::string& entry, bool expectGoingOn)
{
    vfstest::WriteFile(gDirs / "m.xml",
                       "<ResourceManifest><Resources id=\"G\">" + entry + "</Resources></ResourceManifest>");
    tesk::vfs::Shutdown();
    tesk::vfs::Init();
    ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
    Fendle::ResourceManager manager;
    Fendle::ResourceManager::ParseContext parse;
    ASSERT_TRUE(manager.LoadManifest(tesk::vfs::Path("m.xml"), parse)) << parse.error.str();
    Fendle::ResourceManager::LoadContext load;
    manager.LoadGroup("G", load);
    if (expectGoingOn) {
        EXPECT_FALSE(load.failed) << load.error.str();
    }
}

const Reader kReaders[] = {
    {"scene", "world/locations/lamp_room/LampRoom/note_read.xml", "locations/lamp_room/LampRoom/note_read.xml",
     "<Group name=\"Ink\"", "<XSprite",
     [](const tesk::vfs::Path& path) {
         Ovek::SGxNodePtr scene;
         Ovek::LoadSGxFile(scene, path, nullptr);
     }},
    {"GUI prototype", "world/guis/location_list.xml", "guis/location_list.xml", "<Widget type=\"List\"",
     "<Color key=\"frame\"",
     [](const tesk::vfs::Path& path) {
         Ovek::Gui::ProtoRef proto;
         auto stream = tesk::vfs::Open(path, 20);
         ASSERT_TRUE(stream);
         Ovek::Gui::LoadProtoFile(*stream, path, proto, nullptr);
     }},
    {"particle system", "world/scenes/particles/new_task.xml", "scenes/particles/new_task.xml", "<Resources>",
     "<Image id=",
     [](const tesk::vfs::Path&) {
         Ovek::InstallParticleResources();
         LoadThroughManifest("<PSystem id=\"PS\" path=\"scenes/particles/new_task\"/>", true);
     }},
    {"ambient track", "world/sounds/shore_ambient.xml", "sounds/shore_ambient.xml", "<AmbientTrack",
     "<Ambient path=\"chime\"",
     [](const tesk::vfs::Path& path) {
         // The sounds it names lie beside it, as in the sample.
         for (const char* sound : {"sounds/gull.ogg", "sounds/chime.ogg"})
             std::ofstream(gDirs / sound) << "sound";
         Ovek::AmbientTrackList::Load(path, false);
     }},
    {"properties", "base/properties/properties.xml", "properties/properties.xml", "<Props>", "<DrawFpsMode",
     [](const tesk::vfs::Path&) {
         // Read as the program reads them, sections, includes and all.
         vfstest::WriteFile(gDirs / "properties/build.xml", "<Props><ContentVersion text=\"1\"/></Props>");
         tesk::vfs::Shutdown();
         tesk::vfs::Init();
         tesk::vfs::MountDataDirs("_datadirs");
         tesk::AppProps properties;
         tesk::LoadProps(properties, "properties.xml");
     }},
    {"string table", "base/strings/common.xml", "strings/common.xml", "<StringTable", "<String id=\"WIN_TITLE_CE\"",
     [](const tesk::vfs::Path&) {
         // A file too small to hold a document does not open: its entry fails (told once).
         LoadThroughManifest("<StringTable id=\"STR\" path=\"strings/common.xml\"/>",
                             fs::file_size(gDirs / "strings/common.xml") > 4);
     }},
    {"resource manifest", "base/properties/resources.xml", "properties/resources.xml", "<Resources id=\"Init\"",
     "<StringTable id=\"STR_COMMON\"",
     [](const tesk::vfs::Path& path) {
         Fendle::ResourceManager manager;
         Fendle::ResourceManager::ParseContext parse;
         manager.LoadManifest(path, parse);
         // The files its entries name are not in this file system: what this test looks at is
         // the file's own fault.
         std::erase_if(gReports, [](const std::string& report) { return report.find("\" names nothing") != std::string::npos; });
     }},
};

TEST_F(MalformedContentTest, EachXmlReaderTellsEachShapeOnceWithTheFileLineAndColumn)
{
    for (const Reader& reader : kReaders) {
        const std::string original = ReadBytes(ProjectFolder() / "content" / reader.source);
        const size_t parent = original.find(reader.parent), empty = original.find(reader.empty);
        ASSERT_TRUE(parent != std::string::npos && empty != std::string::npos) << reader.source;
        for (const Shape& shape : kXmlShapes) {
            SCOPED_TRACE(std::string(reader.kind) + ", " + shape.name);
            int line = 0;
            ASSERT_NO_FATAL_FAILURE(Write(reader.file, shape.make(original, parent, empty, line)));
            gReports.clear();
            reader.read(tesk::vfs::Path(reader.file));
            ExpectOneReport(reader.file, line);
        }
        // The file as the sample has it is told nothing.
        ASSERT_NO_FATAL_FAILURE(Write(reader.file, original));
        gReports.clear();
        reader.read(tesk::vfs::Path(reader.file));
        EXPECT_TRUE(gReports.empty()) << reader.kind << ": " << gReports[0];
    }
}

// The font descriptor of the sample (as the content build makes it), damaged the ways a text
// of commands can be.
TEST_F(MalformedContentTest, TheFontDescriptorTellsEachShapeOnceWithTheFileLineAndColumn)
{
    const fs::path built = fs::path(TESK_BUILD_DIR) / "content" / "stage" / "base" / "fonts";
    if (!fs::exists(built / "sans16.txt"))
        GTEST_SKIP() << "the sample content is not built";
    const std::string original = ReadBytes(built / "sans16.txt");
    fs::create_directories(Dirs() / "fonts");
    fs::copy_file(built / "sans16.png", Dirs() / "fonts" / "sans16.png");
    const size_t command = original.find("SetDefaultPointSize");
    const size_t quote = original.find("'!'");
    ASSERT_TRUE(command != std::string::npos && quote != std::string::npos);
    struct FontShape {
        const char* name;
        std::string text;
        int line;
    };
    const FontShape shapes[] = {
        {"an unknown command", std::string(original).replace(command, 19, "SetDefaultPointSise"),
         LineOf(original, command)},
        {"an unclosed quote", std::string(original).erase(quote + 2, 1), 0},
        {"a file cut in half", original.substr(0, original.size() / 2), 0},
        {"a NUL byte", std::string(original).insert(command, 1, '\0'), LineOf(original, command)},
        // Files that define no font are refused, told at their end.
        {"an empty file", "", 1},
        {"only a comment", "# the font is drawn later\n", 2},
        {"no layer", "Define Chars ('a');\nSetDefaultPointSize 16;", 2},
    };
    for (const FontShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        ASSERT_NO_FATAL_FAILURE(Write("fonts/sans16.txt", shape.text));
        gReports.clear();
        Fendle::FontData data;
        data.Load(tesk::vfs::Path("fonts/sans16.txt"), true);
        ExpectOneReport("fonts/sans16.txt", shape.line);
    }
    ASSERT_NO_FATAL_FAILURE(Write("fonts/sans16.txt", original));
    gReports.clear();
    Fendle::FontData data;
    EXPECT_TRUE(data.Load(tesk::vfs::Path("fonts/sans16.txt"), true));
    EXPECT_TRUE(gReports.empty()) << gReports[0];
}

// The resource manager refuses a font that defines nothing: its load fails, marked as told,
// and the descriptor's report is the only one.
TEST_F(MalformedContentTest, TheResourceManagerRefusesAFontThatDefinesNothingAndTellsItOnce)
{
    const struct {
        const char* text;
        const char* told;
    } cases[] = {
        {"", "the file holds no command"},
        {"# nothing yet\n", "the file holds no command"},
        {"Define Chars ('a');", "no layer is made"},
        {"Define Chars ('a');\nCreateLayer main;\nLayerSetHeight main 12;", "no layer holds a glyph"},
    };
    for (const auto& [text, told] : cases) {
        SCOPED_TRACE(text);
        ASSERT_NO_FATAL_FAILURE(Write("fonts/empty.txt", text));
        ASSERT_NO_FATAL_FAILURE(Write("m.xml", "<ResourceManifest><Resources id=\"G\"><Font id=\"FONT_EMPTY\" "
                                               "path=\"fonts/empty.txt\"/></Resources></ResourceManifest>"));
        gReports.clear();
        Fendle::ResourceManager manager;
        Fendle::ResourceManager::ParseContext parse;
        ASSERT_TRUE(manager.LoadManifest(tesk::vfs::Path("m.xml"), parse)) << parse.error.str();
        Fendle::ResourceManager::LoadContext load;
        EXPECT_FALSE(manager.LoadGroup("G", load));
        EXPECT_TRUE(load.failed && load.told) << load.error.str();
        EXPECT_EQ(manager.GetFontIfLoaded("FONT_EMPTY"), nullptr);
        ExpectOneReport("fonts/empty.txt", 0);
        if (!gReports.empty()) {
            EXPECT_NE(gReports[0].find(told), std::string::npos) << gReports[0];
        }
    }
}

} // namespace
