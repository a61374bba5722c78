// Buttons and check boxes: listener calls through the widget manager, the hover fade, and
// their looks drawn headless through the software device and compared with a golden picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GoldenPicture.h"
#include "SampleGame.h"
#include "tesk/_fendle/ButtonWidget.h"
#include "tesk/_fendle/Checkbox.h"
#include "tesk/_fendle/ImageFont.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/core/Vfs.h"

namespace {

using Fendle::TRect;

// Writes every listener call down as a line of text holding the widget's id, for buttons and check
// boxes alike. The tests compare the whole list, so a call that is missing, repeated or out of
// order fails them.
struct Recorder : Fendle::ButtonListener, Fendle::CheckboxListener {
    std::vector<std::string> heard;
    void ButtonPress(int id) override { heard.push_back("Press " + std::to_string(id)); }
    void ButtonDepress(int id) override { heard.push_back("Depress " + std::to_string(id)); }
    void ButtonDownTick(int id) override { heard.push_back("Tick " + std::to_string(id)); }
    void ButtonMouseEnter(int id) override { heard.push_back("Enter " + std::to_string(id)); }
    void ButtonMouseLeave(int id) override { heard.push_back("Leave " + std::to_string(id)); }
    void CheckboxChecked(int id, bool checked) override
    {
        heard.push_back("Checked " + std::to_string(id) + (checked ? " on" : " off"));
    }
};

// Puts one 80 by 30 button with id 7 under a manager. The tests reach it only by sending mouse
// events and updates to the manager, then read the recorder or the button's fields.
class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both rectangles are the same, so a mouse position given to the manager is also a widget
        // position.
        manager.SetScreenMapping({0, 0, 1024, 768}, {0, 0, 1024, 768});
        button.reset(new Fendle::ButtonWidget(7, &recorder));
        // The button covers x 100 to 179 and y 100 to 129: the tests' point 110,110 lies on it and
        // 300,300 does not.
        button->Resize(100, 100, 80, 30);
        manager.AddWidget(button.get());
    }

    // Declared first, so it is destroyed last: the button is given a plain pointer to it.
    Recorder recorder;
    Fendle::WidgetManager manager;
    boost::intrusive_ptr<Fendle::ButtonWidget> button;
};

} // namespace

TEST_F(ButtonTest, AClickNeedsTheReleaseOverTheButtonInAnActiveWindow)
{
    manager.MouseMove(110, 110);
    // A press with count 2 followed by a release with count 1 still gives exactly one Press and
    // one Depress.
    manager.MouseDown(110, 110, 2);
    manager.MouseUp(110, 110, 1);
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"Enter 7", "Press 7", "Depress 7"}));

    recorder.heard.clear();
    // After the focus is lost a press is still told but the release is not. The list was cleared
    // before this call, so the check below also shows that losing the focus sends no Leave.
    manager.AppLostFocus();
    manager.MouseDown(110, 110, -1);  // any button presses
    manager.MouseUp(110, 110, -1);
    EXPECT_EQ(recorder.heard, std::vector<std::string>{"Press 7"});
}

TEST_F(ButtonTest, HoldingTicksEachUpdateUntilTheMouseLeaves)
{
    manager.MouseMove(110, 110);
    manager.MouseDown(110, 110, 1);
    // Drops the Enter and Press lines, leaving only what happens while the button is held.
    recorder.heard.clear();
    manager.UpdateFrame();
    manager.UpdateFrame();
    EXPECT_TRUE(button->IsButtonDown());
    // The Leave comes with the move itself. The third update then adds no tick, and the release
    // outside gives no Depress.
    manager.MouseMove(300, 300);  // dragged off
    manager.UpdateFrame();
    EXPECT_FALSE(button->IsButtonDown());
    manager.MouseUp(300, 300, 1);
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"Tick 7", "Tick 7", "Leave 7"}));
}

