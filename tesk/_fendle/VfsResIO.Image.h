// VFS::ImageRes: a picture named in a content file, with its draw mode, cels and animation.
#pragma once

#include "tesk/_fendle/Image.h"
#include "tesk/_fendle/VfsResIO.h"

#include <cstdint>

namespace VFS {

// Holds the settings of one picture resource together with the image they lead to. A resource
// section makes it through the factory chain, fills it with Read, calls Load when its id is asked
// for and it is not loaded yet, then takes the counted pointer from Value.
class ImageRes : public BaseRes {
public:
    enum Option : uint32_t {
        kAlpha = 0x1,
        kPalette = 0x2,
        k4444 = 0x4,
        k8888 = 0x8,
        kGrayscale = 0x10,
        kMinSubdivide = 0x20,
    };
    static constexpr uint8_t kDefaultFrameDelay = 100;

    bool Read(IOArchive& ar) override;
    bool Load(const ResScope& scope) override;
    void Value(boost::any& out) override
    {
        // Without an image `out` stays as it came in.
        if (mImage)
            out = mImage;
    }
    static bool Linked();

    nstd::string mAlphaPath;
    uint32_t mAlphaColor = 0xFFFFFF;
    uint8_t mDrawMode = 0;
    uint32_t mOptions = kAlpha | kPalette;
    uint16_t mRows = 1;
    uint16_t mCols = 1;
    uint8_t mAnim = 0;
    uint8_t mFrameDelay = kDefaultFrameDelay;
    boost::intrusive_ptr<Fendle::Image> mImage;

private:
    bool LoadFile(const ResScope& scope);
    void ApplyTo(Fendle::Image& image) const;
};

} // namespace VFS
