// Ovek::SGxText: the scene node that draws a block of text at the origin of its transform.
#pragma once

#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxRenderNode.h"
#include "tesk/_ovek/SGxVisitor.h"
#include "tesk/core/Color.h"
#include "tesk/core/nstd_string.h"

namespace Ovek {

// Drawn with the context's font; the node's colour multiplies the context's. Without a
// font nothing is drawn.
class SGxText : public SGxNode, public SGxRenderNode {
public:
    // flags: the text layout flags (alignment bits).
    SGxText(const nstd::string& text, int flags) : mFlags(flags), mText(text) {}

    void accept(SGxVisitor& visitor) override { visitor.visit(*this); }
    void render(tesk::Render& render, const SGxContext& context) override;

    int flags() const { return mFlags; }
    void setFlags(int flags) { mFlags = flags; }
    const nstd::string& text() const { return mText; }
    void setText(const nstd::string& text) { mText = text; }
    const Color& color() const { return mColor; }
    void setColor(const Color& color) { mColor = color; }
    // -1: no wrapping.
    int wrapWidth() const { return mWrapWidth; }
    void setWrapWidth(int width) { mWrapWidth = width; }

private:
    int mFlags;
    nstd::string mText;
    Color mColor = kOpaqueWhite;
    int mWrapWidth = -1;
};

} // namespace Ovek
