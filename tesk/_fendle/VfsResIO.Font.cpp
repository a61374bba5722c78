// Font resources of content files: their keys, and image fonts made by the installed font maker.
#include "tesk/_fendle/VfsResIO.Font.h"

#include "tesk/_fendle/ImageFont.h"
#include "tesk/core/Debug.h"
#include "tesk/core/VfsSerialize.h"

namespace VFS {

namespace {

// Reads a font's keys from a content file and later turns them into a font. Read has to run before
// Load, since it marks system paths and fills in the options that Load tests. Load tries a font
// already known under the id, then refuses system fonts, then follows a reference to another
// resource, and last opens an image font. The result is kept in mFont, which Value hands out only
// when it is set.
constexpr const char* kSystemPrefix = "!sys:";

uint32_t Bit(bool on, uint32_t bit) { return on ? bit : 0u; }

TResFactory<FontRes> sFontFactory("Font");

} // namespace

bool FontRes::Linked() { return true; }

bool FontRes::Read(IOArchive& ar)
{
    BaseRes::Read(ar);
    SerializeNameAttr(ar, "image", tesk::kText, mImage);
    SerializeNameAttr(ar, "tags", tesk::kText, mTags);
    // The keys below are read only for a path with the system prefix; other paths leave mSize and
    // mOptions as they were.
    if (!mPath.StartsWith(kSystemPrefix))
        return true;
    mOptions |= kSystem;
    SerializeAttr(ar, "size", mSize, kDefaultSize);
    mOptions |= Bit(SerializeFlagAttr(ar, "bold", false), kBold) | Bit(SerializeFlagAttr(ar, "italic", false), kItalic) |
                Bit(SerializeFlagAttr(ar, "shadow", false), kShadow) |
                Bit(SerializeFlagAttr(ar, "underline", false), kUnderline) |
                Bit(SerializeFlagAttr(ar, "utf", false), kUtf);
    return true;
}

bool FontRes::Load(const ResScope& scope)
{
    if (mLoaded)
        return mFont != nullptr;
    // Set before the work, so a load that failed is not tried again.
    mLoaded = true;
    if (!mId.empty() && scope.map) {
        if (boost::intrusive_ptr<Fendle::Font> known = AnyToFont(scope.map->get(mId))) {
            mFont = known;
            return true;
        }
    }
    if (mPath.empty())
        return false;
    if (mOptions & kSystem) {
        // System fonts are not supported: a content error, and no font.
        if (mSize > 0)
            TESK_LOG << "Content error: system font " << mPath.c_str() << " is not supported\n";
        return mSize > 0;
    }
    if (IsResRef(mPath)) {
        // Without a resource map a reference can't be resolved and the load fails.
        mFont = scope.map ? AnyToFont(scope.map->get(ResRefId(mPath))) : nullptr;
        return mFont != nullptr;
    }
    return LoadImageFont(scope);
}

bool FontRes::LoadImageFont(const ResScope& scope)
{
    boost::intrusive_ptr<Fendle::ImageFont> font(
        new Fendle::ImageFont(tesk::vfs::Path(scope.folder / mPath), (mOptions & kUtf) != 0));
    // A font that did not load is released here with the local pointer, and mFont stays null.
    if (!font->IsLoaded())
        return false;
    mFont = font;
    // The font stays loaded; its tags are a content error.
    if (!mTags.empty())
        TESK_LOG << "Content error: font tags are not supported: " << mTags << " (" << mPath.c_str() << ")\n";
    return true;
}

} // namespace VFS
