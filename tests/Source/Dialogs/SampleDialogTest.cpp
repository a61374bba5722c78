// The boatman's dialogs of the sample game: the voiced dialog with his portrait, and the
// choice dialog whose second answer waits for the journal: the answers offered, the one under
// the cursor highlighted (picture), an answer chosen and a click beside them.
#include "Dialogs/BlackBarManager.h"
#include "Gui/InfoWindow.h"
#include "Hints/HintSearch.h"
#include "SampleProgram.h"
#include "Settings/GameStructure.h"
#include "_fendle/GoldenPicture.h"
#include "_ovek/SampleGameSupport.h"
#include "tesk/core/Generator.h"
#include "tesk/misc/AppProps.h"
#include "tesk/thread/MsTimer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Remembered answer flags are kept by dialog path, so the journal event further down uses the same
// constant as the raise.
constexpr const char* kTalk = "locations\\shore\\Shore\\Dialogs\\boatman.xml";
constexpr const char* kChoice = "locations\\shore\\Shore\\Dialogs\\boatman_choice.xml";

class Heard : public Ovek::Subscriber<GameEvent_OnDlgTxtFinish> {
public:
    Heard() { Ovek::Generator<GameEvent_OnDlgTxtFinish>::Instance().Subscribe(this, 0); }
    void OnEvent(GameEvent_OnDlgTxtFinish& event) override { ids.push_back(event.id.str()); }
    std::vector<std::string> ids;
};

class Host : public DialogHost {
public:
    bool IsPlayActive() override { return true; }
    Fendle::TPoint<int> GetCursorPos() override { return cursor; }
    // The corner lies beside the answers; a test moves the cursor onto a line to point at it.
    Fendle::TPoint<int> cursor{0, 0};
};

using goldentest::PixelAt;

// How many pixels of the line's rectangle are strongly orange (red well above blue): the
// sample's pointed colour is 255,196,92, the list's own 240,228,200.
int OrangePixels(Fendle::MemoryImage& picture, const ChoiceLine& line)
{
    int count = 0;
    for (int y = line.y; y < line.y + line.h; ++y)
        for (int x = line.x; x < line.x + line.w; ++x) {
            const uint32_t p = PixelAt(picture, x, y);
            // Pixels are 0xAARRGGBB. The pointed colour gives 255 - 92 = 163 and counts, the
            // list's own gives 240 - 200 = 40 and doesn't. Both parts are made int first: the
            // plain background gives 0x30 - 0x50 = -32, which would wrap to a huge number in
            // unsigned arithmetic and be counted.
            if (int((p >> 16) & 0xFF) - int(p & 0xFF) > 100)
                ++count;
        }
    return count;
}

class SampleDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping leaves SetUp at once with the resources still null, which TearDown looks at.
        if (!sampletest::SampleGameBuilt())
            GTEST_SKIP() << "the sample content is not built";
        ASSERT_TRUE(program.StartContent());
        // The sample game's properties: the answers' colours and the dialog backdrop.
        const char* arguments[] = {"vantrel"};
        ASSERT_TRUE(props.Init(1, arguments));
        resources = std::make_unique<Fendle::ResourceManager>();
        sampletest::LoadSampleManifest(*resources);
        Fendle::ResourceManager::LoadContext load;
        ASSERT_TRUE(resources->LoadGroup("Init", load)) << load.error;
        // The font and the box picture are checked here, so that missing content stops the test
        // before dialogs are laid out with them.
        ASSERT_TRUE(resources->GetFont("FONT_DIALOG"));
        ASSERT_TRUE(resources->GetImage("IMAGE_BOX_GUI"));
        structure.Load(tesk::vfs::Path(GameStructure::kRoot));
        // The lookup is global and holds a pointer to this fixture, so it has to be taken back
        // before the fixture is destroyed.
        SetGuiBoxLookup([this](const nstd::string& id) { return structure.GetBox(id); });
        manager = new BlackBarManager;
        manager->SetHost(&host);
        manager->LoadLocationStrings("shore");
    }
    void TearDown() override
    {
        // No resources means SetUp stopped before the lookup and the manager were set, so there is
        // nothing to undo.
        if (!resources)
            return;
        // Dialogs use the boxes and fonts, so the manager is let go before the lookup and the
        // resources.
        manager = nullptr;
        SetGuiBoxLookup(nullptr);
        resources.reset();
    }
    static void Raise(const char* path)
    {
        GameEvent_Dialog record;
        record.path = path;
        Ovek::GenerateEvent(record);
    }
    // The ids of the answers in the order they are shown. A dialog with answers has to be on
    // screen, as neither pointer is checked.
    std::vector<std::string> Offered() const
    {
        std::vector<std::string> ids;
        for (const ChoiceLine& line : manager->Current()->Choice()->Lines())
            ids.push_back(line.id.str());
        return ids;
    }
    static Fendle::TPoint<int> Middle(const ChoiceLine& line) { return {line.x + line.w / 2, line.y + line.h / 2}; }

    tesk::AppProps props;
    sampletest::ScopedSampleProgram program;
    std::unique_ptr<Fendle::ResourceManager> resources;
    GameStructure structure;
    Host host;
    Heard heard;
    boost::intrusive_ptr<BlackBarManager> manager;
};

