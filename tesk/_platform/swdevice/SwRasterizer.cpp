// The software device's rasteriser: exact edge set-up, span loops, texture sampling, stage operations and blending.
#include "tesk/_platform/swdevice/SwRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tesk::gfx {

namespace {

// Sub-pixel precision of snapped positions: 8 bits.
constexpr int64_t kSub = 256;
// Fixed-point scale of interpolated colours and texel positions: 16 bits.
constexpr double kFix = 65536.0;
// Vertices farther out than this are refused, so the exact edge products stay in 64 bits.
constexpr float kMaxCoordinate = float(1 << 22);
// The longest span a band loop shades at once.
constexpr int kSpanChunk = 256;

enum Attr { kR, kG, kB, kA, kS0, kT0, kS1, kT1, kAttrCount };

int64_t FloorDiv(int64_t n, int64_t d) // d > 0
{
    int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

#if !defined(__SSE2__)
// Round to the nearest 1/256 (halves up); |v| is at most kMaxCoordinate, so the truncation
// below is exact and no library call is needed.
int64_t Snap(float v)
{
    const double x = double(v) * double(kSub) + 0.5;
    const int64_t i = int64_t(x);
    return double(i) > x ? i - 1 : i;
}
#endif

uint32_t Channel(uint32_t c, int shift) { return (c >> shift) & 0xFF; }

uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

uint32_t MaskBits(uint32_t writeMask)
{
    return ((writeMask & 1) ? 0x00FF0000u : 0) | ((writeMask & 2) ? 0x0000FF00u : 0) |
           ((writeMask & 4) ? 0x000000FFu : 0) | ((writeMask & 8) ? 0xFF000000u : 0);
}

uint32_t AddPacked(uint32_t x, uint32_t y)
{
    auto add = [](uint32_t p, uint32_t q) { return Min255(p + q); };
    return Pack(add(x >> 24, y >> 24), add(Channel(x, 16), Channel(y, 16)),
                add(Channel(x, 8), Channel(y, 8)), add(x & 0xFF, y & 0xFF));
}

int32_t Address(int32_t i, int32_t size, uint32_t mode)
{
    if (mode == kAddressWrap) {
        i %= size;
        return i < 0 ? i + size : i;
    }
    return ClampInt(i, 0, size - 1);
}

// s, t in 16.16 texels.
uint32_t Sample(const SwStage& st, int32_t s, int32_t t)
{
    if (!st.texels)
        return 0xFFFFFFFFu;
    const int32_t w = st.texWidth, h = st.texHeight;
    if (st.magFilter != kFilterLinear) {
        int32_t x = Address(s >> 16, w, st.addressU), y = Address(t >> 16, h, st.addressV);
        return st.texels[size_t(y) * size_t(w) + size_t(x)];
    }
    s -= 0x8000;
    t -= 0x8000;
    const uint32_t fx = uint32_t(s >> 8) & 0xFF, fy = uint32_t(t >> 8) & 0xFF;
    const int32_t x0 = Address(s >> 16, w, st.addressU), x1 = Address((s >> 16) + 1, w, st.addressU);
    const int32_t y0 = Address(t >> 16, h, st.addressV), y1 = Address((t >> 16) + 1, h, st.addressV);
    const uint32_t* r0 = st.texels + size_t(y0) * size_t(w);
    const uint32_t* r1 = st.texels + size_t(y1) * size_t(w);
    uint32_t top = Lerp8(r0[x0], r0[x1], fx);
    uint32_t bottom = Lerp8(r1[x0], r1[x1], fx);
    return Lerp8(top, bottom, fy);
}

uint32_t Argument(uint32_t arg, uint32_t diffuse, uint32_t current, uint32_t texel, uint32_t factor)
{
    switch (arg) {
    case kTaDiffuse: return diffuse;
    case kTaTexture: return texel;
    case kTaFactor: return factor;
    default: return current;
    }
}

uint32_t Operate(uint32_t op, uint32_t a1, uint32_t a2, uint32_t factor)
{
    switch (op) {
    case kTopSelectArg1: return a1;
    case kTopSelectArg2: return a2;
    case kTopModulate: return ModulatePixel(a1, a2);
    case kTopAdd: return AddPacked(a1, a2);
    case kTopLerpFactor: {
        auto lerp = [](uint32_t f, uint32_t p, uint32_t q) { return Min255(Mul255(f, p) + Mul255(255 - f, q)); };
        return Pack(lerp(factor >> 24, a1 >> 24, a2 >> 24), lerp(Channel(factor, 16), Channel(a1, 16), Channel(a2, 16)),
                    lerp(Channel(factor, 8), Channel(a1, 8), Channel(a2, 8)), lerp(factor & 0xFF, a1 & 0xFF, a2 & 0xFF));
    }
    default: return a1;
    }
}

// The whole stage chain for one pixel. coords: s0, t0, s1, t1 in 16.16 texels.
uint32_t ShadeGeneric(const SwDrawState& st, uint32_t diffuse, const int32_t coords[4])
{
    uint32_t current = diffuse;
    for (int k = 0; k < st.activeStages; ++k) {
        const SwStage& stage = st.stages[k];
        uint32_t texel = k < 2 ? Sample(stage, coords[2 * k], coords[2 * k + 1]) : 0xFFFFFFFFu;
        uint32_t f = st.textureFactor;
        uint32_t rgb = Operate(stage.colorOp, Argument(stage.colorArg1, diffuse, current, texel, f),
                               Argument(stage.colorArg2, diffuse, current, texel, f), f);
        uint32_t alpha = stage.alphaOp == kTopDisable
                             ? current
                             : Operate(stage.alphaOp, Argument(stage.alphaArg1, diffuse, current, texel, f),
                                       Argument(stage.alphaArg2, diffuse, current, texel, f), f);
        current = (rgb & 0x00FFFFFFu) | (alpha & 0xFF000000u);
    }
    return current;
}

uint32_t Factor(uint32_t blend, uint32_t src, uint32_t dst, int shift)
{
    switch (blend) {
    case kBlendZero: return 0;
    case kBlendOne: return 255;
    case kBlendSrcColor: return Channel(src, shift);
    case kBlendInvSrcColor: return 255 - Channel(src, shift);
    case kBlendSrcAlpha: return src >> 24;
    case kBlendInvSrcAlpha: return 255 - (src >> 24);
    case kBlendDestColor: return Channel(dst, shift);
    case kBlendInvDestColor: return 255 - Channel(dst, shift);
    default: return 0;
    }
}

// (v + 127) / 255 is v / 255 rounded to nearest (255 is odd, so no ties).
uint32_t Div255(uint32_t v) { return (v + 127) / 255; }

uint32_t BlendGeneric(uint32_t s, uint32_t d, uint32_t srcBlend, uint32_t destBlend)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t v = Channel(s, shift) * Factor(srcBlend, s, d, shift) + Channel(d, shift) * Factor(destBlend, s, d, shift);
        out |= Min255(Div255(v)) << shift;
    }
    return out;
}



void BlendGeneralSpan(uint32_t* dst, const uint32_t* src, int n, const SwDrawState& st)
{
    const uint32_t m = st.maskBits, keep = ~m;
    for (int i = 0; i < n; ++i)
        dst[i] = (dst[i] & keep) | (BlendGeneric(src[i], dst[i], st.srcBlend, st.destBlend) & m);
}

inline void BlendSpan(uint32_t* dst, const uint32_t* src, int n, const SwDrawState& st, const SpanKernels& k)
{
    switch (st.blendKernel) {
    case SwDrawState::kBlendCopy: k.copy(dst, src, n, st.maskBits); break;
    case SwDrawState::kBlendOver: k.over(dst, src, n, st.maskBits); break;
    case SwDrawState::kBlendAdd: k.add(dst, src, n, st.maskBits); break;
    default: BlendGeneralSpan(dst, src, n, st); break;
    }
}

