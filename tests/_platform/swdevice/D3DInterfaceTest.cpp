// The renderer over the software device: frames reach the present hook pixel-exact, image targets read back opaque, mode choice.
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/_platform/swdevice/D3DInterface.h"
#include "tesk/_platform/swdevice/SwSystem.h"
#include "tesk/misc/AppProps.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tesk::gfx;

namespace {

// Holds the last presented frame and how many were presented. Capture fills it through the hook's
// context pointer, so a test can look at the pixels after EndFrame has returned.
struct Captured
{
    std::vector<uint32_t> pixels;
    int width = 0, height = 0, frames = 0;
};

void Capture(const uint32_t* px, int32_t w, int32_t h, int32_t pitch, const Rect*, const Rect*, void* ctx)
{
    auto* c = static_cast<Captured*>(ctx);
    // The pitch is counted in pixels here, not bytes, as it is added to a uint32_t pointer. It is
    // not kept, so the tests' lookup at y * 1024 + x holds only while a row is exactly 1024 pixels
    // long.
    c->pixels.assign(px, px + size_t(pitch) * size_t(h));
    c->width = w;
    c->height = h;
    ++c->frames;
}

// Takes the config by value and overwrites its hook, context and thread count; the rest stays as
// the test chose it. The renderer keeps a bare pointer to the capture, so the tests declare the
// capture first and it is destroyed last.
std::unique_ptr<Fendle::D3DInterface> MakeRenderer(SwConfig config, Captured* captured)
{
    config.presentHook = Capture;
    config.presentContext = captured;
    config.workerThreads = 0;
    return std::unique_ptr<Fendle::D3DInterface>(Fendle::D3DInterface::Create(CreateSoftwareSystem(config)));
}

// Gives each pixel a colour worked out from its index, so a shifted or swapped pixel shows: index
// 5 is 0xFF050A0F. Index 0 is opaque black, the same as the clear colour in most tests, so only
// later pixels prove that something was drawn. The product is a signed int, which limits an image
// to 32513 pixels.
boost::intrusive_ptr<Fendle::MemoryImage> Checker(int w, int h)
{
    auto image = Fendle::MemoryImage::Create(w, h, Fendle::Image::PFxRGBA);
    auto* px = static_cast<uint32_t*>(image->GetBits());
    for (int i = 0; i < w * h; ++i)
        px[i] = 0xFF000000u | uint32_t(i * 0x010203);
    return image;
}

TEST(D3DInterface, ImagesLandOnExactPixels)
{
    Captured frame;
    auto render = MakeRenderer(SwConfig{}, &frame);
    ASSERT_EQ(render->Setup(nullptr, 1024, 768, true, nullptr), tesk::Render::RESULT_OK) << render->ErrorText().c_str();
    EXPECT_FALSE(render->VSync());  // its Present cannot wait for a vertical blank: the loop must sleep
    auto image = Checker(4, 4);
    ASSERT_TRUE(render->BeginFrame(nullptr, 0xFF000000u));
    render->DrawImageAt(image.get(), 10, 20, Fendle::TRect<int>(0, 0, 4, 4));
    render->EndFrame(nullptr);
    ASSERT_EQ(frame.frames, 1);
    ASSERT_EQ(frame.width, 1024);
    auto at = [&](int x, int y) { return frame.pixels[size_t(y * 1024 + x)]; };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(at(10 + x, 20 + y), 0xFF000000u | uint32_t((y * 4 + x) * 0x010203)) << x << "," << y;
    // The neighbours to the left, to the right and below still hold the clear colour, so the image
    // was neither stretched nor smeared over its edges.
    EXPECT_EQ(at(9, 20), 0xFF000000u);
    EXPECT_EQ(at(14, 20), 0xFF000000u);
    EXPECT_EQ(at(10, 24), 0xFF000000u);
}

TEST(D3DInterface, DrawingIntoAMemoryImageCopiesBackOpaque)
{
    Captured frame;
    auto render = MakeRenderer(SwConfig{}, &frame);
    ASSERT_EQ(render->Setup(nullptr, 1024, 768, true, nullptr), tesk::Render::RESULT_OK);
    auto target = Fendle::MemoryImage::Create(8, 8, Fendle::Image::PFxRGBA);
    // Starts with no flags set, so kChanged at the end can only have come from drawing into the
    // image.
    target->SetFlags(0);
    auto source = Checker(2, 2);
    // The clear colour has zero alpha on purpose: reading it back as 0xFF112233 shows that the
    // copy forces alpha to opaque.
    ASSERT_TRUE(render->BeginFrame(target.get(), 0x00112233u));
    render->DrawImageAt(source.get(), 3, 3, Fendle::TRect<int>(0, 0, 2, 2));
    render->EndFrame(nullptr);
    EXPECT_EQ(frame.frames, 0); // nothing is presented for an image target
    const auto* px = static_cast<const uint32_t*>(target->GetBits(true));
    EXPECT_EQ(px[0], 0xFF112233u);
    // Pixel (4, 3) of the target is the source's second pixel, index 1, since the source was drawn
    // at (3, 3).
    EXPECT_EQ(px[3 * 8 + 4], 0xFF010203u);
    EXPECT_NE(target->GetFlags() & Fendle::Image::kChanged, 0u);
}

TEST(D3DInterface, DisplayModeChoiceAndColourDepth)
{
    struct Case
    {
        DisplayMode desktop;
        std::vector<DisplayMode> modes;
        int result, modeW, modeH;
    };
    const Case cases[] = {
        // Aspects differ: full screen stays on the desktop mode.
        {{1920, 1080, 60, kFmtX8R8G8B8}, {{1366, 768, 60, kFmtX8R8G8B8}, {1024, 768, 60, kFmtX8R8G8B8}},
         tesk::Render::RESULT_OK, 1920, 1080},
        // Equal aspects: the logical size with the best format rank.
        {{1600, 1200, 60, kFmtA8R8G8B8}, {{1024, 768, 60, kFmtA8R8G8B8}, {1024, 768, 60, kFmtX8R8G8B8}, {1024, 768, 60, kFmtR5G6B5}},
         tesk::Render::RESULT_OK, 1024, 768},
        // A 16-bit desktop is refused before any device exists.
        {{1024, 768, 60, kFmtR5G6B5}, {}, tesk::Render::RESULT_INVALID_COLORDEPTH, 1024, 768},
    };
    for (const Case& c : cases) {
        Captured frame;
        SwConfig config;
        config.desktop = c.desktop;
        config.modes = c.modes;
        auto render = MakeRenderer(config, &frame);
        // The fourth argument is false for full screen, the only case here in which a display mode
        // has to be chosen.
        EXPECT_EQ(render->Setup(nullptr, 1024, 768, false, nullptr), c.result);
        EXPECT_EQ(render->FullScreenModeWidth(), c.modeW);
        EXPECT_EQ(render->FullScreenModeHeight(), c.modeH);
        if (c.result == tesk::Render::RESULT_INVALID_COLORDEPTH) {
            EXPECT_STREQ(render->ErrorText().c_str(), "Please set your desktop color depth to 32 bit");
            EXPECT_EQ(render->Device(), nullptr);
        }
    }
    // Without a system, Create still returns an object, which carries the error text and refuses
    // Setup.
    auto failed = std::unique_ptr<Fendle::D3DInterface>(Fendle::D3DInterface::Create(nullptr));
    EXPECT_STREQ(failed->ErrorText().c_str(), "Can't create D3D8 interface");
    EXPECT_EQ(failed->Setup(nullptr, 1024, 768, true, nullptr), tesk::Render::RESULT_DISPCHANGE_FAIL);
}

// The renderer listens to every image: a changed or destroyed image gives its textures back.
TEST(D3DInterface, ImagesThatChangeOrDieDropTheirTextures)
{
    Captured frame;
    auto render = MakeRenderer(SwConfig{}, &frame);
    ASSERT_EQ(render->Setup(nullptr, 1024, 768, true, nullptr), tesk::Render::RESULT_OK);
    tesk::TextureManager& textures = *render->GetTextureManager();
    // Counted after Setup, so slots the renderer takes for itself do not disturb the comparisons
    // below.
    const int before = textures.SlotsInUse();
    auto drawn = Checker(300, 20), changed = Checker(16, 16);
    ASSERT_TRUE(render->BeginFrame(nullptr, 0xFF000000u));
    render->DrawImageAt(drawn.get(), 0, 0, Fendle::TRect<int>(0, 0, 300, 20));
    render->DrawImageAt(changed.get(), 0, 40, Fendle::TRect<int>(0, 0, 16, 16));
    render->EndFrame(nullptr);
    ASSERT_NE(tesk::TextureManager::RecordOf(changed.get()), nullptr);
    const int withBoth = textures.SlotsInUse();
    ASSERT_GT(withBoth, before + 1);

    // The notice takes effect at once, without another frame: the record goes and exactly one slot
    // comes back, while the other image keeps its own.
    changed->NotifyChanged();
    EXPECT_EQ(tesk::TextureManager::RecordOf(changed.get()), nullptr);
    EXPECT_EQ(textures.SlotsInUse(), withBoth - 1);
    // This is the last reference, so the image dies here. The count returns to its start only if
    // the renderer holds no reference of its own and frees every slot the image used.
    drawn.reset();
    EXPECT_EQ(textures.SlotsInUse(), before);
}

// A frame starts without the batches submitted outside a frame, and draws normally after them.
TEST(D3DInterface, FrameDropsWhatWasSubmittedOutsideAFrame)
{
    Captured frame;
    auto render = MakeRenderer(SwConfig{}, &frame);
    ASSERT_EQ(render->Setup(nullptr, 1024, 768, true, nullptr), tesk::Render::RESULT_OK);
    auto image = Checker(4, 4);
    tesk::TriVertex square[4] = {{0, 0, 0, 0, 0}, {0, 8, 0, 0, 0}, {8, 8, 0, 0, 0}, {8, 0, 0, 0, 0}};
    render->DrawPrimitives(nullptr, tesk::kCodeFillRect, 4, square);
    render->DrawImageAt(image.get(), 10, 20, Fendle::TRect<int>(0, 0, 4, 4));
    // Makes sure the batches are really queued, or BeginFrame would have nothing to drop and the
    // test would prove nothing.
    ASSERT_GT(render->PendingBatches(), 0);
    ASSERT_TRUE(render->BeginFrame(nullptr, 0xFF000000u));
    render->DrawImageAt(image.get(), 100, 20, Fendle::TRect<int>(0, 0, 4, 4));
    render->EndFrame(nullptr);
    ASSERT_EQ(frame.frames, 1);
    auto at = [&](int x, int y) { return frame.pixels[size_t(y * 1024 + x)]; };
    // This pixel lies inside the 8 by 8 square submitted before the frame.
    EXPECT_EQ(at(5, 5), 0xFF000000u);
    EXPECT_EQ(at(10, 20), 0xFF000000u);
    EXPECT_EQ(at(100, 20), 0xFF000000u);
    // One pixel right and one down in a 4 wide image is index 1 * 4 + 1 = 5, a colour that differs
    // from the background.
    EXPECT_EQ(at(101, 21), 0xFF000000u | uint32_t(5 * 0x010203));
}

// A desktop mode that cannot be read fails the set-up with the retried code and says why.
TEST(D3DInterface, UnreadableDesktopModeFailsTheSetUp)
{
    Captured frame;
    SwConfig config;
    // The unknown format alone makes the desktop mode count as unreadable; its size and rate stay
    // at their defaults.
    config.desktop.format = kFmtUnknown;
    auto render = MakeRenderer(config, &frame);
    EXPECT_EQ(render->Setup(nullptr, 1024, 768, true, nullptr), tesk::Render::RESULT_DISPCHANGE_FAIL);
    EXPECT_STREQ(render->ErrorText().c_str(), "Can't determine desktop video mode");
    EXPECT_FALSE(render->DeviceReady());
    EXPECT_EQ(render->Device(), nullptr);
    // With no device, a frame must be refused by the return value rather than begun.
    EXPECT_FALSE(render->BeginFrame(nullptr, 0xFF000000u));
}

// The property lists name devices by key, separated by spaces, and both hold this device's key.
// They are filled before the renderer is made, which is never handed the props object itself.
TEST(D3DInterface, FullScreenFrameRateByDevice)
{
    tesk::AppProps props;
    props["Render.25FSFpsByDevice"] = nstd::string("10DE:42 5357:1");
    props["Render.20FSFpsByDevice"] = nstd::string("5357:1");
    Captured frame;
    auto render = MakeRenderer(SwConfig{}, &frame);
    EXPECT_STREQ(render->DeviceKey().c_str(), "5357:1");
    EXPECT_EQ(render->FullScreenFpsByDevice(), 20); // the later list wins
    ASSERT_EQ(render->Setup(nullptr, 1024, 768, false, nullptr), tesk::Render::RESULT_OK);
    // 1000 / 20 = 50; the list for 25 frames would have given 40, so the period also shows which
    // list was used.
    EXPECT_EQ(render->FramePeriod(), 50);
    // Setting up the same renderer again, now windowed, must replace the full-screen period.
    ASSERT_EQ(render->Setup(nullptr, 1024, 768, true, nullptr), tesk::Render::RESULT_OK);
    EXPECT_EQ(render->FramePeriod(), 10); // windowed frames keep the configured period
}

} // namespace
