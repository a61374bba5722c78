// AVX-512 span kernels: sixteen pixels at a time for the alpha and additive blends, the colour
// operations and bilinear samples (along a texture row from row loads, elsewhere gathered); the
// copy is the AVX2 set's. Each step is the scalar arithmetic lane by lane, so the bytes are the
// same. This file
// alone is compiled for AVX-512 (foundation and byte/word instructions); its set is offered
// only when the processor has them.
#include "tesk/_platform/swdevice/SwSpans.h"

#if defined(__x86_64__) && defined(__AVX512F__) && defined(__AVX512BW__)
#include <immintrin.h>

#include <algorithm>

namespace tesk::gfx {

namespace {

// The same sixteen-byte pattern in each 128-bit quarter.
inline __m512i EachQuarter(__m128i pattern) { return _mm512_broadcast_i32x4(pattern); }

// The first n (0..16) pixels.
inline __mmask16 FirstPixels(int n) { return __mmask16((1u << n) - 1u); }

// The bits of r where mask is set, else those of d.
inline __m512i Masked(__m512i d, __m512i r, __m512i mask) { return _mm512_ternarylogic_epi32(mask, r, d, 0xCA); }

// s x a + d x (255 - a) per channel, as the AVX2 set computes it: the channels less 128 times
// the weights (a, 255 - a) with one multiply-add of byte pairs, then Div255.
inline __m512i Over16(__m512i s, __m512i d)
{
    const __m512i bias = _mm512_set1_epi8(char(0x80));
    const __m512i pickAlpha = EachQuarter(_mm_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15));
    const __m512i a = _mm512_shuffle_epi8(s, pickAlpha);
    const __m512i ia = _mm512_xor_si512(a, _mm512_set1_epi8(char(0xFF)));
    const __m512i sb = _mm512_xor_si512(s, bias), db = _mm512_xor_si512(d, bias);
    const __m512i half = _mm512_set1_epi16(short(0x8000)), k257 = _mm512_set1_epi16(257);
    const __m512i lo = _mm512_maddubs_epi16(_mm512_unpacklo_epi8(a, ia), _mm512_unpacklo_epi8(sb, db));
    const __m512i hi = _mm512_maddubs_epi16(_mm512_unpackhi_epi8(a, ia), _mm512_unpackhi_epi8(sb, db));
    return _mm512_packus_epi16(_mm512_mulhi_epu16(_mm512_add_epi16(lo, half), k257),
                               _mm512_mulhi_epu16(_mm512_add_epi16(hi, half), k257));
}

void Over(uint32_t* dst, const uint32_t* src, int n, uint32_t mask)
{
    const __m512i m = _mm512_set1_epi32(int(mask)), alpha = _mm512_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i s = _mm512_loadu_si512(src + i);
        // Sixteen transparent texels leave the target as it is; sixteen opaque ones replace it.
        const __mmask16 seen = _mm512_test_epi32_mask(s, alpha);
        if (seen == 0)
            continue;
        const __m512i d = _mm512_loadu_si512(dst + i);
        if (_mm512_cmpeq_epi32_mask(_mm512_and_si512(s, alpha), alpha) == 0xFFFF)
            _mm512_storeu_si512(dst + i, Masked(d, s, m));
        else
            _mm512_storeu_si512(dst + i, Masked(d, Over16(s, d), m));
    }
    if (i < n) {
        // The last block reads and writes only its own pixels.
        const __mmask16 own = FirstPixels(n - i);
        const __m512i s = _mm512_maskz_loadu_epi32(own, src + i);
        if (_mm512_test_epi32_mask(s, alpha) == 0)
            return;
        const __m512i d = _mm512_maskz_loadu_epi32(own, dst + i);
        _mm512_mask_storeu_epi32(dst + i, own, Masked(d, Over16(s, d), m));
    }
}

