// Ovek::SGxContextVisitor: the walk that accumulates clip, transform, font and colour down a scene.
#pragma once

#include "tesk/_ovek/SGxContext.h"
#include "tesk/_ovek/SGxVisitor.h"

namespace Ovek {

// Each link step saves what it changes, visits the link's child and puts it back; a link
// without a child does nothing. Drawable nodes and hit-test shapes go to visitUnknown.
class SGxContextVisitor : public SGxVisitor {
public:
    using SGxVisitor::visit;

    void visit(SGxUserProps& node) override;
    void visit(SGxProps& node) override;
    void visit(SGxAnimaControl& node) override;
    void visit(SGxName& node) override;
    void visit(SGx2dScreenScale& node) override;
    void visit(SGx2dScreenOri& node) override;
    void visit(SGxPosition& node) override;
    void visit(SGxFont& node) override;
    void visit(SGxColor& node) override;
    void visit(SGxVisibility& node) override;
    void visit(SGxGroup& node) override;
    void visit(SGxLink& node) override;

    // Makes the link the current link while its child accepts this visitor.
    virtual void visitLinkChild(SGxLink& link);

    const SGxContext& context() const { return mContext; }
    // The link whose child is being visited; none directly under a group walk's start.
    SGxLink* currentLink() const { return mCurrentLink; }

protected:
    SGxContext mContext;
    SGxLink* mCurrentLink = nullptr;
};

} // namespace Ovek
