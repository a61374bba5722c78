// Bilinear scaling of a finished frame: each source row is scaled across once, and every
// destination row is the blend of two such rows.
#include "tesk/_platform/FrameScale.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define TESK_FRAME_SCALE_AVX2 1
#endif

namespace Fendle {

namespace {

// The source position of each destination pixel along one axis: the first of its two source
// pixels and the 8-bit weight of the second.
struct Tap
{
    int32_t first;
    uint32_t weight;
};

std::vector<Tap> Taps(int from, int to)
{
    std::vector<Tap> taps(size_t(std::max(to, 0)));
    for (int i = 0; i < to; ++i) {
        // Centre to centre: (i + 0.5) * from / to - 0.5, in 1/256.
        const int64_t p = ((2 * int64_t(i) + 1) * from * 256) / (2 * int64_t(to)) - 128;
        if (p <= 0)
            taps[size_t(i)] = {0, 0};
        else if (p >= int64_t(from - 1) * 256)
            taps[size_t(i)] = {from - 1, 0};
        else
            taps[size_t(i)] = {int32_t(p >> 8), uint32_t(p & 255)};
    }
    return taps;
}

// a x (256 - w) + b x w, over 256, for the four channels at once (two in each half).
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w)
{
    const uint32_t iw = 256 - w;
    const uint32_t rb = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    const uint32_t ag = (((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
    return rb | ag;
}

void ScaleRow(const uint32_t* from, int width, const std::vector<Tap>& across, size_t begin, uint32_t* out)
{
    const size_t n = across.size();
    for (size_t i = begin; i < n; ++i) {
        const Tap t = across[i];
        const uint32_t a = from[t.first];
        out[i] = t.weight == 0 ? a : Mix(a, from[std::min(t.first + 1, width - 1)], t.weight);
    }
}

#ifdef TESK_FRAME_SCALE_AVX2

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Blocks of eight destination pixels whose source pixels lie within eight of the first one's
// (every block of an enlargement): each block's first source pixel, the eight offsets from it,
// and each pixel's weight on its four 16-bit channel lanes.
struct Blocks
{
    std::vector<int32_t> first;
    std::vector<int32_t> offsets;
    std::vector<uint64_t> weights;
    size_t count = 0; // whole blocks that read no pixel beyond the row's end

    Blocks(const std::vector<Tap>& across, int width)
    {
        const size_t n = across.size();
        for (size_t i = 0; i + 8 <= n; i += 8) {
            const int32_t base = across[i].first;
            // The two loads of a block read its eight source pixels and the eight after each.
            if (across[i + 7].first - base > 7 || base + 9 > width)
                break;
            first.push_back(base);
            for (size_t k = 0; k < 8; ++k) {
                offsets.push_back(across[i + k].first - base);
                weights.push_back(uint64_t(across[i + k].weight) * 0x0001000100010001ull);
            }
            ++count;
        }
    }
};

__attribute__((target("avx2"))) void ScaleRowAvx2(const uint32_t* from, const Blocks& blocks, uint32_t* out)
{
    const __m256i zero = _mm256_setzero_si256(), k256 = _mm256_set1_epi16(256);
    for (size_t b = 0; b < blocks.count; ++b) {
        const uint32_t* at = from + blocks.first[b];
        const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(blocks.offsets.data() + 8 * b));
        const __m256i left = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), index);
        const __m256i right =
            _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1)), index);
        const __m256i* w = reinterpret_cast<const __m256i*>(blocks.weights.data() + 8 * b);
        const __m256i w0 = _mm256_loadu_si256(w), w1 = _mm256_loadu_si256(w + 1);
        // unpacklo/hi take pixels 0 1 | 4 5 and 2 3 | 6 7 of the two lanes.
        const __m256i wLo = _mm256_permute2x128_si256(w0, w1, 0x20), wHi = _mm256_permute2x128_si256(w0, w1, 0x31);
        const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(left, zero), _mm256_sub_epi16(k256, wLo)),
                                            _mm256_mullo_epi16(_mm256_unpacklo_epi8(right, zero), wLo));
        const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(left, zero), _mm256_sub_epi16(k256, wHi)),
                                            _mm256_mullo_epi16(_mm256_unpackhi_epi8(right, zero), wHi));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * b),
                            _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8)));
    }
}

#endif

