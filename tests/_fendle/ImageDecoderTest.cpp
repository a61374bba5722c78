// PNG and JPEG decoding of files written by ImageMagick and by our own writer; hostile files.
#include "ImageFixtures.h"

#include "core/TempFolder.h"
#include "tesk/_fendle/ImageLib.LoadJPG.h"
#include "tesk/_fendle/ImageLib.LoadPNG.h"
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/core/Debug.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace imagetest {
namespace {

using Fendle::Image;
using ImageLib::JPGStream;
using ImageLib::PNGStream;

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The expected decode of a picture made from the source pattern.
Picture Expected(bool colour, bool alpha)
{
    Picture picture{kWidth, kHeight, {}};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t a = alpha ? SourceAlpha(x, y) : 255;
            picture.argb.push_back(colour ? Argb(a, SourceRed(x, y), SourceGreen(x, y), SourceBlue(x, y))
                                          : Argb(a, SourceGrey(x, y), SourceGrey(x, y), SourceGrey(x, y)));
        }
    return picture;
}

// Reads a stream's pixels into a fresh buffer of the format (filled with 0xCD first, so
// bytes the decoder leaves alone show).
std::vector<uint8_t> Decode(Image::Stream& stream, int format, bool* ok = nullptr)
{
    std::vector<uint8_t> bytes(Image::GetStride(kWidth, format) * kHeight, 0xCD);
    const bool read = stream.ReadPixels(nullptr, bytes.data(), format);
    if (ok != nullptr)
        *ok = read;
    else
        EXPECT_TRUE(read);
    return bytes;
}

uint32_t PixelAt(const std::vector<uint8_t>& rgba, int x, int y)
{
    uint32_t value;
    std::memcpy(&value, rgba.data() + (size_t(y) * kWidth + x) * 4, 4);
    return value;
}

int ChannelDistance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int(a >> shift & 255) - int(b >> shift & 255)));
    return worst;
}

// Every pixel within tolerance per channel; reports the first that is not.
void ExpectPixels(const std::vector<uint8_t>& rgba, const Picture& want, int tolerance, const std::string& what)
{
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x)
            if (ChannelDistance(PixelAt(rgba, x, y), want.At(x, y)) > tolerance) {
                ADD_FAILURE() << what << " at " << x << "," << y << ": got " << std::hex << PixelAt(rgba, x, y)
                              << " want " << want.At(x, y);
                return;
            }
}

// What a companion decode leaves: white, with alpha from the grey (or red) value.
void ExpectAlphaOnly(const std::vector<uint8_t>& rgba, const Picture& colour, const std::string& what)
{
    Picture want = colour;
    for (uint32_t& p : want.argb)
        p = Argb(p >> 16 & 255, 255, 255, 255);
    ExpectPixels(rgba, want, 0, what);
}

struct PngCase
{
    const char* name;
    const char* arguments;
    const char* prefix;
    int colourType;
    int bitDepth;
    int interlace;
    bool colour;
    bool alpha;
};

const PngCase kPngCases[] = {
    {"palette.png", "rgb.ppm", "PNG8:", 3, 8, 0, true, false},
    {"grey.png", "grey.pgm -define png:color-type=0 -define png:bit-depth=8", "", 0, 8, 0, false, false},
    {"greyalpha.png", "grey.pgm alpha.pgm -compose CopyOpacity -composite -define png:color-type=4", "", 4, 8, 0,
     false, true},
    {"rgb.png", "rgb.ppm", "PNG24:", 2, 8, 0, true, false},
    {"rgba.png", "rgb.ppm alpha.pgm -compose CopyOpacity -composite", "PNG32:", 6, 8, 0, true, true},
    {"rgba16.png", "rgb.ppm alpha.pgm -compose CopyOpacity -composite -depth 16", "PNG64:", 6, 16, 0, true, true},
    {"interlaced.png", "rgb.ppm alpha.pgm -compose CopyOpacity -composite -interlace PNG", "PNG32:", 6, 8, 1, true,
     true},
};

std::string MakePng(const PngCase& c) { return ReadBytes(MagickFiles::Get().Make(c.name, c.arguments, c.prefix)); }