// dst + src x a / 255 per channel, saturated, as the AVX2 set computes it.
inline __m512i Add16(__m512i s, __m512i d)
{
    const __m512i zero = _mm512_setzero_si512(), k128 = _mm512_set1_epi16(128), k257 = _mm512_set1_epi16(257);
    const __m512i alphasLo = EachQuarter(_mm_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1));
    const __m512i alphasHi = EachQuarter(_mm_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1));
    const __m512i lo = _mm512_mullo_epi16(_mm512_unpacklo_epi8(s, zero), _mm512_shuffle_epi8(s, alphasLo));
    const __m512i hi = _mm512_mullo_epi16(_mm512_unpackhi_epi8(s, zero), _mm512_shuffle_epi8(s, alphasHi));
    const __m512i q = _mm512_packus_epi16(_mm512_mulhi_epu16(_mm512_add_epi16(lo, k128), k257),
                                          _mm512_mulhi_epu16(_mm512_add_epi16(hi, k128), k257));
    return _mm512_adds_epu8(d, q);
}

void Add(uint32_t* dst, const uint32_t* src, int n, uint32_t mask)
{
    const __m512i m = _mm512_set1_epi32(int(mask));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i d = _mm512_loadu_si512(dst + i);
        _mm512_storeu_si512(dst + i, Masked(d, Add16(_mm512_loadu_si512(src + i), d), m));
    }
    if (i < n) {
        const __mmask16 own = FirstPixels(n - i);
        const __m512i d = _mm512_maskz_loadu_epi32(own, dst + i);
        _mm512_mask_storeu_epi32(dst + i, own, Masked(d, Add16(_mm512_maskz_loadu_epi32(own, src + i), d), m));
    }
}

// x x c / 255 per channel, c's channels on the 16-bit lanes of each pixel pair.
inline __m512i Modulate16(__m512i x, __m512i c16)
{
    const __m512i zero = _mm512_setzero_si512(), k128 = _mm512_set1_epi16(128), k257 = _mm512_set1_epi16(257);
    const __m512i lo = _mm512_mullo_epi16(_mm512_unpacklo_epi8(x, zero), c16);
    const __m512i hi = _mm512_mullo_epi16(_mm512_unpackhi_epi8(x, zero), c16);
    return _mm512_packus_epi16(_mm512_mulhi_epu16(_mm512_add_epi16(lo, k128), k257),
                               _mm512_mulhi_epu16(_mm512_add_epi16(hi, k128), k257));
}

// The colour's four channels on the 16-bit lanes of two pixels, in every 128-bit quarter.
inline __m512i Channels16(uint32_t c) { return _mm512_unpacklo_epi8(_mm512_set1_epi32(int(c)), _mm512_setzero_si512()); }

void Modulate(uint32_t* dst, const uint32_t* src, int n, uint32_t c)
{
    const __m512i c16 = Channels16(c);
    for (int i = 0; i < n; i += 16) {
        const __mmask16 own = FirstPixels(std::min(16, n - i));
        _mm512_mask_storeu_epi32(dst + i, own, Modulate16(_mm512_maskz_loadu_epi32(own, src + i), c16));
    }
}

// Colour: the saturated sum with c's colour; alpha: the product with c's alpha.
void Tint(uint32_t* dst, const uint32_t* src, int n, uint32_t c)
{
    const __m512i c16 = Channels16(c), colour = _mm512_set1_epi32(int(c & 0x00FFFFFFu));
    const __m512i alpha = _mm512_set1_epi32(int(0xFF000000u));
    for (int i = 0; i < n; i += 16) {
        const __mmask16 own = FirstPixels(std::min(16, n - i));
        const __m512i x = _mm512_maskz_loadu_epi32(own, src + i);
        _mm512_mask_storeu_epi32(dst + i, own, Masked(_mm512_adds_epu8(x, colour), Modulate16(x, c16), alpha));
    }
}

// (a*(256-w) + b*w + 128) >> 8 on 16-bit lanes with w7 = w << 7 (see the AVX2 set).
inline __m512i Lerp(__m512i a, __m512i b, __m512i w7)
{
    return _mm512_add_epi16(a, _mm512_mulhrs_epi16(_mm512_sub_epi16(b, a), w7));
}

