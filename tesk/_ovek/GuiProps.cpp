// GUI property sets: reading typed property elements, the parent chain, binding to a file.
#include "tesk/_ovek/GuiProps.h"

#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Image.h"
#include "tesk/_ovek/GuiProto.h"
#include "tesk/_ovek/GuiRes.h"
#include "tesk/_ovek/VfsResIO.Gui.h"
#include "tesk/core/AsciiCase.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/Debug.h"
#include "tesk/core/PathUtils.h"
#include "tesk/core/TRect.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/VfsSerialize.h"

namespace Ovek::Gui {

namespace {

// Longest parent chain a lookup follows; content can name sets in a ring.
constexpr int kMaxParentDepth = 64;
// Channel value of the default colour (white, opaque).
constexpr int kFullChannel = 255;
// A key that names a path ends in this (letter case ignored).
constexpr const char* kPathSuffix = "path";
constexpr size_t kPathSuffixLength = 4;

// The value channel of "val" when present, else of the element's own text.
bool EnterValue(VFS::IOArchive& ar, const tesk::NameKind& kind)
{
    return VFS::EnterAttribOf(ar, "val", kind) || VFS::EnterTagOf(ar, nullptr, kind);
}

bool IsPathKey(const nstd::string& key)
{
    return key.size() >= kPathSuffixLength &&
           tesk::EqualsNoCase(key.c_str() + key.size() - kPathSuffixLength, kPathSuffix);
}

// The path joined to the folder; a trailing separator stays. Empty when the path would
// leave the folder.
nstd::string AbsolutePath(const tesk::vfs::Path& folder, const nstd::string& path)
{
    tesk::vfs::Path joined;
    if (!tesk::vfs::ContainedJoin(folder, tesk::StripTrailingSlash(path), joined)) {
        TESK_LOG << "GUI path refused: " << path << '\n';
        return nstd::string();
    }
    nstd::string text = joined.Text();
    if (tesk::IsPathSeparator(path.back()))
        text.PushBack('\\');
    return text;
}

} // namespace

Props::Props()
{
    // Refers to the registrations of the GUI kinds, so that a program using property sets
    // has the "Gui.Widget" manifest section and the "Widget" and "Props" resources.
    static const bool linked = Res::Linked() && VFS::GuiProtoRes::Linked();
    (void)linked;
}

Props::~Props() = default;

void Props::LoadChildren(VFS::IOArchive& ar)
{
    // Every enterNextSection, found or not, is matched by one leaveSection.
    while (ar.enterNextSection()) {
        LoadChild(ar);
        ar.leaveSection();
    }
    ar.leaveSection();
}

bool Props::Load(VFS::IOArchive& ar)
{
    VFS::ReadNameAttr(ar, "props", tesk::names::kGuiPrototype, mPropsName);
    LoadChildren(ar);
    return true;
}

bool Props::LoadChild(VFS::IOArchive& ar)
{
    const char* tag = ar.tagName();
    nstd::string key;
    if (VFS::ReadNameAttr(ar, "key", tesk::kText, key))
        key += nstd::string(".");
    key += nstd::string(tag);

    if (ar.isTag("Flags")) {
        unsigned flags = 0;
        if (!EnterValue(ar, tesk::kNumber) || !VFS::SerializeValue(ar.values(), flags))
            return false;
        mProperties[key] = flags;
    } else if (ar.isTag("Color")) {
        Fendle::TRect<int> quad(kFullChannel, kFullChannel, kFullChannel, kFullChannel);
        if (EnterValue(ar, tesk::kNumber))
            VFS::ReadIntQuad(ar, quad);
        mProperties[key] = Color(quad.mX, quad.mY, quad.mWidth, quad.mHeight);
    } else if (ar.isTag("Path") || ar.isTag("Text")) {
        nstd::string text;
        // A path or a text the scripts read: theirs to check.
        if (EnterValue(ar, tesk::kText))
            VFS::SerializeValue(ar.values(), text);
        mProperties[key] = text;
    } else if (VFS::ResRef resource = VFS::ResFactory::Create(tag)) {
        ar.TakeSection();
        if (!resource->Read(ar))
            return false;
        mProperties[key] = resource;
    } else {
        return false;
    }
    return true;
}

bool Props::Bind(const VFS::ResScope& scope)
{
    if (++mBindCount > 1)
        return true;
    if (!mPropsName.empty() && !mParent && scope.map != nullptr) {
        mParent = AnyToProps(scope.map->get(mPropsName));
        if (mParent)
            mParent->Bind(scope);
    }
    BindProperties(scope);
    return true;
}

void Props::BindProperties(const VFS::ResScope& scope)
{
    for (const AnyProperties::Entry* entry = mProperties.First(); entry; entry = mProperties.Next(entry)) {
        auto& value = const_cast<boost::any&>(entry->value);
        if (auto* resource = boost::any_cast<VFS::ResRef>(&value)) {
            if (*resource && !(*resource)->IsLoaded())
                (*resource)->Load(scope);
        } else if (auto* text = boost::any_cast<nstd::string>(&value)) {
            if (!text->empty() && IsPathKey(entry->key))
                *text = AbsolutePath(scope.folder, *text);
        }
    }
}

const boost::any* Props::Find(const char* key) const
{
    const Props* props = this;
    for (int depth = 0; props != nullptr && depth < kMaxParentDepth; ++depth) {
        if (const AnyProperties::Entry* entry = props->mProperties.Find(key))
            return &entry->value;
        props = props->mParent.get();
    }
    return nullptr;
}

bool Props::FindColor(const char* key, Color& out) const
{
    const boost::any* value = Find(key);
    const Color* color = value != nullptr ? boost::any_cast<Color>(value) : nullptr;
    if (color != nullptr)
        out = *color;
    return color != nullptr;
}

bool Props::FindUnsigned(const char* key, unsigned& out) const
{
    const boost::any* value = Find(key);
    const unsigned* flags = value != nullptr ? boost::any_cast<unsigned>(value) : nullptr;
    if (flags != nullptr)
        out = *flags;
    return flags != nullptr;
}

bool Props::FindString(const char* key, nstd::string& out) const
{
    const boost::any* value = Find(key);
    const nstd::string* text = value != nullptr ? boost::any_cast<nstd::string>(value) : nullptr;
    if (text != nullptr)
        out = *text;
    return text != nullptr;
}

namespace {

boost::any ResourceValue(const boost::any* value)
{
    boost::any out;
    const VFS::ResRef* resource = value != nullptr ? boost::any_cast<VFS::ResRef>(value) : nullptr;
    if (resource != nullptr && *resource)
        (*resource)->Value(out);
    return out;
}

} // namespace

boost::intrusive_ptr<Fendle::Image> Props::FindImage(const char* key) const
{
    return VFS::AnyToImage(ResourceValue(Find(key)));
}

boost::intrusive_ptr<Fendle::Font> Props::FindFont(const char* key) const
{
    return VFS::AnyToFont(ResourceValue(Find(key)));
}

boost::intrusive_ptr<Props> AnyToProps(const boost::any& value)
{
    if (auto* props = boost::any_cast<boost::intrusive_ptr<Props>>(&value))
        return *props;
    if (auto* proto = boost::any_cast<boost::intrusive_ptr<Proto>>(&value))
        return *proto;
    return nullptr;
}

} // namespace Ovek::Gui
