// The dialog manager and its bars over small dialog files: queueing and delays, play that is
// not active, hiding, skipping, finishing everything, saving in the middle of a dialog, the
// remembered answer flags, and the voices of texts.
#include "Dialogs/BlackBarManager.h"
#include "Events/ContentError.h"
#include "core/VfsFixture.h"
#include "sound/RecordingDevice.h"
#include "sound/SoundTestSupport.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Generator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every text-finish event, in order.
class FinishLog : public Ovek::Subscriber<GameEvent_OnDlgTxtFinish> {
public:
    // Listening starts with construction, so texts finished from then on are logged until a test
    // clears the list.
    FinishLog() { Ovek::Generator<GameEvent_OnDlgTxtFinish>::Instance().Subscribe(this, 0); }
    void OnEvent(GameEvent_OnDlgTxtFinish& event) override { ids.push_back(event.id.str()); }
    std::vector<std::string> ids;
};

class Host : public DialogHost {
public:
    bool IsPlayActive() override { return active; }
    Fendle::TPoint<int> GetCursorPos() override { return cursor; }
    bool active = true;
    // Outside the screen, so no answer is pointed at unless a test moves it.
    Fendle::TPoint<int> cursor{-1, -1};
};

// Builds a plain dialog, without answers, that shows the given ids in order. With {"t1", "t2"} the
// file holds two Text elements, and two single passes end it.
std::string Texts(const std::vector<std::string>& ids)
{
    std::string xml = "<Dialog>";
    for (const std::string& id : ids)
        xml += "<Text id=\"" + id + "\" text_pos=\"512,600\" text_width=\"600\"/>";
    return xml + "</Dialog>";
}

class DialogManagerTest : public vfstest::VfsTest {
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        Write("d/one.xml", Texts({"one_a", "one_b"}));
        Write("d/two.xml", Texts({"two_a"}));
        Write("d/five.xml", Texts({"t1", "t2", "t3", "t4", "t5"}));
        Write("d/question.xml",
              "<Dialog><Text id=\"q1\"/><Text id=\"q2\"/><Text id=\"q3\"/>"
              "<ChoiceList pos=\"512,400\"><Line id=\"a1\"/><Line id=\"a2\" enable=\"false\"/></ChoiceList></Dialog>");
        Write("d/colours.xml", "<Dialog><Text id=\"c\" color=\"10,20,30,255\"/><Text id=\"voiced\" sound=\"voice/boat\"/>"
                               "<Text id=\"mute\" sound=\"voice/nowhere\"/></Dialog>");
        // Cut off inside its Text element, so it can't be parsed.
        Write("d/broken.xml", "<Dialog><Text id=\"x\"");
        // The dialog names this voice "voice/boat"; the sounds folder and the extension are added
        // when it is looked up.
        Write("sounds/voice/boat.wav", soundtest::Wav(soundtest::Level(0.1, 0.2)));
        Write("strings/Dialogs/Location_Shore.str.xml",
              "<StringTable><String id=\"one_a\" text=\"Ahoy.\"/></StringTable>");
        // The files are written before the folder is mounted, and the manager comes last, when its
        // dialogs can be read.
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
        // The lambda captures nothing, so the list it fills has to be static. A static list
        // outlives the fixture of one test and is therefore emptied before the next.
        previousListener = SetContentErrorListener([](const char* text) { errors.push_back(text); });
        errors.clear();
        // A missing name is told once and then kept quiet. Without this reset a name told in an
        // earlier test would be missing from the errors of a later one.
        tesk::ForgetNamesTold();
        manager = new BlackBarManager;
        manager->SetHost(&host);
    }
    void TearDown() override
    {
        // The manager goes first, while the mounted files and the host that it points to still
        // exist.
        manager = nullptr;
        SetContentErrorListener(previousListener);
        // A global that one test switches on; left set, it would turn right clicks in later tests
        // into finishing everything.
        tesk::gDeveloperMode = 0;
        VfsTest::TearDown();
    }
    void Write(const std::string& name, const std::string& text) { vfstest::WriteFile(Dirs() / name, text); }
    // Sends the record as an event, the way the game does, so the manager is reached through its
    // subscription and not by a direct call. The event is handled before this returns.
    static void Raise(const char* path, float delay = 0.0f, bool hide = false, bool dontSkip = false)
    {
        GameEvent_Dialog record;
        record.path = path;
        record.delay = delay;
        record.hide = hide;
        record.dont_skip = dontSkip;
        Ovek::GenerateEvent(record);
    }
    // An empty string stands for no dialog on screen.
    std::string OnScreen() const { return manager->Current() ? manager->Current()->Record().path.str() : ""; }
    // Drives the manager's clock: delays count down and waiting dialogs start on this event, so
    // nothing moves on between two calls.
    void Update(float seconds) { Ovek::GenerateEvent(gamelib::event::GameUpdate{seconds}); }

    static inline std::vector<std::string> errors;
    ContentErrorListener previousListener = nullptr;
    Host host;
    FinishLog finished;
    boost::intrusive_ptr<BlackBarManager> manager;
};

