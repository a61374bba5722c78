// The game application's content error reporter and cursor sets.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "AppGlobals.h"
#include "GameApp.h"
#include "GameObjects/ObjectSoundPlayer.h"
#include "Settings/Settings.h"
#include "Events/ContentError.h"
#include "core/LogCapture.h"
#include "core/TempFolder.h"
#include "core/VfsFixture.h"
#include "sound/RecordingDevice.h"
#include "sound/SoundTestSupport.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Vfs.h"
#include "tesk/thread/TeskThread.h"

namespace {

namespace fs = std::filesystem;

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::string ErrorListOf()
{
    return ReadWholeFile(AppGlobals::kErrorListFile);
}

// Runs in a fresh current folder, where the error list is written.
class GameAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mPrevious = fs::current_path();
        fs::current_path(mFolder.Path());
    }
    void TearDown() override
    {
        tesk::SetPresetMessageBoxAnswer(0);
        fs::current_path(mPrevious);
    }

    static std::string ErrorList() { return ReadWholeFile(AppGlobals::kErrorListFile); }

    TempFolder mFolder;
    fs::path mPrevious;
};

TEST_F(GameAppTest, ErrorListHoldsOneReportALineAndStartsAfreshEachRun)
{
    {
        AppGlobals run;
        run.WriteErrorList("first");
        run.WriteErrorList("second");
        run.WriteErrorList("third");
    }
    EXPECT_EQ(ErrorList(), "first\nsecond\nthird");
    { AppGlobals quietRun; }
    EXPECT_EQ(ErrorList(), "first\nsecond\nthird") << "a run without reports leaves the file alone";
    {
        AppGlobals nextRun;
        nextRun.WriteErrorList("again");
    }
    EXPECT_EQ(ErrorList(), "again");
}

// Texts of any length and any number of reports: each line is cut (marked "..."), the list
// stops at its bound with a last line saying so, and a recurring error's line shows its count.
TEST_F(GameAppTest, ErrorListIsBoundedAndShowsHowOftenAnErrorRecurred)
{
    {
        AppGlobals run;
        run.WriteErrorList(("long " + std::string(4 << 20, 'x')).c_str());
        run.WriteErrorList("recurring");
        for (unsigned count = 2; count <= 12; ++count)
            run.CountErrorRecurrence("recurring", count);
        const std::string list = ErrorList();
        EXPECT_EQ(list.size(), tesk::kMaxErrorTextBytes + std::string("\nrecurring (10 times)").size());
        EXPECT_EQ(list.substr(tesk::kMaxErrorTextBytes - 4, 4), "x...");
        EXPECT_EQ(list.substr(tesk::kMaxErrorTextBytes), "\nrecurring (10 times)") << "the file follows 2..10, 20, ...";
    }
    EXPECT_EQ(ErrorList().substr(tesk::kMaxErrorTextBytes), "\nrecurring (12 times)") << "and the last count at the end";
    {
        AppGlobals run;
        const std::string text(1000, 'e');
        for (int i = 0; i < 3000; ++i)
            run.WriteErrorList((std::to_string(i) + text).c_str());
    }
    const std::string list = ErrorList();
    EXPECT_LE(list.size(), AppGlobals::kMaxErrorListBytes);
    EXPECT_GT(list.size(), AppGlobals::kMaxErrorListBytes * 9 / 10);
    EXPECT_EQ(list.substr(list.rfind('\n') + 1), "... (the error list is full: later errors are in the log only)");
}

TEST_F(GameAppTest, DecliningTheBoxSilencesLaterBoxesButNotTheFile)
{
    GameApp app;
    tesk::SetPresetMessageBoxAnswer(tesk::kIdOk);
    app.ReportError("object \"gull\" not found");
    EXPECT_TRUE(app.Globals().errorPopups.load());
    tesk::SetPresetMessageBoxAnswer(tesk::kIdCancel);
    app.ReportError("attribute \"x\" unreadable");
    EXPECT_FALSE(app.Globals().errorPopups.load());
    tesk::SetPresetMessageBoxAnswer(tesk::kIdOk);
    app.ReportError("state \"open\" unknown");
    EXPECT_FALSE(app.Globals().errorPopups.load()) << "popups never come back";
    EXPECT_EQ(ErrorList(), "object \"gull\" not found\nattribute \"x\" unreadable\nstate \"open\" unknown");
}

