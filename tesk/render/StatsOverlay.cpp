// The statistics overlay: frame-time ring, running averages of the renderer counters, and the box.
#include "tesk/render/StatsOverlay.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/misc/AppProps.h"
#include "tesk/render/Render.h"

namespace tesk {
namespace {

// Box size before it is sized for a font, and its gap to the screen edges.
constexpr int kDefaultWidth = 52;
constexpr int kDefaultHeight = 10;
constexpr int kCornerGap = 5;
// The widest texts either line can show, measured to size the box.
constexpr const char* kWidestMouseLine = "mouse: 1024 : 1024";
constexpr const char* kWidestStatsLine = "fps:500.1 fpf: 100.2(10.1) bpf:500 vm:180.1(99)";
// Frame times older than this leave the ring, but two always stay.
constexpr uint32_t kFpsWindowMs = 1000;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGrey = 0xFF808080u;
// Text flags of every piece: left and top.
constexpr int kPieceFlags = 5;
// Fixed-point units of the figures: batches x 128, fill x 2048 (pixels x 1024 / area, halved
// again when shown), the render scale x 256.
constexpr uint32_t kBatchUnit = 128;
constexpr float kFillUnit = 2048.0f;
constexpr int kScaleUnit = 256;
constexpr float kMegabyte = 1048576.0f;

// Counter indexes of the renderer's statistics block.
constexpr int kBatchCounterA = 0;
constexpr int kBatchCounterB = 6;
// Unlike the batch counters, which are single words, each fill counter is a 64-bit count over two
// words: index 4 also takes in 5, and index 10 takes in 11.
constexpr int kFillCounterA = 4;
constexpr int kFillCounterB = 10;

// Joins two neighbouring words, low half first, so {5, 1} gives 4294967301. The high word must be
// widened before the shift, because shifting a 32-bit value by 32 is undefined.
uint64_t CounterPair(const uint32_t* stats, int low)
{
    return uint64_t(stats[low]) | uint64_t(stats[low + 1]) << 32;
}

float Clamp01(float t)
{
    return std::clamp(t, 0.0f, 1.0f);
}

// Holds t at the ends, so callers can pass a raw linear ramp that runs below 0 or above 1.
Ovek::Color Towards(uint32_t from, uint32_t to, float t)
{
    return Ovek::Lerp(Ovek::Color(from), Ovek::Color(to), Clamp01(t));
}

void LayOutAgain()
{
    StatsOverlay::Instance().RequestReset();
}

} // namespace

// Collects values in blocks of window frames. When a block is full its sum and length move to the
// previous pair and the new value opens the next block: with a window of 3, the fourth call stores
// the sum of the first three and restarts at frames = 1.
void StatsOverlay::RunningAverage::Add(uint32_t value)
{
    frames += 1;
    if (frames > window) {
        previousSum = sum;
        sum = 0;
        previousFrames = frames - 1;
        frames = 1;
        if (previousFrames == 0)
            previousSum = 0;
    }
    sum += value;
}

StatsOverlay& StatsOverlay::Instance()
{
    static StatsOverlay overlay;
    return overlay;
}

void StatsOverlay::SizeBox(const Fendle::Font* font, int screenWidth, int screenHeight)
{
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    if (font != nullptr) {
        width = std::max(width, font->StringWidth(kWidestMouseLine, -1, 0) + 20);
        width = std::max(width, font->StringWidth(kWidestStatsLine, -1, 0) + 20);
        // Rounds the width up to a multiple of 4, so 301 becomes 304.
        width = (width + 3) / 4 * 4;
        height = font->mHeight + font->mVertPadding + 4;
    }
    DebugOverlayState& state = DebugOverlay();
    state.box = Fendle::TRect<int>(screenWidth - width - kCornerGap, screenHeight - height - kCornerGap, width, height);
    // A change of mode lays the overlay out again, which starts its renderer figures afresh.
    state.layout = LayOutAgain;
}

// Stamps one frame and returns the frame rate over the stamps still in the ring. It must run once
// per frame, since an extra call counts as a frame.
uint32_t StatsOverlay::RecordFrame(uint32_t now)
{
    // In a full ring this slot is the oldest one, mHead itself, so the stamp overwrites it and the
    // head then steps on.
    mRing[(mHead + mCount) % kRingSize] = now;
    if (++mCount > kRingSize) {
        mCount = kRingSize;
        mHead = (mHead + 1) % kRingSize;
    }
    // The unsigned difference stays right when the millisecond clock wraps past zero.
    while (now - mRing[mHead] > kFpsWindowMs && mCount > 2) {
        mHead = (mHead + 1) % kRingSize;
        --mCount;
    }
    uint32_t span = now - mRing[mHead];
    if (span == 0)
        span = 1;
    // Works in hundredths of a frame per second: 30 stamps across 1000 ms give 3000, which returns
    // 30.
    return (uint32_t(mCount) * 100000u / span + 5) / 100;
}

// Reads the renderer's counters and then clears them, so the figures cover the time since the last
// call and a second call in the same frame would find them empty. Without a renderer a pending
// reset is still used up.
StatsOverlay::RendererFigures StatsOverlay::ReadRenderer(Render* render)
{
    RendererFigures figures;
    if (render == nullptr) {
        mReset = false;
        return figures;
    }
    uint32_t* stats = render->Statistics();
    uint64_t pixels1 = CounterPair(stats, kFillCounterA);
    uint64_t pixels = pixels1 + CounterPair(stats, kFillCounterB);
    figures.batches = stats[kBatchCounterA] + stats[kBatchCounterB];
    if (mReset) {
        figures.batches = 0;
        pixels = 0;
    }
    mReset = false;
    const Fendle::TRect<int>& viewport = render->FittedViewport();
    const uint64_t area = uint64_t(std::max(viewport.mWidth, 0)) * uint64_t(std::max(viewport.mHeight, 0));
    // Before the first viewport is fitted there is no area to divide by.
    if (area != 0) {
        // With an 800 x 600 viewport, 960000 counted pixels give 2048, which is shown as 1.00.
        figures.fill = uint32_t((pixels * 1024 + 2) / area);
        figures.fill1 = uint32_t((pixels1 * 1024 + 2) / area);
    }
    // Large back buffers overflow an int product: the areas are taken in 64 bits.
    const int64_t logicalArea = int64_t(render->LogicalWidth()) * render->LogicalHeight();
    // This is a ratio of areas, not of sides: 1600 x 1200 over a logical 800 x 600 gives 1024,
    // shown as x4.0. The clamp comes before the narrowing to int.
    if (logicalArea != 0)
        figures.scale = int(std::clamp<int64_t>(int64_t(area) * kScaleUnit / logicalArea, INT_MIN, INT_MAX));
    std::fill(stats, stats + Render::kStatCount, 0u);
    return figures;
}

// Mode 0 draws nothing, yet the frame time and counters are still taken, so the averages are
// current once the overlay is switched on. Mode 2 shows the mouse line, and other modes the
// statistics.
void StatsOverlay::Draw(Fendle::Graphics& g, Fendle::Font* font, const Inputs& inputs, uint32_t now)
{
    const DebugOverlayState& state = DebugOverlay();
    const Fendle::TRect<int>& box = state.box;
    if (state.mode != 0) {
        g.SetColor(Ovek::Color(0xFF000000u));
        g.FillRect(box.mX, box.mY, box.mWidth, box.mHeight);
        g.SetColor(Ovek::Color(inputs.developerMode ? 0xFF00FF00u : kWhite));
        g.DrawRect(box.mX, box.mY, box.mWidth - 1, box.mHeight - 1);
        g.SetFont(font);
        g.SetColor(Ovek::kOpaqueWhite);
    }
    const uint32_t fps = RecordFrame(now);
    g.ApplyClip();
    const RendererFigures figures = ReadRenderer(inputs.render);
    mBatches.Add(figures.batches * kBatchUnit);
    mFill.Add(figures.fill);
    if (state.mode == 0)
        return;
    if (state.mode == 2) {
        if (!inputs.hasWidgetManager)
            return;
        char text[64];
        std::snprintf(text, sizeof text, "mouse : %4d,%4d [%4d,%4d]", inputs.lastMouseX, inputs.lastMouseY,
                      inputs.lastDownX, inputs.lastDownY);
        const int padding = font != nullptr ? font->mVertPadding : 0;
        const int ascent = font != nullptr ? font->mAscent : 0;
        g.DrawString(nstd::string(text), box.mX + 2, box.mY + padding + ascent + 1);
        return;
    }
    DrawStatistics(g, fps, figures, inputs);
}

// Lays the pieces out from left to right. Columns start no earlier than 1/6, 2/6 and 4/6 of the
// box width, which keeps them still while short figures change; a longer text pushes the following
// ones right.
void StatsOverlay::DrawStatistics(Fendle::Graphics& g, uint32_t fps, const RendererFigures& figures,
                                  const Inputs& inputs)
{
    const Fendle::TRect<int>& box = DebugOverlay().box;
    const int y = box.mY + 1;
    char text[96];
    int advance = 0;
    // Captures by reference, so each call draws the current text at the current advance; its
    // result is added to advance to place the next piece.
    auto piece = [&](const Ovek::Color& color) {
        const int x = box.mX + advance + 2;
        return g.DrawColoredString(text, -1, x, y, color, kPieceFlags);
    };

    std::snprintf(text, sizeof text, "fps:%3d", int(fps));
    // Red at 20 frames per second or less, white from 60, and halfway at 40.
    advance = std::max(piece(Towards(kRed, kWhite, (float(fps) - 20) * 0.025f)), box.mWidth / 6);

    const float batches = float(mBatches.Average()) / float(kBatchUnit);
    std::snprintf(text, sizeof text, " bpf:%.1f", batches);
    advance = std::max(advance + piece(Towards(kWhite, kRed, (batches - 50) * 0.01f)), box.mWidth * 2 / 6);

    const float fill = float(mFill.Average()) / kFillUnit;
    std::snprintf(text, sizeof text, " fpf:%3.2f(%2.1f)", fill, float(figures.fill1) / kFillUnit);
    advance += piece(Towards(kWhite, kRed, (fill - 4) * 0.1666f));

    // A scale of exactly 256 means equal areas, and the piece is left out.
    if (figures.scale != kScaleUnit) {
        std::snprintf(text, sizeof text, "x%2.1f ", float(figures.scale) / float(kScaleUnit));
        advance += piece(Ovek::Color(kGrey));
    }

    advance = std::max(advance, box.mWidth * 4 / 6);
    const float megabytes = float(inputs.textureBytes) / kMegabyte;
    // Adding 1 avoids a division by zero when no texture memory is in use; it also makes an exact
    // quarter show as 24.
    std::snprintf(text, sizeof text, " vm:%.1f(%2d)", megabytes,
                  int(inputs.tileBytes * 100 / (inputs.textureBytes + 1)));
    piece(Towards(kWhite, kRed, (megabytes - 100) * 0.005f));
}

} // namespace tesk
