// Scene files: the entry points, the common node attributes, deferred animation bindings and
// the animation container files that scenes name.
#include "tesk/_ovek/SGxNodeIO.h"

#include "tesk/_fendle/VfsResIO.h"
#include "tesk/_fendle/VfsResSection.h"
#include "tesk/_ovek/AutoplayAnima.h"
#include "tesk/_ovek/SGx2dScreenOri.h"
#include "tesk/_ovek/SGx2dScreenScale.h"
#include "tesk/_ovek/SGxAnimaControl.h"
#include "tesk/_ovek/SGxColor.h"
#include "tesk/_ovek/SGxFont.h"
#include "tesk/_ovek/SGxName.h"
#include "tesk/_ovek/SGxNodeLoadingContext.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxProps.h"
#include "tesk/_ovek/SGxVisibility.h"
#include "tesk/_fendle/Font.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/ContentNames.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/Debug.h"
#include "tesk/core/MP.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSectionScope.h"
#include "tesk/core/VfsSerialize.h"

#include <mutex>
#include <set>
#include <string>

namespace VFS {

namespace {

// The links of one element, stacked from the inside out.
struct LinkStack
{
    Ovek::SGxNodePtr top;
    Ovek::SGxLink* innermost = nullptr;

    void push(Ovek::SGxLink* link)
    {
        top = link;
        if (!innermost)
            innermost = link;
    }
};

// Four ints red, green, blue, alpha; channels not written stay white.
Ovek::Color ReadColorValue(IOArchive& ar)
{
    int channels[4] = {255, 255, 255, 255};
    ar.values().ioInt(channels, 4);
    return Ovek::Color(channels[0], channels[1], channels[2], channels[3]);
}

Vector3 ReadTriple(IOArchive& ar, const Vector3& preset)
{
    Vector3 value = preset;
    SerializeFloatTriple(ar.values(), value.x, value.y, value.z);
    return value;
}

float ReadFloat(IOArchive& ar, float preset)
{
    float value = preset;
    SerializeValue(ar.values(), value);
    return value;
}

void PushFont(IOArchive& ar, SGxNodeLoadingContext& state, LinkStack& links)
{
    nstd::string id;
    if (!ReadNameAttr(ar, "font.id", tesk::names::kFont, id))
        return;
    // An id the resources do not declare is told once the scene is read; the text draws in the
    // font around it.
    boost::intrusive_ptr<Fendle::Font> font;
    if (state.resources)
        font = AnyToFont(state.resources->get(id));
    links.push(new Ovek::SGxFont(font.get(), links.top.get()));
}

void PushTransforms(IOArchive& ar, LinkStack& links)
{
    if (EnterAttribOf(ar, "color", tesk::kNumber))
        links.push(new Ovek::SGxColor(ReadColorValue(ar), links.top.get()));
    if (EnterAttribOf(ar, "rot", tesk::kNumber)) {
        TVector2<float> cosSin;
        cosSin.SetFromAngle(ReadFloat(ar, 0));
        links.push(new Ovek::SGx2dScreenOri(cosSin, links.top.get()));
    }
    if (EnterAttribOf(ar, "scale", tesk::kNumber)) {
        TVector2<float> scale(1, 1);
        SerializeFloatPair(ar.values(), scale.x, scale.y);
        links.push(new Ovek::SGx2dScreenScale(scale, links.top.get()));
    }
}

// "global_pos" is where the node ends up; "pos" and "screen_pos" add to what the enclosing
// elements reached.
void PushPosition(IOArchive& ar, SGxNodeLoadingContext& state, LinkStack& links)
{
    const bool global = EnterAttribOf(ar, "global_pos", tesk::kNumber);
    if (!global && !EnterAttribOf(ar, "pos", tesk::kNumber) && !EnterAttribOf(ar, "screen_pos", tesk::kNumber))
        return;
    Vector3 value = ReadTriple(ar, Vector3(0, 0, 0));
    Vector3& reached = state.position;
    if (global) {
        const Vector3 target = value;
        value = Vector3(target.x - reached.x, target.y - reached.y, target.z - reached.z);
        reached = target;
    } else {
        reached = Vector3(reached.x + value.x, reached.y + value.y, reached.z + value.z);
    }
    links.push(new Ovek::SGxPosition(value, links.top.get()));
}

// The node starts playing d seconds after the scene starts being drawn: a control over
// [-d, 0] drives the play channel of what the element has built so far.
void PushAutoplay(IOArchive& ar, LinkStack& links)
{
    if (!EnterAttribOf(ar, "autoplay", tesk::kNumber))
        return;
    const float delay = ReadFloat(ar, 0);
    boost::intrusive_ptr<Ovek::AnimaControl> control(
        new Ovek::AnimaControl(-delay, 0, Ovek::AnimaClamp_None, Ovek::AnimaClamp_None));
    boost::intrusive_ptr<Ovek::AbstractAnima> animation(new Ovek::AutoplayAnima);
    animation->setControl(control.get());
    control->play();
    Ovek::AnimaContainer container;
    container.control = control;
    container.entries.push_back({nstd::string("./PlayControl"), animation});
    Ovek::AnimaContainer::bind(container, links.top.get());
    links.push(new Ovek::SGxAnimaControl(control.get(), links.top.get()));
}

void PushAnima(IOArchive& ar, SGxNodeLoadingContext& state, LinkStack& links, int flags)
{
    nstd::string path;
    if (!ReadNameAttr(ar, "anima", tesk::names::kAnimation, path, ar.Folder().c_str()))
        return;
    Ovek::AnimaContainerPtr container;
    if (path.empty() || !Ovek::LoadAnimaContainerFile(ar, path, container))
        return;
    Ovek::SGxNodePtr target = links.top;
    if (flags & kDeferAnima) {
        boost::intrusive_ptr<Ovek::SGxAnimaControl> holder(new Ovek::SGxAnimaControl(target.get(), nullptr));
        // A "Node" whose content comes later has nothing built yet: its content will hang
        // below the holder, so the binding starts there.
        if (!target)
            target = holder;
        state.deferred.push_back({nstd::string(), container, holder, target, true});
        links.push(holder.get());
        return;
    }
    boost::intrusive_ptr<Ovek::AnimaControl> control = Ovek::AnimaContainer::bind(*container, target.get());
    if (!control)
        return;
    links.push(new Ovek::SGxAnimaControl(control.get(), target.get()));
    control->play();
}

void PushNaming(IOArchive& ar, LinkStack& links)
{
    if (EnterAttribOf(ar, "reject.pos", tesk::kNumber)) {
        const Vector3 factors = ReadTriple(ar, Vector3(1, 1, 1));
        if (!(factors == Vector3(1, 1, 1)))
            links.push(new Ovek::SGxProps(Ovek::SGxProps::kScaleTranslation, factors, links.top.get()));
    }
    nstd::string name;
    if (ReadNameAttr(ar, "name", tesk::kText, name)) {
        links.push(new Ovek::SGxName(name, links.top.get()));
    }
}

void StoreInCache(IOArchive& ar, SGxNodeLoadingContext& state, const Ovek::SGxNodePtr& node)
{
    int slot = -1;
    SerializeAttr(ar, "cash.set", slot, -1);
    if (slot < 0)
        return;
    if (slot >= SGxNodeLoadingContext::kCacheSlots) {
        TESK_LOG << "Content error: node cache slot " << slot << " in " << ar.Folder().c_str()
                 << " does not exist (0 to " << SGxNodeLoadingContext::kCacheSlots - 1 << ")\n";
        return;
    }
    state.cache[slot] = node;
}

} // namespace

// From the last queued to the first; a binding that finds nothing is dropped.
void RunDeferredBindings(SGxNodeLoadingContext& state)
{
    while (!state.deferred.empty()) {
        SGxNodeLoadingContext::Deferred entry = state.deferred.back();
        state.deferred.pop_back();
        if (!entry.container || !entry.target)
            continue;
        nstd::string path = entry.path;
        Ovek::SGxNode* node = entry.target->findNode(path);
        if (!node) {
            if (entry.line > 0 && state.unboundSlots.size() < SGxNodeLoadingContext::kDeferredRoom)
                state.unboundSlots.push_back(entry.line);
            continue;
        }
        boost::intrusive_ptr<Ovek::AnimaControl> control = Ovek::AnimaContainer::bind(*entry.container, node);
        if (!control)
            continue;
        entry.holder->setControl(control.get());
        if (entry.play)
            control->play();
    }
}

Ovek::SGxNodePtr LoadNodeAttribs(IOArchive& ar, Ovek::SGxNode* node, SGxNodeLoadingContext& state,
                                 Ovek::SGxLink** innermost, int flags)
{
    LinkStack links{node};
    PushFont(ar, state, links);
    PushTransforms(ar, links);
    PushPosition(ar, state, links);
    if (EnterAttribOf(ar, "vis", tesk::kNumber))
        links.push(new Ovek::SGxVisibility(ReadFloat(ar, 1), links.top.get()));
    PushAutoplay(ar, links);
    PushAnima(ar, state, links, flags);
    PushNaming(ar, links);
    StoreInCache(ar, state, links.top);
    if (innermost)
        *innermost = links.innermost;
    return links.top;
}

} // namespace VFS

