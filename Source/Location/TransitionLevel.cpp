// The level transition: the picture of the level left, the clock, and the three effects.
#include "Location/TransitionLevel.h"

#include <algorithm>
#include <cmath>

#include "Events/GameHost.h"
#include "GAME/Level_Board.h"
#include "Game/VisualMode/OrbLight.h"
#include "Location/LocationBoard.h"
#include "Settings/Settings.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_ovek/DrawSortVisitor.h"
#include "tesk/_ovek/SGx2dScreenOri.h"
#include "tesk/_ovek/SGx2dScreenScale.h"
#include "tesk/_ovek/SGxColor.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxSprite.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Random.h"
#include "tesk/render/Transform2D.h"
#include "tesk/sound/Sound.h"
#include "tesk/sound/SoundInstance.h"

namespace {

// The off-screen picture starts black and opaque.
constexpr uint32_t kSnapshotClear = 0xFF000000u;
// The flash is drawn in the additive draw mode.
constexpr int kAdditiveDrawMode = 1;
// The ripple's flash is full white at two thirds of the transition.
constexpr float kFlashPeak = 2.0f / 3.0f;

// The look of one ripple variant: amplitude as a function of time, and the grey pulse.
struct RippleLook {
    // Called with u from 0 to 1. The default look grows from 2 to about 13.3 image pixels, variant
    // B only from 2 to about 4.
    float (*amplitude)(float u);
    // The grey level swings by pulseScale around pulseBase: 146 to 254 for the default look, 46 to
    // 254 for variant B.
    float pulseScale;
    float pulseBase;
};

constexpr RippleLook kRippleDefault{[](float u) { return std::fabs(std::sin(0.6f * u) * 20.0f) + 2.0f; }, 54.0f,
                                    200.0f};
constexpr RippleLook kRippleB{[](float u) { return std::fabs(std::sin(0.01f * u) * 200.0f) + 2.0f; }, 104.0f, 150.0f};

int AlphaOf(float fraction) { return int(fraction * 255.0f); }

} // namespace

TransitionLevel::TransitionLevel() : duration(gSettings.TransitionLevelTime) {}

// Gives back the handle without stopping the sound, so a step sound still playing is not cut off
// here.
TransitionLevel::~TransitionLevel()
{
    ReleaseJumpSound(false);
}

void TransitionLevel::Start(Level_Board* from, const GameEvent_JumpLevel& jump)
{
    // Begin has to run before source and target are assigned, because its Stop clears both when an
    // earlier transition is still running.
    Begin(jump);
    source = from;
    target = nullptr;
    if (owner != nullptr)
        for (const Level_BoardPtr& level : owner->Levels())
            if (level->GetLevelName() == jump.level_name) {
                target = level.get();
                break;
            }
    // Begin has already set running, so even with a level missing Update keeps the clock going and
    // ends the transition in the usual way.
    if (source == nullptr || target == nullptr)
        return;
    // Between two dark levels the lenses follow the moving light on every draw.
    SetLensRebuild(true);
    GameHost* app = GetGameHost();
    tesk::Render* render = app != nullptr ? app->Render() : nullptr;
    if (render == nullptr)
        return;
    if (!TakeSnapshot(render, source->SceneRoot()))
        return;
    // A step sound left from the previous jump is stopped here, so two quick jumps do not overlap
    // their steps.
    ReleaseJumpSound(true);
    if (jump.play_jump_sound)
        PlayJumpSound();
}

// Plays one randomly chosen step sound of the level entered. The caller must have set target; an
// empty list or a sound that yields no instance leaves the jump silent.
void TransitionLevel::PlayJumpSound()
{
    const tesk::vector<nstd::string>& steps = target->Desc().step_sounds;
    if (steps.empty())
        return;
    const nstd::string& name = steps[size_t(tesk::RandomInt(0, int(steps.size()) - 1))];
    boost::intrusive_ptr<tesk::sound::Sound> sound = tesk::sound::Sound::Get(name, tesk::sound::kEffect);
    tesk::sound::SoundInstance* instance = sound ? sound->NewInstance() : nullptr;
    if (instance == nullptr)
        return;
    instance->Play(0.0f, false);
    jumpSound = instance->Handle();
    // The weak count is taken before the instance reference is given back below, so the handle can
    // still be asked later whether its sound plays.
    tesk::mem::SharedHandle::AddWeak(jumpSound);
    tesk::sound::ReleaseInstanceRef(instance);
}

