// SSE2 span kernels: four pixels at a time, eight 16-bit channel lanes, no branch per pixel.
// Each step is the scalar arithmetic lane by lane, so the bytes are the same.
#include "tesk/_platform/swdevice/SwSpans.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

namespace tesk::gfx {

namespace {

// (v + 128 + ((v + 128) >> 8)) >> 8 on 16-bit lanes holding at most 255 * 255.
inline __m128i Div255(__m128i v)
{
    v = _mm_add_epi16(v, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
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

// (a*(256-w) + b*w + 128) >> 8 on 16-bit lanes.
inline __m128i Lerp(__m128i a, __m128i b, __m128i w)
{
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(_mm_set1_epi16(256), w)), _mm_mullo_epi16(b, w));
    return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
}

// Four samples: the corners are fetched one by one, the three interpolations done together.
void Bilinear(uint32_t* dst, int n, const uint32_t* texels, int32_t width, int32_t height, int32_t s, int32_t t,
              int32_t ds, int32_t dt)
{
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        alignas(16) uint32_t c00[4], c01[4], c10[4], c11[4];
        alignas(16) uint16_t wx[8], wy[8];
        for (int k = 0; k < 4; ++k, s += ds, t += dt) {
            const BilinearTap tap(texels, width, height, s, t);
            c00[k] = tap.row0[tap.x0];
            c01[k] = tap.row0[tap.x1];
            c10[k] = tap.row1[tap.x0];
            c11[k] = tap.row1[tap.x1];
            wx[2 * k] = wx[2 * k + 1] = uint16_t(tap.fx);
            wy[2 * k] = wy[2 * k + 1] = uint16_t(tap.fy);
        }
        // Each pixel's weight on its four channel lanes.
        const __m128i wx2 = _mm_load_si128(reinterpret_cast<const __m128i*>(wx));
        const __m128i wy2 = _mm_load_si128(reinterpret_cast<const __m128i*>(wy));
        const __m128i wxl = _mm_unpacklo_epi32(wx2, wx2), wxh = _mm_unpackhi_epi32(wx2, wx2);
        const __m128i wyl = _mm_unpacklo_epi32(wy2, wy2), wyh = _mm_unpackhi_epi32(wy2, wy2);
        const __m128i p00 = _mm_load_si128(reinterpret_cast<const __m128i*>(c00));
        const __m128i p01 = _mm_load_si128(reinterpret_cast<const __m128i*>(c01));
        const __m128i p10 = _mm_load_si128(reinterpret_cast<const __m128i*>(c10));
        const __m128i p11 = _mm_load_si128(reinterpret_cast<const __m128i*>(c11));
        const __m128i topL = Lerp(_mm_unpacklo_epi8(p00, zero), _mm_unpacklo_epi8(p01, zero), wxl);
        const __m128i topH = Lerp(_mm_unpackhi_epi8(p00, zero), _mm_unpackhi_epi8(p01, zero), wxh);
        const __m128i botL = Lerp(_mm_unpacklo_epi8(p10, zero), _mm_unpacklo_epi8(p11, zero), wxl);
        const __m128i botH = Lerp(_mm_unpackhi_epi8(p10, zero), _mm_unpackhi_epi8(p11, zero), wxh);
        Store(dst + i, _mm_packus_epi16(Lerp(topL, botL, wyl), Lerp(topH, botH, wyh)));
    }
    ScalarSpans().bilinear(dst + i, n - i, texels, width, height, s, t, ds, dt);
}

const SpanKernels kSse2 = {"sse2", Copy, Over, Add, Modulate, Tint, Bilinear};

} // namespace

const SpanKernels* Sse2Spans() { return &kSse2; }

} // namespace tesk::gfx

#else

namespace tesk::gfx {
const SpanKernels* Sse2Spans() { return nullptr; }
} // namespace tesk::gfx

#endif
