// The small widgets of the in-game screen: the stage-complete overlay's wait, fades, click and
// saved state; the sliding panel's geometry, point test and jump; the pause overlay; the help
// screen.
#include "InGameTestSupport.h"
#include "InGame/CompleteLocationWidget.h"
#include "InGame/HelpWidget.h"
#include "InGame/PauseAndFade.h"
#include "InGame/Zadvizhka.h"
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/_ovek/SGxFindVisitor.h"
#include "tesk/_ovek/SGxText.h"
#include "tesk/core/Generator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ingametest::InGameTest;

// Raises the event that starts the stage-complete overlay. The overlay is not passed in: it hears
// the event through its own subscription, so SetLocation has to come before this call.
void Exit(float delay, bool waitClick, bool showText)
{
    GameEvent_LocationExit record;
    record.delay = delay;
    record.wait_mouse_click = waitClick;
    record.show_text = showText;
    Ovek::Generator<GameEvent_LocationExit>::Raise(record);
}

// Records the jumps raised and can veto the clicks offered before them.
class JumpProbe : public Ovek::Subscriber<GameEvent_JumpLevel>, public Ovek::Subscriber<GameEvent_MouseClick> {
public:
    // Both subscriptions last as long as the probe, so a test creates it just before the clicks it
    // wants to watch.
    JumpProbe()
    {
        Ovek::Generator<GameEvent_JumpLevel>::Instance().Subscribe(this, 0);
        Ovek::Generator<GameEvent_MouseClick>::Instance().Subscribe(this, 0);
    }
    void OnEvent(GameEvent_JumpLevel& payload) override { jumps.push_back(payload); }
    void OnEvent(GameEvent_MouseClick& payload) override
    {
        // The payload arrives by reference, so the sender sees the cleared flag once the event has
        // been delivered and can give up the jump.
        if (veto)
            payload.proceed = false;
    }
    std::vector<GameEvent_JumpLevel> jumps;
    bool veto = false;
};

using CompleteLocationTest = InGameTest;

TEST_F(CompleteLocationTest, ADelayAboveThirtySecondsIsCutAndOnlyAClickOnTheCompleteBackdropPassesIt)
{
    CompleteLocationWidget overlay;
    overlay.SetLocation("shore");
    EXPECT_FALSE(overlay.IsPointVisible(5, 5));
    Exit(45.0f, true, false);
    EXPECT_TRUE(overlay.IsActive());
    overlay.UpdateF(100.0f);
    // If the cut to 30 came before this update's 1 second was counted off, 29 would be left. The
    // value is exactly 30.
    EXPECT_FLOAT_EQ(overlay.Delay(), 30.0f);
    overlay.UpdateF(2990.0f);
    // 2990 hundredths are 29.9 seconds, which leaves 0.1 of the wait and the fade not yet begun.
    EXPECT_NEAR(overlay.Delay(), 0.1f, 1e-4);
    EXPECT_FLOAT_EQ(overlay.FadeTimer(), 0.0f);
    // Clicks during the wait and the fade are taken and do nothing.
    EXPECT_TRUE(overlay.IsPointVisible(5, 5));
    overlay.MouseDown(5, 5, 1);
    // The update that ends the wait also starts the fade with its whole time.
    overlay.UpdateF(20.0f);
    // Only 0.1 second of the wait was left, but the fade receives the full 0.2 of that update, not
    // the remainder.
    EXPECT_NEAR(overlay.FadeTimer(), 0.2f, 1e-4);
    overlay.MouseDown(5, 5, 1);
    EXPECT_FALSE(overlay.IsFinished());
    // 0.2 + 0.9 would be 1.1 seconds, more than the fade's length of one second.
    overlay.UpdateF(90.0f);  // the fade stops at its end
    EXPECT_TRUE(overlay.IsShown());
    // The continue text waits 1.5 s, then fades in over the fade time.
    overlay.UpdateF(125.0f);
    // 1.25 seconds after the backdrop is complete the text is still waiting. The next 0.25 ends
    // the wait of 1.5 and, as with the backdrop, goes into the text's own fade in full.
    EXPECT_FLOAT_EQ(overlay.HintTimer(), 0.0f);
    overlay.UpdateF(25.0f);
    EXPECT_FLOAT_EQ(overlay.HintTimer(), 0.25f);
    // The backdrop is complete, so this click counts even though the text is only a quarter of the
    // way in.
    overlay.MouseDown(5, 5, 1);
    EXPECT_TRUE(overlay.IsFinished());
}

