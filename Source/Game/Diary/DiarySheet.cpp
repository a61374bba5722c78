// The turning sheets of the diary: turns with a delay and a fixed duration, depth by side and
// rank, and the page drawn flat or through the projective map of its lifted quad.
#include "Game/Diary/DiarySheet.h"

#include "tesk/render/Render.h"
#include "tesk/render/Transform2D.h"

#include <algorithm>
#include <cmath>

namespace {

// Scales the turn position to an angle in TurnQuad: 1 becomes 0, 0 becomes a quarter turn, -1
// becomes a half turn.
constexpr float kHalfPi = 1.5707964f;
// The page's scene may reach this far above and below the book while it turns.
constexpr int kTurnOverhang = 100;

} // namespace

DiarySheet::DiarySheet(const Fendle::TRect<int>& bookRect, int index)
    : mRect(bookRect), mHalfWidth(float(bookRect.mWidth / 2)), mHeight(float(bookRect.mHeight)), mIndex(float(index))
{
}

// Accepts a turn from rest. The exact float comparisons hold because Step ends a turn with
// mElapsed equal to mDuration, which makes the position exactly 1 or -1.
bool DiarySheet::StartTurn(int direction, float delay)
{
    if (direction == -1 && !(mLeft && mPosition == 1.0f))
        return false;
    if (direction == 1 && !(mRight && mPosition == -1.0f))
        return false;
    mDirection = direction;
    mDelay = delay;
    mElapsed = 0.0f;
    return true;
}

// Spends the delay first, then maps elapsed time linearly to the position. With direction 1 and
// 0.15 of 0.6 seconds gone, the position is 2 * 0.25 - 1 = -0.5.
void DiarySheet::Step(float seconds)
{
    if (mDirection == 0)
        return;
    mDelay = std::max(0.0f, mDelay - seconds);
    if (mDelay != 0.0f)
        return;
    // The elapsed time is still zero on the first moving step, so the leaf state starts after the
    // delay, not when the turn is requested.
    if (mElapsed == 0.0f)
        PlayState(kLeafState);
    UpdateSounds(seconds);
    mElapsed = std::min(mDuration, mElapsed + seconds);
    mPosition = (2.0f * mElapsed / mDuration - 1.0f) * float(mDirection);
    if (mPosition == -1.0f || mPosition == 1.0f)
        mDirection = 0;
}

void DiarySheet::getOffset(Vector3& offset)
{
    // The rank changes sign with the side, so the order of the sheets reverses between the halves:
    // ranks 1 and 2 give -1 and -2 on the left.
    offset = Vector3(100.0f, 100.0f, mPosition < 0.0f ? -mIndex : mIndex);
}

void DiarySheet::TurnQuad(float position, TVector2<float> corners[4]) const
{
    const float x = float(mRect.mX), y = float(mRect.mY);
    const float spine = x + mHalfWidth;
    // The cosine is negative on the left half, which puts the outer edge left of the spine. For a
    // half width of 400 at position 0.5, the outer edge stands about 283 pixels right of the spine
    // and is raised by about 57.
    const float theta = (1.0f - position) * kHalfPi;
    const float c = std::cos(theta), s = std::sin(theta);
    float x1, x2, r1 = 0.0f, r2 = 0.0f;
    if (position < 0.0f) {
        x1 = spine + mHalfWidth * c;
        r1 = kLift * s;
        x2 = spine;
    } else {
        x1 = spine;
        x2 = spine + mHalfWidth * c;
        r2 = kLift * s;
    }
    corners[0] = TVector2<float>(x1, y - r1);
    corners[1] = TVector2<float>(x1, y + mHeight - r1);
    corners[2] = TVector2<float>(x2, y + mHeight - r2);
    corners[3] = TVector2<float>(x2, y - r2);
}

void DiarySheet::render(tesk::Render& renderer, const Ovek::SGxContext&)
{
    // At position 0 the sheet stands edge-on and its quad has no width, so there is nothing to map
    // a page onto.
    if (!mVisible || mPosition == 0.0f)
        return;
    Page* page = mPosition < 0.0f ? mLeft.get() : mRight.get();
    if (!page)
        return;
    const int transformTop = renderer.TransformTop();
    const int clipTop = renderer.ClipTop();
    const int half = int(mHalfWidth);
    if (mPosition <= -1.0f || mPosition >= 1.0f) {
        const int left = mPosition <= -1.0f ? mRect.mX : mRect.mX + half;
        renderer.PushClipRect(Fendle::TRect<int>(left, mRect.mY, half, mRect.mHeight), left, mRect.mY);
        page->DrawPage(renderer, mFrameSeconds);
        renderer.PopClip();
    } else {
        TVector2<float> quad[4];
        TurnQuad(mPosition, quad);
        const float pw = float(page->Rect().mWidth), ph = float(page->Rect().mHeight);
        Transform2D fromPage = Transform2D::FromQuad(TVector2<float>(0, 0), TVector2<float>(0, ph),
                                                     TVector2<float>(pw, ph), TVector2<float>(pw, 0));
        // The inverse takes page pixels back to the unit square. A page rectangle without area has
        // none, and the page is then left out.
        if (fromPage.Invert()) {
            const Transform2D toQuad = Transform2D::FromQuad(quad[0], quad[1], quad[2], quad[3]);
            // The quad's vertical edges bound the page across; above and below it may reach out.
            const int left = int(std::floor(std::min(quad[0].x, quad[3].x)));
            const int right = int(std::ceil(std::max(quad[0].x, quad[3].x)));
            const int top = mRect.mY - int(kLift) - kTurnOverhang;
            renderer.PushClipRect(Fendle::TRect<int>(left, top, right - left, mRect.mHeight + int(kLift) + 2 * kTurnOverhang),
                                  0, 0);
            renderer.PushTransform(Transform2D::Compose(fromPage, toQuad));
            page->DrawPage(renderer, mFrameSeconds, false);
            renderer.PopTransform();
            renderer.PopClip();
        }
    }
    // Brings both stacks back to their depth at entry, whatever the page's drawing left on them.
    while (renderer.ClipTop() > clipTop)
        renderer.PopClip();
    for (int top = renderer.TransformTop(); top > transformTop;) {
        const int next = renderer.PopTransform();
        // A pop that leaves the depth unchanged would otherwise keep this loop running forever.
        if (next == top)
            break;
        top = next;
    }
}
