// Primitive submission: tile splitting of textured quads and batching into shared vertex and index buffers.
#include "tesk/render/RenderPredraw.h"

#include "tesk/_fendle/Image.h"
#include "tesk/core/Debug.h"
#include "tesk/render/TextureManager.h"

#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

// Vertices of one deferred buffer of the tile splitter.
constexpr int kDeferredVertices = RenderPredraw::kDeferredQuads * 4;

// Keeps the bits from bit k upward of a 16-bit coordinate; with k = 0 (one tile along the
// axis) nothing is kept, so that axis never separates quads.
int AxisMask(int shift)
{
    // Masking a coordinate gives the start of its tile: with a shift of 8 the mask is 0xFF00 and
    // 300 becomes 256.
    return shift == 0 ? 0 : (0xFFFF << shift) & 0xFFFF;
}

// The vertex between a and b at t, with coordinate c set to the split value.
TriVertex SplitPoint(const TriVertex& a, const TriVertex& b, float t, int split, int c,
                     uint32_t code)
{
    TriVertex p = a;
    p.x = (1 - t) * a.x + t * b.x;
    p.y = (1 - t) * a.y + t * b.y;
    // Set to the exact split value instead of an interpolated one, so the two pieces meet on the
    // tile border. The coordinate along the other axis stays as in a, since both ends of a cut
    // edge share it.
    p.pix[c] = static_cast<uint16_t>(split);
    if ((code & kPrimStateColor) == 0 && a.color != b.color)
        p.color = Ovek::Lerp(Ovek::Color(a.color), Ovek::Color(b.color), t).ToPacked();
    if (code & kPrimSecondPixels) {
        // Swaps 0 with 2 and 1 with 3, which is the same axis in the other pixel pair. It has to
        // move by the same fraction, or the second texture would shift against the first.
        int other = c ^ 2;
        float value = float(a.pix[other]) + (float(b.pix[other]) - float(a.pix[other])) * t;
        p.pix[other] = static_cast<uint16_t>(std::lround(value));
    }
    return p;
}

int LineListIndices(uint16_t* out, int base, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<uint16_t>(base + i);
    return n;
}

int LineStripIndices(uint16_t* out, int base, int n)
{
    // Writes the strip as separate segments, repeating each inner vertex, so n vertices take 2n -
    // 2 indices: four from base 10 give 10 11 11 12 12 13.
    int k = 0;
    out[k++] = static_cast<uint16_t>(base);
    for (int i = 1; i < n - 1; ++i) {
        out[k++] = static_cast<uint16_t>(base + i);
        out[k++] = static_cast<uint16_t>(base + i);
    }
    out[k++] = static_cast<uint16_t>(base + n - 1);
    return k;
}

// One strip over all quads, joined by degenerate triangles; the first quad of a batch has
// no join in front of it.
int QuadIndices(uint16_t* out, int base, int quads, bool batchEmpty, int previousLast)
{
    // The corners run round the quad while a strip needs them in zigzag, hence v, v + 1, v + 3, v
    // + 2. A join repeats the last index and the next first one. Two quads in an empty batch give
    // 0 1 3 2, then 2 4 for the join, then 4 5 7 6.
    int k = 0;
    for (int q = 0; q < quads; ++q) {
        int v = base + q * 4;
        if (q > 0 || !batchEmpty) {
            out[k++] = static_cast<uint16_t>(q > 0 ? v - 2 : previousLast);
            out[k++] = static_cast<uint16_t>(v);
        }
        out[k++] = static_cast<uint16_t>(v);
        out[k++] = static_cast<uint16_t>(v + 1);
        out[k++] = static_cast<uint16_t>(v + 3);
        out[k++] = static_cast<uint16_t>(v + 2);
    }
    return k;
}

