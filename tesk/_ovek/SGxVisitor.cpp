// The defaults of the scene visitor: every visit forwards to visitUnknown.
#include "tesk/_ovek/SGxVisitor.h"

#include "tesk/_ovek/SGx2dScreenOri.h"
#include "tesk/_ovek/SGx2dScreenScale.h"
#include "tesk/_ovek/SGxAnimaControl.h"
#include "tesk/_ovek/SGxBVs.h"
#include "tesk/_ovek/SGxColor.h"
#include "tesk/_ovek/SGxFont.h"
#include "tesk/_ovek/SGxGroup.h"
#include "tesk/_ovek/SGxName.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxPrim2d.h"
#include "tesk/_ovek/SGxProps.h"
#include "tesk/_ovek/SGxPSys.h"
#include "tesk/_ovek/SGxSound.h"
#include "tesk/_ovek/SGxSprite.h"
#include "tesk/_ovek/SGxText.h"
#include "tesk/_ovek/SGxUserNode.h"
#include "tesk/_ovek/SGxUserProps.h"
#include "tesk/_ovek/SGxVisibility.h"

namespace Ovek {

// Receives every node whose own visit overload the visitor leaves alone, so one override here
// handles all those types at once. With nothing overridden, a visit ends here and goes no deeper
// into the tree.
void SGxVisitor::visitUnknown(SGxNode&) {}
// The forwarding bodies need the full node classes, since a reference to a derived node converts
// to SGxNode& only once its base is known; hence the includes above.
void SGxVisitor::visit(SGxSound& node) { visitUnknown(node); }
void SGxVisitor::visit(SGxPSys& node) { visitUnknown(node); }
void SGxVisitor::visit(SGxText& node) { visitUnknown(node); }
void SGxVisitor::visit(SGxUserNode& node) { visitUnknown(node); }
void SGxVisitor::visit(SGxPrim2d& node) { visitUnknown(node); }
void SGxVisitor::visit(SGxSprite& node) { visitUnknown(node); }
void SGxVisitor::visit(SGxBVs& node) { visitUnknown(node); }
void SGxVisitor::visit(SGxUserProps& node) { visitUnknown(node); }
void SGxVisitor::visit(SGxProps& node) { visitUnknown(node); }
void SGxVisitor::visit(SGxAnimaControl& node) { visitUnknown(node); }
void SGxVisitor::visit(SGxName& node) { visitUnknown(node); }
void SGxVisitor::visit(SGx2dScreenScale& node) { visitUnknown(node); }
void SGxVisitor::visit(SGx2dScreenOri& node) { visitUnknown(node); }
void SGxVisitor::visit(SGxPosition& node) { visitUnknown(node); }
void SGxVisitor::visit(SGxFont& node) { visitUnknown(node); }
void SGxVisitor::visit(SGxColor& node) { visitUnknown(node); }
// SGxVisibility derives from SGxLink, yet its default goes straight to visitUnknown and not
// through visit(SGxLink&). A visitor that overrides only the link overload therefore does not see
// visibility nodes there.
void SGxVisitor::visit(SGxVisibility& node) { visitUnknown(node); }
void SGxVisitor::visit(SGxGroup& node) { visitUnknown(node); }
void SGxVisitor::visit(SGxLink& node) { visitUnknown(node); }

} // namespace Ovek