// Clearing jumpSound makes a second call harmless; the count taken in PlayJumpSound is given back
// once.
void TransitionLevel::ReleaseJumpSound(bool stop)
{
    if (jumpSound == nullptr)
        return;
    if (stop)
        tesk::sound::StopAndReleaseHandle(jumpSound);
    tesk::sound::SoundInstance::ReleaseRef(jumpSound);
    jumpSound = nullptr;
}

bool TransitionLevel::Update(float dt)
{
    if (!running) {
        Stop();
        return false;
    }
    if (Advance(dt)) {
        for (ObjectSound& sound : handedSounds) {
            // The name is copied before Release, since the log line below needs it afterwards.
            const nstd::string name = sound.from.mPath;
            if (sound.Release() && source != nullptr && target != nullptr)
                TESK_LOG << "Level " << target->GetLevelName() << ": looped sound " << name << " plays on from "
                         << source->GetLevelName() << '\n';
        }
        handedSounds.clear();
        // The level left releases the lens images it kept while the transition showed it.
        SetLensRebuild(false);
        if (source != nullptr) {
            if (OrbMode* orb = source->GetOrbMode())
                orb->ResetMask();
            source->SetLeftByJump(false);
        }
        // Stop sets source to null, so the level left is remembered first. The board is told last,
        // when running is already false and no later step here can wipe a transition begun from
        // that call.
        Level_Board* left = source;
        LocationBoard* board = owner;
        Stop();
        if (left != nullptr)
            left->RemoveDeadObjects();
        if (board != nullptr)
            board->OnTransitionEnded();
        return true;
    }
    const float progress = GetProgress();
    for (ObjectSound& sound : handedSounds)
        sound.SetCrossfade(progress);
    // A step sound that ended by itself gives up its handle during the transition instead of
    // waiting for the next jump.
    if (target != nullptr && jumpSound != nullptr && !tesk::sound::IsHandlePlaying(jumpSound))
        ReleaseJumpSound(false);
    return false;
}

void TransitionLevel::Draw(Fendle::Graphics& graphics)
{
    drewLight = false;
    if (!running || source == nullptr)
        return;
    DrawEffect(graphics, target != nullptr ? target->SceneRoot() : nullptr);
}

void TransitionLevel::Begin(const GameEvent_JumpLevel& jump)
{
    Stop();
    running = true;
    side = jump.side;
    // Zero is a valid time: GetProgress then reports 1 and the first Advance ends the transition.
    // Only a negative value takes the setting.
    duration = jump.effect_time >= 0.0f ? jump.effect_time : gSettings.TransitionLevelTime;
    // Stop drops the picture only if a transition was running; this covers a picture left in any
    // other state.
    DropSnapshot();
    zoomPivotX = jump.effect_arg1;
    zoomPivotY = jump.effect_arg2;
    zoomScale = gSettings.TransitionScalePivate;
    screenWithAdd = jump.screen_with_add;
    effectCentre = jump.effect_pos;
    modifyType = jump.effect_modify_type;
}