TEST_F(SampleDialogTest, TheBoatmanSpeaksWithHisPortraitTextByText)
{
    Raise(kTalk);
    ASSERT_NE(manager->Current(), nullptr);
    // A reference into the dialog on screen; it is not read again once the passes below have
    // begun, since the last of them ends the dialog.
    const auto& texts = manager->Current()->Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[0].node, nullptr) << "his portrait scene";
    ASSERT_FALSE(texts[0].window->Lines().empty());
    // Zero means the line begins with these words. The rest is not compared, as the window breaks
    // the text into lines.
    EXPECT_EQ(texts[0].window->Lines()[0].find("Mind the planks"), 0u);
    manager->ShowAll(false);
    manager->ShowAll(false);
    manager->ShowAll(false);
    EXPECT_EQ(heard.ids, (std::vector<std::string>{"BOATMAN_1", "BOATMAN_2", "BOATMAN_3"}));
}

TEST_F(SampleDialogTest, TheCommonHintDialogTakesItsTextFromTheCommonStringsAndReportsNothing)
{
    GameEvent_Dialog record;
    record.path = HintSearch::kNothingFoundDialog;
    // Marks the dialog as a common one: its text comes from the common strings and not from those
    // loaded for the shore, and passing it raises no finish event.
    record.common_dialog = true;
    Ovek::GenerateEvent(record);
    ASSERT_NE(manager->Current(), nullptr);
    ASSERT_FALSE(manager->Current()->Texts()[0].window->Lines().empty());
    EXPECT_EQ(manager->Current()->Texts()[0].window->Lines()[0].find("There is nothing more"), 0u);
    manager->ShowAll(false);
    EXPECT_EQ(manager->Current(), nullptr);
    EXPECT_TRUE(heard.ids.empty());
}

