// The hint pointer: showing a point with the hint object or particles, the flight of the
// track from an item to its target, and the tip pointer's timer.
#include "Hints/Hint.h"

#include "Events/ContentXml.h"
#include "Events/GameEventRecords.h"
#include "Events/GameHost.h"
#include "Settings/Settings.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/SGx2dScreenOri.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/particle_system_definition.h"
#include "tesk/core/Generator.h"
#include "tesk/misc/AppProps.h"

#include <algorithm>
#include <cmath>

namespace {

// Shows the player a point by a marker object or by particles, as a state machine that Show starts
// and Update steps. A point with a start appears there, flies to its target and arrives; the
// others go straight to the arrival or use no state at all. Appearing and arrival each last the
// show time, and the return to idle empties the main group. With the new hint the particles are
// still made and moved but stay out of the group, so that only the marker object is drawn.
constexpr float kParticleDepth = -10000.0f;
constexpr float kObjectDepth = -1000.0f;
constexpr float kDegreesToRadians = 0.017453292f;
// Where a find-list level's item flights start: the find list's corner.
constexpr TVector2<float> kFindListStart{52.0f, 695.0f};
constexpr TVector2<float> kFindListStartSize{100.0f, 45.0f};
constexpr TVector2<float> kTrackSize{5.0f, 5.0f};
constexpr const char* kHintObject = "objs/Hint/Hint.obj.xml";
constexpr const char* kJumpHintObject = "objs/Hint/JumpHint.obj.xml";

const Ovek::particle_system_definition* FindDefinition(const nstd::string& id)
{
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    return resources ? static_cast<const Ovek::particle_system_definition*>(resources->GetPSystem(id)) : nullptr;
}

// The turn of the jump hint object by the jump cursor it points like.
float JumpCursorDegrees(int32_t cursor)
{
    // The turns grow in steps of 45 degrees. A negative cursor, or one that matches no name here,
    // gives 0.
    static const struct {
        const char* name;
        float degrees;
    } kTurns[] = {{"CURSOR_JUMP_RIGHT_UP", 45.0f},   {"CURSOR_JUMP_RIGHT", 90.0f},
                  {"CURSOR_JUMP_RIGHT_DOWN", 135.0f}, {"CURSOR_JUMP_DOWN", 180.0f},
                  {"CURSOR_JUMP_LEFT_DOWN", 225.0f},  {"CURSOR_JUMP_LEFT", 270.0f},
                  {"CURSOR_JUMP_LEFT_UP", 315.0f}};
    GameHost* app = GetGameHost();
    if (!app || cursor < 0)
        return 0.0f;
    for (const auto& turn : kTurns)
        if (app->FindCursor(turn.name) == cursor)
            return turn.degrees;
    return 0.0f;
}

// Moves value toward target by at most step; a value at its target stays.
float MoveToward(float value, float target, float step)
{
    // This comes before step is used, so a step that is not a number does no harm at the target;
    // StartTrack relies on it.
    if (value == target)
        return value;
    // The last step lands on the target instead of passing it: from 95 toward 100 by 10 gives 100.
    if (std::fabs(target - value) <= step)
        return target;
    return value < target ? value + step : value - step;
}

void StopEmitting(const boost::intrusive_ptr<Ovek::SGxPSys>& particle)
{
    if (particle)
        particle->stop_emission();
}

} // namespace

Hint::Hint(bool useObject)
    : mGroup(new Ovek::SGxVecGroup), mJumpGroup(new Ovek::SGxVecGroup), mSizeFactor(gSettings.HintRadius),
      mUseObject(useObject)
{
    if (const tesk::AppProps* props = tesk::AppProps::Instance()) {
        mNewHint = props->GetBool("NewHint", true);
        mShowTime = props->GetFloat("HintShowView", 0.8f);
    }
    SetParticles("PS_HINT_TRACK", "PS_HINT_SIMPLE", "PS_HINT_KEY", "PS_HINT_JUMP");
}

Hint::~Hint() = default;

void Hint::SetParticles(const nstd::string& track, const nstd::string& simple, const nstd::string& key,
                        const nstd::string& jump)
{
    SetDefinitions(FindDefinition(track), FindDefinition(simple), FindDefinition(key), FindDefinition(jump));
}

void Hint::SetDefinitions(const Ovek::particle_system_definition* track,
                          const Ovek::particle_system_definition* simple, const Ovek::particle_system_definition* key,
                          const Ovek::particle_system_definition* jump)
{
    mTrackDef = track;
    mSimpleDef = simple;
    mKeyDef = key;
    mJumpDef = jump;
}

boost::intrusive_ptr<Ovek::SGxPSys> Hint::MakeParticle(const Ovek::particle_system_definition* definition,
                                                       TVector2<float> at, TVector2<float> size)
{
    // Without a definition there is no particle, so the callers test the result before they use
    // it.
    if (!definition)
        return nullptr;
    Ovek::particle_system_definition resized(*definition);
    if (resized.emitter.shape)
        resized.emitter.shape->resize(size);
    return new Ovek::SGxPSys(resized, Vector3(at.x, at.y, kParticleDepth));
}

