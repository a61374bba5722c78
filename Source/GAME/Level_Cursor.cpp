// The level cursor: carried object at the mouse, delayed selects.
#include "GAME/Level_Cursor.h"

#include "Events/ContentError.h"
#include "Profile/ProfileManager.h"
#include "tesk/_ovek/SGxColor.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Generator.h"

#include <cmath>

namespace {

// Depth of the carried visual: in front of everything a level shows.
constexpr float kHandDepth = -900.0f;
constexpr double kPi = 3.14159265358979323846;

// Returns null when there is no profile manager, so both callers test the result before using it.
// The constructor only reads and passes false; SaveState changes the record and passes true.
LocationState* CurrentLocationState(const nstd::string& locationName, bool forWrite)
{
    ProfileManager* profiles = GetProfileManager();
    if (profiles == nullptr)
        return nullptr;
    UserProfile& profile = profiles->GetCurrentProfileForWrite(forWrite);
    return profile.gameState.GetLocationState(locationName);
}

} // namespace

// Takes up the location's saved delayed selects, then subscribes, so new events join a list that
// is already restored.
Level_Cursor::Level_Cursor(const nstd::string& locationName)
    : Ovek::SGxWidget<Fendle::Widget>(-1), mLocationName(locationName), mSelected(new Selected_Obj)
{
    if (const LocationState* state = CurrentLocationState(mLocationName, false))
        mDelayed = state->GE_SetSelecteds;
    Ovek::Generator<GameEvent_SetSelected>::Instance().Subscribe(this, 0);
}

Level_Cursor::~Level_Cursor()
{
    // The holder goes with the cursor; the carried object's reactions do not run.
    static_cast<Ovek::Subscriber<GameEvent_SetSelected>*>(this)->UnsubscribeAll();
}

// Replaces the saved list with the current one. UpdateF counts the delays down in place, so what
// is stored is the time still left.
void Level_Cursor::SaveState()
{
    if (LocationState* state = CurrentLocationState(mLocationName, true))
        state->GE_SetSelecteds = mDelayed;
}

// Serves both fresh events and the delayed ones UpdateF finds due. A positive delay only queues
// the record; otherwise the select is tried at once.
void Level_Cursor::OnSetSelected(const GameEvent_SetSelected& record)
{
    if (record.delay > 0.0f) {
        mDelayed.push_back(record);
        return;
    }
    if (mSelected->SelectByName(record.obj_name))
        return;
    const size_t dot = record.obj_name.find('.');
    // Reached only when SelectByName fails. "BeltPack.key" passes "key" to mBeltSelect; with no
    // handler set, the request ends here without a report.
    if (dot != nstd::string::npos && record.obj_name.SubString(0, dot) == "BeltPack") {
        if (mBeltSelect)
            mBeltSelect(record.obj_name.SubString(dot + 1));
        return;
    }
    if (tesk::gDeveloperMode)
        ReportContentError("Trying deselect not exist obj: " + record.obj_name);
}

void Level_Cursor::UpdateF(float hundredths)
{
    Ovek::SGxWidget<Fendle::Widget>::UpdateF(hundredths);
    const float seconds = hundredths * 0.01f;

    // Records are sorted into two lists first, because running one may append to mDelayed, which
    // must not happen while it is being looped over. With hundredths at 20, a delay of 0.5 drops
    // to 0.3 and waits; one of 0.2 or less falls due.
    tesk::vector<GameEvent_SetSelected> due;
    tesk::vector<GameEvent_SetSelected> waiting;
    for (GameEvent_SetSelected& record : mDelayed) {
        record.delay -= seconds;
        (record.delay <= 0.0f ? due : waiting).push_back(record);
    }
    // The swap comes before the due records run, so a select queued during that loop lands in the
    // new list and is kept.
    mDelayed.swap(waiting);
    for (const GameEvent_SetSelected& record : due)
        OnSetSelected(record);

    // Worked out after the due selects, so an object picked up by one of them counts in this same
    // update.
    mPreviousHandKind = mHandKind;
    if (mSelected->GetCarried() == nullptr)
        mHandKind = kEmpty;
    else
        mHandKind = mSelected->GetApplyFlag() ? kAccepted : kCarried;
    // Holds the seconds since the hand kind last changed.
    if (mHandKind == mPreviousHandKind)
        mHandTimer += seconds;
    else
        mHandTimer = 0.0f;
}

int32_t Level_Cursor::HandAlpha() const
{
    if (mHandKind != kAccepted)
        return 255;
    const double phase = std::fmod(static_cast<double>(mHandTimer), 0.5);
    // Pulses twice a second between 155 and 255: phase 0 gives 205 + 50 = 255, phase 0.25 gives
    // 205 - 50 = 155. As the timer restarts on a change of kind, the pulse begins fully opaque.
    return 205 + static_cast<int32_t>(std::trunc(50.0 * std::cos(4.0 * kPi * phase)));
}

void Level_Cursor::Draw(Fendle::Graphics& g)
{
    Ovek::SGxNodePtr visual = mSelected->GetHeldVisual();
    if (!visual)
        return;
    const int32_t alpha = HandAlpha();
    if (alpha <= 0)
        return;
    // The held visual is wrapped in a position node and that in a colour node, both made anew for
    // each draw.
    boost::intrusive_ptr<Ovek::SGxPosition> position(
        new Ovek::SGxPosition(Vector3(mMouse.x, mMouse.y, kHandDepth), visual.get()));
    boost::intrusive_ptr<Ovek::SGxColor> colour(new Ovek::SGxColor(Ovek::Color(255, 255, 255, alpha), position.get()));
    drawScene(g, colour.get());
}

// Stores the point as the mouse position Draw uses, and answers false for every point.
bool Level_Cursor::IsPointVisible(int x, int y)
{
    mMouse = TVector2<float>(static_cast<float>(x), static_cast<float>(y));
    return false;
}
