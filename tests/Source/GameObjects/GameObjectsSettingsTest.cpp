// A game object's settings: blocks by name and the small records of its element.
#include <gtest/gtest.h>

#include "GameObjects/GameObjects_Settings.h"
#include "Events/QualifyName.h"
#include "tesk/core/VfsLoaderXml.h"

#include <fstream>
#include <sstream>
#include <vector>
#include <string>

namespace {

// Runs a reader on the root element of the text.
template <class F>
void OnElement(const std::string& xml, F read)
{
    // The stream is local, and the loader reads from it, so the reader must do all its work before
    // this helper returns.
    std::istringstream stream(xml);
    VFS::LoaderXml ar(stream, tesk::vfs::Path("hall\\gameobjects.xml"));
    // Attributes can be read only once the root is entered. A failed ASSERT leaves just this
    // helper, not the test that called it, so the reader is then skipped and the test goes on.
    ASSERT_TRUE(ar.enterNextSection());
    read(ar);
}

// A name with a dot anywhere counts as already qualified, even "door." with nothing after it. An
// empty name stays empty and does not become "Level2.", and an empty prefix adds no dot.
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
        // QualifyName changes its argument in place, so each row works on its own copy.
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
    // Three calls, two blocks: the second "MouseUp" is dropped and neither merged nor put in place
    // of the first.
    ASSERT_EQ(settings.blocks.size(), 2u);
    ASSERT_NE(settings.FindBlock("MouseUp"), nullptr);
    EXPECT_EQ(settings.FindBlock("MouseUp")->awardMusic, "music/one");
    // The block was built without a name; AddBlock writes the key into it.
    EXPECT_EQ(settings.FindBlock("MouseUp")->name, "MouseUp");
    EXPECT_EQ(settings.FindBlock("mouseup"), nullptr) << "block names compare exactly";

    // These fields are moved off their defaults first, so that the checks after Reset cannot pass
    // by chance.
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
    // The two sets of defaults are opposites: a finished object is right but neither enabled,
    // visible nor open to events, while one in a state is all three but not right yet.
    EXPECT_FALSE(settings.doneFlags.incoming);
    EXPECT_TRUE(settings.doneFlags.right);
    EXPECT_FALSE(settings.doneFlags.enable);
    EXPECT_FALSE(settings.doneFlags.visible);
    EXPECT_TRUE(settings.defaultStateFlags.incoming);
    EXPECT_TRUE(settings.defaultStateFlags.enable);
    EXPECT_TRUE(settings.defaultStateFlags.visible);
    EXPECT_FALSE(settings.defaultStateFlags.right);
    // An object waiting for its links is seen but cannot be used unless Links says otherwise.
    EXPECT_FALSE(settings.links.enable);
    EXPECT_TRUE(settings.links.visible);
}

