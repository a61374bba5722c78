// Ovek::SGxBVs: the link that carries the hit-test shapes of its subtree.
#pragma once

#include "tesk/_ovek/SGxLink.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/VfsFwd.h"

#include <memory>

namespace Ovek {

// A tree of shapes in the node's own frame: rectangles and ellipses that may be turned,
// convex polygons and groups with their own offset and turn. Each shape carries an id; a
// point test answers the id of the first shape that holds the point, 0 when none does.
class SGxBVs : public SGxLink {
public:
    using Point = TVector2<float>;

    class Prim {
    public:
        Prim() = default;
        Prim(const Prim&) = delete;
        Prim& operator=(const Prim&) = delete;
        virtual ~Prim() = default;

        // Reads the shape from its element; true when it is usable. The base reads the id:
        // a written id other than 1 replaces the inherited one.
        virtual bool load(VFS::IOArchive& ar);
        // The id when the point is inside (borders included), else 0.
        virtual int contains(const Point& p) const = 0;
        // The axis-aligned box around the shape, in the parent's frame.
        virtual void bounds(Point& min, Point& max) const = 0;

        Prim* next = nullptr; // the following shape of the parent group, which owns both
        int id = 1;
    };

    // Centre, half sizes and turn (cos, sin); text "cx cy hw hh [angle]".
    class Rect : public Prim {
    public:
        bool load(VFS::IOArchive& ar) override;
        int contains(const Point& p) const override;
        void bounds(Point& min, Point& max) const override;

        Point centre;
        Point half;
        Point rot{1, 0};
    };

    // Read like a rectangle: centre, the semi-axes along its own x and y, turn.
    class Elli : public Rect {
    public:
        int contains(const Point& p) const override;
        void bounds(Point& min, Point& max) const override;
    };

    // A convex outline whose vertices run counter-clockwise on the screen (y down); files
    // listing the other direction mark it "cw". Vertices are stored moved by "pos".
    class Poly : public Prim {
    public:
        static constexpr int kMinVertices = 3;
        static constexpr int kMaxVertices = 256;

        bool load(VFS::IOArchive& ar) override;
        int contains(const Point& p) const override;
        void bounds(Point& min, Point& max) const override;

        int count = 0;
        std::unique_ptr<Point[]> vertices;
    };

    // A group with its offset and turn; its box (the union of the children's boxes in its
    // own frame) lets a test skip all children at once.
    class Prims : public Prim {
    public:
        ~Prims() override;
        // Reads "id", "pos", "rot" and the child shapes in file order; always usable.
        bool load(VFS::IOArchive& ar) override;
        int contains(const Point& p) const override;
        void bounds(Point& min, Point& max) const override;

        Point pos;
        Point boxMin;
        Point boxMax;
        Point rot{1, 0};
        Prim* head = nullptr;

    private:
        void readChildren(VFS::IOArchive& ar);
        void computeBoxInFileOrder();
    };

    explicit SGxBVs(SGxNode* child = nullptr) : SGxLink(child) {}

    void accept(SGxVisitor& visitor) override { visitor.visit(*this); }

    // The id of the first shape holding the point given in the node's own frame, or 0.
    int contains(const Point& p) const { return mRoot.contains(p); }
    Prims& shapes() { return mRoot; }
    const Prims& shapes() const { return mRoot; }

private:
    Prims mRoot;
};

// Small readers of shape elements. A float pair attribute, (0, 0) when absent; returns
// whether it was present.
bool ReadFloatPairAttr(VFS::IOArchive& ar, const char* name, TVector2<float>& value);
// The "rot" attribute (radians, or degrees with "d") as (cos, sin); (1, 0) when absent.
void ReadRotAttr(VFS::IOArchive& ar, TVector2<float>& cosSin);

} // namespace Ovek
