// A renderer whose device side records clips, write masks, presents and every drawn batch.
#pragma once

#include "tesk/render/RenderPredraw.h"

#include <vector>

namespace tesk::test {

class RecordingRender : public RenderPredraw {
public:
    struct DrawnBatch
    {
        Batch batch;
        std::vector<DeviceVertex> vertices;  // the batch's vertex range, as flushed
        std::vector<uint16_t> indices;       // relative to the batch's first vertex
    };

    std::vector<Fendle::TRect<int>> clips;
    std::vector<int> masks;
    std::vector<DrawnBatch> drawn;
    int presents = 0;

    // A frame on a logical screen of the given size, as the application opens one.
    void OpenFrame(int width = 1024, int height = 768)
    {
        Setup(nullptr, width, height, true, nullptr);
        BeginFrame(nullptr, 0);
        PushClipRect(Fendle::TRect<int>(0, 0, width, height), 0, 0);
    }

    void SetColorWriteMask(int, int mask) override
    {
        Present(false, nullptr);
        masks.push_back(mask);
    }
    void ApplyClip(const Fendle::TRect<int>& rect) override
    {
        Present(false, nullptr);
        clips.push_back(rect);
    }
    void Present(bool draw, tesk::Cursor*) override
    {
        FlushBatches();
        if (draw)
            ++presents;
    }

protected:
    void ApplyMaterial(const Batch&, const Batch*) override {}
    void DrawBatch(const Batch& batch, int vertexCount, int indexCount) override
    {
        DrawnBatch d;
        d.batch = batch;
        const DeviceVertex* v = LockedVertices() + batch.mFirstVertex;
        d.vertices.assign(v, v + vertexCount);
        const uint16_t* ix = LockedIndices() + batch.mFirstIndex;
        for (int i = 0; i < indexCount; ++i)
            d.indices.push_back(uint16_t(ix[i] - batch.mFirstVertex));
        drawn.push_back(d);
    }
    void EndMaterial(const Batch&) override {}
};

} // namespace tesk::test