// Interpolated values along a span in 16.16 fixed point.
// floor(v + 0.5) without a library call.
int32_t RoundFix(double v)
{
    const double t = v + 0.5;
    const int64_t i = int64_t(t);
    // Without a branch: whether a value lies below zero (where truncation went up) follows
    // no pattern across rows.
    return int32_t(i - int64_t(double(i) > t));
}

// Interpolated values step in wrapping arithmetic, as the span kernels' texel runs do: far
// outside a picture (texture coordinates in the tens of thousands) a value may pass 2^31.
int32_t WrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

struct Walker
{
    int32_t v[kAttrCount];
    int32_t d[kAttrCount];

    // Only the attributes in [first, last) are set up.
    void Start(const SwTriangle& t, int32_t i, int32_t j, int first = 0, int last = kAttrCount)
    {
        for (int k = first; k < last; ++k) {
            v[k] = RoundFix((t.base[k] + t.dx[k] * i + t.dy[k] * j) * kFix);
            d[k] = RoundFix(t.dx[k] * kFix);
        }
    }
    uint32_t Color() const
    {
        auto c = [](int32_t x) { return uint32_t(ClampInt((x + 0x8000) >> 16, 0, 255)); };
        return Pack(c(v[kA]), c(v[kR]), c(v[kG]), c(v[kB]));
    }
    void Step()
    {
        for (int k = 0; k < kAttrCount; ++k)
            v[k] = WrapAdd(v[k], d[k]);
    }
};

// Texels of stage 0 along a span (clamped addressing). An unscaled run inside the texture is
// read where it lies: the returned pointer is into the texture's row. Otherwise out is filled.
const uint32_t* SampleSpan(const SwStage& st, Walker& w, int n, uint32_t* out, const SpanKernels& k)
{
    int32_t s = w.v[kS0], t = w.v[kT0];
    const int32_t ds = w.d[kS0], dt = w.d[kT0];
    w.v[kS0] = int32_t(uint32_t(s) + uint32_t(ds) * uint32_t(n));
    w.v[kT0] = int32_t(uint32_t(t) + uint32_t(dt) * uint32_t(n));
    const bool linear = st.magFilter == kFilterLinear;
    const bool aligned = !linear || ((s & 0xFFFF) == 0x8000 && (t & 0xFFFF) == 0x8000);
    const int32_t width = st.texWidth, height = st.texHeight;
    if (ds == 0x10000 && dt == 0 && aligned) {
        const int32_t x = s >> 16, y = t >> 16;
        if (x >= 0 && x + n <= width && y >= 0 && y < height)
            return st.texels + size_t(y) * size_t(width) + size_t(x);
    }
    if (linear) {
        const TexelRun run{s, t, ds, dt};
        k.bilinear(out, n, st.texels, width, height, run, n, run);
        return out;
    }
    for (int i = 0; i < n; ++i, s += ds, t += dt) {
        const int32_t x = ClampInt(s >> 16, 0, width - 1), y = ClampInt(t >> 16, 0, height - 1);
        out[i] = st.texels[size_t(y) * size_t(width) + size_t(x)];
    }
    return out;
}

// The source pixels of a span before blending: out, or the texture's own row.
const uint32_t* ShadeSimple(const SwDrawState& st, const SwTriangle& tri, Walker& w, int n, uint32_t* out,
                            const SpanKernels& k)
{
    if (tri.flatColor) {
        const uint32_t c = tri.color;
        if (!st.simpleTextured) {
            // White texels under the colour operation.
            std::fill(out, out + n, st.simpleAdd ? 0x00FFFFFFu | (c & 0xFF000000u) : c);
            return out;
        }
        const uint32_t* texels = SampleSpan(st.stages[0], w, n, out, k);
        if (st.simpleAdd)
            k.tint(out, texels, n, c);
        else if (c != 0xFFFFFFFFu)
            k.modulate(out, texels, n, c);
        else
            return texels;
        return out;
    }
    const uint32_t* texels = out;
    if (st.simpleTextured)
        texels = SampleSpan(st.stages[0], w, n, out, k);
    else
        std::fill(out, out + n, 0xFFFFFFFFu);
    for (int i = 0; i < n; ++i) {
        const uint32_t c = w.Color();
        out[i] = st.simpleAdd ? TintPixel(texels[i], c) : ModulatePixel(texels[i], c);
        for (int a = kR; a <= kA; ++a)
            w.v[a] = WrapAdd(w.v[a], w.d[a]);
    }
    return out;
}

const uint32_t* ShadeSpan(const SwDrawState& st, const SwTriangle& tri, Walker& w, int n, uint32_t* out,
                          const SpanKernels& k)
{
    if (st.path == SwDrawState::kSimple)
        return ShadeSimple(st, tri, w, n, out, k);
    for (int i = 0; i < n; ++i) {
        const uint32_t diffuse = tri.flatColor ? tri.color : w.Color();
        const int32_t coords[4] = {w.v[kS0], w.v[kT0], w.v[kS1], w.v[kT1]};
        out[i] = ShadeGeneric(st, diffuse, coords);
        w.Step();
    }
    return out;
}

// Opaque single-colour spans skip shading and blending altogether.
bool FillsSolid(const SwDrawState& st, const SwTriangle& tri, uint32_t* solid)
{
    if (!tri.flatColor || st.path != SwDrawState::kSimple || st.simpleTextured)
        return false;
    const uint32_t c = st.simpleAdd ? (0x00FFFFFFu | (tri.color & 0xFF000000u)) : tri.color;
    if (st.blendEnable && !((c >> 24) == 255 && st.srcBlend == kBlendSrcAlpha && st.destBlend == kBlendInvSrcAlpha))
        return false;
    *solid = c;
    return true;
}

// One edge's bound on the pixels of a row, stepped from row to row without dividing: inside
// where a*i + k >= 0 for the row's k, so a vertical or slanted edge bounds i by
// FloorDiv(k, |a|), kept as a quotient and remainder; a horizontal one (a = 0) takes the row or
// not.
struct EdgeWalk
{
    int64_t a = 0, k = 0, dk = 0; // |a|; k at the current row; k's step per row
    int64_t q = 0, r = 0, dq = 0, dr = 0; // k = q*|a| + r, 0 <= r < |a|; the same of dk
    int kind = 0; // 0 horizontal, 1 a lower bound (a > 0), 2 an upper bound (a < 0)

    void Start(int64_t ea, int64_t kPerRow, int64_t k0, int32_t row)
    {
        kind = ea == 0 ? 0 : ea > 0 ? 1 : 2;
        a = ea < 0 ? -ea : ea;
        dk = kPerRow;
        k = kPerRow * row + k0;
        if (kind != 0) {
            q = FloorDiv(k, a);
            r = k - q * a;
            dq = FloorDiv(dk, a);
            dr = dk - dq * a;
        }
    }
    void Narrow(int64_t* lo, int64_t* hi) const
    {
        if (kind == 0) {
            if (k < 0)
                *hi = *lo - 1;
        } else if (kind == 1) {
            *lo = std::max(*lo, -q);
        } else {
            *hi = std::min(*hi, q);
        }
    }
    void Next()
    {
        if (kind == 0) {
            k += dk;
            return;
        }
        q += dq;
        r += dr;
        // Without a branch: whether the remainder reaches |a| changes from row to row with
        // no pattern the processor could predict.
        const int64_t carry = -int64_t(r >= a);
        q -= carry;
        r -= a & carry;
    }
};

// Rows of the target lie a pitch apart, too far for the processor to fetch them ahead by itself:
// the row loops ask for the run they blend a few rows ahead.
constexpr int32_t kPrefetchRows = 2;

void PrefetchRun(const uint32_t* run, int64_t n)
{
    // Short runs: every cache line; long ones stream well enough once started.
    const int64_t bytes = std::min<int64_t>(n, 64) * 4;
    const char* p = reinterpret_cast<const char*>(run);
    for (int64_t b = 0; b < bytes; b += 64)
        __builtin_prefetch(p + b, 1);
    __builtin_prefetch(p + bytes - 1, 1);
}

