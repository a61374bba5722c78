// TransitionLevel: the animated passage from one level of a location to another: a
// picture of the level left, then a slide, a zoom-and-fade or a rippling grid under a
// white flash drawn over the level entered.
#pragma once

#include <memory>

#include "Events/GameEventRecords.h"
#include "Events/Screen.h"
#include "GameObjects/ObjectSoundPlayer.h"
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxWidgetBase.h"
#include "tesk/core/TPoint.h"
#include "tesk/render/Render.h"

class Level_Board;
class LocationBoard;
namespace tesk::mem {
struct SharedHandle;
}

namespace Ovek {
class SGxColor;
class SGxPosition;
class SGx2dScreenScale;
}

class TransitionLevel : public Ovek::SGxWidgetBase {
public:
    // The picture of the level left is drawn once into an image of this size.
    static constexpr int kSnapshotSize = 512;
    // Grid of the ripple: columns x rows.
    static constexpr int kRippleColumns = 16, kRippleRows = 20;
    static constexpr int kRippleBColumns = 24, kRippleBRows = 18;

    TransitionLevel();
    ~TransitionLevel() override;
    TransitionLevel(const TransitionLevel&) = delete;
    TransitionLevel& operator=(const TransitionLevel&) = delete;

    // ---- Between two levels of the owner ----
    void SetOwner(LocationBoard* board) { owner = board; }
    // A picture of the level left, and the step sound of the level entered.
    void Start(Level_Board* source, const GameEvent_JumpLevel& jump);
    // Every frame, in seconds: the clock, the cross-fade of the handed-over sounds; at the
    // end the handed-over sounds are released, the level left drops its dead objects and
    // the owner saves the game.
    bool Update(float dt);
    // After the owner's children: the effect over the level entered.
    void Draw(Fendle::Graphics& graphics);
    // The looped object sounds handed from the level left to the level entered.
    tesk::vector<ObjectSound>& HandedSounds() { return handedSounds; }
    Level_Board* GetSource() const { return source; }
    Level_Board* GetTarget() const { return target; }

    // Takes the jump's look: running, side, duration ("TransitionLevelTime" for a negative
    // effect_time), pivot, ripple choice and centre. Drops the previous picture.
    void Begin(const GameEvent_JumpLevel& jump);
    // Draws the scene of the level left into the off-screen picture and builds what the
    // effects draw from it. Without a render nothing happens; a failed off-screen frame
    // stops the transition (false).
    bool TakeSnapshot(tesk::Render* render, Ovek::SGxNode* sourceScene);
    // Advances the clock; true in the update at which elapsed reaches duration (the caller
    // then ends the transition with Stop after its own end-of-transition steps).
    bool Advance(float dt);
    // Draws the effect over the level entered, whose scene is given for the slide.
    void DrawEffect(Fendle::Graphics& graphics, Ovek::SGxNode* targetScene);
    // Ends at once; drops the picture and the mesh.
    void Stop();

    bool IsRunning() const { return running; }
    // Whether the last draw put the location's light over a slide between two dark levels.
    bool DrewLight() const { return drewLight; }
    bool HasSnapshot() const { return snapshotNode != nullptr; }
    float GetProgress() const { return duration > 0.0f ? elapsed / duration : 1.0f; }
    float GetElapsed() const { return elapsed; }
    float GetDuration() const { return duration; }
    int GetSide() const { return side; }
    const tesk::Grid2dMesh* GetMesh() const { return mesh.get(); }

    // The smooth step of a slide: 3t^2 - 2t^3.
    static float SlideEase(float t) { return (1.5f - t) * 2.0f * t * t; }
    // Where the picture of the level left (source) and the level entered (target) stand
    // at progress t for a slide side 1 to 4; (0, 0) for any other side.
    static void SlideOffsets(int side, float t, Fendle::TPoint<int>& source, Fendle::TPoint<int>& target);
    // The ripple of the grid at time u: inner vertices move along the rings around the
    // centre, every vertex's grey level pulses; modifyType 1 is the "ModifyB" variant.
    static void RippleMesh(tesk::Grid2dMesh& mesh, float u, Fendle::TPoint<int> centre, int modifyType);

private:
    void DrawSlide(Fendle::Graphics& graphics, Ovek::SGxNode* targetScene, float t);
    void DrawRipple(Fendle::Graphics& graphics, float t);
    void DrawZoom(Fendle::Graphics& graphics, float t);
    void DropSnapshot();
    // Both levels have an orb mode (dark levels).
    bool BothDark() const;
    // Between two dark levels: their lens images are rebuilt on every draw (on) or no more.
    void SetLensRebuild(bool on);

    void PlayJumpSound();
    void ReleaseJumpSound(bool stop);

    tesk::vector<ObjectSound> handedSounds;
    tesk::mem::SharedHandle* jumpSound = nullptr;  // weak
    float zoomPivotX = 0.0f, zoomPivotY = 0.0f;
    float zoomScale = 1.0f;
    boost::intrusive_ptr<Ovek::SGxColor> snapshotNode;
    std::shared_ptr<tesk::Grid2dMesh> mesh;
    boost::intrusive_ptr<Fendle::MemoryImage> snapshotImage;
    float snapshotScaleX = 1.0f, snapshotScaleY = 1.0f;
    bool screenWithAdd = false;
    Fendle::TPoint<int> effectCentre;
    int modifyType = 0;
    Level_Board* target = nullptr;
    Level_Board* source = nullptr;
    LocationBoard* owner = nullptr;
    bool running = false;
    float elapsed = 0.0f;
    float duration = 0.0f;
    int side = 0;
    bool drewLight = false;
};