// Each pixel's weight (the low half of its 32-bit lane), shifted up by 7, on its four channel
// lanes: the pixels that unpacklo takes (0 1 of each quarter) in lo, those unpackhi takes in hi.
inline void SpreadWeights(__m512i position, __m512i* lo, __m512i* hi)
{
    const __m512i w7 = _mm512_and_si512(_mm512_srli_epi32(position, 1), _mm512_set1_epi32(0x7F80));
    *lo = _mm512_shuffle_epi8(w7, EachQuarter(_mm_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5)));
    *hi = _mm512_shuffle_epi8(w7, EachQuarter(_mm_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13)));
}

TexelRun Advance(TexelRun r, int pixels)
{
    return {int32_t(uint32_t(r.s) + uint32_t(pixels) * uint32_t(r.ds)),
            int32_t(uint32_t(r.t) + uint32_t(pixels) * uint32_t(r.dt)), r.ds, r.dt};
}

// The three interpolations of sixteen samples from their corners (one pixel a 32-bit lane) and
// their 16.16 positions less half a texel.
inline __m512i Interpolate16(__m512i p00, __m512i p01, __m512i p10, __m512i p11, __m512i sv, __m512i tv)
{
    const __m512i zero = _mm512_setzero_si512();
    __m512i wxl, wxh, wyl, wyh;
    SpreadWeights(sv, &wxl, &wxh);
    SpreadWeights(tv, &wyl, &wyh);
    const __m512i topL = Lerp(_mm512_unpacklo_epi8(p00, zero), _mm512_unpacklo_epi8(p01, zero), wxl);
    const __m512i topH = Lerp(_mm512_unpackhi_epi8(p00, zero), _mm512_unpackhi_epi8(p01, zero), wxh);
    const __m512i botL = Lerp(_mm512_unpacklo_epi8(p10, zero), _mm512_unpacklo_epi8(p11, zero), wxl);
    const __m512i botH = Lerp(_mm512_unpackhi_epi8(p10, zero), _mm512_unpackhi_epi8(p11, zero), wxh);
    return _mm512_packus_epi16(Lerp(topL, botL, wyl), Lerp(topH, botH, wyh));
}

// The left and right corners of sixteen samples on one texture row (row: its first texel's
// index, per lane): the texel pair from column clamp(x, 0, width - 2) gathered as one 64-bit
// word, then, where x lies left of the picture, the left texel on both sides, and where x + 1
// lies right of it, the right one (the clamped corners of the reference).
// A block of at most eight samples gathers only their pairs.
inline void CornerPairs(const uint32_t* texels, __m512i row, __m512i x, __m512i lastPair, int count, __m512i* left,
                        __m512i* right)
{
    const __m512i index = _mm512_add_epi32(row, _mm512_min_epi32(_mm512_max_epi32(x, _mm512_setzero_si512()), lastPair));
    const __m512i pairs0 = _mm512_i32gather_epi64(_mm512_castsi512_si256(index), texels, 4);
    const __m512i pairs1 = count > 8 ? _mm512_i32gather_epi64(_mm512_extracti64x4_epi64(index, 1), texels, 4)
                                     : _mm512_setzero_si512();
    const __m512i evens = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odds = _mm512_add_epi32(evens, _mm512_set1_epi32(1));
    const __m512i l = _mm512_permutex2var_epi32(pairs0, evens, pairs1), r = _mm512_permutex2var_epi32(pairs0, odds, pairs1);
    const __mmask16 beforeFirst = _mm512_cmplt_epi32_mask(x, _mm512_setzero_si512());
    const __mmask16 pastLast = _mm512_cmpgt_epi32_mask(x, lastPair);
    *left = _mm512_mask_blend_epi32(pastLast, l, r);
    *right = _mm512_mask_blend_epi32(beforeFirst, r, l);
}