// A rectangle that shows a texture one texel per pixel, wholly inside it, with a flat colour:
// its rows are blended straight from the texture's rows, the texels of a row found at once.
// The bytes are those of the span loops. False when the rectangle is not such a one.
bool BlitRect(const SwTriangle& tri, const SwDrawState& st, const Walker& start, const int32_t* rowStep,
              uint32_t* target, int32_t pitch, int32_t y0, int32_t y1, const SpanKernels& k)
{
    if (st.path != SwDrawState::kSimple || !tri.flatColor || !st.simpleTextured)
        return false;
    const SwStage& stage = st.stages[0];
    const int32_t s = start.v[kS0], t = start.v[kT0];
    const bool aligned = stage.magFilter != kFilterLinear || ((s & 0xFFFF) == 0x8000 && (t & 0xFFFF) == 0x8000);
    if (!aligned || start.d[kS0] != 0x10000 || start.d[kT0] != 0 || rowStep[kS0] != 0 || rowStep[kT0] != 0x10000)
        return false;
    const int32_t x = s >> 16, y = t >> 16, n = tri.maxX - tri.minX + 1, rows = y1 - y0;
    if (x < 0 || n > stage.texWidth - x || y < 0 || rows > stage.texHeight - y)
        return false;
    const uint32_t c = tri.color;
    const uint32_t* texels = stage.texels + size_t(y) * size_t(stage.texWidth) + size_t(x);
    uint32_t* row = target + size_t(y0) * size_t(pitch) + size_t(tri.minX);
    uint32_t scratch[kSpanChunk];
    if (!st.simpleAdd && c == 0xFFFFFFFFu && n == pitch && n == stage.texWidth) {
        // Whole rows of both: one run.
        BlendSpan(row, texels, n * rows, st, k);
        return true;
    }
    for (int32_t j = y0; j < y1; ++j, texels += stage.texWidth, row += pitch) {
        if (j + kPrefetchRows < y1)
            PrefetchRun(row + size_t(kPrefetchRows) * size_t(pitch), n);
        if (!st.simpleAdd && c == 0xFFFFFFFFu) {
            BlendSpan(row, texels, n, st, k);
            continue;
        }
        for (int32_t i = 0; i < n; i += kSpanChunk) {
            const int m = std::min(kSpanChunk, n - i);
            if (st.simpleAdd)
                k.tint(scratch, texels + i, m, c);
            else
                k.modulate(scratch, texels + i, m, c);
            BlendSpan(row + i, scratch, m, st, k);
        }
    }
    return true;
}

// The attributes the span loops read for a triangle.
void AttributesRead(const SwDrawState& st, const SwTriangle& tri, int* first, int* last)
{
    *first = 0;
    *last = kAttrCount;
    if (st.path == SwDrawState::kSimple) {
        *first = tri.flatColor ? kS0 : kR;
        *last = st.simpleTextured ? kS1 : kS0;
    }
}

// Rows of bilinear samples under one flat colour, blended by a span kernel: a row (one
// triangle's run, or the runs of two triangles side by side) is sampled, coloured and blended
// in one pass, block by block. The rows of a triangle, or of a pair, are queued and drawn
// together; they are drawn in the order they were queued, and before any row that is not.
class SampledRows
{
public:
    SampledRows(const SwDrawState& st, const SwTriangle& tri, const SpanKernels& k) : mKernels(k)
    {
        mOn = st.path == SwDrawState::kSimple && st.simpleTextured && st.stages[0].magFilter == kFilterLinear &&
              tri.flatColor && st.blendKernel != SwDrawState::kBlendGeneral;
        if (!mOn)
            return;
        const SwStage& stage = st.stages[0];
        const RowColour colour = st.simpleAdd              ? RowColour::kTint
                                 : tri.color != 0xFFFFFFFFu ? RowColour::kModulate
                                                            : RowColour::kNone;
        const RowBlend blend = st.blendKernel == SwDrawState::kBlendCopy  ? RowBlend::kCopy
                               : st.blendKernel == SwDrawState::kBlendOver ? RowBlend::kOver
                                                                           : RowBlend::kAdd;
        mDraw = {stage.texels, stage.texWidth, stage.texHeight, tri.color, colour, blend, st.maskBits};
    }
    ~SampledRows() { Flush(); }
    SampledRows(const SampledRows&) = delete;
    SampledRows& operator=(const SampledRows&) = delete;

    // Whether the rows of this triangle (and of another one with its colour) are drawn here.
    bool On() const { return mOn; }
    bool Takes(const SwTriangle& other) const { return mOn && other.flatColor && other.color == mDraw.color; }

    // A triangle's steps from pixel to pixel along a row, in 16.16 texels.
    static TexelRun Steps(const SwTriangle& t) { return {0, 0, RoundFix(t.dx[kS0] * kFix), RoundFix(t.dx[kT0] * kFix)}; }
    // The texel run of triangle t in row j from pixel i, as the walkers start it: the plane at
    // the pixel, rounded to 16.16.
    static TexelRun Run(const SwTriangle& t, const TexelRun& steps, int64_t i, int32_t j)
    {
#if defined(__SSE2__)
        // Both coordinates at once, in the same operations as RoundFix, when they lie within
        // 32 bits (where truncating to 32 bits is truncating to 64).
        const __m128d v = _mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_add_pd(_mm_loadu_pd(&t.base[kS0]),
                                                                      _mm_mul_pd(_mm_loadu_pd(&t.dx[kS0]), _mm_set1_pd(double(i)))),
                                                           _mm_mul_pd(_mm_loadu_pd(&t.dy[kS0]), _mm_set1_pd(double(j)))),
                                                _mm_set1_pd(kFix)),
                                     _mm_set1_pd(0.5));
        const __m128d limit = _mm_set1_pd(0x1p31);
        const __m128d inside = _mm_and_pd(_mm_cmplt_pd(v, limit), _mm_cmpgt_pd(v, _mm_sub_pd(_mm_setzero_pd(), limit)));
        if (_mm_movemask_pd(inside) == 3) {
            const __m128i truncated = _mm_cvttpd_epi32(v);
            // Less one where truncation went up (below zero).
            const __m128i above = _mm_castpd_si128(_mm_cmpgt_pd(_mm_cvtepi32_pd(truncated), v));
            const __m128i rounded = _mm_add_epi32(truncated, _mm_shuffle_epi32(above, _MM_SHUFFLE(3, 3, 2, 0)));
            return {_mm_cvtsi128_si32(rounded), _mm_cvtsi128_si32(_mm_srli_si128(rounded, 4)), steps.ds, steps.dt};
        }
#endif
        auto at = [&](int a) { return RoundFix((t.base[a] + t.dx[a] * double(i) + t.dy[a] * j) * kFix); };
        return {at(kS0), at(kT0), steps.ds, steps.dt};
    }
    // An unscaled run on texel centres reads the texels where they lie (the span loops do that
    // faster than sampling).
    static bool Unscaled(const TexelRun& r)
    {
        return r.ds == 0x10000 && r.dt == 0 && (r.s & 0xFFFF) == 0x8000 && (r.t & 0xFFFF) == 0x8000;
    }
    // Queues the n pixels of a row from `first`: run a before pixel first + split, run b from it.
    void Add(uint32_t* first, int n, int split, const TexelRun& a, const TexelRun& b)
    {
        // The target's rows are fetched while the rest of the batch is queued.
        __builtin_prefetch(first, 1);
        __builtin_prefetch(first + n - 1, 1);
        mSpans[mCount++] = {first, n, split, a, b};
        if (mCount == kBatch)
            Flush();
    }
    void Flush()
    {
        if (mCount > 0)
            DrawSampledSpans(mKernels, mDraw, mSpans, mCount);
        mCount = 0;
    }