// Renders the scene once, squeezed to the image size, and wraps the image in nodes that stretch it
// back to the screen. Without a render or scene it still returns true but leaves no snapshotNode,
// so DrawEffect can then show only a slide.
bool TransitionLevel::TakeSnapshot(tesk::Render* render, Ovek::SGxNode* sourceScene)
{
    if (render == nullptr || sourceScene == nullptr)
        return true;
    boost::intrusive_ptr<Fendle::MemoryImage> image =
        Fendle::MemoryImage::Create(kSnapshotSize, kSnapshotSize, Fendle::Image::PFxRGBA);
    if (!image) {
        Stop();
        return false;
    }
    image->SetFlags(Fendle::Image::kRenderTarget);
    const bool began = render->BeginFrame(image.get(), kSnapshotClear);
    if (!began) {
        render->EndFrame(nullptr);
        Stop();
        return false;
    }
    const int width = image->GetWidth(), height = image->GetHeight();
    // Each axis has its own factor: a 1024 x 768 screen in a 512 x 512 image gives 0.5 and about
    // 0.667, and the inverse factors 2 and 1.5 restore the proportions.
    snapshotScaleX = width == kScreenWidth ? 1.0f : float(width) / float(kScreenWidth);
    snapshotScaleY = height == kScreenHeight ? 1.0f : float(height) / float(kScreenHeight);
    render->PushTransform(Transform2D::FromScale(Vector3(0, 0, 0), TVector2<float>(snapshotScaleX, snapshotScaleY)));
    // Nodes are first collected, then sorted and only then drawn, all while the scale is still
    // pushed and the off-screen frame is open.
    Ovek::DrawSortVisitor visitor;
    visitor.begin(0.0f, Ovek::SGxContext(Fendle::TRect<int>(0, 0, kScreenWidth, kScreenHeight), nullptr, Vector3(),
                                         Ovek::kOpaqueWhite));
    sourceScene->accept(visitor);
    visitor.sort();
    visitor.draw(*render);
    visitor.reset();
    render->PopTransform();
    render->EndFrame(nullptr);

    // Kept beside the node because the ripple draws its mesh straight from the image.
    snapshotImage = image;
    // The sprite is drawn about its centre: a position node puts its top-left corner at the
    // origin, and the scale brings the picture back to screen size.
    boost::intrusive_ptr<Ovek::SGxSprite> sprite(new Ovek::SGxSprite(image.get()));
    Ovek::SGxNodePtr centred(new Ovek::SGxPosition(Vector3(float(width / 2), float(height / 2), 0), sprite.get()));
    Ovek::SGxNodePtr scaled(new Ovek::SGx2dScreenScale(
        TVector2<float>(1.0f / snapshotScaleX, 1.0f / snapshotScaleY), centred.get()));
    // The colour node is outermost so that DrawZoom can fade the whole picture with one setColor.
    snapshotNode = new Ovek::SGxColor(Ovek::kOpaqueWhite, scaled.get());
    // The grid is laid out in image pixels, not screen pixels; DrawRipple applies the inverse
    // scale when drawing it.
    if (screenWithAdd) {
        mesh = std::make_shared<tesk::Grid2dMesh>();
        if (modifyType == 1)
            mesh->SetGrid(kRippleBColumns, kRippleBRows, Fendle::TRect<float>(0, 0, float(width), float(height)));
        else
            mesh->SetGrid(kRippleColumns, kRippleRows, Fendle::TRect<float>(0, 0, float(width), float(height)));
    }
    return true;
}

// The end is reported one update after elapsed reaches duration, so a frame at full progress can
// be drawn. With duration 1 and dt 0.4, elapsed goes 0.4, 0.8, 1.0 with false each time, and the
// fourth call returns true. The equality test is exact because min stores duration itself.
bool TransitionLevel::Advance(float dt)
{
    if (!running)
        return false;
    if (elapsed == duration)
        return true;
    elapsed = std::min(elapsed + dt, duration);
    return false;
}

// Resetting elapsed here is what lets Begin start from zero without setting it. The owner, side
// and duration stay as they are.
void TransitionLevel::Stop()
{
    if (!running)
        return;
    elapsed = 0.0f;
    running = false;
    source = target = nullptr;
    DropSnapshot();
}

void TransitionLevel::DropSnapshot()
{
    snapshotNode = nullptr;
    snapshotImage = nullptr;
    mesh.reset();
}

// Both pictures move together, one screen apart. For side 1 at t = 0.5 the ease is 0.5, so on a
// 1024 wide screen the source stands at 512 and the target at -512. Rounding toward zero can make
// them overlap by a pixel but opens no gap: at 100.5 the source starts at 100 and the target ends
// at 101.
void TransitionLevel::SlideOffsets(int side, float t, Fendle::TPoint<int>& source, Fendle::TPoint<int>& target)
{
    const float e = SlideEase(t);
    const float w = float(kScreenWidth), h = float(kScreenHeight);
    source = target = Fendle::TPoint<int>();
    switch (side) {
    case 1:
        source = {int(e * w), 0};
        target = {int(e * w - w), 0};
        break;
    case 2:
        source = {0, int(e * h)};
        target = {0, int(e * h - h)};
        break;
    case 3:
        source = {int(-e * w), 0};
        target = {int(w - e * w), 0};
        break;
    case 4:
        source = {0, int(-e * h)};
        target = {0, int(h - e * h)};
        break;
    default:
        break;
    }
}