// Row pairs in a serpentine: left to right on even rows, right to left on odd ones.
int GridIndices(uint16_t* out, int base, int columns, int rows)
{
    // Turning round at each row's end makes the next row start on the vertex just written, and
    // that repeat gives the degenerate triangles that link the rows without extra indices. For 2
    // by 2 cells: 0 3 1 4 2 5, then 5 8 4 7 3 6.
    int k = 0;
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i <= columns; ++i) {
            int c = (r % 2 == 0) ? i : columns - i;
            int a = base + r * (columns + 1) + c;
            out[k++] = static_cast<uint16_t>(a);
            out[k++] = static_cast<uint16_t>(a + columns + 1);
        }
    }
    return k;
}

} // namespace

int RenderPredraw::SubmitPrimitives(const DrawCall& original, uint32_t code, int count,
                                    TriVertex* vertices)
{
    if (count < 2)
        return 0;
    DrawCall call = original;
    Fendle::Image* image = call.mImages[0];
    bool tiled = call.NumTextures() > 0 && (code & kPrimUntextured) == 0 &&
                 (code & kPrimKindMask) > kPrimLineStrip;
    // An image's own draw mode replaces the one in the render state and stays there for later
    // draws, until the state is set or restored.
    if (tiled && image != nullptr && image->GetDrawMode() != 0)
        mDrawMode = image->GetDrawMode();
    // Mode and filtering are copied into the flags because SameBatchKey compares those; a change
    // of either then starts a new batch.
    call.mFlags = (call.mFlags & ~uint32_t(kCallModeMask | kCallFiltering)) |
                  (uint32_t(mDrawMode) & kCallModeMask) | (mFiltering ? kCallFiltering : 0u);
    if (tiled) {
        SplitByTiles(call, 0, code, count, vertices);
        return 0;
    }
    // Lines and calls without textures skip the tile search. The added flag makes WriteVertices
    // leave the texture coordinates at 0.
    return EmitBatched(call, code | kPrimUntextured, count, vertices);
}

void RenderPredraw::SplitByTiles(DrawCall call, int stage, uint32_t code, int count,
                                 TriVertex* vertices)
{
    // Settles one texture stage after another. A stage with several tiles goes to SplitStage,
    // which comes back here at the next stage for each tile it has picked. Once every stage has
    // its tile the vertices are emitted. The call is passed by value, so each branch keeps its own
    // tile choice.
    for (; stage < call.NumTextures(); ++stage) {
        Fendle::Image* image = call.mImages[stage];
        image->SetPassStamp(mPassCounter);
        // Has to run before the record is read, since the tile list decides whether the quads need
        // splitting.
        if (mTextureManager != nullptr)
            mTextureManager->Prepare(image);
        const TextureManager::ImageTextures* record = TextureManager::RecordOf(image);
        if (record != nullptr && record->tiles.size() > 1) {
            SplitStage(call, stage, code, count, vertices);
            return;
        }
        call.mTiles[stage] = 0;
    }
    EmitBatched(call, code, count, vertices);
}