private:
    static constexpr int kBatch = 32;
    const SpanKernels& mKernels;
    bool mOn = false;
    SampledDraw mDraw{};
    SampledSpan mSpans[kBatch];
    int mCount = 0;
};

// The pixels [lo, hi] of row j of a triangle, shaded and blended in chunks.
// With `sampled` (that takes tri's rows), the row is queued there unless it is unscaled.
void DrawRow(const SwTriangle& tri, const SwDrawState& st, uint32_t* row, int32_t j, int64_t lo, int64_t hi,
             uint32_t* scratch, const SpanKernels& k, SampledRows* sampled = nullptr, const TexelRun* steps = nullptr)
{
    if (sampled) {
        const TexelRun run = SampledRows::Run(tri, *steps, lo, j);
        if (!SampledRows::Unscaled(run)) {
            const int n = int(hi - lo + 1);
            sampled->Add(row + lo, n, n, run, run);
            return;
        }
        sampled->Flush();
    }
    int first, last;
    AttributesRead(st, tri, &first, &last);
    Walker w;
    w.Start(tri, int32_t(lo), j, first, last);
    for (int64_t i = lo; i <= hi; i += kSpanChunk) {
        const int n = int(std::min<int64_t>(kSpanChunk, hi - i + 1));
        BlendSpan(row + i, ShadeSpan(st, tri, w, n, scratch, k), n, st, k);
    }
}

// The first n <= kSpanChunk pixels of row j of a triangle from lo, shaded into out.
void ShadeInto(const SwTriangle& tri, const SwDrawState& st, int32_t j, int64_t lo, int n, uint32_t* out,
               const SpanKernels& k)
{
    int first, last;
    AttributesRead(st, tri, &first, &last);
    Walker w;
    w.Start(tri, int32_t(lo), j, first, last);
    const uint32_t* shaded = ShadeSpan(st, tri, w, n, out, k);
    if (shaded != out)
        std::memcpy(out, shaded, size_t(n) * sizeof *out);
}

// The pixel bounds that an axis-parallel edge sets: columns for a vertical edge, rows for a
// horizontal one (inside when ex*X + ey*Y + ec >= 0 at pixel centres).
void NarrowByEdge(int64_t ex, int64_t ey, int64_t ec, int64_t* lo, int64_t* hi)
{
    const int64_t a = (ex != 0 ? ex : ey) * kSub;
    if (a > 0)
        *lo = std::max(*lo, -FloorDiv(ec, a));
    else
        *hi = std::min(*hi, FloorDiv(ec, -a));
}

// A triangle's span in each of its rows. Its horizontal edges only bound its rows, found once;
// each other edge bounds the row's pixels from the left or from the right (a triangle has at
// most two of each), stepped from row to row without a branch. A side with one edge is given
// a second one that never moves, at the triangle's bounds.
struct RowSpans
{
    // An edge's bound q on the pixels of a row (pixels from -q for a left edge, up to q for a
    // right one) and the remainder r of its division, 0 <= r < a; their steps from row to row.
    struct Bound
    {
        int64_t q, r, dq, dr, a;

        void Start(int64_t ea, int64_t kPerRow, int64_t k0, int32_t row)
        {
            a = ea < 0 ? -ea : ea;
            const int64_t k = kPerRow * row + k0;
            q = FloorDiv(k, a);
            r = k - q * a;
            dq = FloorDiv(kPerRow, a);
            dr = kPerRow - dq * a;
        }
        void Next()
        {
            q += dq;
            r += dr;
            // Without a branch: whether the remainder reaches |a| changes from row to row with
            // no pattern the processor could predict.
            const int64_t carry = -int64_t(r >= a);
            q -= carry;
            r -= a & carry;
        }
    };
    int64_t minX, maxX;
    int32_t rowLo, rowHi;
    Bound left[2], right[2];
#if defined(__SSE2__)
    // The same bounds in 32-bit lanes of one register where every value they take fits in 31
    // bits: the left bounds as -q (lanes 0 and 1), the right ones as q (lanes 2 and 3). Each
    // step is then a few operations on the register, none waiting long for the one before.
    bool inLanes = false;
    __m128i value, rest, valueStep, restStep, lastRest, carryStep, divisor;
#endif

    // The rows asked are firstRow .. lastRow.
    RowSpans(const SwTriangle& t, int32_t firstRow, int32_t lastRow) : minX(t.minX), maxX(t.maxX)
    {
        constexpr int64_t kLimit = int64_t(1) << 30;
        int64_t lo = t.minY, hi = t.maxY;
        int lefts = 0, rights = 0;
        bool small = std::abs(minX) < kLimit && std::abs(maxX) < kLimit;
        for (int e = 0; e < 3; ++e) {
            if (t.ex[e] == 0) {
                NarrowByEdge(0, t.ey[e], t.ec[e], &lo, &hi);
                continue;
            }
            Bound& b = t.ex[e] > 0 ? left[lefts++] : right[rights++];
            b.Start(t.ex[e] * kSub, t.ey[e] * kSub, t.ec[e], firstRow);
            // q moves one way from row to row: both ends within the limit keep it within.
            if (small) {
                const int64_t qLast = FloorDiv(t.ey[e] * kSub * lastRow + t.ec[e], b.a);
                small = b.a < kLimit && std::abs(b.q) < kLimit && std::abs(qLast) < kLimit && std::abs(b.dq) < kLimit;
            }
        }
        for (; lefts < 2; ++lefts)
            left[lefts] = {-minX, 0, 0, 0, 1};
        for (; rights < 2; ++rights)
            right[rights] = {maxX, 0, 0, 0, 1};
        rowLo = int32_t(std::max<int64_t>(lo, INT32_MIN));
        rowHi = int32_t(std::min<int64_t>(hi, INT32_MAX));
#if defined(__SSE2__)
        inLanes = small;
        if (inLanes) {
            auto lanes = [&](auto field, bool negateLeft) {
                const int32_t sign = negateLeft ? -1 : 1;
                return _mm_setr_epi32(int32_t(sign * field(left[0])), int32_t(sign * field(left[1])),
                                      int32_t(field(right[0])), int32_t(field(right[1])));
            };
            value = lanes([](const Bound& b) { return b.q; }, true);
            rest = lanes([](const Bound& b) { return b.r; }, false);
            valueStep = lanes([](const Bound& b) { return b.dq; }, true);
            restStep = lanes([](const Bound& b) { return b.dr; }, false);
            divisor = lanes([](const Bound& b) { return b.a; }, false);
            lastRest = _mm_sub_epi32(divisor, _mm_set1_epi32(1));
            carryStep = _mm_setr_epi32(-1, -1, 1, 1);
        }
#endif
    }
    // The spans of the n rows from row j, as Next gives them one after another.
    void NextRows(int32_t j, int n, int64_t* lo, int64_t* hi)
    {
#if defined(__SSE2__)
        if (inLanes) {
            // The moving values stay in registers for the whole run of rows.
            __m128i v = value, r = rest;
            for (int k = 0; k < n; ++k, ++j) {
                // The larger of lanes 0 and 1 (the left bound), the smaller of lanes 2 and 3.
                const __m128i swapped = _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1));
                const __m128i greater = _mm_cmpgt_epi32(v, swapped);
                const __m128i larger = _mm_or_si128(_mm_and_si128(greater, v), _mm_andnot_si128(greater, swapped));
                const __m128i smaller = _mm_or_si128(_mm_and_si128(greater, swapped), _mm_andnot_si128(greater, v));
                const int64_t l = std::max<int64_t>(minX, _mm_cvtsi128_si32(larger));
                int64_t h = std::min<int64_t>(maxX, _mm_cvtsi128_si32(_mm_shuffle_epi32(smaller, _MM_SHUFFLE(2, 2, 2, 2))));
                v = _mm_add_epi32(v, valueStep);
                r = _mm_add_epi32(r, restStep);
                const __m128i carry = _mm_cmpgt_epi32(r, lastRest);
                v = _mm_add_epi32(v, _mm_and_si128(carry, carryStep));
                r = _mm_sub_epi32(r, _mm_and_si128(carry, divisor));
                if (j < rowLo || j > rowHi)
                    h = l - 1;
                lo[k] = l;
                hi[k] = h;
            }
            value = v;
            rest = r;
            return;
        }
