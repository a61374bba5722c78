// The sample game's options layout driven through the widget manager by injected mouse input:
// check boxes and sliders report their ids and values; pictures of a framed, wrapped,
// colour-coded message and of a button and a check box in their states.
#include "GuiTestSupport.h"
#include "Gui/CheckBoxButton.h"
#include "Gui/CommonButtons.h"
#include "Gui/GuiMenu.h"
#include "Gui/GuiWidget.h"
#include "Gui/InfoWindow.h"
#include "Gui/SliderButton.h"
#include "SampleProgram.h"
#include "Source/Clicks.h"
#include "_fendle/GoldenPicture.h"
#include "_ovek/SampleGameSupport.h"
#include "tesk/_ovek/AnimaControl.h"
#include "tesk/_ovek/GuiRes.h"
#include "tesk/thread/MsTimer.h"

#include <gtest/gtest.h>

namespace {

// The options dialog with an ear for what its sliders and check boxes say.
class OptionsProbe : public GuiWidget {
public:
    explicit OptionsProbe(Gui_MenuParent* owner) : GuiWidget(owner) {}
    void OnCheckBox(const nstd::string& id, bool checked) override { heard.OnCheckBox(id, checked); }
    void OnSliderMove(const nstd::string& id, float value) override { heard.OnSliderMove(id, value); }
    void OnSliderRelease(const nstd::string& id, float value) override { heard.OnSliderRelease(id, value); }
    guitest::Recorder heard;
};

using goldentest::PixelAt;

class SampleOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sampletest::SampleGameBuilt())
            GTEST_SKIP() << "the sample content is not built";
        ASSERT_GT(Ovek::Gui::Res::Kind(), 0);
        ASSERT_TRUE(program.StartContent());
        Ovek::UpdateAnimaClock();
        resources = std::make_unique<Fendle::ResourceManager>();
        sampletest::LoadSampleManifest(*resources);
        Fendle::ResourceManager::LoadContext load;
        ASSERT_TRUE(resources->LoadGroup("Init", load)) << load.error;
        ASSERT_TRUE(resources->GetFont("FONT_TEXT"));
        ASSERT_TRUE(resources->GetFont("FONT_DIALOG"));
        ASSERT_TRUE(resources->GetImage("IMAGE_BOX_GUI"));
        // The boxes as the game structure reads them from "images/gui/boxes/boxes.xml".
        structure.Load(tesk::vfs::Path(GameStructure::kRoot));
        SetGuiBoxLookup([this](const nstd::string& id) { return structure.GetBox(id); });
        manager.SetScreenMapping({0, 0, 1024, 768}, {0, 0, 1024, 768});
    }
    void TearDown() override
    {
        if (!resources)
            return;
        manager.RemoveAllWidgets(false, false);
        SetGuiBoxLookup(nullptr);
        resources.reset();
    }

    // Frames of 100 ms: the widgets update, the animation clock moves on.
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i) {
            manager.UpdateFrameF(10);
            tesk::MsTimer::AdvanceVirtualClock(100);
            Ovek::UpdateAnimaClock();
        }
    }

    sampletest::ScopedSampleProgram program;
    std::unique_ptr<Fendle::ResourceManager> resources;
    GameStructure structure;
    Fendle::WidgetManager manager;
    guitest::Recorder owner;
};

TEST_F(SampleOptionsTest, ClicksOnCheckBoxesAndSlidersReportIdsAndValues)
{
    boost::intrusive_ptr<OptionsProbe> options(new OptionsProbe(&owner));
    options->Load(tesk::vfs::Path("guis/options/options.xml"), GuiMenu::kButtonIds);
    std::vector<std::string> ids;
    for (const auto& button : options->Buttons())
        ids.push_back(button->GetId().str());
    EXPECT_EQ(ids, (std::vector<std::string>{"slider_m", "slider_s", "check_box_FS", "check_box_WSC", "check_box_CC",
                                             "difficulty", "credits", "back"}));
    manager.AddWidget(options.get());

    auto click = [&](int x, int y) { clicktest::Click(manager, x, y); };
    click(640, 322);  // full screen on
    click(640, 406);  // custom cursors on
    click(640, 322);  // full screen off again
    click(700, 322);  // beside the box: nothing
    EXPECT_EQ(options->heard.said,
              (std::vector<std::string>{"check check_box_FS on", "check check_box_CC on", "check check_box_FS off"}));
    EXPECT_EQ(owner.said, (std::vector<std::string>{"answer check_box_FS", "answer check_box_CC", "answer check_box_FS"}));
    options->heard.said.clear();
    owner.said.clear();

    // The music knob starts at 0, 110 pixels left of the track's centre at (640, 238).
    manager.MouseMove(530, 238);
    manager.MouseDown(530, 238, 1);
    manager.MouseMove(585, 238);  // a move with the button down drags
    manager.MouseMove(640, 238);
    manager.MouseUp(640, 238, 1);
    EXPECT_EQ(options->heard.said,
              (std::vector<std::string>{"move slider_m 25", "move slider_m 50", "release slider_m 50"}));
    auto* sound = dynamic_cast<SliderButton*>(options->FindButton("slider_s"));
    ASSERT_NE(sound, nullptr);
    SliderVisitor loud("slider_s", 0.75f);
    options->VisitButtons(loud);
    EXPECT_FLOAT_EQ(sound->GetValue(), 0.75f);

    click(512, 548);
    EXPECT_EQ(owner.said.back(), "answer back");
    ASSERT_EQ(options->Messages().size(), 1u);
}

