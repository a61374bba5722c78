// AVX2 span kernels: eight pixels at a time, sixteen 16-bit channel lanes, no branch per pixel.
// Each step is the scalar arithmetic lane by lane, so the bytes are the same. This file alone is
// compiled for AVX2; its set is offered only when the processor has it.
#include "tesk/_platform/swdevice/SwSpans.h"

#if defined(__x86_64__) && defined(__AVX2__)
#include <immintrin.h>

#include <algorithm>
#include <cstring>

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
    if (mask == 0xFFFFFFFFu) {
        CopyPixels(dst, src, n);
        return;
    }
    const __m256i m = _mm256_set1_epi32(int(mask));
    int i = 0;
    for (; i + 8 <= n; i += 8)
        Store(dst + i, Masked(Load(dst + i), Load(src + i), m));
    ScalarSpans().copy(dst + i, src + i, n - i, mask);
}

// s x a + d x (255 - a) per channel with one multiply-add of byte pairs: the channels less 128
// (signed bytes) times the weights (a, 255 - a) sum to that value less 128 x 255 = 32640, which
// lies in -32640 .. 32385, so no lane saturates; adding 32768 gives the value plus 128, the first
// step of Div255.
inline __m256i Over8(__m256i s, __m256i d)
{
    const __m256i bias = _mm256_set1_epi8(char(0x80));
    const __m256i pickAlpha = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7, 7, 7,
                                               11, 11, 11, 11, 15, 15, 15, 15);
    const __m256i a = _mm256_shuffle_epi8(s, pickAlpha);
    const __m256i ia = _mm256_xor_si256(a, _mm256_set1_epi8(char(0xFF)));
    const __m256i sb = _mm256_xor_si256(s, bias), db = _mm256_xor_si256(d, bias);
    const __m256i half = _mm256_set1_epi16(short(0x8000)), k257 = _mm256_set1_epi16(257);
    const __m256i lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, ia), _mm256_unpacklo_epi8(sb, db));
    const __m256i hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, ia), _mm256_unpackhi_epi8(sb, db));
    return _mm256_packus_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(lo, half), k257),
                               _mm256_mulhi_epu16(_mm256_add_epi16(hi, half), k257));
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

// (a*(256-w) + b*w + 128) >> 8 on 16-bit lanes, with w7 = w << 7: that is a + (((b-a)*w + 128) >> 8)
// (a*256 is a whole multiple of 256), and the rounding high product ((b-a) * w7 + 2^14) >> 15
// is exactly ((b-a)*w + 128) >> 8, floored for negative differences alike.
inline __m256i Lerp(__m256i a, __m256i b, __m256i w7)
{
    return _mm256_add_epi16(a, _mm256_mulhrs_epi16(_mm256_sub_epi16(b, a), w7));
}

// The 8-bit weights of eight 16.16 positions, shifted up by 7, in the low half of 32-bit lanes.
inline __m256i Weights7(__m256i position)
{
    return _mm256_and_si256(_mm256_srli_epi32(position, 1), _mm256_set1_epi32(0x7F80));
}

// Each pixel's weight (the low half of its 32-bit lane) on its four channel lanes: the pixels
// that unpacklo (0 1 of each 128-bit half) takes in lo, those unpackhi (2 3) takes in hi.
inline void SpreadWeights(__m256i w7, __m256i* lo, __m256i* hi)
{
    const __m256i pickLo = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4,
                                            5, 4, 5, 4, 5);
    const __m256i pickHi = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9, 8, 9, 8,
                                            9, 12, 13, 12, 13, 12, 13, 12, 13);
    *lo = _mm256_shuffle_epi8(w7, pickLo);
    *hi = _mm256_shuffle_epi8(w7, pickHi);
}

// The three interpolations of eight samples: corners in 32-bit lanes, weights spread on the
// channel lanes of the same pixels. The result keeps the order of the lanes.
inline __m256i Interpolate(__m256i p00, __m256i p01, __m256i p10, __m256i p11, __m256i wxl, __m256i wxh, __m256i wyl,
                           __m256i wyh)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i topL = Lerp(_mm256_unpacklo_epi8(p00, zero), _mm256_unpacklo_epi8(p01, zero), wxl);
    const __m256i topH = Lerp(_mm256_unpackhi_epi8(p00, zero), _mm256_unpackhi_epi8(p01, zero), wxh);
    const __m256i botL = Lerp(_mm256_unpacklo_epi8(p10, zero), _mm256_unpacklo_epi8(p11, zero), wxl);
    const __m256i botH = Lerp(_mm256_unpackhi_epi8(p10, zero), _mm256_unpackhi_epi8(p11, zero), wxh);
    return _mm256_packus_epi16(Lerp(topL, botL, wyl), Lerp(topH, botH, wyh));
}