#endif
        for (int k = 0; k < n; ++k, ++j) {
            int64_t l = std::max(minX, std::max(-left[0].q, -left[1].q));
            int64_t h = std::min(maxX, std::min(right[0].q, right[1].q));
            left[0].Next();
            left[1].Next();
            right[0].Next();
            right[1].Next();
            if (j < rowLo || j > rowHi)
                h = l - 1;
            lo[k] = l;
            hi[k] = h;
        }
    }
    // The span of row j (rows are asked in order); empty (lo > hi) outside the triangle.
    void Next(int32_t j, int64_t* lo, int64_t* hi) { NextRows(j, 1, lo, hi); }
};

void RasterTriangle(const SwTriangle& tri, const SwDrawState& st, uint32_t* target, int32_t pitch,
                    int32_t rowBegin, int32_t rowEnd, const SpanKernels& k)
{
    const int32_t y0 = std::max(tri.minY, rowBegin), y1 = std::min(tri.maxY + 1, rowEnd);
    if (y0 >= y1)
        return;
    uint32_t solid = 0;
    const bool isSolid = FillsSolid(st, tri, &solid);
    const uint32_t m = st.maskBits;
    uint32_t scratch[kSpanChunk];
    int first, last;
    AttributesRead(st, tri, &first, &last);
    if (tri.rect && !isSolid) {
        // A rectangle's planes are exact, so each row starts one exact row step after the one
        // above; a rectangle covers its bounds.
        Walker rowStart{};
        int32_t rowStep[kAttrCount] = {};
        rowStart.Start(tri, tri.minX, y0, first, last);
        for (int a = first; a < last; ++a)
            rowStep[a] = RoundFix(tri.dy[a] * kFix);
        if (BlitRect(tri, st, rowStart, rowStep, target, pitch, y0, y1, k))
            return;
        for (int32_t j = y0; j < y1; ++j) {
            uint32_t* row = target + size_t(j) * size_t(pitch);
            Walker w = rowStart;
            for (int a = first; a < last; ++a)
                rowStart.v[a] = WrapAdd(rowStart.v[a], rowStep[a]);
            for (int64_t i = tri.minX; i <= tri.maxX; i += kSpanChunk) {
                const int n = int(std::min<int64_t>(kSpanChunk, tri.maxX - i + 1));
                BlendSpan(row + i, ShadeSpan(st, tri, w, n, scratch, k), n, st, k);
            }
        }
        return;
    }
    RowSpans spans(tri, y0, y1 - 1);
    SampledRows sampled(st, tri, k);
    const TexelRun steps = sampled.On() ? SampledRows::Steps(tri) : TexelRun{};
    for (int32_t j = y0; j < y1; ++j) {
        int64_t lo = tri.minX, hi = tri.maxX;
        if (!tri.rect)
            spans.Next(j, &lo, &hi);
        if (lo > hi)
            continue;
        uint32_t* row = target + size_t(j) * size_t(pitch);
        if (isSolid) {
            for (int64_t i = lo; i <= hi; ++i)
                row[i] = (row[i] & ~m) | (solid & m);
            continue;
        }
        DrawRow(tri, st, row, j, lo, hi, scratch, k, sampled.On() ? &sampled : nullptr, &steps);
    }
}

// The two halves of an axis-aligned rectangle (a.quadNext): each row is the rectangle's, split
// by a's diagonal into the run of one half and the run of the other; each run's values start
// from its own triangle's planes, as the halves drawn alone would, and the row is blended once.
void RasterQuad(const SwTriangle& a, const SwTriangle& b, const SwDrawState& st, uint32_t* target, int32_t pitch,
                int32_t rowBegin, int32_t rowEnd, const SpanKernels& k)
{
    const int32_t minX = a.quadBounds[0], maxX = a.quadBounds[1];
    const int32_t y0 = std::max(a.quadBounds[2], rowBegin), y1 = std::min(a.quadBounds[3] + 1, rowEnd);
    if (y0 >= y1)
        return;
    const int d = a.diagonal;
    EdgeWalk diagonal;
    diagonal.Start(a.ex[d] * kSub, a.ey[d] * kSub, a.ec[d], y0);
    // a lies on the diagonal's inner side: right of it (a lower bound) or left of it.
    const bool aRight = a.ex[d] > 0;
    const int64_t n = int64_t(maxX) - minX + 1;
    uint32_t scratch[kSpanChunk];
    const SwTriangle& left = aRight ? b : a;
    const SwTriangle& right = aRight ? a : b;
    SampledRows sampled(st, left, k);
    const bool oneSampler = sampled.Takes(right);
    const TexelRun leftSteps = SampledRows::Steps(left), rightSteps = SampledRows::Steps(right);
    for (int32_t j = y0; j < y1; ++j, diagonal.Next()) {
        int64_t lo = minX, hi = maxX;
        diagonal.Narrow(&lo, &hi);
        // The first pixel of the right-hand run.
        const int64_t split = std::clamp<int64_t>(aRight ? lo : hi + 1, minX, int64_t(maxX) + 1);
        uint32_t* row = target + size_t(j) * size_t(pitch);
        if (j + kPrefetchRows < y1)
            PrefetchRun(row + size_t(kPrefetchRows) * size_t(pitch) + size_t(minX), n);
        if (oneSampler) {
            sampled.Add(row + minX, int(n), int(split - minX), SampledRows::Run(left, leftSteps, minX, j),
                        SampledRows::Run(right, rightSteps, split, j));
            continue;
        }
        if (n > kSpanChunk) {
            if (split > minX)
                DrawRow(left, st, row, j, minX, split - 1, scratch, k);
            if (split <= maxX)
                DrawRow(right, st, row, j, split, maxX, scratch, k);
            continue;
        }
        const int nLeft = int(split - minX);
        if (nLeft > 0)
            ShadeInto(left, st, j, minX, nLeft, scratch, k);
        if (nLeft < n)
            ShadeInto(right, st, j, split, int(n) - nLeft, scratch + nLeft, k);
        BlendSpan(row + minX, scratch, int(n), st, k);
    }
}

