// Hint points of game objects: the hint area, close-ups on the way, and the kinds made.
#include "ObjectTestSupport.h"

#include <gtest/gtest.h>

namespace {

using objtest::ReadObject;
using objtest::TestLevel;

// A close-up at the fixed place (100, 50), which makes the shift of a hint rectangle easy to
// check. Tests set open and opener directly, and done counts how often an object reported itself
// finished.
class TestCloseUp : public GameObjectCloseUp {
public:
    void ObjectDone(GameObject&) override { ++done; }
    int32_t GetLeft() const override { return 100; }
    int32_t GetTop() const override { return 50; }
    bool IsOpen() const override { return open; }
    const nstd::string& GetName() const override { return name; }
    GameObject* GetOpener() const override { return opener; }

    bool open = false;
    nstd::string name = "hall.drawer";
    GameObject* opener = nullptr;
    int done = 0;
};

// Builds an object with a 20 by 20 collision around the given point; inner is put after the
// collision as further child elements.
std::string At(int x, int y, const std::string& inner = "", const char* name = "cup")
{
    return "<GameObject name=\"" + std::string(name) + "\"><Collision><CollisionRect center=\"" + std::to_string(x) +
           " " + std::to_string(y) + "\" wh=\"20 20\"/></Collision>" + inner + "</GameObject>";
}

std::vector<std::string> Kinds(const tesk::vector<HintPointPtr>& points)
{
    std::vector<std::string> kinds;
    for (const HintPointPtr& point : points) {
        std::string line = std::to_string(point->kind) + " " + point->name.c_str();
        // Only points that join two objects pass this cast; for the rest it gives null and the
        // line keeps a single name. The pointer is borrowed, so the list keeps its ownership.
        if (const auto* two = dynamic_cast<const TwoHintPoints*>(point.get()))
            line += std::string(" + ") + two->secondName.c_str();
        kinds.push_back(line);
    }
    return kinds;
}

// Searches with no covering objects, so the answer depends on the object and the context alone.
tesk::vector<HintPointPtr> Collect(GameObject& object, HintSearchContext context = HintSearchContext())
{
    tesk::vector<HintPointPtr> points;
    object.CollectHintPoints(points, {}, context);
    return points;
}

TEST(HintPointsTest, KindsMadeByAnObject)
{
    TestLevel level;
    GameObjectPtr door = ReadObject(At(500, 300,
                                       "<Objects><Object name=\"BeltPack.key\"/><Object name=\"BeltPack.pin\"/></Objects>"
                                       "<MouseEnter><Object name=\"BeltPack.lamp\"/></MouseEnter>"
                                       "<MouseUp><Jump level_name=\"cellar\"/><Jump level_name=\"attic\"/></MouseUp>",
                                       "door"),
                                    level);
    door->ResetToFirstState();
    HintSearchContext context;
    context.itemKindPoints = true;
    context.levelNames = {"cellar"};
    context.objectNames = {"hall.door", "door"};
    // The order counts as well. Each item makes a pair of kind 4, so two applied and one
    // mouse-enter item give three, and each of the two groups is led by a point of kind 3.
    EXPECT_EQ(Kinds(Collect(*door, context)),
              (std::vector<std::string>{"3 hall.door", "4 hall.door + BeltPack.key", "4 hall.door + BeltPack.pin",
                                        "3 hall.door", "4 hall.door + BeltPack.lamp", "0 hall.door", "1 hall.door",
                                        "2 hall.door"}));
    const tesk::vector<HintPointPtr> points = Collect(*door);
    ASSERT_FALSE(points.empty());
    // mX holds the middle here and not the left edge: the bounds start at 490 and are 22 wide, so
    // 490 + 11 = 501.
    EXPECT_FLOAT_EQ(points[0]->rect.mX, 501.0f) << "the rectangle moves to its centre";
    EXPECT_FLOAT_EQ(points[0]->rect.mWidth, 22.0f);

    GameObjectPtr lamp = ReadObject(At(500, 300, "<MouseEnter><Object name=\"BeltPack.lamp\"/></MouseEnter>", "lamp"),
                                    level);
    lamp->ResetToFirstState();
    EXPECT_EQ(Kinds(Collect(*lamp)), (std::vector<std::string>{"0 hall.lamp"}))
        << "mouse-enter items count only beside applied ones";
}

TEST(HintPointsTest, TheHintAreaAndCoveringObjects)
{
    TestLevel level;
    GameObjectPtr low = ReadObject(At(500, 700), level);
    low->ResetToFirstState();
    EXPECT_TRUE(Collect(*low).empty()) << "below the default hint area";

    GameObjectPtr cup = ReadObject(At(500, 300), level);
    // The cloth reaches from 470 to 532 across and the cup from 490 to 512, so all corners of the
    // cup lie under it, and the lower z puts the cloth in front.
    GameObjectPtr cloth = ReadObject("<GameObject name=\"cloth\"><Collision z=\"-1\"><CollisionRect center=\"500 300\" "
                                     "wh=\"60 60\"/></Collision></GameObject>",
                                     level);
    cup->ResetToFirstState();
    cloth->ResetToFirstState();
    tesk::vector<HintPointPtr> points;
    HintSearchContext context;
    cup->CollectHintPoints(points, {cloth.get()}, context);
    EXPECT_TRUE(points.empty()) << "a nearer object covers all four corners";
    // The other way round, the cup is smaller and further back, so it hides nothing. The list was
    // still empty, so the one point is the cloth's.
    cloth->CollectHintPoints(points, {cup.get()}, context);
    EXPECT_EQ(points.size(), 1u);
}

TEST(HintPointsTest, CloseUpsOnTheWay)
{
    TestLevel level;
    GameObjectPtr cup = ReadObject(At(200, 200), level);
    GameObjectPtr drawer = ReadObject(At(600, 400, "", "drawer"), level);
    cup->ResetToFirstState();
    drawer->ResetToFirstState();
    TestCloseUp closeUp;
    // The cup now lies inside the close-up: a hint for it must lead to the opener while that is
    // closed, and to the cup itself once it is open.
    cup->SetContainerObject(&closeUp);

    EXPECT_TRUE(Collect(*cup).empty()) << "closed, without an opener";
    closeUp.opener = drawer.get();
    tesk::vector<HintPointPtr> points = Collect(*cup);
    ASSERT_EQ(points.size(), 1u);
    // The drawer is centred at 600, and its bounds put the middle at 601; the cup's own place is
    // not used yet.
    EXPECT_FLOAT_EQ(points[0]->rect.mX, 601.0f) << "the opener's place";
    EXPECT_EQ(points[0]->priority, 0);

    closeUp.open = true;
    points = Collect(*cup);
    ASSERT_EQ(points.size(), 1u);
    // A point inside an open close-up gets priority 1, while the one leading to its opener had 0.
    EXPECT_EQ(points[0]->priority, 1);
    // The cup's middle is 200 + 1 = 201 within the close-up, and its left edge adds 100.
    EXPECT_FLOAT_EQ(points[0]->rect.mX, 301.0f) << "moved by the close-up's position";
    ASSERT_EQ(points[0]->closeUps.size(), 1u);
    EXPECT_EQ(points[0]->closeUps[0], "hall.drawer");

    // Finish calls ObjectDone on the container, which raises the counter once.
    cup->Finish();
    EXPECT_EQ(closeUp.done, 1) << "the close-up hears of its finished objects";
}

} // namespace