// A text told again (a file that several readers open, a description that many emitters
// share) is counted on its line; only the first one asks in a box, so a Cancel preset for
// the repeats finds no box to answer.
TEST_F(GameAppTest, AReportToldAgainIsCountedOnItsLineWithoutASecondBox)
{
    GameApp app;
    tesk::SetPresetMessageBoxAnswer(tesk::kIdOk);
    app.ReportError("fx/spray.xml, line 3, column 5: Error reading end tag");
    tesk::SetPresetMessageBoxAnswer(tesk::kIdCancel);
    app.ReportError("fx/spray.xml, line 3, column 5: Error reading end tag");
    app.ReportError("fx/spray.xml, line 3, column 5: Error reading end tag");
    EXPECT_TRUE(app.Globals().errorPopups.load()) << "a repeat opened a box";
    EXPECT_EQ(ErrorList(), "fx/spray.xml, line 3, column 5: Error reading end tag (3 times)");
    app.ReportError("another text");
    EXPECT_FALSE(app.Globals().errorPopups.load()) << "a new text still asks";
    EXPECT_EQ(ErrorList(), "fx/spray.xml, line 3, column 5: Error reading end tag (3 times)\nanother text");
}

// A loading thread that loads a group of string tables, two of them malformed, while the
// main thread asks the resource manager for a font, as the start does. A watchdog ends a main
// thread that waits for good the way a quit would, so the test fails instead of hanging.
class LoadingThreadReportTest : public vfstest::VfsTest {
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        mPrevious = fs::current_path();
        fs::current_path(root);
        const std::string stray = "<?xml version=\"1.0\"?>\n<StringTable>\n  < <String id=\"A\" text=\"a\"/>\n</StringTable>\n";
        for (const char* name : kFaulty)
            vfstest::WriteFile(Dirs() / "strings" / (std::string(name) + ".xml"), stray);
        vfstest::WriteFile(Dirs() / "properties/resources.xml",
                           "<ResourceManifest>\n  <Resources id=\"Game\">\n"
                           "    <StringTable id=\"STR_BAD\" path=\"strings/bad.xml\"/>\n"
                           "    <StringTable id=\"STR_WORSE\" path=\"strings/worse.xml\"/>\n"
                           "    <StringTable id=\"STR_WORST\" path=\"strings/worst.xml\"/>\n"
                           "  </Resources>\n</ResourceManifest>\n");
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
        sToldOnLoader = std::promise<void>();
        sTold = false;
        mPreviousListener = SetContentErrorListener(&NoteTold);
    }
    void TearDown() override
    {
        SetContentErrorListener(mPreviousListener);
        tesk::SetPresetMessageBoxAnswer(0);
        fs::current_path(mPrevious);
        VfsTest::TearDown();
    }

    // Called on the thread that tells the fault, before the application has it.
    static void NoteTold(const char* /*text*/)
    {
        if (!tesk::thread::IsMainThread() && !sTold.exchange(true))
            sToldOnLoader.set_value();
    }

    // The group loaded on a thread of its own; once it has told its first fault, the main
    // thread asks the manager for a font, as the start does. The faults are then in the error
    // list and the log, in the order told, and no box has been shown.
    void LoadBesideTheMainThread(GameApp& app, LogCapture& log)
    {
        Fendle::ResourceManager& manager = *Fendle::ResourceManager::Get();
        Fendle::ResourceManager::ParseContext parse;
        ASSERT_TRUE(manager.LoadManifest(tesk::vfs::Path(GameApp::kManifest), parse)) << parse.error;
        std::future<void> toldOnLoader = sToldOnLoader.get_future();
        std::thread loader([&manager] {
            Fendle::ResourceManager::LoadContext load;
            manager.LoadGroup(GameApp::kGameGroup, load);
        });
        const bool told = toldOnLoader.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        std::mutex lock;
        std::condition_variable wake;
        bool wentOn = false;
        bool hung = false;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> guard(lock);
            if (!wake.wait_for(guard, std::chrono::seconds(60), [&] { return wentOn; })) {
                hung = true;
                Fendle::gAppClosing = true;
            }
        });
        manager.GetFontIfLoaded("FONT_SYS");
        {
            std::lock_guard<std::mutex> guard(lock);
            wentOn = true;
        }
        wake.notify_all();
        watchdog.join();
        loader.join();
        ASSERT_TRUE(told) << "the loading thread told no fault";
        ASSERT_FALSE(hung) << "the loading thread waited for the main thread, which waited for the manager's lock";

        const std::string errors = ErrorListOf();
        EXPECT_EQ(Count(errors, "bad.xml, line 3"), 1u) << errors;
        EXPECT_LT(errors.find("bad.xml"), errors.find("worse.xml")) << errors;
        EXPECT_LT(errors.find("worse.xml"), errors.find("worst.xml")) << errors;
        EXPECT_EQ(Count(log.Text(), "Message box"), 0u) << "a box off the main thread\n" << log.Text();
        EXPECT_TRUE(app.Globals().errorPopups.load());
    }

    // The main thread's next pass, and the texts of the boxes it showed.
    static std::string BoxesOfTheNextPass(GameApp& app)
    {
        testing::internal::CaptureStderr();
        app.UpdateApp();
        return testing::internal::GetCapturedStderr();
    }

    static constexpr const char* kFaulty[] = {"bad", "worse", "worst"};
    static inline std::promise<void> sToldOnLoader;
    static inline std::atomic<bool> sTold{false};
    ContentErrorListener mPreviousListener = nullptr;
    fs::path mPrevious;
};