TEST(PngDecoder, ImageMagickFilesOfEveryColourTypeDecodeExactly)
{
    for (const PngCase& c : kPngCases) {
        SCOPED_TRACE(c.name);
        const std::string file = MakePng(c);
        ASSERT_GT(file.size(), 33u);
        // The header says the fixture is what the case claims.
        EXPECT_EQ(uint8_t(file[24]), c.bitDepth);
        EXPECT_EQ(uint8_t(file[25]), c.colourType);
        EXPECT_EQ(uint8_t(file[28]), c.interlace);
        const Picture want = Expected(c.colour, c.alpha);

        auto colour = PNGStream::Create(Bytes(file), ImageLib::kOpenColourAlpha, c.name);
        ASSERT_TRUE(colour);
        EXPECT_EQ(colour->GetInfo(nullptr).width, kWidth);
        EXPECT_EQ(colour->GetInfo(nullptr).height, kHeight);
        EXPECT_EQ(colour->Format(), c.colour ? Image::PFxRGBA : Image::PFxLUMA);
        EXPECT_EQ(colour->GetInfo(nullptr).byteSize, file.size() + 36);
        ExpectPixels(Decode(*colour, Image::PFxRGBA), want, 0, "colour");

        auto companion = PNGStream::Create(Bytes(file), ImageLib::kOpenAlphaOnly, c.name);
        ASSERT_TRUE(companion);
        EXPECT_EQ(companion->Format(), Image::PFxALPHA);
        ExpectAlphaOnly(Decode(*companion, Image::PFxRGBA), want, "alpha only");

        // One byte per pixel, rows padded to 4 bytes: the grey (or red) value.
        const std::vector<uint8_t> mask = Decode(*colour, Image::PFxLUM);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(mask[y * 8 + x], want.At(x, y) >> 16 & 255) << x << "," << y;
    }
}

TEST(PngDecoder, OtherFormatsAndTheMergeFlag)
{
    auto stream = PNGStream::Create(Bytes(MakePng(kPngCases[4])), ImageLib::kOpenColourAlpha, "rgba.png");
    ASSERT_TRUE(stream);
    const Picture want = Expected(true, true);
    // 24-bit rows are B, G, R; 16-bit luminance-alpha rows are grey, alpha.
    const std::vector<uint8_t> rgb = Decode(*stream, Image::PFxRGB);
    const std::vector<uint8_t> la = Decode(*stream, Image::PFxLUMA);
    const std::vector<uint8_t> alpha = Decode(*stream, Image::PFxALPHA);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t p = want.At(x, y);
            EXPECT_EQ(rgb[y * 24 + x * 3 + 0], p & 255);
            EXPECT_EQ(rgb[y * 24 + x * 3 + 2], p >> 16 & 255);
            EXPECT_EQ(la[y * 16 + x * 2 + 0], p >> 16 & 255);
            EXPECT_EQ(la[y * 16 + x * 2 + 1], p >> 24);
            EXPECT_EQ(alpha[y * 8 + x], p >> 24);
        }

    // With the merge flag the alpha-only decode keeps the colour that is already there.
    auto companion = PNGStream::Create(Bytes(MakePng(kPngCases[1])), ImageLib::kOpenAlphaOnly, "grey.png");
    std::vector<uint8_t> rgba(kWidth * 4 * kHeight, 0x40);
    ASSERT_TRUE(companion->ReadPixels(nullptr, rgba.data(), Image::PFxRGBA | Image::Stream::kMerge));
    EXPECT_EQ(PixelAt(rgba, 3, 2), Argb(SourceGrey(3, 2), 0x40, 0x40, 0x40));
}

struct JpegCase
{
    const char* name;
    const char* arguments;
    uint8_t frameMarker;  // 0xC0 baseline, 0xC2 progressive
    int components;
};

const JpegCase kJpegCases[] = {
    {"baseline.jpg", "rgb.ppm -quality 92", 0xC0, 3},
    {"progressive.jpg", "rgb.ppm -quality 92 -interlace JPEG", 0xC2, 3},
    {"grey.jpg", "grey.pgm -quality 92", 0xC0, 1},
};

// The frame header: marker, length (2), precision (1), height (2), width (2), components (1).
// Also finds other markers.
size_t FindFrameHeader(const std::string& file, uint8_t marker)
{
    for (size_t i = 2; i + 10 < file.size(); ++i)
        if (uint8_t(file[i]) == 0xFF && uint8_t(file[i + 1]) == marker)
            return i;
    return std::string::npos;
}

