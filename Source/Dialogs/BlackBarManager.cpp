// The dialog manager: delays, the waiting queue, one bar on screen, skipping and saving.
#include "Dialogs/BlackBarManager.h"

#include "Events/ContentXml.h"
#include "Events/Screen.h"
#include "Profile/ProfileManager.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/XMLParser.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/MP.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Generator.h"
#include "tesk/misc/AppProps.h"

#include <algorithm>

namespace {

// Hundredths of a second per second of scene time.
constexpr float kSecondsPerHundredth = 0.01f;
// The backdrop lies behind every dialog bar.
constexpr float kBackdropDepth = 1000.0f;

bool SamePath(const GameEvent_Dialog& a, const GameEvent_Dialog& b) { return a.path == b.path; }

LocationState* ProfileLocation(const nstd::string& locationName)
{
    ProfileManager* profiles = GetProfileManager();
    return profiles ? profiles->GetCurrentProfileForWrite().gameState.GetLocationState(locationName) : nullptr;
}

} // namespace

BlackBarManager::BlackBarManager() : Ovek::SGxWidget<Fendle::Widget>(-1), mStrings(new StringTable)
{
    Resize(0, 0, kScreenWidth, kScreenHeight);
    Ovek::Generator<GameEvent_Dialog>::Instance().Subscribe(this, 0);
    Ovek::Generator<GameEvent_DialogChoiceList>::Instance().Subscribe(this, 0);
    SubscribeGameUpdate(this);

    const tesk::AppProps* props = tesk::AppProps::Instance();
    const nstd::string nodePath = props ? props->GetString("DialogNodePath", nstd::string()) : nstd::string();
    tesk::vfs::Path path;
    // One that is not there was told with the properties' names, at its line.
    if (!nodePath.empty() && tesk::vfs::ContainedJoin(tesk::vfs::Path(), nodePath + ".xml", path) &&
        tesk::vfs::Resolve(path, tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries)) {
        Ovek::SGxNodePtr scene = LoadSceneTelling(path, "dialog backdrop scene");
        if (scene)
            mBackdrop = new Ovek::SGxPosition(Vector3(0.0f, 0.0f, kBackdropDepth), scene.get());
    }
}

// The subscriber bases end their subscriptions before the widget base goes.
BlackBarManager::~BlackBarManager() = default;

void BlackBarManager::LoadLocationStrings(const nstd::string& locationName)
{
    mStrings = new StringTable;
    tesk::vfs::Path path;
    if (tesk::vfs::ContainedJoin(tesk::vfs::Path("strings/Dialogs"), "Location_" + locationName + ".str.xml", path)) {
        Fendle::XMLParser parser;
        if (parser.OpenFile(path))
            mStrings->Load(parser);
    }
    if (LocationState* state = ProfileLocation(locationName))
        TakeOverSaved(*state);
}

void BlackBarManager::TakeOverSaved(LocationState& state)
{
    for (const GameEvent_Dialog& record : state.DialogList)
        mWaiting.push_back(record);
    for (const GameEvent_Dialog& record : state.GE_Dialogs)
        mDelayed.push_back(record);
    for (const DialogChoiceListRecord& record : state.DialogChoiceLists)
        mChoiceLists.push_back(record);
    state.DialogList.clear();
    state.GE_Dialogs.clear();
    state.DialogChoiceLists.clear();
}

void BlackBarManager::SaveState(const nstd::string& locationName)
{
    if (LocationState* state = ProfileLocation(locationName))
        WriteSaved(*state);
}

void BlackBarManager::WriteSaved(LocationState& state) const
{
    state.DialogChoiceLists = mChoiceLists;
    state.DialogList.clear();
    // The bar's own record counts the texts already passed, so the dialog resumes there.
    if (mCurrent)
        state.DialogList.push_back(mCurrent->Record());
    for (const GameEvent_Dialog& record : mWaiting)
        state.DialogList.push_back(record);
    state.GE_Dialogs = mDelayed;
}

void BlackBarManager::OnDialog(const GameEvent_Dialog& record)
{
    mDelayed.push_back(record);
    OnGameUpdate(0.0f);
}

void BlackBarManager::OnDialogChoiceList(const GameEvent_DialogChoiceList& event)
{
    DialogChoiceListRecord& record = ChoiceRecord(event.path);
    for (DialogChoiceListRecord::Line& line : record.Lines) {
        if (line.id == event.id) {
            line.enable = event.enable;
            return;
        }
    }
    record.Lines.push_back({event.id, event.enable});
}

