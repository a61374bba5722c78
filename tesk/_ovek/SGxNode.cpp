// Finding nodes by path and binding animations to the animators of node channels.
#include "tesk/_ovek/SGxNode.h"

#include "tesk/_ovek/SGx2dScreenOri.h"
#include "tesk/_ovek/SGx2dScreenScale.h"
#include "tesk/_ovek/CrossfadeFramerWrapper.h"
#include "tesk/_ovek/FrameAnima.h"
#include "tesk/_ovek/SGxAnimaControl.h"
#include "tesk/_ovek/SGxColor.h"
#include "tesk/_ovek/SGxFindVisitor.h"
#include "tesk/_ovek/SGxGroup.h"
#include "tesk/_ovek/SGxName.h"
#include "tesk/_ovek/SGxNodeAnimaHost.h"
#include "tesk/_ovek/SGxNodeFindHelper.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxSound.h"
#include "tesk/_ovek/SGxSprite.h"
#include "tesk/_ovek/SGxUserProps.h"
#include "tesk/_ovek/SGxVisibility.h"
#include "tesk/_ovek/V2toV3wrap.h"
#include "tesk/core/AsciiCase.h"
#include "tesk/core/Debug.h"
#include "tesk/misc/AppProps.h"

#include <cstring>

namespace Ovek {

// Lookup ---------------------------------------------------------------------------------

SGxNode* SGxNode::findNode(nstd::string& path)
{
    // The helper moves a cursor through these characters while path is overwritten with the
    // channel below, so the walk uses a copy.
    const nstd::string cursor = path;
    SGxNodeFindHelper helper(cursor.c_str());
    accept(helper);
    path = helper.channel();
    return helper.node();
}

// Resolves the path to a node, then searches from that node down, itself included, for the first
// SGxUserProps. findNode() overwrites its argument, hence the local string.
SGxUserProps* SGxNode::findUserProps(const nstd::string& path)
{
    nstd::string channel = path;
    SGxNode* node = findNode(channel);
    if (!node)
        return nullptr;
    SGxFindVisitorT<SGxUserProps> finder;
    node->accept(finder);
    return finder.result();
}

// Takes one step off the path when it equals name, ignoring case, together with the slash after
// it. The step must match whole: for the name "Body", "body/Position" leaves "Position", while
// "BodyLeft/Position" fails and leaves the cursor alone.
bool SGxNodeFindHelper::consume(const char* name)
{
    const size_t length = std::strlen(name);
    if (tesk::CompareNoCase(mCursor, std::min(length, std::strlen(mCursor)), name, length) != 0)
        return false;
    // Equality above means the cursor holds at least length characters, so this read stays within
    // the string or on its terminator.
    const char after = mCursor[length];
    if (after != '\0' && after != '/')
        return false;
    mCursor += after == '/' ? length + 1 : length;
    return true;
}

// A link whose channel does not match is passed through with the cursor unchanged, so a path need
// not list every link: "Body/Position" goes past a colour link to the position. A link met with
// the path already used up is the result, whatever its channel.
void SGxNodeFindHelper::visitChannelLink(SGxLink& link, const char* channel)
{
    if (mNode)
        return;
    const char* saved = mCursor;
    consume(channel);
    if (*mCursor == '\0') {
        mNode = &link;
        mChannel = channel;
    } else {
        visitLinkChild(link);
    }
    // Put back so that the next sibling in a group starts from the same place in the path.
    mCursor = saved;
}

// These path names differ from the class names, as "Diffuse" does for SGxColor. SGxNodeAnimaHost
// tests for the same animated channels, so the two sets must change together.
void SGxNodeFindHelper::visit(SGxUserProps& node) { visitChannelLink(node, "UserProps"); }
void SGxNodeFindHelper::visit(SGxAnimaControl& node) { visitChannelLink(node, "AnimaControl"); }
void SGxNodeFindHelper::visit(SGx2dScreenScale& node) { visitChannelLink(node, "Scale"); }
void SGxNodeFindHelper::visit(SGx2dScreenOri& node) { visitChannelLink(node, "Rotation"); }
void SGxNodeFindHelper::visit(SGxPosition& node) { visitChannelLink(node, "Position"); }
void SGxNodeFindHelper::visit(SGxColor& node) { visitChannelLink(node, "Diffuse"); }
void SGxNodeFindHelper::visit(SGxVisibility& node) { visitChannelLink(node, "Visibility"); }

// Unlike a channel link, a name that does not match closes off its subtree, so nested names must
// all be in the path: a position under A and then B is found by "A/B/Position", not by "Position".
void SGxNodeFindHelper::visit(SGxName& node)
{
    if (mNode || *mCursor == '\0')
        return;
    const char* saved = mCursor;
    if (consume(node.name().c_str()))
        visitLinkChild(node);
    mCursor = saved;
}

void SGxNodeFindHelper::visit(SGxGroup& node)
{
    if (mNode)
        return;
    const char* saved = mCursor;
    consume("Group");
    // The "Group" step is optional: without it the children get the cursor as it was. A path that
    // ends here selects the group itself.
    if (*mCursor == '\0') {
        mNode = &node;
        mChannel = "Group";
    } else {
        node.acceptChildren(*this);
    }
    mCursor = saved;
}

// "Sound" and one "/" are consumed; the sound's own channels follow.
void SGxNodeFindHelper::visit(SGxSound& node)
{
    if (mNode)
        return;
    const char* saved = mCursor;
    if (tesk::StartsWithNoCase(mCursor, "Sound")) {
        mCursor += std::strlen("Sound");
        if (*mCursor == '/')
            ++mCursor;
        if (*mCursor == '\0') {
            mNode = &node;
            mChannel = "Sound";
        }
    }
    if (!mNode) {
        // The "Sound" prefix is optional, so "Sound/Volume" and "Volume" both give the channel
        // "Volume".
        for (const char* channel : {"PlayControl", "Volume", "Pan"}) {
            if (tesk::StartsWithNoCase(mCursor, channel)) {
                mNode = &node;
                mChannel = mCursor;
                break;
            }
        }
    }
    mCursor = saved;
}

// "Framer", "Framer.Crossfade" and "PlayControl" reach the sprite with the whole cursor.
void SGxNodeFindHelper::visit(SGxSprite& node)
{
    if (mNode)
        return;
    if (tesk::StartsWithNoCase(mCursor, "Framer") || tesk::StartsWithNoCase(mCursor, "PlayControl")) {
        // The rest of the path is kept as written, so the suffix of "Framer.Crossfade" survives in
        // the channel.
        mNode = &node;
        mChannel = mCursor;
    }
}

void SGxNodeFindHelper::visitLinkChild(SGxLink& link)
{
    if (!mNode)
        SGxSimpleVisitor::visitLinkChild(link);
}

// Binding --------------------------------------------------------------------------------

template <class Value, class Link>
void SGxNodeAnimaHost::bindLink(Link& link, const char* channel)
{
    if (!mAnimation)
        return;
    if (tesk::StartsWithNoCase(mChannel.c_str(), channel)) {
        if (mAnimation->isValueType(typeid(Value))) {
            attachTo(link.animator());
            return;
        }
        TESK_LOG << "Content error: animation value type does not fit channel " << mChannel.c_str() << "\n";
    }
    // Reached for another channel or an unfit value type, so a deeper link of the same channel can
    // still take the animation.
    visitLinkChild(link);
}

void SGxNodeAnimaHost::visit(SGxPosition& node)
{
    if (mAnimation && tesk::StartsWithNoCase(mChannel.c_str(), "Position") &&
        mAnimation->isValueType(typeid(TVector2<float>))) {
        // A 2D animation is wrapped to fit the position's Vector3 animator; the cast relies on the
        // isValueType() test above.
        mAnimation = new V2toV3wrap(static_cast<AnimaOf<TVector2<float>>*>(mAnimation));
        attachTo(node.animator());
        return;
    }
    bindLink<Vector3>(node, "Position");
}

void SGxNodeAnimaHost::visit(SGxColor& node) { bindLink<Color>(node, "Diffuse"); }
void SGxNodeAnimaHost::visit(SGxVisibility& node) { bindLink<float>(node, "Visibility"); }
void SGxNodeAnimaHost::visit(SGx2dScreenOri& node) { bindLink<float>(node, "Rotation"); }
void SGxNodeAnimaHost::visit(SGx2dScreenScale& node) { bindLink<TVector2<float>>(node, "Scale"); }

// A channel other than the three, or a value type that does not fit, leaves the animation
// unbound.
void SGxNodeAnimaHost::visit(SGxSound& node)
{
    if (!mAnimation)
        return;
    const char* channel = mChannel.c_str();
    if (tesk::StartsWithNoCase(channel, "PlayControl")) {
        if (mAnimation->isValueType(typeid(PlayableActionId)))
            attachTo(node.playControl());
    } else if (tesk::StartsWithNoCase(channel, "Volume")) {
        if (mAnimation->isValueType(typeid(float)))
            attachTo(node.volume());
    } else if (tesk::StartsWithNoCase(channel, "Pan")) {
        if (mAnimation->isValueType(typeid(float)))
            attachTo(node.pan());
    }
}

void SGxNodeAnimaHost::visit(SGxSprite& node)
{
    if (!mAnimation)
        return;
    if (tesk::StartsWithNoCase(mChannel.c_str(), "PlayControl")) {
        if (mAnimation->isValueType(typeid(PlayableActionId)))
            attachTo(node.playControl());
        return;
    }
    // Fetched before the type tests because a float animation is turned into frames with the
    // wrapper's frame count; a FrameToFrame animation is attached as it is.
    FramerWrapper& wrapper = framerWrapperOf(node);
    if (mAnimation->isValueType(typeid(float))) {
        mAnimation = new FrameAnima(static_cast<AnimaOf<float>*>(mAnimation), wrapper.frameCount());
        attachTo(wrapper);
    } else if (mAnimation->isValueType(typeid(FrameToFrame))) {
        attachTo(wrapper);
    } else {
        TESK_LOG << "Content error: animation value type does not fit the sprite's framer channel "
                 << mChannel.c_str() << "\n";
    }
}

// The sprite's frame wrapper; any other framer gives way to a new one, which crossfades
// for "Framer.Crossfade" unless crossfading is switched off.
FramerWrapper& SGxNodeAnimaHost::framerWrapperOf(SGxSprite& sprite)
{
    SGxSpriteFramer* current = sprite.drawParams().mFramer;
    // A CrossfadeFramerWrapper passes this cast too, so a wrapper of either kind stays: a later
    // "Framer.Crossfade" binding does not change a plain one.
    if (auto* wrapper = dynamic_cast<FramerWrapper*>(current))
        return *wrapper;
    if (current)
        sprite.detachFramer(current);
    const tesk::AppProps* props = tesk::AppProps::Instance();
    // Without an AppProps instance, or without the property, crossfading stays available.
    const bool disabled = props && props->GetBool("DisableCrossfade", false);
    FramerWrapper* wrapper = nullptr;
    if (tesk::StartsWithNoCase(mChannel.c_str(), "Framer.Crossfade") && !disabled)
        wrapper = new CrossfadeFramerWrapper;
    else
        wrapper = new FramerWrapper;
    sprite.attachFramer(wrapper);
    return *wrapper;
}

// Hands over the animation and clears mAnimation, which the visits test, so the walk binds it at
// most once. Any wrapping has to be done before this call.
void SGxNodeAnimaHost::attachTo(AbstractAnimator& animator)
{
    animator.attach(mAnimation);
    mAnimation = nullptr;
}

void SGxNodeAnimaHost::visitLinkChild(SGxLink& link)
{
    if (mAnimation)
        SGxSimpleVisitor::visitLinkChild(link);
}

} // namespace Ovek
