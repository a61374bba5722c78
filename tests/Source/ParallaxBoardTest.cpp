// The cut-scene screen: fades, play time, skip delay and skip object, pauses, texts, and
// what a broken or missing file leaves.
#include <gtest/gtest.h>
#include <cstdlib>

#include "SampleGame.h"
#include "SampleGameApp.h"

#include "FlowTestSupport.h"
#include "LocationLoadingScreen.h"
#include "ParallaxBoard.h"
#include "_fendle/GoldenPicture.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_ovek/AnimaControl.h"
#include "tesk/_ovek/EngineNames.h"
#include "tesk/sound/ResourceManager.SoundRes.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/MsTimer.h"
#include "tesk/_ovek/SGxFindVisitor.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxText.h"
#include "tesk/_ovek/SGxVecGroup.h"

namespace {

// A scene that plays four seconds and shows one text filled from the cut-scene strings.
constexpr const char* kScene =
    "<SceneGraph><Resources/><Group name=\"intro\"><UserProps><Anima.PlayTime float=\"4\"/></UserProps>"
    "<Text name=\"line\" text=\"LINE_1\"/></Group></SceneGraph>";
// The skip object: a 200 x 60 hit box around the middle of the screen.
constexpr const char* kSkipObject =
    "<SceneGraph><Resources/><Group><BVs><Rect>0 0 100 30</Rect></BVs><Text text=\"SKIP\"/></Group></SceneGraph>";

int Occurrences(const std::string& text, const std::string& what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class ParallaxBoardTest : public flowtest::FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        Ovek::DefineEngineNames();
        Write("properties/resources.xml", "<ResourceManifest><Resources id=\"Init\">"
                                          "<StringTable id=\"STR_PARALAXES\" path=\"strings/px.xml\"/>"
                                          "</Resources></ResourceManifest>");
        Write("strings/px.xml", "<StringTable><String id=\"LINE_1\" text=\"The boat comes in.\"/></StringTable>");
        Write("pxs/scenes/intro.xml", kScene);
        Write("pxs/skip.xml", kSkipObject);
    }
    void WriteCutScene(const std::string& attributes, const std::string& strings = "")
    {
        Write("pxs/PX_test.xml",
              "<Scene scene=\"pxs/scenes/intro.xml\" " + attributes + ">" + strings + "</Scene>");
    }
    boost::intrusive_ptr<ParallaxBoard> Make(float timeToSkip = 0, bool autoNext = false)
    {
        return new ParallaxBoard(nstd::string("PX_test"), autoNext, timeToSkip);
    }
};

// Fading in over a second, then fully bright, fading out over the last second of the four
// the scene plays, then ended. Ending waits for nothing but the time.
TEST_F(ParallaxBoardTest, FadesInPlaysAndFadesOutOverItsPlayTime)
{
    WriteCutScene("fade_in=\"1\" fade_out=\"1\"");
    Start();
    boost::intrusive_ptr<ParallaxBoard> board = Make();
    ASSERT_TRUE(board->HasScene());
    EXPECT_FLOAT_EQ(board->PlayTime(), 4.0f);
    const struct {
        float at;
        int alpha;
        bool fadingOut;
        bool playing;
    } frames[] = {{0.0f, 0, false, true},   {0.5f, 127, false, true}, {1.0f, 255, false, true},
                  {2.5f, 255, false, true}, {3.5f, 127, true, true},  {4.0f, 0, true, false}};
    float now = 0;
    for (const auto& frame : frames) {
        Play(*board, frame.at - now, 50);
        now = frame.at;
        SCOPED_TRACE(frame.at);
        EXPECT_EQ(board->Alpha(), frame.alpha);
        EXPECT_EQ(board->IsFadingOut(), frame.fadingOut);
        EXPECT_EQ(board->IsPlaying(), frame.playing);
    }
}

// A fade of length 0 on either side means no fade at all.
TEST_F(ParallaxBoardTest, AZeroFadeDrawsFullyBrightThroughout)
{
    WriteCutScene("fade_in=\"0\" fade_out=\"1\"");
    Start();
    boost::intrusive_ptr<ParallaxBoard> board = Make();
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(board->Alpha(), 255) << i;
        board->UpdateF(10);
    }
}

// "time_to_skip" 3 replaces the constructor's value: the skip object shows 3 s after the
// start or once the end is allowed, whichever comes later; only a click on it skips, and a
// skip ends the cut-scene at once, without its fade-out.
TEST_F(ParallaxBoardTest, TheSkipObjectShowsAfterItsDelayAndOnlyAClickOnItSkips)
{
    props["ParalaxClickToSkipObj"] = nstd::string("pxs/skip.xml");
    WriteCutScene("time_to_skip=\"3\" fade_in=\"0.5\" fade_out=\"0.5\"");
    Start();
    boost::intrusive_ptr<ParallaxBoard> board = Make(-1);
    ASSERT_TRUE(board->HasSkipObject());
    EXPECT_FLOAT_EQ(board->TimeToSkip(), 3.0f);
    Play(*board, 3.2f);
    EXPECT_FALSE(board->IsSkipShown()) << "the end is not allowed yet";
    board->MouseUp(512, 384, 0, 1);
    EXPECT_FALSE(board->IsSkipped());
    board->AllowEnd();
    board->UpdateF(10);
    EXPECT_TRUE(board->IsSkipShown());
    board->MouseUp(700, 384, 0, 1);
    EXPECT_FALSE(board->IsSkipped()) << "beside the skip object";
    board->MouseUp(590, 400, 0, 1);
    EXPECT_TRUE(board->IsSkipped());
    board->UpdateF(10);
    EXPECT_FALSE(board->IsPlaying());
    EXPECT_FALSE(board->IsFadingOut());
    EXPECT_EQ(board->Alpha(), 255);
}

