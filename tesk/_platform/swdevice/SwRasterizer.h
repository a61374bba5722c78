// tesk::gfx::SwRasterizer: triangle and line set-up and the band-wise pixel loops of the software device.
//
// Conventions (the same bytes on every machine):
// - Pixel (i, j) has its centre at the integer point (i, j). The engine shifts its vertices by
//   -0.5, so a rectangle from 0 to w in logical pixels covers exactly the pixels 0 .. w-1.
// - Positions are snapped to 1/256 pixel (round to nearest) and coverage is decided with exact
//   integer edge functions. Top-left fill rule: a centre on a left edge, or on a horizontal top
//   edge, belongs to the triangle; on a right or bottom edge it does not. Shared edges are
//   therefore drawn exactly once.
// - Triangles with a corner beyond 2^22 pixels (or not finite) are not drawn.
// - Lines step along their major axis from the first end point's nearest centre (halves round
//   up) to the second's, the last pixel left out.
// - Colours and texel positions are interpolated in 16.16 fixed point from the triangle's
//   plane at the pixel centre. Point sampling takes texel floor(s); linear sampling weighs the
//   four texels around s - 0.5 with 8-bit fractions. Addressing clamps (or wraps).
// - Every 8-bit product is x*y/255 rounded to nearest (exact for all inputs, so 255 is neutral);
//   a blend is (s x Fs + d x Fd) / 255 rounded to nearest, then saturated at 255;
//   texel lerps with an 8-bit weight w are (a*(256-w) + b*w + 128) >> 8.
// - A stage with no texture reads the texture as opaque white.
#pragma once

#include "tesk/_platform/swdevice/GfxTypes.h"
#include "tesk/_platform/swdevice/SwSpans.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace tesk::gfx {

struct SwStage
{
    uint32_t colorOp = kTopModulate, colorArg1 = kTaTexture, colorArg2 = kTaCurrent;
    uint32_t alphaOp = kTopSelectArg1, alphaArg1 = kTaTexture, alphaArg2 = kTaCurrent;
    uint32_t texCoordIndex = 0;
    uint32_t addressU = kAddressWrap, addressV = kAddressWrap;
    uint32_t minFilter = kFilterPoint, magFilter = kFilterPoint, mipFilter = kFilterNone;
    const uint32_t* texels = nullptr; // null: no texture
    int32_t texWidth = 0, texHeight = 0;
};

// Everything a queued drawing call needs, captured when it was made.
struct SwDrawState
{
    bool blendEnable = false;
    uint32_t srcBlend = kBlendOne, destBlend = kBlendZero;
    uint32_t writeMask = 0xF;
    uint32_t textureFactor = 0xFFFFFFFF;
    Rect clip;                 // the viewport within the target
    SwStage stages[kMaxStages];
    int32_t activeStages = 0;  // stages up to the first disabled colour operation
    // Kernel selection, filled by Prepare.
    enum Path : uint8_t { kGeneric, kSimple } path = kGeneric;
    bool simpleTextured = false, simpleLinear = false, simpleAdd = false;
    // The span kernel that blends (copy, alpha blend, additive, or none: the general blend)
    // and the write mask as pixel bits, filled by Prepare.
    enum BlendKernel : uint8_t { kBlendCopy, kBlendOver, kBlendAdd, kBlendGeneral } blendKernel = kBlendCopy;
    uint32_t maskBits = 0xFFFFFFFFu;
    // About how long a pixel of this state takes to draw, in units of a pixel of an unscaled
    // texture's blend: bilinear samples and the general shading take several times as long.
    int32_t pixelCost = 1;

    void Prepare();
};