// Two consecutive triangles of one state drawn row by row together: each pixel still sees a's
// blend before b's, and where their spans in a row meet they are blended as one span.
void RasterPair(const SwTriangle& a, const SwTriangle& b, const SwDrawState& st, uint32_t* target, int32_t pitch,
                int32_t rowBegin, int32_t rowEnd, const SpanKernels& k)
{
    uint32_t solid = 0;
    if (a.rect || b.rect || FillsSolid(st, a, &solid) || FillsSolid(st, b, &solid)) {
        RasterTriangle(a, st, target, pitch, rowBegin, rowEnd, k);
        RasterTriangle(b, st, target, pitch, rowBegin, rowEnd, k);
        return;
    }
    if (a.quadNext) {
        RasterQuad(a, b, st, target, pitch, rowBegin, rowEnd, k);
        return;
    }
    const int32_t y0 = std::max(std::min(a.minY, b.minY), rowBegin);
    const int32_t y1 = std::min(std::max(a.maxY, b.maxY) + 1, rowEnd);
    if (y0 >= y1)
        return;
    RowSpans spansA(a, y0, y1 - 1), spansB(b, y0, y1 - 1);
    uint32_t scratch[kSpanChunk];
    // Both halves sampled bilinearly under one flat colour (a turned sprite's quad): each row
    // is drawn in one pass, the runs of both halves together where they meet.
    SampledRows sampled(st, a, k);
    const bool oneSampler = sampled.Takes(b);
    const TexelRun stepsA = SampledRows::Steps(a), stepsB = SampledRows::Steps(b);
    if (oneSampler) {
        // The spans of a run of rows are found first, then drawn.
        constexpr int kRows = 32;
        int64_t spanA[2][kRows], spanB[2][kRows];
        for (int32_t top = y0; top < y1; top += kRows) {
            const int rows = std::min(kRows, y1 - top);
            spansA.NextRows(top, rows, spanA[0], spanA[1]);
            spansB.NextRows(top, rows, spanB[0], spanB[1]);
            for (int r = 0; r < rows; ++r) {
                const int32_t j = top + r;
                const int64_t loA = spanA[0][r], hiA = spanA[1][r], loB = spanB[0][r], hiB = spanB[1][r];
                const int64_t nA = hiA - loA + 1, nB = hiB - loB + 1;
                uint32_t* row = target + size_t(j) * size_t(pitch);
                if (nA > 0 && nB > 0 && (hiA + 1 == loB || hiB + 1 == loA)) {
                    const bool aLeft = hiA + 1 == loB;
                    const SwTriangle& left = aLeft ? a : b;
                    const SwTriangle& right = aLeft ? b : a;
                    const int64_t lo = aLeft ? loA : loB, split = aLeft ? loB : loA;
                    sampled.Add(row + lo, int(nA + nB), int(split - lo),
                                SampledRows::Run(left, aLeft ? stepsA : stepsB, lo, j),
                                SampledRows::Run(right, aLeft ? stepsB : stepsA, split, j));
                    continue;
                }
                if (nA > 0)
                    DrawRow(a, st, row, j, loA, hiA, scratch, k, &sampled, &stepsA);
                if (nB > 0)
                    DrawRow(b, st, row, j, loB, hiB, scratch, k, &sampled, &stepsB);
            }
        }
        return;
    }
    for (int32_t j = y0; j < y1; ++j) {
        int64_t loA, hiA, loB, hiB;
        spansA.Next(j, &loA, &hiA);
        spansB.Next(j, &loB, &hiB);
        uint32_t* row = target + size_t(j) * size_t(pitch);
        const int64_t nA = hiA - loA + 1, nB = hiB - loB + 1;
        const bool meet = nA > 0 && nB > 0 && (hiA + 1 == loB || hiB + 1 == loA);
        if (meet && nA + nB <= kSpanChunk) {
            const bool aLeft = hiA + 1 == loB;
            const SwTriangle& left = aLeft ? a : b;
            const SwTriangle& right = aLeft ? b : a;
            const int64_t lo = aLeft ? loA : loB, split = aLeft ? loB : loA;
            const int n = int(nA + nB), nLeft = int(split - lo);
            ShadeInto(left, st, j, lo, nLeft, scratch, k);
            ShadeInto(right, st, j, split, n - nLeft, scratch + nLeft, k);
            BlendSpan(row + lo, scratch, n, st, k);
            continue;
        }
        if (nA > 0)
            DrawRow(a, st, row, j, loA, hiA, scratch, k);
        if (nB > 0)
            DrawRow(b, st, row, j, loB, hiB, scratch, k);
    }
}

void PlotLinePixel(const SwLine& line, const SwDrawState& st, float t, int32_t i, int32_t j,
                   uint32_t* target, int32_t pitch)
{
    const Vertex &p = line.v[0], &q = line.v[1];
    auto mix = [t](float a, float b) { return a + (b - a) * t; };
    auto chan = [&](int shift) {
        return uint32_t(ClampInt(int(std::floor(mix(float(Channel(p.color, shift)), float(Channel(q.color, shift))) + 0.5f)), 0, 255));
    };
    const uint32_t diffuse = Pack(chan(24), chan(16), chan(8), chan(0));
    int32_t coords[4];
    for (int k = 0; k < 2; ++k) {
        const SwStage& stage = st.stages[k];
        const bool second = stage.texCoordIndex == 1;
        coords[2 * k] = int32_t(std::llround(mix(second ? p.u1 : p.u0, second ? q.u1 : q.u0) * float(std::max(1, stage.texWidth)) * kFix));
        coords[2 * k + 1] = int32_t(std::llround(mix(second ? p.v1 : p.v0, second ? q.v1 : q.v0) * float(std::max(1, stage.texHeight)) * kFix));
    }
    uint32_t src = ShadeGeneric(st, diffuse, coords);
    BlendSpan(target + size_t(j) * size_t(pitch) + size_t(i), &src, 1, st, ScalarSpans());
}

void RasterLine(const SwLine& line, const SwDrawState& st, uint32_t* target, int32_t pitch,
                int32_t rowBegin, int32_t rowEnd)
{
    const float x0 = line.v[0].x, y0 = line.v[0].y, x1 = line.v[1].x, y1 = line.v[1].y;
    const float dx = x1 - x0, dy = y1 - y0;
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    const float a0 = xMajor ? x0 : y0, a1 = xMajor ? x1 : y1, da = xMajor ? dx : dy;
    const float b0 = xMajor ? y0 : x0, db = xMajor ? dy : dx;
    if (da == 0)
        return;
    const int32_t first = int32_t(std::floor(a0 + 0.5f)), last = int32_t(std::floor(a1 + 0.5f));
    const int32_t step = last > first ? 1 : -1;
    const Rect& c = st.clip;
    for (int32_t k = first; k != last; k += step) {
        const float t = (float(k) - a0) / da;
        const int32_t other = int32_t(std::floor(b0 + t * db + 0.5f));
        const int32_t i = xMajor ? k : other, j = xMajor ? other : k;
        if (j < rowBegin || j >= rowEnd || i < c.x || i >= c.x + c.width || j < c.y || j >= c.y + c.height)
            continue;
        PlotLinePixel(line, st, std::clamp(t, 0.0f, 1.0f), i, j, target, pitch);
    }
}

void RasterClear(const SwCommand& cmd, uint32_t* target, int32_t pitch, int32_t rowBegin, int32_t rowEnd)
{
    const int32_t y0 = std::max(cmd.rect.y, rowBegin), y1 = std::min(cmd.rect.y + cmd.rect.height, rowEnd);
    const int32_t width = cmd.rect.width;
    // Four pixels a store: where every store is checked (the sanitizer builds), the clear
    // costs a quarter of the checks that a store a pixel did.
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(int32_t(cmd.color));
#endif
    for (int32_t j = y0; j < y1; ++j) {
        uint32_t* row = target + size_t(j) * size_t(pitch) + size_t(cmd.rect.x);
        int32_t i = 0;
#if defined(__SSE2__)
        for (; i + 4 <= width; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), four);
#endif
        for (; i < width; ++i)
            row[i] = cmd.color;
    }
}

// The determinant of the corners, the same for every attribute's plane.
double PlaneDeterminant(const double x[3], const double y[3])
{
    return (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
}

#if !defined(__SSE2__)
// Plane of one attribute over the snapped corners.
void Plane(const double x[3], const double y[3], double d, const double f[3], double* base, double* ddx, double* ddy)
{
    *ddx = ((f[1] - f[0]) * (y[2] - y[0]) - (f[2] - f[0]) * (y[1] - y[0])) / d;
    *ddy = ((f[2] - f[0]) * (x[1] - x[0]) - (f[1] - f[0]) * (x[2] - x[0])) / d;
    *base = f[0] - *ddx * x[0] - *ddy * y[0];
}
#endif

} // namespace

