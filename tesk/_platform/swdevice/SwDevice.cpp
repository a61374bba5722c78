// The software device: state keeping, primitive assembly into the queue, and band-parallel flushing.
#include "tesk/_platform/swdevice/SwDevice.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace tesk::gfx {

namespace {

// Implements a graphics device that draws on the processor. State calls only change fields and set
// mStateDirty; draw calls snapshot that state, turn primitives into lines and triangles, and
// append them to mQueue. Flush rasterises the queue, split into horizontal bands when that pays.
// When triangles pile up, FlushFull can instead hand the queue to worker threads as mAhead while
// the caller fills a new one. FinishAhead must run before mAhead is reused or newer drawing
// touches the target. Surfaces and textures are held by raw pointer and leave through
// ForgetSurface and ForgetTexture.
bool Is32Bit(Format f) { return f == kFmtA8R8G8B8 || f == kFmtX8R8G8B8; }

// The cores this process may run on (all of the machine's when that cannot be told).
unsigned UsableCores()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return unsigned(std::max(1, CPU_COUNT(&set)));
    // hardware_concurrency may return 0 when the count is unknown; without the floor of 1,
    // WorkerCount would come out as -1.
    return std::max(1u, std::thread::hardware_concurrency());
}

int WorkerCount(int requested)
{
    if (requested >= 0)
        return requested;
    // A few bands are enough to fill a 1024x768 target; more threads only add hand-offs, and
    // threads beyond the cores the process may use only take turns with the caller.
    constexpr unsigned kMaxBands = 8;
    // One is taken off for the calling thread, which draws a share itself: 16 usable cores give
    // min(16, 8) - 1 = 7 workers, and a single core gives none.
    return int(std::min(UsableCores(), kMaxBands)) - 1;
}

} // namespace

// Only the size is taken from params for the back buffer; its format is X8R8G8B8 whatever they ask
// for. A negative workerThreads lets WorkerCount choose by the cores, and 0 means no workers.
SwDevice::SwDevice(const PresentParameters& params, int workerThreads, PresentHook hook,
                   void* hookContext)
    : mBackBuffer(std::make_unique<SwSurface>(this, params.backBufferWidth, params.backBufferHeight,
                                              kFmtX8R8G8B8)),
      mTarget(mBackBuffer.get()), mWorkers(WorkerCount(workerThreads)), mHook(hook),
      mHookContext(hookContext)
{
    mViewport = {0, 0, params.backBufferWidth, params.backBufferHeight, 0, 1};
    mRenderStates[kRsSrcBlend] = kBlendOne;
    mRenderStates[kRsDestBlend] = kBlendZero;
    mRenderStates[kRsColorWriteMask] = 0xF;
    mRenderStates[kRsTextureFactor] = 0xFFFFFFFFu;
    mRenderStates[kRsLighting] = 1;
    mRenderStates[kRsDitherEnable] = 0;
    mRenderStates[kRsCullMode] = 1;
    mRenderStates[kRsZEnable] = 0;
    mRenderStates[kRsZWriteEnable] = 1;
    // Stage 0 starts as texture times current colour with the texture's alpha, and the later
    // stages start disabled. Stages 0, 1 and 2 read coordinate pairs 0, 1 and 1, since a vertex
    // carries only two pairs.
    for (int k = 0; k < kMaxStages; ++k) {
        uint32_t* s = mStageStates[k];
        s[kTssColorOp] = k == 0 ? kTopModulate : kTopDisable;
        s[kTssColorArg1] = kTaTexture;
        s[kTssColorArg2] = kTaCurrent;
        s[kTssAlphaOp] = k == 0 ? kTopSelectArg1 : kTopDisable;
        s[kTssAlphaArg1] = kTaTexture;
        s[kTssAlphaArg2] = kTaCurrent;
        s[kTssTexCoordIndex] = uint32_t(std::min(k, 1));
        s[kTssAddressU] = kAddressWrap;
        s[kTssAddressV] = kAddressWrap;
        s[kTssMinFilter] = kFilterPoint;
        s[kTssMagFilter] = kFilterPoint;
        s[kTssMipFilter] = kFilterNone;
    }
}

SwDevice::~SwDevice()
{
    // The workers read mAhead and write target pixels, so they must stop before any member is
    // destroyed. Drawing still in mQueue is dropped, not carried out.
    mWorkers.Finish();
    mQueue.Clear();
    mBackBuffer->DetachDevice();
}