void RenderPredraw::SplitStage(DrawCall call, int stage, uint32_t code, int count,
                               TriVertex* input)
{
    if ((code & kPrimKindMask) != kPrimQuads) {
        // Textured fans and grids must use images that fit one tile.
        TESK_ASSERT_NAMED(false, "false");
        return;
    }
    // Only whole quads are handled; up to three leftover vertices are dropped.
    count -= count % 4;
    const TextureManager::ImageTextures& record = *TextureManager::RecordOf(call.mImages[stage]);
    // The stage's pixel pair: coordinates 0 and 1, or 2 and 3 when it reads the second pair, as
    // the crossfade's second image does.
    const int cu = call.StageReadsSecondPair(stage) ? 2 : 0, cv = cu + 1;
    const int columns = record.colsMinus1 + 1;
    const int maskX = AxisMask(record.shiftX), maskY = AxisMask(record.shiftY);

    TriVertex columnBuffer[kDeferredVertices], rowBuffer[kDeferredVertices];
    int columnCount = 0, rowCount = 0;
    // Deferred quads go back in at the same stage, not the next one, because they start in another
    // tile and may cross further borders. The counts are zeroed only after both buffers have been
    // handed on.
    auto flushDeferred = [&]() {
        if (columnCount > 0)
            SplitByTiles(call, stage, code, columnCount, columnBuffer);
        if (rowCount > 0)
            SplitByTiles(call, stage, code, rowCount, rowBuffer);
        columnCount = rowCount = 0;
    };

    // Each round takes the tile of the first quad, emits the run of quads lying wholly inside it,
    // then deals with the quad that ended the run: one starting in another tile is put aside, one
    // crossing a border is cut.
    while (count > 0) {
        // Start of the tile holding the quad's first corner. With tiles 256 wide and a shift of 8,
        // a coordinate of 300 gives tx = 256, limitX = 512 and column 1.
        const int tx = input[0].pix[cu] & maskX, ty = input[0].pix[cv] & maskY;
        const int limitX = tx + record.tileWidth, limitY = ty + record.tileHeight;
        // Coordinates outside the image (drawn with texture coordinates of their own) find
        // no tile: those quads are dropped rather than read past the tile list.
        const int64_t tileAt = int64_t(ty >> record.shiftY) * columns + (tx >> record.shiftX);
        if (tx < 0 || ty < 0 || tileAt >= int64_t(record.tiles.size())) {
            input += 4;
            count -= 4;
            continue;
        }
        const uint16_t tileIndex = static_cast<uint16_t>(tileAt);
        enum { kNone, kOtherColumn, kOtherRow, kCrossing } result = kNone;
        bool crossRight = false, crossBottom = false;
        int run = 0;
        for (; run * 4 < count; ++run) {
            const TriVertex* quad = input + run * 4;
            if ((quad[0].pix[cu] & maskX) != tx) {
                result = kOtherColumn;
            } else if ((quad[0].pix[cv] & maskY) != ty) {
                result = kOtherRow;
            } else {
                // Corner 2 holds the exclusive far edge, so a quad ending exactly on the limit
                // still fits and is not cut.
                crossRight = quad[2].pix[cu] > limitX;
                crossBottom = quad[2].pix[cv] > limitY;
                if (crossRight || crossBottom)
                    result = kCrossing;
            }
            if (result != kNone)
                break;
        }
        if (run > 0) {
            call.mTiles[stage] = tileIndex;
            // The tile of this stage is settled for the whole run, so the search moves on to the
            // next stage, or to EmitBatched if this was the last.
            SplitByTiles(call, stage + 1, code, run * 4, input);
            input += run * 4;
            count -= run * 4;
            if (count == 0)
                break;
        }
        if (result == kOtherColumn || result == kOtherRow) {
            const bool isColumn = result == kOtherColumn;
            TriVertex* buffer = isColumn ? columnBuffer : rowBuffer;
            int& buffered = isColumn ? columnCount : rowCount;
            const int axis = isColumn ? cu : cv, mask = isColumn ? maskX : maskY;
            // A quad is put aside only with others that start in the same column or row as the
            // buffer's first. When it differs, both buffers are flushed and the quad is looked at
            // again; its buffer is then empty, so the second try stores it.
            if (buffered > 0 && (input[0].pix[axis] & mask) != (buffer[0].pix[axis] & mask)) {
                flushDeferred();
                continue;
            }
            std::copy(input, input + 4, buffer + buffered);
            buffered += 4;
            input += 4;
            count -= 4;
            if (buffered == kDeferredVertices || count == 0)
                flushDeferred();
        } else if (result == kCrossing) {
            // Cuts are made on a copy, so the caller's vertices keep their values.
            TriVertex piece[4];
            std::copy(input, input + 4, piece);
            // The right part is cut off first at full height, the bottom part then from what
            // remains. With 256 x 256 tiles, a quad of 600 x 300 at the image's origin leaves a
            // piece of 256 x 256, a column part of 344 x 300 and a row part of 256 x 44. The
            // column part meets the lower border when it is flushed.
            if (crossRight) {
                SplitQuad(piece, columnBuffer + columnCount, limitX, cu, code);
                columnCount += 4;
            }
            if (crossBottom) {
                SplitQuad(piece, rowBuffer + rowCount, limitY, cv, code);
                rowCount += 4;
            }
            input += 4;
            count -= 4;
            call.mTiles[stage] = tileIndex;
            SplitByTiles(call, stage + 1, code, 4, piece);
            // Both counts grow by four and are flushed on reaching the capacity, a multiple of
            // four, so the next quad or cut always finds four free slots.
            if (columnCount == kDeferredVertices || rowCount == kDeferredVertices)
                flushDeferred();
        }
    }
    // A crossing quad at the end of the input leaves its parts in the buffers, and they are sent
    // on here.
    flushDeferred();
}