TEST_F(SampleDialogTest, TheChoiceDialogOffersItsEnabledAnswersAndReportsTheChosenOne)
{
    Raise(kChoice);
    ASSERT_NE(manager->Current(), nullptr);
    ASSERT_NE(manager->Current()->Choice(), nullptr);
    EXPECT_EQ(Offered(), (std::vector<std::string>{"ANSWER_LAMP", "ANSWER_BYE"})) << "the journal is not found yet";

    // The journal's reaction offers the second answer from the next time on.
    Ovek::GenerateEvent(GameEvent_DialogChoiceList{"ANSWER_JOURNAL", kChoice, true});
    EXPECT_EQ(Offered().size(), 2u) << "the dialog on screen keeps its answers";
    host.cursor = {0, 0};
    // Both the host's cursor and the click are at 0,0, off the answers, so the click passes the
    // question, and with it the dialog ends.
    manager->MouseDown(0, 0, Fendle::Widget::kButtonLeft, 1);
    EXPECT_EQ(heard.ids, (std::vector<std::string>{"BOATMAN_ASK"})) << "a click beside the answers passes the question";
    EXPECT_EQ(manager->Current(), nullptr);

    heard.ids.clear();
    Raise(kChoice);
    ASSERT_EQ(Offered(), (std::vector<std::string>{"ANSWER_LAMP", "ANSWER_JOURNAL", "ANSWER_BYE"}));
    // Belongs to the dialog on screen and is valid until the click at the end closes it.
    const tesk::vector<ChoiceLine>& lines = manager->Current()->Choice()->Lines();
    EXPECT_TRUE(manager->IsPointVisible(5, 5)) << "a choice catches every click";
    // The third line is ANSWER_BYE. Nothing but Draw runs the manager between this and the
    // picture, so the highlight has to follow the cursor while drawing.
    host.cursor = Middle(lines[2]);

    goldentest::PictureFrame frame;
    ASSERT_TRUE(frame.Ready());
    auto picture = frame.Draw(1024, 768, 0xFF304050u, [&](Fendle::Graphics& g) { manager->Draw(g); });
    EXPECT_GT(OrangePixels(*picture, lines[2]), 50) << "the pointed answer in the pointed colour";
    EXPECT_EQ(OrangePixels(*picture, lines[0]), 0) << "the others in the list's colour";
    // The background's red is 0x30, or 48, so the bar has to bring it below 24.
    EXPECT_LT((PixelAt(*picture, 512, 10) >> 16) & 0xFF, 0x30u / 2) << "the backdrop's top bar darkens the scene";
    EXPECT_EQ(PixelAt(*picture, 512, 300), 0xFF304050u) << "between the bars the scene is untouched";
    goldentest::ExpectGolden(*picture, "boatman_choice");

    manager->MouseDown(host.cursor.x, host.cursor.y, Fendle::Widget::kButtonLeft, 1);
    // The chosen answer's id is reported alone; the question is not reported as well.
    EXPECT_EQ(heard.ids, (std::vector<std::string>{"ANSWER_BYE"}));
    EXPECT_EQ(manager->Current(), nullptr);
}

// A choice dialog shows only its first text, the question, before its answers: texts after
// it are left out, and the question passed or answered ends the dialog.
TEST_F(SampleDialogTest, AChoiceDialogKeepsOnlyItsQuestion)
{
    // A dialog file of this test, mounted as loose files beside the sample's.
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folder.
    const std::string mounted = "choice_dialog_test_" + std::to_string(::getpid());
    const fs::path folder = sampletest::kGameFolder / mounted;
    fs::create_directories(folder / "d");
    {
        // The inner block closes the file, so its text is on disk before the folder is mounted and
        // read.
        std::ofstream file(folder / "d" / "three.xml");
        file << "<Dialog><Text id=\"BOATMAN_ASK\"/><Text id=\"BOATMAN_1\"/><Text id=\"BOATMAN_2\"/>"
                "<ChoiceList pos=\"580,680\"><Line id=\"ANSWER_LAMP\"/><Line id=\"ANSWER_BYE\"/></ChoiceList>"
                "</Dialog>";
    }
    const bool mountedOk = tesk::vfs::MountDataDirs(mounted.c_str());
    if (mountedOk)
        Raise("d/three.xml");
    // The raise has already read the file, so the folder can go now. It is removed before the
    // assertions because a failing one returns at once and would leave it behind, and the error
    // code keeps a failed removal from throwing.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    ASSERT_TRUE(mountedOk);
    ASSERT_NE(manager->Current(), nullptr);
    ASSERT_NE(manager->Current()->Choice(), nullptr);
    ASSERT_EQ(manager->Current()->Texts().size(), 1u);
    EXPECT_EQ(manager->Current()->Texts()[0].id, "BOATMAN_ASK");
    // The host's cursor is still at 0,0, beside the answers, so this click passes the question.
    // The file's other two texts are neither shown nor reported.
    manager->MouseDown(0, 0, Fendle::Widget::kButtonLeft, 1);
    EXPECT_EQ(heard.ids, (std::vector<std::string>{"BOATMAN_ASK"}));
    EXPECT_EQ(manager->Current(), nullptr);
}

} // namespace
