// ImageLib: opens picture files for images (probing extensions, alpha companions) and the pixel helpers its decoders share.
#pragma once

#include "tesk/_fendle/Image.h"
#include "tesk/core/nstd_string.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

struct PakFile;

namespace ImageLib {

using StreamRef = boost::intrusive_ptr<Fendle::Image::Stream>;

// Open flags: bit 8 asks for alpha; bits 9-10 choose what a decoder delivers.
constexpr int kOpenWantAlpha = 0x100;
constexpr int kOpenAlphaOnly = 0x200;
constexpr int kOpenColourOnly = 0x400;
constexpr int kOpenColourAlpha = 0x600;
constexpr int kOpenModeMask = 0x600;
// The path names a file of the host (a picture in the application-data folder).
constexpr int kOpenHostFile = 0x1000;

// What a decoder delivers.
enum DecodeMode : int { kModeAlphaOnly = 0, kModeColourOnly = 1, kModeColourAlpha = 2 };

// Limits on what a file may declare, checked before anything is allocated for it. The
// renderer tiles large pictures, so a side may exceed the texture size many times over.
constexpr int kMaxImageSide = 16384;
constexpr uint64_t kMaxImagePixels = 64ull * 1024 * 1024;
// Compressed files are kept whole in memory while their image lives.
constexpr uint64_t kMaxFileBytes = 256ull * 1024 * 1024;
// GetInfo's byte size of a decoder stream: the compressed bytes plus this.
constexpr uint32_t kStreamOverheadBytes = 36;

bool LoadImage(Fendle::Image* image, const nstd::string& path, bool wantAlpha, const nstd::string& alphaPath);
// The stream of a picture, with its alpha companion (path + "_") when alpha is wanted; an
// alpha path of "!" turns the companion search off. An absolute path inside the
// application-data folder (a player's photos) is read from the host as it stands; every
// other path is one of the game's data.
StreamRef OpenStreams(const nstd::string& path, int flags, const nstd::string& alphaPath);
// extension empty: ".jpg", ".png" and ".ogv" are probed in that order, and the first file
// that opens decides.
StreamRef OpenByExtension(const nstd::string& basePath, const nstd::string& extension, int flags);

StreamRef OpenPNG(PakFile* file, int flags, const char* pathText);
StreamRef OpenJPG(PakFile* file, int flags, const char* pathText);

// Both halves of a picture: the colour stream writes first, the companion's grey values
// then become the alpha.
class StreamsPair : public Fendle::Image::Stream {
public:
    StreamsPair(StreamRef colour, StreamRef alpha);
    Fendle::Image::StreamInfo GetInfo(Fendle::Image* image) override;
    bool ReadPixels(Fendle::Image* image, void* destination, int flags) override;
    bool DecodesOnRead() const override { return mColour->DecodesOnRead() && mAlpha->DecodesOnRead(); }

    Fendle::Image::Stream* Colour() const { return mColour.get(); }
    Fendle::Image::Stream* Alpha() const { return mAlpha.get(); }

private:
    StreamRef mColour;
    StreamRef mAlpha;
};

// Helpers of the decoders.

DecodeMode ModeOfOpenFlags(int flags);
// The format a decoder reports: alpha only 4; else 2 with colour or 1 without, plus the
// alpha bit when the mode carries alpha.
int StreamFormat(DecodeMode mode, bool hasColour);
// Formats a decoder can write: 1, 2, 4, 5 and 6.
bool IsDecodableFormat(int format);
// False (with a log line) when the declared size is empty or beyond the limits.
bool CheckDeclaredSize(uint64_t width, uint64_t height, const char* pathText);
// The whole file from its current position, read a piece at a time and each piece reported
// to the thread's load meter; false (with a log line) when it is too large or a read comes up
// short, and false (without one) when the meter stopped it. The file stays open.
bool ReadWholeFile(PakFile* file, std::vector<uint8_t>& bytes, const char* pathText);
// Every byte of the picture (stride x height of the format) becomes 255.
void PrefillPicture(void* destination, int width, int height, int format);
// Where decoded rows go: a picture of a format, filled in a mode.
struct RowTarget
{
    int width;
    int height;
    DecodeMode mode;
    int format;
    uint8_t* picture;
    uint32_t stride;

    uint8_t* Row(int y) const { return picture + static_cast<size_t>(y) * stride; }
    void Store(int y, const uint8_t* bgra) const;
};

// One decoded row of B, G, R, A bytes into a destination row of the format: colour modes
// write every channel the format has; alpha-only mode writes the alpha channel from the
// red (or grey) value and leaves the rest.
void StoreRow(const uint8_t* bgra, int width, DecodeMode mode, int format, uint8_t* destination);

} // namespace ImageLib
