// VFS::FontRes: a font named in a content file; image fonts only, system fonts are refused.
#pragma once

#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/VfsResIO.h"

#include <cstdint>

namespace VFS {

class FontRes : public BaseRes {
public:
    enum Option : uint32_t {
        kSystem = 0x1,
        kBold = 0x2,
        kItalic = 0x4,
        kUnderline = 0x8,
        kShadow = 0x10,
        kUtf = 0x20,
    };
    static constexpr int kDefaultSize = 14;

    bool Read(IOArchive& ar) override;
    bool Load(const ResScope& scope) override;
    void Value(boost::any& out) override
    {
        if (mFont)
            out = mFont;
    }
    static bool Linked();

    nstd::string mImage;
    nstd::string mTags;
    int mSize = kDefaultSize;
    uint32_t mOptions = 0;
    boost::intrusive_ptr<Fendle::Font> mFont;

private:
    bool LoadImageFont(const ResScope& scope);
};

} // namespace VFS