// A triangle ready for the band loops: exact edges and attribute planes.
struct SwTriangle
{
    int64_t ex[3], ey[3], ec[3]; // edge e: inside when ex*X + ey*Y + ec >= 0 (X, Y in 1/256)
    int32_t minX, maxX, minY, maxY; // covered pixel bounds, clipped
    int32_t cornerX[3], cornerY[3];  // snapped corners (1/256 pixel)
    bool rect = false;               // an axis-aligned rectangle: it covers its bounds exactly
    bool pairNext = false;           // drawn row by row together with the next triangle
    // With pairNext: this triangle and the next are the two halves of an axis-aligned
    // rectangle (quadBounds: left, right, top, bottom pixels), split by this one's edge
    // `diagonal`; each row is drawn as the two runs on either side of it.
    bool quadNext = false;
    int8_t diagonal = -1;
    int32_t quadBounds[4];
    bool flatColor;
    uint32_t color;                 // when flat
    // Planes value = base + dx*i + dy*j at pixel centre (i, j): r, g, b, a in 0..255, then
    // s0, t0, s1, t1 in texels of the stage that reads each coordinate pair.
    double base[8], dx[8], dy[8];
    int32_t state;
};

struct SwLine
{
    Vertex v[2];
    int32_t state;
};

struct SwCommand
{
    enum Kind : uint8_t { kClear, kTriangles, kLines } kind;
    uint32_t color;     // clear colour
    Rect rect;          // clear rectangle
    uint32_t first, count; // into the triangle or line arrays
};

// The rows a queued triangle draws; for the first of a pair drawn together, the rows of both.
struct SwRowRange
{
    int32_t first, last;
};

// A frame's worth of queued work on one target.
struct SwQueue
{
    std::vector<SwCommand> commands;
    std::vector<SwDrawState> states;
    std::vector<SwTriangle> triangles;
    // Beside each triangle, its rows: a band passes over the triangles outside it by this
    // small array alone, without reading the triangles themselves.
    std::vector<SwRowRange> triangleRows;
    std::vector<SwLine> lines;
    int64_t work = 0; // an estimate of the drawing time (pixels times their cost), to decide on threads
    // The rows the queued triangles draw in (none while first > last), where bands split:
    // the clears and lines, quick or few, are left out.
    int32_t firstRow = INT32_MAX, lastRow = INT32_MIN;

    bool Empty() const { return commands.empty(); }
    void DrawsIn(int32_t first, int32_t last)
    {
        firstRow = std::min(firstRow, first);
        lastRow = std::max(lastRow, last);
    }
    // The rows [*begin, *end) of band `band` of `bands` over a target of `height` rows: the
    // bands share the rows the triangles draw in evenly, and the first reaches up to row 0 and
    // the last down to the bottom, so that together they draw every row.
    void BandRows(int32_t height, int bands, int band, int32_t* begin, int32_t* end) const;
    void Clear();
};

// Builds the triangle (false when it covers no pixel). Texel planes use each stage's size.
bool SetupTriangle(const Vertex& a, const Vertex& b, const Vertex& c, const SwDrawState& state,
                   int32_t stateIndex, SwTriangle* out);

// Turns a into the rectangle that a and b together cover when they are the two halves of an
// axis-aligned quad and draw the same bytes as one: the same state, colour and attribute planes,
// planes whose 16.16 values are exact (so a span may start anywhere), and no corner on a pixel
// centre (where the rectangle's sides and the halves' shared diagonal could disagree). Otherwise
// false and a is untouched.
bool MergeQuad(SwTriangle& a, const SwTriangle& b);

// Marks a and b, the two halves of an axis-aligned rectangle drawn with one state (whose planes
// MergeQuad could not join), to be drawn row by row as a rectangle split at their diagonal:
// a.pairNext and a.quadNext. Otherwise false and a is untouched.
bool PairQuad(SwTriangle& a, const SwTriangle& b);

// Whether two triangles have two corners in common.
bool ShareAnEdge(const SwTriangle& a, const SwTriangle& b);

// Draws every queued command into the rows [rowBegin, rowEnd) of the target.
void RasterBand(const SwQueue& queue, uint32_t* target, int32_t pitch, int32_t rowBegin,
                int32_t rowEnd);

} // namespace tesk::gfx
