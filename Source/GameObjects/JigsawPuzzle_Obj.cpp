// Jigsaw pieces: dragging inside the puzzle area, snapping to neighbours, joined sets,
// quarter turns and the self-assembly of a skipped puzzle.
#include "GameObjects/JigsawPuzzle_Obj.h"

#include "GameObjects/GameObj_SelectionManager.h"
#include "Events/GameNames.h"
#include "Events/QualifyName.h"
#include "tesk/core/Generator.h"
#include "tesk/core/VfsSerialize.h"

#include <algorithm>
#include <cmath>

namespace {

// Moves, turns and joins jigsaw pieces that share one JigsawPuzzleInfo. In play, DragTo moves a
// piece with its group, and OnClick then turns it or lets TrySnap align it with a neighbour and
// JoinSet merge the groups. For a skipped puzzle, OnEvent sends the anchor piece home; Update
// flies it there, and Arrive sends its neighbours after it, so the assembly spreads from piece to
// piece. Both ways end in PuzzleComplete and CompletePuzzle. The shared info must be set by
// SetupInLevel before any of this works, and mGroup must not contain the piece itself.
constexpr float kRadiansPerDegree = 0.017453292f;

// Compares the magnitude, so -360 counts as a full turn as well.
bool NearFullTurn(float angle)
{
    return std::fabs(std::fabs(angle) - 360.0f) < JigsawPuzzle_Obj::kAngleTolerance;
}

bool InRect(const Fendle::TRect<int>& rect, float x, float y)
{
    // The left and top edges belong to the area, the right and bottom ones do not: with mX 100 and
    // mWidth 50, x = 100 is inside and x = 150 is outside.
    return x >= static_cast<float>(rect.mX) && y >= static_cast<float>(rect.mY) &&
           x < static_cast<float>(rect.mX + rect.mWidth) && y < static_cast<float>(rect.mY + rect.mHeight);
}

// The point turned by t radians about the pivot (depth unchanged).
Vector3 TurnAbout(const Vector3& point, const Vector3& pivot, float t)
{
    // A quarter turn takes an offset of (1, 0) from the pivot to (0, 1), the same sense TrySnap
    // uses for neighbour offsets.
    const float dx = point.x - pivot.x;
    const float dy = point.y - pivot.y;
    return Vector3(std::cos(t) * dx + pivot.x - std::sin(t) * dy, std::sin(t) * dx + pivot.y + std::cos(t) * dy,
                   point.z);
}

Vector3 UnitTowards(const Vector3& from, const Vector3& to)
{
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Equal points have no direction; the zero vector avoids a division by zero.
    if (length <= 0.0f)
        return Vector3(0.0f, 0.0f, 0.0f);
    return Vector3(dx / length, dy / length, 0.0f);
}

} // namespace

JigsawPuzzle_Obj::JigsawPuzzle_Obj(int32_t kind) : GameObject(kind)
{
}

JigsawPuzzle_Obj::~JigsawPuzzle_Obj()
{
    // The generator must not be left with a subscriber that no longer exists.
    static_cast<Ovek::Subscriber<GameEvent_SkipPoint>*>(this)->UnsubscribeAll();
}

void JigsawPuzzle_Obj::LoadAttributes(VFS::IOArchive& ar, const StringTable* strings)
{
    GameObject::LoadAttributes(ar, strings);
    VFS::TryReadBoolAttr(ar, "static", mStatic);
    float angle = 0.0f;
    // An infinite or NaN angle would spread into every position computed from it, so it counts as
    // upright.
    if (!VFS::TryReadFloatAttr(ar, "jigsaw_angle", angle) || !std::isfinite(angle))
        angle = 0.0f;
    mJigsawAngle = angle;
    mAngle = angle;
}

bool JigsawPuzzle_Obj::LoadChild(VFS::IOArchive& ar, const GameObjectLoadContext& context)
{
    // The tag's spelling is part of the content format and has to stay as it is.
    if (!ar.isTag("Neighboor"))
        return GameObject::LoadChild(ar, context);
    NeighbourRecord record;
    // The offset from this piece to the neighbour while both are upright.
    VFS::TryReadPointAttr(ar, "point", record.point);
    VFS::ReadNameAttr(ar, "name", game_names::kObject, record.id);
    QualifyName(record.id, context.levelPrefix);
    mNeighbours.push_back(record);
    return true;
}

