// AVX2 span kernels: eight pixels at a time, sixteen 16-bit channel lanes, no branch per pixel.
// Each step is the scalar arithmetic lane by lane, so the bytes are the same. This file alone is
// compiled for AVX2; its set is offered only when the processor has it.
#include "tesk/_platform/swdevice/SwSpans.h"

#if defined(__x86_64__) && defined(__AVX2__)
#include <immintrin.h>

namespace tesk::gfx {

namespace {

// (v + 128 + ((v + 128) >> 8)) >> 8 on 16-bit lanes holding at most 255 * 255, which is
// ((v + 128) * 257) >> 16 for every such v.
inline __m256i Div255(__m256i v)
{
    return _mm256_mulhi_epu16(_mm256_add_epi16(v, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// The alphas of the pixels that unpacklo (pixels 0, 1 of each half) and unpackhi (2, 3) take
// from packed pixels, as 16-bit lanes, read straight from the packed bytes.
inline __m256i AlphasLo(__m256i packed)
{
    const __m256i pick = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3, -1, 3, -1,
                                          3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    return _mm256_shuffle_epi8(packed, pick);
}

inline __m256i AlphasHi(__m256i packed)
{
    const __m256i pick = _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1, 11, -1, 11,
                                          -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
    return _mm256_shuffle_epi8(packed, pick);
}

// The bytes of r where the mask's bytes are set, else those of d (mask bytes are 0 or 0xFF).
inline __m256i Masked(__m256i d, __m256i r, __m256i mask) { return _mm256_blendv_epi8(d, r, mask); }

inline __m256i Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void Store(uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

void Copy(uint32_t* dst, const uint32_t* src, int n, uint32_t mask)
{
    const __m256i m = _mm256_set1_epi32(int(mask));
    int i = 0;
    for (; i + 8 <= n; i += 8)
        Store(dst + i, Masked(Load(dst + i), Load(src + i), m));
    ScalarSpans().copy(dst + i, src + i, n - i, mask);
}

inline __m256i Over8(__m256i s, __m256i d)
{
    const __m256i zero = _mm256_setzero_si256(), ff = _mm256_set1_epi16(255);
    const __m256i sl = _mm256_unpacklo_epi8(s, zero), sh = _mm256_unpackhi_epi8(s, zero);
    const __m256i dl = _mm256_unpacklo_epi8(d, zero), dh = _mm256_unpackhi_epi8(d, zero);
    const __m256i al = AlphasLo(s), ah = AlphasHi(s);
    const __m256i rl = Div255(_mm256_add_epi16(_mm256_mullo_epi16(sl, al), _mm256_mullo_epi16(dl, _mm256_xor_si256(ff, al))));
    const __m256i rh = Div255(_mm256_add_epi16(_mm256_mullo_epi16(sh, ah), _mm256_mullo_epi16(dh, _mm256_xor_si256(ff, ah))));
    return _mm256_packus_epi16(rl, rh);
}

void Over(uint32_t* dst, const uint32_t* src, int n, uint32_t mask)
{
    const __m256i m = _mm256_set1_epi32(int(mask)), alpha = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = Load(src + i);
        // Eight transparent texels leave the target as it is; eight opaque ones replace it.
        if (_mm256_testz_si256(s, alpha))
            continue;
        const __m256i d = Load(dst + i);
        Store(dst + i, Masked(d, _mm256_testc_si256(s, alpha) ? s : Over8(s, d), m));
    }
    ScalarSpans().over(dst + i, src + i, n - i, mask);
}

void Add(uint32_t* dst, const uint32_t* src, int n, uint32_t mask)
{
    const __m256i m = _mm256_set1_epi32(int(mask)), zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = Load(src + i), d = Load(dst + i);
        const __m256i sl = _mm256_unpacklo_epi8(s, zero), sh = _mm256_unpackhi_epi8(s, zero);
        const __m256i q = _mm256_packus_epi16(Div255(_mm256_mullo_epi16(sl, AlphasLo(s))), Div255(_mm256_mullo_epi16(sh, AlphasHi(s))));
        Store(dst + i, Masked(d, _mm256_adds_epu8(d, q), m));
    }
    ScalarSpans().add(dst + i, src + i, n - i, mask);
}

inline __m256i Modulate8(__m256i x, __m256i c16)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = Div255(_mm256_mullo_epi16(_mm256_unpacklo_epi8(x, zero), c16));
    const __m256i hi = Div255(_mm256_mullo_epi16(_mm256_unpackhi_epi8(x, zero), c16));
    return _mm256_packus_epi16(lo, hi);
}

void Modulate(uint32_t* dst, const uint32_t* src, int n, uint32_t c)
{
    const __m256i c16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(c)), _mm256_setzero_si256());
    int i = 0;
    for (; i + 8 <= n; i += 8)
        Store(dst + i, Modulate8(Load(src + i), c16));
    ScalarSpans().modulate(dst + i, src + i, n - i, c);
}

void Tint(uint32_t* dst, const uint32_t* src, int n, uint32_t c)
{
    const __m256i c16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(c)), _mm256_setzero_si256());
    const __m256i colour = _mm256_set1_epi32(int(c & 0x00FFFFFFu)), alpha = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i x = Load(src + i);
        Store(dst + i, Masked(_mm256_adds_epu8(x, colour), Modulate8(x, c16), alpha));
    }
    ScalarSpans().tint(dst + i, src + i, n - i, c);
}

// Sampling gains nothing from the wider lanes: its fetches dominate, so the SSE2 sampler serves.
SpanKernels WithSampler()
{
    return {"avx2", Copy, Over, Add, Modulate, Tint, Sse2Spans()->bilinear};
}

} // namespace

const SpanKernels* Avx2Spans()
{
    static const SpanKernels kernels = WithSampler();
    return __builtin_cpu_supports("avx2") ? &kernels : nullptr;
}

} // namespace tesk::gfx

#else

namespace tesk::gfx {
const SpanKernels* Avx2Spans() { return nullptr; }
} // namespace tesk::gfx

#endif