TEST_F(ButtonTest, HoverShowsAtOnceAndFadesOutOverTenUpdates)
{
    button->mOverAlphaSpeed = 0.1f;
    manager.MouseMove(110, 110);
    manager.UpdateFrame();
    EXPECT_EQ(button->mOverAlpha, 0.0f);  // no fade-in: the over look shows at once
    // Leaving sets the alpha to 1 before any update runs; the updates then take 0.1 off each time.
    manager.MouseMove(300, 300);
    EXPECT_EQ(button->mOverAlpha, 1.0f);
    int updates = 0;
    // The cap of 20 makes a fade that never ends fail the count below instead of hanging the test.
    while (button->mOverAlpha > 0.0f && updates < 20) {
        manager.UpdateFrame();
        ++updates;
    }
    EXPECT_EQ(updates, 10);

    // With a fade-in speed set, hovering no longer jumps to the over look: from the 0 reached
    // above, two updates give 0.25 + 0.25 = 0.5.
    button->mOverAlphaFadeInSpeed = 0.25f;
    manager.MouseMove(110, 110);
    manager.UpdateFrame();
    manager.UpdateFrame();
    EXPECT_FLOAT_EQ(button->mOverAlpha, 0.5f);
}

TEST_F(ButtonTest, CheckBoxesToggleOnAnyButtonAndTellTheirListener)
{
    boost::intrusive_ptr<Fendle::Checkbox> box(new Fendle::Checkbox(nullptr, nullptr, 3, &recorder));
    box->Resize(300, 100, 16, 16);
    manager.AddWidget(box.get());
    // The toggle comes with the press: this one turns the box on, its release adds nothing, and
    // the next press turns it off.
    manager.MouseDown(305, 105, -1);
    manager.MouseUp(305, 105, -1);
    manager.MouseDown(305, 105, 1);
    // The second argument false keeps the listener from being told. The call after it leaves the
    // argument out and is told, which gives the second "off" in the list.
    box->SetChecked(true, false);
    box->SetChecked(false);
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"Checked 3 on", "Checked 3 off", "Checked 3 off"}));
    EXPECT_FALSE(box->IsChecked());
}

namespace {

// Draws the manager's widgets into a picture through the real renderer, with the sample
// game's label font when its content is built.
class ButtonPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sampletest::SampleGameBuilt())
            GTEST_SKIP() << "the sample content is not built";
        // Set before the mount is checked, because TearDown runs even when SetUp fails or skips. A
        // failed mount is then still shut down, while a skipped test shuts nothing down.
        mounted = true;
        ASSERT_TRUE(sampletest::MountSampleGame());
        ASSERT_TRUE(frame.Ready());
        font = new Fendle::ImageFont("fonts/sans16.txt", false);
        ASSERT_TRUE(font->IsLoaded());
        manager.SetScreenMapping({0, 0, 1024, 768}, {0, 0, 1024, 768});
    }
    void TearDown() override
    {
        if (mounted)
            tesk::vfs::Shutdown();
    }

    // These buttons have no listener and get no mouse events; the tests write their state fields
    // directly. Some callers drop the returned pointer before drawing and rely on the manager to
    // keep the widget.
    boost::intrusive_ptr<Fendle::ButtonWidget> AddButton(int x, int y, const char* label)
    {
        boost::intrusive_ptr<Fendle::ButtonWidget> button(new Fendle::ButtonWidget(0, nullptr));
        button->Resize(x, y, 84, 28);
        button->mLabel = label;
        button->SetFont(font.get());
        manager.AddWidget(button.get());
        return button;
    }
    boost::intrusive_ptr<Fendle::MemoryImage> Draw(int width, int height)
    {
        // The picture starts filled with this colour, so the tests take a pixel that still has it
        // as one no widget drew on.
        return frame.Draw(width, height, 0xFF283038u, [&](Fendle::Graphics& g) { manager.DrawScreen(g); });
    }

    bool mounted = false;
    goldentest::PictureFrame frame;
    boost::intrusive_ptr<Fendle::ImageFont> font;
    Fendle::WidgetManager manager;
};