void JigsawPuzzle_Obj::AttachVisual(Object_Container* visual)
{
    // Taken before the base call, so that nothing the base does to the flag can affect the choice
    // below.
    const bool first = !mTransformTaken;
    GameObject::AttachVisual(visual);
    // The cached sprite belongs to the previous visual; SpriteNode fetches the new one when it is
    // next needed.
    mSprite.reset();
    // The piece starts turned; a transform taken from a saved game keeps its own angle.
    if (first && IsRotationPuzzle())
        setAngle(mJigsawAngle);
}

void JigsawPuzzle_Obj::SetupInLevel(GameObjectOwner* level)
{
    GameObject::SetupInLevel(level);
    mPuzzle = level != nullptr ? level->GetJigsawPuzzleInfo() : nullptr;
    // Only the anchor piece listens for the skip, so one event starts one assembly.
    if (mPuzzle && mPuzzle->auto_solve_obj_name == mSettings.name)
        Ovek::Generator<GameEvent_SkipPoint>::Instance().Subscribe(this, 0);
}

Ovek::SGxNode* JigsawPuzzle_Obj::SpriteNode()
{
    if (!mSprite && mVisual)
        mSprite = mVisual->GetSpriteNode();
    return mSprite.get();
}

bool JigsawPuzzle_Obj::HasSpriteNode() const
{
    return mSprite || (mVisual && mVisual->GetSpriteNode());
}

// Null when there is no level or manager, or when the name belongs to an object that is not a
// jigsaw piece, so callers have to check.
JigsawPuzzle_Obj* JigsawPuzzle_Obj::FindPiece(const nstd::string& name) const
{
    GameObj_SelectionManager* manager = mLevel != nullptr ? mLevel->GetSelectionManager() : nullptr;
    return manager != nullptr ? dynamic_cast<JigsawPuzzle_Obj*>(manager->FindObject(name)) : nullptr;
}

bool JigsawPuzzle_Obj::HitTest(TVector2<float> point) const
{
    if (mCollision || !mVisual)
        return GameObject::HitTest(point);
    if (!HasSpriteNode())
        return mVisual->HitTest(point.x, point.y);
    // The point turned back by the piece's angle about the visual's position.
    const Vector3 c = mVisual->GetPosition();
    // Turning the point back by the negative angle lets the visual be tested as if it were
    // upright.
    const float t = -mAngle * kRadiansPerDegree;
    const float dx = point.x - c.x;
    const float dy = point.y - c.y;
    return mVisual->HitTest(std::cos(t) * dx + c.x - std::sin(t) * dy, c.y + std::sin(t) * dx + std::cos(t) * dy);
}

void JigsawPuzzle_Obj::MoveBy(float dx, float dy)
{
    const Vector3 p = GetPos();
    SetPos(Vector3(p.x + dx, p.y + dy, p.z));
}

void JigsawPuzzle_Obj::MoveWithGroup(float dx, float dy)
{
    MoveBy(dx, dy);
    // The group leaves out the piece itself, which is why it is moved separately above and nothing
    // moves twice.
    for (JigsawPuzzle_Obj* piece : mGroup)
        piece->MoveBy(dx, dy);
}

void JigsawPuzzle_Obj::DragTo(const SelectionState& state, TVector2<float> delta)
{
    if (!mPuzzle)
        return;
    // Noted before the static check below, so that dragging a static piece also keeps the release
    // from counting as a turning click.
    if (IsRotationPuzzle() && (delta.x != 0.0f || delta.y != 0.0f))
        mPuzzle->moved = true;
    if (mStatic || mRotating)
        return;
    const float mx = state.mouseX;
    const float my = state.mouseY;
    // Looks a little further along the movement than the pointer will get, so the piece stops
    // short of the edge.
    const float aheadX = mx + delta.x + (delta.x < 0.0f ? -kLookAhead : kLookAhead);
    const float aheadY = my + delta.y + (delta.y < 0.0f ? -kLookAhead : kLookAhead);
    if (InRect(mPuzzle->rect, aheadX, aheadY)) {
        MoveWithGroup(delta.x, delta.y);
        return;
    }
    // Between that margin and the edge the piece stands still, but the drag goes on while the
    // pointer is over it.
    if (InRect(mPuzzle->rect, mx + delta.x, my + delta.y) && HitTest(TVector2<float>(mx, my)))
        return;
    // Out of the area: the drag ends and the release clicks nothing.
    if (GameObj_SelectionManager* manager = mLevel != nullptr ? mLevel->GetSelectionManager() : nullptr)
        manager->ResetState();
}