// The loading thread tells the first fault from inside the load, holding the manager's lock;
// the main thread then waits for that lock. The loader records the report at once (error list
// and log, in the order told) and hands its box to the main thread without waiting, so both go
// on. The main thread's next pass shows the boxes in the order told.
TEST_F(LoadingThreadReportTest, AFaultToldInALoadLetsTheMainThreadGoOnAndItsBoxComesAtTheNextPass)
{
    LogCapture log;
    GameApp app;
    tesk::SetPresetMessageBoxAnswer(tesk::kIdOk);
    ASSERT_NO_FATAL_FAILURE(LoadBesideTheMainThread(app, log));

    const std::string boxes = BoxesOfTheNextPass(app);
    EXPECT_EQ(Count(log.Text(), "Message box"), 3u) << log.Text();
    EXPECT_LT(boxes.find("bad.xml"), boxes.find("worse.xml")) << boxes;
    EXPECT_LT(boxes.find("worse.xml"), boxes.find("worst.xml")) << boxes;
    EXPECT_NE(boxes.find("worst.xml"), std::string::npos) << boxes;
    EXPECT_TRUE(app.Globals().errorPopups.load());
}

// The first box's Cancel holds for the boxes of the faults told after it.
TEST_F(LoadingThreadReportTest, TheFirstBoxsCancelSilencesTheFaultsToldAfterIt)
{
    LogCapture log;
    GameApp app;
    tesk::SetPresetMessageBoxAnswer(tesk::kIdCancel);
    ASSERT_NO_FATAL_FAILURE(LoadBesideTheMainThread(app, log));

    const std::string boxes = BoxesOfTheNextPass(app);
    EXPECT_EQ(Count(log.Text(), "Message box"), 1u) << log.Text();
    EXPECT_NE(boxes.find("bad.xml"), std::string::npos) << "the first fault's box comes first\n" << boxes;
    EXPECT_EQ(boxes.find("worse.xml"), std::string::npos) << boxes;
    EXPECT_EQ(boxes.find("worst.xml"), std::string::npos) << boxes;
    EXPECT_FALSE(app.Globals().errorPopups.load()) << "the box's Cancel holds for later boxes";
}

// A sound panned by the mouse: the setting's share of the distance from the middle, at most
// a whole side; the middle when no location is played.
TEST_F(GameAppTest, TheMousePanIsTheSettingsShareOfTheDistanceFromTheMiddle)
{
    const float before = gSettings.PanaramaCoefficient;
    struct Case {
        float coefficient, mouseX, pan;
    } cases[] = {{0.15f, 0.0f, -0.15f}, {0.15f, 512.0f, 0.0f}, {0.15f, 768.0f, 0.075f},
                 {0.15f, 1024.0f, 0.15f}, {4.0f, 0.0f, -1.0f}, {4.0f, 1024.0f, 1.0f}};
    for (const Case& c : cases) {
        gSettings.PanaramaCoefficient = c.coefficient;
        EXPECT_NEAR(GameApp::MousePanAt(c.mouseX), c.pan, 1e-6f) << c.coefficient << " at " << c.mouseX;
    }
    gSettings.PanaramaCoefficient = 0.15f;
    GameApp app;
    EXPECT_EQ(app.GetMousePan(), 0.0f) << "no in-game board: the middle";
    gSettings.PanaramaCoefficient = before;
}

// An object's sound that follows the cursor starts at the application's mouse pan; the
// others keep their own pan.
class MousePanApp : public GameApp {
public:
    float GetMousePan() const override { return -0.12f; }
};

class AppSoundTest : public soundtest::SoundSystemTest {
protected:
    void SetUp() override
    {
        SoundSystemTest::SetUp();
        tesk::sound::SetDevice(new soundtest::RecordingDevice());
        tesk::sound::StartSilent({}, {});
    }
    void TearDown() override
    {
        player.StopAll();
        SoundSystemTest::TearDown();
    }
    ObjectSoundPlayer player;
};