// Sixteen samples at a time anywhere in a picture of at least 2x2 texels (a rotated sprite's
// rows): each sample's four corners, clamped into the picture, gathered in pairs.
// sink(i, count, samples) takes the samples of pixels i .. i + count - 1 (count <= 16), one a lane.
template <class Sink>
void BilinearGathered(int n, const uint32_t* texels, int32_t width, int32_t height, TexelRun a, int split, TexelRun b,
                      Sink&& sink)
{
    // Positions less half a texel, in wrapping arithmetic, of pixel k: those of run a before
    // the split, of run b from it.
    const uint32_t ads = uint32_t(a.ds), adt = uint32_t(a.dt), bds = uint32_t(b.ds), bdt = uint32_t(b.dt);
    const uint32_t as = uint32_t(a.s) - 0x8000u, at = uint32_t(a.t) - 0x8000u;
    const uint32_t bs = uint32_t(b.s) - 0x8000u - uint32_t(split) * bds;
    const uint32_t bt = uint32_t(b.t) - 0x8000u - uint32_t(split) * bdt;
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    auto spread = [&lanes](uint32_t start, uint32_t step) {
        return _mm512_add_epi32(_mm512_set1_epi32(int(start)), _mm512_mullo_epi32(lanes, _mm512_set1_epi32(int(step))));
    };
    __m512i sa = spread(as, ads), ta = spread(at, adt), sb = spread(bs, bds), tb = spread(bt, bdt);
    const __m512i saStep = _mm512_set1_epi32(int(16 * ads)), taStep = _mm512_set1_epi32(int(16 * adt));
    const __m512i sbStep = _mm512_set1_epi32(int(16 * bds)), tbStep = _mm512_set1_epi32(int(16 * bdt));
    const __m512i zero = _mm512_setzero_si512(), one = _mm512_set1_epi32(1);
    const __m512i lastPair = _mm512_set1_epi32(width - 2), maxY = _mm512_set1_epi32(height - 1);
    const __m512i pitch = _mm512_set1_epi32(width);
    auto clamp = [zero](__m512i v, __m512i last) { return _mm512_min_epi32(_mm512_max_epi32(v, zero), last); };
    for (int i = 0; i < n; i += 16, sa = _mm512_add_epi32(sa, saStep), ta = _mm512_add_epi32(ta, taStep),
             sb = _mm512_add_epi32(sb, sbStep), tb = _mm512_add_epi32(tb, tbStep)) {
        const __mmask16 before = _mm512_cmpgt_epi32_mask(_mm512_set1_epi32(split), _mm512_add_epi32(lanes, _mm512_set1_epi32(i)));
        const __m512i sv = _mm512_mask_blend_epi32(before, sb, sa), tv = _mm512_mask_blend_epi32(before, tb, ta);
        const __m512i x = _mm512_srai_epi32(sv, 16), y = _mm512_srai_epi32(tv, 16);
        const __m512i row0 = _mm512_mullo_epi32(clamp(y, maxY), pitch);
        const __m512i row1 = _mm512_mullo_epi32(clamp(_mm512_add_epi32(y, one), maxY), pitch);
        const int count = std::min(16, n - i);
        __m512i p00, p01, p10, p11;
        CornerPairs(texels, row0, x, lastPair, count, &p00, &p01);
        CornerPairs(texels, row1, x, lastPair, count, &p10, &p11);
        sink(i, count, Interpolate16(p00, p01, p10, p11, sv, tv));
    }
}

// Run a alone (split >= n) continues as run b, run b alone (split <= 0) is run a too: every
// position, those of a last short block's padding too, follows one of the two.
void NormaliseRuns(int n, TexelRun* a, int* split, TexelRun* b)
{
    if (*split <= 0) {
        *a = *b;
        *split = 0;
    }
    if (*split >= n) {
        *split = n;
        *b = Advance(*a, n);
    }
}

// Whether the samples go along one texture row at least sixteen texels wide (else they are
// gathered); the picture has at least 2x2 texels.
bool AlongOneRow(int32_t width, TexelRun a, TexelRun b) { return width >= 16 && a.dt == 0 && b.dt == 0 && a.t == b.t; }