bool JigsawPuzzle_Obj::OnClick(GameObj_SelectionManager& manager, int32_t button)
{
    // Holds a reference for the whole call, since the handlers run below could drop the last other
    // one.
    GameObjectPtr keep(this);
    const bool result = GameObject::OnClick(manager, button);
    if (button != 0 || !mPuzzle)
        return result;
    if (IsRotationPuzzle()) {
        // A release without movement is a turn, one after a drag is an attempt to snap. The mark
        // is cleared either way, ready for the next press.
        const bool turn = !mPuzzle->moved && !mStatic;
        mPuzzle->moved = false;
        if (turn) {
            StartTurn(90.0f);
            return result;
        }
    }
    if (result && !PuzzleComplete()) {
        if (!TrySnap()) {
            // A copy, because JoinSet adds to mGroup when a member snaps.
            const tesk::vector<JigsawPuzzle_Obj*> group = mGroup;
            for (JigsawPuzzle_Obj* piece : group) {
                if (piece->TrySnap())
                    break;
            }
        }
    }
    if (PuzzleComplete())
        CompletePuzzle();
    return result;
}

bool JigsawPuzzle_Obj::TrySnap()
{
    bool snapped = false;
    for (size_t i = 0; i < mNeighbours.size(); ++i) {
        if (mNeighbours[i].connected)
            continue;
        JigsawPuzzle_Obj* other = FindPiece(mNeighbours[i].id);
        if (other == nullptr || other == this)
            continue;
        // Pieces fit only at the same angle.
        if (HasSpriteNode() && other->HasSpriteNode() && std::fabs(mAngle - other->mAngle) >= kAngleTolerance)
            continue;
        if (!HasSpriteNode())
            return false;
        mSprite.reset();
        SpriteNode();
        // Where the neighbour lies, turned with the piece by quarter turns.
        const float x = static_cast<float>(mNeighbours[i].point.x);
        const float y = static_cast<float>(mNeighbours[i].point.y);
        float ox = x;
        float oy = y;
        // At 90 degrees an offset of (50, 0) becomes (0, 50).
        if (std::fabs(mAngle - 90.0f) < kAngleTolerance) {
            ox = -y;
            oy = x;
        } else if (std::fabs(mAngle - 180.0f) < kAngleTolerance) {
            ox = -x;
            oy = -y;
        } else if (std::fabs(mAngle - 270.0f) < kAngleTolerance) {
            ox = y;
            oy = -x;
        }
        const Vector3 p = GetPos();
        const Vector3 n = other->GetPos();
        // How far the expected place of the neighbour is from its real one. With this piece at
        // (100, 100), offset (50, 0) and the neighbour at (157, 96), the error is (-7, 4); a delta
        // of 10 accepts it, and moving by (7, -4) closes the gap.
        const float ex = p.x + ox - n.x;
        const float ey = p.y + oy - n.y;
        const float delta = static_cast<float>(mPuzzle->delta);
        if (!(delta > std::fabs(ex) && delta > std::fabs(ey)))
            continue;
        if (mFlying)
            MoveBy(-ex, -ey);
        else
            MoveWithGroup(-ex, -ey);
        mNeighbours[i].connected = true;
        // The neighbour's own record is marked too, so it does not try to join the same pair
        // again.
        for (NeighbourRecord& back : other->mNeighbours) {
            if (back.id == mSettings.name)
                back.connected = true;
        }
        JoinSet(*other);
        snapped = true;
    }
    return snapped;
}

void JigsawPuzzle_Obj::JoinSet(JigsawPuzzle_Obj& other)
{
    // Every piece of the joined set lists every other one; one static piece makes the
    // whole set static.
    tesk::vector<JigsawPuzzle_Obj*> set;
    auto add = [&set](JigsawPuzzle_Obj* piece) {
        if (std::find(set.begin(), set.end(), piece) == set.end())
            set.push_back(piece);
    };
    add(this);
    for (JigsawPuzzle_Obj* piece : mGroup)
        add(piece);
    add(&other);
    for (JigsawPuzzle_Obj* piece : other.mGroup)
        add(piece);
    const bool anyStatic = std::any_of(set.begin(), set.end(), [](JigsawPuzzle_Obj* piece) { return piece->mStatic; });
    // Adds only the missing members, so merging sets that already overlap creates no duplicates.
    for (JigsawPuzzle_Obj* piece : set) {
        for (JigsawPuzzle_Obj* member : set) {
            if (member != piece && std::find(piece->mGroup.begin(), piece->mGroup.end(), member) == piece->mGroup.end())
                piece->mGroup.push_back(member);
        }
        if (anyStatic)
            piece->mStatic = true;
    }
    // Larger joined sets lie further back.
    for (JigsawPuzzle_Obj* piece : {this, &other}) {
        Vector3 p = piece->GetPos();
        // A set of three has two others in mGroup, which gives the anchor depth plus 0.02.
        p.z = mPuzzle->auto_solve_obj_pos.z + 0.01f * static_cast<float>(piece->mGroup.size());
        piece->SetPos(p);
    }
}