namespace Ovek {

namespace {

// Read, package entries allowed.
constexpr uint32_t kContentOpenFlags = tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries;

// The "Resources" section must be there; the nodes resolve their ids through the reader's
// map, so the section only lives while the tree is built.
bool ReadResources(VFS::IOArchive& ar, VFS::ResMap* map)
{
    VFS::SectionScope scope(ar, "Resources");
    if (!scope.IsEntered())
        return false;
    VFS::ResSection section(map);
    if (!section.Load(ar, nullptr))
        TESK_LOG << "Content error: unknown or unreadable resource in the scene in " << ar.Folder().c_str() << '\n';
    return true;
}

} // namespace

namespace {

bool ReadSceneGraph(VFS::LoaderXml& ar, SGxNodePtr& holder, VFS::SGxNodeLoadingContext& state, VFS::ResMap* map)
{
    VFS::SectionScope root(ar, "SceneGraph");
    if (!root.IsEntered() || !ReadResources(ar, map))
        return false;
    SGxNodePtr top;
    {
        VFS::SectionScope element(ar, nullptr);
        if (element.EnterNext())
            top = VFS::ReadNodeElement(ar, state);
    }
    if (!top)
        return false;
    holder = top;
    VFS::RunDeferredBindings(state);
    return true;
}

// The scene files told to name what names nothing; bounded, since content names files without
// end (past the bound a pointer into such a file is told as missing).
constexpr size_t kMostUnsoundScenes = 4096;
std::mutex gUnsoundLock;
std::set<std::string>& UnsoundScenes()
{
    static std::set<std::string>* scenes = new std::set<std::string>();
    return *scenes;
}

void NoteSceneUnsound(const char* file)
{
    std::lock_guard<std::mutex> lock(gUnsoundLock);
    if (UnsoundScenes().size() < kMostUnsoundScenes)
        UnsoundScenes().insert(file);
}

// An id is found when the scene's resources (the map it was read with) declare it.
tesk::NameFound DeclaredIn(VFS::ResMap* map, const tesk::NameUse& use)
{
    if (map == nullptr)
        return tesk::NameFound::kUnsound;
    return map->declares(nstd::string(use.name.c_str())) ? tesk::NameFound::kFound : tesk::NameFound::kMissing;
}

} // namespace

bool LoadSceneGraph(VFS::LoaderXml& ar, SGxNodePtr& holder, VFS::ResMap* map)
{
    // The names the scene gives are looked up once its tree stands: ids among its resources,
    // the nodes its animation slots name; the rest by the engine's lookups.
    tesk::NameUses names;
    VFS::SGxNodeLoadingContext state(map);
    bool loaded = false;
    {
        tesk::CollectNames collect(names);
        loaded = ReadSceneGraph(ar, holder, state, map);
    }
    tesk::NameResolver resolver;
    resolver.Define(tesk::names::kImage, [map](const tesk::NameUse& use, std::string&) { return DeclaredIn(map, use); });
    resolver.Define(tesk::names::kFont, [map](const tesk::NameUse& use, std::string&) { return DeclaredIn(map, use); });
    resolver.Define(tesk::names::kSceneNode, [&state](const tesk::NameUse& use, std::string&) {
        for (int line : state.unboundSlots)
            if (line == use.line)
                return tesk::NameFound::kMissing;
        return tesk::NameFound::kFound;
    });
    if (resolver.Resolve(names) > 0)
        NoteSceneUnsound(ar.File().c_str());
    return loaded;
}

bool SceneToldUnsound(const char* file)
{
    std::lock_guard<std::mutex> lock(gUnsoundLock);
    return UnsoundScenes().count(file) != 0;
}

void LoadSGxFile(SGxNodePtr& holder, const tesk::vfs::Path& path, VFS::ResMap* map)
{
    if (holder)
        return;
    std::shared_ptr<std::istream> stream = tesk::vfs::Open(path, kContentOpenFlags);
    if (!stream)
        return;
    VFS::LoaderXml ar(*stream, path);
    // A file that is not XML has been told by its reader; one that is, but holds no scene,
    // is told here.
    if (!LoadSceneGraph(ar, holder, map) && !ar.Told())
        tesk::ReportContentError(
            tesk::ContentErrorIn(path.c_str(), "no scene (a SceneGraph element, its Resources, then a node element)")
                .c_str());
}

bool LoadAnimaContainerFile(VFS::IOArchive& ar, const nstd::string& path, AnimaContainerPtr& holder)
{
    // A scene names its animation files as names of the kind tesk::names::kAnimation: one
    // that is not there, or that leaves the data folder, is told once the scene is read; the
    // scene goes on without the animation.
    tesk::vfs::Path full;
    if (!tesk::vfs::ContainedJoin(ar.Folder(), path + ".xml", full))
        return holder != nullptr;
    std::shared_ptr<std::istream> stream = tesk::vfs::Open(full, kContentOpenFlags);
    if (!stream)
        return holder != nullptr;
    // Its own names are not the scene's.
    tesk::NameUses own;
    tesk::CollectNames collect(own);
    VFS::LoaderXml reader(*stream, full);
    // One that does not parse has been told by its reader.
    if (!LoadAnimaContainerRef(reader, holder, "Anima.Container") && !holder && !reader.Told())
        tesk::ReportContentError(
            tesk::ContentErrorIn(full.c_str(), "no animation container (an Anima.Container element)").c_str());
    tesk::NameResolver().Resolve(own);
    return holder != nullptr;
}

} // namespace Ovek
