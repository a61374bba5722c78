// SSE2 span kernels: four pixels at a time, eight 16-bit channel lanes, no branch per pixel.
// Each step is the scalar arithmetic lane by lane, so the bytes are the same.
#include "tesk/_platform/swdevice/SwSpans.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

#include <cstring>

namespace tesk::gfx {

namespace {

// (v + 128 + ((v + 128) >> 8)) >> 8 on 16-bit lanes holding at most 255 * 255, which is
// ((v + 128) * 257) >> 16 for every such v.
inline __m128i Div255(__m128i v)
{
    return _mm_mulhi_epu16(_mm_add_epi16(v, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Each pixel's alpha lane copied to its four lanes.
inline __m128i Alphas(__m128i px16)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF);
}

inline __m128i Masked(__m128i d, __m128i r, __m128i mask)
{
    return _mm_or_si128(_mm_andnot_si128(mask, d), _mm_and_si128(r, mask));
}

inline __m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

void Copy(uint32_t* dst, const uint32_t* src, int n, uint32_t mask)
{
    if (mask == 0xFFFFFFFFu) {
        CopyPixels(dst, src, n);
        return;
    }
    const __m128i m = _mm_set1_epi32(int(mask));
    int i = 0;
    for (; i + 4 <= n; i += 4)
        Store(dst + i, Masked(Load(dst + i), Load(src + i), m));
    ScalarSpans().copy(dst + i, src + i, n - i, mask);
}

inline __m128i Over4(__m128i s, __m128i d)
{
    const __m128i zero = _mm_setzero_si128(), ff = _mm_set1_epi16(255);
    const __m128i sl = _mm_unpacklo_epi8(s, zero), sh = _mm_unpackhi_epi8(s, zero);
    const __m128i dl = _mm_unpacklo_epi8(d, zero), dh = _mm_unpackhi_epi8(d, zero);
    const __m128i al = Alphas(sl), ah = Alphas(sh);
    const __m128i rl = Div255(_mm_add_epi16(_mm_mullo_epi16(sl, al), _mm_mullo_epi16(dl, _mm_sub_epi16(ff, al))));
    const __m128i rh = Div255(_mm_add_epi16(_mm_mullo_epi16(sh, ah), _mm_mullo_epi16(dh, _mm_sub_epi16(ff, ah))));
    return _mm_packus_epi16(rl, rh);
}

void Over(uint32_t* dst, const uint32_t* src, int n, uint32_t mask)
{
    const __m128i m = _mm_set1_epi32(int(mask)), alpha = _mm_set1_epi32(int(0xFF000000u)), zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = Load(src + i);
        const __m128i a = _mm_and_si128(s, alpha);
        // Four transparent texels leave the target as it is; four opaque ones replace it.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF)
            continue;
        const __m128i d = Load(dst + i);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alpha)) == 0xFFFF)
            Store(dst + i, Masked(d, s, m));
        else
            Store(dst + i, Masked(d, Over4(s, d), m));
    }
    ScalarSpans().over(dst + i, src + i, n - i, mask);
}

void Add(uint32_t* dst, const uint32_t* src, int n, uint32_t mask)
{
    const __m128i m = _mm_set1_epi32(int(mask)), zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = Load(src + i), d = Load(dst + i);
        const __m128i sl = _mm_unpacklo_epi8(s, zero), sh = _mm_unpackhi_epi8(s, zero);
        const __m128i q = _mm_packus_epi16(Div255(_mm_mullo_epi16(sl, Alphas(sl))), Div255(_mm_mullo_epi16(sh, Alphas(sh))));
        Store(dst + i, Masked(d, _mm_adds_epu8(d, q), m));
    }
    ScalarSpans().add(dst + i, src + i, n - i, mask);
}

inline __m128i Modulate4(__m128i x, __m128i c16)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), c16));
    const __m128i hi = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), c16));
    return _mm_packus_epi16(lo, hi);
}

void Modulate(uint32_t* dst, const uint32_t* src, int n, uint32_t c)
{
    const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(c)), _mm_setzero_si128());
    int i = 0;
    for (; i + 4 <= n; i += 4)
        Store(dst + i, Modulate4(Load(src + i), c16));
    ScalarSpans().modulate(dst + i, src + i, n - i, c);
}