void Hint::Show(const HintPointPtr& point, bool findListLevel)
{
    Reset();
    if (!point)
        return;
    // A point with a delay is only parked here; Update counts the delay down and calls Show again.
    // The former hint is already off the screen by then.
    if (point->delay > 0.0f) {
        mPending = point;
        return;
    }
    mShown = point;
    mTarget = {point->rect.mX, point->rect.mY};
    // The radius setting scales only the size of the particle emitters, not the place.
    mTargetSize = {point->rect.mWidth * mSizeFactor, point->rect.mHeight * mSizeFactor};
    switch (point->kind) {
    case HintPoint::kTwoPoints: {
        HintPointPtr linked;
        point->GetLinked(linked);
        // Without a linked point there is nowhere to fly from, so the hint begins with its
        // arrival.
        if (!linked) {
            Arrive();
            break;
        }
        mStart = {linked->rect.mX, linked->rect.mY};
        mStartSize = {linked->rect.mWidth * mSizeFactor, linked->rect.mHeight * mSizeFactor};
        const nstd::string& name = linked->name;
        // A start such as "BeltPack.key" lies on the belt: the event asks for the item "key" to be
        // kept shown, and the delay in the answer says how long the track has to wait.
        if (mUseObject && name.find('.') != nstd::string::npos && nstd::StrBeforeChar(name, '.') == "BeltPack") {
            GameEvent_BeltPack keepShown;
            keepShown.do_ = GameEvent_BeltPack::kKeepShown;
            keepShown.id = nstd::StrAfterChar(name, '.');
            const GameEvent_BeltPack answered = Ovek::GenerateEvent(keepShown);
            mStartWaited = 0.0f;
            // A negative delay counts as none. It would otherwise become the upper bound of the
            // clamp in Update, below the lower bound 0, which std::clamp does not allow.
            mStartDelay = std::max(answered.delay, 0.0f);
            if (mStartDelay == 0.0f)
                StartTrack();
        } else {
            StartTrack();
        }
        break;
    }
    case HintPoint::kItem:
        if (findListLevel) {
            mStart = kFindListStart;
            mStartSize = kFindListStartSize;
            StartTrack();
        } else {
            Arrive();
        }
        break;
    case HintPoint::kJump:
        if (mJumpDef) {
            if (IsNewHint()) {
                Arrive();
            } else if (auto jump = MakeParticle(mJumpDef, mTarget, mTargetSize)) {
                // The state stays idle here, and an idle Update empties the main group. In its own
                // group the jump particle lasts until the next Reset.
                mJumpGroup->addChild(jump.get());
            }
        }
        break;
    case HintPoint::kNamed:
        if (mSimpleDef) {
            if (IsNewHint()) {
                Arrive();
            } else if (auto simple = MakeParticle(mSimpleDef, mTarget, mTargetSize)) {
                // The simple particle stays at the target for the show time, as the key
                // particle does at an arrival.
                mGroup->addChild(simple.get());
                mStartSpark = simple;
                mTimer = 0.0f;
                mState = kArrived;
            }
        }
        break;
    default:
        break;
    }
    if (IsNewHint())
        ShowObject(*point);
}

void Hint::ShowObject(const HintPoint& point)
{
    if (mShownObject)
        mGroup->removeChild(mShownObject.get());
    mShownObject = nullptr;
    const bool jump = point.kind == HintPoint::kJump;
    Ovek::SGxNodePtr scene =
        LoadSceneTelling(tesk::vfs::Path(jump ? kJumpHintObject : kHintObject), "hint's marker scene");
    if (!scene)
        return;
    if (jump) {
        // The angle becomes a direction: 0 degrees gives (1, 0) and 90 degrees gives (0, 1).
        const float radians = JumpCursorDegrees(point.cursor) * kDegreesToRadians;
        scene = new Ovek::SGx2dScreenOri(TVector2<float>(std::cos(radians), std::sin(radians)), scene.get());
    }
    mShownObject = new Ovek::SGxPosition(Vector3(mTarget.x, mTarget.y, kObjectDepth), scene.get());
    mGroup->addChild(mShownObject.get());
}

void Hint::StartTrack()
{
    // The sideways distance over the height: from (52, 695) to (652, 395) it is 600 / 300 = 2.
    // Equal heights give infinity, and Fly then moves x by the full step and y by nothing. For two
    // equal points the result is not a number, but MoveToward returns before it uses the step.
    mSlope = std::fabs((mStart.x - mTarget.x) / (mStart.y - mTarget.y));
    if (mSimpleDef) {
        mStartSpark = MakeParticle(mSimpleDef, mStart, mStartSize);
        if (mStartSpark && !IsNewHint())
            mGroup->addChild(mStartSpark.get());
    }
    mTimer = 0.0f;
    mState = kAppearing;
}