// The blend of two rows, channel by channel (byte lanes the compiler can widen and vectorise).
[[gnu::always_inline]] inline void BlendBytes(const uint32_t* upper, const uint32_t* lower, uint32_t weight,
                                              uint32_t* out, int n)
{
    const auto* a = reinterpret_cast<const uint8_t*>(upper);
    const auto* b = reinterpret_cast<const uint8_t*>(lower);
    auto* o = reinterpret_cast<uint8_t*>(out);
    const uint16_t w = uint16_t(weight), iw = uint16_t(256 - weight);
    for (int i = 0; i < 4 * n; ++i)
        o[i] = uint8_t((uint16_t(a[i] * iw) + uint16_t(b[i] * w)) >> 8);
}

void BlendRowsPlain(const uint32_t* upper, const uint32_t* lower, uint32_t weight, uint32_t* out, int n)
{
    BlendBytes(upper, lower, weight, out, n);
}

#ifdef TESK_FRAME_SCALE_AVX2
bool HasAvx512()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return has;
}

// Wide vectors for this kernel alone: gcc takes the width in the target, clang as an attribute.
#ifdef __clang__
#define TESK_WIDE_VECTORS __attribute__((target("avx512f,avx512bw"), min_vector_width(512)))
#else
#define TESK_WIDE_VECTORS __attribute__((target("avx512f,avx512bw,prefer-vector-width=512")))
#endif
TESK_WIDE_VECTORS void BlendRowsAvx512(
    const uint32_t* upper, const uint32_t* lower, uint32_t weight, uint32_t* out, int n)
{
    BlendBytes(upper, lower, weight, out, n);
}

__attribute__((target("avx2"))) void BlendRowsAvx2(const uint32_t* upper, const uint32_t* lower, uint32_t weight,
                                                   uint32_t* out, int n)
{
    BlendBytes(upper, lower, weight, out, n);
}
#endif

void BlendRows(const uint32_t* upper, const uint32_t* lower, uint32_t weight, uint32_t* out, int n)
{
    if (weight == 0) {
        std::memcpy(out, upper, size_t(n) * sizeof *out);
        return;
    }
#ifdef TESK_FRAME_SCALE_AVX2
    if (HasAvx512()) {
        BlendRowsAvx512(upper, lower, weight, out, n);
        return;
    }
    if (HasAvx2()) {
        BlendRowsAvx2(upper, lower, weight, out, n);
        return;
    }
#endif
    BlendRowsPlain(upper, lower, weight, out, n);
}

} // namespace

void ScaleFrame(const uint32_t* from, int width, int height, int pitch, uint32_t* to, int toWidth, int toHeight,
                int toPitch, std::vector<uint32_t>& rows)
{
    if (width <= 0 || height <= 0 || toWidth <= 0 || toHeight <= 0)
        return;
    if (width == toWidth && height == toHeight) {
        for (int y = 0; y < height; ++y)
            std::memcpy(to + size_t(y) * size_t(toPitch), from + size_t(y) * size_t(pitch), size_t(width) * sizeof *to);
        return;
    }
    const std::vector<Tap> across = Taps(width, toWidth), down = Taps(height, toHeight);
#ifdef TESK_FRAME_SCALE_AVX2
    const Blocks blocks = HasAvx2() ? Blocks(across, width) : Blocks({}, width);
#endif
    auto scaleRow = [&](const uint32_t* row, uint32_t* out) {
        size_t done = 0;
#ifdef TESK_FRAME_SCALE_AVX2
        ScaleRowAvx2(row, blocks, out);
        done = 8 * blocks.count;
#endif
        ScaleRow(row, width, across, done, out);
    };
    // Two source rows scaled across, kept while the destination rows still need them.
    rows.resize(2 * size_t(toWidth));
    uint32_t* scaled[2] = {rows.data(), rows.data() + toWidth};
    int held[2] = {-1, -1};
    auto across_of = [&](int row) -> const uint32_t* {
        for (int k = 0; k < 2; ++k)
            if (held[k] == row)
                return scaled[k];
        // Replace the row that is not the other one needed now (rows only move down).
        const int k = held[0] < held[1] ? 0 : 1;
        scaleRow(from + size_t(row) * size_t(pitch), scaled[k]);
        held[k] = row;
        return scaled[k];
    };
    for (int y = 0; y < toHeight; ++y) {
        const Tap t = down[size_t(y)];
        const uint32_t* upper = across_of(t.first);
        const uint32_t* lower = t.weight == 0 ? upper : across_of(std::min(t.first + 1, height - 1));
        BlendRows(upper, lower, t.weight, to + size_t(y) * size_t(toPitch), toWidth);
    }
}

} // namespace Fendle