void RenderPredraw::SplitQuad(TriVertex* q, TriVertex* r, int split, int c, uint32_t code)
{
    // The cut's position as a fraction of the quad: from 0 to 400 with a split at 256, t is 0.64.
    // A quad without extent on this axis uses 0 instead of dividing by zero.
    float span = float(q[2].pix[c]) - float(q[0].pix[c]);
    float t = span != 0 ? (float(split) - float(q[0].pix[c])) / span : 0.0f;
    std::copy(q, q + 4, r);
    // Even coordinates are horizontal, so the cut goes through the top edge (0 to 3) and the
    // bottom edge (1 to 2); odd ones cut the left and right edges. The near part stays in q, the
    // far part goes to r, and both keep the corner order that later splits need.
    if (c % 2 == 0) {
        TriVertex first = SplitPoint(q[0], q[3], t, split, c, code);
        TriVertex second = SplitPoint(q[1], q[2], t, split, c, code);
        q[3] = first;
        r[0] = first;
        q[2] = second;
        r[1] = second;
    } else {
        TriVertex first = SplitPoint(q[0], q[1], t, split, c, code);
        TriVertex second = SplitPoint(q[3], q[2], t, split, c, code);
        q[1] = first;
        r[0] = first;
        q[2] = second;
        r[3] = second;
    }
}