void SwDrawState::Prepare()
{
    activeStages = 0;
    while (activeStages < kMaxStages && stages[activeStages].colorOp != kTopDisable)
        ++activeStages;
    const SwStage& s = stages[0];
    auto texDiffuse = [](uint32_t a1, uint32_t a2) {
        return (a1 == kTaTexture && a2 == kTaDiffuse) || (a1 == kTaDiffuse && a2 == kTaTexture);
    };
    const bool clamped = !s.texels || (s.addressU == kAddressClamp && s.addressV == kAddressClamp);
    const bool simple = activeStages == 1 && (s.colorOp == kTopModulate || s.colorOp == kTopAdd) &&
                        texDiffuse(s.colorArg1, s.colorArg2) && s.alphaOp == kTopModulate &&
                        texDiffuse(s.alphaArg1, s.alphaArg2) && s.texCoordIndex == 0 && clamped;
    path = simple ? kSimple : kGeneric;
    maskBits = MaskBits(writeMask);
    if (!blendEnable)
        blendKernel = kBlendCopy;
    else if (srcBlend == kBlendSrcAlpha && destBlend == kBlendInvSrcAlpha)
        blendKernel = kBlendOver;
    else if (srcBlend == kBlendSrcAlpha && destBlend == kBlendOne)
        blendKernel = kBlendAdd;
    else
        blendKernel = kBlendGeneral;
    simpleTextured = s.texels != nullptr;
    simpleLinear = s.magFilter == kFilterLinear;
    simpleAdd = s.colorOp == kTopAdd;
    const bool linear = s.texels && (s.magFilter == kFilterLinear || s.minFilter == kFilterLinear);
    pixelCost = path == kGeneric ? 16 : linear ? 8 : 1;
}

void SwQueue::Clear()
{
    commands.clear();
    states.clear();
    triangles.clear();
    triangleRows.clear();
    lines.clear();
    work = 0;
    firstRow = INT32_MAX;
    lastRow = INT32_MIN;
}

void SwQueue::BandRows(int32_t height, int bands, int band, int32_t* begin, int32_t* end) const
{
    const int64_t top = std::clamp<int64_t>(firstRow, 0, height);
    const int64_t bottom = std::clamp<int64_t>(int64_t(lastRow) + 1, top, height);
    auto edge = [&](int k) {
        return k <= 0 ? 0 : k >= bands ? height : int32_t(top + (bottom - top) * k / bands);
    };
    *begin = edge(band);
    *end = edge(band + 1);
}

bool SetupTriangle(const Vertex& a, const Vertex& b, const Vertex& c, const SwDrawState& state,
                   int32_t stateIndex, SwTriangle* out)
{
    const Vertex* v[3] = {&a, &b, &c};
    int64_t X[3], Y[3];
    for (int k = 0; k < 3; ++k) {
#if defined(__SSE2__)
        // x and y at once, in the operations of Snap (within the limit every snapped value
        // fits in 32 bits).
        static_assert(offsetof(Vertex, y) == offsetof(Vertex, x) + sizeof(float));
        const __m128d p = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v[k]->x))));
        const __m128d within = _mm_cmple_pd(_mm_andnot_pd(_mm_set1_pd(-0.0), p), _mm_set1_pd(double(kMaxCoordinate)));
        if (_mm_movemask_pd(within) != 3)
            return false;
        const __m128d scaled = _mm_add_pd(_mm_mul_pd(p, _mm_set1_pd(double(kSub))), _mm_set1_pd(0.5));
        const __m128i truncated = _mm_cvttpd_epi32(scaled);
        // Less one where truncation went up (below zero).
        const __m128i above = _mm_castpd_si128(_mm_cmpgt_pd(_mm_cvtepi32_pd(truncated), scaled));
        const __m128i snapped = _mm_add_epi32(truncated, _mm_shuffle_epi32(above, _MM_SHUFFLE(3, 3, 2, 0)));
        X[k] = _mm_cvtsi128_si32(snapped);
        Y[k] = _mm_cvtsi128_si32(_mm_srli_si128(snapped, 4));
#else
        if (!(std::fabs(v[k]->x) <= kMaxCoordinate && std::fabs(v[k]->y) <= kMaxCoordinate))
            return false;
        X[k] = Snap(v[k]->x);
        Y[k] = Snap(v[k]->y);
#endif
    }
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0)
        return false;
    if (area < 0) {
        std::swap(v[1], v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
    }
    SwTriangle& t = *out;
    for (int e = 0; e < 3; ++e) {
        const int p = e, q = (e + 1) % 3;
        const int64_t dx = X[q] - X[p], dy = Y[q] - Y[p];
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        t.ex[e] = -dy;
        t.ey[e] = dx;
        t.ec[e] = dy * X[p] - dx * Y[p] - (topLeft ? 0 : 1);
    }
    const Rect& clip = state.clip;
    auto ceilPix = [](int64_t f) { return int32_t(-FloorDiv(-f, kSub)); };
    auto floorPix = [](int64_t f) { return int32_t(FloorDiv(f, kSub)); };
    t.minX = std::max(clip.x, ceilPix(std::min({X[0], X[1], X[2]})));
    t.maxX = std::min(clip.x + clip.width - 1, floorPix(std::max({X[0], X[1], X[2]})));
    t.minY = std::max(clip.y, ceilPix(std::min({Y[0], Y[1], Y[2]})));
    t.maxY = std::min(clip.y + clip.height - 1, floorPix(std::max({Y[0], Y[1], Y[2]})));
    if (t.minX > t.maxX || t.minY > t.maxY)
        return false;
    for (int k = 0; k < 3; ++k) {
        t.cornerX[k] = int32_t(X[k]);
        t.cornerY[k] = int32_t(Y[k]);
    }
    t.rect = false;
    t.pairNext = false;
    t.quadNext = false;
    t.flatColor = v[0]->color == v[1]->color && v[1]->color == v[2]->color;
    t.color = v[0]->color;
    t.state = stateIndex;
    const double px[3] = {X[0] / double(kSub), X[1] / double(kSub), X[2] / double(kSub)};
    const double py[3] = {Y[0] / double(kSub), Y[1] / double(kSub), Y[2] / double(kSub)};
    const double determinant = PlaneDeterminant(px, py);
    // The attributes at the corners, two at a time: (r, g), (b, a), then (s, t) of each stage;
    // only those whose planes are needed.
    double f[3][kAttrCount];
    for (int k = 0; k < kAttrCount; k += 2) {
        // A flat colour is a constant plane; the coordinates of a stage that reads no texture are
        // never used.
        const bool unused = k >= kS0 && (k < kS1 ? !state.stages[0].texels
                                                 : state.activeStages < 2 || !state.stages[1].texels);
        for (int corner = 0; corner < 3; ++corner) {
            if (unused || (k < kS0 && t.flatColor && corner > 0))
                break;
            const Vertex& vertex = *v[corner];
            if (k < kS0) {
                f[corner][k] = Channel(vertex.color, k == kR ? 16 : 0);
                f[corner][k + 1] = k == kR ? Channel(vertex.color, 8) : vertex.color >> 24;
                continue;
            }
            const SwStage& st = state.stages[(k - kS0) / 2];
            const bool second = st.texCoordIndex == 1;
            f[corner][k] = double(second ? vertex.u1 : vertex.u0) * double(std::max(1, st.texWidth));
            f[corner][k + 1] = double(second ? vertex.v1 : vertex.v0) * double(std::max(1, st.texHeight));
        }
        if (unused || (k < kS0 && t.flatColor)) {
            for (int m = k; m < k + 2; ++m) {
                t.base[m] = unused ? 0.0 : f[0][m];
                t.dx[m] = t.dy[m] = 0.0;
            }
            continue;
        }
#if defined(__SSE2__)
        // Both attributes' planes at once, in the operations of Plane.
        const __m128d f0 = _mm_loadu_pd(&f[0][k]), f1 = _mm_loadu_pd(&f[1][k]), f2 = _mm_loadu_pd(&f[2][k]);
        const __m128d d10 = _mm_sub_pd(f1, f0), d20 = _mm_sub_pd(f2, f0);
        const __m128d d = _mm_set1_pd(determinant);
        const __m128d ddx = _mm_div_pd(_mm_sub_pd(_mm_mul_pd(d10, _mm_set1_pd(py[2] - py[0])),
                                                  _mm_mul_pd(d20, _mm_set1_pd(py[1] - py[0]))), d);
        const __m128d ddy = _mm_div_pd(_mm_sub_pd(_mm_mul_pd(d20, _mm_set1_pd(px[1] - px[0])),
                                                  _mm_mul_pd(d10, _mm_set1_pd(px[2] - px[0]))), d);
        const __m128d base = _mm_sub_pd(_mm_sub_pd(f0, _mm_mul_pd(ddx, _mm_set1_pd(px[0]))),
                                        _mm_mul_pd(ddy, _mm_set1_pd(py[0])));
        _mm_storeu_pd(&t.dx[k], ddx);
        _mm_storeu_pd(&t.dy[k], ddy);
        _mm_storeu_pd(&t.base[k], base);
#else
        for (int m = k; m < k + 2; ++m) {
            const double corners[3] = {f[0][m], f[1][m], f[2][m]};
            Plane(px, py, determinant, corners, &t.base[m], &t.dx[m], &t.dy[m]);
        }
#endif
    }
    return true;
}