Result SwDevice::GetBackBuffer(Surface** out)
{
    if (!out)
        return kErrInvalidCall;
    *out = mBackBuffer.get();
    return kOk;
}

// Null selects the back buffer. A surface of another class, or one that is not 32-bit, is refused
// and the current target stays.
Result SwDevice::SetRenderTarget(Surface* target)
{
    SwSurface* surface = target ? dynamic_cast<SwSurface*>(target) : mBackBuffer.get();
    if (!surface || !Is32Bit(surface->GetFormat()))
        return kErrInvalidCall;
    // Queued commands do not record their target, so they must be drawn into the old one before
    // mTarget changes.
    if (surface != mTarget) {
        Flush();
        mTarget = surface;
    }
    // The viewport goes back to the full surface even when the same target is set again, so a
    // caller's clip has to be set after this call.
    mViewport = {0, 0, surface->Width(), surface->Height(), 0, 1};
    mStateDirty = true;
    return kOk;
}

// Any levels value up to 1 is accepted and 2 or more fails; pool has no influence on the result.
Result SwDevice::CreateTexture(int32_t width, int32_t height, int32_t levels, Usage usage,
                               Format format, Pool pool, std::unique_ptr<Texture>* out)
{
    if (!out || width <= 0 || height <= 0 || levels > 1 || !Is32Bit(format))
        return kErrInvalidCall;
    *out = std::make_unique<SwTexture>(this, width, height, format, usage);
    return kOk;
}

Result SwDevice::CreateRenderTarget(int32_t width, int32_t height, Format format, bool lockable,
                                    std::unique_ptr<Surface>* out)
{
    if (!out || width <= 0 || height <= 0 || !Is32Bit(format))
        return kErrInvalidCall;
    *out = std::make_unique<SwSurface>(this, width, height, format);
    return kOk;
}

Result SwDevice::CreateVertexBuffer(int32_t vertices, std::unique_ptr<VertexBuffer>* out)
{
    if (!out || vertices <= 0)
        return kErrInvalidCall;
    *out = std::make_unique<SwVertexBuffer>(vertices);
    return kOk;
}

Result SwDevice::CreateIndexBuffer(int32_t indices, std::unique_ptr<IndexBuffer>* out)
{
    if (!out || indices <= 0)
        return kErrInvalidCall;
    *out = std::make_unique<SwIndexBuffer>(indices);
    return kOk;
}

// The flag only enforces pairing with EndScene. Draws and Clear do not consult it, and EndScene
// does not flush.
Result SwDevice::BeginScene()
{
    if (mInScene)
        return kErrInvalidCall;
    mInScene = true;
    return kOk;
}

Result SwDevice::EndScene()
{
    if (!mInScene)
        return kErrInvalidCall;
    mInScene = false;
    return kOk;
}

// Cuts the viewport down to the target. The lower bound x0 for x1 keeps the width from going
// negative: on a target 100 wide, x = -10 with width 50 gives 0 to 40, and x = 150 with width 50
// gives 100 to 100, an empty rectangle.
Rect SwDevice::ViewportRect() const
{
    const int32_t x0 = std::clamp(mViewport.x, 0, mTarget->Width());
    const int32_t y0 = std::clamp(mViewport.y, 0, mTarget->Height());
    const int32_t x1 = std::clamp(mViewport.x + mViewport.width, x0, mTarget->Width());
    const int32_t y1 = std::clamp(mViewport.y + mViewport.height, y0, mTarget->Height());
    return {x0, y0, x1 - x0, y1 - y0};
}

// Queued like a draw, so it keeps its place among the primitives. The rectangle is worked out now,
// which makes later viewport changes harmless to it. A full 1024x768 clear adds 786432 to the
// work.
Result SwDevice::Clear(uint32_t color)
{
    SwCommand cmd{SwCommand::kClear, color, ViewportRect(), 0, 0};
    mQueue.commands.push_back(cmd);
    mQueue.work += int64_t(cmd.rect.width) * cmd.rect.height;
    return kOk;
}

Result SwDevice::SetViewport(const Viewport& viewport)
{
    if (viewport.width < 0 || viewport.height < 0)
        return kErrInvalidCall;
    mViewport = viewport;
    mStateDirty = true;
    return kOk;
}

Result SwDevice::GetViewport(Viewport* out)
{
    if (!out)
        return kErrInvalidCall;
    *out = mViewport;
    return kOk;
}

