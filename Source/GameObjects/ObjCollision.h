// ObjCollision: the hit shape of a game object: rotated rectangles and ellipses with a
// bounding rectangle, a depth and an optional declared rectangle.
#pragma once

#include "tesk/core/Color.h"
#include "tesk/core/GCRefable.h"
#include "tesk/core/TPoint.h"
#include "tesk/core/TRect.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

#include <boost/intrusive_ptr.hpp>

namespace VFS {
class IOArchive;
}
namespace Fendle {
class Graphics;
}

class ObjCollision : public Ovek::GCRefable {
public:
    struct Rect {
        int32_t left = 0;
        int32_t top = 0;
        int32_t width = 0;
        int32_t height = 0;
        float cos = 1.0f;
        float sin = 0.0f;
    };
    struct Ellipse {
        float cx = 0.0f;
        float cy = 0.0f;
        float cos = 1.0f;
        float sin = 0.0f;
        float rx = 0.0f;  // half the given width
        float ry = 0.0f;  // half the given height
    };

    // Degrees of the "angle" attributes to radians.
    static constexpr float kDegreesToRadians = 0.017453292f;

    // Reads the "Collision" element the archive stands on: "z", "rect", then the
    // "CollisionRect" and "CollisionEllipse" children in file order. A child without a
    // readable "center" or "wh" is a content error named after the owner (in developer
    // mode the game is then asked to quit); the shape is still added with what was read.
    // Always true.
    bool Load(VFS::IOArchive& ar, const nstd::string& ownerName);

    void AddRect(int32_t centreX, int32_t centreY, int32_t width, int32_t height, float angle);
    void AddEllipse(Fendle::TPoint<int32_t> centre, float angle, float width, float height);

    // Inside the bounds (left and top edges in, right and bottom out), then inside any
    // rectangle (edges out), then inside any ellipse (outline in).
    bool HitTest(int32_t px, int32_t py) const;

    // The rectangle the owner reports: the declared one when its x is above 0, else the
    // bounds.
    Fendle::TRect<int32_t> GetRect() const { return mDeclared.mX > 0 ? mDeclared : mBounds; }

    // Developer drawing: the bounds, then each rectangle and ellipse, moved by origin.
    void DebugDraw(Fendle::Graphics& g, Fendle::TPoint<int32_t> origin, Ovek::Color frame, Ovek::Color fill) const;

    const tesk::vector<Rect>& Rects() const { return mRects; }
    const tesk::vector<Ellipse>& Ellipses() const { return mEllipses; }
    const Fendle::TRect<int32_t>& Bounds() const { return mBounds; }
    const Fendle::TRect<int32_t>& Declared() const { return mDeclared; }
    bool HasShapes() const { return mHasShapes; }
    float Depth() const { return mDepth; }
    bool DepthGiven() const { return mDepthGiven; }
    void SetDepth(float depth) { mDepth = depth; }

private:
    // Grows the bounds by the box of a shape centred at (cx, cy) with half extents ex, ey.
    void GrowBounds(float cx, float cy, float ex, float ey, bool onlyShape);

    tesk::vector<Rect> mRects;
    tesk::vector<Ellipse> mEllipses;
    Fendle::TRect<int32_t> mBounds{-1, -1, -1, -1};
    Fendle::TRect<int32_t> mDeclared{-1, -1, -1, -1};
    float mDepth = 0.0f;
    bool mDepthGiven = false;
    bool mHasShapes = false;
};

using ObjCollisionPtr = boost::intrusive_ptr<ObjCollision>;