TEST_F(DialogManagerTest, DialogsQueueByPathAndStartOneAtATime)
{
    Raise("d/one.xml");
    EXPECT_EQ(OnScreen(), "d/one.xml") << "a dialog without delay shows before the raise returns";
    Raise("d/two.xml");
    Raise("d/two.xml");
    Raise("d/one.xml");  // the dialog on screen: ignored
    ASSERT_EQ(manager->Waiting().size(), 1u) << "raised twice while another shows, it waits once";

    // With false, ShowAll passes one text. The dialog has two, so the second call ends it, and the
    // waiting dialog is not started by that.
    manager->ShowAll(false);
    manager->ShowAll(false);
    EXPECT_EQ(finished.ids, (std::vector<std::string>{"one_a", "one_b"}));
    EXPECT_EQ(OnScreen(), "");
    EXPECT_TRUE(manager->IsDialogActive()) << "one still waits";
    Update(0.02f);
    EXPECT_EQ(OnScreen(), "d/two.xml") << "the waiting one starts at the next update";

    // Delays count down on the game update; a dialog on screen makes the due one wait.
    Raise("d/five.xml", 0.5f);
    // 0.5 - 0.3 leaves 0.2 seconds, so the record is still among the delayed ones and not yet
    // waiting. The second 0.3 makes it due, and as d/two.xml is on screen it moves to the waiting
    // list.
    Update(0.3f);
    EXPECT_TRUE(manager->Waiting().empty());
    Update(0.3f);
    EXPECT_EQ(manager->Waiting().size(), 1u);
}

TEST_F(DialogManagerTest, DialogsWaitWhilePlayIsNotActive)
{
    host.active = false;
    Raise("d/one.xml");
    EXPECT_EQ(OnScreen(), "");
    Update(0.02f);
    EXPECT_EQ(OnScreen(), "") << "still not active: the record keeps its place";
    // The update neither dropped the record nor queued it a second time.
    ASSERT_EQ(manager->Waiting().size(), 1u);
    host.active = true;
    Update(0.02f);
    EXPECT_EQ(OnScreen(), "d/one.xml");
    EXPECT_TRUE(manager->Waiting().empty());
}