// Sixteen samples at a time along one texture row (runs normalised, sink as BilinearGathered's):
// the sixteen (or thirty-two) texels of the row from the block's first column (clamped) hold
// every corner of the block. A block whose step is too wide for that is the AVX2 sampler's.
template <class Sink>
void BilinearAlongRow(int n, const uint32_t* texels, int32_t width, int32_t height, TexelRun a, int split, TexelRun b,
                      Sink&& sink)
{
    static const SpanKernels& avx2 = *Avx2Spans();
    const uint32_t at = uint32_t(a.t) - 0x8000u;
    // Positions less half a texel, in wrapping arithmetic, of pixel k: as + k * ads before the
    // split, bs + k * bds from it.
    const uint32_t ads = uint32_t(a.ds), bds = uint32_t(b.ds);
    const uint32_t as = uint32_t(a.s) - 0x8000u, bs = uint32_t(b.s) - 0x8000u - uint32_t(split) * bds;
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m512i sa = _mm512_add_epi32(_mm512_set1_epi32(int(as)), _mm512_mullo_epi32(lanes, _mm512_set1_epi32(int(ads))));
    __m512i sb = _mm512_add_epi32(_mm512_set1_epi32(int(bs)), _mm512_mullo_epi32(lanes, _mm512_set1_epi32(int(bds))));
    const __m512i saStep = _mm512_set1_epi32(int(16 * ads)), sbStep = _mm512_set1_epi32(int(16 * bds));
    const __m512i one = _mm512_set1_epi32(1), zero = _mm512_setzero_si512();
    auto xAt = [&](int k) { return int32_t(k < split ? as + uint32_t(k) * ads : bs + uint32_t(k) * bds) >> 16; };
    // Every sample has the same vertical position: the same two rows (clamped) and weight.
    const int32_t row = int32_t(at) >> 16;
    const uint32_t* row0 = texels + size_t(ClampInt(row, 0, height - 1)) * size_t(width);
    const uint32_t* row1 = texels + size_t(ClampInt(row, -1, height - 2) + 1) * size_t(width);
    const __m512i rowWeight = _mm512_set1_epi16(short(((at >> 8) & 0xFF) << 7));
    for (int i = 0; i < n; i += 16, sa = _mm512_add_epi32(sa, saStep), sb = _mm512_add_epi32(sb, sbStep)) {
        const int count = std::min(16, n - i);
        // The extremes of the block's columns lie at the ends of its part of each run.
        const int end = i + count - 1;
        int32_t first = std::min(xAt(i), xAt(end)), last = std::max(xAt(i), xAt(end));
        if (i < split && split <= end) {
            first = std::min({first, xAt(split - 1), xAt(split)});
            last = std::max({last, xAt(split - 1), xAt(split)});
        }
        const int32_t lo = ClampInt(first, 0, width - 1), hi = ClampInt(last + 1, 0, width - 1);
        const int32_t start = std::min(lo, width - 16);
        if (hi - start > 31) {
            // Too wide a step for two loads: this block alone through the AVX2 sampler.
            alignas(64) uint32_t block[16];
            if (i < split)
                avx2.bilinear(block, count, texels, width, height, Advance(a, i), split - i, b);
            else
                avx2.bilinear(block, count, texels, width, height, Advance(b, i - split), 0, Advance(b, i - split));
            sink(i, count, _mm512_maskz_loadu_epi32(FirstPixels(count), block));
            continue;
        }
        const __mmask16 before = _mm512_cmpgt_epi32_mask(_mm512_set1_epi32(split), _mm512_add_epi32(lanes, _mm512_set1_epi32(i)));
        const __m512i sv = _mm512_mask_blend_epi32(before, sb, sa);
        const __m512i from = _mm512_set1_epi32(start);
        __m512i left = _mm512_sub_epi32(_mm512_srai_epi32(sv, 16), from), right = _mm512_add_epi32(left, one);
        if (first < 0 || last + 1 > width - 1) {
            const __m512i low = _mm512_sub_epi32(zero, from), high = _mm512_set1_epi32(width - 1 - start);
            left = _mm512_min_epi32(_mm512_max_epi32(left, low), high);
            right = _mm512_min_epi32(_mm512_max_epi32(right, low), high);
        }
        const __m512i run0 = _mm512_loadu_si512(row0 + start), run1 = _mm512_loadu_si512(row1 + start);
        __m512i p00, p01, p10, p11;
        if (hi - start <= 15) {
            p00 = _mm512_permutexvar_epi32(left, run0), p01 = _mm512_permutexvar_epi32(right, run0);
            p10 = _mm512_permutexvar_epi32(left, run1), p11 = _mm512_permutexvar_epi32(right, run1);
        } else {
            // The next sixteen texels too (those inside the row): corners from thirty-two.
            const __mmask16 inside = FirstPixels(std::min(16, width - start - 16));
            const __m512i next0 = _mm512_maskz_loadu_epi32(inside, row0 + start + 16);
            const __m512i next1 = _mm512_maskz_loadu_epi32(inside, row1 + start + 16);
            p00 = _mm512_permutex2var_epi32(run0, left, next0), p01 = _mm512_permutex2var_epi32(run0, right, next0);
            p10 = _mm512_permutex2var_epi32(run1, left, next1), p11 = _mm512_permutex2var_epi32(run1, right, next1);
        }
        __m512i wxl, wxh;
        SpreadWeights(sv, &wxl, &wxh);
        const __m512i topL = Lerp(_mm512_unpacklo_epi8(p00, zero), _mm512_unpacklo_epi8(p01, zero), wxl);
        const __m512i topH = Lerp(_mm512_unpackhi_epi8(p00, zero), _mm512_unpackhi_epi8(p01, zero), wxh);
        const __m512i botL = Lerp(_mm512_unpacklo_epi8(p10, zero), _mm512_unpacklo_epi8(p11, zero), wxl);
        const __m512i botH = Lerp(_mm512_unpackhi_epi8(p10, zero), _mm512_unpackhi_epi8(p11, zero), wxh);
        sink(i, count, _mm512_packus_epi16(Lerp(topL, botL, rowWeight), Lerp(topH, botH, rowWeight)));
    }
}

