// GUI prototypes: attributes and child prototypes, inheritance from a base, prototype files.
#include "tesk/_ovek/GuiProto.h"

#include "tesk/core/AsciiCase.h"
#include "tesk/core/Debug.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSerialize.h"

#include <unordered_set>

namespace Ovek::Gui {

namespace {

// Children are appended four places at a time.
constexpr size_t kChildrenStep = 4;

void AppendChild(tesk::vector<ProtoRef>& children, const ProtoRef& child)
{
    if (children.size() == children.capacity())
        children.reserve(children.capacity() + kChildrenStep);
    children.push_back(child);
}

// Whether `target` is `proto` or one of its children at any depth; each prototype is
// walked once, however often it is shared.
bool Reaches(const Proto& proto, const Proto* target, std::unordered_set<const Proto*>& seen)
{
    if (&proto == target)
        return true;
    if (!seen.insert(&proto).second)
        return false;
    for (const ProtoRef& child : proto.mChildren) {
        if (Reaches(*child, target, seen))
            return true;
    }
    return false;
}

void InheritFlag(unsigned& flag, unsigned base)
{
    if (flag == Proto::kNotGiven)
        flag = base;
}

} // namespace

Proto::~Proto() = default;

bool Proto::LoadAttributes(VFS::IOArchive& ar)
{
    VFS::SerializeAttr(ar, "idx", mIndex, -1);
    VFS::ReadNameAttr(ar, "props", tesk::names::kGuiPrototype, mPropsName);
    VFS::TryReadPointAttr(ar, "pos", mPos);
    VFS::TryReadPointAttr(ar, "size", mSize);
    VFS::ReadNameAttr(ar, "text", tesk::kText, mText);
    VFS::ReadNameAttr(ar, "type", tesk::kText, mType);
    VFS::ReadNameAttr(ar, "proto", tesk::names::kGuiPrototype, mProtoName);
    mFinger = VFS::SerializeTriStateAttr(ar, "finger", mFinger);
    mDisable = VFS::SerializeTriStateAttr(ar, "disable", mDisable);
    mVisible = VFS::SerializeTriStateAttr(ar, "visible", mVisible);
    mDrawFrame = VFS::SerializeTriStateAttr(ar, "drawframe", mDrawFrame);
    mFillBack = VFS::SerializeTriStateAttr(ar, "fillback", mFillBack);
    LoadChildren(ar);
    return true;
}

bool Proto::LoadChild(VFS::IOArchive& ar)
{
    if (!ar.isTag("Widget"))
        return Props::LoadChild(ar);
    ProtoRef child(new Proto);
    AppendChild(mChildren, child);
    return child->LoadAttributes(ar);
}

boost::any Proto::Value()
{
    return ProtoRef(this);
}

bool Proto::Bind(const VFS::ResScope& scope)
{
    Props::Bind(scope);
    if (mBindCount > 1)
        return true;
    if (!mProtoName.empty() && scope.map != nullptr) {
        const boost::any value = scope.map->get(mProtoName);
        const ProtoRef* found = boost::any_cast<ProtoRef>(&value);
        ProtoRef base = found != nullptr ? *found : ProtoRef();
        // A prototype naming itself inherits nothing.
        if (base && base.get() != this) {
            base->Bind(scope);
            InheritFrom(*base);
        }
    }
    for (const ProtoRef& child : mChildren)
        child->Bind(scope);
    return true;
}

void Proto::InheritFrom(const Proto& base)
{
    if (!mParent)
        mParent = base.mParent;
    mProperties.Inherit(base.mProperties);
    if (mIndex == -1)
        mIndex = base.mIndex;
    if (mPos.x == -1 && mPos.y == -1)
        mPos = base.mPos;
    if (mSize.x == -1 && mSize.y == -1)
        mSize = base.mSize;
    if (mText.empty())
        mText = base.mText;
    if (mType.empty())
        mType = base.mType;
    InheritFlag(mFinger, base.mFinger);
    InheritFlag(mDisable, base.mDisable);
    InheritFlag(mVisible, base.mVisible);
    InheritFlag(mFillBack, base.mFillBack);
    InheritFlag(mDrawFrame, base.mDrawFrame);
    // Copied first: the base may already hold this prototype's children. A child that holds
    // this prototype (a child naming its enclosing prototype as its base) would make it its
    // own child: a content error, and that child is left out.
    const tesk::vector<ProtoRef> inherited = base.mChildren;
    for (const ProtoRef& child : inherited) {
        std::unordered_set<const Proto*> seen;
        if (Reaches(*child, this, seen)) {
            TESK_LOG << "Content error: GUI prototype \"" << mProtoName.c_str()
                     << "\" holds a widget that encloses it; that widget is left out\n";
            continue;
        }
        AppendChild(mChildren, child);
    }
}

namespace {
bool ReadProtoFile(std::istream& stream, const tesk::vfs::Path& path, ProtoRef& target, VFS::ResMap* owner,
                   bool* malformed, tesk::NameUses& names, std::shared_ptr<VFS::ResSection>& section);
} // namespace

bool LoadProtoFile(std::istream& stream, const tesk::vfs::Path& path, ProtoRef& target, VFS::ResMap* owner,
                   bool* malformed)
{
    // The prototypes and property sets the file names are looked up once it is bound, among
    // its own resources and its owner's.
    tesk::NameUses names;
    std::shared_ptr<VFS::ResSection> section;
    const bool bound = ReadProtoFile(stream, path, target, owner, malformed, names, section);
    tesk::NameResolver resolver;
    resolver.Define(tesk::names::kGuiPrototype, [&section](const tesk::NameUse& use, std::string& where) {
        if (!section)
            return tesk::NameFound::kUnsound;
        where = "among the file's resources and the resource manifest";
        return section->declares(nstd::string(use.name.c_str())) ? tesk::NameFound::kFound : tesk::NameFound::kMissing;
    });
    resolver.Resolve(names);
    return bound;
}

namespace {

bool ReadProtoFile(std::istream& stream, const tesk::vfs::Path& path, ProtoRef& target, VFS::ResMap* owner,
                   bool* malformed, tesk::NameUses& names, std::shared_ptr<VFS::ResSection>& section)
{
    tesk::CollectNames collect(names);
    VFS::LoaderXml ar(stream, path);
    if (malformed)
        *malformed = ar.Told();
    bool loaded = false;
    // The resources when present, then the widget; any other element before it is told when the
    // file's element is left.
    if (ar.enterSection("Widget")) {
        for (;;) {
            const bool entered = ar.enterNextSection();
            if (entered && !section && ar.isTag("Resources")) {
                section = std::make_shared<VFS::ResSection>(owner);
                section->Load(ar, nullptr);
            } else if (entered && ar.isTag("Widget")) {
                if (!target)
                    target = new Proto;
                target->LoadAttributes(ar);
                loaded = true;
            }
            ar.leaveSection();
            if (!entered || loaded)
                break;
        }
    }
    ar.leaveSection();
    if (!loaded)
        return false;
    if (!section)
        section = std::make_shared<VFS::ResSection>(owner);
    target->mSection = section;
    return target->Bind(VFS::ResScope{section.get(), path.Folder()});
}

} // namespace

} // namespace Ovek::Gui
