// Scene files: the node elements and what each of them builds.
#include "tesk/_ovek/SGxNodeIO.h"

#include "tesk/_fendle/Image.h"
#include "tesk/_fendle/VfsResIO.h"
#include "tesk/_ovek/SGxAnimaControl.h"
#include "tesk/_ovek/SGxBVs.h"
#include "tesk/_ovek/ParticleFiles.h"
#include "tesk/_ovek/SGxEllipse.h"
#include "tesk/_ovek/SGxNodeLoadingContext.h"
#include "tesk/_ovek/SGxPSys.h"
#include "tesk/_ovek/SGxRect.h"
#include "tesk/_ovek/SGxSimpleVisitor.h"
#include "tesk/_ovek/SGxSound.h"
#include "tesk/_ovek/SGxSprite.h"
#include "tesk/_ovek/SGxText.h"
#include "tesk/_ovek/SGxUserProps.h"
#include "tesk/core/AsciiCase.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/Debug.h"
#include "tesk/core/MP.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSectionScope.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/sound/VfsResIO.Sound.h"

#include <cstring>
#include <string>

namespace VFS {

namespace {

using Ovek::SGxNodePtr;

// Text alignment: the flags start centred horizontally; "l", "r", "t", "b" set their bit and
// "c" clears the centring. Only the first letters of the word count.
constexpr int kAlignCentred = 16;
constexpr int kAlignDefault = 5;
constexpr int kAlignLetters = 11;
// Points per quarter of an ellipse are capped: four times the count must stay an int, and
// no outline needs more than this.
constexpr int kMaxEllipsePointsPerQuarter = 1024;

// Whether a node already in the tree encloses one of the groups or links being built:
// using it inside them would make the tree a cycle.
class OpenNodeFinder : public Ovek::SGxSimpleVisitor {
public:
    explicit OpenNodeFinder(const SGxNodeLoadingContext& state) : mState(state) {}

