// Jigsaw pieces: snapping, joined sets, turning and the self-assembly of a skipped puzzle.
#include "KindsTestSupport.h"

#include "GameObjects/JigsawPuzzle_Obj.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using objtest::BoxVisual;
using objtest::KindLevel;

using PiecePtr = boost::intrusive_ptr<JigsawPuzzle_Obj>;

// A puzzle of three pieces in a row, 50 pixels apart: a, b, c; a is the anchor that flies to
// (200, 200) when the puzzle is skipped.
struct Puzzle {
    // Puts the puzzle data on the level before the pieces are read, then gives each piece its box
    // by hand: the pieces have no Collision, so Add makes no visual for them. A letter in
    // staticPiece makes that piece start fixed.
    explicit Puzzle(KindLevel& level, bool rotation = false, const char* staticPiece = "")
    {
        level.jigsaw = new JigsawPuzzleInfo();
        level.jigsaw->pieceCount = 3;
        level.jigsaw->delta = 20;
        level.jigsaw->speed = 100;
        // The anchor's name includes the level's name, so a level must have its final name before
        // its Puzzle is built.
        level.jigsaw->auto_solve_obj_name = level.name + ".a";
        level.jigsaw->auto_solve_obj_pos = Vector3(200, 200, 0);
        level.jigsaw->rect = Fendle::TRect<int>(0, 0, 1024, 768);
        level.jigsaw->rotation = rotation;
        // Each link is written from both ends with opposite offsets: b is 50 to the right of a, so
        // a is -50 from b.
        const char* const xml[] = {
            R"(<GameObject name="a"><Neighboor name="b" point="50 0"/></GameObject>)",
            R"(<GameObject name="b"><Neighboor name="a" point="-50 0"/><Neighboor name="c" point="50 0"/></GameObject>)",
            R"(<GameObject name="c"><Neighboor name="b" point="-50 0"/></GameObject>)",
        };
        // Neighbours start 300 apart, far beyond the delta of 20, so no two pieces fit until a
        // test moves them.
        const Vector3 places[] = {Vector3(100, 400, 0.5f), Vector3(400, 400, 0.5f), Vector3(700, 400, 0.5f)};
        for (int i = 0; i < 3; ++i) {
            std::string text = xml[i];
            // For "c" the match comes at i = 2, and the static attribute goes in front of that
            // piece's name.
            if (std::string(staticPiece) == std::string(1, char('a' + i)))
                text.insert(text.find("name="), "static=\"true\" ");
            pieces[i] = level.Add<JigsawPuzzle_Obj>(text);
            pieces[i]->AttachVisual(new BoxVisual(places[i], 40, 40));
        }
    }
    // Ticks until every piece is static or ten seconds have passed.
    void Solve(KindLevel& level)
    {
        for (int i = 0; i < 400 && !AllStatic(); ++i)
            level.Tick(0.025f);
    }
    bool AllStatic() const
    {
        return pieces[0]->IsStatic() && pieces[1]->IsStatic() && pieces[2]->IsStatic();
    }
    PiecePtr pieces[3];
};

TEST(JigsawPuzzleTest, APieceDroppedWithinDeltaOfItsNeighbourSnapsAndTheyMoveTogether)
{
    // A piece 19 off on both axes is about 26.9 away in a straight line and still snaps, so delta
    // limits each axis by itself. Exactly 20 is already too far.
    for (const float off : {19.0f, 20.0f}) {
        KindLevel level;
        Puzzle puzzle(level);
        PiecePtr a = puzzle.pieces[0];
        PiecePtr b = puzzle.pieces[1];
        b->SetPos(Vector3(150 + off, 100 + off, 0.5f));
        a->SetPos(Vector3(100, 100, 0.5f));
        // A press and release without movement is enough to try the join. b's box begins no
        // further left than x 149, so this click reaches a alone.
        level.Click(100, 100);
        const bool snapped = off < 20.0f;
        EXPECT_EQ(a->Group().size(), snapped ? 1u : 0u) << "off by " << off;
        if (!snapped)
            continue;
        // The released piece moves to fit its neighbour: b stays at x 169 and a goes to 169 - 50 =
        // 119.
        EXPECT_EQ(a->GetPos().x, 100 + off);
        EXPECT_EQ(a->GetPos().y, 100 + off);
        EXPECT_FLOAT_EQ(a->GetPos().z, 0.01f) << "depth by the size of the joined set";
        // Dragging a by (10, 20) takes b along from (169, 119) to (179, 139).
        level.Drag(TVector2<float>(119, 119), TVector2<float>(129, 139));
        EXPECT_EQ(b->GetPos().x, 179.0f);
        EXPECT_EQ(b->GetPos().y, 139.0f);
        EXPECT_EQ(level.jigsawDone, 0);
    }
}

TEST(JigsawPuzzleTest, JoiningAStaticPieceMakesTheSetStaticAndTheLastJoinCompletesThePuzzle)
{
    KindLevel level;
    Puzzle puzzle(level, false, "c");
    PiecePtr b = puzzle.pieces[1];
    PiecePtr c = puzzle.pieces[2];
    // c is fixed at x 700, so b belongs at 650; 5 off is within delta and the click pulls it in.
    b->SetPos(Vector3(655, 400, 0.5f));
    level.Click(655, 400);
    EXPECT_TRUE(b->IsStatic());
    level.Drag(TVector2<float>(650, 400), TVector2<float>(600, 300));
    EXPECT_EQ(b->GetPos().x, 650.0f) << "a static piece is not dragged";

    PiecePtr a = puzzle.pieces[0];
    // With b at (650, 400), a belongs at (600, 400) and is 5 off on each axis.
    a->SetPos(Vector3(605, 395, 0.5f));
    level.Click(605, 395);
    EXPECT_EQ(a->Group().size(), 2u);
    EXPECT_EQ(c->Group().size(), 2u) << "every piece of the set lists every other";
    EXPECT_EQ(level.jigsawDone, 1);
}

