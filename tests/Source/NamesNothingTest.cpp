// Each reader that resolves a name tells a name that names nothing where it points once,
// naming the file, the line (where its reader knows it) and the name, and goes on without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Events/ContentError.h"
#include "GAME/CISpyObjList.h"
#include "core/VfsFixture.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/_fendle/XMLParser.h"
#include "tesk/_ovek/EngineNames.h"
#include "tesk/_ovek/PSystemRef.h"
#include "tesk/_ovek/ParticleFiles.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/misc/AppProps.h"
#include "tesk/render/Cursor-Res.h"
#include "tesk/sound/AmbientTrackList.h"

namespace {

// Runs a table of small content files, one bad name or empty list to a row, through the readers
// and expects exactly one report from each. SetUp puts Collect in place of the content error
// listener, so a report raised inside a reader lands in gTold, which the test then examines. For
// each row the test writes the files, mounts the data folders anew, empties gTold, calls the row's
// read function and compares the report with the expected start. That order matters: a file
// written after the mount or a list emptied after the read would spoil the row.
std::vector<std::string> gTold;

// The listener gets nothing but the text, so the reports have to go to a global. The text is
// copied, so gTold does not depend on how long the caller's buffer lives.
void Collect(const char* text)
{
    gTold.emplace_back(text);
}

class NamesNothingTest : public vfstest::VfsTest {
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        mPrevious = SetContentErrorListener(&Collect);
        gTold.clear();
        // Runs once for the whole test, not between the kinds. IMAGE_NOPE in m.xml is still
        // expected from two kinds, since one reports it as a cursor image and the other as a
        // resource.
        tesk::ForgetNamesTold();
        Ovek::DefineEngineNames();
    }
    void TearDown() override
    {
        SetContentErrorListener(mPrevious);
        // The maker is set by a static call and belongs to no single manager, so it would stay in
        // place for later tests if it were not cleared here.
        Fendle::ResourceManager::SetPSystemMaker(nullptr);
        VfsTest::TearDown();
    }

    ContentErrorListener mPrevious = nullptr;
};

// A manifest of the groups given, one element a line after the root's line.
std::string Manifest(const std::string& groups)
{
    return "<ResourceManifest>\n" + groups + "</ResourceManifest>\n";
}

struct Kind {
    const char* kind;
    // Path under the test's data folder, then the file's whole content. The files exist only while
    // their own kind is checked.
    std::vector<std::pair<std::string, std::string>> files;
    // Called after the mount. An ASSERT that fails inside it leaves only that function, and the
    // checks on gTold still run.
    std::function<void()> read;
    const char* told;  // the report's start; "*" stands for a column's place
};

// Whether the text starts with the pattern, whose "*" stands for anything up to the next ":".
bool StartsLike(const std::string& text, const std::string& pattern)
{
    // Only the first "*" is a wildcard; a second one would be compared as a plain character.
    const size_t star = pattern.find('*');
    if (star == std::string::npos)
        return text.rfind(pattern, 0) == 0;
    const size_t colon = text.find(':', star);
    return text.compare(0, star, pattern, 0, star) == 0 && colon != std::string::npos &&
           text.substr(colon).rfind(pattern.substr(star + 1), 0) == 0;
}

void LoadGroups(std::initializer_list<const char*> groups)
{
    // One manager serves both rounds, so the second round asks again for groups it has already
    // loaded and must add no report.
    Fendle::ResourceManager manager;
    Fendle::ResourceManager::ParseContext parse;
    ASSERT_TRUE(manager.LoadManifest(tesk::vfs::Path("m.xml"), parse)) << parse.error.str();
    // Twice, as a player who switches the cursor set back and forth loads them.
    for (int round = 0; round < 2; ++round)
        for (const char* group : groups)
            manager.FindGroup(group)->LoadAll();
}

// Resources that declare nothing, as a scene's reader sees them.
struct NoResources : VFS::ResMap {
    // An empty value stands for an id that is not found, which is how IMAGE_NOPE and FONT_NOPE
    // come to name nothing.
    boost::any get(const nstd::string&) override { return boost::any(); }
};

// The scene file s.xml with one node element, read as the game reads scenes.
std::string Scene(const std::string& node)
{
    return "<SceneGraph>\n<Resources/>\n" + node + "\n</SceneGraph>\n";
}

void ReadScene()
{
    // Declared before the scene and so destroyed after it, which keeps the map alive for as long
    // as the scene. The scene itself is not examined, only the reports.
    NoResources resources;
    Ovek::SGxNodePtr scene;
    Ovek::LoadSGxFile(scene, tesk::vfs::Path("s.xml"), &resources);
}

