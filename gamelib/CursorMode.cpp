// The cursor motion path: reading its element, the clock and the path offsets.
#include "gamelib/CursorMode.h"

#include "tesk/core/Generator.h"
#include "tesk/core/Random.h"
#include "tesk/core/VfsSerialize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace gamelib {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kPi = std::numbers::pi_v<float>;
// Offsets from content are cut to this size: far beyond any screen, and the sums of
// offsets and pointer positions stay within int.
constexpr float kMaxOffset = 1.0e6f;

// Cuts the fraction off toward zero; a value that is not a number gives 0 and a huge one
// is held at the offset limit.
int Trunc(float value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, -kMaxOffset, kMaxOffset));
}

int AddClamped(int a, int change)
{
    const int64_t sum = int64_t(a) + change;
    return static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

TVector2<float> ReadFloatPair(VFS::IOArchive& ar, const char* name, TVector2<float> fallback)
{
    TVector2<float> value = fallback;
    VFS::SerializeAttr(ar, name, value, fallback);
    return value;
}

} // namespace

CursorMode::CursorMode()
{
    SubscribeGameUpdate(this);
}

CursorMode::~CursorMode()
{
    UnsubscribeAll();
}

void CursorMode::Load(VFS::IOArchive& ar, const nstd::string& defaultName)
{
    mName.clear();
    VFS::ReadNameAttr(ar, "name", tesk::kText, mName);
    if (mName.empty())
        mName = defaultName;
    nstd::string shape;
    if (VFS::ReadNameAttr(ar, "shape", tesk::kText, shape))
        SetShape(shape);
    mRandomRange = ReadFloatPair(ar, "rand_offset", mRandomRange);
    mAxes = ReadFloatPair(ar, "axes", mAxes);
    VFS::TryReadFloatAttr(ar, "time", mPeriod);
    VFS::TryReadBoolAttr(ar, "enable", mEnabled);
    Fendle::TRect<int> rect;
    if (VFS::TryReadRectAttr(ar, "rect", rect)) {
        // The file gives the centre; the halves are integer halves.
        mRect = Fendle::TRect<int>(static_cast<int>(int64_t(rect.mX) - rect.mWidth / 2),
                                   static_cast<int>(int64_t(rect.mY) - rect.mHeight / 2), rect.mWidth,
                                   rect.mHeight);
    }
    for (;;) {
        const bool entered = ar.enterNextSection();
        if (entered && ar.isTag("BezierCurve")) {
            const TVector2<float> zero(0.0f, 0.0f);
            mCurves.push_back(BezierCurve{ReadFloatPair(ar, "P0", zero), ReadFloatPair(ar, "P1", zero),
                                          ReadFloatPair(ar, "P2", zero), ReadFloatPair(ar, "P3", zero)});
        }
        ar.leaveSection();
        if (!entered)
            break;
    }
    ar.resetSection();
}

void CursorMode::SetShape(const nstd::string& text)
{
    if (text == "ellipse")
        mShape = kEllipse;
    else if (text == "eight")
        mShape = kEight;
    else if (text == "bezier")
        mShape = kBezier;
}

void CursorMode::OnGameUpdate(float dt)
{
    // A period of 0 or less has no progress: the clock stands and the path stays at its
    // start.
    if (!mEnabled || !(mPeriod > 0.0f) || std::isnan(dt))
        return;
    mElapsed = std::clamp(mElapsed + dt, 0.0f, mPeriod);
    if (mElapsed == mPeriod)
        EndRepetition();
}

void CursorMode::EndRepetition()
{
    mElapsed = 0.0f;
    // The drift reached at the end of the repetition stays with the pointer.
    mLastOffset.x -= Trunc(mRandomOffset.x);
    mLastOffset.y -= Trunc(mRandomOffset.y);
    mRandomOffset.x = tesk::RandomFloat(-mRandomRange.x, mRandomRange.x);
    mRandomOffset.y = tesk::RandomFloat(-mRandomRange.y, mRandomRange.y);
    if (mShape == kEight)
        mDirection = 1 - mDirection;
    if (mShape == kBezier && mCurves.size() >= 2)
        mCurveIndex = (mCurveIndex + 1) % static_cast<unsigned>(mCurves.size());
}

float CursorMode::Progress() const
{
    if (!(mPeriod > 0.0f))
        return 0.0f;
    return std::clamp(mElapsed / mPeriod, 0.0f, 1.0f);
}

bool CursorMode::StepPath(Fendle::TPoint<int>& point)
{
    const float h = Progress();
    const int driftX = Trunc(h * mRandomOffset.x);
    const int driftY = Trunc(h * mRandomOffset.y);
    Fendle::TPoint<int> offset;
    if (mShape == kEight) {
        const float a = mDirection == 0 ? h * kTwoPi : kPi - h * kTwoPi;
        const float c = (mAxes.x * 0.5f) * std::cos(a);
        offset.x = (mDirection == 0 ? Trunc(c) : Trunc(c) + Trunc(mAxes.x)) + driftX;
        offset.y = Trunc((mAxes.y * 0.5f) * std::sin(a)) + driftY;
    } else if (mShape == kBezier) {
        if (mCurveIndex >= mCurves.size())
            return false;
        const BezierCurve& curve = mCurves[mCurveIndex];
        const float s = 1.0f - h;
        const float w0 = s * s * s;
        const float w1 = 3.0f * h * s * s;
        const float w2 = 3.0f * h * h * s;
        const float w3 = h * h * h;
        const float bx = curve.p0.x * w0 + curve.p1.x * w1 + curve.p2.x * w2 + curve.p3.x * w3;
        const float by = curve.p0.y * w0 + curve.p1.y * w1 + curve.p2.y * w2 + curve.p3.y * w3;
        offset.x = Trunc(bx) + driftX;
        offset.y = driftY + Trunc(by);
    } else {
        const float a = h * kTwoPi;
        offset.x = Trunc(std::cos(a) * mAxes.x) + driftX;
        offset.y = Trunc(std::sin(a) * mAxes.y) + driftY;
    }
    point.x = AddClamped(point.x, offset.x - mLastOffset.x);
    point.y = AddClamped(point.y, offset.y - mLastOffset.y);
    mLastOffset = offset;
    return true;
}

bool CursorMode::Contains(int x, int y) const
{
    return mRect.Contains(x, y);
}

} // namespace gamelib