TEST(JigsawPuzzleTest, AClickTurnsARotationPiecePiecesOfOneTurnSnap)
{
    KindLevel level;
    Puzzle puzzle(level, true);
    PiecePtr a = puzzle.pieces[0];
    level.Click(100, 400);
    EXPECT_TRUE(a->IsRotating());
    // The quarter turn needs more than 0.1 and at most 0.2 seconds, so the two ticks see it under
    // way and then ended.
    level.Tick(0.1f);
    EXPECT_TRUE(a->IsRotating());
    level.Tick(0.1f);
    EXPECT_FALSE(a->IsRotating());
    EXPECT_FLOAT_EQ(a->getAngle(), 90.0f);
    EXPECT_TRUE(a->Group().empty()) << "a turning click never snaps";

    PiecePtr b = puzzle.pieces[1];
    b->setAngle(93.0f);
    b->SetPos(Vector3(105, 455, 0.5f));  // turned a quarter: b lies below a
    // A drag is used because a click would turn a again. With a at (102, 402), the offset (50, 0)
    // turned a quarter is (0, 50), so b belongs at (102, 452) and is 3 off on each axis.
    level.Drag(TVector2<float>(100, 400), TVector2<float>(102, 402));
    EXPECT_EQ(a->Group().size(), 1u) << "93 and 90 degrees count as one turn";
}

TEST(JigsawPuzzleTest, SkippingAssemblesThePuzzleAndEachPuzzleCountsItsOwnArrivals)
{
    KindLevel hall;
    Puzzle first(hall);
    KindLevel cellar;
    cellar.name = "cellar";
    Puzzle second(cellar);
    second.pieces[2]->SetPos(Vector3(250, 1000, 0.5f));  // far away: arrives last
    Ovek::GenerateEvent(GameEvent_SkipPoint{"hall", 0.0f});
    Ovek::GenerateEvent(GameEvent_SkipPoint{"cellar", 0.0f});
    EXPECT_TRUE(hall.autoCollect);
    EXPECT_TRUE(cellar.autoCollect);
    for (int i = 0; i < 800 && !(first.AllStatic() && second.AllStatic()); ++i) {
        hall.Tick(0.025f);
        cellar.Tick(0.025f);
        // The cellar's c starts 800 pixels below its place at (300, 200), so the hall's pieces
        // arrive while the cellar is unfinished and would show here if they were counted for it.
        if (!second.AllStatic()) {
            EXPECT_EQ(cellar.jigsawDone, 0) << "arrivals of another puzzle never complete this one";
        }
    }
    ASSERT_TRUE(first.AllStatic());
    ASSERT_TRUE(second.AllStatic());
    EXPECT_EQ(hall.jigsawDone, 1);
    EXPECT_EQ(cellar.jigsawDone, 1);
    EXPECT_FALSE(hall.autoCollect);
    // The anchor lands on auto_solve_obj_pos, and the others follow at their offsets: 200 + 50 for
    // b, 250 + 50 for c.
    EXPECT_EQ(first.pieces[0]->GetPos().x, 200.0f);
    EXPECT_EQ(first.pieces[1]->GetPos().x, 250.0f);
    EXPECT_EQ(first.pieces[2]->GetPos().x, 300.0f);
    EXPECT_EQ(first.pieces[2]->GetPos().y, 200.0f);
}

TEST(JigsawPuzzleTest, ALevelSavedWhileAssemblingResumesAndJoinsAreKept)
{
    std::vector<ObjectState> saved(3);
    {
        // This level ends with its block, so the second one has only the saved states to go by.
        KindLevel level;
        Puzzle puzzle(level);
        puzzle.pieces[1]->SetPos(Vector3(155, 405, 0.5f));
        level.Click(155, 405);  // b joins a
        ASSERT_EQ(puzzle.pieces[1]->Group().size(), 1u);
        Ovek::GenerateEvent(GameEvent_SkipPoint{"hall", 0.0f});
        level.Tick(0.5f);
        for (int i = 0; i < 3; ++i)
            puzzle.pieces[i]->SaveState(saved[size_t(i)]);
    }
    EXPECT_FALSE(saved[0].isStatic) << "self-solving: the static flag is not saved";
    ASSERT_EQ(saved[0].JigsawPuzzleObjs.size(), 1u);
    EXPECT_TRUE(saved[0].Neighboors[0].connected);

    KindLevel level;
    Puzzle puzzle(level);
    // No skip event reaches this level. The flag is raised before the pieces are restored, so they
    // find an assembly already in progress.
    level.autoCollect = true;
    for (int i = 0; i < 3; ++i)
        puzzle.pieces[i]->RestoreState(saved[size_t(i)]);
    EXPECT_EQ(puzzle.pieces[1]->Group().size(), 1u);
    EXPECT_EQ(puzzle.pieces[0]->GetPos().x, saved[0].x);
    puzzle.Solve(level);
    EXPECT_TRUE(puzzle.AllStatic());
    EXPECT_EQ(level.jigsawDone, 1);
    EXPECT_FALSE(level.autoCollect);
}

} // namespace
