// Edges of buttons and layouts: links opened on press, buttons that start hidden, a layout
// element the widget does not accept, filling buttons with a refill time.
#include "GuiTestSupport.h"
#include "Events/ContentError.h"
#include "Gui/CommonButtons.h"
#include "Gui/FillingButton.h"
#include "Gui/GuiWidget.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/FileOpenMe.h"
#include "tesk/core/Generator.h"
#include "tesk/core/VfsIOArchive.h"

#include "tesk/misc/AppProps.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The ids of the test layouts' buttons.
constexpr tesk::Words kTestIds{"button id", "web, file, cmd, hidden, a, b, hint"};

std::vector<std::string> gOpened;
std::vector<std::string> gErrors;

int RecordOpen(const char* target)
{
    gOpened.push_back(target);
    return 42;  // success
}

void RecordError(const char* text) { gErrors.push_back(text); }

class ButtonEdgesTest : public guitest::GuiFilesTest {
protected:
    void SetUp() override
    {
        GuiFilesTest::SetUp();
        gOpened.clear();
        gErrors.clear();
        // A file told missing by an earlier test is told again here.
        tesk::ForgetNamesTold();
        mPreviousOpen = tesk::SetShellOpenHandler(&RecordOpen);
        mPreviousErrors = SetContentErrorListener(&RecordError);
    }
    void TearDown() override
    {
        tesk::SetShellOpenHandler(mPreviousOpen);
        SetContentErrorListener(mPreviousErrors);
        GuiFilesTest::TearDown();
    }

private:
    tesk::ShellOpenHandler mPreviousOpen = nullptr;
    ContentErrorListener mPreviousErrors = nullptr;
};

// Refuses its own element, so the reading stops there.
class StrictWidget : public GuiWidget {
public:
    StrictWidget() : GuiWidget(nullptr) {}
    bool ReadCustom(VFS::IOArchive& archive) override { return archive.isTag("Known"); }
};

TEST_F(ButtonEdgesTest, LinksOpenOnPressOnlyAsWebLinksOrDataFilesAndHiddenButtonsStartHidden)
{
    Write("guis/test/readme.txt", "hello");
    Write("guis/test/links.xml",
          std::string("<Widget>"
                      "<Button id=\"web\" rect=\"50 50 20 20\" url=\"https://example.org/island\"/>"
                      "<Button id=\"file\" rect=\"100 50 20 20\" url=\"guis/test/readme.txt\"/>"
                      "<Button id=\"cmd\" rect=\"150 50 20 20\" url=\"rm -rf /\"/>"
                      "<Button id=\"hidden\" obj_path=\"parts/button\" rect=\"200 50 20 20\" hide=\"1\">") +
              guitest::kStates + "</Button></Widget>");
    Mount();
    boost::intrusive_ptr<GuiWidget> widget(new GuiWidget(&recorder));
    widget->Load(tesk::vfs::Path("guis/test/links.xml"), kTestIds);
    manager.AddWidget(widget.get());
    Click(50, 50);
    Click(100, 50);
    Click(150, 50);
    ASSERT_EQ(gOpened.size(), 2u);
    EXPECT_EQ(gOpened[0], "https://example.org/island");
    EXPECT_NE(gOpened[1].find("readme.txt"), std::string::npos);  // the resolved data file
    EXPECT_EQ(recorder.said, (std::vector<std::string>{"answer web", "answer file", "answer cmd"}));

    GuiNodeButton* hidden = widget->FindButton("hidden");
    EXPECT_FALSE(hidden->mVisible);
    EXPECT_TRUE(hidden->mDisabled);
    // "Init" played after the hiding (whose "Disabled" found no sets yet).
    EXPECT_FLOAT_EQ(hidden->BoundControl("Glow")->rate(), 0.5f);
}

TEST_F(ButtonEdgesTest, AnElementNoReaderOfTheWidgetTakesIsToldOnceAndTheReadingGoesOn)
{
    Write("guis/test/strict.xml", "<Widget><Button id=\"a\" rect=\"5 5 10 10\"/><Known/>\n<Unknown/>"
                                  "<Button id=\"b\" rect=\"5 5 10 10\"/></Widget>");
    Mount();
    StrictWidget widget;
    widget.Load(tesk::vfs::Path("guis/test/strict.xml"), kTestIds);
    EXPECT_EQ(widget.Buttons().size(), 2u) << "the elements after it are read";
    ASSERT_EQ(gErrors.size(), 1u);
    EXPECT_EQ(gErrors[0], "guis/test/strict.xml, line 2: element \"Unknown\" is not read in \"Widget\" "
                          "(it may be: Known, Button, Message)");

    GuiWidget missing(nullptr);
    missing.Load(tesk::vfs::Path("guis/test/nothing.xml"), kTestIds);
    EXPECT_TRUE(missing.Buttons().empty());
}

