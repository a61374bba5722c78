// BlackBarManager: the one place where a location's dialogs are queued, started, passed,
// finished and saved; it shows one dialog bar at a time over the whole screen.
#pragma once

#include "Dialogs/BlackBar.h"
#include "Dialogs/DialogHost.h"
#include "Events/GameEventRecords.h"
#include "Profile/LocationState.h"
#include "gamelib/GameUpdate.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxWidget.h"
#include "tesk/core/Subscriber.h"

class BlackBarManager : public Ovek::SGxWidget<Fendle::Widget>,
                        public Ovek::Subscriber<GameEvent_Dialog>,
                        public Ovek::Subscriber<GameEvent_DialogChoiceList>,
                        public Ovek::Subscriber<gamelib::event::GameUpdate> {
public:
    // Reads the backdrop scene named by the property "DialogNodePath" and subscribes.
    BlackBarManager();
    ~BlackBarManager() override;

    void SetHost(DialogHost* host) { mHost = host; }

    // The location's dialog texts, and the dialogs its saved game had queued.
    void LoadLocationStrings(const nstd::string& locationName);
    // Writes the queued dialogs (the one on screen first, at the text it shows) and the
    // answer flags into the location's saved record.
    void SaveState(const nstd::string& locationName);
    // The same two steps on a given record (the profile's, or a test's).
    void TakeOverSaved(LocationState& state);
    void WriteSaved(LocationState& state) const;

    // Passes the text on screen (all texts with all, and every waiting dialog too); a dialog
    // that may not be skipped ignores a plain request.
    // A press hands its point, where a choice dialog looks for the answer pressed.
    void ShowAll(bool all, std::optional<Fendle::TPoint<int>> press = std::nullopt);
    bool IsDialogFinished() const;
    // A press remembers the text on screen; the release of that click passes the text only
    // when it is still the one pressed on, so every text stays until a click of its own.
    void NotePress() { mPressedText = mShownText; }
    void FinishOnRelease();
    bool IsDialogActive() const { return mCurrent != nullptr || !mWaiting.empty(); }

    void OnDialog(const GameEvent_Dialog& record);
    void OnDialogChoiceList(const GameEvent_DialogChoiceList& event);
    void OnGameUpdate(float seconds);

    void OnEvent(GameEvent_Dialog& record) override { OnDialog(record); }
    void OnEvent(GameEvent_DialogChoiceList& event) override { OnDialogChoiceList(event); }
    void OnEvent(gamelib::event::GameUpdate& update) override { OnGameUpdate(update.dt); }

    void Draw(Fendle::Graphics& graphics) override;
    void MouseDown(int x, int y, int button, int count) override;
    bool IsPointVisible(int x, int y) override;

    // What the bars ask of their manager.
    const StringTable& LocationStrings() const { return *mStrings; }
    DialogChoiceListRecord& ChoiceRecord(const nstd::string& path);
    Fendle::TPoint<int> CursorPos() const;
    float FrameSeconds() const { return mFrameSeconds; }

    BlackBar* Current() const { return mCurrent.get(); }
    const tesk::vector<GameEvent_Dialog>& Waiting() const { return mWaiting; }
    const tesk::vector<GameEvent_Dialog>& Delayed() const { return mDelayed; }
    const tesk::vector<DialogChoiceListRecord>& ChoiceLists() const { return mChoiceLists; }
    bool IsSkippable() const { return mSkippable; }

private:
    // Starts the record now, or queues it; false when it must stay waiting (play inactive or a
    // dialog on screen) and fromQueue asks not to queue it again.
    bool Start(const GameEvent_Dialog& record, bool fromQueue);
    void Close(bool all, std::optional<Fendle::TPoint<int>> press);
    void AppendWaiting(const GameEvent_Dialog& record);

    bool mSkippable = false;
    Ovek::SGxNodePtr mBackdrop;
    boost::intrusive_ptr<StringTable> mStrings;
    DialogHost* mHost = nullptr;
    BlackBarPtr mCurrent;
    tesk::vector<GameEvent_Dialog> mDelayed;
    tesk::vector<GameEvent_Dialog> mWaiting;
    tesk::vector<DialogChoiceListRecord> mChoiceLists;
    float mFrameSeconds = 0.0f;
    // Counts the texts shown (a bar started, a text passed); the count at the last press.
    unsigned mShownText = 0;
    unsigned mPressedText = ~0u;
};
