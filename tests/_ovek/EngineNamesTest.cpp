// The engine's lookups of the names content gives: each kind finds what its owner holds and
// tells a name one letter off once, with the place it looked in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/VfsFixture.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/EngineNames.h"
#include "tesk/_ovek/GuiRes.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/NameKinds.h"
#include "tesk/render/Cursor-Res.h"

namespace {

// Group G is only declared: SetUp loads just "Strings", so the ids in G must be found from the
// manifest alone. LAMP_ALIAS is a second name for the image and must be found like the image's own
// id.
constexpr const char* kManifest = R"(<ResourceManifest>
<Resources id="G">
  <Image id="IMAGE_LAMP" path="images/lamp"/>
  <Font id="FONT_MENU" path="fonts/menu"/>
  <Cursor id="CURSOR_LOOK" path="IMAGE_LAMP"/>
  <PSystem id="MOTES" path="particles/motes"/>
  <Gui.Widget id="PANEL" path="guis/panel"/>
  <Ref id="LAMP_ALIAS" path="IMAGE_LAMP"/>
</Resources>
<Resources id="Strings">
  <StringTable id="STR_COMMON" path="strings/common.xml"/>
</Resources>
</ResourceManifest>
)";

// Global because the hook is a plain function pointer, which cannot carry the fixture with it.
std::vector<std::string> gTold;
void Collect(const char* text) { gTold.emplace_back(text); }

class EngineNamesTest : public vfstest::VfsTest {
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        // Some files are there to be rejected or to tell kinds apart: effect is only a .wav, which
        // will do for a sound but not for music, and knob is a .png that must not answer to
        // knob.jpg.
        const std::pair<const char*, const char*> files[] = {
            {"m.xml", kManifest},
            {"strings/common.xml", "<StringTable>\n<String id=\"BUTTON_OK\" text=\"OK\"/>\n</StringTable>\n"},
            {"sounds/click.wav", "RIFF"},
            {"music/theme.ogg", "OggS"},
            {"music/effect.wav", "RIFF"},
            {"guis/parts/ok.xml", "<SceneGraph/>"},
            {"guis/parts/glow.xml", "<Anima.Container/>"},
            {"guis/readme.txt", "text"},
            {"guis/parts/knob.png", "png"},
            {"scenes/particles/spray.xml", "<ParticleSystem/>"},
        };
        for (const auto& [name, bytes] : files)
            vfstest::WriteFile(Dirs() / name, bytes);
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
        ASSERT_TRUE(Ovek::Gui::Res::Linked());
        ASSERT_GT(CursorRes::Kind(), 0);
        mManager.reset(new Fendle::ResourceManager);
        Fendle::ResourceManager::ParseContext parse;
        ASSERT_TRUE(mManager->LoadManifest(tesk::vfs::Path("m.xml"), parse)) << parse.error.str();
        Fendle::ResourceManager::LoadContext load;
        // String ids live inside the table's file, so this group has to be loaded before BUTTON_OK
        // can be found.
        mManager->LoadGroup("Strings", load);
        Ovek::DefineEngineNames(mNames);
        gTold.clear();
        // A name is told only once until this is called, so without it a name told by an earlier
        // test would stay silent here.
        tesk::ForgetNamesTold();
        // Set last, so reports made while mounting and loading are not collected. The earlier hook
        // is kept for TearDown to put back.
        mPrevious = tesk::SetContentErrorHook(Collect);
    }
    void TearDown() override
    {
        tesk::SetContentErrorHook(mPrevious);
        // The manager goes before the base fixture takes down the file system it loaded from.
        mManager.reset();
        VfsTest::TearDown();
    }

    // The reports of resolving one use of the kind, read from a file "f.xml" at line 3.
    std::vector<std::string> Resolve(const tesk::NameKind& kind, const char* name, const char* scope = "")
    {
        tesk::NameUses uses;
        uses.Add({&kind, name, "f.xml", 3, scope});
        gTold.clear();
        mNames.Resolve(uses);
        return gTold;
    }

    std::unique_ptr<Fendle::ResourceManager> mManager;
    tesk::NameResolver mNames;
    tesk::ContentErrorHook mPrevious = nullptr;
};

// The scope is the place to look in: a string table's id for string ids, a folder for files, and
// empty where the kind needs none. The expected report may be just the start of the full text.
struct Row {
    const tesk::NameKind* kind;
    const char* scope;
    const char* found;
    const char* missing;
    const char* told;  // the report of the missing name
};

