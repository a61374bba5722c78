// The descending defaults: links pass the visitor to their child, groups to their children.
#include "tesk/_ovek/SGxSimpleVisitor.h"

#include "tesk/_ovek/SGx2dScreenOri.h"
#include "tesk/_ovek/SGx2dScreenScale.h"
#include "tesk/_ovek/SGxAnimaControl.h"
#include "tesk/_ovek/SGxBVs.h"
#include "tesk/_ovek/SGxColor.h"
#include "tesk/_ovek/SGxFont.h"
#include "tesk/_ovek/SGxGroup.h"
#include "tesk/_ovek/SGxName.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxProps.h"
#include "tesk/_ovek/SGxUserProps.h"
#include "tesk/_ovek/SGxVisibility.h"

namespace Ovek {

// Walks a tree depth first by double dispatch: a node's accept picks the visit overload, and the
// overloads for links all funnel into visitLinkChild, which has the child accept the same visitor.
// A derived visitor can therefore change the descent for every link type by overriding that one
// method. An overload it replaces must descend by itself, or the subtree below that node is
// skipped.
void SGxSimpleVisitor::visit(SGxBVs& node) { visitLinkChild(node); }
void SGxSimpleVisitor::visit(SGxUserProps& node) { visitLinkChild(node); }
void SGxSimpleVisitor::visit(SGxProps& node) { visitLinkChild(node); }
void SGxSimpleVisitor::visit(SGxAnimaControl& node) { visitLinkChild(node); }
void SGxSimpleVisitor::visit(SGxName& node) { visitLinkChild(node); }
void SGxSimpleVisitor::visit(SGx2dScreenScale& node) { visitLinkChild(node); }
void SGxSimpleVisitor::visit(SGx2dScreenOri& node) { visitLinkChild(node); }
void SGxSimpleVisitor::visit(SGxPosition& node) { visitLinkChild(node); }
void SGxSimpleVisitor::visit(SGxFont& node) { visitLinkChild(node); }
void SGxSimpleVisitor::visit(SGxColor& node) { visitLinkChild(node); }
void SGxSimpleVisitor::visit(SGxVisibility& node) { visitLinkChild(node); }
// Groups bypass visitLinkChild, so a visitor that stops early, such as the point test, overrides
// this too.
void SGxSimpleVisitor::visit(SGxGroup& node) { node.acceptChildren(*this); }
void SGxSimpleVisitor::visit(SGxLink& node) { visitLinkChild(node); }

void SGxSimpleVisitor::visitLinkChild(SGxLink& link)
{
    // A link without a child ends its branch here.
    if (SGxNode* child = link.child())
        child->accept(*this);
}

} // namespace Ovek