Result SwDevice::SetRenderState(RenderState state, uint32_t value)
{
    if (state < 0 || state >= kRsCount)
        return kErrInvalidCall;
    // The same value again leaves the queued drawing state as it is.
    if (mRenderStates[state] != value) {
        mRenderStates[state] = value;
        mStateDirty = true;
    }
    return kOk;
}

Result SwDevice::GetRenderState(RenderState state, uint32_t* out)
{
    if (state < 0 || state >= kRsCount || !out)
        return kErrInvalidCall;
    *out = mRenderStates[state];
    return kOk;
}

Result SwDevice::SetTextureStageState(int32_t stage, TextureStageState state, uint32_t value)
{
    if (stage < 0 || stage >= kMaxStages || state < 0 || state >= kTssCount)
        return kErrInvalidCall;
    if (mStageStates[stage][state] != value) {
        mStageStates[stage][state] = value;
        mStateDirty = true;
    }
    return kOk;
}

Result SwDevice::GetTextureStageState(int32_t stage, TextureStageState state, uint32_t* out)
{
    if (stage < 0 || stage >= kMaxStages || state < 0 || state >= kTssCount || !out)
        return kErrInvalidCall;
    *out = mStageStates[stage][state];
    return kOk;
}

Result SwDevice::SetTexture(int32_t stage, Texture* texture)
{
    if (stage < 0 || stage >= kMaxStages)
        return kErrInvalidCall;
    SwTexture* sw = texture ? dynamic_cast<SwTexture*>(texture) : nullptr;
    if (texture && !sw)
        return kErrInvalidCall;
    if (mTextures[stage] != sw) {
        mTextures[stage] = sw;
        mStateDirty = true;
    }
    return kOk;
}

// A buffer of another class fails and also leaves no stream bound, unlike SetTexture, which keeps
// the old binding on failure. The stream is not part of the drawing state, so mStateDirty stays as
// it is.
Result SwDevice::SetStreamSource(VertexBuffer* buffer)
{
    mStream = buffer ? dynamic_cast<SwVertexBuffer*>(buffer) : nullptr;
    return buffer && !mStream ? kErrInvalidCall : kOk;
}

Result SwDevice::SetIndices(IndexBuffer* buffer)
{
    mIndices = buffer ? dynamic_cast<SwIndexBuffer*>(buffer) : nullptr;
    return buffer && !mIndices ? kErrInvalidCall : kOk;
}

// Returns the index of the snapshot that new primitives should refer to. Snapshots are appended
// and not edited, because queued triangles and lines name them by index. Changing a value and then
// restoring it still sets mStateDirty, and so costs one more snapshot.
int32_t SwDevice::CurrentStateIndex()
{
    if (!mStateDirty && !mQueue.states.empty())
        return int32_t(mQueue.states.size()) - 1;
    SwDrawState st;
    st.blendEnable = mRenderStates[kRsAlphaBlendEnable] != 0;
    st.srcBlend = mRenderStates[kRsSrcBlend];
    st.destBlend = mRenderStates[kRsDestBlend];
    // On an X8R8G8B8 target mask 7 becomes 15, while 0 and 8 stay unchanged because no colour
    // channel is on.
    st.writeMask = mRenderStates[kRsColorWriteMask] & 0xF;
    // A target without alpha has no alpha byte to keep: drawing writes all four bytes, as the
    // mask with alpha in it would, and the fourth byte is not part of the picture.
    if (mTarget->GetFormat() == kFmtX8R8G8B8 && (st.writeMask & 7) != 0)
        st.writeMask |= 8;
    st.textureFactor = mRenderStates[kRsTextureFactor];
    st.clip = ViewportRect();
    for (int k = 0; k < kMaxStages; ++k) {
        const uint32_t* s = mStageStates[k];
        SwStage& out = st.stages[k];
        out.colorOp = s[kTssColorOp];
        out.colorArg1 = s[kTssColorArg1];
        out.colorArg2 = s[kTssColorArg2];
        out.alphaOp = s[kTssAlphaOp];
        out.alphaArg1 = s[kTssAlphaArg1];
        out.alphaArg2 = s[kTssAlphaArg2];
        out.texCoordIndex = s[kTssTexCoordIndex] & 1;
        out.addressU = s[kTssAddressU];
        out.addressV = s[kTssAddressV];
        out.minFilter = s[kTssMinFilter];
        out.magFilter = s[kTssMagFilter];
        out.mipFilter = s[kTssMipFilter];
        // The snapshot holds a raw pointer to the texels, so the texture has to live until this
        // queue is drawn; ForgetTexture flushes for that reason.
        if (SwTexture* t = mTextures[k]) {
            out.texels = t->Level0().Pixels();
            out.texWidth = t->Level0().Width();
            out.texHeight = t->Level0().Height();
        }
    }
    st.Prepare();
    mQueue.states.push_back(st);
    mStateDirty = false;
    return int32_t(mQueue.states.size()) - 1;
}