DialogChoiceListRecord& BlackBarManager::ChoiceRecord(const nstd::string& path)
{
    for (DialogChoiceListRecord& record : mChoiceLists)
        if (record.path == path)
            return record;
    DialogChoiceListRecord fresh;
    fresh.path = path;
    mChoiceLists.push_back(fresh);
    return mChoiceLists.back();
}

// Due records leave the delayed list before any of them starts: a reaction to a passed
// text may raise more dialogs, whose nested update then sees only what is still counting.
void BlackBarManager::OnGameUpdate(float seconds)
{
    tesk::vector<GameEvent_Dialog> due;
    tesk::vector<GameEvent_Dialog> counting;
    for (GameEvent_Dialog& record : mDelayed) {
        record.delay -= seconds;
        (record.delay <= 0.0f ? due : counting).push_back(record);
    }
    mDelayed.swap(counting);
    for (const GameEvent_Dialog& record : due)
        Start(record, false);

    if (!mCurrent && !mWaiting.empty()) {
        const GameEvent_Dialog first = mWaiting.front();
        mWaiting.erase(mWaiting.begin());
        if (!Start(first, true))
            mWaiting.insert(mWaiting.begin(), first);
    }
}

bool BlackBarManager::Start(const GameEvent_Dialog& record, bool fromQueue)
{
    if (record.hide) {
        if (mCurrent && mCurrent->Record().path == record.path)
            Close(true, std::nullopt);
        return true;
    }
    if (mCurrent) {
        if (mCurrent->Record().path == record.path)
            return true;
        if (fromQueue)
            return false;
        AppendWaiting(record);
        return true;
    }
    if (mHost && !mHost->IsPlayActive()) {
        if (fromQueue)
            return false;
        AppendWaiting(record);
        return true;
    }
    BlackBarPtr bar(new BlackBar(record, this));
    ++mShownText;
    mSkippable = !record.dont_skip;
    // A bar with nothing to show is dropped at once.
    mCurrent = bar->IsEmpty() ? nullptr : bar;
    return true;
}

void BlackBarManager::AppendWaiting(const GameEvent_Dialog& record)
{
    const bool queued = std::any_of(mWaiting.begin(), mWaiting.end(),
                                    [&](const GameEvent_Dialog& waiting) { return SamePath(waiting, record); });
    if (!queued)
        mWaiting.push_back(record);
}

// The bar is held here while it passes texts: their reactions may close it, or start others.
void BlackBarManager::Close(bool all, std::optional<Fendle::TPoint<int>> press)
{
    BlackBarPtr bar = mCurrent;
    if (!bar)
        return;
    ++mShownText;
    bar->Advance(press);
    if (all)
        bar->AdvanceAll();
    if (bar->IsEmpty() && mCurrent == bar)
        mCurrent = nullptr;
}

void BlackBarManager::ShowAll(bool all, std::optional<Fendle::TPoint<int>> press)
{
    if (mCurrent && !mSkippable && !all)
        return;
    Close(all, press);
    if (!all)
        return;
    tesk::vector<GameEvent_Dialog> waiting;
    waiting.swap(mWaiting);
    for (const GameEvent_Dialog& record : waiting) {
        BlackBarPtr bar(new BlackBar(record, this));
        bar->AdvanceAll();
    }
}

void BlackBarManager::FinishOnRelease()
{
    const bool pressedHere = mPressedText == mShownText;
    mPressedText = ~0u;
    if (pressedHere)
        ShowAll(false);
}

bool BlackBarManager::IsDialogFinished() const { return !mCurrent || mCurrent->IsOnLastText(); }

Fendle::TPoint<int> BlackBarManager::CursorPos() const
{
    return mHost ? mHost->GetCursorPos() : Fendle::TPoint<int>{-1, -1};
}

void BlackBarManager::Draw(Fendle::Graphics& graphics)
{
    if (!mCurrent)
        return;
    mFrameSeconds = std::min(updateTime(), 10.0f) * kSecondsPerHundredth;
    BlackBarPtr bar = mCurrent;
    if (mBackdrop)
        drawScene(graphics, mBackdrop.get());
    drawScene(graphics, bar.get());
}

void BlackBarManager::MouseDown(int x, int y, int button, int count)
{
    Ovek::SGxWidget<Fendle::Widget>::MouseDown(x, y, button, count);
    NotePress();
    // The answers are hit where the press happened: the cursor the board keeps is the one
    // of its last update, which a click without a move before it has not reached yet.
    ShowAll(tesk::gDeveloperMode && button != kButtonLeft, Fendle::TPoint<int>{x + mX, y + mY});
}

bool BlackBarManager::IsPointVisible(int, int) { return !IsDialogFinished(); }