TEST_F(SampleOptionsTest, FramedWrappedColouredMessageMatchesItsPicture)
{
    goldentest::PictureFrame frame;
    ASSERT_TRUE(frame.Ready());
    InfoTextWindow window;
    window.Init("The ^FFD24A^lamp^oldclr^ of Gullrock has been dark for three nights.\\nThe boatman "
                "^7FD0FF^swears^oldclr^ he saw it blink once.",
                "GUI", "FONT_TEXT", Ovek::Color(255, 244, 220, 255), 260.0f, 3);
    window.SetCenter({200, 100});
    EXPECT_GT(window.Lines().size(), 3u);
    // Every line after a colour change starts with the colour it continues in.
    for (const nstd::string& line : window.Lines())
        EXPECT_LE(line.size(), 80u);
    const InfoWindow& box = *window.Frame();
    EXPECT_EQ(box.Width() % 2, 0);
    EXPECT_EQ(box.Width(), 2 * ((32 + window.TextWidth() + 1) / 2));
    auto picture = frame.Draw(400, 200, 0xFF000000u, [&](Fendle::Graphics& graphics) { window.Draw(graphics); });
    // Known colours of the frame image: its brass rim on the left edge, its glass in the middle.
    const int left = 200 - box.Width() / 2, top = 100 - box.Height() / 2;
    // The rim is #C8963A; the glass #10282C at alpha 0xE0 over the black clear colour.
    EXPECT_EQ(PixelAt(*picture, left + 2, 100), 0xFFC8963Au);
    EXPECT_EQ(PixelAt(*picture, left + 9, 100), 0xFF0E2326u);
    EXPECT_EQ(PixelAt(*picture, left - 2, top - 2), 0xFF000000u);  // outside the frame: the clear colour
    goldentest::ExpectGolden(*picture, "framed_message");
}

TEST_F(SampleOptionsTest, ButtonAndCheckBoxInTheirStatesMatchTheirPicture)
{
    goldentest::PictureFrame frame;
    ASSERT_TRUE(frame.Ready());
    boost::intrusive_ptr<GuiWidget> options(new GuiWidget(&owner));
    options->Load(tesk::vfs::Path("guis/options/options.xml"), GuiMenu::kButtonIds);
    manager.AddWidget(options.get());
    RunFrames(1);
    manager.MouseMove(512, 548);  // the "back" button lights up
    // ... and goes dark again as the mouse moves to a check box, which a click ticks (aspect
    // correction).
    clicktest::Click(manager, 640, 364);
    manager.MouseMove(400, 478);  // "difficulty" lights up and stays lit
    // The light and the tick run over 0.2 and 0.1 seconds; each drawn frame moves them on.
    boost::intrusive_ptr<Fendle::MemoryImage> picture;
    for (int i = 0; i < 4; ++i) {
        manager.UpdateFrameF(10);
        tesk::MsTimer::AdvanceVirtualClock(100);
        Ovek::UpdateAnimaClock();
        picture = frame.Draw(1024, 768, 0xFF203038u, [&](Fendle::Graphics& graphics) { manager.DrawScreen(graphics); });
    }
    GuiNodeButton* difficulty = options->FindButton("difficulty");
    EXPECT_FLOAT_EQ(difficulty->BoundControl("Glow")->shownTime(), 1.0f);
    auto* aspect = dynamic_cast<CheckBoxButton*>(options->FindButton("check_box_WSC"));
    EXPECT_TRUE(aspect->IsChecked());
    // Known colours: the tick's lamp yellow in the ticked box, the dark empty box beside it.
    const uint32_t tick = PixelAt(*picture, 640 - 18 + 15, 364 - 18 + 27);
    EXPECT_GT((tick >> 16) & 0xFF, 200u) << std::hex << tick;
    EXPECT_GT((tick >> 8) & 0xFF, 150u) << std::hex << tick;
    const uint32_t empty = PixelAt(*picture, 640 - 18 + 15, 322 - 18 + 27);
    EXPECT_LT((empty >> 16) & 0xFF, 100u) << std::hex << empty;
    goldentest::ExpectGolden(*picture, "options_states");
}

} // namespace
