// Collision shapes of game objects: reading, bounds, hit test and developer drawing.
#include "GameObjects/ObjCollision.h"

#include "Events/ChildElements.h"
#include "Events/ContentError.h"
#include "Events/GameHost.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/core/Debug.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTwoPi = 6.28318530718f;

// A broken shape is reported; a developer's game then stops so that the content gets
// mended, a player's game goes on with the shape as read.
void ReportBrokenShape(const nstd::string& ownerName, const char* what)
{
    ReportContentError(ownerName + ": wrong Collision (" + what + ")");
    if (!tesk::gDeveloperMode)
        return;
    if (GameHost* app = GetGameHost())
        app->RequestQuit();
}

// Both numbers go through locals, so a and b keep their old values unless the whole pair was read.
bool ReadIntPair(VFS::IOArchive& ar, const char* name, int& a, int& b)
{
    int x = 0;
    int y = 0;
    tesk::DeclareRead declare(tesk::kNumber);
    if (!ar.enterAttrib(name) || !VFS::SerializeIntPair(ar.values(), x, y))
        return false;
    a = x;
    b = y;
    return true;
}

// Like ReadIntPair, but it also refuses NaN and infinity, which would otherwise spread into the
// bounds and the hit test.
bool ReadFloatPair(VFS::IOArchive& ar, const char* name, float& a, float& b)
{
    float x = 0.0f;
    float y = 0.0f;
    tesk::DeclareRead declare(tesk::kNumber);
    if (!ar.enterAttrib(name) || !VFS::SerializeFloatPair(ar.values(), x, y) || !std::isfinite(x) ||
        !std::isfinite(y))
        return false;
    a = x;
    b = y;
    return true;
}

// Whether a value was read, or is wrong in a way the archive tells itself (a number it could
// not make of its text): a shape is reported broken only for a fault nothing else told.
bool ReadOrTold(const VFS::IOArchive& ar, bool read) { return read || ar.ValueTold(); }

// Turns degrees into radians. A missing or non-finite angle becomes 0, an unturned shape, and is
// not reported here.
float ReadAngle(VFS::IOArchive& ar)
{
    float degrees = 0.0f;
    VFS::TryReadFloatAttr(ar, "angle", degrees);
    return std::isfinite(degrees) ? degrees * ObjCollision::kDegreesToRadians : 0.0f;
}

// The float to int cut toward zero, kept inside the int range for absurd sizes.
int32_t Trunc(float value)
{
    // Casting a float outside the int range is undefined, so 3e9 becomes 2000000000. The negated
    // test also catches NaN, which fails both comparisons and ends as 0.
    if (!(value > -2.0e9f && value < 2.0e9f))
        return value > 0.0f ? 2000000000 : (value < 0.0f ? -2000000000 : 0);
    return static_cast<int32_t>(value);
}

} // namespace

// Reads the depth, the declared rectangle and then the child shapes in file order. Shapes are
// added to those already held, and other child tags are skipped. The result is true even when a
// shape was reported as broken.
bool ObjCollision::Load(VFS::IOArchive& ar, const nstd::string& ownerName)
{
    float depth = 0.0f;
    if (VFS::TryReadFloatAttr(ar, "z", depth)) {
        mDepth = depth;
        // Lets a given depth of 0 be told apart from no depth at all.
        mDepthGiven = true;
    }
    VFS::TryReadRectAttr(ar, "rect", mDeclared);
    ForEachChildElement(ar, [&](VFS::IOArchive& child) {
        if (child.isTag("CollisionRect")) {
            int cx = 0, cy = 0, w = 0, h = 0;
            // The read is an argument, so it has finished before ReadOrTold asks the archive about
            // it. Centre and size are checked separately, because the second read could change
            // what the archive tells.
            const bool centre = ReadOrTold(child, ReadIntPair(child, "center", cx, cy));
            const bool size = ReadOrTold(child, ReadIntPair(child, "wh", w, h));
            if (!centre || !size)
                ReportBrokenShape(ownerName, "CollisionRect");
            // The shape is added even after a report, with 0 for whatever could not be read.
            AddRect(cx, cy, w, h, ReadAngle(child));
        } else if (child.isTag("CollisionEllipse")) {
            int cx = 0, cy = 0;
            float w = 0.0f, h = 0.0f;
            const bool centre = ReadOrTold(child, ReadIntPair(child, "center", cx, cy));
            const bool size = ReadOrTold(child, ReadFloatPair(child, "wh", w, h));
            if (!centre || !size)
                ReportBrokenShape(ownerName, "CollisionEllipse");
            AddEllipse(Fendle::TPoint<int32_t>(cx, cy), ReadAngle(child), w, h);
        }
    });
    return true;
}

