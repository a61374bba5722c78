// Ovek::SGxRenderNode: the drawing interface of drawable scene nodes.
#pragma once

namespace tesk {
class Render;
}

namespace Ovek {

class SGxContext;

// Drawable classes derive from SGxNode first and from this second; the draw walk collects
// them with the context accumulated above them.
class SGxRenderNode {
public:
    virtual void render(tesk::Render& renderer, const SGxContext& context) = 0;

protected:
    ~SGxRenderNode() = default;
};

} // namespace Ovek