TEST_F(AppSoundTest, SoundsThatFollowTheCursorPlayAtTheMousePan)
{
    MousePanApp app;
    SoundAction follows;
    follows.mPath = "sounds/drop";
    follows.mUseCursorPan = true;
    SoundAction fixed;
    fixed.mPath = "sounds/chime";
    fixed.mPanRange = {0.3f, -2.0f};
    player.Register(follows);
    player.Register(fixed);
    player.Play(follows, true);
    player.Play(fixed, true);
    player.Update(0.0f);
    ASSERT_EQ(player.Playing().size(), 2u);
    EXPECT_FLOAT_EQ(player.Playing()[0]->PlayedPan(), -0.12f);
    EXPECT_FLOAT_EQ(player.Playing()[1]->PlayedPan(), 0.3f);
}

// With a sound device, music the game asks for and the content lacks is a content error.
TEST_F(AppSoundTest, AMissingMusicIsAContentError)
{
    TempFolder folder;
    const fs::path previous = fs::current_path();
    fs::current_path(folder.Path());
    {
        GameApp app;
        tesk::SetPresetMessageBoxAnswer(tesk::kIdOk);
        EXPECT_FALSE(GameHost::FindMusic("music/missing"));
        EXPECT_TRUE(GameHost::FindMusic("music/menu"));
        tesk::SetPresetMessageBoxAnswer(0);
    }
    EXPECT_EQ(ReadWholeFile(AppGlobals::kErrorListFile),
              "Music not found: music/missing");
    fs::current_path(previous);
}

// The two cursor groups answer the same ids; the chosen one is linked.
class CursorSetTest : public GameAppTest {
protected:
    void SetUp() override
    {
        GameAppTest::SetUp();
        fs::create_directories(mFolder / "_datadirs/properties");
        tesk::vfs::SetResourceFolder(tesk::vfs::Path(mFolder.Path().c_str(), true));
    }
    void TearDown() override
    {
        tesk::vfs::Shutdown();
        GameAppTest::TearDown();
    }

    void LoadManifest(const std::string& groups)
    {
        WriteWholeFile(mFolder / "_datadirs/properties/resources.xml", "<ResourceManifest>" + groups + "</ResourceManifest>");
        // The loose folder's files are listed when it is mounted.
        tesk::vfs::Init();
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
        Fendle::ResourceManager::ParseContext context;
        ASSERT_TRUE(Fendle::ResourceManager::Get()->LoadManifest(tesk::vfs::Path(GameApp::kManifest), context))
            << context.error;
    }

    static Fendle::ResourceManager::BaseRes* Answer(const char* id)
    {
        return Fendle::ResourceManager::Get()->FindRes(id, Fendle::ResourceManager::kAny);
    }
    static Fendle::ResourceManager::BaseRes* EntryOf(const char* group)
    {
        return Fendle::ResourceManager::Get()->FindGroup(group)->At(0);
    }
};

TEST_F(CursorSetTest, ChoosingASetLinksItsIds)
{
    GameApp app;
    // Weak entries wait for their group to be chosen before their ids are linked.
    LoadManifest("<Resources id=\"Cursors-Std\"><SetDefaults weak=\"\"/><String id=\"CURSOR_LOOK\" value=\"small\"/></Resources>"
                 "<Resources id=\"Cursors-Big\"><SetDefaults weak=\"\"/><String id=\"CURSOR_LOOK\" value=\"big\"/></Resources>");
    app.SetCursorSet(false);
    EXPECT_EQ(app.CursorSet(), 0);
    EXPECT_EQ(Answer("CURSOR_LOOK"), EntryOf("Cursors-Std"));
    app.SetCursorSet(true);
    EXPECT_EQ(app.CursorSet(), 1);
    EXPECT_EQ(Answer("CURSOR_LOOK"), EntryOf("Cursors-Big"));
    EXPECT_TRUE(Fendle::ResourceManager::Get()->FindGroup("Cursors-Big")->IsLoaded());
    EXPECT_FALSE(Fendle::ResourceManager::Get()->FindGroup("Cursors-Std")->IsLoaded());

    // The same choice again touches nothing: an unloaded group stays unloaded.
    Fendle::ResourceManager::Get()->FindGroup("Cursors-Big")->Unload();
    app.SetCursorSet(true);
    EXPECT_FALSE(Fendle::ResourceManager::Get()->FindGroup("Cursors-Big")->IsLoaded());
}

TEST_F(CursorSetTest, OneCursorGroupAloneIsAContentError)
{
    GameApp app;
    tesk::SetPresetMessageBoxAnswer(tesk::kIdOk);
    LoadManifest("<Resources id=\"Cursors-Big\"><String id=\"CURSOR_LOOK\" value=\"big\"/></Resources>");
    app.SetCursorSet(true);
    EXPECT_EQ(app.CursorSet(), 1);
    EXPECT_NE(ErrorList().find("( oldCursors && newCursors ) || ( !oldCursors && !newCursors )"), std::string::npos);
}

} // namespace
