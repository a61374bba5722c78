// Ovek::SGxSimpleVisitor: the visitor that descends through links and groups by default.
#pragma once

#include "tesk/_ovek/SGxVisitor.h"

namespace Ovek {

// Drawable nodes go to visitUnknown, links to visitLinkChild, groups walk their children.
class SGxSimpleVisitor : public SGxVisitor {
public:
    using SGxVisitor::visit;

    void visit(SGxBVs& node) override;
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

    // Lets the link's child accept this visitor when the link has one.
    virtual void visitLinkChild(SGxLink& link);
};

} // namespace Ovek