void Hint::Arrive()
{
    mTimer = 0.0f;
    mState = kArrived;
    if (mKeyDef) {
        mKeySpark = MakeParticle(mKeyDef, mTarget, mTargetSize);
        if (mKeySpark && !IsNewHint())
            mGroup->addChild(mKeySpark.get());
    }
}

void Hint::Reset()
{
    mGroup->clear();
    mJumpGroup->clear();
    StopEmitting(mTrack);
    StopEmitting(mStartSpark);
    StopEmitting(mKeySpark);
    mTrack = mStartSpark = mKeySpark = nullptr;
    mShownObject = nullptr;
    mState = kIdle;
    mTimer = 0.0f;
}

void Hint::Update(float seconds)
{
    if (mPending) {
        mPending->delay -= seconds;
        // The delay has to fall below 0, so that Show does not park the point again. The countdown
        // runs in the point itself, not in a copy.
        if (mPending->delay < 0.0f) {
            HintPointPtr due = mPending;
            mPending = nullptr;
            Show(due, false);
        }
    }
    // Equal values mean that no wait is running, as both rest at 0. A delay of 0.5 with updates of
    // 0.2 counts 0.2, 0.4, 0.5 and then starts the track.
    if (mStartDelay != mStartWaited) {
        mStartWaited = std::clamp(mStartWaited + seconds, 0.0f, mStartDelay);
        if (mStartWaited >= mStartDelay) {
            mStartWaited = mStartDelay = 0.0f;
            StartTrack();
        }
    }
    switch (mState) {
    case kAppearing:
        mTimer = std::clamp(mTimer + seconds, 0.0f, mShowTime);
        if (mTimer >= mShowTime) {
            mTimer = 0.0f;
            mState = kFlying;
            StopEmitting(mStartSpark);
            // Without a track definition mTrack stays null, and Fly ends the hint at the next
            // Update.
            if (mTrackDef) {
                mTrack = MakeParticle(mTrackDef, mStart, kTrackSize);
                if (mTrack && !IsNewHint())
                    mGroup->addChild(mTrack.get());
            }
        }
        break;
    case kFlying:
        Fly(seconds);
        break;
    case kArrived:
        mTimer = std::clamp(mTimer + seconds, 0.0f, mShowTime);
        if (mTimer >= mShowTime) {
            mTimer = 0.0f;
            mState = kIdle;
            StopEmitting(mKeySpark);
            // A named point keeps its simple particle in mStartSpark through the arrival, so that
            // one is stopped here as well.
            StopEmitting(mStartSpark);
        }
        break;
    default:
        break;
    }
    // Emptying the group is what takes the marker and the stopped particles off the screen. The
    // jump group is left alone.
    if (mState == kIdle) {
        mShownObject = nullptr;
        mGroup->clear();
    }
}

void Hint::Fly(float seconds)
{
    if (!mTrack) {
        mState = kIdle;
        return;
    }
    // The longer axis moves by the full step and the other in proportion, so both arrive together.
    // With a speed of 300.5 and a slope of 2, a tenth of a second moves x by 30.05 and y by
    // 15.025.
    const float step = mSpeed * seconds;
    TVector2<float> at = mTrack->position();
    if (mSlope > 1.0f) {
        at.x = MoveToward(at.x, mTarget.x, step);
        at.y = MoveToward(at.y, mTarget.y, step / mSlope);
    } else {
        at.x = MoveToward(at.x, mTarget.x, step * mSlope);
        at.y = MoveToward(at.y, mTarget.y, step);
    }
    mTrack->set_position(at);
    // Less than one step away counts as reached. The test for equality is needed for a step of 0,
    // which no distance is below.
    const bool reachedX = std::fabs(mTarget.x - at.x) < step || at.x == mTarget.x;
    const bool reachedY = std::fabs(mTarget.y - at.y) < step || at.y == mTarget.y;
    if (!reachedX || !reachedY)
        return;
    StopEmitting(mTrack);
    Arrive();
}

// ---- Dorrin ----

Dorrin::Dorrin() : Hint(false)
{
    // The base constructor has already looked up the hint's own particles; these replace them. The
    // arrival and the jump share one definition.
    SetParticles("PS_DORRIN_TRACK", "PS_DORRIN_START_PT", "PS_DORRIN_FINISH_PT", "PS_DORRIN_FINISH_PT");
}

void Dorrin::SetTipTimes(float firstDelay, float period)
{
    mFirstDelay = firstDelay;
    mPeriod = period;
    mElapsed = 0.0f;
    mStarted = false;
}

bool Dorrin::TipDue(float seconds)
{
    mElapsed += seconds;
    const float wait = mStarted ? mPeriod : mFirstDelay;
    // The wait has to be exceeded, and the time that ran over is dropped. With times of 10 and 5
    // and calls of 1 second, the first tip comes at the 11th call and the next ones at every 6th
    // call after it.
    if (mElapsed <= wait)
        return false;
    mStarted = true;
    mElapsed = 0.0f;
    return true;
}