// Extends the bounds by a box around (cx, cy) with half sizes ex and ey. The 2 extra units make up
// for the fractions cut off: with cx = 100 and ex = 25.7 the box starts at 75 and is 2 + 51 = 53
// wide, which covers the whole numbers 75 to 125 that the shape can contain.
void ObjCollision::GrowBounds(float cx, float cy, float ex, float ey, bool onlyShape)
{
    const Fendle::TRect<int32_t> box(Trunc(cx - static_cast<float>(Trunc(ex))), Trunc(cy - static_cast<float>(Trunc(ey))),
                                     2 + Trunc(2.0f * ex), 2 + Trunc(2.0f * ey));
    mHasShapes = true;
    // The first shape replaces the bounds; joining them would draw in the old rectangle, which
    // belongs to no shape.
    if (onlyShape) {
        mBounds = box;
        return;
    }
    const int64_t left = std::min(mBounds.mX, box.mX);
    const int64_t top = std::min(mBounds.mY, box.mY);
    // Sums are made in 64 bits because a left edge and a width near 2000000000 overflow 32 bits
    // together. The joined size is then capped at INT32_MAX.
    const int64_t right = std::max<int64_t>(int64_t(mBounds.mX) + mBounds.mWidth, int64_t(box.mX) + box.mWidth);
    const int64_t bottom = std::max<int64_t>(int64_t(mBounds.mY) + mBounds.mHeight, int64_t(box.mY) + box.mHeight);
    mBounds = Fendle::TRect<int32_t>(int32_t(left), int32_t(top), int32_t(std::min<int64_t>(right - left, INT32_MAX)),
                                     int32_t(std::min<int64_t>(bottom - top, INT32_MAX)));
}

void ObjCollision::AddRect(int32_t centreX, int32_t centreY, int32_t width, int32_t height, float angle)
{
    Rect& rect = mRects.emplace_back();
    // Whole-number halves are used here, in HitTest and in DebugDraw, so left + width / 2 gives
    // back the exact centre. A width of 5 around 10 gives left 8, and 8 + 2 is 10 again.
    rect.left = centreX - width / 2;
    rect.top = centreY - height / 2;
    rect.width = width;
    rect.height = height;
    rect.cos = std::cos(angle);
    rect.sin = std::sin(angle);
    const float hw = static_cast<float>(width / 2);
    const float hh = static_cast<float>(height / 2);
    // Half sizes of the upright box around the turned rectangle. The absolute values keep them
    // positive for any angle: 100 by 40 turned by 90 degrees gives ex = 20 and ey = 50.
    const float ex = std::fabs(hw * rect.cos) + std::fabs(hh * rect.sin);
    const float ey = std::fabs(hw * rect.sin) + std::fabs(hh * rect.cos);
    GrowBounds(static_cast<float>(centreX), static_cast<float>(centreY), ex, ey,
               mRects.size() == 1 && mEllipses.empty());
}

// Stores half axes and the sine and cosine, so that a hit test needs no trigonometry.
void ObjCollision::AddEllipse(Fendle::TPoint<int32_t> centre, float angle, float width, float height)
{
    Ellipse& ellipse = mEllipses.emplace_back();
    ellipse.cx = static_cast<float>(centre.x);
    ellipse.cy = static_cast<float>(centre.y);
    ellipse.cos = std::cos(angle);
    ellipse.sin = std::sin(angle);
    ellipse.rx = width * 0.5f;
    ellipse.ry = height * 0.5f;
    // The furthest reach of a turned ellipse along x, with the matching one along y below. Half
    // axes 30 and 40 at 45 degrees give the square root of 450 + 800, about 35.4, for both.
    const float ex = std::sqrt((ellipse.rx * ellipse.cos) * (ellipse.rx * ellipse.cos) +
                               (ellipse.ry * ellipse.sin) * (ellipse.ry * ellipse.sin));
    const float ey = std::sqrt((ellipse.rx * ellipse.sin) * (ellipse.rx * ellipse.sin) +
                               (ellipse.ry * ellipse.cos) * (ellipse.ry * ellipse.cos));
    GrowBounds(ellipse.cx, ellipse.cy, ex, ey, mEllipses.size() == 1 && mRects.empty());
}