// Reading a reference fails only through an empty name; the other attributes are optional.
TEST(GameObjectsSettingsTest, ObjectRefs)
{
    OnElement("<Object name='key' tooltip='TIP_KEY' alt_img='true'/>", [](VFS::IOArchive& ar) {
        ObjectRef ref;
        EXPECT_TRUE(ReadObjectRef(ar, ref, "hall"));
        EXPECT_EQ(ref.name, "hall.key");
        // A missing path is filled from the name as it was written, before the prefix is added,
        // hence "key" and not "hall.key".
        EXPECT_EQ(ref.path, "key");
        EXPECT_EQ(ref.tooltip, "TIP_KEY");
        EXPECT_TRUE(ref.alt_img);
    });
    // An empty path attribute is treated like a missing one. The name has a dot already, so name
    // and path come out the same.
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
                  // Set beforehand to show that dont_waste_hint='false' does not take the bit
                  // away; enable_to_hint='true' then adds its own beside it.
                  state.hintBits = StateFlags::kDontWasteHint;
                  EXPECT_TRUE(ReadStateElement(ar, state));
                  EXPECT_EQ(state.name, "open");
                  EXPECT_FALSE(state.visible);
                  // Attributes that are not written leave the field as it was, which is what lets
                  // a state inherit from its object.
                  EXPECT_TRUE(state.enable);
                  EXPECT_TRUE(state.incoming);
                  EXPECT_EQ(state.hintBits, StateFlags::kEnableToHint | StateFlags::kDontWasteHint)
                      << "a false hint attribute leaves its bit";
              });
    // The empty name stops the reading before the flags, so the visible='false' that was written
    // has no effect.
    OnElement("<State visible='false'/>", [](VFS::IOArchive& ar) {
        StateInfo state;
        EXPECT_FALSE(ReadStateElement(ar, state));
        EXPECT_TRUE(state.visible) << "no flags without a name";
    });
    // Links needs no name, so its flags and delay are read at once, and enable keeps its default
    // because it is not given.
    OnElement("<Links delay='1.5' right='true'/>", [](VFS::IOArchive& ar) {
        LinkInfo links;
        ReadLinkSettings(ar, links);
        EXPECT_FLOAT_EQ(links.delay, 1.5f);
        EXPECT_TRUE(links.right);
        EXPECT_FALSE(links.enable);
    });
}

} // namespace

