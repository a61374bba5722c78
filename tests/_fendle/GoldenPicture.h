// Frames drawn headless through the software device into a picture and compared with golden PNG files.
// Set TESK_REGENERATE_GOLDEN=1 to write the golden files again (into the test's data folder).
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <boost/intrusive_ptr.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ImageLib.LoadPNG.h"
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/_platform/swdevice/D3DInterface.h"
#include "tesk/_platform/swdevice/SwSystem.h"

namespace goldentest {

namespace fs = std::filesystem;

// The renderer over the software device, one frame at a time into a picture.
class PictureFrame {
public:
    PictureFrame()
    {
        tesk::gfx::SwConfig config;
        config.workerThreads = 0;
        mRender.reset(Fendle::D3DInterface::Create(tesk::gfx::CreateSoftwareSystem(config)));
        mReady = mRender->Setup(nullptr, 1024, 768, true, nullptr) == tesk::Render::RESULT_OK;
    }
    bool Ready() const { return mReady; }

    // Clears a picture of the size and hands a root context on it to `draw`.
    template <class DrawFunction>
    boost::intrusive_ptr<Fendle::MemoryImage> Draw(int width, int height, uint32_t clear, DrawFunction&& draw)
    {
        auto target = Fendle::MemoryImage::Create(width, height, Fendle::Image::PFxRGBA);
        target->SetFlags(0);
        EXPECT_TRUE(mRender->BeginFrame(target.get(), clear));
        {
            Fendle::Graphics graphics(mRender.get());
            draw(graphics);
        }
        mRender->EndFrame(nullptr);
        return target;
    }

private:
    std::unique_ptr<Fendle::D3DInterface> mRender;
    bool mReady = false;
};

// The pixel at x, y of a picture, as its bits hold it (0xAARRGGBB).
inline uint32_t PixelAt(Fendle::MemoryImage& picture, int x, int y)
{
    return static_cast<const uint32_t*>(picture.GetBits(true))[y * picture.GetWidth() + x];
}

// The colour at x, y of a picture without its alpha, as 0xRRGGBB.
inline uint32_t RgbAt(Fendle::MemoryImage& picture, int x, int y)
{
    return PixelAt(picture, x, y) & 0xFFFFFFu;
}

// A copy of the rectangle at x, y of a picture, for a golden picture of a part of a frame.
inline boost::intrusive_ptr<Fendle::MemoryImage> Crop(Fendle::MemoryImage& picture, int x, int y, int width,
                                                      int height)
{
    auto part = Fendle::MemoryImage::Create(width, height, Fendle::Image::PFxRGBA);
    auto* to = static_cast<uint32_t*>(part->GetBits());
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            to[row * width + column] = PixelAt(picture, x + column, y + row);
    return part;
}

// Pixels of a PNG file as 0xAARRGGBB, or empty when it cannot be read.
inline std::vector<uint32_t> ReadPng(const fs::path& path, int& width, int& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> pixels(size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    width = int(image.width);
    height = int(image.height);
    return pixels;
}

// Compares the picture with <data>/golden/<name>.png, or writes that file when regenerating.
inline void ExpectGolden(Fendle::MemoryImage& picture, const std::string& name)
{
    const fs::path golden = fs::path(TESK_TEST_DATA_DIR) / "golden" / (name + ".png");
    const char* regenerate = std::getenv("TESK_REGENERATE_GOLDEN");
    if (regenerate != nullptr && *regenerate != 0 && std::string(regenerate) != "0") {
        fs::create_directories(golden.parent_path());
        ASSERT_TRUE(tesk::SavePNG(nstd::string(golden.c_str()), &picture));
        return;
    }
    int width = 0, height = 0;
    const std::vector<uint32_t> expected = ReadPng(golden, width, height);
    ASSERT_FALSE(expected.empty()) << golden << " is missing; run with TESK_REGENERATE_GOLDEN=1";
    ASSERT_EQ(width, picture.GetWidth());
    ASSERT_EQ(height, picture.GetHeight());
    const auto* actual = static_cast<const uint32_t*>(picture.GetBits(true));
    int differing = 0;
    for (size_t k = 0; k < expected.size(); ++k)
        differing += actual[k] != expected[k];
    if (differing > 0) {
        const fs::path written = fs::temp_directory_path() / (name + ".actual.png");
        tesk::SavePNG(nstd::string(written.c_str()), &picture);
        ADD_FAILURE() << differing << " pixels differ from " << golden << "; this frame is in " << written;
    }
}

// Compares a frame captured to a PNG file (by the headless driver) with <data>/golden/<name>.png,
// or copies it there when regenerating. A run of the whole program is timed by its loading
// thread, so what moves on its own (birds, spray, particles) may stand a little elsewhere:
// up to `allowed` of the pixels (a fraction) may differ.
inline void ExpectGoldenFile(const fs::path& frame, const std::string& name, double allowed = 0.0)
{
    const fs::path golden = fs::path(TESK_TEST_DATA_DIR) / "golden" / (name + ".png");
    const char* regenerate = std::getenv("TESK_REGENERATE_GOLDEN");
    if (regenerate != nullptr && *regenerate != 0 && std::string(regenerate) != "0") {
        fs::create_directories(golden.parent_path());
        fs::copy_file(frame, golden, fs::copy_options::overwrite_existing);
        return;
    }
    int width = 0, height = 0, frameWidth = 0, frameHeight = 0;
    const std::vector<uint32_t> expected = ReadPng(golden, width, height);
    ASSERT_FALSE(expected.empty()) << golden << " is missing; run with TESK_REGENERATE_GOLDEN=1";
    const std::vector<uint32_t> actual = ReadPng(frame, frameWidth, frameHeight);
    ASSERT_FALSE(actual.empty()) << frame << " was not captured";
    ASSERT_EQ(frameWidth, width);
    ASSERT_EQ(frameHeight, height);
    int differing = 0;
    for (size_t k = 0; k < expected.size(); ++k)
        differing += actual[k] != expected[k];
    if (differing > static_cast<int>(allowed * static_cast<double>(expected.size()))) {
        const fs::path written = fs::temp_directory_path() / (name + ".actual.png");
        fs::copy_file(frame, written, fs::copy_options::overwrite_existing);
        ADD_FAILURE() << differing << " pixels differ from " << golden << "; this frame is in " << written;
    }
}

// A frame the headless driver captured to a PNG file, read once and asked for its pixels in
// the game's coordinates (1024 x 768, whatever size the frame was captured at).
class CapturedPicture {
public:
    explicit CapturedPicture(const fs::path& path) : mPixels(ReadPng(path, mWidth, mHeight)) {}

    // Whether the file was read.
    bool Loaded() const { return !mPixels.empty(); }
    // Whether it was captured at the game's own size, one pixel for one.
    bool FullSize() const { return Loaded() && mWidth == 1024 && mHeight == 768; }

    // The colour at (x, y) of the game's screen as 0xRRGGBB; ~0u outside it or when the file
    // was not read.
    uint32_t At(int x, int y) const
    {
        if (!Loaded() || x < 0 || y < 0 || x >= 1024 || y >= 768)
            return ~0u;
        const size_t px = size_t(x) * size_t(mWidth) / 1024;
        const size_t py = size_t(y) * size_t(mHeight) / 768;
        return mPixels[py * size_t(mWidth) + px] & 0xFFFFFFu;
    }

    // The mean of the three channels over a rectangle of the game's screen.
    double Mean(int x0, int y0, int width, int height) const
    {
        double sum = 0;
        for (int y = y0; y < y0 + height; ++y)
            for (int x = x0; x < x0 + width; ++x) {
                const uint32_t pixel = At(x, y);
                sum += ((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF)) / 3.0;
            }
        return sum / (double(width) * height);
    }

private:
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint32_t> mPixels;
};

} // namespace goldentest
