// Clickable areas of buttons.
#include "Gui/ButtonShape.h"

#include "tesk/_fendle/Graphics.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Keeps turned rectangles and ellipses in a linked list and grows one bounding box around them.
// AddRect and AddEllipse build a shape through Configure and hand it to Add, which links it in at
// the head and widens the box. Assignment goes through Add as well, so a copy gets its box the
// same way. Clear deletes the shapes. DebugDraw walks the list and, like assignment, tells
// ellipses apart by their dynamic type.
constexpr int kEllipseSegments = 24;

void Configure(Ovek::SGxBVs::Rect& shape, const ButtonShape::Point& centre, float width, float height, float angle)
{
    shape.centre = centre;
    shape.half = ButtonShape::Point(width * 0.5f, height * 0.5f);
    shape.rot = ButtonShape::Point(std::cos(angle), std::sin(angle));
}

// The shape's outline point at the local offset (lx, ly).
ButtonShape::Point Turned(const Ovek::SGxBVs::Rect& shape, float lx, float ly)
{
    // A quarter turn has rot (0, 1), so the offset (10, 0) lands at the centre plus (0, 10).
    return ButtonShape::Point(shape.centre.x + lx * shape.rot.x - ly * shape.rot.y,
                              shape.centre.y + lx * shape.rot.y + ly * shape.rot.x);
}

} // namespace

ButtonShape& ButtonShape::operator=(const ButtonShape& other)
{
    // Clear would delete the very shapes that are to be copied.
    if (this == &other)
        return *this;
    Clear();
    std::vector<const Ovek::SGxBVs::Rect*> shapes;
    for (const Ovek::SGxBVs::Prim* prim = other.mShapes.head; prim; prim = prim->next)
        shapes.push_back(static_cast<const Ovek::SGxBVs::Rect*>(prim));
    // The list stands newest first: copy oldest first to keep the order.
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
        const bool ellipse = dynamic_cast<const Ovek::SGxBVs::Elli*>(*it) != nullptr;
        Ovek::SGxBVs::Rect* copy = ellipse ? new Ovek::SGxBVs::Elli : new Ovek::SGxBVs::Rect;
        copy->centre = (*it)->centre;
        copy->half = (*it)->half;
        copy->rot = (*it)->rot;
        Add(copy);
    }
    return *this;
}

void ButtonShape::AddRect(const Point& centre, float width, float height, float angle)
{
    auto shape = std::make_unique<Ovek::SGxBVs::Rect>();
    Configure(*shape, centre, width, height, angle);
    Add(shape.release());
}

void ButtonShape::AddEllipse(const Point& centre, float width, float height, float angle)
{
    auto shape = std::make_unique<Ovek::SGxBVs::Elli>();
    Configure(*shape, centre, width, height, angle);
    Add(shape.release());
}

// Takes ownership of the shape, which must be configured already: its bounds are read here once,
// and moving it later would not update the box.
void ButtonShape::Add(Ovek::SGxBVs::Rect* shape)
{
    Point min, max;
    shape->bounds(min, max);
    // The first shape sets the box outright: merged with the (0, 0) left by Clear, a shape
    // spanning 100 to 140 would give a box from 0 to 140.
    if (!mShapes.head) {
        mShapes.boxMin = min;
        mShapes.boxMax = max;
    } else {
        mShapes.boxMin = Point(std::min(mShapes.boxMin.x, min.x), std::min(mShapes.boxMin.y, min.y));
        mShapes.boxMax = Point(std::max(mShapes.boxMax.x, max.x), std::max(mShapes.boxMax.y, max.y));
    }
    shape->next = mShapes.head;
    mShapes.head = shape;
}

void ButtonShape::Clear()
{
    while (Ovek::SGxBVs::Prim* shape = mShapes.head) {
        // The link lives in the shape, so it is read before the delete.
        mShapes.head = shape->next;
        delete shape;
    }
    mShapes.boxMin = mShapes.boxMax = Point(0, 0);
}

void ButtonShape::DebugDraw(Fendle::Graphics& graphics, const Ovek::Color& fill, const Ovek::Color& outline) const
{
    for (const Ovek::SGxBVs::Prim* prim = mShapes.head; prim; prim = prim->next) {
        const auto& shape = *static_cast<const Ovek::SGxBVs::Rect*>(prim);
        Point min, max;
        shape.bounds(min, max);
        graphics.SetColor(fill);
        graphics.FillRect(int(min.x), int(min.y), int(max.x - min.x), int(max.y - min.y));
        graphics.SetColor(outline);
        const bool ellipse = dynamic_cast<const Ovek::SGxBVs::Elli*>(prim) != nullptr;
        const int count = ellipse ? kEllipseSegments : 4;
        Point previous;
        // One step more than there are corners: the first only sets previous, the last returns to
        // the start and closes the outline.
        for (int i = 0; i <= count; ++i) {
            Point at;
            if (ellipse) {
                // 24 segments are 15 degrees each, so i = 6 gives the local point (0, half.y).
                const float a = 6.2831853f * float(i % count) / float(count);
                at = Turned(shape, shape.half.x * std::cos(a), shape.half.y * std::sin(a));
            } else {
                // Corner signs in order: 0 (-1, -1), 1 (+1, -1), 2 (+1, +1), 3 (-1, +1), and 4
                // wraps round to 0.
                const float sx = (i % 4 == 1 || i % 4 == 2) ? 1.0f : -1.0f;
                const float sy = (i % 4 >= 2) ? 1.0f : -1.0f;
                at = Turned(shape, sx * shape.half.x, sy * shape.half.y);
            }
            if (i > 0)
                graphics.DrawLine(previous.x, previous.y, at.x, at.y);
            previous = at;
        }
    }
}