bool ObjCollision::HitTest(int32_t px, int32_t py) const
{
    // The bounds reject most far points cheaply, but they also limit the result: a point outside
    // them misses whatever the shapes say. GrowBounds must therefore have run for each shape.
    if (!mHasShapes || !mBounds.Contains(px, py))
        return false;
    const float x = static_cast<float>(px);
    const float y = static_cast<float>(py);
    for (const Rect& rect : mRects) {
        const float hw = static_cast<float>(rect.width / 2);
        const float hh = static_cast<float>(rect.height / 2);
        const float dx = x - (static_cast<float>(rect.left) + hw);
        const float dy = y - (static_cast<float>(rect.top) + hh);
        // Turns the point back by the shape's angle, so the rectangle can be tested as upright,
        // with u and v counted from its corner.
        const float u = rect.cos * dx + rect.sin * dy + hw;
        const float v = rect.cos * dy - rect.sin * dx + hh;
        // The edges do not count: an unturned rectangle 100 wide is hit for u from 1 to 99. A
        // width or height of 0 can never be hit.
        if (u > 0.0f && u < static_cast<float>(rect.width) && v > 0.0f && v < static_cast<float>(rect.height))
            return true;
    }
    for (const Ellipse& ellipse : mEllipses) {
        const float dx = x - ellipse.cx;
        const float dy = y - ellipse.cy;
        const float u = ellipse.cos * dx + ellipse.sin * dy;
        const float v = ellipse.cos * dy - ellipse.sin * dx;
        const float rx2 = ellipse.rx * ellipse.rx;
        const float ry2 = ellipse.ry * ellipse.ry;
        // The ellipse equation multiplied out, which avoids dividing by a half axis. The edge
        // counts: with half axes 30 and 20, the point (30, 0) gives 360000 on both sides and hits,
        // while (30, 1) gives 360900 and misses.
        if (u * u * ry2 + v * v * rx2 <= rx2 * ry2)
            return true;
    }
    return false;
}

// Shapes are kept relative to the object, so origin is added to whatever is drawn. The fill shows
// the joint bounds, and the frame lines show the shapes themselves.
void ObjCollision::DebugDraw(Fendle::Graphics& g, Fendle::TPoint<int32_t> origin, Ovek::Color frame,
                             Ovek::Color fill) const
{
    const float ox = static_cast<float>(origin.x);
    const float oy = static_cast<float>(origin.y);
    if (mHasShapes) {
        g.SetColor(fill);
        g.DrawRect(mBounds.mX + origin.x, mBounds.mY + origin.y, mBounds.mWidth, mBounds.mHeight);
    }
    g.SetColor(frame);
    for (const Rect& rect : mRects) {
        // The corners of the shape's local rectangle {1, 1, w - 2, h - 2}, turned about
        // its centre.
        const float hw = static_cast<float>(rect.width / 2);
        const float hh = static_cast<float>(rect.height / 2);
        const float cx = static_cast<float>(rect.left) + hw + ox;
        const float cy = static_cast<float>(rect.top) + hh + oy;
        // For a width of 100 the corners lie at -49 and 49 from the centre, matching the first and
        // last whole positions that HitTest accepts.
        const float lx[4] = {1 - hw, rect.width - 1 - hw, rect.width - 1 - hw, 1 - hw};
        const float ly[4] = {1 - hh, 1 - hh, rect.height - 1 - hh, rect.height - 1 - hh};
        for (int i = 0; i < 4; ++i) {
            // The corners go round in order, and the remainder leads from the last back to the
            // first to close the outline.
            const int j = (i + 1) % 4;
            // Turns the local corners by the shape's angle, the opposite of the turn HitTest
            // applies to a point.
            g.DrawLine(cx + rect.cos * lx[i] - rect.sin * ly[i], cy + rect.sin * lx[i] + rect.cos * ly[i],
                       cx + rect.cos * lx[j] - rect.sin * ly[j], cy + rect.sin * lx[j] + rect.cos * ly[j]);
        }
    }
    for (const Ellipse& ellipse : mEllipses) {
        // Bigger ellipses get more lines: half axes 60 and 30 give 90 / 30 + 5 = 8. The upper
        // limit keeps an absurd size from drawing endlessly.
        const int segments = std::clamp(Trunc(ellipse.rx + ellipse.ry) / 30 + 5, 5, 256);
        float px = 0, py = 0;
        // Runs one step past the last segment, so the final point falls on the first and closes
        // the curve. Step 0 only sets the start and draws nothing.
        for (int i = 0; i <= segments; ++i) {
            const float t = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
            const float lx = ellipse.rx * std::cos(t);
            const float ly = ellipse.ry * std::sin(t);
            const float x = ellipse.cx + ox + ellipse.cos * lx - ellipse.sin * ly;
            const float y = ellipse.cy + oy + ellipse.sin * lx + ellipse.cos * ly;
            if (i > 0)
                g.DrawLine(px, py, x, y);
            px = x;
            py = y;
        }
    }
}