TEST_F(CompleteLocationTest, WithoutAWaitedClickItEndsWithTheBackdropAndListensOnce)
{
    CompleteLocationWidget overlay;
    overlay.SetLocation("shore");
    Exit(0.0f, false, true);
    Exit(20.0f, true, false);  // the overlay listens once per location
    // Had the second event been taken, a wait of 20 seconds would still be running and a click
    // would be needed. Instead the overlay finishes after 0.75 + 0.25 seconds, the length of the
    // fade.
    overlay.UpdateF(75.0f);
    EXPECT_FALSE(overlay.IsFinished());
    overlay.UpdateF(25.0f);
    EXPECT_TRUE(overlay.IsFinished());
    // With no click to wait for, the continue text never starts, however long the overlay stays.
    overlay.UpdateF(300.0f);
    EXPECT_FLOAT_EQ(overlay.HintTimer(), 0.0f);
}

TEST_F(CompleteLocationTest, SavedDuringItsDelayItStartsAgainWithWhatWasLeft)
{
    {
        // An overlay that has not been started must not mark the location as completed when it
        // saves.
        CompleteLocationWidget idle;
        idle.SetLocation("shore");
        idle.Save();
        EXPECT_FALSE(Record().PreCompleted);
    }
    CompleteLocationWidget overlay;
    overlay.SetLocation("shore");
    Exit(10.0f, false, true);
    overlay.UpdateF(400.0f);
    overlay.Save();
    EXPECT_TRUE(Record().PreCompleted);
    // 400 hundredths are 4 seconds of the 10, so 6 are stored.
    EXPECT_FLOAT_EQ(Record().LE_Delay, 6.0f);

    CompleteLocationWidget restored;
    // SetLocation alone brings back the saved state; no exit event is needed to make the overlay
    // active.
    restored.SetLocation("shore");
    EXPECT_TRUE(restored.IsActive());
    EXPECT_FLOAT_EQ(restored.Delay(), 6.0f);
    Exit(0.0f, true, false);  // a restored overlay no longer listens
    // One update of 7 seconds covers the 6 of the wait and also the fade, which gets the whole 7.
    // Had the event above been heard, the overlay would now be waiting for a click.
    restored.UpdateF(700.0f);
    EXPECT_TRUE(restored.IsFinished());  // no waited click, as saved
}

using ZadvizhkaTest = InGameTest;

TEST_F(ZadvizhkaTest, ThePictureSlidesBetweenItsTwoCentresAndAFullyOutClickJumps)
{
    auto image = Fendle::MemoryImage::Create(100, 60, Fendle::Image::PFxRGBA);
    boost::intrusive_ptr<Zadvizhka> panel(new Zadvizhka("shore", image.get(), 200, 700, 500, 650));
    // The panel spans both places of the 100 x 60 picture, centred at (200, 700) and (500, 650): x
    // from 150 to 550 and y from 620 to 730. Picture positions are relative to that corner, so the
    // slide runs from (0, 50) to (300, 0).
    EXPECT_EQ(panel->GetRect(), Fendle::TRect<int>(150, 620, 400, 110));
    EXPECT_EQ(panel->PicturePosition(), Fendle::TPoint<int>(0, 50));
    panel->SetSlideTime(0.5f);
    panel->SetContent(true, "Cottage");
    // A quarter of a second is half of the slide time, so the picture is half-way along both axes.
    panel->UpdateF(25.0f);
    EXPECT_EQ(panel->PicturePosition(), Fendle::TPoint<int>(150, 25));

    JumpProbe probe;
    // During the slide the panel takes the click but does not jump.
    EXPECT_TRUE(panel->IsPointVisible(0, 0));
    // The point lies on the picture, which now covers x 150 to 250 and y 25 to 85, so only the
    // unfinished slide prevents the jump.
    panel->MouseUp(160, 50, 0, 1);
    EXPECT_TRUE(probe.jumps.empty());
    panel->UpdateF(25.0f);
    ASSERT_TRUE(panel->IsFullyOut());
    EXPECT_EQ(panel->PicturePosition(), Fendle::TPoint<int>(300, 0));
    // The top 20 rows of the picture let clicks through; below them the panel takes them.
    EXPECT_FALSE(panel->IsPointVisible(310, 19));
    EXPECT_TRUE(panel->IsPointVisible(310, 20));
    // One pixel left of the picture, whose left edge is at 300.
    EXPECT_FALSE(panel->IsPointVisible(299, 30));
    panel->SetMouseIgnored(true);
    EXPECT_FALSE(panel->IsPointVisible(310, 30));
    panel->SetMouseIgnored(false);

    // A refused click must leave the target in place, or the second click would have nowhere to
    // jump. Only the jump that goes through clears it.
    probe.veto = true;
    panel->MouseUp(310, 30, 0, 1);
    EXPECT_TRUE(probe.jumps.empty());
    probe.veto = false;
    panel->MouseUp(310, 30, 0, 1);
    ASSERT_EQ(probe.jumps.size(), 1u);
    EXPECT_EQ(probe.jumps[0].level_name, nstd::string("Cottage"));
    EXPECT_FALSE(probe.jumps[0].popup);
    EXPECT_TRUE(probe.jumps[0].play_jump_sound);
    EXPECT_FLOAT_EQ(probe.jumps[0].effect_time, -1.0f);
    EXPECT_TRUE(panel->TargetLevel().empty());
}

