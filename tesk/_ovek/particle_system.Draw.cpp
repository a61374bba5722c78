// Ovek::particle_system: particle colours, picture cels, and the quads drawn in batches.
#include "tesk/_ovek/particle_system.h"

#include "tesk/_ovek/ParticleMath.h"
#include "tesk/_ovek/ParticleSwitches.h"
#include "tesk/_ovek/SGxContext.h"
#include "tesk/core/TeskCommon.h"
#include "tesk/render/Render.h"

#include <cmath>

namespace Ovek {

namespace {

// Quads with pixel texture coordinates and the vertices' own colours.
constexpr uint32_t kCodeParticleQuads = tesk::kPrimQuads | tesk::kPrimPixelCoords;
// Vertices gathered before a batch is submitted: 128 quads.
constexpr int kBatchVertices = 512;

} // namespace

// Picks a frame number from the particle's animation mode, then turns it into the pixel corner of
// that cel. Draw adds the cel size to this corner to get the texture rectangle.
Fendle::TPoint<int> particle_system::frame_offset(const particle& p) const
{
    const int frames = mFrameCount;
    if (frames < 2)
        return {0, 0};
    int f = 0;
    switch (p.animMode) {
    case -1:
        // Mode -1 stretches the frames over the life: with 8 frames, t = 0.5 gives frame 4, and t
        // = 0.97 rounds to 8 and is held at 7.
        f = ClampInt(0, NearestInt(float(frames) * p.t), frames - 1);
        break;
    case 0:
        f = p.fixedFrame;
        break;
    case 1:
        // Mode 1 plays once and then holds the last frame.
        f = ClampInt(0, TruncInt(p.frameRate * p.animTime), frames - 1);
        break;
    case 2:
        f = WrapInt(0, TruncInt(p.frameRate * p.animTime), frames - 1);
        break;
    default: {
        const int w = WrapInt(0, TruncInt(p.frameRate * p.animTime), 2 * frames - 2);
        // The second half of the cycle is mirrored, so playback runs forward and then back: with 4
        // frames, w = 5 gives 2 * 3 - 5 = 1.
        f = w > frames - 1 ? 2 * (frames - 1) - w : w;
        break;
    }
    }
    const int rows = mDefinition.emitter.picture ? std::max(mDefinition.emitter.picture->GetRows(), 1) : 1;
    // Frames are numbered down the columns: with 4 rows, frame 6 lies in column 1, row 2.
    return {(f / rows) * mCelWidth, (f % rows) * mCelHeight};
}

void particle_system::draw(tesk::Render& renderer, const SGxContext& context)
{
    if (ParticleDrawOff() || mLive == 0)
        return;
    const int savedMode = renderer.State().mDrawMode;
    renderer.State().mDrawMode = mDefinition.emitter.blendMode;
    // Only mode 0 particles get the emitter's position at birth. Those of mode 1 stay relative to
    // it, so the node's present translation is added here and they follow the node.
    const bool linked = mDefinition.emitter.motionInheritance == 1;
    const TVector2<float> offset = linked ? TVector2<float>(context.mTransform.tx, context.mTransform.ty)
                                          : TVector2<float>();
    const Matrix2x2& m = context.mTransform.m;
    const bool transformed = context.mTransform.kind != 0;
    Fendle::Image* picture = mDefinition.emitter.picture.get();

    tesk::TriVertex vertices[kBatchVertices];
    int count = 0;
    for (const particle_links* link = mHead.next; link != &mHead; link = link->next) {
        const auto& p = *static_cast<const particle*>(link);
        if (p.offscreen)
            continue;
        const Color colour = context.mColor * particle_colour_at(p);
        if (colour.a == 0)
            continue;
        // Half the interpolated size, since corners are measured from the centre: sizes 1 and 2 at
        // t = 0.5 give 0.75, so a 32 pixel cel is drawn 48 wide.
        const float s = ((1.0f - p.t) * p.startSize + p.t * p.endSize) * 0.5f;
        const float hx = float(mCelWidth) * s;
        const float hy = float(mCelHeight) * s;
        // Two half diagonals describe the whole quad, as the other two corners are their
        // negatives. Rotation and node matrix therefore touch two vectors, not four.
        TVector2<float> a{hx, hy};
        TVector2<float> b{hx, -hy};
        if (p.angle != 0.0f) {
            const float e = -p.angle;
            const float c = std::cos(e);
            const float sn = std::sin(e);
            a = {c * hx - sn * hy, hx * sn + c * hy};
            b = {c * hx + sn * hy, hx * sn - c * hy};
        }
        if (transformed) {
            a = {m.m00 * a.x + m.m01 * a.y, m.m10 * a.x + m.m11 * a.y};
            b = {m.m00 * b.x + m.m01 * b.y, m.m10 * b.x + m.m11 * b.y};
        }
        const TVector2<float> centre{p.position.x + offset.x, p.position.y + offset.y};
        const Fendle::TPoint<int> cel = frame_offset(p);
        const uint32_t packed = colour.ToPacked();
        tesk::TriVertex* v = vertices + count;
        // The corners go round the quad as -a, -b, +a, +b, and the texture corners must keep the
        // same order or the cel is drawn twisted.
        v[0] = tesk::TriVertex(centre.x - a.x, centre.y - a.y, 0, 0, packed);
        v[0].SetPixel(cel.x, cel.y);
        v[1] = tesk::TriVertex(centre.x - b.x, centre.y - b.y, 0, 0, packed);
        v[1].SetPixel(cel.x, cel.y + mCelHeight);
        v[2] = tesk::TriVertex(centre.x + a.x, centre.y + a.y, 0, 0, packed);
        v[2].SetPixel(cel.x + mCelWidth, cel.y + mCelHeight);
        v[3] = tesk::TriVertex(centre.x + b.x, centre.y + b.y, 0, 0, packed);
        v[3].SetPixel(cel.x + mCelWidth, cel.y);
        count += 4;
        // The batch size is a multiple of 4, so the count meets it exactly and no quad is split or
        // written past the array.
        if (count == kBatchVertices) {
            renderer.DrawPrimitives(picture, kCodeParticleQuads, count, vertices);
            count = 0;
        }
    }
    if (count > 0)
        renderer.DrawPrimitives(picture, kCodeParticleQuads, count, vertices);
    renderer.State().mDrawMode = savedMode;
}

} // namespace Ovek