// Four looks side by side in one picture: normal, over, down, disabled; the over look has a
// glow strip at its bottom.
boost::intrusive_ptr<Fendle::MemoryImage> LooksImage()
{
    const uint32_t looks[] = {0xFF3060A0u, 0xFF40A060u, 0xFFA04030u, 0xFF707070u};
    auto image = Fendle::MemoryImage::Create(64, 16, Fendle::Image::PFxRGBA);
    auto* bits = static_cast<uint32_t*>(image->GetBits());
    // Each 16 pixel cell has a white left column and the whole image a white top row, so plain
    // colour starts one pixel in. For example x 33 is in cell 33 / 16 = 2, the down look.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x)
            bits[y * 64 + x] = (x % 16 == 0 || y == 0) ? 0xFFFFFFFFu : looks[x / 16];
    return image;
}

} // namespace

TEST_F(ButtonPicture, APressedFrameSwapsItsEdgesAndMovesItsLabel)
{
    // The empty label keeps text off the probed pixels.
    auto button = AddButton(0, 0, "");
    // Distinct edges and faces, so each pixel tells which entry drew it.
    button->SetColor(Fendle::ButtonWidget::kDarkEdge, Ovek::Color(200, 0, 0, 255));
    button->SetColor(Fendle::ButtonWidget::kLightEdge, Ovek::Color(0, 200, 0, 255));
    button->SetColor(Fendle::ButtonWidget::kMiddleEdge, Ovek::Color(0, 0, 200, 255));
    button->SetColor(Fendle::ButtonWidget::kFace, Ovek::Color(10, 10, 10, 255));
    button->SetColor(Fendle::ButtonWidget::kFaceOver, Ovek::Color(90, 90, 90, 255));
    auto idle = Draw(84, 28);
    // Hover is set along with the press, so the face changes as well: from grey 10 (0x0A) to grey
    // 90 (0x5A).
    button->mIsOver = button->mIsDown = true;
    auto pressed = Draw(84, 28);
    const struct {
        int x, y;
        uint32_t idle, pressed;
    } probes[] = {
        {0, 0, 0xFF00C800u, 0xFFC80000u},    // top-left: light, dark when pressed
        {83, 27, 0xFFC80000u, 0xFF00C800u},  // bottom-right: dark, light when pressed
        {40, 26, 0xFF0000C8u, 0xFF5A5A5Au},  // inner bottom edge only when raised
        {40, 1, 0xFF0A0A0Au, 0xFF0000C8u},   // inner top edge only when pressed
        {40, 14, 0xFF0A0A0Au, 0xFF5A5A5Au},  // the face: entry 8 while hovered
    };
    for (const auto& p : probes) {
        EXPECT_EQ(goldentest::PixelAt(*idle, p.x, p.y), p.idle) << p.x << "," << p.y;
        EXPECT_EQ(goldentest::PixelAt(*pressed, p.x, p.y), p.pressed) << p.x << "," << p.y;
    }

    // The label of a pressed button lands one pixel right and lower.
    button->mFrameNoDraw = true;
    // With the frame switched off, each pixel that differs from the background belongs to the
    // label.
    button->mLabel = "I";
    button->mIsOver = button->mIsDown = false;
    auto labelUp = Draw(84, 28);
    button->mIsOver = button->mIsDown = true;
    auto labelDown = Draw(84, 28);
    int shifted = 0, compared = 0;
    // Stops one short of the right and bottom edges, because each label pixel is looked up again
    // at x + 1, y + 1.
    for (int y = 0; y + 1 < 28; ++y)
        for (int x = 0; x + 1 < 84; ++x) {
            compared += goldentest::PixelAt(*labelUp, x, y) != 0xFF283038u;
            shifted += goldentest::PixelAt(*labelUp, x, y) != 0xFF283038u &&
                       goldentest::PixelAt(*labelDown, x + 1, y + 1) == goldentest::PixelAt(*labelUp, x, y);
        }
    // Without this check a label that drew nothing would pass, as 0 equals 0.
    EXPECT_GT(compared, 0);
    EXPECT_EQ(shifted, compared);
}

