// Ovek::SGxNodeAnimaHost: the walk that attaches an animation to the animator of a channel.
#pragma once

#include "tesk/_ovek/SGxSimpleVisitor.h"
#include "tesk/core/nstd_string.h"

namespace Ovek {

class AbstractAnima;
class AbstractAnimator;
class FramerWrapper;

// The node found for a path accepts the host; the animation is attached to the animator of
// the first node below whose channel the host's channel names and whose value type fits.
// Once attached, animation() is none.
class SGxNodeAnimaHost : public SGxSimpleVisitor {
public:
    SGxNodeAnimaHost(const nstd::string& channel, AbstractAnima* animation)
        : mChannel(channel), mAnimation(animation)
    {
    }
    SGxNodeAnimaHost(const SGxNodeAnimaHost&) = delete;
    SGxNodeAnimaHost& operator=(const SGxNodeAnimaHost&) = delete;

    using SGxSimpleVisitor::visit;
    void visit(SGxPosition& node) override;
    void visit(SGxColor& node) override;
    void visit(SGxVisibility& node) override;
    void visit(SGx2dScreenOri& node) override;
    void visit(SGx2dScreenScale& node) override;
    void visit(SGxSound& node) override;
    void visit(SGxSprite& node) override;
    void visitLinkChild(SGxLink& link) override;

    void set(const nstd::string& channel, AbstractAnima* animation)
    {
        mChannel = channel;
        mAnimation = animation;
    }
    AbstractAnima* animation() const { return mAnimation; }

private:
    void attachTo(AbstractAnimator& animator);
    FramerWrapper& framerWrapperOf(SGxSprite& sprite);
    template <class Value, class Link>
    void bindLink(Link& link, const char* channel);

    nstd::string mChannel;
    AbstractAnima* mAnimation;
};

} // namespace Ovek