TEST_F(EngineNamesTest, EachKindFindsWhatItsOwnerHoldsAndTellsANameThatNamesNothing)
{
    using namespace tesk::names;
    // Several rows pin the search rules. A particle system may be a resource id, a path below the
    // scope, or a path from the data root, as "scenes/particles/spray" is found under the scope
    // "levels/a". An image file is found with or without its extension. A file path with ".." is
    // refused with a reason of its own.
    const Row rows[] = {
        {&kImage, "", "LAMP_ALIAS", "IMAGE_LAMB", "f.xml, line 3: image id \"IMAGE_LAMB\" names nothing among the resources"},
        {&kFont, "", "FONT_MENU", "FONT_MENUE", "f.xml, line 3: font \"FONT_MENUE\" names nothing among the resources"},
        {&kCursor, "", "CURSOR_LOOK", "CURSOR_LOK", "f.xml, line 3: cursor \"CURSOR_LOK\" names nothing among the cursors"},
        {&kCursor, "", "CURSOR_POINTER", "CURSOR_POINTR", "f.xml, line 3: cursor \"CURSOR_POINTR\" names nothing"},
        {&kStringId, "STR_COMMON", "BUTTON_OK", "BUTTON_OKK",
         "f.xml, line 3: string id \"BUTTON_OKK\" names nothing in the string table strings"},
        {&kSound, "./sounds", "click", "clik", "f.xml, line 3: sound \"clik\" names nothing (no file ./sounds/clik.ogg or .wav)"},
        {&kMusic, "music", "theme", "effect", "f.xml, line 3: music \"effect\" names nothing (no file music/effect.ogg)"},
        {&kScene, "guis", "parts/ok", "parts/okk", "f.xml, line 3: scene \"parts/okk\" names nothing (no file guis"},
        {&kAnimation, "guis/parts", "glow", "glw", "f.xml, line 3: animation \"glw\" names nothing (no file guis"},
        {&kFile, "guis", "readme.txt", "readme", "f.xml, line 3: file \"readme\" names nothing (no file guis"},
        {&kFile, "", "guis/readme.txt", "../readme.txt", "f.xml, line 3: file \"../readme.txt\" names nothing (a path"},
        {&kParticleSystem, "", "MOTES", "MOTS", "f.xml, line 3: particle system \"MOTS\" names nothing (no file MOTS.xml)"},
        {&kParticleSystem, "scenes", "particles/spray", "particles/spra",
         "f.xml, line 3: particle system \"particles/spra\" names nothing (no file scenes"},
        {&kParticleSystem, "levels/a", "scenes/particles/spray", "scene/particles/spray", "f.xml, line 3: particle system"},
        {&kImageFile, "guis", "parts/knob", "parts/nob",
         "f.xml, line 3: image file \"parts/nob\" names nothing (no file guis"},
        {&kImageFile, "guis", "parts/knob.png", "parts/knob.jpg", "f.xml, line 3: image file"},
        {&kGuiPrototype, "", "PANEL", "PANE", "f.xml, line 3: GUI prototype \"PANE\" names nothing among the GUI prototypes"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.kind->word) + " " + row.missing);
        // The valid name goes first and must tell nothing, which shows that the report for the
        // missing name comes from the name and not from the scope.
        EXPECT_EQ(Resolve(*row.kind, row.found, row.scope), std::vector<std::string>());
        const std::vector<std::string> told = Resolve(*row.kind, row.missing, row.scope);
        ASSERT_EQ(told.size(), 1u);
        // rfind with position 0 can match only at the start, so this is a prefix test and a row
        // may stop before the end of the report.
        EXPECT_EQ(told[0].rfind(row.told, 0), 0u) << told[0];
        EXPECT_EQ(Resolve(*row.kind, row.missing, row.scope), std::vector<std::string>()) << "told once";
    }
}

// With no resource manager there is nothing to look ids up in: nothing is told; a string
// table that is not loaded has been told, and its ids are not.
TEST_F(EngineNamesTest, AnIdWithNothingToLookItUpInIsNotTold)
{
    // The manager is still there in this case; only the table named as the scope is not loaded.
    EXPECT_EQ(Resolve(tesk::names::kStringId, "ANY", "STR_NOT_LOADED"), std::vector<std::string>());
    // Destroys the manager in mid-test; the reset in TearDown then finds a null pointer and does
    // nothing.
    mManager.reset();
    EXPECT_EQ(Resolve(tesk::names::kImage, "IMAGE_ANY"), std::vector<std::string>());
    EXPECT_EQ(Resolve(tesk::names::kCursor, "CURSOR_ANY"), std::vector<std::string>());
}

} // namespace
