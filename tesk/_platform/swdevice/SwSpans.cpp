// The scalar span kernels (the reference) and the choice of the fastest set at run time.
#include "tesk/_platform/swdevice/SwSpans.h"

namespace tesk::gfx {

namespace {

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

const SpanKernels kScalar = {"scalar", CopySpan, OverSpan, AddSpan, ModulateSpan, TintSpan, BilinearSpan};

const SpanKernels& Choose()
{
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

const SpanKernels& Spans()
{
    static const SpanKernels& chosen = Choose();
    return chosen;
}

} // namespace tesk::gfx