bool JigsawPuzzle_Obj::PuzzleComplete()
{
    if (!mPuzzle)
        return false;
    // The group lacks the piece itself, so four pieces are complete at a group size of three. The
    // second test serves the self-assembly, where pieces arrive without being joined.
    const bool complete = static_cast<int32_t>(mGroup.size()) == mPuzzle->pieceCount - 1 ||
                          mPuzzle->arrived == mPuzzle->pieceCount;
    // Asking has a side effect: the arrival count starts over, so completion by arrivals is
    // answered true once.
    if (complete)
        mPuzzle->arrived = 0;
    return complete;
}

void JigsawPuzzle_Obj::CompletePuzzle()
{
    if (mLevel == nullptr)
        return;
    // Cleared first, so the level's completion handling already finds the assembly over.
    mLevel->SetAutoCollectInProgress(false);
    mLevel->RunJigsawPuzzleDone();
}

void JigsawPuzzle_Obj::StartTurn(float step)
{
    // A click during a turn is ignored; otherwise the target would be computed from a half-turned
    // angle.
    if (mRotating)
        return;
    for (JigsawPuzzle_Obj* piece : mGroup) {
        piece->mSprite.reset();
        piece->SpriteNode();
    }
    mSprite.reset();
    if (SpriteNode() == nullptr)
        return;
    float angle = mAngle;
    // Starting again from 0 makes the next target 90 and not 450.
    if (NearFullTurn(angle))
        angle = 0.0f;
    mTargetAngle = angle + step;
    mRotating = true;
    // The clicked piece is the pivot, so it turns on the spot while the rest of its group swings
    // around it.
    mPivot = GetPos();
    mTurnStart = mPivot;
    for (JigsawPuzzle_Obj* piece : mGroup) {
        if (!piece->HasSpriteNode())
            continue;
        piece->mTargetAngle = mTargetAngle;
        piece->mRotating = true;
        piece->mTurnStart = piece->GetPos();
        piece->mPivot = mPivot;
    }
}

void JigsawPuzzle_Obj::Update(float dt)
{
    GameObjectPtr keep(this);
    GameObject::Update(dt);
    if (IsRotationPuzzle() && mRotating && SpriteNode() != nullptr) {
        const float angle = mAngle + kTurnSpeed * dt;
        setAngle(angle);
        // Moves by this frame's share of the turn only, from wherever the last frame left the
        // piece.
        SetPos(TurnAbout(GetPos(), mPivot, kTurnSpeed * dt * kRadiansPerDegree));
        if (mTargetAngle <= angle) {
            if (NearFullTurn(mTargetAngle))
                mTargetAngle = 0.0f;
            setAngle(mTargetAngle);
            mRotating = false;
            // For a click's quarter turn, the end position is computed afresh from the start, so
            // overshoot and rounding of the single frames do not build up.
            SetPos(TurnAbout(mTurnStart, mPivot, 90.0f * kRadiansPerDegree));
            // A piece that had to turn upright during self-assembly begins its flight now.
            if (mSolving)
                mFlying = true;
        }
    }
    if (!mFlying || !mPuzzle)
        return;
    const float speed = static_cast<float>(mPuzzle->speed);
    Vector3 p = GetPos();
    p.x += dt * speed * mDirection.x;
    p.y += dt * speed * mDirection.y;
    SetPos(p);
    const bool close = std::fabs(mTarget.x - p.x) < 2.0f && std::fabs(mTarget.y - p.y) < 2.0f;
    // Catches a frame that jumps over the target: at speed 600 and dt 0.02 a step is 12 units, far
    // more than the 2-unit window. A piece already at its target has no direction and is caught by
    // the first test.
    const bool passed = (mDirection.x > 0.0f && mTarget.x < p.x) || (mDirection.x < 0.0f && mTarget.x > p.x) ||
                        (mDirection.y > 0.0f && mTarget.y < p.y) || (mDirection.y < 0.0f && p.y < mTarget.y);
    if (close || passed)
        Arrive();
}

void JigsawPuzzle_Obj::Arrive()
{
    // A piece that is home can no longer be dragged.
    mStatic = true;
    mFlying = false;
    ++mPuzzle->arrived;
    // Flight ends near the target, so the exact position is set before the neighbours take theirs
    // from it.
    SetPos(mTarget);
    SendNeighboursHome();
    if (PuzzleComplete())
        CompletePuzzle();
}