// Adds its shifts to the positions already in the grid, so the vertices must be rebuilt before
// each call or the shifts would pile up.
void TransitionLevel::RippleMesh(tesk::Grid2dMesh& grid, float u, Fendle::TPoint<int> centre, int modifyType)
{
    const RippleLook& look = modifyType == 1 ? kRippleB : kRippleDefault;
    const int columns = grid.Columns(), rows = grid.Rows();
    tesk::TriVertex* vertices = grid.Vertices();
    if (vertices == nullptr)
        return;
    // The centre goes from screen pixels to grid cells: x = 512 on a 1024 wide screen with 16
    // columns becomes 8.
    const float cx = float(centre.x) / float(kScreenWidth) * float(columns);
    const float cy = float(centre.y) / float(kScreenHeight) * float(rows);
    const float amplitude = look.amplitude(u);
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= columns; ++j) {
            // Vertices lie row by row, one more per row than there are columns: with 16 columns,
            // row 1 starts at index 17.
            tesk::TriVertex& v = vertices[i * (columns + 1) + j];
            const float dx = float(j) - cx, dy = float(i) - cy;
            // The added 0.1 keeps the division below finite for a vertex exactly on the centre.
            const float d = std::sqrt(dx * dx + dy * dy) + 0.1f;
            // Border vertices stay in place, so the picture's edges do not pull away from the
            // screen's edges.
            if (j > 0 && j < columns && i > 0 && i < rows) {
                const float m = amplitude * std::cos(0.6f * d + 10.0f * u) / d;
                v.x += m * dx;
                v.y += m * dy;
            }
            // Clamped while still signed, since a negative value cast to unsigned would spill into
            // the other colour bytes.
            const uint32_t grey = uint32_t(std::clamp(int(std::cos(9.0f * u - 1.2f * d) * look.pulseScale +
                                                          look.pulseBase),
                                                      0, 255));
            // The top byte is kept, so the fade set through the mesh colour survives the grey
            // pulse.
            v.color = (v.color & 0xFF000000u) | grey << 16 | grey << 8 | grey;
        }
}

// A side from 1 to 4 wins over the ripple and needs no picture. Otherwise a picture with a mesh
// ripples, and a picture alone zooms.
void TransitionLevel::DrawEffect(Fendle::Graphics& graphics, Ovek::SGxNode* targetScene)
{
    drewLight = false;
    if (!running)
        return;
    const float t = GetProgress();
    if (side >= 1 && side <= 4)
        DrawSlide(graphics, targetScene, t);
    else if (snapshotNode && screenWithAdd && mesh)
        DrawRipple(graphics, t);
    else if (snapshotNode)
        DrawZoom(graphics, t);
}

void TransitionLevel::SetLensRebuild(bool on)
{
    for (Level_Board* level : {source, target}) {
        OrbMode* orb = level != nullptr ? level->GetOrbMode() : nullptr;
        // With only one dark level the flag is set to false even when on is true. Both level
        // pointers must still be set, so Update calls this before Stop.
        if (orb != nullptr && orb->GetClipped() != nullptr)
            orb->GetClipped()->rebuildAlways = on && BothDark();
    }
}

bool TransitionLevel::BothDark() const
{
    return source != nullptr && target != nullptr && source->GetOrbMode() != nullptr &&
           target->GetOrbMode() != nullptr;
}

