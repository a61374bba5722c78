// Ovek::SGxVisitor: the double dispatch through which every walk of a scene tree sees each node.
#pragma once

namespace Ovek {

class SGxNode;
class SGxSound;
class SGxPSys;
class SGxText;
class SGxUserNode;
class SGxPrim2d;
class SGxSprite;
class SGxBVs;
class SGxUserProps;
class SGxProps;
class SGxAnimaControl;
class SGxName;
class SGx2dScreenScale;
class SGx2dScreenOri;
class SGxPosition;
class SGxFont;
class SGxColor;
class SGxVisibility;
class SGxGroup;
class SGxLink;

// Each node's accept calls the visit overload of its own class. Every default forwards to
// visitUnknown, which does nothing.
class SGxVisitor {
public:
    virtual ~SGxVisitor() = default;

    virtual void visitUnknown(SGxNode& node);
    virtual void visit(SGxSound& node);
    virtual void visit(SGxPSys& node);
    virtual void visit(SGxText& node);
    virtual void visit(SGxUserNode& node);
    virtual void visit(SGxPrim2d& node);
    virtual void visit(SGxSprite& node);
    virtual void visit(SGxBVs& node);
    virtual void visit(SGxUserProps& node);
    virtual void visit(SGxProps& node);
    virtual void visit(SGxAnimaControl& node);
    virtual void visit(SGxName& node);
    virtual void visit(SGx2dScreenScale& node);
    virtual void visit(SGx2dScreenOri& node);
    virtual void visit(SGxPosition& node);
    virtual void visit(SGxFont& node);
    virtual void visit(SGxColor& node);
    virtual void visit(SGxVisibility& node);
    virtual void visit(SGxGroup& node);
    virtual void visit(SGxLink& node);
};

} // namespace Ovek
