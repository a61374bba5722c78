// An element its reader does not know, put among the elements of a scene, an animation file, a
// GUI prototype, a particle system or the properties, is told once, at its line, and the reader
// goes on: what stands after it is read as if it were not there.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ContentReportsFixture.h"
#include "core/VfsFixture.h"
#include "tesk/_ovek/AnimaContainer.h"
#include "tesk/_ovek/GuiProto.h"
#include "tesk/_ovek/ParticleFiles.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/MP.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/misc/AnyProperties.h"

namespace {

using UnknownChildReadOnTest = ovektest::ContentReportsTest;

// A null scene counts as not having the node, so a scene that failed to load fails the caller's
// expectation instead of crashing the test.
bool HasNode(const Ovek::SGxNodePtr& scene, const char* name)
{
    nstd::string path = name;
    return scene && scene->findNode(path) != nullptr;
}

// The animation file's container, read as a scene's or an object's reader reads it.
Ovek::AnimaContainerPtr ReadContainer(const tesk::vfs::Path& path)
{
    Ovek::AnimaContainerPtr holder;
    auto stream = tesk::vfs::Open(path, tesk::vfs::kOpenRead);
    EXPECT_TRUE(stream);
    // A fatal gtest assertion cannot be used in a function that returns a value, so the failure is
    // noted above and an empty holder goes back. Callers assert on the holder before they touch
    // its entries.
    if (!stream)
        return holder;
    VFS::LoaderXml ar(*stream, path);
    LoadAnimaContainerRef(ar, holder, "Anima.Container");
    return holder;
}

// Builds one animation element without any line break of its own. The line numbers in a case
// therefore depend only on the "\n" that the case puts in, for example at the start of `keys`.
std::string Anima(const std::string& slot, const std::string& type, const std::string& keys = "(0, 0), (1, 1)")
{
    return "<Anima slot=\"" + slot + "\"><Anima.Control/><TypeId>" + type +
           "</TypeId><Clamp>Const , Const</Clamp><Range>0 , 1</Range><KeyFrames><Keys>" + keys +
           "</Keys></KeyFrames></Anima>";
}

const std::string kControl = "<Anima.Control PlayRate=\"1\" Time=\"0\"><Clamp>Const , Looped</Clamp>"
                             "<Range>0 , 1</Range></Anima.Control>";

std::string Container(const std::string& before, const std::string& control, const std::string& animas)
{
    return "<Anima.Container>" + before + "<Anima.Container>" + control + "<Animas>" + animas +
           "</Animas></Anima.Container></Anima.Container>";
}

const std::string kParams = "<Params EmitterType=\"ellipse\" Rate=\"10\" ParticleLifeTime=\"1\"/>";

// Writes every case's file, mounts the data root once, then runs the readers one after another.
// Each case checks two things: its own function proves that what follows the unknown element was
// read, and the loop proves that there was a single report at the right place.
TEST_F(UnknownChildReadOnTest, EachReaderTellsTheUnknownElementOnceAndReadsTheRest)
{
    struct Case {
        const char* kind;
        const char* file;   // below the data root, with "/"
        std::string text;   // the unknown element stands on line 2
        // This is the element's name, except in the case of an unknown type, where it is the text
        // inside TypeId.
        const char* word;   // what the report names
        std::function<void(const tesk::vfs::Path&)> readsTheRest;
    };
    // The scene cases: the node after the unknown element is still made.
    const auto logoStillRead = [](const tesk::vfs::Path& path) {
        // Loads into an empty pointer, so finding "Logo" shows that this very read made the node.
        // In each scene text that node stands after the unknown element.
        Ovek::SGxNodePtr scene;
        Ovek::LoadSGxFile(scene, path, nullptr);
        EXPECT_TRUE(HasNode(scene, "Logo"));
    };
    const std::vector<Case> cases = {
        {"scene: a group's child of no node kind", "scenes/group.xml",
         "<SceneGraph><Resources/><Group>\n<Lamp/><XSprite name=\"Logo\" pos=\"1 2 3\"/></Group></SceneGraph>", "Lamp",
         logoStillRead},
        {"scene: a resource of no kind", "scenes/resources.xml",
         "<SceneGraph><Resources>\n<Lamp/><Font id=\"F\"/></Resources><Group><XSprite name=\"Logo\" pos=\"1 2 3\"/></Group>"
         "</SceneGraph>",
         "Lamp",
         logoStillRead},
        {"scene: inside a shape's numbers", "scenes/shape.xml",
         "<SceneGraph><Resources/><Group><BVs><Rect>\n<Lamp/>0 0 70 22</Rect></BVs>"
         "<XSprite name=\"Logo\" pos=\"1 2 3\"/></Group></SceneGraph>",
         "Lamp",
         logoStillRead},
        {"scene: a user property that gives no value", "scenes/props.xml",
         "<SceneGraph><Resources/><Group><UserProps name=\"Props\">\n<Lamp/><Say text=\"hello\"/></UserProps>"
         "<XSprite name=\"Logo\" pos=\"1 2 3\"/></Group></SceneGraph>",
         "Lamp",
         logoStillRead},
        {"animation: before the container", "anims/before.xml",
         Container("\n<Lamp/>", kControl, Anima("Door", "Float.KeyFramed")), "Lamp",
         [](const tesk::vfs::Path& path) {
             const Ovek::AnimaContainerPtr holder = ReadContainer(path);
             ASSERT_TRUE(holder);
             // The one entry is "Door", which stands after the unknown element, so the reader did
             // go on into the inner container.
             EXPECT_EQ(holder->entries.size(), 1u);
         }},
        {"animation: before the control's clamp modes", "anims/control.xml",
         Container("", "<Anima.Control PlayRate=\"1\" Time=\"0\">\n<Lamp/><Clamp>Const , Looped</Clamp>"
                       "<Range>0 , 1</Range></Anima.Control>",
                   Anima("Door", "Float.KeyFramed")),
         "Lamp",
         [](const tesk::vfs::Path& path) {
             const Ovek::AnimaContainerPtr holder = ReadContainer(path);
             ASSERT_TRUE(holder);
             EXPECT_EQ(holder->entries.size(), 1u);
         }},
        {"animation: inside the keys", "anims/keys.xml",
         Container("", kControl, Anima("Door", "Float.KeyFramed", "\n<Lamp/>(0, 0), (1, 1)")), "Lamp",
         [](const tesk::vfs::Path& path) {
             const Ovek::AnimaContainerPtr holder = ReadContainer(path);
             ASSERT_TRUE(holder);
             // Only the entry's presence is checked here, not the values of the two keys after the
             // unknown element.
             EXPECT_EQ(holder->entries.size(), 1u);
         }},
        // The type told, what the animation holds is not told again; the next one is read.
        {"animation: a type of none", "anims/type.xml",
         Container("", kControl, "\n" + Anima("Door", "Float.KeyFrame") + Anima("Gate", "Float.KeyFramed")),
         "Float.KeyFrame",
         [](const tesk::vfs::Path& path) {
             const Ovek::AnimaContainerPtr holder = ReadContainer(path);
             ASSERT_TRUE(holder);
             // Of the two animations only one may remain: "Door" has the unknown type and is left
             // out, "Gate" is kept. The size check is fatal because the next line indexes the
             // entry.
             ASSERT_EQ(holder->entries.size(), 1u);
             EXPECT_EQ(holder->entries[0].path, "Gate");
         }},
        {"GUI prototype: before the widget", "guis/panel.xml", "<Widget>\n<Lamp/><Widget idx=\"1\"/></Widget>", "Lamp",
         [](const tesk::vfs::Path& path) {
             Ovek::Gui::ProtoRef proto;
             auto stream = tesk::vfs::Open(path, tesk::vfs::kOpenRead);
             ASSERT_TRUE(stream);
             EXPECT_TRUE(Ovek::Gui::LoadProtoFile(*stream, path, proto, nullptr));
         }},
        {"particle system: before its keys", "particles/motes.xml",
         "<ParticleSystem>\n<Lamp/>" + kParams + "</ParticleSystem>", "Lamp",
         [](const tesk::vfs::Path& path) {
             // Starts as false, so the expectation below holds only if the reader itself sets it
             // to true.
             bool readOk = false;
             Ovek::BuildDefinitionFromFile(path, nstd::string(), VFS::ResScope{}, readOk);
             EXPECT_TRUE(readOk);
         }},
        {"particle system: among its resources", "particles/sparks.xml",
         "<ParticleSystem><Resources>\n<Lamp/></Resources>" + kParams + "</ParticleSystem>", "Lamp",
         [](const tesk::vfs::Path& path) {
             bool readOk = false;
             Ovek::BuildDefinitionFromFile(path, nstd::string(), VFS::ResScope{}, readOk);
             EXPECT_TRUE(readOk);
         }},
        {"properties: a property that gives no value", "properties/extra.xml",
         "<Props>\n<Lamp/><Title text=\"Gull\"/></Props>", "Lamp",
         [](const tesk::vfs::Path& path) {
             auto stream = tesk::vfs::Open(path, tesk::vfs::kOpenRead);
             ASSERT_TRUE(stream);
             VFS::LoaderXml ar(*stream, path);
             Ovek::AnyProperties properties;
             // The root element is entered by hand because Load is given a reader that already
             // stands inside it. The section is left again before the result is checked.
             ASSERT_TRUE(ar.enterSection("Props"));
             properties.Load(ar);
             ar.leaveSection();
             // "Title" stands after the unknown element, so finding it shows that the properties
             // were read to the end.
             EXPECT_NE(properties.Find("Title"), nullptr);
         }},
    };
    for (const Case& c : cases)
        vfstest::WriteFile(Dirs() / c.file, c.text);
    ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Reports gather across cases, so the list is emptied before each read. Otherwise the
        // count of one would fail from the second case on.
        Reports().clear();
        c.readsTheRest(tesk::vfs::Path(c.file));
        // On failure this prints the first and the last report. The test for an empty list is
        // needed because the message would otherwise index a report that does not exist.
        ASSERT_EQ(Reports().size(), 1u) << (Reports().empty() ? std::string() : Reports()[0] + " | " + Reports().back());
        EXPECT_EQ(Reports()[0].rfind(std::string(c.file) + ", line 2: ", 0), 0u) << Reports()[0];
        // The quotes are part of the search: "Float.KeyFrame" with its closing quote does not
        // match a report that names "Float.KeyFramed".
        EXPECT_NE(Reports()[0].find(std::string("\"") + c.word + "\""), std::string::npos) << Reports()[0];
    }
}

} // namespace
