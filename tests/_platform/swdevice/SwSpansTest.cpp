// Span kernels: the scalar set against the blend formulas, and every fast set against the scalar one.
#include "tesk/_platform/swdevice/SwSpans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace tesk::gfx;

namespace {

uint32_t Chan(uint32_t c, int k) { return (c >> (8 * k)) & 0xFF; }

// round(v / 255), ties impossible since 255 is odd.
uint32_t RoundDiv255(uint32_t v) { return uint32_t(double(v) / 255.0 + 0.5); }

TEST(SwSpans, ScalarSetFollowsTheBlendFormulas)
{
    const SpanKernels& k = ScalarSpans();
    std::mt19937 rng(7);
    for (uint32_t a = 0; a < 256; ++a) {
        for (int trial = 0; trial < 8; ++trial) {
            const uint32_t s = (a << 24) | (rng() & 0xFFFFFF), d = rng(), c = rng();
            uint32_t over = d, add = d, mod = 0, tint = 0;
            k.over(&over, &s, 1, 0xFFFFFFFFu);
            k.add(&add, &s, 1, 0xFFFFFFFFu);
            k.modulate(&mod, &s, 1, c);
            k.tint(&tint, &s, 1, c);
            for (int ch = 0; ch < 4; ++ch) {
                EXPECT_EQ(Chan(over, ch), std::min(255u, RoundDiv255(Chan(s, ch) * a + Chan(d, ch) * (255 - a))));
                EXPECT_EQ(Chan(add, ch), std::min(255u, Chan(d, ch) + RoundDiv255(Chan(s, ch) * a)));
                EXPECT_EQ(Chan(mod, ch), RoundDiv255(Chan(s, ch) * Chan(c, ch)));
                EXPECT_EQ(Chan(tint, ch), ch == 3 ? RoundDiv255(a * Chan(c, 3)) : std::min(255u, Chan(s, ch) + Chan(c, ch)));
            }
        }
    }
    // The write mask keeps the channels outside it.
    const uint32_t s = 0x80FF0000u;
    uint32_t d = 0x12345678u;
    k.over(&d, &s, 1, 0x00FFFFFFu);
    EXPECT_EQ(d >> 24, 0x12u);
    uint32_t copy = 0x12345678u;
    k.copy(&copy, &s, 1, 0x0000FF00u);
    EXPECT_EQ(copy, 0x12340078u);
}

TEST(SwSpans, FastSetsGiveTheScalarBytes)
{
    std::vector<const SpanKernels*> fast = {Sse2Spans(), Avx2Spans(), Avx512Spans(), &Spans()};
    fast.erase(std::remove(fast.begin(), fast.end(), nullptr), fast.end());
    const SpanKernels& ref = ScalarSpans();
    std::mt19937 rng(11);
    // Runs of transparent and opaque texels take the fast sets' shortcuts; the rest is mixed.
    auto texel = [&rng](int kind) {
        const uint32_t c = rng() & 0xFFFFFF;
        switch (kind) {
        case 0: return c;
        case 1: return c | 0xFF000000u;
        default: return uint32_t(rng());
        }
    };
    const uint32_t masks[] = {0xFFFFFFFFu, 0x00FFFFFFu, 0xFF00FF00u, 0};
    for (const SpanKernels* k : fast) {
        SCOPED_TRACE(k->name);
        for (int trial = 0; trial < 400; ++trial) {
            const int n = int(rng() % 70);
            const int kind = int(rng() % 4);
            std::vector<uint32_t> src(size_t(n) + 1), dst(size_t(n) + 1);
            for (int i = 0; i < n; ++i) {
                src[size_t(i)] = texel(kind == 3 ? int(rng() % 3) : kind);
                dst[size_t(i)] = rng();
            }
            const uint32_t mask = masks[trial % 4], c = trial % 5 == 0 ? 0xFFFFFFFFu : uint32_t(rng());
            using Blend = void (*)(uint32_t*, const uint32_t*, int, uint32_t);
            const std::pair<Blend, Blend> blends[] = {{ref.copy, k->copy}, {ref.over, k->over}, {ref.add, k->add}};
            for (const auto& [expected, actual] : blends) {
                std::vector<uint32_t> want = dst, got = dst;
                expected(want.data(), src.data(), n, mask);
                actual(got.data(), src.data(), n, mask);
                ASSERT_EQ(got, want) << "blend, n=" << n;
            }
            const std::pair<Blend, Blend> colours[] = {{ref.modulate, k->modulate}, {ref.tint, k->tint}};
            for (const auto& [expected, actual] : colours) {
                std::vector<uint32_t> want = dst, got = src;
                expected(want.data(), src.data(), n, c);
                actual(got.data(), got.data(), n, c); // in place
                want[size_t(n)] = got[size_t(n)] = 0;
                ASSERT_EQ(got, want) << "colour, n=" << n;
            }
        }
        // Bilinear runs over a small picture, starting inside and outside it, in every direction.
        for (int trial = 0; trial < 600; ++trial) {
            // Small pictures put most runs across the border; larger ones keep whole blocks inside.
            const int32_t sides[] = {9, 40, 9, 72};
            const int32_t side = sides[(trial / 2) % 4];
            const int32_t w = 1 + int32_t(rng() % side), h = 1 + int32_t(rng() % side);
            std::vector<uint32_t> texels(size_t(w * h));
            for (uint32_t& t : texels)
                t = rng();
            const int n = int(rng() % 70);
            const int32_t s = int32_t(rng() % uint32_t(w * 3 << 16)) - (w << 16);
            const int32_t t = int32_t(rng() % uint32_t(h * 3 << 16)) - (h << 16);
            // Some runs go along one texture row, magnified or shrunk, as a scaled
            // sprite's rows do.
            const bool alongRow = trial % 2 == 0;
            const int32_t ds = alongRow ? int32_t(rng() % 0x48000) - 0x24000 : int32_t(rng() % 0x30000) - 0x18000;
            const int32_t dt = alongRow ? 0 : int32_t(rng() % 0x30000) - 0x18000;
            // Half the rows are two runs, as a quad's halves give them: the second run starts a
            // little off the first one's course, often on the same texture row.
            const int split = (trial / 8) % 2 == 0 ? n : int(rng() % uint32_t(n + 1));
            const int32_t jitter = int32_t(rng() % 0x800) - 0x400;
            const TexelRun a{s, t, ds, dt};
            const TexelRun b{int32_t(s + split * ds + jitter), (trial / 16) % 2 == 0 ? int32_t(t + split * dt) : int32_t(t + split * dt + jitter),
                             ds + int32_t(rng() % 5) - 2, dt};
            std::vector<uint32_t> want(static_cast<size_t>(n)), got(static_cast<size_t>(n));
            ref.bilinear(want.data(), n, texels.data(), w, h, a, split, b);
            k->bilinear(got.data(), n, texels.data(), w, h, a, split, b);
            ASSERT_EQ(got, want) << "bilinear " << w << "x" << h << " n=" << n << " split=" << split;
        }
    }
}

// Rows drawn in one pass give the bytes of sampling, colouring and blending them in turn with
// the scalar set: turned and scaled runs, split in two, over pictures small and large, under
// each colour operation, blend and write mask; the spans of one call may cross each other, and
// may be many and short.
TEST(SwSpans, SampledSpansGiveTheThreeSteps)
{
    std::vector<const SpanKernels*> sets = {&ScalarSpans(), Sse2Spans(), Avx2Spans(), Avx512Spans(), &Spans()};
    sets.erase(std::remove(sets.begin(), sets.end(), nullptr), sets.end());
    const SpanKernels& ref = ScalarSpans();
    std::mt19937 rng(23);
    const uint32_t masks[] = {0xFFFFFFFFu, 0x00FFFFFFu, 0xFF00FF00u};
    const RowColour colours[] = {RowColour::kNone, RowColour::kModulate, RowColour::kTint};
    const RowBlend blends[] = {RowBlend::kCopy, RowBlend::kOver, RowBlend::kAdd};
    for (const SpanKernels* k : sets) {
        SCOPED_TRACE(k->name);
        for (int trial = 0; trial < 300; ++trial) {
            const int32_t sides[] = {1, 16, 40, 300};
            const int32_t w = sides[trial % 4] == 1 ? 1 + int32_t(rng() % 2) : 1 + int32_t(rng() % uint32_t(sides[trial % 4]));
            const int32_t h = 1 + int32_t(rng() % 20);
            std::vector<uint32_t> texels(size_t(w * h));
            for (uint32_t& t : texels)
                t = rng() % 3 == 0 ? rng() & 0xFFFFFF : rng();
            const SampledDraw draw{texels.data(), w, h, rng() % 4 == 0 ? 0xFFFFFFFFu : uint32_t(rng()),
                                   colours[trial % 3], blends[(trial / 3) % 3], masks[(trial / 9) % 3]};
            constexpr int kWidth = 320;
            std::vector<uint32_t> target(size_t(kWidth) * 4);
            for (uint32_t& p : target)
                p = rng();
            // Every other call is many short spans (the rows of small turned sprites), which a
            // kernel may draw several to a block.
            const bool shortSpans = (trial / 4) % 2 == 1;
            std::vector<SampledSpan> spans(1 + rng() % (shortSpans ? 40 : 6));
            for (SampledSpan& span : spans) {
                const int n = int(rng() % (shortSpans ? 24 : 300));
                span.dst = target.data() + (rng() % 4) * kWidth + rng() % uint32_t(kWidth - n + 1);
                span.n = n;
                span.split = int(rng() % uint32_t(n + 1));
                const bool alongRow = rng() % 2 == 0;
                const int32_t ds = int32_t(rng() % 0x30000) - 0x18000, dt = alongRow ? 0 : int32_t(rng() % 0x30000) - 0x18000;
                const int32_t s = int32_t(rng() % uint32_t(w * 3 << 16)) - (w << 16);
                const int32_t t = int32_t(rng() % uint32_t(h * 3 << 16)) - (h << 16);
                span.a = {s, t, ds, dt};
                span.b = {int32_t(s + span.split * ds + int32_t(rng() % 0x800) - 0x400), alongRow ? t : int32_t(t + span.split * dt),
                          ds + int32_t(rng() % 5) - 2, dt};
            }
            std::vector<uint32_t> want = target;
            for (const SampledSpan& span : spans) {
                std::vector<uint32_t> samples(size_t(span.n) + 1);
                ref.bilinear(samples.data(), span.n, texels.data(), w, h, span.a, span.split, span.b);
                if (draw.colour == RowColour::kModulate)
                    ref.modulate(samples.data(), samples.data(), span.n, draw.color);
                else if (draw.colour == RowColour::kTint)
                    ref.tint(samples.data(), samples.data(), span.n, draw.color);
                uint32_t* dst = want.data() + (span.dst - target.data());
                (draw.blend == RowBlend::kCopy ? ref.copy : draw.blend == RowBlend::kOver ? ref.over : ref.add)(
                    dst, samples.data(), span.n, draw.mask);
            }
            DrawSampledSpans(*k, draw, spans.data(), int(spans.size()));
            ASSERT_EQ(target, want) << w << "x" << h << " trial " << trial;
        }
    }
}

} // namespace