// Sixteen samples at a time, along a texture row from row loads, elsewhere gathered; the
// pictures under 2x2 texels are the AVX2 sampler's.
void Bilinear(uint32_t* dst, int n, const uint32_t* texels, int32_t width, int32_t height, TexelRun a, int split,
              TexelRun b)
{
    NormaliseRuns(n, &a, &split, &b);
    if (width < 2 || height < 2) {
        Avx2Spans()->bilinear(dst, n, texels, width, height, a, split, b);
        return;
    }
    auto store = [dst](int i, int count, __m512i samples) { _mm512_mask_storeu_epi32(dst + i, FirstPixels(count), samples); };
    if (AlongOneRow(width, a, b))
        BilinearAlongRow(n, texels, width, height, a, split, b, store);
    else
        BilinearGathered(n, texels, width, height, a, split, b, store);
}

// The pixels of a block that lie in one row: their lanes, and the address lane 0 would have in
// that row (the block's pixels of a row are consecutive in both).
struct BlockRow
{
    uint32_t* base;
    __mmask16 lanes;
};

// The colour operation and blend of the sampled pixels of a block, which lie in one or more
// rows: each row's pixels are read and written under its own lanes.
class BlockBlend {
public:
    explicit BlockBlend(const SampledDraw& draw)
        : mC16(Channels16(draw.color)), mColourBits(_mm512_set1_epi32(int(draw.color & 0x00FFFFFFu))),
          mMask(_mm512_set1_epi32(int(draw.mask))), mWholeMask(draw.mask == 0xFFFFFFFFu), mColour(draw.colour),
          mBlend(draw.blend)
    {
    }

