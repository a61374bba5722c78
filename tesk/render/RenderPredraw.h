// tesk::RenderPredraw: primitive submission that cuts quads along texture tiles and batches them for the device.
#pragma once

#include "tesk/render/Render.h"

namespace tesk {

class RenderPredraw : public Render {
public:
    // Device buffer limits.
    static constexpr int kMaxVertices = 1024;
    static constexpr int kMaxIndices = 2080;
    static constexpr int kMaxBatches = 32;
    // The last batch is joined only while fewer vertices than this are used.
    static constexpr int kJoinVertexLimit = 1018;
    // Room kept free in the vertex buffer when a new batch starts.
    static constexpr int kVertexSlack = 8;
    // Quads a deferred buffer of the tile splitter holds.
    static constexpr int kDeferredQuads = 20;
    // Batch kind bit: a fan was written into the batch, nothing may join it.
    static constexpr int kKindFanWritten = 0x20;

    // Pre-transformed device vertex: position, z, rhw, colour, two coordinate pairs.
    struct DeviceVertex
    {
        float x, y, z, rhw;
        uint32_t color;
        float u0, v0, u1, v1;
    };
    static_assert(sizeof(DeviceVertex) == 36);

    struct Batch
    {
        DrawCall mCall;
        int mKind = 0;
        int mFirstVertex = 0;
        int mFirstIndex = 0;
        int mPrimitives = 0;
    };

    struct Reservation
    {
        Batch* mBatch = nullptr;
        int mIndicesInBatch = 0;
        int mIndexRoom = 0;
        int mIndicesWritten = 0;
        int mPrimitivesAdded = 0;
        int mFirstFreeVertex = 0;
        int mVerticesInBatch = 0;
        int mVertexRoom = 0;
        int mVerticesWritten = 0;
        bool mNewBatch = false;
        DeviceVertex* mVertexWrite = nullptr;
        uint16_t* mIndexWrite = nullptr;
    };

    RenderPredraw() = default;

    int SubmitPrimitives(const DrawCall& call, uint32_t code, int count,
                         TriVertex* vertices) override;
    void SplitByTiles(DrawCall call, int stage, uint32_t code, int count, TriVertex* vertices);
    static void SplitQuad(TriVertex* quad, TriVertex* second, int split, int coordinate,
                          uint32_t code);
    int EmitBatched(const DrawCall& call, uint32_t code, int count, TriVertex* vertices);
    void CommitReservation(Reservation& reservation);

    virtual void WriteVertices(uint32_t code, DeviceVertex* destination, const TriVertex* source,
                               int count, const DrawCall& call);
    virtual bool ReserveBatch(Reservation* reservation, const DrawCall& call, uint32_t code,
                              int count);
    // Draws every pending batch with the state it was recorded under.
    void FlushBatches();
    // Drops the pending batches undrawn; the next batch writes from the buffers' start.
    void DiscardBatches();

    int PendingBatches() const { return mNumBatches; }
    const Batch& GetBatch(int index) const { return mBatches[index]; }
    int VerticesUsed() const { return mVerticesUsed; }
    int IndicesUsed() const { return mIndicesUsed; }
    // Two draw calls share a batch: same material and flags, the same texture per stage and,
    // with a constant colour, the same colour.
    bool SameBatchKey(const DrawCall& a, const DrawCall& b) const;

protected:
    // The device side of a flush, in batch order: the batch's material is applied (ending the
    // previous batch's material when it differs), the batch is drawn with its vertex and
    // index ranges, and after the last batch its material is ended.
    virtual void ApplyMaterial(const Batch& batch, const Batch* previous) = 0;
    virtual void DrawBatch(const Batch& batch, int vertexCount, int indexCount) = 0;
    virtual void EndMaterial(const Batch& last) = 0;
    // The buffers written between flushes; by default the renderer's own memory. A device
    // may hand out its own locked buffers instead (same layout, same capacities).
    virtual bool LockBuffers(DeviceVertex** vertices, uint16_t** indices);
    virtual void UnlockBuffers() {}

    const DeviceVertex* LockedVertices() const { return mLockedVertices; }
    const uint16_t* LockedIndices() const { return mLockedIndices; }

private:
    void SplitStage(DrawCall call, int stage, uint32_t code, int count, TriVertex* vertices);
    void CountBatch(const Batch& batch, int vertexCount, int indexCount);
    double TriangleArea(const Batch& batch, int indexCount) const;
    int TextureSlotOf(const DrawCall& call, int stage) const;
    void PixelToTexture(const DrawCall& call, int stage, int px, int py, float* u, float* v) const;

    int mNumBatches = 0;
    Batch mBatches[kMaxBatches + 1];
    int mVerticesUsed = 0;
    int mIndicesUsed = 0;
    Reservation* mReservation = nullptr;
    bool mLocked = false;
    DeviceVertex* mLockedVertices = nullptr;
    uint16_t* mLockedIndices = nullptr;
    DeviceVertex mOwnVertices[kMaxVertices];
    uint16_t mOwnIndices[kMaxIndices];
};

} // namespace tesk
