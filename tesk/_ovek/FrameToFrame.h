// FrameToFrame: the value of frame animations, two frames and the blend between them.
#pragma once

// Stores its three values as given; no check and no wrap.
struct FrameToFrame
{
    int from = 0;
    int to = 0;
    float blend = 0;

    FrameToFrame() = default;
    FrameToFrame(int fromFrame, int toFrame, float blendFactor)
        : from(fromFrame), to(toFrame), blend(blendFactor)
    {
    }

    friend bool operator==(const FrameToFrame&, const FrameToFrame&) = default;
};
