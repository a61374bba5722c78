// The test card drawn through the renderer over the software device and presented, compared
// pixel for pixel with its golden picture (the device is deterministic). Set
// TESK_REGENERATE_GOLDEN=1 to write the picture again.
#include "TestCard.h"
#include "_fendle/GoldenPicture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

void Keep(const uint32_t* px, int32_t w, int32_t h, int32_t pitch, const tesk::gfx::Rect*, const tesk::gfx::Rect*,
          void* context)
{
    auto* frame = static_cast<Frame*>(context);
    frame->width = w;
    frame->height = h;
    frame->pixels.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            frame->pixels[size_t(y * w + x)] = px[size_t(y) * size_t(pitch) + size_t(x)] | 0xFF000000u;
}

// The card as the back buffer presents it.
Frame DrawCard(int workers)
{
    Frame frame;
    tesk::gfx::SwConfig config;
    config.workerThreads = workers;
    config.presentHook = Keep;
    config.presentContext = &frame;
    std::unique_ptr<Fendle::D3DInterface> render(Fendle::D3DInterface::Create(tesk::gfx::CreateSoftwareSystem(config)));
    EXPECT_EQ(render->Setup(nullptr, 1024, 768, true, nullptr), tesk::Render::RESULT_OK);
    testcard::TestCard card;
    card.RenderTargets(*render);
    EXPECT_TRUE(render->BeginFrame(nullptr, 0xFF000000u));
    card.Draw(*render);
    render->EndFrame(nullptr);
    return frame;
}

} // namespace

TEST(TestCard, EveryWayOfDrawingMatchesTheGoldenPicture)
{
    const Frame inline_ = DrawCard(0);
    ASSERT_EQ(inline_.width, 1024);
    ASSERT_EQ(inline_.height, 768);
    auto picture = Fendle::MemoryImage::Create(inline_.width, inline_.height, Fendle::Image::PFxRGBA);
    std::memcpy(picture->GetBits(), inline_.pixels.data(), inline_.pixels.size() * sizeof(uint32_t));
    goldentest::ExpectGolden(*picture, "card");
    // Horizontal bands on worker threads give the same bytes as one thread.
    EXPECT_TRUE(DrawCard(3).pixels == inline_.pixels);
}