// indexAt maps a position in the primitive list to a vertex number, so plain and indexed draws
// share this code. All checks come before the queue is touched, so a failing call queues nothing.
template <class IndexAt>
Result SwDevice::Assemble(PrimitiveType type, int32_t primitives, int32_t available, IndexAt indexAt)
{
    if (!mStream || primitives <= 0)
        return kErrInvalidCall;
    // Ten lines need 20 positions; ten triangles of a strip or fan need 12, as each one after the
    // first reuses two corners.
    const int32_t needed = type == kPrimLineList ? 2 * primitives : primitives + 2;
    if (needed > available)
        return kErrInvalidCall;
    const Vertex* vertices = mStream->Data();
    const int32_t capacity = mStream->Capacity();
    // A 16-bit index can name vertices far beyond the stream, so each position is checked before
    // any vertex is read.
    for (int32_t k = 0; k < needed; ++k)
        if (indexAt(k) < 0 || indexAt(k) >= capacity)
            return kErrInvalidCall;
    const int32_t state = CurrentStateIndex();
    const bool lines = type == kPrimLineList;
    const size_t first = lines ? mQueue.lines.size() : mQueue.triangles.size();
    // The two halves of an axis-aligned quad are drawn as one rectangle.
    bool mayMerge = false;
    for (int32_t p = 0; p < primitives; ++p) {
        if (lines) {
            // The vertices are copied, so the buffer may be refilled afterwards. Lines add nothing
            // to mQueue.work; a queue of lines alone is drawn as one band and not timed.
            mQueue.lines.push_back({{vertices[indexAt(2 * p)], vertices[indexAt(2 * p + 1)]}, state});
            continue;
        }
        // For p = 2 a fan uses positions 0, 3, 4 and a strip 2, 3, 4. Odd strip triangles are not
        // reordered to keep their winding, which is harmless because nothing is culled.
        const int32_t i0 = type == kPrimTriangleFan ? 0 : p;
        const int32_t c0 = indexAt(i0), c1 = indexAt(p + 1), c2 = indexAt(p + 2);
        SwTriangle tri;
        // A corner given twice (the joins between the quads of a strip) covers nothing, as
        // SetupTriangle would find.
        if (c0 != c1 && c1 != c2 && c0 != c2 &&
            SetupTriangle(vertices[c0], vertices[c1], vertices[c2], mQueue.states[size_t(state)], state, &tri)) {
            // A triangle covers about half its bounds (the two halves of a quad, its whole).
            mQueue.work += int64_t(tri.maxX - tri.minX + 1) * (tri.maxY - tri.minY + 1) / 2 *
                           mQueue.states[size_t(state)].pixelCost;
            // mayMerge is true only when the previous primitive of this same call pushed an
            // unpaired triangle, so back() exists and is that triangle. A merged or paired
            // triangle cannot take a third partner.
            SwTriangle* last = mayMerge ? &mQueue.triangles.back() : nullptr;
            if (last && MergeQuad(*last, tri)) {
                // triangleRows runs parallel to triangles, one entry each, so it has to follow
                // when a merge changes the bounds of the last triangle.
                mQueue.triangleRows.back() = {last->minY, last->maxY};
                mayMerge = false;
                continue;
            }
            // Halves of a rectangle whose planes do not join, and of any other quad, are drawn
            // row by row together.
            const bool paired = last && (PairQuad(*last, tri) || ShareAnEdge(*last, tri));
            // The partner must be pushed directly after last, as pairNext refers to the next
            // entry. The first entry's rows are widened to span both: rows 10 to 20 and 15 to 30
            // become 10 to 30.
            if (paired) {
                last->pairNext = true;
                mQueue.triangleRows.back() = {std::min(last->minY, tri.minY), std::max(last->maxY, tri.maxY)};
            }
            mQueue.triangles.push_back(tri);
            mQueue.triangleRows.push_back({tri.minY, tri.maxY});
            mQueue.DrawsIn(tri.minY, tri.maxY);
            mayMerge = !paired;
        } else {
            mayMerge = false;
        }
    }
    // Counts what was really added: skipped triangles and merged halves leave no entry, so this
    // may be 0 and then no command is made.
    const size_t count = (lines ? mQueue.lines.size() : mQueue.triangles.size()) - first;
    if (count > 0) {
        const auto kind = lines ? SwCommand::kLines : SwCommand::kTriangles;
        SwCommand* last = mQueue.commands.empty() ? nullptr : &mQueue.commands.back();
        // Extends the previous command when the new entries follow it directly: first 0 and count
        // 40, then two more triangles, gives count 42. A state change does not break the run, as
        // each entry carries its state index, but a Clear in between does.
        if (last && last->kind == kind && last->first + last->count == first)
            last->count += uint32_t(count);
        else
            mQueue.commands.push_back({kind, 0, {}, uint32_t(first), uint32_t(count)});
    }
    // The queue is drawn while it still sits in the processor's cache, in bands or not.
    if (mQueue.triangles.size() > kFlushTriangles)
        FlushFull();
    return kOk;
}