TEST(JpegDecoder, ImageMagickFilesMatchImageMagicksOwnDecode)
{
    for (const JpegCase& c : kJpegCases) {
        SCOPED_TRACE(c.name);
        MagickFiles& files = MagickFiles::Get();
        const std::string file = ReadBytes(files.Make(c.name, c.arguments));
        const size_t frame = FindFrameHeader(file, c.frameMarker);
        ASSERT_NE(frame, std::string::npos);
        EXPECT_EQ(uint8_t(file[frame + 9]), c.components);
        const Picture want = files.Reference(c.name);
        const bool colour = c.components == 3;

        auto stream = JPGStream::Create(Bytes(file), ImageLib::kOpenColourAlpha, c.name);
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->GetInfo(nullptr).width, kWidth);
        EXPECT_EQ(stream->Format(), colour ? Image::PFxRGBA : Image::PFxLUMA);
        // Same library, same settings: at most a rounding step apart.
        const std::vector<uint8_t> rgba = Decode(*stream, Image::PFxRGBA);
        ExpectPixels(rgba, want, 1, "colour");
        for (int i = 0; i < kWidth * kHeight && !colour; ++i) {
            const uint32_t p = PixelAt(rgba, i % kWidth, i / kWidth);
            ASSERT_EQ(p & 0xFFFFFF, (p & 255) * 0x010101u) << "grey gives equal R, G and B";
        }

        auto companion = JPGStream::Create(Bytes(file), ImageLib::kOpenAlphaOnly, c.name);
        ASSERT_TRUE(companion);
        EXPECT_EQ(companion->Format(), Image::PFxALPHA);
        const std::vector<uint8_t> alpha = Decode(*companion, Image::PFxRGBA);
        for (int i = 0; i < kWidth * kHeight; ++i)
            EXPECT_EQ(PixelAt(alpha, i % kWidth, i / kWidth),
                      (PixelAt(rgba, i % kWidth, i / kWidth) & 0xFF0000) << 8 | 0xFFFFFF);

        // A grey file in colour-only mode reports luminance and decodes one byte per pixel.
        auto own = JPGStream::Create(Bytes(file), ImageLib::kOpenColourOnly, c.name);
        EXPECT_EQ(own->Format(), colour ? Image::PFxRGB : Image::PFxLUM);
        const std::vector<uint8_t> native = Decode(*own, own->Format());
        // Pixel (2, 1): its blue byte (RGB) or its grey byte comes first.
        EXPECT_EQ(native[Image::GetStride(kWidth, own->Format()) + 2 * (colour ? 3 : 1)], PixelAt(rgba, 2, 1) & 255);
    }
}

// A PNG whose header declares another size; the header checksum is made to match.
std::string WithPngSize(std::string file, uint32_t width, uint32_t height)
{
    for (int i = 0; i < 4; ++i) {
        file[16 + i] = char(width >> (24 - 8 * i));
        file[20 + i] = char(height >> (24 - 8 * i));
    }
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(file.data() + 12), 17));
    for (int i = 0; i < 4; ++i)
        file[29 + i] = char(crc >> (24 - 8 * i));
    return file;
}

std::string WithJpegSize(std::string file, uint16_t width, uint16_t height)
{
    const size_t frame = FindFrameHeader(file, 0xC0);
    file[frame + 5] = char(height >> 8);
    file[frame + 6] = char(height);
    file[frame + 7] = char(width >> 8);
    file[frame + 8] = char(width);
    return file;
}

// A text chunk right after the header that declares far more bytes than the file holds.
std::string WithLyingTextChunk(const std::string& png)
{
    const char chunk[] = "\x75\x00\x00\x25tEXtdate:create\0";
    return png.substr(0, 33) + std::string(chunk, sizeof chunk - 1) + png.substr(33);
}

TEST(ImageDecoders, HostileHeadersAreRefusedBeforeAnythingIsAllocated)
{
    const std::string png = MakePng(kPngCases[3]);
    const std::string jpeg = ReadBytes(MagickFiles::Get().Make(kJpegCases[0].name, kJpegCases[0].arguments));
    struct Case
    {
        const char* what;
        std::string bytes;
        bool isPng;
    };
    const Case cases[] = {
        {"png side beyond the limit", WithPngSize(png, 100000, 4), true},
        {"png of 16384x16384", WithPngSize(png, 16384, 16384), true},
        {"png of width 0", WithPngSize(png, 0, 5), true},
        {"png cut inside the header", png.substr(0, 30), true},
        {"png text chunk of 1.9 GB", WithLyingTextChunk(png), true},
        {"empty png", "", true},
        {"text named png", "not a picture at all", true},
        {"jpeg of 60000x60000", WithJpegSize(jpeg, 60000, 60000), false},
        {"jpeg cut inside the header", jpeg.substr(0, 100), false},
        {"empty jpeg", "", false},
        {"png named jpeg", png, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.isPng)
            EXPECT_FALSE(PNGStream::Create(Bytes(c.bytes), ImageLib::kOpenColourAlpha, c.what));
        else
            EXPECT_FALSE(JPGStream::Create(Bytes(c.bytes), ImageLib::kOpenColourAlpha, c.what));
    }
}

// Opens the log in a temporary folder for one test and reads back what was written.
class LoggedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tesk::CloseLog();
        tesk::SetLogAppDataFolder(mFolder.Path().c_str());
        ASSERT_TRUE(tesk::OpenLog("images"));
    }
    void TearDown() override
    {
        tesk::ReleaseLog();
        tesk::CloseLog();
        tesk::SetLogAppDataFolder("");
    }
    std::string LogText()
    {
        tesk::FlushLog();
        return ReadWholeFile(mFolder / "images.log");
    }

    TempFolder mFolder;
};

