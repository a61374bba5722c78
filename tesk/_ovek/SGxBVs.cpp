// Hit-test shapes: reading them from their elements, point tests and boxes.
#include "tesk/_ovek/SGxBVs.h"

#include "tesk/_ovek/RotatedEllipse.h"
#include "tesk/core/AsciiCase.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSectionScope.h"
#include "tesk/core/VfsSerialize.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Ovek {

namespace {

using Point = SGxBVs::Point;

// Rectangles and ellipses: centre x, centre y, two half sizes and an optional angle.
constexpr int kBoxNumbers = 5;
constexpr int kMinBoxNumbers = 4;
// Polygon text is read up to this many numbers (256 vertices).
constexpr int kMaxPolyNumbers = 2 * SGxBVs::Poly::kMaxVertices;

float Cross(const Point& a, const Point& b) { return a.x * b.y - a.y * b.x; }
Point Minus(const Point& a, const Point& b) { return Point(a.x - b.x, a.y - b.y); }

// The point in a frame turned by (cos, sin) about the origin.
Point Unturn(const Point& d, const Point& rot)
{
    return Point(d.x * rot.x + d.y * rot.y, -d.x * rot.y + d.y * rot.x);
}

// Numbers from the current element's text; returns how many were read.
int ReadNumbers(VFS::IOArchive& ar, float* numbers, int n)
{
    VFS::EnterTagOf(ar, nullptr, tesk::kNumber);
    return ar.values().ioFloat(numbers, n);
}

SGxBVs::Prim* MakeShape(VFS::IOArchive& ar)
{
    if (ar.isTag("BVs"))
        return new SGxBVs::Prims;
    if (ar.isTag("Rect"))
        return new SGxBVs::Rect;
    if (ar.isTag("Elli"))
        return new SGxBVs::Elli;
    if (ar.isTag("Poly"))
        return new SGxBVs::Poly;
    return nullptr;
}

void Widen(Point& min, Point& max, const Point& otherMin, const Point& otherMax)
{
    min = Point(std::min(min.x, otherMin.x), std::min(min.y, otherMin.y));
    max = Point(std::max(max.x, otherMax.x), std::max(max.y, otherMax.y));
}

// The box of a centred extent turned by (cos, sin).
Point TurnedExtent(const Point& half, const Point& rot)
{
    return Point(std::fabs(rot.x * half.x) + std::fabs(rot.y * half.y),
                 std::fabs(rot.y * half.x) + std::fabs(rot.x * half.y));
}

} // namespace

bool ReadFloatPairAttr(VFS::IOArchive& ar, const char* name, TVector2<float>& value)
{
    value = TVector2<float>(0, 0);
    if (!VFS::EnterAttribOf(ar, name, tesk::kNumber))
        return false;
    VFS::SerializeFloatPair(ar.values(), value.x, value.y);
    return true;
}

void ReadRotAttr(VFS::IOArchive& ar, TVector2<float>& cosSin)
{
    float angle = 0;
    if (VFS::EnterAttribOf(ar, "rot", tesk::kNumber) && VFS::SerializeValue(ar.values(), angle))
        cosSin.SetFromAngle(angle);
    else
        cosSin = TVector2<float>(1, 0);
}

// Prim -----------------------------------------------------------------------------------

bool SGxBVs::Prim::load(VFS::IOArchive& ar)
{
    int written = 1;
    VFS::SerializeAttr(ar, "id", written, 1);
    if (written != 1)
        id = written;
    return true;
}

// Rect and Elli ----------------------------------------------------------------------------

bool SGxBVs::Rect::load(VFS::IOArchive& ar)
{
    Prim::load(ar);
    float numbers[kBoxNumbers] = {};
    if (ReadNumbers(ar, numbers, kBoxNumbers) < kMinBoxNumbers)
        return false;
    centre = Point(numbers[0], numbers[1]);
    half = Point(numbers[2], numbers[3]);
    rot.SetFromAngle(numbers[4]);
    return true;
}

int SGxBVs::Rect::contains(const Point& p) const
{
    const Point local = Unturn(Minus(p, centre), rot);
    return std::fabs(local.x) <= half.x && std::fabs(local.y) <= half.y ? id : 0;
}

void SGxBVs::Rect::bounds(Point& min, Point& max) const
{
    const Point extent = TurnedExtent(half, rot);
    min = Minus(centre, extent);
    max = Point(centre.x + extent.x, centre.y + extent.y);
}

int SGxBVs::Elli::contains(const Point& p) const
{
    const RotatedEllipse e{centre.x, centre.y, rot.x, rot.y, half.x, half.y};
    return e.Contains(p) ? id : 0;
}

void SGxBVs::Elli::bounds(Point& min, Point& max) const
{
    const RotatedEllipse e{centre.x, centre.y, rot.x, rot.y, half.x, half.y};
    const Point extent = e.GetHalfExtents();
    min = Minus(centre, extent);
    max = Point(centre.x + extent.x, centre.y + extent.y);
}

// Poly -------------------------------------------------------------------------------------

