// Ovek::SGxSprite: the scene node that draws one cel of an image, tinted, scaled, turned, crossfaded or tiled.
#pragma once

#include "tesk/_fendle/Image.h"
#include "tesk/_ovek/AnimatorOf.h"
#include "tesk/_ovek/PlayableActionId.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxRenderNode.h"
#include "tesk/_ovek/SGxSpriteParam.h"
#include "tesk/_ovek/SGxVisitor.h"
#include "tesk/core/DLinkedList.h"
#include "tesk/core/TRect.h"
#include "tesk/core/Vector3.h"

#include <cstdint>

namespace tesk {
struct TriVertex;
}

namespace Ovek {

// The cel is centred on the node's position plus the offset. The parameter list decides
// colour, scale, tiling and how the frame changes over time; the play control starts,
// stops and rewinds the image's own frame animation.
class SGxSpriteTiler;

class SGxSprite : public SGxNode, public SGxRenderNode {
public:
    enum Flags : uint8_t {
        kAdditive = 1,  // drawn with the additive draw mode
        kHidden = 4,    // nothing is drawn
    };

    SGxSprite(Fendle::Image* image, bool additive = false);
    ~SGxSprite() override;
    SGxSprite(const SGxSprite&) = delete;
    SGxSprite& operator=(const SGxSprite&) = delete;

    void accept(SGxVisitor& visitor) override { visitor.visit(*this); }
    void render(tesk::Render& render, const SGxContext& context) override;
    virtual void getOffset(Vector3& offset) { offset = mOffset; }

    // Replaces the image and goes back to frame 0 with no crossfade.
    void setImage(Fendle::Image* image);
    // The cel of the current frame; empty without an image.
    Fendle::TRect<int> getFrameRect() const;
    // Appends any sprite parameter (not only framers) and takes a reference.
    void attachFramer(SGxSpriteParam* param);
    // Unlinks the parameter and releases the reference.
    void detachFramer(SGxSpriteParam* param);
    // Updates the parameters in list order, then drives the image's frame animation from
    // the play control.
    void update(float seconds);
    // Lets every parameter fill its slot, in list order.
    SGxSpriteDrawParams drawParams();

    uint8_t flags() const { return mFlags; }
    void setFlags(uint8_t flags) { mFlags = flags; }
    Fendle::Image* image() const { return mImage.get(); }
    uint8_t frame() const { return mFrame; }
    uint8_t secondFrame() const { return mSecondFrame; }
    uint8_t weight() const { return mWeight; }
    // Frame, second frame and the second frame's share (0..255) of a crossfade.
    void setFrames(uint8_t frame, uint8_t second, uint8_t weight);
    const Vector3& offset() const { return mOffset; }
    void setOffset(const Vector3& offset) { mOffset = offset; }
    float angle() const { return mAngle; }
    void setAngle(float radians) { mAngle = radians; }
    AnimatorOf<PlayableActionId>& playControl() { return mPlayControl; }
    DLinkedList<SGxSpriteParam>& params() { return mParams; }

private:
    void applyPlayControl(float seconds);
    void drawQuad(tesk::Render& render, const SGxContext& context, const Fendle::TRect<int>& cel, float sx, float sy);
    void drawTiled(tesk::Render& render, const SGxContext& context, const SGxSpriteTiler& tiler,
                   const Fendle::TRect<int>& cel);
    bool crossfades() const { return mFrame != mSecondFrame && mWeight != 0 && mWeight != 255; }

    uint8_t mFlags = 0;
    boost::intrusive_ptr<Fendle::Image> mImage;
    uint8_t mFrame = 0;
    uint8_t mSecondFrame = 0;
    uint8_t mWeight = 0;
    Vector3 mOffset;
    // Radians; the quad is turned about its centre by minus the angle.
    float mAngle = 0;
    DLinkedList<SGxSpriteParam> mParams;
    AnimatorOf<PlayableActionId> mPlayControl;
};

} // namespace Ovek