void Tint(uint32_t* dst, const uint32_t* src, int n, uint32_t c)
{
    const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(c)), _mm_setzero_si128());
    const __m128i colour = _mm_set1_epi32(int(c & 0x00FFFFFFu)), alpha = _mm_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i x = Load(src + i);
        Store(dst + i, Masked(_mm_adds_epu8(x, colour), Modulate4(x, c16), alpha));
    }
    ScalarSpans().tint(dst + i, src + i, n - i, c);
}

// (a*(256-w) + b*w + 128) >> 8 on 16-bit lanes, computed as (a*256 + (b-a)*w + 128) >> 8: the
// sum is the same number, below 2^16, so the wrapping lane arithmetic gives it exactly.
inline __m128i Lerp(__m128i a, __m128i b, __m128i w)
{
    const __m128i sum = _mm_add_epi16(_mm_slli_epi16(a, 8), _mm_mullo_epi16(_mm_sub_epi16(b, a), w));
    return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
}

// One sample's two texel pairs, [left, right] in the low 64 bits of top and bottom, with the
// corners clamped to the picture. s and t are less half a texel.
inline void ClampedCorners(const uint32_t* texels, int32_t width, int32_t height, uint32_t s, uint32_t t, __m128i* top,
                           __m128i* bottom)
{
    const BilinearTap tap(texels, width, height, int32_t(s + 0x8000u), int32_t(t + 0x8000u));
    *top = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(tap.row0[tap.x0])), _mm_cvtsi32_si128(int(tap.row0[tap.x1])));
    *bottom = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(tap.row1[tap.x0])), _mm_cvtsi32_si128(int(tap.row1[tap.x1])));
}

