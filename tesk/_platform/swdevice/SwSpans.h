// tesk::gfx span kernels: the per-pixel blend and colour operations of the software device over
// runs of pixels. A portable scalar set is the reference; SSE2 and AVX2 sets give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tesk::gfx {

// Clamps for per-pixel code, their arguments taken by value: std::clamp and std::min take
// references, and where the compiler leaves them out of line (the sanitizer builds, at -O1)
// each pixel paid for a call and for its arguments' checked stack slots, most of a played
// frame's time there. Optimized builds make the same code of both.
constexpr int32_t ClampInt(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
constexpr uint32_t Min255(uint32_t v) { return v < 255u ? v : 255u; }

// A run of texel positions: (s, t) in 16.16 texels at its first pixel, (ds, dt) from one pixel
// to the next.
struct TexelRun
{
    int32_t s, t, ds, dt;
};

// What a run of rows does with the bilinear samples of one picture: their colour operation with
// a flat colour (modulate or tint, or none), then their blend into the target under a write mask.
enum class RowColour : uint8_t { kNone, kModulate, kTint };
enum class RowBlend : uint8_t { kCopy, kOver, kAdd };

struct SampledDraw
{
    const uint32_t* texels;
    int32_t width, height;
    uint32_t color;
    RowColour colour;
    RowBlend blend;
    uint32_t mask;
};

// One row's pixels: n from dst, their texel positions from run a before pixel `split` and from
// run b (whose first position is that of pixel `split`) after it, as bilinear takes them.
struct SampledSpan
{
    uint32_t* dst;
    int n, split;
    TexelRun a, b;
};

// Every kernel handles n >= 0 pixels. dst and src may be the same array but must not overlap
// otherwise. A write mask keeps the bits of dst outside it.
struct SpanKernels
{
    const char* name;
    // dst = src (opaque copy).
    void (*copy)(uint32_t* dst, const uint32_t* src, int n, uint32_t mask);
    // dst = (src x a + dst x (255 - a)) / 255 per channel, a the source alpha (alpha blend).
    void (*over)(uint32_t* dst, const uint32_t* src, int n, uint32_t mask);
    // dst = min(255, dst + src x a / 255) per channel (additive blend).
    void (*add)(uint32_t* dst, const uint32_t* src, int n, uint32_t mask);
    // dst = src x c / 255 per channel (a texture modulated by a flat colour).
    void (*modulate)(uint32_t* dst, const uint32_t* src, int n, uint32_t c);
    // dst colour = min(255, src + c), dst alpha = src alpha x c alpha / 255 (a texture tinted
    // by adding a flat colour).
    void (*tint)(uint32_t* dst, const uint32_t* src, int n, uint32_t c);
    // dst = the texels of a width x height picture at texel positions (s, t): the four texels
    // around (s - 0.5, t - 0.5), addressed with clamping, weighed with 8-bit fractions (bilinear
    // filtering). The pixels before `split` take their positions from run a, the others from
    // run b, whose first position is that of pixel `split` (0 <= split <= n): a row whose two
    // parts come from two planes, as the halves of a quad give it.
    void (*bilinear)(uint32_t* dst, int n, const uint32_t* texels, int32_t width, int32_t height, TexelRun a,
                     int split, TexelRun b);
    // Rows drawn in one pass each: the samples of each span, their colour operation and blend
    // (the bytes of bilinear, modulate or tint, and copy, over or add in turn). Null in a set
    // that has no such kernel: DrawSampledSpans then takes the three steps.
    void (*sampledSpans)(const SampledDraw& draw, const SampledSpan* spans, int count);
};

// Spans of samples drawn with the set's sampledSpans, or in three steps.
void DrawSampledSpans(const SpanKernels& k, const SampledDraw& draw, const SampledSpan* spans, int count);

// The reference set.
const SpanKernels& ScalarSpans();
// The SSE2 set, or null on a processor without it.
const SpanKernels* Sse2Spans();
// The AVX2 set, or null when the processor (or the build) lacks it.
const SpanKernels* Avx2Spans();
// The AVX-512 set (the AVX2 set with sixteen-pixel blends and row samples), or null when
// the processor (or the build) lacks AVX-512 with byte and word instructions.
const SpanKernels* Avx512Spans();
// The fastest set this processor runs, chosen once.
const SpanKernels& Spans();

// The 8-bit arithmetic of the device. x*y/255 rounded to nearest, exact for all inputs.
inline uint32_t Mul255(uint32_t x, uint32_t y)
{
    uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// Two 8-bit lanes of a 0x00FF00FF word divided by 255 with rounding; each lane holds at
// most 255 * 255, so the sums stay inside their 16 bits.
inline uint32_t Div255Lanes(uint32_t t)
{
    t += 0x00800080u;
    return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// Lane-wise saturating add of two 0x00FF00FF words.
inline uint32_t AddSaturateLanes(uint32_t x, uint32_t y)
{
    uint32_t sum = x + y;
    const uint32_t over = sum & 0x01000100u;
    return (sum | (over - (over >> 8))) & 0x00FF00FFu;
}

// A plain copy of n pixels (the copy kernels' whole-mask case); dst may be src. Long copies (a
// whole target) go through the processor's string copy, which writes whole cache lines without
// reading them first.
inline void CopyPixels(uint32_t* dst, const uint32_t* src, int n)
{
    if (n <= 0 || dst == src)
        return;
    size_t bytes = size_t(n) * sizeof *dst;
#if defined(__x86_64__)
    if (bytes >= (size_t(1) << 16)) {
        asm volatile("rep movsb" : "+D"(dst), "+S"(src), "+c"(bytes) : : "memory");
        return;
    }
#endif
    std::memcpy(dst, src, bytes);
}

// One pixel of each kernel; the fast sets use them for the pixels left over after their blocks.
inline uint32_t OverPixel(uint32_t s, uint32_t d)
{
    const uint32_t a = s >> 24, ia = 255 - a;
    const uint32_t rb = Div255Lanes((s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * ia);
    const uint32_t ag = Div255Lanes(((s >> 8) & 0x00FF00FFu) * a + ((d >> 8) & 0x00FF00FFu) * ia);
    return rb | (ag << 8);
}

inline uint32_t AddPixel(uint32_t s, uint32_t d)
{
    const uint32_t a = s >> 24;
    const uint32_t rb = AddSaturateLanes(d & 0x00FF00FFu, Div255Lanes((s & 0x00FF00FFu) * a));
    const uint32_t ag = AddSaturateLanes((d >> 8) & 0x00FF00FFu, Div255Lanes(((s >> 8) & 0x00FF00FFu) * a));
    return rb | (ag << 8);
}

inline uint32_t ModulatePixel(uint32_t x, uint32_t c)
{
    return (Mul255(x >> 24, c >> 24) << 24) | (Mul255((x >> 16) & 0xFF, (c >> 16) & 0xFF) << 16) |
           (Mul255((x >> 8) & 0xFF, (c >> 8) & 0xFF) << 8) | Mul255(x & 0xFF, c & 0xFF);
}

// Two channels at a time: (a*(256-w) + b*w + 128) >> 8 on 0x00FF00FF lanes.
inline uint32_t Lerp8(uint32_t a, uint32_t b, uint32_t w)
{
    const uint32_t iw = 256 - w;
    const uint32_t rb = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w + 0x00800080u) >> 8) & 0x00FF00FFu;
    const uint32_t ag = (((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w + 0x00800080u) & 0xFF00FF00u;
    return rb | ag;
}

// The corners and weights of one bilinear sample with clamped addressing.
struct BilinearTap
{
    const uint32_t *row0, *row1;
    int32_t x0, x1;
    uint32_t fx, fy;

    BilinearTap(const uint32_t* texels, int32_t width, int32_t height, int32_t s, int32_t t)
    {
        s = int32_t(uint32_t(s) - 0x8000u);
        t = int32_t(uint32_t(t) - 0x8000u);
        fx = uint32_t(s >> 8) & 0xFF;
        fy = uint32_t(t >> 8) & 0xFF;
        const int32_t x = s >> 16, y = t >> 16;
        x0 = x < 0 ? 0 : x >= width ? width - 1 : x;
        x1 = x + 1 < 0 ? 0 : x + 1 >= width ? width - 1 : x + 1;
        const int32_t y0 = y < 0 ? 0 : y >= height ? height - 1 : y;
        const int32_t y1 = y + 1 < 0 ? 0 : y + 1 >= height ? height - 1 : y + 1;
        row0 = texels + size_t(y0) * size_t(width);
        row1 = texels + size_t(y1) * size_t(width);
    }
    uint32_t Sample() const
    {
        return Lerp8(Lerp8(row0[x0], row0[x1], fx), Lerp8(row1[x0], row1[x1], fx), fy);
    }
};

inline uint32_t TintPixel(uint32_t x, uint32_t c)
{
    const uint32_t rb = AddSaturateLanes(x & 0x00FF00FFu, c & 0x00FF00FFu);
    const uint32_t g = AddSaturateLanes((x >> 8) & 0xFFu, (c >> 8) & 0xFFu);
    return rb | (g << 8) | (Mul255(x >> 24, c >> 24) << 24);
}

} // namespace tesk::gfx
