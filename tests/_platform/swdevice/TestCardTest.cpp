// The test card drawn through the renderer over the software device, compared pixel for pixel
// with its golden picture (the device is deterministic). Set TESK_REGENERATE_GOLDEN=1 to write
// the picture again into the test's data folder.
#include "TestCard.h"
#include "_platform/PngFile.h"
#include "tesk/_platform/swdevice/D3DInterface.h"
#include "tesk/_platform/swdevice/SwSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(TESK_TEST_DATA_DIR) / "card.png";

void Keep(const uint32_t* px, int32_t w, int32_t h, int32_t pitch, const tesk::gfx::Rect*, const tesk::gfx::Rect*,
          void* context)
{
    auto* picture = static_cast<testpng::Picture*>(context);
    picture->width = w;
    picture->height = h;
    picture->pixels.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture->pixels[size_t(y * w + x)] = px[size_t(y) * size_t(pitch) + size_t(x)] | 0xFF000000u;
}

testpng::Picture DrawCard(int workers)
{
    testpng::Picture frame;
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

bool Regenerating()
{
    const char* value = std::getenv("TESK_REGENERATE_GOLDEN");
    return value && *value && std::string(value) != "0";
}

} // namespace

TEST(TestCard, EveryWayOfDrawingMatchesTheGoldenPicture)
{
    const testpng::Picture inline_ = DrawCard(0);
    ASSERT_EQ(inline_.width, 1024);
    ASSERT_EQ(inline_.height, 768);
    if (Regenerating()) {
        ASSERT_TRUE(testpng::Write(kGolden.string(), inline_));
        return;
    }
    testpng::Picture golden;
    ASSERT_TRUE(testpng::Read(kGolden.string(), golden)) << kGolden << " is missing; run with TESK_REGENERATE_GOLDEN=1";
    ASSERT_EQ(golden.width, 1024);
    ASSERT_EQ(golden.height, 768);
    // Horizontal bands on worker threads give the same bytes as one thread.
    const testpng::Picture banded = DrawCard(3);
    for (const testpng::Picture* frame : {&inline_, &banded}) {
        size_t differing = 0;
        for (size_t k = 0; k < golden.pixels.size(); ++k)
            differing += frame->pixels[k] != golden.pixels[k];
        if (differing > 0) {
            const fs::path written = fs::temp_directory_path() / "card.actual.png";
            testpng::Write(written.string(), *frame);
            ADD_FAILURE() << differing << " pixels differ from " << kGolden << "; this frame is in " << written;
        }
    }
}
