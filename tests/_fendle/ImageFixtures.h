// Test pictures: a known source pattern, files written from it by ImageMagick, and readers for the reference decodes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace imagetest {

namespace fs = std::filesystem;

// Odd sizes, so row strides are padded and cels do not divide evenly.
constexpr int kWidth = 7;
constexpr int kHeight = 5;

inline uint8_t SourceRed(int x, int y) { return uint8_t(30 * x + 5); }
inline uint8_t SourceGreen(int x, int y) { return uint8_t(40 * y + 7); }
inline uint8_t SourceBlue(int x, int y) { return uint8_t((9 * x * y + 11) & 255); }
inline uint8_t SourceAlpha(int x, int y) { return uint8_t(255 - 20 * x - 7 * y); }
inline uint8_t SourceGrey(int x, int y) { return uint8_t(30 * x + 10 * y + 3); }

inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// A picture as 0xAARRGGBB values, row after row.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;

    uint32_t At(int x, int y) const { return argb[size_t(y) * width + x]; }
};

inline std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Binary PPM (P6) or PGM (P5) with maxval 255; grey gives R = G = B. Alpha is 255.
inline Picture ReadPnm(const fs::path& path)
{
    std::istringstream in(ReadBytes(path));
    std::string magic;
    int maxval = 0;
    Picture picture;
    in >> magic >> picture.width >> picture.height >> maxval;
    in.get();
    const int channels = magic == "P6" ? 3 : 1;
    for (int i = 0; i < picture.width * picture.height; ++i) {
        uint8_t c[3] = {};
        in.read(reinterpret_cast<char*>(c), channels);
        picture.argb.push_back(channels == 3 ? Argb(255, c[0], c[1], c[2]) : Argb(255, c[0], c[0], c[0]));
    }
    return picture;
}

inline std::string Pnm(const char* magic, int channels, uint8_t (*channel)(int, int, int))
{
    std::string bytes = std::string(magic) + "\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < channels; ++c)
                bytes += char(channel(x, y, c));
    return bytes;
}

// Every file is made once per test run in a temporary folder: the source pattern as PPM
// and PGM files, then each named picture by one ImageMagick command over them.
class MagickFiles {
public:
    static MagickFiles& Get()
    {
        static MagickFiles files;
        return files;
    }

    fs::path Folder() const { return mFolder; }
    // The path of a picture, made on first use; prefix is ImageMagick's output format
    // ("PNG32:"). The test fails when ImageMagick fails.
    fs::path Make(const std::string& name, const std::string& arguments, const std::string& prefix = "")
    {
        const fs::path out = mFolder / name;
        if (!fs::exists(out)) {
            const std::string command =
                "cd '" + mFolder.string() + "' && convert " + arguments + " '" + prefix + name + "'";
            EXPECT_EQ(std::system(command.c_str()), 0) << command;
        }
        return out;
    }
    // ImageMagick's own decode of a picture, as 8-bit PPM.
    Picture Reference(const std::string& name)
    {
        const std::string ref = name + ".ref.ppm";
        Make(ref, "'" + name + "' -depth 8", "ppm:");
        return ReadPnm(mFolder / ref);
    }

private:
    MagickFiles()
    {
        std::string pattern = (fs::temp_directory_path() / "image-test-XXXXXX").string();
        mFolder = mkdtemp(pattern.data()) ? pattern : std::string();
        WriteBytes(mFolder / "rgb.ppm", Pnm("P6", 3, [](int x, int y, int c) {
                       return c == 0 ? SourceRed(x, y) : c == 1 ? SourceGreen(x, y) : SourceBlue(x, y);
                   }));
        WriteBytes(mFolder / "alpha.pgm", Pnm("P5", 1, [](int x, int y, int) { return SourceAlpha(x, y); }));
        WriteBytes(mFolder / "grey.pgm", Pnm("P5", 1, [](int x, int y, int) { return SourceGrey(x, y); }));
    }
    ~MagickFiles()
    {
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }

    fs::path mFolder;
};

// ImageMagick's "convert" arguments before the output name, per picture.
inline const char* const kWithAlpha = "rgb.ppm alpha.pgm -compose CopyOpacity -composite";
inline const char* const kGreyWithAlpha = "grey.pgm alpha.pgm -compose CopyOpacity -composite";

} // namespace imagetest