// A cut-scene made with a negative skip delay and none in its file shows the skip object
// as soon as it may end; while paused, clicks do nothing and time stands still, and pauses
// nest.
TEST_F(ParallaxBoardTest, ANegativeDelaySkipsOnceAllowedAndPausesNest)
{
    props["ParalaxClickToSkipObj"] = nstd::string("pxs/skip.xml");
    WriteCutScene("");
    Start();
    boost::intrusive_ptr<ParallaxBoard> board = Make(-1);
    board->UpdateF(10);
    EXPECT_FALSE(board->IsSkipShown());
    board->AllowEnd();
    board->UpdateF(10);
    EXPECT_TRUE(board->IsSkipShown());

    board->SetPaused(true);
    board->SetPaused(true);
    board->SetPaused(false);
    const float elapsed = board->Elapsed();
    Play(*board, 1.0f);
    EXPECT_FLOAT_EQ(board->Elapsed(), elapsed) << "two pauses, one resume: still paused";
    board->MouseUp(512, 384, 0, 1);
    EXPECT_FALSE(board->IsSkipped());
    board->SetPaused(false);
    board->UpdateF(10);
    EXPECT_GT(board->Elapsed(), elapsed);
    board->MouseUp(512, 384, 0, 1);
    EXPECT_TRUE(board->IsSkipped());
}

// The scene's texts and the file's "String" lines come from "STR_PARALAXES"; a line is
// placed from the middle of the screen, and its fade-out never comes before its fade-in.
TEST_F(ParallaxBoardTest, TextsComeFromTheCutSceneStrings)
{
    WriteCutScene("", "<String id=\"LINE_1\" fade_in_time=\"2\" fade_out_time=\"1\" pos=\"10 -20\"/>");
    Start();
    boost::intrusive_ptr<ParallaxBoard> board = Make();
    ASSERT_EQ(board->TextLines().size(), 1u);
    const ParallaxTextLine& line = board->TextLines()[0];
    EXPECT_EQ(line.text, "The boat comes in.");
    EXPECT_FLOAT_EQ(line.fadeOutTime, 2.0f);
    EXPECT_EQ(line.x, 522) << "no font FONT_TASK_LIST: nothing to centre by";
    EXPECT_EQ(line.y, 364);

    Ovek::SGxFindVisitorT<Ovek::SGxText> text;
    board->SceneRoot()->accept(text);
    ASSERT_NE(text.result(), nullptr);
    EXPECT_EQ(text.result()->text(), "The boat comes in.");
}

// A cut-scene that cannot be read (no file, a name that would leave its folder, a file that
// breaks off, a scene that is missing or not a scene) is told and skipped: it ends as soon
// as it may, and no sooner, instead of a dark screen.
TEST_F(ParallaxBoardTest, ACutSceneThatCannotBeReadIsToldAndSkipped)
{
    Write("pxs/PX_cut.xml", "<Scene scene=\"pxs/scenes/intro.xml\" fade_in=\"1\"");
    Write("pxs/PX_lost.xml", "<Scene scene=\"pxs/scenes/lost.xml\"/>");
    Write("pxs/PX_plain.xml", "<Scene scene=\"pxs/plain.xml\"/>");
    Write("pxs/plain.xml", "<Scene/>");
    Start();
    const struct {
        const char* name;
        const char* told;  // in the log; empty where the reader tells it
    } cases[] = {{"PX_none", "pxs/PX_none.xml: the cut-scene is missing"},
                 {"../properties/resources", "The cut-scene name \"../properties/resources\" is not a file name"},
                 {"PX_cut", ""},
                 {"PX_lost", "pxs/PX_lost.xml, line 1: file \"pxs/scenes/lost.xml\" names nothing (no file "
                             "pxs/scenes/lost.xml)"},
                 {"PX_plain", "pxs/plain.xml: no scene (a SceneGraph element"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boost::intrusive_ptr<ParallaxBoard> board(new ParallaxBoard(nstd::string(c.name), true, -1));
        EXPECT_FALSE(board->HasScene());
        EXPECT_TRUE(board->IsSkipped());
        board->UpdateF(10);
        EXPECT_FALSE(board->IsPlaying()) << "ended at once";
        EXPECT_NE(log.Text().find(std::string("Cut-scene ") + c.name + " cannot be read; it is skipped"),
                  std::string::npos)
            << log.Text();
        if (*c.told) {
            EXPECT_EQ(Occurrences(log.Text(), std::string("Content error: ") + c.told), 1) << log.Text();
        }
    }
}

} // namespace