TEST_F(LoggedTest, CutOffFilesAreLoggedAndAPngIsRefused)
{
    const std::string png = MakePng(kPngCases[3]);
    auto cutPng = PNGStream::Create(Bytes(png.substr(0, png.size() - 30)), ImageLib::kOpenColourAlpha, "cut.png");
    ASSERT_TRUE(cutPng);  // the header is whole
    bool ok = true;
    Decode(*cutPng, Image::PFxRGBA, &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(LogText().find("PNG cut.png: "), std::string::npos) << LogText();

    // A JPEG cut inside its scan ends with a supplied end marker: the rows that were there
    // decode, the rest is filled, and the warning is logged.
    const std::string jpeg = ReadBytes(MagickFiles::Get().Make(kJpegCases[0].name, kJpegCases[0].arguments));
    const size_t scan = FindFrameHeader(jpeg, 0xDA);
    ASSERT_NE(scan, std::string::npos);
    auto cutJpeg = JPGStream::Create(Bytes(jpeg.substr(0, (scan + jpeg.size()) / 2)), ImageLib::kOpenColourAlpha, "cut.jpg");
    ASSERT_TRUE(cutJpeg);
    Decode(*cutJpeg, Image::PFxRGBA, &ok);
    EXPECT_TRUE(ok);
    EXPECT_NE(LogText().find("JPEG cut.jpg: "), std::string::npos) << LogText();

    // A scan that names an undefined coding table stops the decoder before any row: the
    // picture, which rows decoded straight into are not prefilled for, is filled all the same.
    std::string broken = jpeg;
    broken[scan + 6] = char(0x33);
    auto brokenJpeg = JPGStream::Create(Bytes(broken), ImageLib::kOpenColourAlpha, "broken.jpg");
    ASSERT_TRUE(brokenJpeg);
    const std::vector<uint8_t> filled = Decode(*brokenJpeg, Image::PFxRGBA, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(std::count(filled.begin(), filled.end(), uint8_t(255)), std::ptrdiff_t(filled.size()));

    EXPECT_FALSE(PNGStream::Create(Bytes(WithPngSize(png, 100000, 100000)), 0, "huge.png"));
    EXPECT_NE(LogText().find("huge.png"), std::string::npos);
}

TEST(SavePNG, OurFilesReadBackExactlyHereAndInImageMagick)
{
    TempFolder folder;
    auto image = Fendle::MemoryImage::Create(kWidth, kHeight, Image::PFxRGBA);
    ASSERT_TRUE(image);
    const Picture want = Expected(true, true);
    auto* bits = static_cast<uint8_t*>(image->GetBits());
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(bits + y * kWidth * 4, want.argb.data() + y * kWidth, kWidth * 4);
    const std::string path = folder / "saved.png";
    ASSERT_TRUE(tesk::SavePNG(nstd::string(path.c_str()), image.get()));

    const std::string file = ReadWholeFile(path);
    EXPECT_EQ(uint8_t(file[24]), 8);
    EXPECT_EQ(uint8_t(file[25]), 6);
    EXPECT_NE(file.find("sBIT"), std::string::npos);
    auto stream = PNGStream::Create(Bytes(file), ImageLib::kOpenColourAlpha, "saved.png");
    ASSERT_TRUE(stream);
    ExpectPixels(Decode(*stream, Image::PFxRGBA), want, 0, "read back");

    // ImageMagick sees the same channels in the same places.
    const std::string command = "convert '" + path + "' -depth 8 'rgba:" + (folder / "saved.rgba") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string raw = ReadWholeFile(folder / "saved.rgba");
    ASSERT_EQ(raw.size(), size_t(kWidth * kHeight * 4));
    for (int i = 0; i < kWidth * kHeight; ++i) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(raw.data()) + i * 4;
        ASSERT_EQ(Argb(p[3], p[0], p[1], p[2]), want.argb[i]) << i;
    }
}

TEST(SavePNG, RefusesWhatItCannotWrite)
{
    TempFolder folder;
    auto mask = Fendle::MemoryImage::Create(4, 4, Image::PFxLUM);
    EXPECT_FALSE(tesk::SavePNG(nstd::string((folder / "mask.png").c_str()), mask.get()));
    auto empty = Fendle::MemoryImage::Create(0, 0, Image::PFxRGBA);
    EXPECT_FALSE(tesk::SavePNG(nstd::string((folder / "empty.png").c_str()), empty.get()));
    auto image = Fendle::MemoryImage::Create(2, 2, Image::PFxRGBA);
    EXPECT_FALSE(tesk::SavePNG(nstd::string((folder / "no/such/folder/x.png").c_str()), image.get()));
}

} // namespace
} // namespace imagetest