namespace {

// A plane value whose 16.16 form is a whole number small enough that every sum of the walkers
// stays exact in a double.
bool ExactFix(double v, double limit)
{
    // Within the limit (at most 2^48) a whole number is the one its integer part gives back.
    const double f = v * kFix;
    return std::fabs(f) < limit && f == double(int64_t(f));
}

// Whether a and b are the two halves of one axis-aligned rectangle with no corner on a pixel
// centre (where the rectangle's sides and the halves' shared diagonal could disagree): then
// bounds holds the pixels they cover together (left, right, top, bottom) and *diagonal a's edge
// that b shares, reversed.
bool RectangleHalves(const SwTriangle& a, const SwTriangle& b, int32_t bounds[4], int* diagonalOfA)
{
    // The six corners are the four of one rectangle, none on a pixel centre.
    const SwTriangle* halves[2] = {&a, &b};
    int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
    for (const SwTriangle* t : halves) {
        for (int k = 0; k < 3; ++k) {
            left = std::min(left, t->cornerX[k]);
            right = std::max(right, t->cornerX[k]);
            top = std::min(top, t->cornerY[k]);
            bottom = std::max(bottom, t->cornerY[k]);
        }
    }
    bool seen[4] = {};
    for (const SwTriangle* t : halves) {
        for (int k = 0; k < 3; ++k) {
            const int32_t x = t->cornerX[k], y = t->cornerY[k];
            if ((x != left && x != right) || (y != top && y != bottom) || (x % kSub == 0 && y % kSub == 0))
                return false;
            seen[(x == right ? 2 : 0) + (y == bottom ? 1 : 0)] = true;
        }
    }
    if (!(seen[0] && seen[1] && seen[2] && seen[3]))
        return false;
    // Each half: one vertical edge, one horizontal, and the diagonal, which the other half has
    // reversed. Two such right triangles on either side of one diagonal make a rectangle.
    int diagonal[2] = {-1, -1};
    int64_t xLo = INT64_MIN, xHi = INT64_MAX, yLo = INT64_MIN, yHi = INT64_MAX;
    int vertical = 0, horizontal = 0;
    for (int h = 0; h < 2; ++h) {
        const SwTriangle& t = *halves[h];
        for (int e = 0; e < 3; ++e) {
            if (t.ex[e] != 0 && t.ey[e] != 0) {
                if (diagonal[h] >= 0)
                    return false;
                diagonal[h] = e;
            } else if (t.ey[e] == 0) {
                NarrowByEdge(t.ex[e], 0, t.ec[e], &xLo, &xHi);
                vertical += t.ex[e] > 0 ? 1 : 16;
            } else {
                NarrowByEdge(0, t.ey[e], t.ec[e], &yLo, &yHi);
                horizontal += t.ey[e] > 0 ? 1 : 16;
            }
        }
    }
    // One left and one right side, one top and one bottom.
    if (diagonal[0] < 0 || diagonal[1] < 0 || vertical != 17 || horizontal != 17)
        return false;
    const int da = diagonal[0], db = diagonal[1];
    if (a.ex[da] != -b.ex[db] || a.ey[da] != -b.ey[db] || a.ec[da] + b.ec[db] != -1)
        return false;
    const int64_t minX = std::max<int64_t>(xLo, std::min(a.minX, b.minX));
    const int64_t maxX = std::min<int64_t>(xHi, std::max(a.maxX, b.maxX));
    const int64_t minY = std::max<int64_t>(yLo, std::min(a.minY, b.minY));
    const int64_t maxY = std::min<int64_t>(yHi, std::max(a.maxY, b.maxY));
    if (minX > maxX || minY > maxY)
        return false;
    bounds[0] = int32_t(minX);
    bounds[1] = int32_t(maxX);
    bounds[2] = int32_t(minY);
    bounds[3] = int32_t(maxY);
    *diagonalOfA = da;
    return true;
}

} // namespace

bool MergeQuad(SwTriangle& a, const SwTriangle& b)
{
    if (a.rect || b.rect || a.state != b.state || a.flatColor != b.flatColor || a.color != b.color)
        return false;
    if (std::memcmp(a.base, b.base, sizeof a.base) != 0 || std::memcmp(a.dx, b.dx, sizeof a.dx) != 0 ||
        std::memcmp(a.dy, b.dy, sizeof a.dy) != 0)
        return false;
    for (int k = 0; k < kAttrCount; ++k)
        if (!ExactFix(a.base[k], 0x1p48) || !ExactFix(a.dx[k], 0x1p30) || !ExactFix(a.dy[k], 0x1p30))
            return false;
    int32_t bounds[4];
    int diagonal;
    if (!RectangleHalves(a, b, bounds, &diagonal))
        return false;
    a.minX = bounds[0];
    a.maxX = bounds[1];
    a.minY = bounds[2];
    a.maxY = bounds[3];
    a.rect = true;
    return true;
}

bool PairQuad(SwTriangle& a, const SwTriangle& b)
{
    if (a.rect || b.rect || a.state != b.state)
        return false;
    int32_t bounds[4];
    int diagonal;
    if (!RectangleHalves(a, b, bounds, &diagonal))
        return false;
    std::copy(bounds, bounds + 4, a.quadBounds);
    a.diagonal = int8_t(diagonal);
    a.quadNext = true;
    a.pairNext = true;
    return true;
}

bool ShareAnEdge(const SwTriangle& a, const SwTriangle& b)
{
    int shared = 0;
    for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q)
            shared += a.cornerX[p] == b.cornerX[q] && a.cornerY[p] == b.cornerY[q];
    return shared >= 2;
}

void RasterBand(const SwQueue& queue, uint32_t* target, int32_t pitch, int32_t rowBegin, int32_t rowEnd)
{
    const SpanKernels& kernels = Spans();
    for (const SwCommand& cmd : queue.commands) {
        switch (cmd.kind) {
        case SwCommand::kClear:
            RasterClear(cmd, target, pitch, rowBegin, rowEnd);
            break;
        case SwCommand::kTriangles:
            for (uint32_t k = cmd.first; k < cmd.first + cmd.count; ++k) {
                // A pair outside the band is passed over by its first's rows, and its second
                // by its own, which lie within them.
                const SwRowRange rows = queue.triangleRows[k];
                if (rows.last < rowBegin || rows.first >= rowEnd)
                    continue;
                const SwTriangle& tri = queue.triangles[k];
                const SwDrawState& st = queue.states[size_t(tri.state)];
                if (tri.pairNext && k + 1 < cmd.first + cmd.count) {
                    RasterPair(tri, queue.triangles[k + 1], st, target, pitch, rowBegin, rowEnd, kernels);
                    ++k;
                } else {
                    RasterTriangle(tri, st, target, pitch, rowBegin, rowEnd, kernels);
                }
            }
            break;
        case SwCommand::kLines:
            for (uint32_t k = cmd.first; k < cmd.first + cmd.count; ++k) {
                const SwLine& line = queue.lines[k];
                RasterLine(line, queue.states[size_t(line.state)], target, pitch, rowBegin, rowEnd);
            }
            break;
        }
    }
}

} // namespace tesk::gfx