int RenderPredraw::EmitBatched(const DrawCall& call, uint32_t code, int count,
                               TriVertex* input)
{
    const int kind = int(code & kPrimKindMask);
    Reservation r;
    if (!ReserveBatch(&r, call, code, count))
        return 0;
    // Copied at the start, because input moves on with each chunk and every chunk of a fan needs
    // the same centre.
    const TriVertex centre = input[0];
    bool firstChunk = true;
    for (;;) {
        // A draw larger than the free space goes out in chunks. Each case below may lower n
        // further to fit the index room, and sets consumed to how far the input moves on.
        int n = std::min(count, r.mVertexRoom);
        int consumed = 0, indices = 0, primitives = 0;
        const int base = r.mFirstFreeVertex;
        TriVertex* source = input;
        TriVertex savedSlot;
        switch (kind) {
        case kPrimLineList:
            // A vertex without a partner makes no line, so an odd last one is dropped.
            count &= ~1;
            n = std::min(n & ~1, r.mIndexRoom & ~1);
            indices = LineListIndices(r.mIndexWrite, base, n);
            primitives = n / 2;
            consumed = n;
            break;
        case kPrimLineStrip:
            // n vertices need 2n - 2 indices, so a room of 100 holds 51 vertices.
            if (2 * n - 2 > r.mIndexRoom)
                n = r.mIndexRoom / 2 + 1;
            indices = LineStripIndices(r.mIndexWrite, base, n);
            primitives = n - 1;
            // A strip that goes on writes its last vertex again in the next chunk.
            consumed = n < count ? n - 1 : n;
            break;
        case kPrimFan:
            primitives = n - 2;
            // Moves on by two less than it wrote, leaving one slot for the centre and one for the
            // last rim vertex. Ten vertices with room for six write 0 to 5 and go on at 4; the
            // second chunk is the centre and 5 to 9. Both have four triangles, together the eight
            // of the whole fan.
            consumed = n < count ? n - 2 : n;
            if (!firstChunk) {
                savedSlot = input[0];
                input[0] = centre;
            }
            // With this bit mKind no longer equals the plain kind, so ReserveBatch never joins
            // another fan to this batch. Two fans can't share one centre.
            r.mBatch->mKind |= kKindFanWritten;
            break;
        case kPrimQuads: {
            count &= ~3;
            int quads = n / 4;
            bool empty = r.mNewBatch;
            // The first quad of a new batch takes 4 indices and each further one 6 because of its
            // join. A room of 16 holds three quads in a new batch but two in a joined one.
            int fit = empty ? (r.mIndexRoom >= 4 ? 1 + (r.mIndexRoom - 4) / 6 : 0)
                            : r.mIndexRoom / 6;
            quads = std::min(quads, fit);
            n = quads * 4;
            // The join has to repeat the last index of the strip so far, which is read back from
            // the index buffer.
            int previousLast = empty || mIndicesUsed == 0 ? 0 : mLockedIndices[mIndicesUsed - 1];
            indices = QuadIndices(r.mIndexWrite, base, quads, empty, previousLast);
            // A strip has two triangles fewer than indices, and only the start of the batch pays
            // for that. The first quad adds 2; a joined quad adds 6, four of them degenerate.
            primitives = empty ? std::max(indices - 2, 0) : indices;
            consumed = n;
            break;
        }
        case kPrimGrid: {
            const int columns = int((code >> kPrimGridColsShift) & 255) + 1;
            const int rows = int((code >> kPrimGridRowsShift) & 255) + 1;
            // The grid is one unbroken strip and can't be continued in a second chunk, so it is
            // drawn whole in a batch of its own or not at all.
            const int ixNum = 2 * (columns + 1) * rows;
            TESK_ASSERT_NAMED(r.mNewBatch, "aBatch.mBxNew");
            TESK_ASSERT_NAMED((columns + 1) * (rows + 1) == count,
                              "( aCols + 1 )*( aRows + 1 ) == theNumVerts");
            TESK_ASSERT_NAMED(ixNum <= r.mIndexRoom, "aIxNum <= aBatch.mIxMax");
            TESK_ASSERT_NAMED(n == count, "aVxNum == theNumVerts");
            if (!r.mNewBatch || (columns + 1) * (rows + 1) != count || ixNum > r.mIndexRoom ||
                n != count) {
                mReservation = nullptr;
                // No primitives were added, so this takes back the batch that ReserveBatch has
                // just opened.
                CommitReservation(r);
                return 0;
            }
            indices = GridIndices(r.mIndexWrite, base, columns, rows);
            primitives = indices - 2;
            consumed = n;
            break;
        }
        default:
            break;
        }
        WriteVertices(code, r.mVertexWrite, source, n, call);
        // The centre only borrowed this slot of the caller's array; the vertex that was there is
        // put back once the chunk is written.
        if (kind == kPrimFan && !firstChunk)
            input[0] = savedSlot;
        r.mIndicesWritten = indices;
        r.mPrimitivesAdded = primitives;
        r.mVerticesWritten = n;
        CommitReservation(r);
        // Nothing fitted, and going on with the same input would loop forever.
        if (consumed <= 0)
            break;
        count -= consumed;
        input += consumed;
        // A fan's next chunk starts at the slot before the previous chunk's last vertex,
        // which holds the centre while it is written.
        firstChunk = false;
        if (count <= 0 || !ReserveBatch(&r, call, code, count))
            break;
    }
    return 0;
}