TEST_F(DialogManagerTest, HideAndSkippingPassTextsWithTheirEvents)
{
    Raise("d/five.xml", 0.0f, false, true);  // may not be skipped
    Raise("d/one.xml");
    Raise("d/one.xml", 0.0f, true);  // hides a dialog that only waits: nothing
    EXPECT_EQ(manager->Waiting().size(), 1u);
    EXPECT_TRUE(finished.ids.empty());

    // Three ways to pass a text are tried in turn: the call, a left click and a right click. The
    // dialog was raised as one that may not be skipped, so t1 stays through them.
    manager->ShowAll(false);
    manager->MouseDown(10, 10, Fendle::Widget::kButtonLeft, 1);
    manager->MouseDown(10, 10, Fendle::Widget::kButtonRight, 1);
    EXPECT_EQ(OnScreen(), "d/five.xml");
    EXPECT_EQ(manager->Current()->Texts().front().id, "t1") << "a dialog that may not be skipped ignores clicks";
    EXPECT_TRUE(finished.ids.empty()) << "outside developer mode a right click is a plain one";

    tesk::gDeveloperMode = 1;
    // In developer mode a right click finishes the dialog on screen, even one that may not be
    // skipped, and the waiting one too. Their texts still report their ends in order, so reactions
    // that hang on those events are not lost.
    manager->MouseDown(10, 10, Fendle::Widget::kButtonRight, 1);
    EXPECT_EQ(finished.ids, (std::vector<std::string>{"t1", "t2", "t3", "t4", "t5", "one_a", "one_b"}));
    EXPECT_FALSE(manager->IsDialogActive());

    finished.ids.clear();
    Raise("d/one.xml");
    Raise("d/one.xml", 0.0f, true);
    EXPECT_EQ(finished.ids, (std::vector<std::string>{"one_a", "one_b"})) << "hiding passes every text";
    EXPECT_EQ(OnScreen(), "");
}

TEST_F(DialogManagerTest, TheManagerCatchesTheMouseUntilTheLastPlainText)
{
    Raise("d/one.xml");
    EXPECT_TRUE(manager->IsPointVisible(5, 5));
    manager->ShowAll(false);
    // The dialog has two texts and one is passed, so one_b is the last. From here the mouse is
    // left to the play, and the dialog already counts as finished although one_b is still shown.
    EXPECT_FALSE(manager->IsPointVisible(5, 5)) << "on the last text the click falls through";
    EXPECT_TRUE(manager->IsDialogFinished());
}

// The release of a click reaches the play when the dialog no longer catches the mouse; it
// passes a text only when that text was on screen at the press.
TEST_F(DialogManagerTest, EveryTextStaysUntilAClickOfItsOwn)
{
    // Three single passes take t1 to t3 away and leave t4 in front, with one more text behind it.
    Raise("d/five.xml");
    for (int i = 0; i < 3; ++i)
        manager->ShowAll(false);
    ASSERT_EQ(manager->Current()->Texts().front().id, "t4");
    manager->MouseDown(5, 5, Fendle::Widget::kButtonLeft, 1);  // passes t4: t5 is the last
    ASSERT_FALSE(manager->IsPointVisible(5, 5));
    // The press was made on t4, but t5 is in front now, so the release finds a different text and
    // does nothing.
    manager->FinishOnRelease();  // the same click's release, fallen through to the play
    ASSERT_EQ(OnScreen(), "d/five.xml") << "the last text is still to be read";
    EXPECT_EQ(manager->Current()->Texts().front().id, "t5");
    // Notes t5 as the text on screen at the press. The release finds it still there and passes it,
    // which ends the dialog.
    manager->NotePress();  // the next click, fallen through from its press
    manager->FinishOnRelease();
    EXPECT_EQ(OnScreen(), "");
    EXPECT_EQ(finished.ids.back(), "t5");

    // A dialog that the press started (a reaction of the play) is not ended by its release.
    Raise("d/two.xml");
    // The press is noted on two_a. That dialog then ends and another starts before the release, so
    // one_a is not the noted text and stays.
    manager->NotePress();
    manager->ShowAll(false);
    Raise("d/one.xml");
    manager->FinishOnRelease();
    EXPECT_EQ(OnScreen(), "d/one.xml");
    EXPECT_EQ(manager->Current()->Texts().front().id, "one_a");
}

