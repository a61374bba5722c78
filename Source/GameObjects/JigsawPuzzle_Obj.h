// JigsawPuzzle_Obj: one piece of a jigsaw puzzle level: dragged inside the puzzle area, it
// snaps to its neighbours, turns in a rotation puzzle and flies home when the puzzle is
// skipped.
#pragma once

#include "GameObjects/GameObject.h"
#include "GameObjects/JigsawPuzzleInfo.h"

class JigsawPuzzle_Obj : public GameObject, public Ovek::Subscriber<GameEvent_SkipPoint> {
public:
    // Angles closer than this (degrees) count as equal.
    static constexpr float kAngleTolerance = 5.0f;
    // Degrees per second of a turn.
    static constexpr float kTurnSpeed = 450.0f;
    // How far ahead of the mouse a drag looks for the edge of the puzzle area.
    static constexpr float kLookAhead = 90.0f;

    explicit JigsawPuzzle_Obj(int32_t kind = kJigsawPuzzleObj);
    ~JigsawPuzzle_Obj() override;

    bool HitTest(TVector2<float> point) const override;
    bool LoadChild(VFS::IOArchive& ar, const GameObjectLoadContext& context) override;
    void AttachVisual(Object_Container* visual) override;
    void SetupInLevel(GameObjectOwner* level) override;
    void Update(float dt) override;
    void SaveState(ObjectState& record) override;
    void RestoreState(const ObjectState& record) override;
    void LoadAttributes(VFS::IOArchive& ar, const StringTable* strings) override;

    bool OnClick(GameObj_SelectionManager& manager, int32_t button) override;
    void DragTo(const SelectionState& state, TVector2<float> delta) override;
    int32_t GetMouseKind() const override { return kDragInPlace; }

    using GameObject::OnEvent;
    void OnEvent(GameEvent_SkipPoint& record) override;

    bool IsStatic() const { return mStatic; }
    bool IsFlying() const { return mFlying; }
    bool IsSolving() const { return mSolving; }
    bool IsRotating() const { return mRotating; }
    const tesk::vector<NeighbourRecord>& Neighbours() const { return mNeighbours; }
    const tesk::vector<JigsawPuzzle_Obj*>& Group() const { return mGroup; }

private:

    bool IsRotationPuzzle() const { return mPuzzle && mPuzzle->rotation; }
    Ovek::SGxNode* SpriteNode();
    bool HasSpriteNode() const;
    JigsawPuzzle_Obj* FindPiece(const nstd::string& name) const;
    void MoveBy(float dx, float dy);
    void MoveWithGroup(float dx, float dy);
    bool TrySnap();
    void JoinSet(JigsawPuzzle_Obj& other);
    // True when the puzzle is complete (and then the arrival count starts again).
    bool PuzzleComplete();
    void CompletePuzzle();
    void StartTurn(float step);
    void StartSelfAssembly();
    void SendHome(const Vector3& target);
    void SendNeighboursHome();
    void Arrive();

    tesk::vector<NeighbourRecord> mNeighbours;
    bool mStatic = false;
    bool mFlying = false;
    bool mSolving = false;
    Vector3 mTarget;
    Vector3 mDirection;
    // Plain references: the pieces live as long as their level.
    tesk::vector<JigsawPuzzle_Obj*> mGroup;
    Ovek::SGxNodePtr mSprite;
    Vector3 mPivot;
    Vector3 mTurnStart;
    bool mRotating = false;
    float mTargetAngle = 0.0f;
    float mJigsawAngle = 0.0f;
    JigsawPuzzleInfoPtr mPuzzle;
};
