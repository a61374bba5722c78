// The entry types of the resource manager's built-in kinds.
#pragma once

#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Image.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/core/GCRefable.h"

#include <boost/intrusive_ptr.hpp>

namespace Fendle {

// Holds the entry types for references, images, fonts, strings, string tables and particle
// systems. Parse copies manifest attributes into plain fields, Load makes an image, font, table or
// definition from them, and Unload drops that product. For images, fonts, tables and particle
// systems, a path starting with "!ref:" makes Load take its product from another entry of the same
// kind, found through the manager.
class ResourceManager::RefRes : public BaseRes {
public:
    RefRes() : BaseRes(kRef) {}
    bool Load(LoadContext& context) override;
    void Unload() override;
    const tesk::NameKind* PathKind() const override;
    // Not owned. Load sets it and Unload clears it; FindRes follows it, so until the Ref is loaded
    // a lookup for any other kind ends in null.
    BaseRes* mTarget = nullptr;
};

// An entry with a "!ref:" path shares the other entry's image untouched: ApplyTo runs only for an
// image fetched by file path, so a referring entry's own cels, draw mode and animation have no
// effect.
class ResourceManager::ImageRes : public BaseRes {
public:
    ImageRes() : BaseRes(kImage) {}
    ~ImageRes() override;
    bool Parse(ParseContext& context) override;
    bool Load(LoadContext& context) override;
    void Unload() override;
    boost::any Value() override;
    const tesk::NameKind* PathKind() const override;

    nstd::string mAlphaPath;
    // An "alphaimage" attribute keeps this true even when "noalpha" is given too.
    bool mWantAlpha = true;
    bool mGrayscale = false;
    bool m4444 = false;
    bool m8888 = false;
    bool mMinSubdivide = false;
    int mRows = 1;
    int mCols = 1;
    // 0 to 5 from the blend word, with 8 or-ed in for the "add" colour operation: "mul" with "add"
    // gives 3 | 8 = 11.
    int mDrawMode = 0;
    int mAnim = 0;
    // Stays -1 unless the image is animated and "framedelay" is above 0.
    int mFrameDelay = -1;
    boost::intrusive_ptr<Image> mImage;

private:
    void ApplyTo(Image& image) const;
};

class ResourceManager::FontRes : public BaseRes {
public:
    FontRes() : BaseRes(kFont) {}
    bool Parse(ParseContext& context) override;
    bool Load(LoadContext& context) override;
    void Unload() override;
    boost::any Value() override;
    // A font drawn from a single picture never reads its path.
    const tesk::NameKind* PathKind() const override;

    // For a "!ref:" path this is a clone, so the metrics set on it leave the source entry's font
    // alone.
    boost::intrusive_ptr<Font> mFont;
    bool mUtf = false;
    bool mSystem = false;
    nstd::string mImage;
    int mSize = 0;
    bool mBold = false;
    bool mItalic = false;
    bool mShadow = false;
    bool mUnderline = false;
    // Line spacing, character spacing, vertical padding, vertical offset.
    int mMetrics[4] = {kNoMetric, kNoMetric, kNoMetric, kNoMetric};
};

class ResourceManager::StringRes : public BaseRes {
public:
    StringRes() : BaseRes(kString) {}
    bool Parse(ParseContext& context) override;
    bool Load(LoadContext& context) override { return true; }
    void Unload() override { mValue = nstd::string(); }
    nstd::string mValue;
};

class ResourceManager::StringTableRes : public BaseRes {
public:
    StringTableRes() : BaseRes(kStringTable) {}
    bool Load(LoadContext& context) override;
    void Unload() override;
    const tesk::NameKind* PathKind() const override;
    // A referring entry holds the same table object as its source, which lives until the last
    // holder lets go.
    boost::intrusive_ptr<StringTable> mTable;
};

class ResourceManager::PSystemRes : public BaseRes {
public:
    PSystemRes() : BaseRes(kPSystem) {}
    ~PSystemRes() override;
    bool Parse(ParseContext& context) override;
    bool Load(LoadContext& context) override;
    void Unload() override;
    const tesk::NameKind* PathKind() const override;
    nstd::string mImageId;
    // Owned by this entry and freed through the maker in Unload. A "!ref:" entry gets its own copy
    // from the maker, so two entries don't free the same definition.
    void* mDefinition = nullptr;

private:
    bool LoadFile(LoadContext& context);
};

// "!ref:" + id in a path names another entry.
inline constexpr const char* kRefPrefix = "!ref:";
// Must equal the length of kRefPrefix, as RefIdOf cuts that many characters: "!ref:ABC" gives
// "ABC".
inline constexpr size_t kRefPrefixLength = 5;
inline bool IsRefPath(const nstd::string& path) { return path.StartsWith(kRefPrefix); }
inline nstd::string RefIdOf(const nstd::string& path) { return path.SubString(kRefPrefixLength); }

} // namespace Fendle