TEST_F(DialogManagerTest, ASavedGameResumesTheDialogAtTheTextItShowed)
{
    Raise("d/five.xml");
    manager->ShowAll(false);
    manager->ShowAll(false);  // the third text is on screen
    Raise("d/one.xml");
    Raise("d/two.xml", 4.0f);
    // The fields are the answer's id, the dialog's path and the enable flag. The flag is
    // remembered although that dialog has not been read yet.
    GameEvent_DialogChoiceList flag{"a9", "d/question.xml", false};
    Ovek::GenerateEvent(flag);
    LocationState saved("Shore");
    manager->WriteSaved(saved);
    // The dialog on screen is saved first and the waiting one after it; the delayed one goes to a
    // list of its own.
    ASSERT_EQ(saved.DialogList.size(), 2u);
    // Two texts were passed, so the saved record leaves out two and the resumed dialog begins with
    // t3.
    EXPECT_EQ(saved.DialogList[0].miss_the_text, 2);
    ASSERT_EQ(saved.GE_Dialogs.size(), 1u);
    // No update has run since the raise, so the full delay is left.
    EXPECT_FLOAT_EQ(saved.GE_Dialogs[0].delay, 4.0f);
    ASSERT_EQ(saved.DialogChoiceLists.size(), 1u);

    // Stands for the game being loaded: the new manager knows nothing until it takes over the
    // saved lists.
    manager = new BlackBarManager;
    manager->SetHost(&host);
    manager->TakeOverSaved(saved);
    EXPECT_TRUE(saved.DialogList.empty()) << "the saved lists are taken over once";
    finished.ids.clear();
    // Taking over only fills the lists; the first dialog appears on the next update, as with other
    // waiting ones.
    Update(0.02f);
    EXPECT_EQ(OnScreen(), "d/five.xml");
    ASSERT_NE(manager->Current(), nullptr);
    EXPECT_EQ(manager->Current()->Texts().front().id, "t3");
    manager->ShowAll(true);
    // With true, the dialog on screen and the waiting one are both finished. t1 and t2 were passed
    // before saving and are not reported again.
    EXPECT_EQ(finished.ids, (std::vector<std::string>{"t3", "t4", "t5", "one_a", "one_b"}));
    EXPECT_EQ(manager->Delayed().size(), 1u) << "delayed records stay when everything is finished";
}

TEST_F(DialogManagerTest, BarsLeaveOutTextsAndDropWhatCannotBeShown)
{
    struct Case {
        const char* path;
        int missTheText;
        size_t texts;
    } cases[] = {
        {"d/five.xml", 2, 3},
        {"d/five.xml", 9, 0},
        {"d/absent.xml", 0, 0},
        {"d/broken.xml", 0, 0},
        {"../outside.xml", 0, 0},
    };
    // The bar is built directly, without raising an event, so what it read can be checked even
    // where a dialog with no texts would not be shown.
    for (const Case& c : cases) {
        GameEvent_Dialog record;
        record.path = c.path;
        record.miss_the_text = c.missTheText;
        BlackBarPtr bar(new BlackBar(record, manager.get()));
        EXPECT_EQ(bar->Texts().size(), c.texts) << c.path << " missing " << c.missTheText;
    }
    // Without a font nothing lays the answers out: the list is dropped and the dialog shows
    // its texts as a plain one.
    GameEvent_Dialog question;
    question.path = "d/question.xml";
    BlackBarPtr bar(new BlackBar(question, manager.get()));
    EXPECT_EQ(bar->Choice(), nullptr);
    // With the answers gone the three texts remain; a dialog that keeps its answers would show
    // just the first.
    EXPECT_EQ(bar->Texts().size(), 3u);
    // The file's flags are remembered the first time the list is read.
    ASSERT_EQ(manager->ChoiceLists().size(), 1u);
    ASSERT_EQ(manager->ChoiceLists()[0].Lines.size(), 2u);
    EXPECT_FALSE(manager->ChoiceLists()[0].Lines[1].enable);
}

