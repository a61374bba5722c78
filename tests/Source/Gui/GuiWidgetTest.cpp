// Layout-driven widgets and their node buttons, driven through the widget manager: kinds,
// hit shapes, state sets, clicks, check boxes, sliders, child dialogs, hide events.
#include "GuiTestSupport.h"
#include "Gui/CheckBoxButton.h"
#include "Gui/CommonButtons.h"
#include "Gui/FillingButton.h"
#include "Gui/GuiWidget.h"
#include "Gui/SliderButton.h"
#include "tesk/core/Generator.h"

#include <gtest/gtest.h>

namespace {

// The ids of the test layouts' buttons.
constexpr tesk::Words kTestIds{"button id", "back, close, flat, lang, last, lower, more, music, ok, thin, vid, volume"};

using guitest::kStates;

// Rectangles give the centre and the size, so "ok" at 100 100 with 80 x 40 covers x 60 to 140 and
// y 80 to 120. The pointer positions in the tests below are worked out from these numbers; moving
// a button here means moving them too.
std::string Layout()
{
    // The blanks at both ends keep this attribute apart from its neighbours when it is pasted into
    // a tag.
    const std::string scene = " obj_path=\"parts/button\" ";
    // The chain starts from a std::string because two plain literals, or a literal and kStates,
    // cannot be added with +.
    return std::string("<Widget swap_widgets=\"1\" back=\"parts/button\">") +
           "<Button id=\"ok\"" + scene + "rect=\"100 100 80 40\">" + kStates + "</Button>" +
           "<Button" + scene + "rect=\"0 0 10 10\"/>" +  // no id: no button
           "<Button id=\"music\" type=\"check_box\"" + scene + "rect=\"300 100 40 40\">" + kStates + "</Button>" +
           "<Button id=\"lang\" type=\"radio_box\"" + scene + "rect=\"400 100 40 40\">" + kStates + "</Button>" +
           "<Button id=\"volume\" type=\"slider\" x0=\"-50\" x1=\"50\" y=\"0\"" + scene + "rect=\"500 200 120 20\"/>" +
           "<Button id=\"flat\" type=\"slider\" x0=\"10\" x1=\"10\"" + scene + "rect=\"500 300 120 20\"/>" +
           "<Button id=\"vid\" type=\"video_button\" rect=\"800 100 20 20\"/>" +
           "<Button id=\"thin\" rect=\"700 500 100 100\"><Collisions>"
           "<CollisionRect center=\"0 0\" wh=\"100 20\" angle=\"90\"/></Collisions></Button>" +
           "<Message id=\"none\" text=\"\"/>" +
           "<Message id=\"hello\" text=\"HELLO\" text_pos=\"512 40\"/>" +
           "<Extra/>" + "<Button id=\"last\" rect=\"10 700 20 20\"/>" + "</Widget>";
}

class GuiWidgetTest : public guitest::GuiFilesTest {
protected:
    // The order matters: the files are written, then mounted, and only then can the layout be
    // loaded by its path.
    void SetUp() override
    {
        GuiFilesTest::SetUp();
        Write("guis/test/dialog.xml", Layout());
        // The lower-case tags are deliberate test data: a layout written this way still has to
        // yield its button "more".
        Write("guis/test/second.xml", "<widget back=\"nothing\"><button id=\"more\" rect=\"5 5 10 10\"/></widget>");
        // "close" appears twice with different alignments to show which entry wins, and "lower"
        // spells its alignment in small letters to show that case counts.
        Write("guis/common_buttons/common_buttons.xml",
              "<Buttons><Button id=\"close\" rel=\"LB\" rect=\"0 0 8 8\"/><Button id=\"close\" rel=\"RB\" "
              "rect=\"0 0 8 8\"/><Button id=\"back\" rel=\"RB\" rect=\"0 0 40 20\"/>"
              "<Button id=\"lower\" rel=\"rb\" rect=\"0 0 40 20\"/></Buttons>");
        Mount();
        widget = new GuiWidget(&recorder);
        widget->Load(tesk::vfs::Path("guis/test/dialog.xml"), kTestIds);
        manager.AddWidget(widget.get());
    }
    // Looks in whatever dialog the member holds at the time, so a test that puts another dialog
    // there can go on using it. An unknown id gives null.
    Ovek::AnimaControl* Glow(const char* id)
    {
        GuiNodeButton* button = widget->FindButton(id);
        return button ? button->BoundControl("Glow") : nullptr;
    }
    // Hands over what was recorded and leaves the recorder empty, so each check sees only what
    // happened since the one before. Calling it twice in a row gives an empty list the second
    // time.
    std::vector<std::string> Said()
    {
        std::vector<std::string> said;
        said.swap(recorder.said);
        return said;
    }

