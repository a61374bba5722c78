// The zoom, the flight into the slot and the flight to a merge of belt items.
#include "InGame/Belt/BeltItemAnimations.h"

#include "Events/Screen.h"
#include "tesk/core/Random.h"

#include <algorithm>
#include <cmath>

namespace {

// A flight as long as the screen's diagonal takes kLongestFlight.
constexpr float kLongestFlight = 1.1f;
// The lower bound also keeps the duration above zero when start and slot coincide, since Update
// divides by it.
constexpr float kShortestFlight = 0.1f;
// The swell in mid-flight grows with the flight's length by this much.
constexpr float kBumpExtra = 0.25f;
constexpr float kTwoPi = 6.2831853f;

// The middle value of the three.
float Median(float a, float b, float c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// Eases t from 0 to 1 with zero speed at both ends: 0.25 gives 0.156, 0.5 gives 0.5 and 1 gives 1.
float SmoothStep(float t) { return 3.0f * t * t - 2.0f * t * t * t; }

// A cubic curve whose four weights add up to 1. It is at p0 for e = 0 and at p3 for e = 1; halfway
// the weights are 1/8, 3/8, 3/8 and 1/8.
TVector2<float> Bezier(float e, TVector2<float> p0, TVector2<float> p1, TVector2<float> p2, TVector2<float> p3)
{
    const float u = 1.0f - e;
    const float a = u * u * u, b = 3.0f * e * u * u, c = 3.0f * e * e * u, d = e * e * e;
    return TVector2<float>(a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y);
}

} // namespace

FlightCurve FlightControlPoints(TVector2<float> p0, TVector2<float> p3)
{
    FlightCurve curve;
    const float dx = p3.x - p0.x, dy = p3.y - p0.y;
    curve.distance = std::sqrt(dx * dx + dy * dy);
    float v = 0.3f * curve.distance;
    if (p3.x < p0.x)
        v = -v;
    // The sideways reach is 0.3 of the distance, cut at the screen's edges. From x = 50 toward a
    // target 500 away on the left, v is -150 but the limit is -50, so p1.x is 0.
    curve.p1 = TVector2<float>(p0.x + Median(-p0.x, v, kScreenWidth - p0.x), p0.y);
    curve.p2 = TVector2<float>(p3.x, p3.y + Median(-p3.y, -0.4f * curve.distance, p3.y - kScreenHeight));
    return curve;
}

// Zoom -------------------------------------------------------------------------------------

ItemAppear::ItemAppear(NewBeltPackItem* owner, TVector2<float> start, bool isNew, TVector2<float> scales,
                       TVector2<float> alphas, float duration)
    : Anima(owner->GetPicture(), owner), mDuration(duration), mScaleStart(scales.x), mScaleEnd(scales.y),
      mAlphaStart(alphas.x), mAlphaEnd(alphas.y)
{
    root->setPosition(Vector3(start.x, start.y, 0.0f));
    scale->setScale(TVector2<float>(mScaleStart, mScaleStart));
    visibility->setAlpha(mAlphaStart);
    // Either way count ends up one above shownCount for the part that is on its way. A new item's
    // count already includes that part, so the shown number drops; for an item already held, the
    // total rises.
    if (isNew)
        --owner->shownCount;
    else
        ++owner->count;
}

// After the zoom this keeps returning true, so the picture stays up while Appear counts the hold.
// Finish sets mCut, and the next call then returns false.
bool ItemAppear::Update(float seconds)
{
    if (mCut)
        return false;
    if (mDone)
        return true;
    mElapsed += seconds;
    if (mElapsed < mDuration) {
        const float t = mElapsed / mDuration;
        const float s = (1.0f - t) * mScaleStart + t * mScaleEnd;
        scale->setScale(TVector2<float>(s, s));
        visibility->setAlpha((1.0f - t) * mAlphaStart + t * mAlphaEnd);
        return true;
    }
    // The last step usually overshoots the duration, so the end values are set exactly. A duration
    // of zero comes here on the first call, without the division above.
    mDone = true;
    scale->setScale(TVector2<float>(mScaleEnd, mScaleEnd));
    visibility->setAlpha(mAlphaEnd);
    return true;
}

// Flight into the slot -----------------------------------------------------------------------

FlyToBeltPack::FlyToBeltPack(NewBeltPackItem* owner, TVector2<float> start, float scaleStart, float scaleEnd)
    : Anima(owner->GetPicture(), owner), mP0(start), mP3(owner->screenPosition), mScaleStart(scaleStart),
      mScaleChange(scaleEnd - scaleStart)
{
    const FlightCurve curve = FlightControlPoints(mP0, mP3);
    mP1 = curve.p1;
    mP2 = curve.p2;
    // The time grows with the distance: half a diagonal takes 0.55 s, while a twentieth would take
    // 0.055 s and is raised to 0.1 s. The slot's position was copied at construction, so the
    // flight keeps aiming there if the slot moves.
    mDuration = Median(kShortestFlight, kLongestFlight * curve.distance / kScreenDiagonal, kLongestFlight);
    mBump = mDuration + kBumpExtra;
    root->setPosition(Vector3(mP0.x, mP0.y, 0.0f));
}

bool FlyToBeltPack::Update(float seconds)
{
    // Clamping the time makes the last step end exactly on the slot, at e = 1.
    mElapsed = Median(0.0f, mElapsed + seconds, mDuration);
    const float e = SmoothStep(mElapsed / mDuration);
    const TVector2<float> at = Bezier(e, mP0, mP1, mP2, mP3);
    root->setPosition(Vector3(at.x, at.y, 0.0f));
    // The swell term is zero at both ends and largest at e = 0.5, where it adds half of mBump.
    // Going from scale 1 to 0.6 with mBump 0.8, the middle scale is 0.8 + 0.4 = 1.2.
    const float s = mScaleStart + e * mScaleChange + 2.0f * e * (1.0f - e) * mBump;
    scale->setScale(TVector2<float>(s, s));
    return mElapsed < mDuration;
}

// Flight to the merge point ------------------------------------------------------------------

NewItemFlyToMerge::NewItemFlyToMerge(NewBeltPackItem* owner, MergeItemsParent* parent, TVector2<float> target)
    : Anima(owner->GetScaleNode(), owner), mP0(owner->screenPosition), mP3(target), mParent(parent)
{
    // The part leaves the slot as soon as its flight exists, so the slot and the flight never both
    // count it.
    --owner->shownCount;
    root->setPosition(Vector3(mP0.x, mP0.y, 0.0f));
    const FlightCurve curve = FlightControlPoints(mP0, mP3);
    mP1 = curve.p1;
    mP2 = curve.p2;
    // The first part of a stack flies for 0.5 to 0.64 s, the later ones faster.
    const int partsAway = std::max(1, owner->count - owner->shownCount + 1);
    // For a full stack of 3, the first part lowers shownCount to 2 and gets partsAway = 2, which
    // gives 0.5 to 0.64 s. The second gets 3 and takes 0.33 to 0.43 s.
    mDuration = tesk::RandomFloat(0.7f, 0.9f) / (0.7f * float(partsAway));
    // Very short flights do not turn. The others make one full turn, with the sign following the
    // side on which the target lies.
    mSpin = mDuration < 0.15f ? 0.0f : (mP3.x - mP0.x < 0.0f ? -kTwoPi : kTwoPi);
    mBumpX = mBumpY = mDuration + kBumpExtra;
    mSpawnPoint = 0.25f * mDuration;
}

bool NewItemFlyToMerge::Update(float seconds)
{
    mElapsed += seconds;
    const float e = SmoothStep(mElapsed / mDuration);
    const TVector2<float> at = Bezier(e, mP0, mP1, mP2, mP3);
    root->setPosition(Vector3(at.x, at.y, 0.0f));
    orientation->setAngle(e * mSpin);
    const float swell = 2.0f * e * (1.0f - e);
    scale->setScale(TVector2<float>(1.0f + swell * mBumpX, 1.0f + swell * mBumpY));
    // The new flight's constructor lowers shownCount, which is what ends the chain once the slot
    // is empty.
    if (e >= mSpawnPoint && item->shownCount > 0)
        new NewItemFlyToMerge(item.get(), mParent, mP3);
    return mElapsed < mDuration;
}

void NewItemFlyToMerge::Finish()
{
    // If parts are still in the slot when this one lands, for instance after one long time step,
    // another is sent so that the stack cannot stall.
    if (item->shownCount >= 1)
        new NewItemFlyToMerge(item.get(), mParent, mP3);
    ++item->arrived;
    // Only the last landing reports: in a stack of 3 the first two just raise arrived. The counts
    // are cleared before the call because OnItemArrived goes on to remove the item from the belt.
    if (item->arrived == item->count) {
        item->shownCount = 0;
        item->count = 0;
        item->arrived = 0;
        mParent->OnItemArrived(item.get(), mP3);
    }
}