void JigsawPuzzle_Obj::SendHome(const Vector3& target)
{
    // Also marks the piece as visited, so SendNeighboursHome does not send it a second time.
    mSolving = true;
    // Keeps the piece's own depth; only x and y come from the caller.
    mTarget = Vector3(target.x, target.y, GetPos().z);
    mDirection = UnitTowards(GetPos(), mTarget);
    // A turned piece first turns upright (only a rotation puzzle turns pieces).
    if (IsRotationPuzzle() && HasSpriteNode() && std::fabs(mAngle) > kAngleTolerance)
        StartTurn(360.0f - std::fabs(mAngle));
    else
        mFlying = true;
}

void JigsawPuzzle_Obj::StartSelfAssembly()
{
    if (!mPuzzle)
        return;
    JigsawPuzzle_Obj* anchor = FindPiece(mPuzzle->auto_solve_obj_name);
    if (anchor == nullptr)
        return;
    // Only the anchor is started here; the others follow as Arrive reaches their neighbours.
    anchor->SendHome(mPuzzle->auto_solve_obj_pos);
}

void JigsawPuzzle_Obj::SendNeighboursHome()
{
    for (const NeighbourRecord& record : mNeighbours) {
        JigsawPuzzle_Obj* piece = FindPiece(record.id);
        if (piece == nullptr || piece->mSolving)
            continue;
        Vector3 offset;
        // The neighbour's record says where this piece lies from it, so its home is this position
        // minus that offset. From (300, 200) with a recorded (-50, 0), the neighbour goes to (350,
        // 200).
        for (const NeighbourRecord& back : piece->mNeighbours) {
            if (back.id == mSettings.name) {
                offset = Vector3(static_cast<float>(back.point.x), static_cast<float>(back.point.y), 0.0f);
                break;
            }
        }
        const Vector3 here = GetPos();
        piece->SendHome(Vector3(here.x - offset.x, here.y - offset.y, 0.0f));
    }
}

void JigsawPuzzle_Obj::OnEvent(GameEvent_SkipPoint& record)
{
    // The event is heard for skips in other levels too; those are left alone.
    if (mLevel == nullptr || record.level_name != mLevel->GetLevelName())
        return;
    GameObjectPtr keep(this);
    mLevel->SetAutoCollectInProgress(true);
    StartSelfAssembly();
    // The skip is taken once; later events no longer reach this piece.
    static_cast<Ovek::Subscriber<GameEvent_SkipPoint>*>(this)->UnsubscribeAll();
}

void JigsawPuzzle_Obj::SaveState(ObjectState& record)
{
    GameObject::SaveState(record);
    if (mVisual)
        record.save_pos = true;
    for (const NeighbourRecord& neighbour : mNeighbours)
        record.Neighboors.push_back(neighbour);
    for (const JigsawPuzzle_Obj* piece : mGroup)
        record.JigsawPuzzleObjs.push_back(piece->GetName());
    // During self-assembly Arrive makes pieces static for its own ends, so that value is not
    // written to the record.
    const bool selfSolving = mLevel != nullptr && mLevel->IsAutoCollectInProgress();
    if (!selfSolving)
        record.isStatic = mStatic;
    // A turn in progress is saved as if finished, with its target angle, because RestoreState does
    // not resume turns.
    if (mRotating) {
        record.angle = NearFullTurn(mTargetAngle) ? 0.0f : mTargetAngle;
        if (mVisual) {
            const Vector3 turned = TurnAbout(mTurnStart, mPivot, 90.0f * kRadiansPerDegree);
            record.x = turned.x;
            record.y = turned.y;
            record.z = GetPos().z;
        }
    }
}

void JigsawPuzzle_Obj::RestoreState(const ObjectState& record)
{
    GameObjectPtr keep(this);
    GameObject::RestoreState(record);
    mNeighbours = record.Neighboors;
    mGroup.clear();
    // Groups are saved by name and looked up again here; a name the selection manager does not
    // find is left out.
    for (const nstd::string& name : record.JigsawPuzzleObjs) {
        JigsawPuzzle_Obj* piece = FindPiece(name);
        if (piece != nullptr && piece != this && std::find(mGroup.begin(), mGroup.end(), piece) == mGroup.end())
            mGroup.push_back(piece);
    }
    const bool selfSolving = mLevel != nullptr && mLevel->IsAutoCollectInProgress();
    // Still being marked as solving would make SendNeighboursHome skip this piece when the
    // assembly starts over.
    if (selfSolving)
        mSolving = false;
    else
        mStatic = record.isStatic;
    mRotating = false;
    if (selfSolving && mPuzzle) {
        mPuzzle->arrived = 0;
        StartSelfAssembly();
    }
}