void TransitionLevel::DrawSlide(Fendle::Graphics& graphics, Ovek::SGxNode* targetScene, float t)
{
    Fendle::TPoint<int> sourceAt, targetAt;
    SlideOffsets(side, t, sourceAt, targetAt);
    const bool dark = BothDark();
    // The lens is moved before anything is drawn, so this frame already uses the light's current
    // position.
    if (dark)
        source->GetOrbMode()->SetLensPosition(source->GetLightPos());
    if (targetScene != nullptr) {
        Ovek::SGxNodePtr placed(new Ovek::SGxPosition(Vector3(float(targetAt.x), float(targetAt.y), 0), targetScene));
        drawScene(graphics, placed.get());
    }
    // Drawn after the level entered, so the picture covers it where the two overlap by a pixel.
    if (snapshotNode) {
        Ovek::SGxNodePtr placed(
            new Ovek::SGxPosition(Vector3(float(sourceAt.x), float(sourceAt.y), 0), snapshotNode.get()));
        drawScene(graphics, placed.get());
    }
    // The location's light over both when both lenses show.
    if (dark && owner != nullptr) {
        const ClippedImage* from = source->GetOrbMode()->GetClipped();
        const ClippedImage* to = target->GetOrbMode()->GetClipped();
        OrbLight* light = owner->GetOrbLight();
        if (light != nullptr && from != nullptr && to != nullptr && from->IsShown() && to->IsShown()) {
            drawScene(graphics, &light->Group());
            drewLight = true;
        }
    }
}

// Runs in two phases split at two thirds. First u rises from 0 to 1 with the picture opaque and
// the flash growing: t = 0.5 gives u = 0.75 and a flash alpha of 191. Then u starts again from 0
// while picture and flash fade together. The jump in u falls where the flash is at its whitest,
// which hides the jump of the mesh.
void TransitionLevel::DrawRipple(Fendle::Graphics& graphics, float t)
{
    float u;
    int meshAlpha, flashAlpha;
    if (t <= kFlashPeak) {
        u = 1.5f * t;
        meshAlpha = 255;
        flashAlpha = AlphaOf(u);
    } else {
        u = (t - kFlashPeak) * 3.0f;
        meshAlpha = flashAlpha = 255 - AlphaOf(u);
    }
    mesh->mColor = Ovek::Color(255, 255, 255, meshAlpha);
    const float width = float(snapshotImage->GetWidth()), height = float(snapshotImage->GetHeight());
    // Restores the flat grid and the current alpha on each draw, because RippleMesh shifts
    // whatever positions it finds.
    mesh->BuildVertices(mesh->Vertices(), Fendle::TRect<float>(0, 0, width, height));
    RippleMesh(*mesh, u, effectCentre, modifyType);
    {
        Fendle::RenderStateGuard guard(graphics);
        tesk::Render* render = graphics.GetRender();
        // The mesh goes directly to the render, so the translation held by graphics has to be put
        // into the transform by hand.
        render->PushTransform(Transform2D::FromScale(
            Vector3(float(graphics.GetTransX()), float(graphics.GetTransY()), 0),
            TVector2<float>(1.0f / snapshotScaleX, 1.0f / snapshotScaleY)));
        mesh->Draw(*render, snapshotImage.get());
        render->PopTransform();
    }
    const int previousMode = graphics.GetDrawMode();
    graphics.SetDrawMode(kAdditiveDrawMode);
    graphics.SetColor(Ovek::Color(255, 255, 255, flashAlpha));
    graphics.FillRect(0, 0, kScreenWidth, kScreenHeight);
    // The old draw mode comes back, or everything drawn later would be added to the screen as
    // well. The colour is set to opaque white, not to its earlier value.
    graphics.SetDrawMode(previousMode);
    graphics.SetColor(Ovek::kOpaqueWhite);
}

// Grows the picture around the pivot while it fades out. With zoomScale 3 and t = 0.5, s is 2 and
// alpha 128; a pivot at x = 100 gives the offset 100 - 200 = -100, so that point lands on -100 + 2
// * 100 = 100 and stays put.
void TransitionLevel::DrawZoom(Fendle::Graphics& graphics, float t)
{
    const float s = t * (zoomScale - 1.0f) + 1.0f;
    snapshotNode->setColor(Ovek::Color(255, 255, 255, 255 - AlphaOf(t)));
    Ovek::SGxNodePtr scaled(new Ovek::SGx2dScreenScale(TVector2<float>(s, s), snapshotNode.get()));
    Ovek::SGxNodePtr turned(new Ovek::SGx2dScreenOri(TVector2<float>(1.0f, 0.0f), scaled.get()));
    Ovek::SGxNodePtr placed(
        new Ovek::SGxPosition(Vector3(zoomPivotX - zoomPivotX * s, zoomPivotY - zoomPivotY * s, 0), turned.get()));
    drawScene(graphics, placed.get());
}
