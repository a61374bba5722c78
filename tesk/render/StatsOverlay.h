// tesk::StatsOverlay: the developer box over every frame with frame statistics or the mouse position.
#pragma once

#include <cstdint>

namespace Fendle {
class Font;
class Graphics;
}

namespace tesk {

class Render;

class StatsOverlay {
public:
    // Everything a pass reads besides the clock and the font.
    struct Inputs
    {
        Render* render = nullptr;  // may be null: no renderer figures
        int64_t textureBytes = 0;  // allocated texture bytes
        int64_t tileBytes = 0;     // bytes of image area held in them
        bool hasWidgetManager = false;
        int lastMouseX = 0, lastMouseY = 0;
        int lastDownX = 0, lastDownY = 0;
        bool developerMode = false;
    };

    // Sums of a value over two consecutive windows of frames.
    struct RunningAverage
    {
        uint32_t frames = 0;
        uint32_t previousFrames = 1;
        uint32_t window = 64;
        uint32_t sum = 0;
        uint32_t previousSum = 0;

        void Add(uint32_t value);
        uint32_t Average() const { return (sum + previousSum) / (frames + previousFrames); }
    };

    // The ring keeps this many frame times.
    static constexpr int kRingSize = 256;

    // The one overlay of the process.
    static StatsOverlay& Instance();

    // Sizes the box for the debug font and puts it in the bottom-right corner of the screen.
    static void SizeBox(const Fendle::Font* font, int screenWidth, int screenHeight);
    // The next statistics pass ignores the renderer counts gathered before it.
    void RequestReset() { mReset = true; }

    // One pass, every frame drawn to the screen: statistics always, the box when the
    // overlay mode is not 0.
    void Draw(Fendle::Graphics& g, Fendle::Font* font, const Inputs& inputs, uint32_t now);

    // Records a frame time; returns frames per second over the last second.
    uint32_t RecordFrame(uint32_t now);
    int FrameCount() const { return mCount; }
    const RunningAverage& Batches() const { return mBatches; }
    const RunningAverage& Fill() const { return mFill; }

private:
    struct RendererFigures
    {
        uint32_t batches = 0;
        uint32_t fill = 0;
        uint32_t fill1 = 0;
        int scale = 256;  // render scale x 256
    };
    RendererFigures ReadRenderer(Render* render);
    void DrawStatistics(Fendle::Graphics& g, uint32_t fps, const RendererFigures& figures, const Inputs& inputs);

    uint32_t mRing[kRingSize] = {};
    int mHead = 0;
    int mCount = 0;
    RunningAverage mBatches;
    RunningAverage mFill;
    bool mReset = false;
};

} // namespace tesk