namespace {

// Feeds each child of one object element through LoadBlockElement, first comparing what each call
// answered and then what the settings hold.
TEST(GameObjectsSettingsTest, BlockElementsOfAGameObject)
{
    std::ifstream in(std::string(TESK_TEST_DATA_DIR) + "/game_object.xml", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    GameObjects_Settings settings;
    settings.defaultStateFlags.enable = false;  // as the object element's own "enable" sets it
    std::vector<std::string> results;
    OnElement(text.str(), [&](VFS::IOArchive& ar) {
        // In order: the object's full name, the prefix for short names, and the folder of the
        // location.
        const ActionContext context{"hall.door", "hall", "loc\\hall\\"};
        while (ar.enterNextSection()) {
            // The last argument says that this is not a find-list object, and so SpyList comes
            // back as "other" below.
            const auto element = settings.LoadBlockElement(ar, context, false);
            results.push_back(std::string(ar.tagName()) + (element == GameObjects_Settings::Element::kRead ? " read"
                                                           : element == GameObjects_Settings::Element::kNoBlock
                                                               ? " empty"
                                                               : " other"));
            // Each section entered must be left again, whatever the answer was, or the loop would
            // go down into the children and not on to the next sibling.
            ar.leaveSection();
        }
    });
    // The answer tells only how the element was understood. The second "MouseUp" counts as read
    // although its block is dropped, and "Selected" is known but gives no block.
    const std::vector<std::string> expected = {
        "State read",      "State read",       "State read",          "State read",        "Done read",
        "Links read",      "Objects read",     "CaptureObjects read", "WrongObjects read", "MouseUp read",
        "MouseUp read",    "MouseEnter read",  "Selected empty",      "Decaptured read",   "SpyList other",
        "Collision other",
    };
    EXPECT_EQ(results, expected);

    // A state without recognised children keeps its place; flags start from the object's.
    ASSERT_EQ(settings.states.size(), 4u);
    EXPECT_EQ(settings.states[1].name, "ajar");
    // Comes from the enable set on defaultStateFlags before the loop; each state starts as a copy
    // of those flags.
    EXPECT_FALSE(settings.states[0].enable);
    EXPECT_FALSE(settings.states[2].visible);
    EXPECT_TRUE(settings.states[3].name.empty());
    EXPECT_NE(settings.FindBlock("State0"), nullptr);
    // State 1 has no block but still uses up its index, so the next block is called State2.
    // Numbering by blocks instead would tie them to the wrong states.
    EXPECT_EQ(settings.FindBlock("State1"), nullptr);
    ASSERT_NE(settings.FindBlock("State2"), nullptr);
    EXPECT_EQ(settings.FindBlock("State2")->events.dones[0].obj_name, "hall.door");
    ASSERT_NE(settings.FindBlock("State3"), nullptr);
    EXPECT_EQ(settings.FindBlock("State3")->sounds.size(), 1u);

    EXPECT_FALSE(settings.doneFlags.right);
    EXPECT_TRUE(settings.doneFlags.visible);
    EXPECT_NE(settings.FindBlock("Done"), nullptr);

    EXPECT_FLOAT_EQ(settings.links.delay, 2.0f);
    EXPECT_FALSE(settings.links.visible);
    ASSERT_EQ(settings.links.objects.size(), 2u);
    EXPECT_EQ(settings.links.objects[0].name, "hall.key");
    EXPECT_EQ(settings.links.objects[1].name, "other.lever");

    // Every listed object is kept, with or without a block; a nameless one reads nothing
    // more, yet its block is still added under the bare prefix.
    ASSERT_EQ(settings.appliedObjects.size(), 3u);
    EXPECT_EQ(settings.appliedObjects[0].name, "hall.key");
    EXPECT_EQ(settings.appliedObjects[0].tooltip, "TIP");
    EXPECT_TRUE(settings.appliedObjects[2].name.empty());
    EXPECT_TRUE(settings.appliedObjects[2].path.empty());
    // The key is made of a prefix for the list and the full name of the object. The coin is in the
    // list but has no block, so callers must be ready for a null result.
    EXPECT_NE(settings.FindBlock("AppliedObject_hall.key"), nullptr);
    EXPECT_EQ(settings.FindBlock("AppliedObject_hall.coin"), nullptr);
    EXPECT_NE(settings.FindBlock("AppliedObject_"), nullptr);
    ASSERT_EQ(settings.capturedObjects.size(), 1u);
    // The path keeps what the element gives, while the block below is looked up by the qualified
    // name.
    EXPECT_EQ(settings.capturedObjects[0].path, "insects/moth");
    EXPECT_TRUE(settings.FindBlock("CaptureObject_hall.moth")->particles.play);
    EXPECT_NE(settings.FindBlock("WrongObject_hall.shell"), nullptr);
    // "Default" is a fixed key without the prefix "hall", unlike the one for the shell.
    EXPECT_NE(settings.FindBlock("WrongObject_Default"), nullptr);

    // The first "MouseUp" wins.
    EXPECT_EQ(settings.FindBlock("MouseUp")->events.jumps[0].level_name, "Cottage");
    // Only the first "Object" of "MouseEnter" counts.
    EXPECT_EQ(settings.FindBlock("MouseEnter")->events.showHUDs.size(), 1u);
    ASSERT_EQ(settings.hoverObjects.size(), 1u);
    EXPECT_EQ(settings.FindBlock("MouseEnterObject_hall.lantern")->events.visualModes[0].name, "glow");
    EXPECT_EQ(settings.FindBlock("MouseEnterObject_hall.second"), nullptr);
    EXPECT_EQ(settings.FindBlock("Selected"), nullptr);
    EXPECT_NE(settings.FindBlock("Decaptured"), nullptr);
    EXPECT_EQ(settings.FindBlock("InSpyList"), nullptr) << "only find-list objects have a spy-list block";
}

// With the last argument true the same element is read as a block, and it is stored under
// "InSpyList", not under its tag name.
TEST(GameObjectsSettingsTest, FindListObjectsReadTheirSpyListBlock)
{
    GameObjects_Settings settings;
    OnElement("<SpyList><SetHintState name='spy'/></SpyList>", [&](VFS::IOArchive& ar) {
        EXPECT_EQ(settings.LoadBlockElement(ar, ActionContext{"hall.x", "hall", ""}, true),
                  GameObjects_Settings::Element::kRead);
    });
    EXPECT_NE(settings.FindBlock("InSpyList"), nullptr);
}

} // namespace
