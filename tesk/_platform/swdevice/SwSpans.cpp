// The scalar span kernels (the reference) and the choice of the fastest set at run time.
#include "tesk/_platform/swdevice/SwSpans.h"

namespace tesk::gfx {

namespace {

// Blends, colours and samples runs of 32-bit pixels one at a time, and picks at run time the
// kernel set to draw with. DrawSampledSpans hands its rows to a set's one-pass kernel when there
// is one; otherwise it samples each row in chunks into a scratch buffer, applies the colour
// operation there and blends the result into the target under the write mask. Spans keeps the set
// chosen on its first call.
void CopySpan(uint32_t* dst, const uint32_t* src, int n, uint32_t mask)
{
    if (mask == 0xFFFFFFFFu) {
        CopyPixels(dst, src, n);
        return;
    }
    const uint32_t keep = ~mask;
    for (int i = 0; i < n; ++i)
        dst[i] = (dst[i] & keep) | (src[i] & mask);
}

void OverSpan(uint32_t* dst, const uint32_t* src, int n, uint32_t mask)
{
    const uint32_t keep = ~mask;
    for (int i = 0; i < n; ++i) {
        const uint32_t s = src[i], a = s >> 24;
        // Opaque and transparent texels need no arithmetic: the formula gives s and d.
        if (a == 255)
            dst[i] = (dst[i] & keep) | (s & mask);
        else if (a != 0)
            dst[i] = (dst[i] & keep) | (OverPixel(s, dst[i]) & mask);
    }
}

// Zero-alpha texels add nothing, so they are skipped. With alpha 128, a source channel of 200
// scales to 100; added to 180 it saturates at 255.
void AddSpan(uint32_t* dst, const uint32_t* src, int n, uint32_t mask)
{
    const uint32_t keep = ~mask;
    for (int i = 0; i < n; ++i)
        if (src[i] >> 24)
            dst[i] = (dst[i] & keep) | (AddPixel(src[i], dst[i]) & mask);
}

void ModulateSpan(uint32_t* dst, const uint32_t* src, int n, uint32_t c)
{
    for (int i = 0; i < n; ++i)
        dst[i] = ModulatePixel(src[i], c);
}

void TintSpan(uint32_t* dst, const uint32_t* src, int n, uint32_t c)
{
    for (int i = 0; i < n; ++i)
        dst[i] = TintPixel(src[i], c);
}

void BilinearSpan(uint32_t* dst, int n, const uint32_t* texels, int32_t width, int32_t height, TexelRun a, int split,
                  TexelRun b)
{
    // Positions step in wrapping arithmetic.
    auto step = [](int32_t& v, int32_t d) { v = int32_t(uint32_t(v) + uint32_t(d)); };
    for (int i = 0; i < split; ++i, step(a.s, a.ds), step(a.t, a.dt))
        dst[i] = BilinearTap(texels, width, height, a.s, a.t).Sample();
    for (int i = split; i < n; ++i, step(b.s, b.ds), step(b.t, b.dt))
        dst[i] = BilinearTap(texels, width, height, b.s, b.t).Sample();
}

const SpanKernels kScalar = {"scalar", CopySpan, OverSpan, AddSpan, ModulateSpan, TintSpan, BilinearSpan, nullptr};

const SpanKernels& Choose()
{
    // Widest set first: a null answer falls through to the next, and the scalar set needs no
    // check.
    if (const SpanKernels* k = Avx512Spans())
        return *k;
    if (const SpanKernels* k = Avx2Spans())
        return *k;
    if (const SpanKernels* k = Sse2Spans())
        return *k;
    return kScalar;
}

} // namespace

const SpanKernels& ScalarSpans() { return kScalar; }

void DrawSampledSpans(const SpanKernels& k, const SampledDraw& draw, const SampledSpan* spans, int count)
{
    if (k.sampledSpans) {
        k.sampledSpans(draw, spans, count);
        return;
    }
    constexpr int kChunk = 256;
    uint32_t scratch[kChunk];
    // The unsigned product wraps as repeated steps do, so a chunk starts exactly where one
    // unbroken run would have arrived.
    auto advance = [](TexelRun r, int pixels) {
        return TexelRun{int32_t(uint32_t(r.s) + uint32_t(pixels) * uint32_t(r.ds)),
                        int32_t(uint32_t(r.t) + uint32_t(pixels) * uint32_t(r.dt)), r.ds, r.dt};
    };
    for (int r = 0; r < count; ++r) {
        const SampledSpan& span = spans[r];
        // The clamp keeps the kernels' rule 0 <= split <= n. With n = 600 and split = 300, the
        // chunks hold 256, 256 and 88 pixels: the first uses run a alone, the second switches to
        // run b after 44, and the third starts 212 pixels into run b.
        const int split = span.split < 0 ? 0 : span.split > span.n ? span.n : span.split;
        for (int i = 0; i < span.n; i += kChunk) {
            const int m = span.n - i < kChunk ? span.n - i : kChunk;
            // The chunk's own runs: run a up to the split, run b from it.
            if (i < split) {
                k.bilinear(scratch, m, draw.texels, draw.width, draw.height, advance(span.a, i),
                           split - i < m ? split - i : m, span.b);
            } else {
                const TexelRun b = advance(span.b, i - split);
                k.bilinear(scratch, m, draw.texels, draw.width, draw.height, b, 0, b);
            }
            // Working in place is allowed here because the kernels accept dst equal to src.
            if (draw.colour == RowColour::kModulate)
                k.modulate(scratch, scratch, m, draw.color);
            else if (draw.colour == RowColour::kTint)
                k.tint(scratch, scratch, m, draw.color);
            uint32_t* dst = span.dst + i;
            switch (draw.blend) {
            case RowBlend::kCopy: k.copy(dst, scratch, m, draw.mask); break;
            case RowBlend::kOver: k.over(dst, scratch, m, draw.mask); break;
            case RowBlend::kAdd: k.add(dst, scratch, m, draw.mask); break;
            }
        }
    }
}

const SpanKernels& Spans()
{
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const SpanKernels& chosen = Choose();
    return chosen;
}

} // namespace tesk::gfx