TEST_F(ButtonPicture, ButtonAndCheckBoxStates)
{
    const char* names[] = {"Normal", "Over", "Down", "Off"};
    boost::intrusive_ptr<Fendle::MemoryImage> looks = LooksImage();
    // Columns are 92 apart, the 84 of a button and a gap of 8. The index k runs through normal,
    // over, down and disabled, in the order of the cells in the looks image.
    for (int k = 0; k < 4; ++k) {
        // Top row: bevelled frames; middle row: the same states drawn from images.
        auto frameButton = AddButton(8 + 92 * k, 8, names[k]);
        auto imageButton = AddButton(8 + 92 * k, 44, names[k]);
        imageButton->mNormalImage = imageButton->mOverImage = imageButton->mDownImage =
            imageButton->mDisabledImage = looks;
        imageButton->mNormalRect = TRect<int>(0, 0, 16, 16);
        imageButton->mOverRect = TRect<int>(16, 0, 16, 16);
        imageButton->mDownRect = TRect<int>(32, 0, 16, 16);
        imageButton->mDisabledRect = TRect<int>(48, 0, 16, 16);
        imageButton->SetColor(Fendle::ButtonWidget::kLabel, Ovek::kOpaqueWhite);
        imageButton->SetColor(Fendle::ButtonWidget::kLabelOver, Ovek::Color(255, 230, 120, 255));
        for (Fendle::ButtonWidget* b : {frameButton.get(), imageButton.get()}) {
            // The down state counts as hovered too, as it would be under a real press.
            b->mIsOver = k == 1 || k == 2;
            b->mIsDown = k == 2;
            b->mDisabled = k == 3;
        }
    }
    // Bottom row: a half-faded over look above the normal one, an inverted button, a
    // disabled tint, and the plain check box unchecked and checked.
    auto fading = AddButton(8, 80, "Fade");
    fading->mNormalImage = fading->mOverImage = looks;
    fading->mNormalRect = TRect<int>(0, 0, 16, 16);
    fading->mOverRect = TRect<int>(16, 0, 16, 16);
    // The button is not hovered here; the alpha alone brings in the over look.
    fading->mOverAlpha = 0.5f;
    auto inverted = AddButton(100, 80, "Inv");
    inverted->mInverted = true;
    auto tinted = AddButton(192, 80, "Tint");
    tinted->mNormalImage = looks;
    tinted->mNormalRect = TRect<int>(0, 0, 16, 16);
    tinted->mDisabled = true;
    tinted->mDisabledColor = Ovek::Color(255, 128, 128, 255);
    for (int k = 0; k < 2; ++k) {
        boost::intrusive_ptr<Fendle::Checkbox> box(new Fendle::Checkbox(nullptr, nullptr, 0, nullptr));
        box->Resize(300 + 24 * k, 84, 18, 18);
        box->mChecked = k == 1;
        manager.AddWidget(box.get());
    }
    // Only the checked image set: the box draws nothing.
    boost::intrusive_ptr<Fendle::Checkbox> half(new Fendle::Checkbox(nullptr, looks.get(), 0, nullptr));
    half->Resize(348, 84, 18, 18);
    manager.AddWidget(half.get());

    auto picture = Draw(384, 116);
    goldentest::ExpectGolden(*picture, "button_states");
    // The point lies inside the half-configured box, which covers x 348 to 365 and y 84 to 101, so
    // background there means nothing was drawn.
    EXPECT_EQ(goldentest::PixelAt(*picture, 355, 90), 0xFF283038u);
}