// A layout or a catalogue button a screen asks for and cannot have is told once, naming the
// file; the screen goes on without it.
TEST_F(ButtonEdgesTest, AMissingLayoutOrCatalogueButtonIsToldNamingTheFile)
{
    Write("guis/test/rootless.xml", "<Layout><Button id=\"a\" rect=\"5 5 10 10\"/></Layout>");
    Write("guis/common_buttons/common_buttons.xml", "<Buttons><Button id=\"sg_close\" rect=\"0 0 10 10\"/></Buttons>");
    Mount();
    const struct {
        std::function<bool()> build;  // true when something was built
        const char* told;
    } cases[] = {
        {[] { GuiWidget w(nullptr); w.Load(tesk::vfs::Path("guis/test/nothing.xml"), kTestIds); return !w.Buttons().empty(); },
         "nothing.xml: the layout is missing"},
        {[] { GuiWidget w(nullptr); w.Load(tesk::vfs::Path("guis/test/rootless.xml"), kTestIds); return !w.Buttons().empty(); },
         "rootless.xml: the layout has no Widget element"},
        {[this] { return bool(CreateCommonButton("popup_close", &recorder, {0, 0, 100, 100})); },
         "common_buttons.xml: the button catalogue has no button \"popup_close\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        gErrors.clear();
        EXPECT_FALSE(c.build());
        ASSERT_EQ(gErrors.size(), 1u);
        EXPECT_NE(gErrors[0].find(c.told), std::string::npos) << gErrors[0];
    }
}

TEST_F(ButtonEdgesTest, AUsedFillingButtonEmptiesAtOnceAndRefillsAfterItsCloseTime)
{
    Write("guis/test/hud.xml", std::string("<Widget><Button id=\"hint\" type=\"filling_button\" obj_path=\"parts/button\" "
                                           "rect=\"50 50 40 40\" close_time=\"1\" enable_time=\"0\">") +
                                   guitest::kStates + "</Button></Widget>");
    Mount();
    boost::intrusive_ptr<GuiWidget> widget(new GuiWidget(&recorder));
    widget->Load(tesk::vfs::Path("guis/test/hud.xml"), kTestIds);
    auto* hint = dynamic_cast<FillingButton*>(widget->FindButton("hint"));
    ASSERT_NE(hint, nullptr);
    Ovek::AnimaControl* glow = hint->BoundControl("Glow");
    hint->SetFillTime(10.0f);
    hint->SetPercent(100.0f);
    hint->UpdateFillAnimation();
    EXPECT_TRUE(hint->IsFull());
    EXPECT_FLOAT_EQ(glow->rate(), 9.0f);  // "Full"
    Ovek::Generator<GameEvent_Button>::Raise({"hint", "spent"});
    EXPECT_FLOAT_EQ(glow->rate(), 10.0f);  // "Empty" at once
    hint->UpdateF(50);
    EXPECT_FLOAT_EQ(glow->rate(), 10.0f);
    hint->UpdateF(51);
    // "Filling" one second later, at the rate the progress display gave it: range / period.
    EXPECT_FLOAT_EQ(glow->rate(), 0.1f);
    EXPECT_FALSE(hint->IsFull());
}

// With "HintAlwaysSolid" the hint stays charged however often it is used.
TEST_F(ButtonEdgesTest, AnAlwaysSolidHintStaysFullWhenUsed)
{
    tesk::AppProps props;
    props["HintAlwaysSolid"] = true;
    FillingButton hint(nullptr);
    hint.SetId("hint");
    hint.SetFillTime(1.0f);
    hint.UpdateF(100);
    ASSERT_TRUE(hint.IsFull());
    Ovek::Generator<GameEvent_Button>::Raise({"hint", "spent"});
    EXPECT_TRUE(hint.IsFull());
    EXPECT_FLOAT_EQ(hint.GetPercent(), 100.0f);
    props["HintAlwaysSolid"] = false;
    Ovek::Generator<GameEvent_Button>::Raise({"hint", "spent"});
    EXPECT_FALSE(hint.IsFull());
}

} // namespace
