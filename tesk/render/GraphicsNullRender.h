// Fendle::GraphicsNullRender: a renderer that draws nothing, for graphics contexts made without one.
#pragma once

#include "tesk/render/Render.h"

namespace Fendle {

class GraphicsNullRender : public tesk::Render {
public:
    // The one shared instance, alive from first use to exit.
    static GraphicsNullRender& Instance();

    void SetColorWriteMask(int, int) override {}
    void ApplyClip(const Fendle::TRect<int>&) override {}
    void Present(bool, tesk::Cursor*) override {}
    int SubmitPrimitives(const DrawCall&, uint32_t, int, tesk::TriVertex*) override { return 0; }
};

} // namespace Fendle