    using SGxSimpleVisitor::visit;
    void visit(Ovek::SGxGroup& group) override
    {
        for (Ovek::SGxVecGroup* open : mState.groups)
            mFound = mFound || static_cast<Ovek::SGxGroup*>(open) == &group;
        if (!mFound)
            group.acceptChildren(*this);
    }
    void visitLinkChild(Ovek::SGxLink& link) override
    {
        for (Ovek::SGxLink* open : mState.openLinks)
            mFound = mFound || open == &link;
        if (!mFound)
            SGxSimpleVisitor::visitLinkChild(link);
    }
    bool found() const { return mFound; }

private:
    const SGxNodeLoadingContext& mState;
    bool mFound = false;
};

boost::intrusive_ptr<Ovek::SGxBVs> ReadShapes(IOArchive& ar)
{
    boost::intrusive_ptr<Ovek::SGxBVs> shapes(new Ovek::SGxBVs);
    shapes->shapes().load(ar);
    return shapes;
}

// Walks the element's children: each "BVs" makes the shapes (the last one counts), every
// other child goes to other(), which returns false to end the walk.
template <class Other>
void ReadChildren(IOArchive& ar, boost::intrusive_ptr<Ovek::SGxBVs>& shapes, Other other)
{
    for (;;) {
        SectionScope child(ar, nullptr);
        if (!child.EnterNext())
            return;
        if (ar.isTag("BVs"))
            shapes = ReadShapes(ar);
        else if (!other())
            return;
    }
}

// Puts the shapes link (when there is one) over node and under the innermost attribute link;
// returns the element's result.
SGxNodePtr InsertShapes(const SGxNodePtr& result, Ovek::SGxLink* innermost, Ovek::SGxNode* node,
                        Ovek::SGxBVs* shapes)
{
    if (!shapes)
        return result;
    shapes->setChild(node);
    if (!innermost)
        return shapes;
    innermost->setChild(shapes);
    return result;
}

// "cash.get": a slot outside the cache, or a node that encloses the element, is a content
// error and gives nothing.
SGxNodePtr CachedNode(IOArchive& ar, SGxNodeLoadingContext& state)
{
    int slot = -1;
    SerializeAttr(ar, "cash.get", slot, -1);
    if (slot < 0)
        return nullptr;
    if (slot >= SGxNodeLoadingContext::kCacheSlots) {
        TESK_LOG << "Content error: node cache slot " << slot << " in " << ar.Folder().c_str() << " does not exist\n";
        return nullptr;
    }
    SGxNodePtr node = state.cache[slot];
    if (!node)
        return nullptr;
    OpenNodeFinder finder(state);
    node->accept(finder);
    if (finder.found()) {
        TESK_LOG << "Content error: node cache slot " << slot << " in " << ar.Folder().c_str()
                 << " holds a node that encloses its use\n";
        return nullptr;
    }
    return node;
}

SGxNodePtr ReadGroup(IOArchive& ar, SGxNodeLoadingContext& state)
{
    boost::intrusive_ptr<Ovek::SGxVecGroup> group(new Ovek::SGxVecGroup);
    state.groups.push_back(group.get());
    Ovek::SGxLink* innermost = nullptr;
    const SGxNodePtr result = LoadNodeAttribs(ar, group.get(), state, &innermost, kDeferAnima);
    boost::intrusive_ptr<Ovek::SGxBVs> shapes;
    // A child that makes no node (one of no node kind is told when it is left) is passed by.
    ReadChildren(ar, shapes, [&] {
        if (const SGxNodePtr node = ReadNodeElement(ar, state))
            group->addChild(node.get());
        return true;
    });
    state.groups.pop_back();
    return InsertShapes(result, innermost, group.get(), shapes.get());
}

// No node of its own: the attributes stack over the cached node or the first child element.
SGxNodePtr ReadNode(IOArchive& ar, SGxNodeLoadingContext& state)
{
    SGxNodePtr content = CachedNode(ar, state);
    Ovek::SGxLink* innermost = nullptr;
    const SGxNodePtr result = LoadNodeAttribs(ar, content.get(), state, &innermost, kDeferAnima);
    boost::intrusive_ptr<Ovek::SGxBVs> shapes;
    // The links above the content may already sit in the cache: a child must not use them.
    if (innermost)
        state.openLinks.push_back(innermost);
    ReadChildren(ar, shapes, [&] {
        if (content)
            return false;
        content = ReadNodeElement(ar, state);
        return true;
    });
    if (innermost)
        state.openLinks.pop_back();
    Ovek::SGxNode* below = content.get();
    if (shapes) {
        shapes->setChild(below);
        below = shapes.get();
    }
    if (!innermost)
        return below;
    innermost->setChild(below);
    return result;
}

// "slot": each leading "../" moves one group out from the innermost enclosing group; the
// container is bound there once the tree stands.
SGxNodePtr ReadAnimaCtrl(IOArchive& ar, SGxNodeLoadingContext& state)
{
    Ovek::AnimaContainerPtr container;
    nstd::string path;
    ReadNameAttr(ar, "path", tesk::names::kAnimation, path, ar.Folder().c_str());
    if (!path.empty() && Ovek::LoadAnimaContainerFile(ar, path, container) &&
        EnterAttribOf(ar, "activated", tesk::kNumber) && container->control)
        container->control->refresh();
    boost::intrusive_ptr<Ovek::SGxAnimaControl> holder;
    nstd::string slot;
    // The node is looked up once the tree stands (RunDeferredBindings notes a slot that finds
    // none).
    ReadNameAttr(ar, "slot", tesk::names::kSceneNode, slot);
    if (!slot.empty()) {
        const char* rest = slot.c_str();
        size_t up = 0;
        while (std::strncmp(rest, "../", 3) == 0) {
            rest += 3;
            ++up;
        }
        if (up < state.groups.size()) {
            Ovek::SGxVecGroup* group = state.groups[state.groups.size() - 1 - up];
            holder = new Ovek::SGxAnimaControl(static_cast<Ovek::SGxNode*>(nullptr), nullptr);
            state.deferred.push_back({nstd::string(rest), container, holder, group, false, ar.Line()});
        } else if (state.unboundSlots.size() < SGxNodeLoadingContext::kDeferredRoom) {
            state.unboundSlots.push_back(ar.Line());
        }
    }
    return LoadNodeAttribs(ar, holder.get(), state, nullptr, 0);
}

SGxNodePtr ReadUserProps(IOArchive& ar, SGxNodeLoadingContext& state)
{
    boost::intrusive_ptr<Ovek::SGxUserProps> props(new Ovek::SGxUserProps);
    props->properties().Load(ar);
    return LoadNodeAttribs(ar, props.get(), state, nullptr, 0);
}

// A resource of the kind with the path and id attributes, each only when not empty.
ResRef NewResource(IOArchive& ar, const char* kind, const char* pathKey, const tesk::NameKind& pathKind,
                   const char* idKey, const tesk::NameKind& idKind)
{
    ResRef resource = ResFactory::Create(kind);
    if (!resource)
        return nullptr;
    nstd::string text;
    if (ReadNameAttr(ar, pathKey, pathKind, text, ar.Folder().c_str()) && !text.empty())
        resource->mPath = text;
    text = nstd::string();
    // With a file to fall back on, the id is only sought first.
    if (ReadNameAttr(ar, idKey, resource->mPath.empty() ? idKind : tesk::kText, text) && !text.empty())
        resource->mId = text;
    resource->mNamedIn = ar.File();
    resource->mLine = ar.Line();
    return resource;
}

// The resource's object after loading it from the file's folder through the reader's map.
boost::any LoadResource(const ResRef& resource, IOArchive& ar, SGxNodeLoadingContext& state)
{
    boost::any value;
    if (!resource)
        return value;
    resource->Load(ResScope{state.resources, ar.Folder()});
    resource->Value(value);
    return value;
}

SGxNodePtr ReadSprite(IOArchive& ar, SGxNodeLoadingContext& state)
{
    boost::intrusive_ptr<Ovek::SGxSprite> sprite(new Ovek::SGxSprite(nullptr));
    const ResRef image = NewResource(ar, "Image", "image_path", tesk::names::kImageFile, "image.id", tesk::names::kImage);
    Ovek::SGxLink* innermost = nullptr;
    const SGxNodePtr result = LoadNodeAttribs(ar, sprite.get(), state, &innermost, kDeferAnima);
    boost::intrusive_ptr<Ovek::SGxBVs> shapes;
    ReadChildren(ar, shapes, [&] {
        if (ar.isTag("Image") && image)
            image->Read(ar);
        return true;
    });
    // An id the resources do not declare, with no file to fall back on, is told once the scene
    // is read; the sprite shows nothing.
    sprite->setImage(AnyToImage(LoadResource(image, ar, state)).get());
    return InsertShapes(result, innermost, sprite.get(), shapes.get());
}

int ReadAlign(IOArchive& ar)
{
    if (!EnterAttribOf(ar, "align", tesk::kText))
        return kAlignDefault;
    char letters[kAlignLetters + 1] = {};
    WordSpan word{letters, kAlignLetters, 0};
    SerializeWord(ar.values(), word);
    int flags = kAlignCentred;
    for (int i = 0; i < word.length && letters[i] != '\0'; ++i) {
        switch (tesk::FoldAsciiCase(letters[i])) {
        case 'l': flags |= 1; break;
        case 'r': flags |= 2; break;
        case 't': flags |= 4; break;
        case 'b': flags |= 8; break;
        case 'c': flags &= ~kAlignCentred; break;
        default: break;
        }
    }
    return flags;
}

// Like a shape's, the element's "color" reaches the text once, through the colour link the
// common attributes make above it; the text itself stays white. So "90 50 30" draws brown
// ink and not its square, and an animation of that link alone sets the colour.
SGxNodePtr ReadText(IOArchive& ar, SGxNodeLoadingContext& state)
{
    const int flags = ReadAlign(ar);
    int maxWidth = -1;
    SerializeAttr(ar, "maxwidth", maxWidth, -1);
    nstd::string text;
    if (!ReadNameAttr(ar, "text", tesk::kText, text)) {
        EnterTagOf(ar, nullptr, tesk::kText);
        SerializeValue(ar.values(), text);
    }
    boost::intrusive_ptr<Ovek::SGxText> node(new Ovek::SGxText(text, flags));
    node->setWrapWidth(maxWidth);
    return LoadNodeAttribs(ar, node.get(), state, nullptr, 0);
}

int PointsPerQuarter(const IOArchive& ar, float value)
{
    if (!(value > 0))
        return 0;
    if (value < kMaxEllipsePointsPerQuarter + 1)
        return static_cast<int>(value);
    TellRoomMet(ar, "an ellipse of more than " + std::to_string(kMaxEllipsePointsPerQuarter) +
                        " points a quarter; it is drawn with " + std::to_string(kMaxEllipsePointsPerQuarter));
    return kMaxEllipsePointsPerQuarter;
}

// "rect" makes a filled rectangle, "elli" an outlined ellipse; with both, the ellipse.
// The element's "color" reaches the shape once, through the colour link that the common
// attributes make above it: the shape itself is white, so a fill of 128 grey comes out 128
// and not 64, and an animation of that link alone sets the colour.
SGxNodePtr ReadPrimitive(IOArchive& ar, SGxNodeLoadingContext& state)
{
    const uint32_t color = Ovek::kOpaqueWhite.ToPacked();
    SGxNodePtr node;
    if (EnterAttribOf(ar, "elli", tesk::kNumber)) {
        float values[3] = {};
        ar.values().ioFloat(values, 3);
        node = new Ovek::SGxEllipse(TVector2<float>(values[0], values[1]), PointsPerQuarter(ar, values[2]), color, 0);
    } else if (EnterAttribOf(ar, "rect", tesk::kNumber)) {
        Fendle::TRect<int> rect;
        SerializeIntQuad(ar.values(), rect.mX, rect.mY, rect.mWidth, rect.mHeight);
        node = new Ovek::SGxRect(rect, color, 0, 0);
    }
    return LoadNodeAttribs(ar, node.get(), state, nullptr, 0);
}

SGxNodePtr ReadSoundSource(IOArchive& ar, SGxNodeLoadingContext& state)
{
    boost::intrusive_ptr<Ovek::SGxSound> sound(new Ovek::SGxSound);
    const ResRef resource = NewResource(ar, "Sound", "path", tesk::kText, "id", tesk::kText);
    sound->setLoop(SerializeFlagAttr(ar, "looped", false));
    for (;;) {
        SectionScope child(ar, nullptr);
        if (!child.EnterNext())
            break;
        if (ar.isTag("Sound") && resource)
            resource->Read(ar);
    }
    sound->setSound(SoundRes::GetSound(LoadResource(resource, ar, state)).get());
    return LoadNodeAttribs(ar, sound.get(), state, nullptr, 0);
}

// The effect of the description file beside the scene, its emitter sized by "bounds"; only
// a first child "BVs" is looked at.
SGxNodePtr ReadPSystem(IOArchive& ar, SGxNodeLoadingContext& state)
{
    nstd::string path;
    ReadNameAttr(ar, "path", tesk::names::kParticleSystem, path, ar.Folder().c_str());
    tesk::vfs::Path file;
    bool readOk = false;
    if (!tesk::vfs::ContainedJoin(ar.Folder(), path + ".xml", file))
        file = tesk::vfs::Path();
    auto definition = Ovek::BuildDefinitionFromFile(file, nstd::string(), ResScope{state.resources, ar.Folder()}, readOk);
    // A file that is not there is told once the scene is read, as a name that names nothing; a
    // damaged one has been told by its reader. The node shows the defaults either way.
    if (!readOk && !path.empty() && tesk::vfs::Resolve(file, tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries))
        TESK_LOG << "Content error: particle system " << path.c_str() << " in " << ar.Folder().c_str() << " does not read\n";
    Ovek::emitter_shape* shape = definition->emitter.shape.get();
    TVector2<float> bounds = shape->get_centre();
    if (EnterAttribOf(ar, "bounds", tesk::kNumber) && SerializeFloatPair(ar.values(), bounds.x, bounds.y))
        shape->resize(bounds);
    boost::intrusive_ptr<Ovek::SGxPSys> node(new Ovek::SGxPSys(*definition, Vector3()));
    Ovek::SGxLink* innermost = nullptr;
    const SGxNodePtr result = LoadNodeAttribs(ar, node.get(), state, &innermost, 0);
    boost::intrusive_ptr<Ovek::SGxBVs> shapes;
    // Its shapes wherever they stand among its children; any other child is told when it is left.
    ReadChildren(ar, shapes, [] { return true; });
    return InsertShapes(result, innermost, node.get(), shapes.get());
}

using ElementReader = SGxNodePtr (*)(IOArchive&, SGxNodeLoadingContext&);

struct ElementKind
{
    const char* name;
    ElementReader read;
};

constexpr ElementKind kElements[] = {
    {"Group", ReadGroup},         {"Node", ReadNode},       {"AnimaCtrl", ReadAnimaCtrl},
    {"UserProps", ReadUserProps}, {"XSprite", ReadSprite},  {"Text", ReadText},
    {"Primitive", ReadPrimitive}, {"SoundSource", ReadSoundSource}, {"PSystem", ReadPSystem},
};

} // namespace

SGxNodePtr ReadNodeElement(IOArchive& ar, SGxNodeLoadingContext& state)
{
    const Vector3 reached = state.position;
    SGxNodePtr node;
    for (const ElementKind& kind : kElements) {
        if (ar.isTag(kind.name)) {
            node = kind.read(ar, state);
            break;
        }
    }
    state.position = reached;
    return node;
}

} // namespace VFS
