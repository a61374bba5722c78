// The sample game's torn map: the jigsaw popup of the shore, its corner pinned in place and
// the other pieces lying turned, solved by turning the pieces upright with clicks and dragging
// them together, which puts the display's skip and help away, and skipped so that it
// assembles itself, each ending the puzzle once; only the skip counts as skipped. A piece
// dragged beside its neighbour while it still lies turned does not join it.
#include "LevelTestSupport.h"

#include "GameObjects/JigsawPuzzle_Obj.h"
#include "SampleProgram.h"
#include "_ovek/SampleGameSupport.h"
#include "core/TestDataFiles.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/thread/MsTimer.h"

#include <gtest/gtest.h>

namespace {

using leveltest::Desc;
using leveltest::FinishedLevel;
using leveltest::TestLocation;

class Jumps : public Ovek::Subscriber<GameEvent_JumpLevel> {
public:
    Jumps() { Ovek::Generator<GameEvent_JumpLevel>::Instance().Subscribe(this, 0); }
    void OnEvent(GameEvent_JumpLevel& jump) override { seen.push_back(jump); }
    std::vector<GameEvent_JumpLevel> seen;
};

// The display's buttons that the level hides.
class HiddenButtons : public Ovek::Subscriber<GameEvent_HideGUIButton> {
public:
    HiddenButtons() { Ovek::Generator<GameEvent_HideGUIButton>::Instance().Subscribe(this, 0); }
    void OnEvent(GameEvent_HideGUIButton& event) override
    {
        if (event.hide)
            ids.push_back(event.id.str());
    }
    std::vector<std::string> ids;
};

// Where each piece lies once the map is whole, in the popup's coordinates.
const TVector2<float> kPlaces[] = {{120, 120}, {240, 120}, {360, 120}, {120, 240}, {240, 240}, {360, 240}};

class MapLevelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sampletest::SampleGameBuilt())
            GTEST_SKIP() << "the sample content is not built";
        ASSERT_TRUE(program.StartContent());
        resources = std::make_unique<Fendle::ResourceManager>();
        sampletest::LoadSampleManifest(*resources);
        location.folder = "locations\\shore\\";
        location.name = "shore";
        location.cursor = new Level_Cursor("shore");
        objtest::ErrorWatch watch;
        map = FinishedLevel(location, Desc("Map", true));
        map->BindBoardAnimas();
        for (const GameObjectPtr& object : map->Objects())
            object->CreateVisuals();
        EXPECT_TRUE(objtest::Errors().empty()) << objtest::Errors().front();
        for (int i = 0; i < 6; ++i) {
            pieces[i] = dynamic_cast<JigsawPuzzle_Obj*>(map->FindObject(nstd::string("Map.p") + char('1' + i)));
            ASSERT_NE(pieces[i], nullptr);
        }
    }
    void TearDown() override
    {
        if (!resources)
            return;
        map.reset();
        location.cursor.reset();
        resources.reset();
        // Back to the test data that the other level tests read.
        program.Stop();
        ASSERT_TRUE(vfstest::MountTestData());
    }
    // Presses on the piece, moves the mouse in steps of at most 10 pixels and releases; the
    // points are the popup's, the router takes them as the board has them.
    void DragPiece(int index, TVector2<float> to)
    {
        GameObj_SelectionManager& mouse = map->SelectionManager();
        const TVector2<float> offset = mouse.GetOriginOffset();
        auto board = [&offset](TVector2<float> p) { return TVector2<float>(p.x - offset.x, p.y - offset.y); };
        const Vector3 start = pieces[index]->GetPos();
        TVector2<float> at(start.x, start.y);
        mouse.MouseEnter();
        mouse.SetMousePos(board(at));
        mouse.MouseDown(board(at), 0);
        const int steps = 1 + int(std::max(std::fabs(to.x - at.x), std::fabs(to.y - at.y)) / 10.0f);
        const TVector2<float> from = at;
        for (int s = 1; s <= steps; ++s) {
            const TVector2<float> next(from.x + (to.x - from.x) * float(s) / float(steps),
                                       from.y + (to.y - from.y) * float(s) / float(steps));
            mouse.MouseMove(board(next), TVector2<float>(next.x - at.x, next.y - at.y));
            at = next;
        }
        mouse.MouseUp(board(at), 0);
    }
    // A click on the piece without moving the mouse, and the frames of its quarter turn.
    void TurnPiece(int index)
    {
        GameObj_SelectionManager& mouse = map->SelectionManager();
        const TVector2<float> offset = mouse.GetOriginOffset();
        const Vector3 at = pieces[index]->GetPos();
        const TVector2<float> board(at.x - offset.x, at.y - offset.y);
        mouse.MouseEnter();
        mouse.SetMousePos(board);
        mouse.MouseDown(board, 0);
        mouse.MouseUp(board, 0);
        for (int frame = 0; frame < 20 && pieces[index]->IsRotating(); ++frame)
            map->OnGameUpdate(0.025f);
        ASSERT_FALSE(pieces[index]->IsRotating());
    }
    bool AllStatic() const
    {
        for (JigsawPuzzle_Obj* piece : pieces) {
            if (!piece->IsStatic())
                return false;
        }
        return true;
    }

    sampletest::ScopedSampleProgram program;
    std::unique_ptr<Fendle::ResourceManager> resources;
    TestLocation location;
    Level_BoardPtr map;
    JigsawPuzzle_Obj* pieces[6] = {};
};