Result SwDevice::DrawPrimitive(PrimitiveType type, int32_t firstVertex, int32_t primitives)
{
    if (firstVertex < 0)
        return kErrInvalidCall;
    // With firstVertex beyond the capacity this is negative, and Assemble then fails because it
    // needs at least two positions.
    const int32_t available = mStream ? mStream->Capacity() - firstVertex : 0;
    return Assemble(type, primitives, available, [firstVertex](int32_t k) { return firstVertex + k; });
}

// minIndex and vertexCount are not used; Assemble checks each index against the stream's capacity
// instead.
Result SwDevice::DrawIndexedPrimitive(PrimitiveType type, int32_t minIndex, int32_t vertexCount,
                                      int32_t startIndex, int32_t primitives)
{
    if (!mIndices || startIndex < 0)
        return kErrInvalidCall;
    const uint16_t* indices = mIndices->Data() + startIndex;
    const int32_t available = mIndices->Capacity() - startIndex;
    return Assemble(type, primitives, available, [indices](int32_t k) { return int32_t(indices[k]); });
}

Result SwDevice::Present(const Rect* source, const Rect* destination)
{
    // The hook reads the back buffer's own memory, so all queued drawing, including what the
    // workers still hold, must be finished first.
    Flush();
    if (mHook) {
        const SwSurface& b = *mBackBuffer;
        mHook(b.Pixels(), b.Width(), b.Height(), b.Pitch(), source, destination, mHookContext);
    }
    return kOk;
}

// Divides the work by what one band must be worth. If perBand came to 1000, work of 3500 would
// give 3 bands, and work of 500 would give 0, raised to 1. The inner max keeps the clamp's bounds
// in order when most is below 1.
int SwDevice::BandsFor(const SwQueue& queue, int most)
{
    // A band is worth handing out only when its share of the work outweighs the hand-off and
    // what the triangles cost a thread besides their pixels.
    const int64_t triangles = int64_t(queue.triangles.size() + queue.lines.size());
    const int64_t perBand = kWorkPerBand + triangles * kTriangleWork;
    return int(std::clamp<int64_t>(queue.work / perBand, 1, std::max(1, most)));
}

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// Waits for the queue handed to the workers and empties it. The time recorded is what the caller
// spent on starting and waiting, not the threads' own drawing time: 0.1 ms to start plus 0.2 ms of
// waiting over 300000 units of work is 1 ns per unit.
void SwDevice::FinishAhead()
{
    if (!mWorkers.Started())
        return;
    const auto start = std::chrono::steady_clock::now();
    mWorkers.Finish();
    mAheadSpent += SecondsSince(start);
    if (mAheadWork > 0)
        mStreamWay.Record(true, mAheadSpent / double(mAheadWork));
    mAhead.Clear();
    mAheadWork = 0;
}

// Draws the whole target height as one band on the calling thread. Both callers run FinishAhead
// first; otherwise this would draw over rows the workers are still filling with older primitives.
void SwDevice::DrawAlone()
{
    RasterBand(mQueue, mTarget->Pixels(), mTarget->Pitch(), 0, mTarget->Height());
    mLastBands = 1;
    mQueue.Clear();
    // Clearing the queue takes its snapshots along, so the next draw has to make a new one.
    mStateDirty = true;
}