TEST_F(NamesNothingTest, EachKindIsToldOnceWithItsFileLineAndName)
{
    // The line numbers in the expected texts are counted from the line breaks in the file strings,
    // so an added or removed break changes them.
    const Kind kinds[] = {
        {"cursor image",
         {{"m.xml", Manifest("<Resources id=\"Set\">\n<Cursor id=\"CURSOR_SET_HAND\" path=\"IMAGE_NOPE\"/>\n"
                             "</Resources>\n<Resources id=\"Cursors\">\n"
                             "<Cursor id=\"CURSOR_HAND\" path=\"!ref:CURSOR_SET_HAND\"/>\n</Resources>\n")}},
         [] { LoadGroups({"Set", "Cursors"}); },
         "m.xml, line 3: cursor image \"IMAGE_NOPE\" names nothing among the image entries of the manifest and the "
         "cursor files"},
        {"image file of an entry, told when the manifest is read",
         {{"m.xml", Manifest("<Resources id=\"Art\">\n\n<Image id=\"IMAGE_GONE\" path=\"images/gone\"/>\n"
                             "</Resources>\n<Resources id=\"Cursors\">\n"
                             "<Cursor id=\"CURSOR_LOOK\" path=\"IMAGE_GONE\"/>\n</Resources>\n")}},
         [] { LoadGroups({"Cursors"}); },
         "m.xml, line 4: image file \"images/gone\" names nothing (no file images/gone, nor with .jpg, .png or .ogv)"},
        {"reference",
         {{"m.xml", Manifest("<Resources id=\"G\">\n<Ref id=\"ALIAS\" path=\"NOWHERE\"/>\n</Resources>\n")}},
         [] { LoadGroups({"G"}); },
         "m.xml, line 3: resource \"NOWHERE\" names nothing among the entries of the manifest"},
        {"reference in a path",
         {{"m.xml", Manifest("<Resources id=\"G\">\n<Image id=\"PIC\" path=\"!ref:IMAGE_NOPE\"/>\n</Resources>\n")}},
         [] { LoadGroups({"G"}); },
         "m.xml, line 3: resource \"IMAGE_NOPE\" names nothing among the entries of the manifest"},
        {"particle image",
         {{"m.xml", Manifest("<Resources id=\"Fx\">\n<PSystem id=\"PS\" path=\"fx/p\"/>\n</Resources>\n")},
          {"fx/p.xml", "<ParticleSystem>\n<Params ImageId=\"IMAGE_NOPE\"/>\n</ParticleSystem>\n"}},
         [] {
             // Comes before the manifest is read. The report is expected against fx/p.xml, the
             // particle file holding the bad id, not against the manifest entry that leads there.
             Ovek::InstallParticleResources();
             LoadGroups({"Fx"});
         },
         "fx/p.xml, line 2: image id \"IMAGE_NOPE\" names nothing"},
        {"properties include",
         {{"properties/properties.xml", "<App.Properties>\n<Props path=\"gone.xml\"/>\n</App.Properties>\n"}},
         [] {
             tesk::AppProps properties;
             // The name is given without its folder, while the report is expected to show it as
             // properties/properties.xml.
             tesk::LoadProps(properties, "properties.xml");
         },
         "properties/properties.xml, line 2: properties include \"gone.xml\" names nothing"},
        {"find list whose groups hold no object",
         {{"level/ISpy.xml", "<GameObjects>\n<Group name=\"A\"/>\n<Group name=\"B\"></Group>\n</GameObjects>\n"}},
         [] {
             CISpyObjList list;
             // One group closes itself and the other has a separate end tag; the two together must
             // give a single report.
             list.Load(nullptr, "level/");
         },
         "level/ISpy.xml, line *: the level's find list holds no Object element under its Group elements"},
        // Named twice in one file: told once, at the first entry's line.
        {"sound of an ambient track",
         {{"amb/t.xml", "<AmbientTrack>\n<Ambient path=\"here\"/>\n<!-- a\nnote -->\n<Ambient path=\"gone\"/>\n"
                        "<Ambient path=\"gone\"/>\n</AmbientTrack>\n"},
          {"amb/here.ogg", "OggS"}},
         [] {
             Ovek::AmbientTrackList::Load(tesk::vfs::Path("amb/t.xml"), false);
             // The track list is reached through static calls, so it is emptied here before the
             // next kind loads its own.
             Ovek::AmbientTrackList::Destroy();
         },
         "amb/t.xml, line 5: sound \"gone\" names nothing (no file amb/gone.ogg or .wav)"},
        // A path that would leave its folder names nothing that is played.
        {"sound path of an ambient track that leaves its folder",
         {{"amb/t.xml", "<AmbientTrack>\n<Ambient path=\"here\"/>\n<Ambient path=\"../../x\"/>\n</AmbientTrack>\n"},
          {"amb/here.ogg", "OggS"}},
         [] {
             // From amb, the first ".." reaches the data folder and the second goes above it. The
             // entry "here" has its file and must stay unreported.
             Ovek::AmbientTrackList::Load(tesk::vfs::Path("amb/t.xml"), false);
             Ovek::AmbientTrackList::Destroy();
         },
         "amb/t.xml, line 3: sound \"../../x\" names nothing (the path leaves the folder of the track's sounds)"},
        {"sound folder of an ambient track that leaves its folder",
         {{"amb/t.xml", "<AmbientTrack\n path=\"../..\">\n<Ambient path=\"here\"/>\n</AmbientTrack>\n"},
          {"amb/here.ogg", "OggS"}},
         [] {
             Ovek::AmbientTrackList::Load(tesk::vfs::Path("amb/t.xml"), false);
             Ovek::AmbientTrackList::Destroy();
         },
         "amb/t.xml, line 1: sound folder \"../..\" names nothing (the path leaves the track's folder)"},
        {"image id of a scene", {{"s.xml", Scene("<XSprite image.id=\"IMAGE_NOPE\"/>")}}, ReadScene,
         "s.xml, line 3: image id \"IMAGE_NOPE\" names nothing among the resources"},
        {"font id of a scene", {{"s.xml", Scene("<Text font.id=\"FONT_NOPE\" text=\"x\"/>")}}, ReadScene,
         "s.xml, line 3: font \"FONT_NOPE\" names nothing among the resources"},
        {"particle file of a scene", {{"s.xml", Scene("<PSystem path=\"fx/none\"/>")}}, ReadScene,
         "s.xml, line 3: particle system \"fx/none\" names nothing (no file fx/none.xml)"},
        {"sound of a scene", {{"s.xml", Scene("<SoundSource>\n<Sound path=\"gone\"/>\n</SoundSource>")}}, ReadScene,
         "s.xml, line 4: sound \"gone\" names nothing"},
        {"particle system id of a reference",
         {{"m.xml", Manifest("<Resources id=\"G\">\n</Resources>\n")}},
         [] {
             Fendle::ResourceManager manager;
             Fendle::ResourceManager::ParseContext parse;
             ASSERT_TRUE(manager.LoadManifest(tesk::vfs::Path("m.xml"), parse)) << parse.error.str();
             PSystemRef reference;
             reference.mResourceId = "PS_NOPE";
             reference.Resolve(tesk::vfs::Path("fx"), tesk::vfs::Path("belt.xml"), 4);
         },
         "belt.xml, line 4: particle system id \"PS_NOPE\" names nothing among the resources"},
        {"string id a reader requires",
         {{"strings/t.xml", "<StringTable>\n<String id=\"A\" text=\"a\"/>\n</StringTable>\n"}},
         [] {
             Fendle::XMLParser parser;
             ASSERT_TRUE(parser.OpenFile(tesk::vfs::Path("strings/t.xml")));
             StringTable table;
             ASSERT_TRUE(table.Load(parser));
             // An id that exists returns its text and must be silent, or the count of one would
             // not hold.
             EXPECT_EQ(table.Require("A", "menu.xml", 6), "a");
             table.Require("NOPE", "menu.xml", 7);
             table.Require("NOPE", "menu.xml", 9);
         },
         "menu.xml, line 7: string id \"NOPE\" names nothing in the string table strings/t.xml"},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.kind);
        for (const auto& [name, bytes] : kind.files)
            vfstest::WriteFile(Dirs() / name, bytes);
        // The files have changed since the last mount, so the file system is started afresh for
        // each kind.
        tesk::vfs::Shutdown();
        tesk::vfs::Init();
        // A failed mount ends the whole test, unlike the EXPECT checks below, which let the
        // remaining kinds run.
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
        // Emptied after the mount, so that only what the read function causes is counted.
        gTold.clear();
        kind.read();
        // Each kind is checked whatever an earlier one showed.
        EXPECT_EQ(gTold.size(), 1u) << (gTold.empty() ? std::string("nothing told") : gTold[0] + " / " + gTold.back());
        if (!gTold.empty()) {
            // Only the start is compared, so a report may say more after the expected text.
            EXPECT_TRUE(StartsLike(gTold[0], kind.told)) << gTold[0];
        }
        // Several kinds share names such as m.xml and amb/t.xml, so nothing may be left for a
        // later kind to find. The folders stay.
        for (const auto& [name, bytes] : kind.files)
            std::filesystem::remove(Dirs() / name);
    }
}

} // namespace
