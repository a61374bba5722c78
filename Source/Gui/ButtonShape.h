// ButtonShape: the clickable area of a button, turned rectangles and ellipses in button
// coordinates, tested through the scene's hit shapes.
#pragma once

#include "tesk/_ovek/SGxBVs.h"
#include "tesk/core/Color.h"

namespace Fendle {
class Graphics;
}

class ButtonShape {
public:
    using Point = Ovek::SGxBVs::Point;

    ButtonShape() = default;
    ButtonShape(const ButtonShape& other) { *this = other; }
    ButtonShape& operator=(const ButtonShape& other);

    // Centre, full width and height, turn in radians.
    void AddRect(const Point& centre, float width, float height, float angle);
    void AddEllipse(const Point& centre, float width, float height, float angle);
    void Clear();

    bool IsEmpty() const { return mShapes.head == nullptr; }
    // Bounding box first, then every shape; borders count as inside.
    bool HitTest(float x, float y) const { return mShapes.contains(Point(x, y)) != 0; }
    // Fills each shape's box with fill and outlines the shape with outline.
    void DebugDraw(Fendle::Graphics& graphics, const Ovek::Color& fill, const Ovek::Color& outline) const;

private:
    void Add(Ovek::SGxBVs::Rect* shape);

    Ovek::SGxBVs::Prims mShapes;
};
