// Ovek::SGxPointTestVisitor: finds the first hit-test shape under a point in a scene tree.
#pragma once

#include "tesk/_ovek/SGxSimpleVisitor.h"
#include "tesk/core/TVector2.h"

namespace Ovek {

// Carries the point into each node's frame through the position, scale and orientation
// links on the way down, skips hidden subtrees, and stops at the first shape that holds the
// point. Allocates nothing; everything it changes is restored on the way back.
class SGxPointTestVisitor : public SGxSimpleVisitor {
public:
    explicit SGxPointTestVisitor(const TVector2<float>& point) : mPoint(point) {}

    using SGxSimpleVisitor::visit;
    void visit(SGxBVs& node) override;
    void visit(SGxPosition& node) override;
    void visit(SGx2dScreenScale& node) override;
    void visit(SGx2dScreenOri& node) override;
    void visit(SGxVisibility& node) override;
    void visit(SGxColor& node) override;
    void visit(SGxGroup& node) override;
    void visitLinkChild(SGxLink& link) override;

    // The id of the shape hit (callers count a positive id as a hit), 0 when none.
    int resultId() const { return mResultId; }
    // The shapes node that gave the result, or none.
    SGxBVs* resultNode() const { return mResultNode; }

private:
    // Visits the link's child with the given point and alpha, then restores them.
    void descend(SGxLink& link, const TVector2<float>& point, int alpha);
    void fade(SGxLink& link, int factor);

    TVector2<float> mPoint;
    SGxLink* mLink = nullptr;
    int mAlpha = 255;
    SGxBVs* mResultNode = nullptr;
    int mResultId = 0;
};

} // namespace Ovek