TEST_F(ZadvizhkaTest, TheTargetIsSavedAndARestoredTargetSlidesThePanelOut)
{
    auto image = Fendle::MemoryImage::Create(100, 60, Fendle::Image::PFxRGBA);
    Zadvizhka panel("shore", image.get(), 200, 700, 500, 650);
    panel.SetContent(true, "Cottage");
    panel.Save();
    EXPECT_EQ(Record().LevelToGo, nstd::string("Cottage"));
    // A false first argument clears the target even though a name is given. This is not saved, so
    // the record still holds "Cottage" for the panel below.
    panel.SetContent(false, "Cottage");
    EXPECT_TRUE(panel.TargetLevel().empty());

    Zadvizhka restored("shore", image.get(), 200, 700, 500, 650);
    restored.Load();
    EXPECT_TRUE(restored.IsExtended());
    EXPECT_EQ(restored.TargetLevel(), nstd::string("Cottage"));
}

TEST_F(InGameTest, ThePauseOverlayFollowsOnlyTheMenusPauses)
{
    boost::intrusive_ptr<PauseAndFade> overlay(new PauseAndFade);
    manager.AddWidget(overlay.get());
    // A pause whose first field is 1 does not concern this overlay; the menu's pauses carry 0.
    Ovek::Generator<GameEvent_OnPause>::Raise(GameEvent_OnPause{1, true});
    EXPECT_FALSE(overlay->IsPointVisible(5, 5));
    EXPECT_FALSE(overlay->IsPaused());
    Ovek::Generator<GameEvent_OnPause>::Raise(GameEvent_OnPause{0, true});
    EXPECT_TRUE(overlay->IsPointVisible(5, 5));
    Step(1.0f);
    EXPECT_FLOAT_EQ(overlay->Fade().Fader().Current().a, float(PauseAndFade::kPausedAlpha));
    Ovek::Generator<GameEvent_OnPause>::Raise(GameEvent_OnPause{0, false});
    // Clicks pass again as soon as the pause ends, while the darkness is still fading out.
    EXPECT_FALSE(overlay->IsPointVisible(5, 5));
    Step(0.5f);
    EXPECT_FLOAT_EQ(overlay->Fade().Fader().Current().a, 75.0f);
    manager.RemoveWidget(overlay.get());
}

TEST_F(InGameTest, TheHelpScreenShowsMissingIdsPlainlyAndAnyReleaseClosesIt)
{
    Write("strings/common.xml", "<StringTable><String id=\"HELP_TITLE\" text=\"How to play\"/></StringTable>");
    Write("help/shore_help.xml",
          "<SceneGraph><Resources/><Group><Text name=\"Known\" text=\"HELP_TITLE\"/>"
          "<Text name=\"Unknown\" text=\"HELP_NOWHERE\"/></Group></SceneGraph>");
    Write("properties/resources.xml",
          "<ResourceManifest><Resources id=\"Init\"><StringTable id=\"STR_COMMON\" path=\"strings/common.xml\"/>"
          "</Resources></ResourceManifest>");
    Mount();
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    Fendle::ResourceManager::ParseContext parse;
    // The manifest names the groups, so it is loaded before the group. The group's string table
    // has to be in place before the help screen turns its ids into text.
    ASSERT_TRUE(resources->LoadManifest(tesk::vfs::Path("properties/resources.xml"), parse)) << parse.error;
    Fendle::ResourceManager::LoadContext load;
    ASSERT_TRUE(resources->LoadGroup("Init", load)) << load.error;

    HelpWidget help(tesk::vfs::Path("help/shore_help.xml"), &recorder);
    ASSERT_NE(help.Scene(), nullptr);
    std::vector<std::string> texts;
    struct Collect : Ovek::SGxSimpleVisitor {
        std::vector<std::string>* out;
        using Ovek::SGxSimpleVisitor::visit;
        // The using line above keeps the other visit overloads reachable, since overriding one
        // would hide the rest. The texts are collected in scene order, so the known one comes
        // first.
        void visit(Ovek::SGxText& node) override { out->push_back(node.text().str()); }
    } collect;
    collect.out = &texts;
    help.Scene()->accept(collect);
    EXPECT_EQ(texts, (std::vector<std::string>{"How to play", HelpWidget::kMissingText}));

    HelpWidget empty(tesk::vfs::Path("help/none.xml"), &recorder);
    EXPECT_EQ(empty.Scene(), nullptr);
    // Without a scene the help screen still covers the whole display, so a release anywhere closes
    // it and the player is not left stuck.
    EXPECT_EQ(empty.GetRect(), Fendle::TRect<int>(0, 0, 1024, 768));
    empty.MouseUp(900, 700, 0, 1);
    EXPECT_EQ(recorder.said, (std::vector<std::string>{"answer help_ok"}));
}

} // namespace