    void operator()(__m512i s, __mmask16 own, const BlockRow* rows, int count) const
    {
        const __m512i alpha = _mm512_set1_epi32(int(0xFF000000u));
        if (mColour == RowColour::kModulate)
            s = Modulate16(s, mC16);
        else if (mColour == RowColour::kTint)
            s = Masked(_mm512_adds_epu8(s, mColourBits), Modulate16(s, mC16), alpha);
        auto target = [&] {
            __m512i d = _mm512_setzero_si512();
            for (int r = 0; r < count; ++r)
                d = _mm512_mask_loadu_epi32(d, rows[r].lanes, rows[r].base);
            return d;
        };
        switch (mBlend) {
        case RowBlend::kCopy:
            if (!mWholeMask)
                s = Masked(target(), s, mMask);
            break;
        case RowBlend::kOver: {
            // Transparent samples leave the target as it is.
            if ((_mm512_test_epi32_mask(s, alpha) & own) == 0)
                return;
            const __m512i d = target();
            s = Masked(d, Over16(s, d), mMask);
            break;
        }
        case RowBlend::kAdd: {
            const __m512i d = target();
            s = Masked(d, Add16(s, d), mMask);
            break;
        }
        }
        for (int r = 0; r < count; ++r)
            _mm512_mask_storeu_epi32(rows[r].base, rows[r].lanes, s);
    }

private:
    __m512i mC16, mColourBits, mMask;
    bool mWholeMask;
    RowColour mColour;
    RowBlend mBlend;
};

// Whether any of the block's rows holds a pixel of [begin, end).
inline bool Overlaps(const BlockRow* rows, int count, const uint32_t* begin, const uint32_t* end)
{
    for (int r = 0; r < count; ++r) {
        const int first = __builtin_ctz(rows[r].lanes), last = 31 - __builtin_clz(rows[r].lanes);
        if (rows[r].base + first < end && begin <= rows[r].base + last)
            return true;
    }
    return false;
}

// The lanes below `end` (clamped to 0..16).
inline __mmask16 LanesBelow(int end) { return end <= 0 ? 0 : end >= 16 ? 0xFFFF : FirstPixels(end); }

// Spans whose samples are gathered anywhere in the picture (the rows of turned pictures, a
// dozen pixels or so each), drawn sixteen pixels at a time across spans: a block goes on into
// the next span where one ends, so that short rows do not leave most of each block empty.
// Each pixel's position is its own run's, as BilinearGathered steps it (the runs normalised).
void GatheredAcrossSpans(const SampledDraw& draw, const SampledSpan* spans, int count, const BlockBlend& blend)
{
    const uint32_t* texels = draw.texels;
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i zero = _mm512_setzero_si512(), one = _mm512_set1_epi32(1);
    const __m512i lastPair = _mm512_set1_epi32(draw.width - 2), maxY = _mm512_set1_epi32(draw.height - 1);
    const __m512i pitch = _mm512_set1_epi32(draw.width);
    auto clamp = [zero](__m512i v, __m512i last) { return _mm512_min_epi32(_mm512_max_epi32(v, zero), last); };
    // The positions less half a texel of the block's pixels, one a lane, and its rows.
    __m512i sv = zero, tv = zero;
    BlockRow rows[16];
    int filled = 0, rowCount = 0;
    auto drawBlock = [&] {
        const __m512i x = _mm512_srai_epi32(sv, 16), y = _mm512_srai_epi32(tv, 16);
        const __m512i row0 = _mm512_mullo_epi32(clamp(y, maxY), pitch);
        const __m512i row1 = _mm512_mullo_epi32(clamp(_mm512_add_epi32(y, one), maxY), pitch);
        __m512i p00, p01, p10, p11;
        CornerPairs(texels, row0, x, lastPair, filled, &p00, &p01);
        CornerPairs(texels, row1, x, lastPair, filled, &p10, &p11);
        blend(Interpolate16(p00, p01, p10, p11, sv, tv), FirstPixels(filled), rows, rowCount);
        filled = 0;
        rowCount = 0;
    };
    for (int r = 0; r < count; ++r) {
        TexelRun a = spans[r].a, b = spans[r].b;
        int split = spans[r].split;
        const int n = spans[r].n;
        NormaliseRuns(n, &a, &split, &b);
        // Pixel k of the span: run a's position before the split, run b's from it.
        const uint32_t ads = uint32_t(a.ds), adt = uint32_t(a.dt), bds = uint32_t(b.ds), bdt = uint32_t(b.dt);
        const uint32_t as = uint32_t(a.s) - 0x8000u, at = uint32_t(a.t) - 0x8000u;
        const uint32_t bs = uint32_t(b.s) - 0x8000u - uint32_t(split) * bds;
        const uint32_t bt = uint32_t(b.t) - 0x8000u - uint32_t(split) * bdt;
        const __m512i aSteps = _mm512_mullo_epi32(lanes, _mm512_set1_epi32(int(ads)));
        const __m512i aRises = _mm512_mullo_epi32(lanes, _mm512_set1_epi32(int(adt)));
        const __m512i bSteps = _mm512_mullo_epi32(lanes, _mm512_set1_epi32(int(bds)));
        const __m512i bRises = _mm512_mullo_epi32(lanes, _mm512_set1_epi32(int(bdt)));
        for (int k = 0; k < n;) {
            // Spans may cross: a pixel already in the block is drawn before it is taken again.
            if (Overlaps(rows, rowCount, spans[r].dst + k, spans[r].dst + std::min(n, k + 16 - filled)))
                drawBlock();
            const int take = std::min(16 - filled, n - k);
            const __mmask16 own = __mmask16(FirstPixels(take) << filled);
            // Lane l holds pixel l + offset of the span.
            const int offset = k - filled;
            rows[rowCount++] = {spans[r].dst + offset, own};
            const __mmask16 before = own & LanesBelow(split - offset), after = own & ~before;
            const uint32_t o = uint32_t(offset);
            if (before) {
                sv = _mm512_mask_add_epi32(sv, before, _mm512_set1_epi32(int(as + o * ads)), aSteps);
                tv = _mm512_mask_add_epi32(tv, before, _mm512_set1_epi32(int(at + o * adt)), aRises);
            }
            if (after) {
                sv = _mm512_mask_add_epi32(sv, after, _mm512_set1_epi32(int(bs + o * bds)), bSteps);
                tv = _mm512_mask_add_epi32(tv, after, _mm512_set1_epi32(int(bt + o * bdt)), bRises);
            }
            filled += take;
            k += take;
            if (filled == 16)
                drawBlock();
        }
    }
    if (filled > 0)
        drawBlock();
}