    boost::intrusive_ptr<GuiWidget> widget;
};

TEST_F(GuiWidgetTest, TheLayoutMakesButtonsOfTheirKindsInDocumentOrder)
{
    std::vector<std::string> ids;
    for (const auto& button : widget->Buttons())
        ids.push_back(button->GetId().str());
    EXPECT_EQ(ids, (std::vector<std::string>{"ok", "music", "lang", "volume", "flat", "vid", "thin", "last"}));
    EXPECT_NE(dynamic_cast<CheckBoxButton*>(widget->FindButton("music")), nullptr);
    auto* radio = dynamic_cast<CheckBoxButton*>(widget->FindButton("lang"));
    ASSERT_NE(radio, nullptr);
    EXPECT_TRUE(radio->IsRadio());
    EXPECT_FALSE(dynamic_cast<CheckBoxButton*>(widget->FindButton("music"))->IsRadio());
    EXPECT_NE(dynamic_cast<SliderButton*>(widget->FindButton("volume")), nullptr);
    GuiNodeButton* video = widget->FindButton("vid");
    // The exact type is compared because a dynamic_cast to the base class would accept a check box
    // or a slider as well.
    EXPECT_EQ(typeid(*video), typeid(GuiNodeButton));  // not a kind a layout knows
    GuiNodeButton* ok = widget->FindButton("ok");
    // The corner is the centre less half the size: 100 - 80 / 2 = 60 and 100 - 40 / 2 = 80.
    EXPECT_EQ(Fendle::TRect<int>(ok->mX, ok->mY, ok->mWidth, ok->mHeight), Fendle::TRect<int>(60, 80, 80, 40));
    EXPECT_TRUE(widget->HasWidget(ok));
    EXPECT_NE(widget->Scene(), nullptr);
    EXPECT_TRUE(widget->SwapWidgets());
    ASSERT_EQ(widget->Messages().size(), 1u);  // the empty text makes none
    EXPECT_EQ(widget->Messages()[0]->TextRect().mX, 512);

    // A second layout adds its buttons and keeps the first scene.
    Ovek::SGxNode* scene = widget->Scene();
    // Loading again adds to the dialog instead of replacing its contents, so "more" ends up behind
    // the eight buttons already there.
    widget->Load(tesk::vfs::Path("guis/test/second.xml"), kTestIds);
    EXPECT_EQ(widget->Scene(), scene);
    EXPECT_EQ(widget->Buttons().back()->GetId(), "more");
}

TEST_F(GuiWidgetTest, ButtonsPlayTheirStatesAndReportClicksOnlyWhenReleasedOverThem)
{
    Ovek::AnimaControl* glow = Glow("ok");
    ASSERT_NE(glow, nullptr);
    // The rates tell which state was played last, as each state in kStates sets its own: 1 for
    // entering, 2 for the press, 3 for the release, -1 for leaving.
    EXPECT_FLOAT_EQ(glow->rate(), 0.5f);  // "Init"
    manager.MouseMove(100, 100);
    EXPECT_FLOAT_EQ(glow->rate(), 1.0f);
    EXPECT_TRUE(glow->isPlaying());
    manager.MouseDown(100, 100, 1);
    EXPECT_FLOAT_EQ(glow->rate(), 2.0f);
    manager.MouseUp(100, 100, 1);
    EXPECT_FLOAT_EQ(glow->rate(), 3.0f);
    // The button reports to its dialog, and the dialog passes the id to its owner as a menu
    // answer. That is why the recorder holds "answer ok" and not "button ok".
    EXPECT_EQ(Said(), std::vector<std::string>{"answer ok"});

    // Pressed inside, released outside: nobody is told.
    manager.MouseDown(100, 100, 1);
    manager.MouseMove(900, 700);
    manager.MouseUp(900, 700, 1);
    EXPECT_FLOAT_EQ(glow->rate(), -1.0f);  // "MouseLeave"
    EXPECT_FALSE(glow->isPlaying());
    EXPECT_TRUE(Said().empty());
    // Back over it before the release: the click counts.
    manager.MouseMove(100, 100);
    manager.MouseDown(100, 100, 1);
    manager.MouseMove(900, 700);
    manager.MouseMove(100, 100);
    manager.MouseUp(100, 100, 1);
    EXPECT_FLOAT_EQ(glow->rate(), 3.0f);
    EXPECT_EQ(Said(), std::vector<std::string>{"answer ok"});

    widget->FindButton("ok")->SetDisabled(true);
    EXPECT_FLOAT_EQ(glow->rate(), 5.0f);
    widget->FindButton("ok")->SetDisabled(false);
    EXPECT_FLOAT_EQ(glow->rate(), 6.0f);
}

// A dialog that hears what its check boxes and sliders say.
class EarWidget : public GuiWidget {
public:
    using GuiWidget::GuiWidget;
    // These overrides keep check box and slider messages in a list of their own. Clicks still
    // travel through the base class to the owner, so a test can tell a changed value from a
    // reported click.
    void OnCheckBox(const nstd::string& id, bool checked) override { heard.OnCheckBox(id, checked); }
    void OnSliderMove(const nstd::string& id, float value) override { heard.OnSliderMove(id, value); }
    void OnSliderRelease(const nstd::string& id, float value) override { heard.OnSliderRelease(id, value); }
    guitest::Recorder heard;
};

TEST_F(GuiWidgetTest, TheButtonThatTookThePressGetsItsReleaseWhereverThePointerIs)
{
    // The first dialog has to go, since its buttons cover the same places as those of the new one.
    manager.RemoveWidget(widget.get());
    boost::intrusive_ptr<EarWidget> ear(new EarWidget(&recorder));
    ear->Load(tesk::vfs::Path("guis/test/dialog.xml"), kTestIds);
    manager.AddWidget(ear.get());
    // From here on Glow() and the lookups through the member work on the new dialog.
    widget = ear;
    // Pressed on "ok", released over "last": neither reports, and "ok" leaves its hover.
    manager.MouseMove(100, 100);
    manager.MouseDown(100, 100, 1);
    manager.MouseMove(10, 700);
    manager.MouseUp(10, 700, 1);
    EXPECT_TRUE(Said().empty());
    EXPECT_FLOAT_EQ(Glow("ok")->rate(), -1.0f);  // "MouseLeave"
    EXPECT_TRUE(widget->FindButton("last")->mIsOver);

    // A check box pressed and let go beside itself still takes the release: it ticks.
    manager.MouseMove(300, 100);
    manager.MouseDown(300, 100, 1);
    // The box ends at y 120, so 160 is well outside it. The tick depends on the release alone,
    // while the click answer also needs the pointer over the button.
    manager.MouseMove(300, 160);
    manager.MouseUp(300, 160, 1);
    EXPECT_EQ(ear->heard.said, std::vector<std::string>{"check music on"});
    EXPECT_TRUE(Said().empty()) << "released off it: no click";
    ear->heard.said.clear();

    // A slider dragged and let go below its strip reports the release with the last value.
    manager.MouseMove(500, 200);
    manager.MouseDown(500, 200, 1);
    // The strip's left edge is at 440, so x 540 is 100 inside it, and (100 - 10) / 100 gives 0.9.
    // The value follows the pointer's place on the track, not the distance dragged, which would be
    // 40 pixels and give 40.
    manager.MouseMove(540, 260);
    manager.MouseUp(540, 260, 1);
    EXPECT_EQ(ear->heard.said, (std::vector<std::string>{"move volume 90", "release volume 90"}));

    // The capture ends with the release: the next move goes to what lies under the pointer.
    manager.MouseMove(100, 100);
    EXPECT_TRUE(widget->FindButton("ok")->mIsOver);
    EXPECT_FALSE(widget->FindButton("volume")->mIsOver);
}

TEST_F(GuiWidgetTest, HitShapesAreTheWholeRectangleOrTheTurnedCollisions)
{
    GuiNodeButton* ok = widget->FindButton("ok");
    EXPECT_TRUE(ok->IsPointVisible(0, 0));
    EXPECT_TRUE(ok->IsPointVisible(79, 39));
    // A 100 x 20 rectangle turned by 90 degrees stands tall and thin in the middle.
    GuiNodeButton* thin = widget->FindButton("thin");
    // The shape's centre is the middle of the button, 50 50, so once turned it spans x 40 to 60
    // over the full height. The two points that miss would have hit the rectangle lying flat.
    EXPECT_TRUE(thin->IsPointVisible(50, 5));
    EXPECT_TRUE(thin->IsPointVisible(55, 95));
    EXPECT_FALSE(thin->IsPointVisible(5, 50));
    EXPECT_FALSE(thin->IsPointVisible(70, 50));
    // The button's corner is at 650 450, so this click lands at 50 10 inside the shape and the
    // next at 20 50 beside it: two clicks, one answer.
    Click(700, 460);
    Click(670, 500);
    EXPECT_EQ(Said(), std::vector<std::string>{"answer thin"});
}

TEST_F(GuiWidgetTest, CheckBoxesToggleAndACheckedRadioBoxIgnoresClicks)
{
    Click(300, 100);
    // The plain dialog sends its owner nothing about the tick itself, only the click.
    EXPECT_EQ(Said(), (std::vector<std::string>{"answer music"}));
    auto* music = dynamic_cast<CheckBoxButton*>(widget->FindButton("music"));
    EXPECT_TRUE(music->IsChecked());
    EXPECT_FLOAT_EQ(music->BoundControl("Glow")->rate(), 3.0f);  // "Checked", then "MouseUp"
    Click(300, 100);
    EXPECT_FALSE(music->IsChecked());

    Click(400, 100);
    Click(400, 100);
    // The first answer belongs to the click that unticked "music". Of the two clicks on "lang"
    // just one is reported, as the second finds it checked.
    EXPECT_EQ(Said(), (std::vector<std::string>{"answer music", "answer lang"}));
    EXPECT_TRUE(dynamic_cast<CheckBoxButton*>(widget->FindButton("lang"))->IsChecked());

    // The visitor changes the button with the matching id and can clear a radio box, which a click
    // cannot do.
    CheckBoxVisitor uncheck("lang", false);
    widget->VisitButtons(uncheck);
    EXPECT_FALSE(dynamic_cast<CheckBoxButton*>(widget->FindButton("lang"))->IsChecked());
    EXPECT_TRUE(dynamic_cast<CheckBoxButton*>(widget->FindButton("music"))->IsChecked() == false);
}

TEST_F(GuiWidgetTest, SlidersFollowTheKnobAlongTheirTrack)
{
    auto* volume = dynamic_cast<SliderButton*>(widget->FindButton("volume"));
    ASSERT_NE(volume, nullptr);
    // x0, x1 and y count from the middle of the button: -50 + 120 / 2 = 10, the length is 50 - -50
    // = 100, and the knob's height is 0 + 20 / 2 = 10.
    EXPECT_FLOAT_EQ(volume->TrackStart(), 10.0f);  // x0 + width / 2
    EXPECT_FLOAT_EQ(volume->TrackLength(), 100.0f);
    EXPECT_EQ(volume->KnobY(), 10);
    Drag(450, 200, 475, 200);  // local x 10 -> 35
    EXPECT_FLOAT_EQ(volume->GetValue(), 0.25f);
    Drag(470, 200, 900, 200);  // beyond the end of the track
    EXPECT_FLOAT_EQ(volume->GetValue(), 1.0f);
    SliderVisitor half("volume", 0.5f);
    widget->VisitButtons(half);
    EXPECT_FLOAT_EQ(volume->GetValue(), 0.5f);
    // A value out of range is refused and the old one stays, whereas dragging past the end stops
    // at 1.
    volume->SetValue(1.5f);
    EXPECT_FLOAT_EQ(volume->GetValue(), 0.5f);

    auto* flat = dynamic_cast<SliderButton*>(widget->FindButton("flat"));
    Drag(450, 300, 560, 300);
    EXPECT_FLOAT_EQ(flat->GetValue(), 0.0f);  // a track of length 0 ignores dragging
}

TEST_F(GuiWidgetTest, ChildDialogsSwapTheOwnButtonsOutAndBack)
{
    const size_t children = widget->Buttons().size();
    // The opener is the child's owner, so the child's answer arrives at the opener's OnMenuAnswer
    // and goes no further: the recorder stays empty to the end of the test.
    boost::intrusive_ptr<GuiWidget> child(new GuiWidget(widget.get()));
    child->Load(tesk::vfs::Path("guis/test/second.xml"), kTestIds);
    widget->OpenChild(child.get());
    EXPECT_TRUE(widget->ButtonsSwappedOut());
    EXPECT_FALSE(widget->HasWidget(widget->FindButton("ok")));
    // "more" is centred on this point, and the dialog's own buttons are out of the manager while
    // the child is open.
    Click(5, 5);  // the child's button answers its opener, which closes the child
    EXPECT_EQ(widget->Child(), nullptr);
    EXPECT_FALSE(widget->ButtonsSwappedOut());
    for (const auto& button : widget->Buttons())
        EXPECT_TRUE(widget->HasWidget(button.get())) << button->GetId().str();
    EXPECT_EQ(widget->Buttons().size(), children);
    widget->OnMenuAnswer("again");  // no child: nothing
    GuiWidget orphan(nullptr);
    orphan.OnButton("x");  // no owner: nothing
    EXPECT_TRUE(Said().empty());
}

struct Veto : Ovek::Subscriber<GameEvent_MouseClick> {
    int seen = 0;
    void OnEvent(GameEvent_MouseClick& click) override
    {
        ++seen;
        // The event comes by reference, so clearing the flag here is seen by the button that
        // raised it.
        click.proceed = false;
    }
};

TEST_F(GuiWidgetTest, AnnouncedClicksCanBeVetoed)
{
    GuiNodeButton* ok = widget->FindButton("ok");
    ok->AnnounceClicks = true;
    Veto veto;
    Ovek::Generator<GameEvent_MouseClick>::Instance().Subscribe(&veto, 0);
    Click(100, 100);
    // One click makes two announcements, for the press and for the release; both are refused, so
    // neither state is played.
    EXPECT_EQ(veto.seen, 2);
    EXPECT_FLOAT_EQ(ok->BoundControl("Glow")->rate(), 1.0f);  // only "MouseEnter"
    EXPECT_TRUE(Said().empty());
    // Once the subscriber is gone nobody clears the flag, and the same click goes through.
    veto.UnsubscribeAll();
    Click(100, 100);
    EXPECT_EQ(Said(), std::vector<std::string>{"answer ok"});
}

TEST_F(GuiWidgetTest, HideEventsForTheButtonHideItAfterItsTransition)
{
    GuiNodeButton* ok = widget->FindButton("ok");
    Ovek::Generator<GameEvent_HideGUIButton>::Raise({"other", true});
    // Neither event may start a transition: the first names another button and the second asks for
    // the state "ok" is already in.
    Ovek::Generator<GameEvent_HideGUIButton>::Raise({"ok", false});  // already shown
    EXPECT_FALSE(ok->IsTransitionRunning());
    Ovek::Generator<GameEvent_HideGUIButton>::Raise({"ok", true});
    EXPECT_TRUE(ok->IsTransitionRunning());
    EXPECT_TRUE(ok->mVisible);  // shown and usable until the transition ends
    EXPECT_FALSE(ok->mDisabled);
    manager.UpdateFrameF(2);
    EXPECT_FALSE(ok->IsTransitionRunning());
    EXPECT_FALSE(ok->mVisible);
    EXPECT_TRUE(ok->mDisabled);
}

TEST_F(GuiWidgetTest, CommonButtonsAlignInTheTargetRectangle)
{
    boost::intrusive_ptr<GuiNodeButton> back = CreateCommonButton("back", &recorder, {100, 100, 200, 50});
    ASSERT_TRUE(back);
    // "RB" puts the button against the right and bottom edges: 100 + 200 - 40 = 260 and 100 + 50 -
    // 20 = 130.
    EXPECT_EQ(back->mX, 260);
    EXPECT_EQ(back->mY, 130);
    boost::intrusive_ptr<GuiNodeButton> lower = CreateCommonButton("lower", &recorder, {100, 100, 200, 50});
    EXPECT_EQ(lower->mX, 100);  // "rb" is not "RB": left and top
    EXPECT_EQ(lower->mY, 100);
    boost::intrusive_ptr<GuiNodeButton> first = CreateCommonButton("close", &recorder, {0, 0, 100, 100});
    EXPECT_EQ(first->mY, 92);  // the first of the same id, "LB"
    EXPECT_EQ(first->mX, 0);
    // An id that is not in the list gives a null pointer, so callers have to check before using
    // the button.
    EXPECT_FALSE(CreateCommonButton("missing", &recorder, {0, 0, 100, 100}));
    EXPECT_EQ(CommonButtonAlign("RB").AnchorPoint(0, 50, 40, 20).x, 0);
}

TEST(FillingButtonTest, FillsReadiesAndRefillsAfterUse)
{
    FillingButton button(nullptr);
    button.SetId("hint");
    button.SetFillTime(10.0f);
    // Updates count in hundredths of a second: 999 steps make 9.99 s, just short of the 10 s fill
    // time, and the next one completes it.
    for (int i = 0; i < 999; ++i)
        button.UpdateF(1);
    EXPECT_FALSE(button.IsFull());
    button.UpdateF(1);
    EXPECT_TRUE(button.IsFull());
    EXPECT_FALSE(button.IsReady());
    // Being full is not yet being ready. This brings the wait to 0.19 s, and the two further
    // hundredths bring it to 0.21 s.
    button.UpdateF(19);
    EXPECT_FALSE(button.IsReady());
    button.UpdateF(2);  // past the ready time, 0.2 s
    EXPECT_TRUE(button.IsReady());
    EXPECT_FLOAT_EQ(button.GetPercent(), 100.0f);

    button.SetPaused(true);
    button.UpdateF(100);
    // The event with the button's id empties it even while it is paused; the pause only holds back
    // the filling.
    Ovek::Generator<GameEvent_Button>::Raise({"hint", "spent"});
    EXPECT_FALSE(button.IsFull());
    EXPECT_FLOAT_EQ(button.GetPercent(), 0.0f);
    button.UpdateF(100);  // paused: nothing fills
    EXPECT_FLOAT_EQ(button.Filled(), 0.0f);
    button.SetPaused(false);
    // 2.5 s of the 10 s make 25 percent, so the paused second added nothing.
    button.UpdateF(250);
    EXPECT_FLOAT_EQ(button.GetPercent(), 25.0f);
    // Setting the time also starts the fill over, as 2.5 s kept over the new period would not read
    // 0. The period stays above 0 because the percentage is divided by it.
    button.SetFillTime(0.0f);
    EXPECT_FLOAT_EQ(button.GetPercent(), 0.0f);  // over a period of 0.1 s
    EXPECT_FLOAT_EQ(button.Period(), 0.1f);
    // No result is checked: the call just has to return on a button that has loaded no scene.
    button.UpdateFillAnimation();
}

} // namespace