// Eight samples at a time. Along one texture row (no vertical step) eight samples that fall
// within eight texels of it take their corners from two row loads; otherwise the corner pairs
// of eight positions inside the picture are gathered and split into left and right texels.
// Blocks that touch the border gather their four corners one by one, clamped.
void Bilinear(uint32_t* dst, int n, const uint32_t* texels, int32_t width, int32_t height, TexelRun a, int split,
              TexelRun b)
{
    if (width < 2 || height < 2) {
        Sse2Spans()->bilinear(dst, n, texels, width, height, a, split, b);
        return;
    }
    // One run alone is run a with run b its continuation, so that every position (those of the
    // padding of a last short block too) follows one of the two.
    if (split <= 0) {
        a = b;
        split = 0;
    }
    if (split >= n) {
        split = n;
        b = {int32_t(uint32_t(a.s) + uint32_t(n) * uint32_t(a.ds)), int32_t(uint32_t(a.t) + uint32_t(n) * uint32_t(a.dt)),
             a.ds, a.dt};
    }
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    const __m256i lastX = _mm256_set1_epi32(width - 2), lastY = _mm256_set1_epi32(height - 2);
    const __m256i maxX = _mm256_set1_epi32(width - 1), maxY = _mm256_set1_epi32(height - 1);
    const __m256i pitch = _mm256_set1_epi32(width);
    // Positions less half a texel, in wrapping arithmetic, of pixel k: as + k * ads before the
    // split, bs + k * bds from it.
    const uint32_t ads = uint32_t(a.ds), adt = uint32_t(a.dt), bds = uint32_t(b.ds), bdt = uint32_t(b.dt);
    const uint32_t as = uint32_t(a.s) - 0x8000u, at = uint32_t(a.t) - 0x8000u;
    const uint32_t bs = uint32_t(b.s) - 0x8000u - uint32_t(split) * bds;
    const uint32_t bt = uint32_t(b.t) - 0x8000u - uint32_t(split) * bdt;
    auto spread = [&lanes](uint32_t start, uint32_t step) {
        return _mm256_add_epi32(_mm256_set1_epi32(int(start)), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(int(step))));
    };
    __m256i sa = spread(as, ads), ta = spread(at, adt), sb = spread(bs, bds), tb = spread(bt, bdt);
    const __m256i saStep = _mm256_set1_epi32(int(8 * ads)), taStep = _mm256_set1_epi32(int(8 * adt));
    const __m256i sbStep = _mm256_set1_epi32(int(8 * bds)), tbStep = _mm256_set1_epi32(int(8 * bdt));
    const __m256i splitAt = _mm256_set1_epi32(split);
    auto xAt = [&](int k) { return int32_t(k < split ? as + uint32_t(k) * ads : bs + uint32_t(k) * bds) >> 16; };
    const auto* base = reinterpret_cast<const long long*>(texels);
    // Along a row every sample has the same vertical position, so the same two texture rows
    // (clamped) and weight.
    const int32_t row = int32_t(at) >> 16;
    const bool alongRow = adt == 0 && bdt == 0 && at == bt && width >= 8;
    const uint32_t* row0 = texels + size_t(ClampInt(row, 0, height - 1)) * size_t(width);
    const uint32_t* row1 = texels + size_t(ClampInt(row, -1, height - 2) + 1) * size_t(width);
    const __m256i rowWeight = _mm256_set1_epi16(short(((at >> 8) & 0xFF) << 7));
    const __m256i zero = _mm256_setzero_si256();
    // A last block of fewer than eight pixels is sampled whole into tail (its extra positions
    // pass the same tests as any other) and only its pixels are kept.
    alignas(32) uint32_t tail[8];
    for (int i = 0; i < n; i += 8, sa = _mm256_add_epi32(sa, saStep), ta = _mm256_add_epi32(ta, taStep),
             sb = _mm256_add_epi32(sb, sbStep), tb = _mm256_add_epi32(tb, tbStep)) {
        const int count = std::min(8, n - i);
        uint32_t* out = count == 8 ? dst + i : tail;
        __m256i sv = sb, tv = tb;
        if (i + 8 <= split) {
            sv = sa;
            tv = ta;
        } else if (i < split) {
            const __m256i before = _mm256_cmpgt_epi32(splitAt, _mm256_add_epi32(lanes, _mm256_set1_epi32(i)));
            sv = _mm256_blendv_epi8(sb, sa, before);
            tv = _mm256_blendv_epi8(tb, ta, before);
        }
        const __m256i x = _mm256_srai_epi32(sv, 16), y = _mm256_srai_epi32(tv, 16);
        if (alongRow) {
            // The extremes of the block's columns lie at the ends of its part of each run.
            int32_t first = std::min(xAt(i), xAt(i + 7)), last = std::max(xAt(i), xAt(i + 7));
            if (i < split && split < i + 8) {
                first = std::min({first, xAt(split - 1), xAt(split)});
                last = std::max({last, xAt(split - 1), xAt(split)});
            }
            // The eight texels from `start` hold every corner, clamped, of the block.
            const int32_t lo = ClampInt(first, 0, width - 1), hi = ClampInt(last + 1, 0, width - 1);
            const int32_t start = std::min(lo, width - 8);
            if (hi - start <= 7) {
                const __m256i run0 = Load(row0 + start), run1 = Load(row1 + start), from = _mm256_set1_epi32(start);
                __m256i left = _mm256_sub_epi32(x, from), right = _mm256_add_epi32(left, one);
                if (first < 0 || last + 1 > width - 1) {
                    const __m256i low = _mm256_sub_epi32(zero, from), high = _mm256_set1_epi32(width - 1 - start);
                    left = _mm256_min_epi32(_mm256_max_epi32(left, low), high);
                    right = _mm256_min_epi32(_mm256_max_epi32(right, low), high);
                }
                __m256i wxl, wxh;
                SpreadWeights(Weights7(sv), &wxl, &wxh);
                Store(out, Interpolate(_mm256_permutevar8x32_epi32(run0, left), _mm256_permutevar8x32_epi32(run0, right),
                                       _mm256_permutevar8x32_epi32(run1, left), _mm256_permutevar8x32_epi32(run1, right),
                                       wxl, wxh, rowWeight, rowWeight));
                if (out == tail)
                    std::memcpy(dst + i, tail, size_t(count) * sizeof *dst);
                continue;
            }
        }
        // Inside when 0 <= x <= width - 2 and the same of y, compared unsigned.
        const __m256i inX = _mm256_cmpeq_epi32(_mm256_min_epu32(x, lastX), x);
        const __m256i inY = _mm256_cmpeq_epi32(_mm256_min_epu32(y, lastY), y);
        if (_mm256_movemask_epi8(_mm256_and_si256(inX, inY)) != -1) {
            // A block across the border: each corner clamped into the picture and read alone.
            auto clamp = [zero](__m256i v, __m256i last) { return _mm256_min_epi32(_mm256_max_epi32(v, zero), last); };
            const __m256i x0 = clamp(x, maxX), x1 = clamp(_mm256_add_epi32(x, one), maxX);
            const __m256i row0 = _mm256_mullo_epi32(clamp(y, maxY), pitch);
            const __m256i row1 = _mm256_mullo_epi32(clamp(_mm256_add_epi32(y, one), maxY), pitch);
            const auto* at32 = reinterpret_cast<const int*>(texels);
            __m256i wxl, wxh, wyl, wyh;
            SpreadWeights(Weights7(sv), &wxl, &wxh);
            SpreadWeights(Weights7(tv), &wyl, &wyh);
            Store(out, Interpolate(_mm256_i32gather_epi32(at32, _mm256_add_epi32(row0, x0), 4),
                                   _mm256_i32gather_epi32(at32, _mm256_add_epi32(row0, x1), 4),
                                   _mm256_i32gather_epi32(at32, _mm256_add_epi32(row1, x0), 4),
                                   _mm256_i32gather_epi32(at32, _mm256_add_epi32(row1, x1), 4), wxl, wxh, wyl, wyh));
            if (out == tail)
                std::memcpy(dst + i, tail, size_t(count) * sizeof *dst);
            continue;
        }
        const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(y, pitch), x);
        const __m256i below = _mm256_add_epi32(index, pitch);
        // Corner pairs [left, right] of pixels 0-3 and 4-7, top and bottom rows.
        const __m256i top0 = _mm256_i32gather_epi64(base, _mm256_castsi256_si128(index), 4);
        const __m256i top1 = _mm256_i32gather_epi64(base, _mm256_extracti128_si256(index, 1), 4);
        const __m256i bot0 = _mm256_i32gather_epi64(base, _mm256_castsi256_si128(below), 4);
        const __m256i bot1 = _mm256_i32gather_epi64(base, _mm256_extracti128_si256(below, 1), 4);
        // Left and right texels of pixels [0 1 4 5 | 2 3 6 7].
        auto split2 = [](__m256i p0, __m256i p1, __m256i* left, __m256i* right) {
            const __m256 l = _mm256_castsi256_ps(p0), r = _mm256_castsi256_ps(p1);
            *left = _mm256_castps_si256(_mm256_shuffle_ps(l, r, _MM_SHUFFLE(2, 0, 2, 0)));
            *right = _mm256_castps_si256(_mm256_shuffle_ps(l, r, _MM_SHUFFLE(3, 1, 3, 1)));
        };
        __m256i p00, p01, p10, p11;
        split2(top0, top1, &p00, &p01);
        split2(bot0, bot1, &p10, &p11);
        __m256i wxl, wxh, wyl, wyh;
        SpreadWeights(_mm256_permutevar8x32_epi32(Weights7(sv), order), &wxl, &wxh);
        SpreadWeights(_mm256_permutevar8x32_epi32(Weights7(tv), order), &wyl, &wyh);
        const __m256i packed = Interpolate(p00, p01, p10, p11, wxl, wxh, wyl, wyh);
        // Packed as [0 1 4 5 | 2 3 6 7]; the 64-bit quarters put back in order.
        Store(out, _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)));
        if (out == tail)
            std::memcpy(dst + i, tail, size_t(count) * sizeof *dst);
    }
}

SpanKernels WithSampler()
{
    return {"avx2", Copy, Over, Add, Modulate, Tint, Bilinear, nullptr};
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