// Rows in one pass: each block of sixteen samples gets its colour operation and blend while it
// is in a register. Spans along one texture row are sampled from row loads, one by one; the
// others go together, sixteen pixels a block across spans.
void SampledSpans(const SampledDraw& draw, const SampledSpan* spans, int count)
{
    if (draw.width < 2 || draw.height < 2) {
        DrawSampledSpans(*Avx2Spans(), draw, spans, count);
        return;
    }
    const BlockBlend blend(draw);
    auto alongOneRow = [&](const SampledSpan& span, TexelRun* a, int* split, TexelRun* b) {
        *a = span.a;
        *b = span.b;
        *split = span.split;
        NormaliseRuns(span.n, a, split, b);
        return AlongOneRow(draw.width, *a, *b);
    };
    for (int r = 0; r < count;) {
        TexelRun a, b;
        int split;
        int end = r;
        while (end < count && !alongOneRow(spans[end], &a, &split, &b))
            ++end;
        if (end > r) {
            GatheredAcrossSpans(draw, spans + r, end - r, blend);
            r = end;
            continue;
        }
        uint32_t* dst = spans[r].dst;
        BilinearAlongRow(spans[r].n, draw.texels, draw.width, draw.height, a, split, b,
                         [&](int i, int pixels, __m512i s) {
                             const BlockRow row{dst + i, FirstPixels(pixels)};
                             blend(s, row.lanes, &row, 1);
                         });
        ++r;
    }
}

SpanKernels WithAvx2()
{
    SpanKernels k = *Avx2Spans();
    k.name = "avx512";
    k.over = Over;
    k.add = Add;
    k.modulate = Modulate;
    k.tint = Tint;
    k.bilinear = Bilinear;
    k.sampledSpans = SampledSpans;
    return k;
}

} // namespace

const SpanKernels* Avx512Spans()
{
    if (!Avx2Spans() || !__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512bw"))
        return nullptr;
    static const SpanKernels kernels = WithAvx2();
    return &kernels;
}

} // namespace tesk::gfx

#else

namespace tesk::gfx {
const SpanKernels* Avx512Spans() { return nullptr; }
} // namespace tesk::gfx

#endif