bool SGxBVs::Poly::load(VFS::IOArchive& ar)
{
    Point pos;
    Point pivot;
    ReadFloatPairAttr(ar, "pos", pos);
    ReadFloatPairAttr(ar, "pivot", pivot);
    // Only the presence counts: "cw"="false" is clockwise too.
    const bool clockwise = VFS::EnterAttribOf(ar, "cw", tesk::kNumber);
    Prim::load(ar);
    // One number past the room tells whether the outline holds more than it.
    float numbers[kMaxPolyNumbers + 1];
    int read = ReadNumbers(ar, numbers, kMaxPolyNumbers + 1);
    if (read > kMaxPolyNumbers) {
        read = kMaxPolyNumbers;
        VFS::TellRoomMet(ar, "a polygon of more than " + std::to_string(Poly::kMaxVertices) + " vertices; only the first " +
                                 std::to_string(Poly::kMaxVertices) + " are read");
    }
    if (read % 2 != 0 || read < 2 * kMinVertices)
        return false;
    count = read / 2;
    vertices.reset(new Point[count]);
    // The pivot is taken off and put back with no turn between: it changes nothing but
    // rounding, and the outline is the written one moved by pos.
    const Point offset(pos.x + pivot.x, pos.y + pivot.y);
    for (int i = 0; i < count; ++i) {
        const Point v = Minus(Point(numbers[2 * i], numbers[2 * i + 1]), pivot);
        vertices[i] = Point(v.x + offset.x, v.y + offset.y);
    }
    if (clockwise)
        std::reverse(vertices.get() + 1, vertices.get() + count);
    return true;
}

// A binary search over the fan of triangles from vertex 0, O(log n) steps.
int SGxBVs::Poly::contains(const Point& p) const
{
    const Point* v = vertices.get();
    const Point d = Minus(p, v[0]);
    if (Cross(Minus(v[1], v[0]), d) > 0 || Cross(Minus(v[0], v[count - 1]), d) > 0)
        return 0;
    int lo = 1;
    int hi = count - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (Cross(Minus(v[mid], v[0]), d) > 0)
            hi = mid;
        else
            lo = mid;
    }
    return Cross(Minus(v[hi], v[lo]), Minus(p, v[lo])) <= 0 ? id : 0;
}

void SGxBVs::Poly::bounds(Point& min, Point& max) const
{
    min = max = vertices[0];
    for (int i = 1; i < count; ++i)
        Widen(min, max, vertices[i], vertices[i]);
}

// Prims ------------------------------------------------------------------------------------

SGxBVs::Prims::~Prims()
{
    while (Prim* shape = head) {
        head = shape->next;
        delete shape;
    }
}

bool SGxBVs::Prims::load(VFS::IOArchive& ar)
{
    Prim::load(ar);
    ReadFloatPairAttr(ar, "pos", pos);
    ReadRotAttr(ar, rot);
    readChildren(ar);
    computeBoxInFileOrder();
    return true;
}

// Usable shapes go to the head of the list, so it stands in reverse file order here.
void SGxBVs::Prims::readChildren(VFS::IOArchive& ar)
{
    for (;;) {
        VFS::SectionScope child(ar, nullptr);
        if (!child.EnterNext())
            return;
        std::unique_ptr<Prim> shape(MakeShape(ar));
        if (!shape)
            continue;
        shape->id = id;
        if (shape->load(ar)) {
            shape->next = head;
            head = shape.release();
        }
    }
}

// Takes the union of the children's boxes while relinking each at the head again, which
// puts the list back in file order.
void SGxBVs::Prims::computeBoxInFileOrder()
{
    boxMin = boxMax = Point(0, 0);
    if (!head)
        return;
    head->bounds(boxMin, boxMax);
    Prim* rest = head->next;
    head->next = nullptr;
    while (Prim* shape = rest) {
        rest = shape->next;
        Point min;
        Point max;
        shape->bounds(min, max);
        Widen(boxMin, boxMax, min, max);
        shape->next = head;
        head = shape;
    }
}

int SGxBVs::Prims::contains(const Point& p) const
{
    const Point local = Unturn(Minus(p, pos), rot);
    if (!(boxMin.x <= local.x && local.x <= boxMax.x && boxMin.y <= local.y && local.y <= boxMax.y))
        return 0;
    for (const Prim* shape = head; shape; shape = shape->next)
        if (const int hit = shape->contains(local))
            return hit;
    return 0;
}

// The box's centre is turned and moved into the parent's frame the way contains() takes
// points out of it; the turn also widens the extent about that centre. Moving the centre by
// pos alone would put the box of an off-centre turned group in the wrong place, and the
// parent would then skip points that lie on its shapes.
void SGxBVs::Prims::bounds(Point& min, Point& max) const
{
    const Point half((boxMax.x - boxMin.x) * 0.5f, (boxMax.y - boxMin.y) * 0.5f);
    const Point local((boxMax.x + boxMin.x) * 0.5f, (boxMax.y + boxMin.y) * 0.5f);
    const Point centre(local.x * rot.x - local.y * rot.y + pos.x, local.x * rot.y + local.y * rot.x + pos.y);
    const Point extent = TurnedExtent(half, rot);
    min = Minus(centre, extent);
    max = Point(centre.x + extent.x, centre.y + extent.y);
}

} // namespace Ovek
