// A dark level's orb mode switched from a click (the location's light, the lens and the
// level's bundles) and the hint points a level gives for items in the belt.
#include "Game/VisualMode/OrbLight.h"
#include "LevelTestSupport.h"
#include "tesk/_fendle/ResourceManager.h"

#include <gtest/gtest.h>

namespace {

using leveltest::TestLocation;
using objtest::Recorder;

// A location with a light and a belt holding a key.
class DarkLocation : public TestLocation {
public:
    OrbLight* GetOrbLight() const override { return light.get(); }
    // The list is built afresh on each call, so flipping keyInBelt takes effect at the level's
    // next search.
    tesk::vector<BeltSpot> GetBeltSpots() const override
    {
        tesk::vector<BeltSpot> spots;
        if (keyInBelt)
            spots.push_back(BeltSpot{"key", 300.0f, 720.0f, 64});
        return spots;
    }
    OrbLightPtr light;
    bool keyInBelt = false;
};

TEST(LevelVisualTest, AClickSwitchesTheLightAndTheLensRunsTheLevelsBundles)
{
    objtest::ErrorWatch errors;
    // Declared ahead of the location and the level, so it is destroyed after both.
    Fendle::ResourceManager resources;
    DarkLocation location;
    location.light = new OrbLight;
    location.cursor = new Level_Cursor("bay");
    Level_BoardPtr cellar = leveltest::FinishedLevel(location, leveltest::Desc("cellar"));
    location.current = cellar.get();
    ASSERT_NE(cellar->GetOrbMode(), nullptr);
    EXPECT_EQ(cellar->GetOrbMode()->GetName(), "cellar.Orb");
    Recorder recorder;

    leveltest::ClickAt(location, *cellar, 100, 100);
    EXPECT_TRUE(location.light->IsOn());
    EXPECT_EQ(cellar->GetOrbModeState().parameter, GameEvent_VisualMode::kBitShow) << "the lens is shown";
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"orb on"}));
    // The same click again while the light is on. Take has already handed over "orb on", so
    // anything recorded now would be a second run of the bundle.
    leveltest::ClickAt(location, *cellar, 100, 100);
    EXPECT_TRUE(recorder.Take().empty()) << "already lit: no second bundle";
    cellar->SwitchOrb(false);
    EXPECT_FALSE(location.light->IsOn());
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"orb off"}));
}

TEST(LevelVisualTest, ItemTargetsNeedTheirItemInTheBelt)
{
    objtest::ErrorWatch errors;
    DarkLocation location;
    location.cursor = new Level_Cursor("bay");
    Level_BoardPtr cellar = leveltest::FinishedLevel(location, leveltest::Desc("cellar"));
    // Nothing is restored from a profile here, so the objects are put into their first states by
    // hand before the search.
    for (const GameObjectPtr& object : cellar->Objects())
        object->ResetToFirstState();
    HintPointList points;
    cellar->CollectHintPoints(points, HintSearchContext());
    EXPECT_TRUE(points.empty()) << "no key in the belt, and plain objects are no targets";

    location.keyInBelt = true;
    // The list is still empty from the first search, so the size below counts this search alone.
    cellar->CollectHintPoints(points, HintSearchContext());
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->name, "cellar.door");
    HintPointPtr item;
    // The door's point leads on to a second point for the item it needs. That one is named
    // "BeltPack." plus the belt's "key", and its y is the 720 given by GetBeltSpots.
    points[0]->GetLinked(item);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name, "BeltPack.key");
    EXPECT_FLOAT_EQ(item->rect.mY, 720.0f);

    // The location lists no ordinary levels, yet the level still keeps the point from its own
    // objects.
    cellar->RefreshHints(true);
    ASSERT_EQ(cellar->KeptHints().size(), 1u);
    location.keyInBelt = false;
    cellar->RefreshHints(true);
    EXPECT_TRUE(cellar->KeptHints().empty()) << "a point no fresh search gives is dropped";
}

} // namespace