TEST_F(MapLevelTest, PiecesDraggedTogetherSnapAndTheWholeMapEndsThePuzzle)
{
    Jumps jumps;
    HiddenButtons hidden;
    location.current = map.get();  // the open popup is the location's current level: it turns pieces
    // The corner lies pinned in its place; the others lie turned, p6 upright.
    EXPECT_TRUE(pieces[0]->IsStatic());
    const float angles[] = {0, 270, 90, 180, 90, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pieces[i]->getAngle(), angles[i]) << "p" << i + 1;
    // Turned upright by a click (a quarter turn clockwise, from 270 to a whole turn), p2
    // dropped a few pixels off its place snaps onto the pinned corner and is pinned too.
    TurnPiece(1);
    EXPECT_EQ(pieces[1]->getAngle(), 0.0f);
    DragPiece(1, TVector2<float>(kPlaces[1].x + 7, kPlaces[1].y - 5));
    EXPECT_TRUE(pieces[1]->IsStatic()) << "joined to the pinned corner";
    // Still upside down, p4 dropped under the corner does not join it; turned twice, it does.
    DragPiece(3, TVector2<float>(kPlaces[3].x + 7, kPlaces[3].y - 5));
    EXPECT_TRUE(pieces[3]->Group().empty());
    EXPECT_FALSE(pieces[3]->IsStatic());
    // The others, each turned upright, then dropped a few pixels off their places (p4 moved
    // again: a press and release that does not move a piece turns it).
    for (int i : {3, 2, 4, 5}) {
        for (int turn = 0; turn < 4 && pieces[i]->getAngle() != 0.0f; ++turn)
            TurnPiece(i);
        DragPiece(i, TVector2<float>(kPlaces[i].x - 6, kPlaces[i].y + 4));
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pieces[i]->GetPos().x, kPlaces[i].x) << "p" << i + 1;
        EXPECT_EQ(pieces[i]->GetPos().y, kPlaces[i].y) << "p" << i + 1;
        EXPECT_EQ(pieces[i]->Group().size(), 5u) << "p" << i + 1;
    }
    ASSERT_EQ(jumps.seen.size(), 1u) << "JigsawPuzzleDone closes the popup";
    EXPECT_EQ(std::string(jumps.seen[0].level_name.c_str()), "Map");
    EXPECT_FALSE(jumps.seen[0].popup);
    EXPECT_EQ(hidden.ids, (std::vector<std::string>{"skip_puzzle", "help"})) << "nothing left to skip or help with";
    EXPECT_FALSE(map->Puzzle().skipped) << "solved by the player, not skipped";
}

TEST_F(MapLevelTest, SkippingAssemblesTheMapOnItsOwn)
{
    Jumps jumps;
    location.current = map.get();  // the open popup is the location's current level
    Ovek::GenerateEvent(GameEvent_SkipPoint{"Map", 0.0f});
    EXPECT_TRUE(map->Puzzle().autoCollecting);
    for (int frame = 0; frame < 400 && !AllStatic(); ++frame)
        map->OnGameUpdate(0.025f);
    ASSERT_TRUE(AllStatic());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pieces[i]->GetPos().x, kPlaces[i].x) << "p" << i + 1;
        EXPECT_EQ(pieces[i]->GetPos().y, kPlaces[i].y) << "p" << i + 1;
    }
    EXPECT_FALSE(map->Puzzle().autoCollecting);
    EXPECT_EQ(jumps.seen.size(), 1u);
    EXPECT_TRUE(map->Puzzle().skipped);
}

} // namespace
