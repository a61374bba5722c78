// Animation containers: reading them from files and binding them to scene channels.
#include "tesk/_ovek/AnimaContainer.h"

#include "tesk/_ovek/AnimaFactory.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxNodeAnimaHost.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSectionScope.h"
#include "tesk/core/VfsSerialize.h"

namespace Ovek {

namespace {

// Type names are words of at most this many characters.
constexpr int kTypeNameLength = 32;

// Animations listed inside "Anima.Control" belong to the control only; nothing binds them.
void ReadControlAnimas(VFS::IOArchive& ar, AnimaControl* control)
{
    VFS::SectionScope animas(ar, "Animas");
    for (;;) {
        VFS::SectionScope anima(ar, "Anima");
        if (!anima.IsEntered())
            return;
        boost::intrusive_ptr<AbstractAnima> animation;
        ReadAnima(ar, animation, control);
        if (animation)
            animation->setControl(control);
    }
}

// The control comes first: looking for "Anima.Control" passes over every child before it.
void ReadControl(VFS::IOArchive& ar, AnimaContainer& container)
{
    VFS::SectionScope scope(ar, "Anima.Control");
    if (!container.control)
        container.control = new AnimaControl(0, 0, AnimaClamp_Const, AnimaClamp_Const);
    container.control->serialize(ar);
    ReadControlAnimas(ar, container.control.get());
}

// An animation that does not read is left out, and the ones after it are read.
bool ReadEntries(VFS::IOArchive& ar, AnimaContainer& container)
{
    VFS::SectionScope animas(ar, "Animas");
    bool allRead = true;
    for (;;) {
        VFS::SectionScope anima(ar, "Anima");
        if (!anima.IsEntered())
            return allRead;
        nstd::string slot;
        // A node of the scene the container is bound to, or a channel of the last one: told
        // where the container is bound when it reaches none.
        VFS::ReadLoadedNameAttr(ar, "slot", tesk::names::kAnimationSlot, slot);
        const int line = ar.Line();
        if (container.file.empty())
            container.file = ar.File().c_str();
        boost::intrusive_ptr<AbstractAnima> animation;
        if (!ReadAnima(ar, animation, container.control.get())) {
            allRead = false;
            continue;
        }
        animation->setControl(container.control.get());
        if (container.entries.size() == container.entries.capacity())
            container.entries.reserve(container.entries.size() + 2);
        container.entries.push_back({slot, animation, line});
    }
}

bool IsDotPrefixed(const char* path) { return path[0] == '.' && (path[1] == '/' || path[1] == '\\'); }

} // namespace

bool ReadAnima(VFS::IOArchive& ar, boost::intrusive_ptr<AbstractAnima>& out, AnimaControl* control)
{
    ar.enterSection("Anima.Control");
    ar.leaveSection();
    char typeName[kTypeNameLength + 1] = {};
    VFS::WordSpan word{typeName, kTypeNameLength, 0};
    VFS::EnterTagOf(ar, "TypeId", kAnimaTypes.Kind());
    VFS::SerializeWord(ar.values(), word);
    typeName[word.length] = '\0';
    out = AnimaFactory(typeName);
    if (!out) {
        tesk::CheckWord(kAnimaTypes, typeName, ar.File().c_str(), ar.Line());
        // The type told, what the animation holds is read by no type: not told again.
        ar.PassOverChildren(nullptr);
        return false;
    }
    if (!out->ownRange().serialize(ar) || !out->load(ar))
        return false;
    out->setControl(control);
    return true;
}

bool LoadAnimaContainer(VFS::IOArchive& ar, AnimaContainerPtr& holder)
{
    if (!ar.isLoading())
        return false;
    if (!holder)
        holder = std::make_shared<AnimaContainer>();
    ReadControl(ar, *holder);
    return ReadEntries(ar, *holder);
}

boost::intrusive_ptr<AnimaControl> AnimaContainer::bind(const AnimaContainer& container, SGxNode* root)
{
    SGxNodeAnimaHost host(nstd::string(), nullptr);
    SGxNode* last = nullptr;
    const auto tellUnbound = [&container](const Entry& entry) {
        if (!container.file.empty() && entry.line > 0)
            tesk::ReportNamesNothing(container.file.c_str(), entry.line, tesk::names::kAnimationSlot.word,
                                     entry.path.c_str(), tesk::names::kAnimationSlot.where);
    };
    for (const Entry& entry : container.entries) {
        const char* path = entry.path.c_str();
        nstd::string channel;
        if (IsDotPrefixed(path)) {
            channel = path + 2;
        } else if (last) {
            host.set(entry.path, entry.animation.get());
            last->accept(host);
            if (host.animation() != nullptr)
                tellUnbound(entry);
            continue;
        } else {
            channel = entry.path;
        }
        last = root ? root->findNode(channel) : nullptr;
        if (last) {
            host.set(channel, entry.animation.get());
            last->accept(host);
        }
        if (!last || host.animation() != nullptr)
            tellUnbound(entry);
    }
    return container.control;
}

} // namespace Ovek

bool LoadAnimaContainerRef(VFS::IOArchive& ar, Ovek::AnimaContainerPtr& holder, const char* name)
{
    VFS::SectionScope outer(ar, name);
    if (!outer.IsEntered())
        return false;
    // The first child of that name; the resources of a container file are not read, and any
    // other element before it is told when the file's element is left.
    VFS::SectionScope child(ar, nullptr);
    for (child.EnterNext(); child.IsEntered(); child.Next()) {
        if (ar.isTag("Resources"))
            ar.PassOverChildren(nullptr);
        else if (ar.isTag(name))
            return VFS::SerializeAnimaContainer(ar, holder);
    }
    return false;
}

namespace VFS {

bool SerializeAnimaContainer(IOArchive& ar, Ovek::AnimaContainerPtr& holder)
{
    return Ovek::LoadAnimaContainer(ar, holder);
}

} // namespace VFS