void SwDevice::FlushFull()
{
    if (mWorkers.Bands() <= 1) {
        Flush();
        return;
    }
    // The queue the threads drew before is done by now, or nearly: the caller queued a
    // thousand triangles meanwhile.
    FinishAhead();
    // Lets the next Flush know that it draws the tail of a stream, so that its time is recorded in
    // mStreamWay.
    mInStream = true;
    const auto start = std::chrono::steady_clock::now();
    if (!mStreamWay.Banded()) {
        const int64_t work = mQueue.work;
        DrawAlone();
        if (work > 0)
            mStreamWay.Record(false, SecondsSince(start) / double(work));
        return;
    }
    // FinishAhead has left mAhead empty, so the swap gives the caller a fresh queue while the
    // workers read the full one.
    std::swap(mQueue, mAhead);
    mStateDirty = true; // the drawing states went with the queue
    uint32_t* pixels = mTarget->Pixels();
    const int32_t pitch = mTarget->Pitch(), height = mTarget->Height();
    // One band fewer than mWorkers offers, because the caller goes on queueing instead of drawing.
    // The height is a limit too, as more bands than rows would leave some with nothing.
    const int bands = AheadBandsFor(mAhead, std::min(mWorkers.Bands() - 1, height));
    // The locals are captured by value because this function returns while the threads still run;
    // references to them would dangle.
    mWorkers.Start(bands, [this, pixels, pitch, height, bands](int band) {
        int32_t begin, end;
        mAhead.BandRows(height, bands, band, &begin, &end);
        RasterBand(mAhead, pixels, pitch, begin, end);
    });
    mLastAheadBands = bands;
    mAheadWork = mAhead.work;
    // Covers only the swap and the hand-off; FinishAhead adds the waiting time before recording.
    mAheadSpent = SecondsSince(start);
}

int SwDevice::AheadBandsFor(const SwQueue& queue, int most)
{
    return int(std::clamp<int64_t>(queue.work / kWorkPerAheadBand, 1, std::max(1, most)));
}

void SwDevice::Flush()
{
    // Must come before the empty check and before any drawing: the workers hold older primitives
    // that belong underneath, and callers rely on Flush leaving nothing in progress even when
    // mQueue is empty.
    FinishAhead();
    // The flush that ends a stream of full queues is one more piece of it; others that could
    // go to bands are chosen and timed on their own.
    const bool endsStream = mInStream;
    mInStream = false;
    if (mQueue.Empty())
        return;
    uint32_t* pixels = mTarget->Pixels();
    const int32_t pitch = mTarget->Pitch(), height = mTarget->Height();
    const int most = std::min(mWorkers.Bands(), height);
    // The rest of a stream drawn ahead goes to the same threads, whose caches hold the
    // target's rows by now, the caller taking its share.
    int bands = endsStream ? AheadBandsFor(mQueue, most) : BandsFor(mQueue, most);
    // Null when the queue is too small for several bands. There was no choice to make then, so
    // nothing is recorded.
    BandChoice* way = bands > 1 ? (endsStream ? &mStreamWay : &mFlushWay) : nullptr;
    if (way && !way->Banded())
        bands = 1;
    const int64_t work = mQueue.work;
    const auto start = std::chrono::steady_clock::now();
    if (bands > 1) {
        // Capturing by reference, and clearing mQueue straight afterwards, both depend on Run
        // returning only when every band is done.
        mWorkers.Run(bands, [&](int band) {
            int32_t begin, end;
            mQueue.BandRows(height, bands, band, &begin, &end);
            RasterBand(mQueue, pixels, pitch, begin, end);
        });
        mLastBands = bands;
        mQueue.Clear();
        mStateDirty = true;
    } else {
        DrawAlone();
    }
    // Records the way actually taken, in seconds per unit of work, so queues of different sizes
    // compare. Zero work would mean dividing by zero.
    if (way && work > 0)
        way->Record(bands > 1, SecondsSince(start) / double(work));
}

// The flush comes first because queued commands may still write to or read from this surface's
// pixels. If it was the target, drawing falls back to the back buffer with a full viewport, as
// after SetRenderTarget(null).
void SwDevice::ForgetSurface(Surface* surface)
{
    Flush();
    if (surface == mTarget && surface != mBackBuffer.get()) {
        mTarget = mBackBuffer.get();
        mViewport = {0, 0, mTarget->Width(), mTarget->Height(), 0, 1};
        mStateDirty = true;
    }
}

void SwDevice::ForgetTexture(SwTexture* texture)
{
    Flush();
    // One texture may be bound to several stages, so the loop does not stop at the first match.
    for (SwTexture*& bound : mTextures)
        if (bound == texture)
            bound = nullptr;
    mStateDirty = true;
}

} // namespace tesk::gfx