void RenderPredraw::CommitReservation(Reservation& r)
{
    mReservation = nullptr;
    mIndicesUsed += r.mIndicesWritten;
    mVerticesUsed += r.mVerticesWritten;
    r.mBatch->mPrimitives += r.mPrimitivesAdded;
    // A last batch without primitives is removed, so FlushBatches has no empty one to draw.
    if (r.mBatch->mPrimitives == 0 && mNumBatches > 0 && r.mBatch == &mBatches[mNumBatches - 1])
        --mNumBatches;
}

int RenderPredraw::TextureSlotOf(const DrawCall& call, int stage) const
{
    const TextureManager::ImageTextures* record = TextureManager::RecordOf(call.mImages[stage]);
    if (record == nullptr || record->tiles.empty())
        return 0;
    // The slot number identifies the texture; tiles sharing a slot can therefore share a batch. A
    // result of 0 means there are no textures.
    return int(record->TileAt(call.mTiles[stage]).slot);
}

bool RenderPredraw::SameBatchKey(const DrawCall& a, const DrawCall& b) const
{
    if (a.mMaterial != b.mMaterial || a.mFlags != b.mFlags)
        return false;
    for (int stage = 0; stage < a.NumTextures(); ++stage) {
        // Images without textures (no texture manager) are told apart by identity.
        int slotA = TextureSlotOf(a, stage), slotB = TextureSlotOf(b, stage);
        if (slotA != slotB)
            return false;
        if (slotA == 0 && (a.mImages[stage] != b.mImages[stage] || a.mTiles[stage] != b.mTiles[stage]))
            return false;
    }
    // A colour counts only if the call has set one; otherwise the field is ignored.
    return (a.mFlags & kCallHasColor) == 0 || a.mColor == b.mColor;
}

bool RenderPredraw::ReserveBatch(Reservation* r, const DrawCall& call, uint32_t code, int count)
{
    const int kind = int(code & kPrimKindMask);
    if (kind == 0 || count < 2)
        return false;
    bool join = false;
    // Joining the last batch saves a draw call. It needs the same kind and key and a vertex count
    // still below the limit. Grids stay out, as they must start their own strip.
    if (mNumBatches > 0 && mVerticesUsed < kJoinVertexLimit && kind != kPrimGrid) {
        const Batch& last = mBatches[mNumBatches - 1];
        join = last.mKind == kind && SameBatchKey(last.mCall, call);
    }
    *r = Reservation();
    if (!join) {
        // Flushes first if the batch table is full or the draw would not fit. For a count below
        // kMaxVertices the test is count + mVerticesUsed + kVertexSlack against the capacity. For
        // larger ones only the part beyond whole buffers counts, plus one vertex per whole buffer.
        if (mNumBatches == kMaxBatches ||
            (count % kMaxVertices) + (count / kMaxVertices) + mVerticesUsed + kVertexSlack >=
                kMaxVertices)
            FlushBatches();
        if (!mLocked) {
            if (!LockBuffers(&mLockedVertices, &mLockedIndices))
                return false;
            mLocked = true;
            // A new lock starts with empty buffers. The counts are reset here and not in
            // FlushBatches, which leaves the used ones standing.
            mVerticesUsed = mIndicesUsed = mNumBatches = 0;
        }
        Batch& batch = mBatches[mNumBatches++];
        batch.mCall = call;
        batch.mKind = kind;
        batch.mFirstVertex = mVerticesUsed;
        batch.mFirstIndex = mIndicesUsed;
        batch.mPrimitives = 0;
        r->mNewBatch = true;
    }
    Batch& batch = mBatches[mNumBatches - 1];
    r->mBatch = &batch;
    r->mIndicesInBatch = mIndicesUsed - batch.mFirstIndex;
    r->mIndexRoom = kMaxIndices - mIndicesUsed;
    r->mVerticesInBatch = mVerticesUsed - batch.mFirstVertex;
    r->mVertexRoom = kMaxVertices - mVerticesUsed;
    r->mFirstFreeVertex = mVerticesUsed;
    r->mVertexWrite = mLockedVertices + mVerticesUsed;
    r->mIndexWrite = mLockedIndices + mIndicesUsed;
    // Points at the caller's own reservation, so it is valid only until CommitReservation clears
    // it.
    mReservation = r;
    return true;
}

