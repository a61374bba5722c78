// A game object's settings: blocks by name and the small records of its element.
#include <gtest/gtest.h>

#include "GameObjects/GameObjects_Settings.h"
#include "GameObjects/QualifyName.h"
#include "tesk/core/VfsLoaderXml.h"

#include <sstream>
#include <string>

namespace {

// Runs a reader on the root element of the text.
template <class F>
void OnElement(const std::string& xml, F read)
{
    std::istringstream stream(xml);
    VFS::LoaderXml ar(stream, tesk::vfs::Path("hall\\gameobjects.xml"));
    ASSERT_TRUE(ar.enterNextSection());
    read(ar);
}

TEST(QualifyNameTest, ShortNamesGetThePrefix)
{
    const struct {
        const char* name;
        const char* prefix;
        const char* expected;
    } cases[] = {
        {"door", "Level2", "Level2.door"}, {"Level1.door", "Level2", "Level1.door"}, {"", "Level2", ""},
        {"door", "", "door"},              {"door.", "L", "door."},                  {"key", "BeltPack", "BeltPack.key"},
    };
    for (const auto& c : cases) {
        nstd::string name = c.name;
        QualifyName(name, c.prefix);
        EXPECT_EQ(name, c.expected) << c.name << " / " << c.prefix;
    }
}

TEST(GameObjectsSettingsTest, TheFirstBlockOfANameWins)
{
    GameObjects_Settings settings;
    ReactionBlock first;
    first.awardMusic = "music/one";
    ReactionBlock second;
    second.awardMusic = "music/two";
    settings.AddBlock("MouseUp", first);
    settings.AddBlock("MouseUp", second);
    settings.AddBlock("State0", second);
    ASSERT_EQ(settings.blocks.size(), 2u);
    ASSERT_NE(settings.FindBlock("MouseUp"), nullptr);
    EXPECT_EQ(settings.FindBlock("MouseUp")->awardMusic, "music/one");
    EXPECT_EQ(settings.FindBlock("MouseUp")->name, "MouseUp");
    EXPECT_EQ(settings.FindBlock("mouseup"), nullptr) << "block names compare exactly";

    settings.name = "hall.door";
    settings.global_update = true;
    settings.doneFlags.visible = true;
    settings.Reset();
    EXPECT_TRUE(settings.blocks.empty());
    EXPECT_TRUE(settings.name.empty());
    EXPECT_FALSE(settings.global_update);
    EXPECT_TRUE(settings.first_state_execute);
    EXPECT_TRUE(settings.goto_the_same_state);
    EXPECT_FLOAT_EQ(settings.glow_delay, -1.0f);
    EXPECT_FLOAT_EQ(settings.glow_period, -1.0f);
    EXPECT_FALSE(settings.doneFlags.incoming);
    EXPECT_TRUE(settings.doneFlags.right);
    EXPECT_FALSE(settings.doneFlags.enable);
    EXPECT_FALSE(settings.doneFlags.visible);
    EXPECT_TRUE(settings.defaultStateFlags.incoming);
    EXPECT_TRUE(settings.defaultStateFlags.enable);
    EXPECT_TRUE(settings.defaultStateFlags.visible);
    EXPECT_FALSE(settings.defaultStateFlags.right);
    EXPECT_FALSE(settings.links.enable);
    EXPECT_TRUE(settings.links.visible);
}

TEST(GameObjectsSettingsTest, ObjectRefs)
{
    OnElement("<Object name='key' tooltip='TIP_KEY' alt_img='true'/>", [](VFS::IOArchive& ar) {
        ObjectRef ref;
        EXPECT_TRUE(ReadObjectRef(ar, ref, "hall"));
        EXPECT_EQ(ref.name, "hall.key");
        EXPECT_EQ(ref.path, "key");
        EXPECT_EQ(ref.tooltip, "TIP_KEY");
        EXPECT_TRUE(ref.alt_img);
    });
    OnElement("<Object name='BeltPack.key' path=''/>", [](VFS::IOArchive& ar) {
        ObjectRef ref;
        EXPECT_TRUE(ReadObjectRef(ar, ref, "hall"));
        EXPECT_EQ(ref.name, "BeltPack.key");
        EXPECT_EQ(ref.path, "BeltPack.key");
    });
    OnElement("<Object path='items/key' tooltip='T'/>", [](VFS::IOArchive& ar) {
        ObjectRef ref;
        EXPECT_FALSE(ReadObjectRef(ar, ref, "hall"));
        EXPECT_TRUE(ref.path.empty()) << "nothing after an empty name is read";
        EXPECT_TRUE(ref.tooltip.empty());
    });
}

TEST(GameObjectsSettingsTest, StateFlagsChangeOnlyWhatIsGiven)
{
    OnElement("<State name='open' visible='false' enable_to_hint='true' dont_waste_hint='false'/>",
              [](VFS::IOArchive& ar) {
                  StateInfo state;
                  state.hintBits = StateFlags::kDontWasteHint;
                  EXPECT_TRUE(ReadStateElement(ar, state));
                  EXPECT_EQ(state.name, "open");
                  EXPECT_FALSE(state.visible);
                  EXPECT_TRUE(state.enable);
                  EXPECT_TRUE(state.incoming);
                  EXPECT_EQ(state.hintBits, StateFlags::kEnableToHint | StateFlags::kDontWasteHint)
                      << "a false hint attribute leaves its bit";
              });
    OnElement("<State visible='false'/>", [](VFS::IOArchive& ar) {
        StateInfo state;
        EXPECT_FALSE(ReadStateElement(ar, state));
        EXPECT_TRUE(state.visible) << "no flags without a name";
    });
    OnElement("<Links delay='1.5' right='true'/>", [](VFS::IOArchive& ar) {
        LinkInfo links;
        ReadLinkSettings(ar, links);
        EXPECT_FLOAT_EQ(links.delay, 1.5f);
        EXPECT_TRUE(links.right);
        EXPECT_FALSE(links.enable);
    });
}

} // namespace