TEST_F(DialogManagerTest, LocationStringsGiveTheTexts)
{
    // The name is put into strings/Dialogs/Location_Shore.str.xml, which holds a text for one_a
    // alone.
    manager->LoadLocationStrings("Shore");
    EXPECT_EQ(manager->LocationStrings().Get("one_a"), "Ahoy.");
    manager->LoadLocationStrings("../Shore");  // refused: an empty table
    // What a lookup gives for a missing id is left open here; it must just not be the text of the
    // table loaded before.
    EXPECT_NE(manager->LocationStrings().Get("one_a"), "Ahoy.");
}

class DialogVoiceTest : public DialogManagerTest {
protected:
    void SetUp() override
    {
        // The clock, the passes and the device are put in place before the sound system starts,
        // and the sound system before the manager, whose dialogs create voices.
        tesk::MsTimer::UseVirtualClock(100000);
        tesk::sound::SetPumpedPasses(true);
        device = new soundtest::RecordingDevice();
        tesk::sound::SetDevice(device);
        tesk::sound::StartSilent({}, {});
        DialogManagerTest::SetUp();
    }
    void TearDown() override
    {
        // The reverse order: the manager and its dialogs, which may still hold voices, go before
        // the sound system is shut down.
        DialogManagerTest::TearDown();
        tesk::sound::Shutdown();
        tesk::MsTimer::UseRealClock();
    }
    // Runs a sound pass first, so that a voice started just before is taken up, then visits the
    // instances and keeps the last one. The result is null when there is none.
    soundtest::RecordingInstance* LastInstance()
    {
        struct Last : tesk::sound::SoundInstance::Visitor {
            void Visit(tesk::sound::SoundInstance* instance) override { found = soundtest::AsRecording(instance); }
            soundtest::RecordingInstance* found = nullptr;
        } last;
        tesk::sound::RunPass();
        tesk::sound::SoundInstance::VisitAll(last);
        return last.found;
    }
    soundtest::RecordingDevice* device = nullptr;
};

TEST_F(DialogVoiceTest, VoicesStartOnTheirFirstDrawAndReportTheirEndOnce)
{
    GameEvent_Dialog record;
    record.path = "d/colours.xml";
    BlackBarPtr bar(new BlackBar(record, manager.get()));
    ASSERT_EQ(bar->Texts().size(), 3u);
    EXPECT_EQ(bar->Texts()[0].voice, nullptr);
    ASSERT_NE(bar->Texts()[1].voice, nullptr);
    EXPECT_EQ(bar->Texts()[2].voice, nullptr) << "a voice that names no sound file is left out";
    // Told at its file and line, once however often the dialog is read.
    EXPECT_EQ(errors, std::vector<std::string>{"d/colours.xml, line 1: dialog voice \"voice/nowhere\" names nothing "
                                               "(no sounds/<name>.ogg or .wav)"});

    // Passes "c", which has no voice. Passed texts leave the list, so the voiced one is now at
    // index 0.
    bar->Advance();
    // This reference holds until the next Advance takes the text away; the voice is not touched
    // after that.
    BlackBarTextSound& voice = *bar->Texts()[0].voice;
    voice.Update();
    soundtest::RecordingInstance* channel = LastInstance();
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(channel->playing);
    // A voice that is still playing reports nothing, however often it is updated.
    voice.Update();
    EXPECT_EQ(finished.ids, (std::vector<std::string>{"c"}));
    channel->playing = false;  // the voice ends while its text is still shown
    voice.Update();
    // The second update after the end must not report the stop again.
    voice.Update();
    bar->Advance();
    EXPECT_EQ(finished.ids, (std::vector<std::string>{"c", "Dialog_Sound_Stopped", "voiced"}));

    // A voice cut short by passing its text reports its end before the text.
    finished.ids.clear();
    // A new bar starts from the first text again, as the other has moved on past its voice.
    BlackBarPtr again(new BlackBar(record, manager.get()));
    again->Advance();
    again->Texts()[0].voice->Update();
    again->Advance();
    EXPECT_EQ(finished.ids, (std::vector<std::string>{"c", "Dialog_Sound_Stopped", "voiced"}));
    EXPECT_EQ(errors.size(), 1u);
}

} // namespace