bool RenderPredraw::LockBuffers(DeviceVertex** vertices, uint16_t** indices)
{
    *vertices = mOwnVertices;
    *indices = mOwnIndices;
    return true;
}

void RenderPredraw::WriteVertices(uint32_t code, DeviceVertex* out, const TriVertex* in, int n,
                                  const DrawCall& call)
{
    const Transform2D& transform = TopTransform();
    const uint32_t stateColor = mColor.ToPacked();
    // Multiplying by opaque white changes nothing, so the tint is skipped for it.
    const bool tint = (code & kPrimTintColor) && !(mColor == Ovek::kOpaqueWhite);
    const bool textured = (code & kPrimUntextured) == 0;
    const bool pixels = (code & 0x300) != 0;
    const bool second = (code & kPrimSecondPixels) != 0;
    for (int i = 0; i < n; ++i) {
        const TriVertex& v = in[i];
        DeviceVertex& d = out[i];
        // Transformed here and not by the device, so draws with different transforms can share a
        // batch; the transform is no part of the batch key.
        TVector2<float> p = transform.Apply(v.x, v.y);
        d = DeviceVertex{p.x, p.y, 0, 1.0f, stateColor, 0, 0, 0, 0};
        if ((code & kPrimStateColor) == 0)
            d.color = v.color;
        if (tint)
            d.color = Ovek::PackedMultiply(stateColor, d.color);
        if (!textured)
            continue;
        if (!pixels) {
            d.u0 = v.uv[0];
            d.v0 = v.uv[1];
            continue;
        }
        PixelToTexture(call, 0, v.pix[0], v.pix[1], &d.u0, &d.v0);
        if (second)
            PixelToTexture(call, 1, v.pix[2], v.pix[3], &d.u1, &d.v1);
    }
}

void RenderPredraw::PixelToTexture(const DrawCall& call, int stage, int px, int py, float* u,
                                   float* v) const
{
    const Fendle::Image* image = call.mImages[stage];
    if (image == nullptr) {
        *u = *v = 0;
        return;
    }
    const TextureManager::ImageTextures* record = TextureManager::RecordOf(image);
    if (record == nullptr || record->tiles.empty() || mTextureManager == nullptr) {
        // No textures: coordinates over the whole image.
        *u = image->GetWidth() > 0 ? float(px) / float(image->GetWidth()) : 0;
        *v = image->GetHeight() > 0 ? float(py) / float(image->GetHeight()) : 0;
        return;
    }
    const TextureManager::Tile& tile = record->TileAt(call.mTiles[stage]);
    const TextureManager::Slot& slot = mTextureManager->GetSlot(tile.slot);
    *u = float(tile.texX + px - tile.imageX) * slot.invWidth;
    *v = float(tile.texY + py - tile.imageY) * slot.invHeight;
}