namespace {

// The sample game's intro, drawn frame by frame on the virtual clock: five seconds in, the
// boat is on its way and the first line of the story shows. Golden picture, with the
// horizon's orange glow and the bright text as known pixels. The sample's loading screen
// has its bar, which stands at the middle of its track when half the location is loaded.
TEST(SampleIntroTest, FiveSecondsInTheBoatSailsUnderTheFirstLine)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    goldentest::PictureFrame frame;
    ASSERT_TRUE(frame.Ready());
    // A silent device with no thread: the game's sounds load, nothing plays.
    sampletest::ScopedSampleProgram program;
    ASSERT_TRUE(program.StartContent(sampletest::kGameFolder, 0));
    {
        tesk::AppProps props;
        ASSERT_TRUE(tesk::LoadProps(props, "properties.xml"));
        GameApp app;
        // The manifest's sound entries are read by the sound library's resource kind.
        ASSERT_TRUE(Fendle::ResourceManager::SoundRes::Linked());
        ASSERT_NO_FATAL_FAILURE(sampletest::LoadSampleGame(app, sampletest::WithPlayer::kNo));
        boost::intrusive_ptr<ParallaxBoard> board(new ParallaxBoard(nstd::string("PX_arrival"), false, 0));
        ASSERT_TRUE(board->HasScene());
        ASSERT_TRUE(board->HasSkipObject());
        board->Resize(0, 0, 1024, 768);
        board->AllowEnd();
        boost::intrusive_ptr<Fendle::MemoryImage> picture;
        // The scene advances as it is drawn, a frame at a time.
        for (int i = 0; i < 50; ++i) {
            tesk::MsTimer::AdvanceVirtualClock(100);
            Ovek::UpdateAnimaClock();
            board->UpdateF(10);
            picture = frame.Draw(1024, 768, 0xFF000000u, [&](Fendle::Graphics& g) { board->Draw(g); });
        }
        EXPECT_EQ(board->Alpha(), 255);
        EXPECT_TRUE(board->IsSkipShown());
        goldentest::ExpectGolden(*picture, "intro_5s");
        const uint32_t horizon = goldentest::PixelAt(*picture, 300, 460);
        EXPECT_GT(int((horizon >> 16) & 255), int(horizon & 255) + 60) << std::hex << horizon;
        int brightInLine = 0;
        for (int x = 180; x < 850; ++x)
            brightInLine += ((goldentest::PixelAt(*picture, x, 664) >> 8) & 255) > 200 ? 1 : 0;
        EXPECT_GT(brightInLine, 20) << "the first line of text shows";

        // The loading screen of the sample finds its bar scene and the bar's animation.
        boost::intrusive_ptr<LocationLoadingThread> thread(new LocationLoadingThread(
            nstd::string("shore"), [](const nstd::string&, LocationLoadProgress& progress) {
                progress.AddTotal(4);
                progress.Step();
                progress.Step();
            }));
        boost::intrusive_ptr<LocationLoadingScreen> loading(new LocationLoadingScreen(thread.get()));
        EXPECT_TRUE(loading->HasScene());
        EXPECT_NE(loading->BarAnimation(), nullptr);

        // Half loaded, over the intro: the bar's pale yellow fill runs from the left end of
        // its dark track (x 314) to the middle of the screen; the right half shows the track.
        // Golden picture.
        Fendle::WidgetManager widgets;
        widgets.AddWidget(loading.get());  // starts the thread
        thread->Join();
        loading->UpdateF(10);
        EXPECT_EQ(loading->GetPercent(), 50);
        picture = frame.Draw(1024, 768, 0xFF000000u, [&](Fendle::Graphics& g) {
            board->Draw(g);
            loading->Draw(g);
        });
        goldentest::ExpectGolden(*picture, "loading_half");
        // The bar's colour as its scene gives it: 250 240 170.
        auto yellow = [&](int x) {
            const uint32_t pixel = goldentest::PixelAt(*picture, x, 736);
            return std::abs(int((pixel >> 16) & 255) - 250) <= 2 && std::abs(int((pixel >> 8) & 255) - 240) <= 2 &&
                   std::abs(int(pixel & 255) - 170) <= 2;
        };
        auto dark = [&](int x) {
            const uint32_t pixel = goldentest::PixelAt(*picture, x, 736);
            return ((pixel >> 16) & 255) < 50 && ((pixel >> 8) & 255) < 50 && (pixel & 255) < 50;
        };
        EXPECT_TRUE(dark(312));
        EXPECT_TRUE(yellow(316));
        EXPECT_TRUE(yellow(510));
        EXPECT_TRUE(dark(514));
        EXPECT_TRUE(dark(700));
        widgets.RemoveWidget(loading.get());
    }
}

} // namespace
