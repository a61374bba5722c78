// The context steps of the scene walk: translation with depth, scale, rotation, colour, opacity, font.
#include "tesk/_ovek/SGxContextVisitor.h"

#include "tesk/_ovek/SGx2dScreenOri.h"
#include "tesk/_ovek/SGx2dScreenScale.h"
#include "tesk/_ovek/SGxAnimaControl.h"
#include "tesk/_ovek/SGxColor.h"
#include "tesk/_ovek/SGxFont.h"
#include "tesk/_ovek/SGxGroup.h"
#include "tesk/_ovek/SGxName.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxProps.h"
#include "tesk/_ovek/SGxUserProps.h"
#include "tesk/_ovek/SGxVisibility.h"

#include <algorithm>

namespace Ovek {

namespace {

// Visits the child with the transform changed by step, then puts the transform back.
template <class Step>
void WithTransform(SGxContextVisitor& visitor, Transform2D& transform, SGxLink& link, Step step)
{
    if (!link.child())
        return;
    const Transform2D saved = transform;
    step(transform);
    visitor.visitLinkChild(link);
    transform = saved;
}

} // namespace

void SGxContextVisitor::visit(SGxUserProps& node) { visitLinkChild(node); }
void SGxContextVisitor::visit(SGxAnimaControl& node) { visitLinkChild(node); }
void SGxContextVisitor::visit(SGxName& node) { visitLinkChild(node); }
void SGxContextVisitor::visit(SGxLink& node) { visitLinkChild(node); }

// x and y go through the whole transform; the depth adds to the accumulated depth.
void SGxContextVisitor::visit(SGxPosition& node)
{
    WithTransform(*this, mContext.mTransform, node, [&node](Transform2D& t) {
        const Vector3 moved = t.ApplyToVector3(node.position());
        t.tx = moved.x;
        t.ty = moved.y;
        t.tz = moved.z;
    });
}

void SGxContextVisitor::visit(SGx2dScreenScale& node)
{
    WithTransform(*this, mContext.mTransform, node, [&node](Transform2D& t) {
        t.kind |= Transform2D::KindScale;
        t.m.Scale(node.scale());
    });
}

void SGxContextVisitor::visit(SGx2dScreenOri& node)
{
    WithTransform(*this, mContext.mTransform, node, [&node](Transform2D& t) {
        t.kind |= Transform2D::KindRotation;
        t.m.Rotate(node.cosSin());
    });
}

void SGxContextVisitor::visit(SGxProps& node)
{
    WithTransform(*this, mContext.mTransform, node, [&node](Transform2D& t) {
        if ((node.flags() & SGxProps::kScaleTranslation) == 0)
            return;
        t.tx *= node.factors().x;
        t.ty *= node.factors().y;
        t.tz *= node.factors().z;
    });
}

void SGxContextVisitor::visit(SGxFont& node)
{
    if (!node.child())
        return;
    Fendle::Font* const saved = mContext.mFont;
    if (node.font())
        mContext.mFont = node.font();
    visitLinkChild(node);
    mContext.mFont = saved;
}

// A colour with no alpha hides the subtree whatever its other channels.
void SGxContextVisitor::visit(SGxColor& node)
{
    if (!node.child() || node.color().a <= 0)
        return;
    const Color saved = mContext.mColor;
    mContext.mColor = saved * node.color();
    if (mContext.mColor.a > 0)
        visitLinkChild(node);
    mContext.mColor = saved;
}

void SGxContextVisitor::visit(SGxVisibility& node)
{
    if (!node.child() || node.alpha() <= 0)
        return;
    const Color saved = mContext.mColor;
    // Clamped before truncation, so a huge factor cannot overflow the conversion.
    const float alpha = std::clamp(static_cast<float>(saved.a) * node.alpha(), 0.f, 255.f);
    mContext.mColor.a = static_cast<int>(alpha);
    if (mContext.mColor.a > 0)
        visitLinkChild(node);
    mContext.mColor = saved;
}

void SGxContextVisitor::visit(SGxGroup& node)
{
    SGxLink* const saved = mCurrentLink;
    mCurrentLink = nullptr;
    node.acceptChildren(*this);
    mCurrentLink = saved;
}

void SGxContextVisitor::visitLinkChild(SGxLink& link)
{
    SGxNode* const child = link.child();
    if (!child)
        return;
    SGxLink* const saved = mCurrentLink;
    mCurrentLink = &link;
    child->accept(*this);
    mCurrentLink = saved;
}

} // namespace Ovek
