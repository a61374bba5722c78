// Ovek::SGxNodeFindHelper: the walk behind SGxNode::findNode.
#pragma once

#include "tesk/_ovek/SGxSimpleVisitor.h"
#include "tesk/core/nstd_string.h"

namespace Ovek {

// A path is names of name nodes separated by "/", optionally followed by a channel name.
// Names compare without regard to letter case; a name node the path does not name closes
// its subtree. The first match in walk order wins.
class SGxNodeFindHelper : public SGxSimpleVisitor {
public:
    explicit SGxNodeFindHelper(const char* path) : mCursor(path ? path : "") {}

    using SGxSimpleVisitor::visit;
    void visit(SGxUserProps& node) override;
    void visit(SGxAnimaControl& node) override;
    void visit(SGx2dScreenScale& node) override;
    void visit(SGx2dScreenOri& node) override;
    void visit(SGxPosition& node) override;
    void visit(SGxColor& node) override;
    void visit(SGxVisibility& node) override;
    void visit(SGxName& node) override;
    void visit(SGxGroup& node) override;
    void visit(SGxSound& node) override;
    void visit(SGxSprite& node) override;
    void visitLinkChild(SGxLink& link) override;

    SGxNode* node() const { return mNode; }
    const nstd::string& channel() const { return mChannel; }

private:
    void visitChannelLink(SGxLink& link, const char* channel);
    // Moves the cursor past the name and one "/" when the cursor begins with the name.
    bool consume(const char* name);

    SGxNode* mNode = nullptr;
    const char* mCursor;
    nstd::string mChannel;
};

} // namespace Ovek
