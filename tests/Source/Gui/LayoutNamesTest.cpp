// The names a layout gives, each misspelt in a copy of the sample's own layout: told once when
// the layout is built, with the file, the line of the element and the name; the screen is
// built all the same, without what the name would have given.
#include "Events/ContentError.h"
#include "Gui/GuiNewProfile.h"
#include "Gui/GuiMenu.h"
#include "Gui/GuiWidget.h"
#include "SampleProgram.h"
#include "_ovek/SampleGameSupport.h"
#include "core/VfsFixture.h"
#include "tesk/_ovek/GuiRes.h"
#include "tesk/core/ContentErrors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gTold;
void Collect(const char* text) { gTold.emplace_back(text); }

// The text of a file of the sample game as the game reads it.
std::string SampleFile(const char* name)
{
    std::shared_ptr<std::istream> stream = tesk::vfs::Open(tesk::vfs::Path(name), 0x14);
    return stream ? std::string(std::istreambuf_iterator<char>(*stream), {}) : std::string();
}

// The sample's packages under a folder of the test's own, whose loose files override them.
class LayoutNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sampletest::SampleGameBuilt())
            GTEST_SKIP() << "the sample content is not built";
        ASSERT_GT(Ovek::Gui::Res::Kind(), 0);
        std::string pattern = (vfstest::fs::temp_directory_path() / "layout-names-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
        vfstest::fs::create_directory_symlink(sampletest::kGameFolder / "_datapaks", mFolder / "_datapaks");
        vfstest::fs::create_directories(mFolder / "_datadirs");
        mPrevious = SetContentErrorListener(&Collect);
    }
    void TearDown() override
    {
        SetContentErrorListener(mPrevious);
        mManager.reset();
        program.Stop();
        if (!mFolder.empty())
            vfstest::fs::remove_all(mFolder);
    }

    // Starts the content with the sample's file `name` changed (its first `from` made `to`)
    // and its resources loaded; gives what was told while building.
    std::vector<std::string> Build(const char* name, const std::string& from, const std::string& to,
                                   const std::function<void()>& build)
    {
        mManager.reset();
        program.Stop();
        EXPECT_TRUE(program.StartContent(mFolder));
        std::string text = SampleFile(name);
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        vfstest::WriteFile(mFolder / "_datadirs" / name, text);
        program.Stop();
        EXPECT_TRUE(program.StartContent(mFolder));
        mManager = std::make_unique<Fendle::ResourceManager>();
        sampletest::LoadSampleGroups(*mManager);
        gTold.clear();
        tesk::ForgetNamesTold();
        build();
        vfstest::fs::remove(mFolder / "_datadirs" / name);
        return gTold;
    }

    sampletest::ScopedSampleProgram program;
    std::unique_ptr<Fendle::ResourceManager> mManager;
    vfstest::fs::path mFolder;
    ContentErrorListener mPrevious = nullptr;
};

void NewProfile()
{
    boost::intrusive_ptr<GuiNewProfile> widget(new GuiNewProfile(nullptr));
}

// The options' layout, read with the ids its dialog handles.
void Layout(const char* name)
{
    boost::intrusive_ptr<GuiWidget> widget(new GuiWidget(nullptr));
    widget->Load(tesk::vfs::Path(name), GuiMenu::kButtonIds);
}

TEST_F(LayoutNamesTest, EachNameALayoutGivesIsToldOnceWithItsFileLineAndName)
{
    const char* const kNew = "guis/profile/new_profile.xml";
    const char* const kOptions = "guis/options/options.xml";
    const struct {
        const char* file;
        const char* from;
        const char* to;
        std::function<void()> build;
        const char* told;
    } rows[] = {
        {kNew, "font=\"FONT_MENU\"", "font=\"FONT_MENUE\"", NewProfile,
         "guis/profile/new_profile.xml, line 4: font \"FONT_MENUE\" names nothing among the resources"},
        {kNew, "<MouseEnter><Animation id=\"Glow\"", "<MouseEnter><Animation id=\"Glw\"", NewProfile,
         "guis/profile/new_profile.xml, line 8: animation \"Glw\" names nothing (no animated node of that name in "
         "the scene guis/profile/parts/ok.xml)"},
        // Its animations point into the scene that is missing: not told again.
        {kNew, "obj_path=\"parts/ok\"", "obj_path=\"parts/okk\"", NewProfile,
         "guis/profile/new_profile.xml, line 6: scene \"parts/okk\" names nothing (no file "
         "guis/profile/parts/okk.xml)"},
        // The button scene's animation file: told in the scene, and the layout's animations of
        // that node not again.
        {"guis/profile/parts/ok.xml", "anima=\"glow\"", "anima=\"glw\"", NewProfile,
         "guis/profile/parts/ok.xml, line 12: animation \"glw\" names nothing (no file "
         "guis/profile/parts/glw.xml)"},
        {kNew, "back=\"new_profile_back\"", "back=\"new_profile_bak\"", NewProfile,
         "guis/profile/new_profile.xml, line 3: scene \"new_profile_bak\" names nothing"},
        {kNew, "<Sound path=\"click\"/>", "<Sound path=\"clik\"/>", NewProfile,
         "guis/profile/new_profile.xml, line 10: sound \"clik\" names nothing (no file ./sounds/clik.ogg or .wav)"},
        {kOptions, "image_path=\"knob\"", "image_path=\"nob\"", [=] { Layout(kOptions); },
         "guis/options/options.xml, line 4: image file \"nob\" names nothing (no file guis/options/nob"},
        {kOptions, "text=\"OPTIONS_HINT\"", "text=\"OPTIONS_HIN\"", [=] { Layout(kOptions); },
         "guis/options/options.xml, line 56: string id \"OPTIONS_HIN\" names nothing in the string table"},
        {kOptions, "font_id=\"FONT_TEXT\"", "font_id=\"FONT_TXT\"", [=] { Layout(kOptions); },
         "guis/options/options.xml, line 56: font \"FONT_TXT\" names nothing among the resources"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.to);
        const std::vector<std::string> told = Build(row.file, row.from, row.to, row.build);
        ASSERT_EQ(told.size(), 1u) << (told.empty() ? std::string("nothing told") : told[0] + " / " + told.back());
        EXPECT_EQ(told[0].rfind(row.told, 0), 0u) << told[0];
    }
    // The sample's own layouts name nothing amiss.
    EXPECT_EQ(Build(kNew, "<", "<", NewProfile), std::vector<std::string>());
    EXPECT_EQ(Build(kOptions, "<", "<", [=] { Layout(kOptions); }), std::vector<std::string>());
}

} // namespace
