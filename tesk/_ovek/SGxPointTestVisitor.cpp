// The point test of a scene tree against its hit-test shapes.
#include "tesk/_ovek/SGxPointTestVisitor.h"

#include "tesk/_ovek/SGx2dScreenOri.h"
#include "tesk/_ovek/SGx2dScreenScale.h"
#include "tesk/_ovek/SGxBVs.h"
#include "tesk/_ovek/SGxColor.h"
#include "tesk/_ovek/SGxGroup.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxVisibility.h"

#include <algorithm>
#include <cstdint>

namespace Ovek {

namespace {

constexpr int kOpaque = 255;

// Opacity factors at or above 255 leave an opaque alpha opaque, so they are capped there
// before the conversion to int (which a huge or NaN float would not survive).
int FactorOf(float value)
{
    if (!(value > 0))
        return value < 0 ? -1 : 0;
    return value >= kOpaque ? kOpaque : static_cast<int>(value);
}

} // namespace

void SGxPointTestVisitor::visit(SGxBVs& node)
{
    if (mResultId != 0)
        return;
    mResultNode = nullptr;
    mResultId = node.contains(mPoint);
    if (mResultId != 0)
        mResultNode = &node;
}

void SGxPointTestVisitor::visit(SGxPosition& node)
{
    const Vector3& at = node.position();
    descend(node, TVector2<float>(mPoint.x - at.x, mPoint.y - at.y), mAlpha);
}

// A subtree scaled to nothing on an axis has no area that a point could hit.
void SGxPointTestVisitor::visit(SGx2dScreenScale& node)
{
    const TVector2<float>& scale = node.scale();
    if (mResultId != 0 || scale.x == 0 || scale.y == 0)
        return;
    descend(node, TVector2<float>(mPoint.x / scale.x, mPoint.y / scale.y), mAlpha);
}

// The inverse turn of the node's stored (cos, sin).
void SGxPointTestVisitor::visit(SGx2dScreenOri& node)
{
    const TVector2<float>& r = node.cosSin();
    descend(node, TVector2<float>(r.x * mPoint.x + r.y * mPoint.y, -r.y * mPoint.x + r.x * mPoint.y), mAlpha);
}

void SGxPointTestVisitor::visit(SGxVisibility& node) { fade(node, FactorOf(node.alpha() * kOpaque)); }

void SGxPointTestVisitor::visit(SGxColor& node) { fade(node, std::clamp(node.color().a, -1, kOpaque)); }

void SGxPointTestVisitor::visit(SGxGroup& node)
{
    if (mResultId == 0)
        node.acceptChildren(*this);
}

void SGxPointTestVisitor::visitLinkChild(SGxLink& link) { descend(link, mPoint, mAlpha); }

// Only a factor of 0 or less hides a subtree: any factor of 1 or more keeps 255.
void SGxPointTestVisitor::fade(SGxLink& link, int factor)
{
    const int alpha = static_cast<int>(std::clamp<int64_t>(int64_t(mAlpha) * factor, 0, kOpaque));
    if (alpha > 0)
        descend(link, mPoint, alpha);
}

void SGxPointTestVisitor::descend(SGxLink& link, const TVector2<float>& point, int alpha)
{
    SGxNode* child = link.child();
    if (mResultId != 0 || !child)
        return;
    const TVector2<float> savedPoint = mPoint;
    const int savedAlpha = mAlpha;
    SGxLink* savedLink = mLink;
    mPoint = point;
    mAlpha = alpha;
    mLink = &link;
    child->accept(*this);
    mPoint = savedPoint;
    mAlpha = savedAlpha;
    mLink = savedLink;
}

} // namespace Ovek