TEST_F(ButtonPicture, CheckBoxImagesShowTheStateWholeOrCutFromOnePicture)
{
    boost::intrusive_ptr<Fendle::MemoryImage> looks = LooksImage();
    auto solid = [](uint32_t colour) {
        auto image = Fendle::MemoryImage::Create(8, 8, Fendle::Image::PFxRGBA);
        auto* bits = static_cast<uint32_t*>(image->GetBits());
        std::fill(bits, bits + 64, colour);
        return image;
    };
    auto off = solid(0xFF102030u), on = solid(0xFFF0E0D0u);
    boost::intrusive_ptr<Fendle::Checkbox> pair(new Fendle::Checkbox(off.get(), on.get(), 0, nullptr));
    pair->Resize(0, 0, 8, 8);
    // With one image only, the two rectangles below choose the part shown for each state.
    boost::intrusive_ptr<Fendle::Checkbox> cut(new Fendle::Checkbox(looks.get(), nullptr, 0, nullptr));
    cut->Resize(10, 0, 8, 8);
    // Starting at 1,1 skips the white lines. The down look's cell begins at 2 * 16 = 32, hence 33
    // in the next rectangle.
    cut->mUncheckedRect = TRect<int>(1, 1, 8, 8);   // the normal look
    cut->mCheckedRect = TRect<int>(33, 1, 8, 8);    // the down look
    manager.AddWidget(pair.get());
    manager.AddWidget(cut.get());

    // The boxes cover x 0 to 7 and 10 to 17, so the probes at 4 and 14 fall well inside each.
    auto unchecked = Draw(20, 8);
    EXPECT_EQ(goldentest::PixelAt(*unchecked, 4, 4), 0xFF102030u);
    EXPECT_EQ(goldentest::PixelAt(*unchecked, 14, 4), 0xFF3060A0u);
    pair->SetChecked(true);
    cut->SetChecked(true);
    auto checked = Draw(20, 8);
    EXPECT_EQ(goldentest::PixelAt(*checked, 4, 4), 0xFFF0E0D0u);
    EXPECT_EQ(goldentest::PixelAt(*checked, 14, 4), 0xFFA04030u);
}

namespace {

// Draws its label with the flags the test chooses.
struct Labelled : Fendle::Widget {
    // The test below uses 1 for left, 0 for centred and 2 for right; Draw adds 4 to whichever is
    // set.
    int flags = 0;
    void Draw(Fendle::Graphics& g) override { DrawLabel(g, nstd::string("Lamp"), Ovek::kOpaqueWhite, flags | 4); }
};

} // namespace

TEST_F(ButtonPicture, LabelsLieLeftCentredOrRightAcrossTheWidget)
{
    boost::intrusive_ptr<Labelled> label(new Labelled);
    label->Resize(0, 0, 200, 20);
    manager.AddWidget(label.get());
    // Draws the label on black and returns the first and last columns holding any other colour, or
    // -1 for both when nothing was drawn.
    auto inkColumns = [&](int flags) {
        label->flags = flags;
        auto picture = frame.Draw(200, 20, 0xFF000000u, [&](Fendle::Graphics& g) {
            // The label widget sets no font of its own, so the graphics must have one before the
            // manager draws.
            g.SetFont(font.get());
            manager.DrawScreen(g);
        });
        int first = -1, last = -1;
        for (int x = 0; x < 200; ++x)
            for (int y = 0; y < 20; ++y)
                if (goldentest::PixelAt(*picture, x, y) != 0xFF000000u) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        return std::make_pair(first, last);
    };
    const auto left = inkColumns(1), centre = inkColumns(0), right = inkColumns(2);
    // An empty picture gives -1, which would pass the "less than 4" check, so the test stops here
    // first.
    ASSERT_GE(left.first, 0);
    EXPECT_LT(left.first, 4);
    EXPECT_GT(right.second, 195);
    // The middle of the ink may be up to 3 columns off: ink from 82 to 117 gives 199 / 2 = 99 and
    // passes.
    EXPECT_NEAR((centre.first + centre.second) / 2, 100, 3);
}