void RenderPredraw::FlushBatches()
{
    if (mNumBatches == 0)
        return;
    // Pixel centres sit on integers after the half-pixel shift; the viewport origin moves
    // the pre-transformed vertices into place.
    const float dx = float(mViewport.mX) - 0.5f, dy = float(mViewport.mY) - 0.5f;
    // Covers all vertices of all batches in one pass. It must happen while the buffers are locked
    // and only once, which holds because the lock ends below and new vertices go into a new one.
    for (int i = 0; i < mVerticesUsed; ++i) {
        mLockedVertices[i].x += dx;
        mLockedVertices[i].y += dy;
    }
    // An entry past the last batch marks the end, so each batch's size is the next one's start
    // minus its own, the last included. The table therefore needs one slot more than kMaxBatches.
    Batch& closing = mBatches[mNumBatches];
    closing.mFirstVertex = mVerticesUsed;
    closing.mFirstIndex = mIndicesUsed;
    // Counted while the written buffers are still readable.
    for (int i = 0; i < mNumBatches; ++i)
        CountBatch(mBatches[i], mBatches[i + 1].mFirstVertex - mBatches[i].mFirstVertex,
                   mBatches[i + 1].mFirstIndex - mBatches[i].mFirstIndex);
    UnlockBuffers();
    mLocked = false;
    for (int i = 0; i < mNumBatches; ++i) {
        const Batch& batch = mBatches[i];
        const Batch& next = mBatches[i + 1];
        // The previous batch is handed along so that the material step can compare the two; the
        // first batch has none.
        ApplyMaterial(batch, i > 0 ? &mBatches[i - 1] : nullptr);
        DrawBatch(batch, next.mFirstVertex - batch.mFirstVertex,
                  next.mFirstIndex - batch.mFirstIndex);
    }
    EndMaterial(mBatches[mNumBatches - 1]);
    mNumBatches = 0;
}

void RenderPredraw::DiscardBatches()
{
    // Pending batches are forgotten without being drawn. The lock is left alone, so if it is held
    // the next batch writes from the start of the same buffers.
    mNumBatches = 0;
    mVerticesUsed = mIndicesUsed = 0;
}

void RenderPredraw::CountBatch(const Batch& batch, int vertexCount, int indexCount)
{
    uint32_t* group = mStats + (batch.mCall.mMaterial == CrossfadeMaterial() ? kStatGroupSize : 0);
    group[kStatBatches] += 1;
    group[kStatPrimitives] += uint32_t(batch.mPrimitives);
    group[kStatVertices] += uint32_t(vertexCount);
    group[kStatIndices] += uint32_t(indexCount);
    // The two words are joined for the sum, so a carry reaches the high word: 0xFFFFFFFF plus 1
    // gives low 0 and high 1.
    uint64_t pixels = uint64_t(group[kStatPixelsLow]) | uint64_t(group[kStatPixelsHigh]) << 32;
    pixels += uint64_t(TriangleArea(batch, indexCount) + 0.5);
    group[kStatPixelsLow] = uint32_t(pixels);
    group[kStatPixelsHigh] = uint32_t(pixels >> 32);
}

// The area the batch's triangles cover, overlaps counted twice; lines cover none.
double RenderPredraw::TriangleArea(const Batch& batch, int indexCount) const
{
    // The mask takes off the bit that marks a written fan.
    const uint32_t kind = batch.mKind & kPrimKindMask;
    if (kind <= kPrimLineStrip)
        return 0;
    auto vertexAt = [&](int k) -> const DeviceVertex& {
        // Fans write no indices, so with an index count of 0 the vertices are read in order from
        // the batch's first.
        return indexCount > 0 ? mLockedVertices[mLockedIndices[batch.mFirstIndex + k]]
                              : mLockedVertices[batch.mFirstVertex + k];
    };
    auto area = [](const DeviceVertex& a, const DeviceVertex& b, const DeviceVertex& c) {
        // Half the cross product of two sides. The absolute value is needed because the winding
        // alternates along a strip. Degenerate join triangles come out as 0.
        return std::fabs(double(b.x - a.x) * double(c.y - a.y) - double(c.x - a.x) * double(b.y - a.y)) / 2;
    };
    double sum = 0;
    for (int t = 0; t < batch.mPrimitives; ++t)
        sum += kind == kPrimFan ? area(vertexAt(0), vertexAt(t + 1), vertexAt(t + 2))
                                : area(vertexAt(t), vertexAt(t + 1), vertexAt(t + 2));
    return sum;
}

} // namespace tesk
