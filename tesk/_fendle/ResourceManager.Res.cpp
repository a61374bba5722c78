// Parsing, loading and unloading of the built-in resource kinds.
#include "tesk/_fendle/ResourceManager.Res.h"
#include "tesk/core/TeskCommon.h"

#include "tesk/_fendle/Image.h"
#include "tesk/_fendle/ImageFont.h"
#include "tesk/_fendle/PakInterface.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/_fendle/XMLParser.h"
#include "tesk/core/AsciiCase.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/Debug.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/FileSystem.h"
#include "tesk/core/MP.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"

#include <algorithm>
#include <cstdlib>

namespace Fendle {

namespace {

bool SameText(const nstd::string& a, const char* b) { return tesk::CompareNoCase(a, nstd::string(b)) == 0; }

// A descriptor that opens tells its own fault, with its line and column.
bool FileOpens(const tesk::vfs::Path& path)
{
    PakFile* file = PakFOpen(path, "r");
    if (file == nullptr)
        return false;
    PakFClose(file);
    return true;
}

constexpr uint32_t kFileFlags = tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries;

std::string NoFile(const nstd::string& path) { return "(no file " + tesk::ReportedPath(path.c_str()) + ")"; }

// Whether a picture of that path is in the game's files: as written, or with one of the image
// loader's extensions.
bool ImageFileThere(const nstd::string& path)
{
    for (const char* extension : {"", ".jpg", ".png", ".ogv"})
        if (tesk::vfs::Resolve(tesk::vfs::Path(path + extension), kFileFlags))
            return true;
    return false;
}

// An image's draw modes, 1 to 5 in this order (any other word is told and draws as 0), and
// its colour operation.
constexpr tesk::Words kDrawModes{"draw mode", "add, addinvsrc, mul, mulinvsrc, mulinvdst", tesk::Words::kAnyCase};
constexpr tesk::Words kColorOps{"colour operation", "add", tesk::Words::kAnyCase};
// An image's animations, 0 to 3 in this order.
constexpr tesk::Words kImageAnims{"image animation", "none, once, pingpong, loop", tesk::Words::kAnyCase};

int DrawModeOf(const nstd::string& blend)
{
    static constexpr const char* kModes[] = {kDrawModes("add"), kDrawModes("addinvsrc"), kDrawModes("mul"),
                                             kDrawModes("mulinvsrc"), kDrawModes("mulinvdst")};
    for (int i = 0; i < 5; ++i)
        if (SameText(blend, kModes[i]))
            return i + 1;
    return 0;
}

// The colour operation "add" adds the texture colour (bit 3 of the draw mode).
constexpr int kColorOpAdd = 8;

int AnimOf(const nstd::string& anim)
{
    static constexpr const char* kAnims[] = {kImageAnims("none"), kImageAnims("once"), kImageAnims("pingpong"),
                                             kImageAnims("loop")};
    for (int i = 0; i < 4; ++i)
        if (SameText(anim, kAnims[i]))
            return i;
    return -1;
}

int IntAttr(const ResourceManager::ParseContext& context, const char* name, int fallback)
{
    const nstd::string* value = context.Numbers(name, true);
    // A number beyond the int range (or none) gives the fallback.
    return value ? ParseIntOr(*value, fallback) : fallback;
}

// Every backslash + letter becomes a line feed, lower-case letter first.
void ReplaceNewlines(nstd::string& value)
{
    for (const char* escape : {"\\n", "\\N"}) {
        for (size_t at = value.find(escape); at != nstd::string::npos; at = value.find(escape, at + 1))
            value.Replace(at, 2, "\n", 1);
    }
}

} // namespace

// ---- Ref ----

// An id no entry has was told when the manifest was read; one that leads back to itself, or
// to an entry of another kind, is told as it is.
bool ResourceManager::BaseRes::FailRef(LoadContext& context, const char* text)
{
    const nstd::string id = IsRefPath(mGiven) ? RefIdOf(mGiven) : mGiven;
    if (!context.manager->Declares(id.str()))
        return FailMissing(context, kResourceRef, kResourceRef.where);
    return context.Fail(nstd::string(text) + mPath);
}

bool ResourceManager::RefRes::Load(LoadContext& context)
{
    ResourceManager* manager = context.manager;
    mTarget = mPath.empty() ? nullptr : manager->FindRes(mPath, kAny);
    // A Ref that names itself, or a ring of Refs, would load forever.
    if (!mTarget || mTarget == this || mTarget->mKind == kRef)
        return mTarget = nullptr, FailRef(context, "Ref resource not found: ");
    if (!mTarget->mLoaded)
        LoadReferred(mTarget, context);
    mLoaded = mTarget->mLoaded;
    return true;
}

const tesk::NameKind* ResourceManager::RefRes::PathKind() const { return &kResourceRef; }

void ResourceManager::RefRes::Unload()
{
    mLoaded = false;
    mTarget = nullptr;
}

// ---- Image ----

ResourceManager::ImageRes::~ImageRes() = default;

bool ResourceManager::ImageRes::Parse(ParseContext& context)
{
    if (!BaseRes::Parse(context))
        return false;
    const nstd::string alpha = context.AttrText("alphaimage", tesk::names::kFile);
    mAlphaPath = alpha.empty() || context.basePath.empty() ? alpha : tesk::vfs::Path(context.basePath / alpha).Text();
    mWantAlpha = context.Has("alphaimage", tesk::names::kFile) || !context.Has("noalpha");
    mGrayscale = context.Has("grayscale");
    m4444 = context.Has("a4r4g4b4");
    m8888 = context.Has("a8r8g8b8");
    mMinSubdivide = context.Has("minsubdivide");
    mRows = IntAttr(context, "rows", 1);
    mCols = IntAttr(context, "cols", 1);
    mDrawMode = DrawModeOf(context.Has("blend", kDrawModes.Kind()) ? context.Word("blend", kDrawModes) : context.Word("drawmode", kDrawModes));
    if (SameText(context.Word("colorop", kColorOps), kColorOps("add")))
        mDrawMode |= kColorOpAdd;
    // Another word is told with the manifest's line, and the image is not animated.
    mAnim = context.Has("anim", kImageAnims.Kind()) ? std::max(AnimOf(context.Word("anim", kImageAnims)), 0) : 0;
    const int delay = mAnim != 0 ? IntAttr(context, "framedelay", 0) : 0;
    if (delay > 0)
        mFrameDelay = delay;
    return true;
}

bool ResourceManager::ImageRes::Load(LoadContext& context)
{
    if (IsRefPath(mPath)) {
        mImage = context.manager->GetImage(RefIdOf(mPath));
        if (!mImage)
            return FailRef(context, "Ref image not found: ");
    } else {
        const int flags = (mWantAlpha ? 1 : 0) | (mGrayscale ? int(Image::kGrayscale) : 0);
        mImage = Image::GetImage(mPath, nullptr, flags, mAlphaPath);
        if (!mImage && !ImageFileThere(mPath))
            return FailMissing(context, tesk::names::kImageFile,
                               "(no file " + tesk::ReportedPath(mPath.c_str()) + ", nor with .jpg, .png or .ogv)");
        if (!mImage)
            return context.Fail(nstd::string("Failed to load image: ") + mPath);
        ApplyTo(*mImage);
    }
    mLoaded = true;
    return true;
}

void ResourceManager::ImageRes::ApplyTo(Image& image) const
{
    image.SetDrawMode(mDrawMode);
    uint32_t flags = image.GetFlags();
    flags |= m4444 ? uint32_t(Image::kWant16Bit) : 0u;
    flags |= m8888 ? uint32_t(Image::kWant32Bit) : 0u;
    flags |= mMinSubdivide ? uint32_t(Image::kMinSubdivide) : 0u;
    image.SetFlags(flags);
    image.SetCels(mRows, mCols);
    if (mAnim == 0)
        return;
    const Image::AnimInfo info{mAnim, mFrameDelay};
    if (image.GetAnim())
        image.GetAnim()->SetInfo(info);
    else
        image.SetAnim(Image::Anim::Create(info).get());
}

void ResourceManager::ImageRes::Unload()
{
    mImage = nullptr;
    mLoaded = false;
}

boost::any ResourceManager::ImageRes::Value() { return mImage; }

const tesk::NameKind* ResourceManager::ImageRes::PathKind() const { return &tesk::names::kImageFile; }

// ---- Font ----

bool ResourceManager::FontRes::Parse(ParseContext& context)
{
    if (!BaseRes::Parse(context))
        return false;
    mUtf = context.Has("utf");
    mImage = context.AttrText("image", tesk::names::kFile);
    if (mPath.StartsWith("!sys:")) {
        mPath = mPath.SubString(5);
        mSystem = true;
        mSize = IntAttr(context, "size", 0);
        if (mSize < 1)
            return context.Fail("SysFont needs point size");
        mBold = context.Has("bold");
        mItalic = context.Has("italic");
        mShadow = context.Has("shadow");
        mUnderline = context.Has("underline");
    }
    static const char* const kMetricNames[] = {"line_spacing", "char_spacing", "vert_padding", "vert_offset"};
    for (int i = 0; i < 4; ++i)
        mMetrics[i] = IntAttr(context, kMetricNames[i], kNoMetric);
    return true;
}

bool ResourceManager::FontRes::Load(LoadContext& context)
{
    // System fonts and fonts drawn from a single picture are declared but never made.
    if (mSystem || !mImage.empty())
        return false;
    if (IsRefPath(mPath)) {
        Font* source = context.manager->GetFont(RefIdOf(mPath));
        if (!source)
            return FailRef(context, "Ref font not found: ");
        mFont = source->Clone();
    } else {
        boost::intrusive_ptr<ImageFont> font(new ImageFont(tesk::vfs::Path(mPath), mUtf));
        if (!font->IsLoaded()) {
            if (!FileOpens(tesk::vfs::Path(mPath)))
                return FailMissing(context, tesk::names::kFile, NoFile(mPath));
            return context.FailTold(nstd::string("Failed to load font: ") + mPath);
        }
        mFont = font;
    }
    int* const fields[4] = {&mFont->mLineSpacing, &mFont->mCharSpacing, &mFont->mVertPadding, &mFont->mVertOffset};
    for (int i = 0; i < 4; ++i)
        if (mMetrics[i] != kNoMetric)
            *fields[i] = mMetrics[i];
    mLoaded = true;
    return true;
}

void ResourceManager::FontRes::Unload()
{
    mFont = nullptr;
    mLoaded = false;
}

boost::any ResourceManager::FontRes::Value() { return mFont.get(); }

const tesk::NameKind* ResourceManager::FontRes::PathKind() const
{
    return mImage.empty() ? &tesk::names::kFile : nullptr;
}

// ---- String ----

bool ResourceManager::StringRes::Parse(ParseContext& context)
{
    if (!BaseRes::Parse(context))
        return false;
    mValue = context.AttrText("value", tesk::kText);
    const nstd::string defines = context.AttrText("defines", tesk::kText);
    if (defines.find('n') != nstd::string::npos || defines.find('N') != nstd::string::npos)
        ReplaceNewlines(mValue);
    return true;
}

// ---- StringTable ----

bool ResourceManager::StringTableRes::Load(LoadContext& context)
{
    if (IsRefPath(mPath)) {
        auto* source = static_cast<StringTableRes*>(context.manager->FindRes(RefIdOf(mPath), kStringTable));
        if (source && !source->mTable && !LoadReferred(source, context))
            return false;
        if (!source || !source->mTable)
            return FailRef(context, "String Table Ref not found: ");
        mTable = source->mTable;
    } else {
        XMLParser parser;
        if (!parser.OpenFile(tesk::vfs::Path(mPath))) {
            // One too small to hold a document has been told by the parser.
            if (parser.GetCurrentLineNum() > 0)
                return context.FailTold(nstd::string("String Table file not found: ") + mPath);
            return FailMissing(context, tesk::names::kFile, NoFile(mPath));
        }
        mTable = new StringTable();
        // The texts read before a fault are kept; the file's fault has been told.
        if (!mTable->Load(parser))
            TESK_LOG << "String table " << mPath << " read in part" << Declaration(*this) << '\n';
    }
    mLoaded = true;
    return true;
}

const tesk::NameKind* ResourceManager::StringTableRes::PathKind() const { return &tesk::names::kFile; }

void ResourceManager::StringTableRes::Unload()
{
    mTable = nullptr;
    mLoaded = false;
}

// ---- PSystem ----

ResourceManager::PSystemRes::~PSystemRes() { PSystemRes::Unload(); }

bool ResourceManager::PSystemRes::Parse(ParseContext& context)
{
    mImageId = context.AttrText("imageid", tesk::names::kImage);
    return BaseRes::Parse(context);
}

bool ResourceManager::PSystemRes::Load(LoadContext& context)
{
    PSystemMaker* maker = GetPSystemMaker();
    if (IsRefPath(mPath)) {
        auto* source = static_cast<PSystemRes*>(context.manager->FindRes(RefIdOf(mPath), kPSystem));
        if (source && !source->mLoaded && !LoadReferred(source, context))
            return false;
        if (!source || !source->mLoaded)
            return FailRef(context, "Particle System Ref System not found: ");
        mDefinition = maker && source->mDefinition ? maker->Copy(source->mDefinition, mImageId, *context.manager)
                                                   : nullptr;
        mLoaded = true;
        return true;
    }
    LoadFile(context);
    mLoaded = true;
    return true;
}

// Failures are recorded and the entry counts as loaded all the same, so the group load
// stops at its next step with the first of them. A file that is not XML is no such failure:
// its reader has told the file, line and column, and the entry goes on with the defaults.
bool ResourceManager::PSystemRes::LoadFile(LoadContext& context)
{
    const tesk::vfs::Path file(mPath + ".xml");
    PSystemMaker* maker = GetPSystemMaker();
    if (maker) {
        // The maker opens the file, once.
        nstd::string error;
        mDefinition = maker->Build(file.Text(), mImageId, *context.manager, error);
        if (!error.empty() && !tesk::vfs::Resolve(file, kFileFlags))
            return FailMissing(context, tesk::names::kParticleSystem, NoFile(file.Text()));
        if (!error.empty())
            return context.Fail(error + mPath);
        if (!mDefinition)
            return context.Fail(nstd::string("Particle System load failed : ") + mPath);
        return true;
    }
    std::shared_ptr<std::istream> stream = tesk::vfs::Open(file, tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries);
    if (!stream || !*stream)
        return FailMissing(context, tesk::names::kParticleSystem, NoFile(file.Text()));
    VFS::LoaderXml loader(*stream, file);
    // Only its root is looked at without a maker: the particle reader reads the rest.
    loader.TellUntaken(false);
    if (loader.HasError()) {
        TESK_LOG << "Particle System file xml parsing error: " << mPath << Declaration(*this) << '\n';
        return true;
    }
    if (!loader.enterSection("ParticleSystem")) {
        loader.leaveSection();
        return context.Fail(nstd::string("Particle System load failed : ") + mPath);
    }
    loader.leaveSection();
    return true;
}

const tesk::NameKind* ResourceManager::PSystemRes::PathKind() const { return &tesk::names::kParticleSystem; }

void ResourceManager::PSystemRes::Unload()
{
    if (mDefinition && GetPSystemMaker())
        GetPSystemMaker()->Free(mDefinition);
    mDefinition = nullptr;
    mLoaded = false;
}

} // namespace Fendle