inline __m128i Pair(const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

// Each of four pixels' 8-bit weights (in 32-bit lanes) on its four channel lanes: pixels 0
// and 1 in lo, 2 and 3 in hi.
inline void SpreadWeights(__m128i w32, __m128i* lo, __m128i* hi)
{
    const __m128i w16 = _mm_packs_epi32(w32, w32);
    const __m128i pairs = _mm_unpacklo_epi16(w16, w16);
    *lo = _mm_unpacklo_epi32(pairs, pairs);
    *hi = _mm_unpackhi_epi32(pairs, pairs);
}

// Four samples at a time: where all four lie inside the picture their corners are read in
// pairs as they lie, else clamped one by one; the three interpolations are done together.
void Bilinear(uint32_t* dst, int n, const uint32_t* texels, int32_t width, int32_t height, TexelRun a, int split,
              TexelRun b)
{
    const __m128i zero = _mm_setzero_si128(), byte = _mm_set1_epi32(0xFF);
    // Positions less half a texel, in wrapping arithmetic; run b counted from pixel 0.
    const uint32_t as = uint32_t(a.s) - 0x8000u, at = uint32_t(a.t) - 0x8000u;
    const uint32_t bs = uint32_t(b.s) - 0x8000u - uint32_t(split) * uint32_t(b.ds);
    const uint32_t bt = uint32_t(b.t) - 0x8000u - uint32_t(split) * uint32_t(b.dt);
    auto sAt = [&](int k) { return k < split ? as + uint32_t(k) * uint32_t(a.ds) : bs + uint32_t(k) * uint32_t(b.ds); };
    auto tAt = [&](int k) { return k < split ? at + uint32_t(k) * uint32_t(a.dt) : bt + uint32_t(k) * uint32_t(b.dt); };
    const uint32_t innerW = uint32_t(width - 1), innerH = uint32_t(height - 1);
    const size_t pitch = size_t(width);
    // A last block of fewer than four pixels is sampled whole into tail (its extra positions are
    // clamped like any other) and only its pixels are kept.
    alignas(16) uint32_t tail[4];
    for (int i = 0; i < n; i += 4) {
        uint32_t* out = i + 4 <= n ? dst + i : tail;
        const uint32_t s0 = sAt(i), s1 = sAt(i + 1), s2 = sAt(i + 2), s3 = sAt(i + 3);
        const uint32_t t0 = tAt(i), t1 = tAt(i + 1), t2 = tAt(i + 2), t3 = tAt(i + 3);
        const int32_t x0 = int32_t(s0) >> 16, x1 = int32_t(s1) >> 16, x2 = int32_t(s2) >> 16, x3 = int32_t(s3) >> 16;
        const int32_t y0 = int32_t(t0) >> 16, y1 = int32_t(t1) >> 16, y2 = int32_t(t2) >> 16, y3 = int32_t(t3) >> 16;
        __m128i top0, top1, top2, top3, bot0, bot1, bot2, bot3;
        if ((uint32_t(x0) < innerW) & (uint32_t(x1) < innerW) & (uint32_t(x2) < innerW) & (uint32_t(x3) < innerW) &
            (uint32_t(y0) < innerH) & (uint32_t(y1) < innerH) & (uint32_t(y2) < innerH) & (uint32_t(y3) < innerH)) {
            const uint32_t* p0 = texels + size_t(y0) * pitch + size_t(x0);
            const uint32_t* p1 = texels + size_t(y1) * pitch + size_t(x1);
            const uint32_t* p2 = texels + size_t(y2) * pitch + size_t(x2);
            const uint32_t* p3 = texels + size_t(y3) * pitch + size_t(x3);
            top0 = Pair(p0), top1 = Pair(p1), top2 = Pair(p2), top3 = Pair(p3);
            bot0 = Pair(p0 + pitch), bot1 = Pair(p1 + pitch), bot2 = Pair(p2 + pitch), bot3 = Pair(p3 + pitch);
        } else {
            ClampedCorners(texels, width, height, s0, t0, &top0, &bot0);
            ClampedCorners(texels, width, height, s1, t1, &top1, &bot1);
            ClampedCorners(texels, width, height, s2, t2, &top2, &bot2);
            ClampedCorners(texels, width, height, s3, t3, &top3, &bot3);
        }
        // [left0 left1 left2 left3] and [right0 .. right3] of the top and bottom rows.
        const __m128i top01 = _mm_unpacklo_epi32(top0, top1), top23 = _mm_unpacklo_epi32(top2, top3);
        const __m128i bot01 = _mm_unpacklo_epi32(bot0, bot1), bot23 = _mm_unpacklo_epi32(bot2, bot3);
        const __m128i p00 = _mm_unpacklo_epi64(top01, top23), p01 = _mm_unpackhi_epi64(top01, top23);
        const __m128i p10 = _mm_unpacklo_epi64(bot01, bot23), p11 = _mm_unpackhi_epi64(bot01, bot23);
        const __m128i sv = _mm_set_epi32(int(s3), int(s2), int(s1), int(s0));
        const __m128i tv = _mm_set_epi32(int(t3), int(t2), int(t1), int(t0));
        __m128i wxl, wxh, wyl, wyh;
        SpreadWeights(_mm_and_si128(_mm_srai_epi32(sv, 8), byte), &wxl, &wxh);
        SpreadWeights(_mm_and_si128(_mm_srai_epi32(tv, 8), byte), &wyl, &wyh);
        const __m128i topL = Lerp(_mm_unpacklo_epi8(p00, zero), _mm_unpacklo_epi8(p01, zero), wxl);
        const __m128i topH = Lerp(_mm_unpackhi_epi8(p00, zero), _mm_unpackhi_epi8(p01, zero), wxh);
        const __m128i botL = Lerp(_mm_unpacklo_epi8(p10, zero), _mm_unpacklo_epi8(p11, zero), wxl);
        const __m128i botH = Lerp(_mm_unpackhi_epi8(p10, zero), _mm_unpackhi_epi8(p11, zero), wxh);
        Store(out, _mm_packus_epi16(Lerp(topL, botL, wyl), Lerp(topH, botH, wyh)));
        if (out == tail)
            std::memcpy(dst + i, tail, size_t(n - i) * sizeof *dst);
    }
}

const SpanKernels kSse2 = {"sse2", Copy, Over, Add, Modulate, Tint, Bilinear, nullptr};

} // namespace

const SpanKernels* Sse2Spans() { return &kSse2; }

} // namespace tesk::gfx

#else

namespace tesk::gfx {
const SpanKernels* Sse2Spans() { return nullptr; }
} // namespace tesk::gfx

#endif
