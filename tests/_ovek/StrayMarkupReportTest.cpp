// A stray "<" in any file that the XML reader opens (scenes, GUI prototypes, particle
// systems, ambient tracks, the properties) is read past, as every XML reader would, and told
// through the content-error road with the file, the line and the column.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ContentReportsFixture.h"
#include "core/VfsFixture.h"
#include "tesk/_ovek/GuiProto.h"
#include "tesk/_ovek/ParticleFiles.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/misc/AnyProperties.h"
#include "tesk/misc/AppProps.h"
#include "tesk/sound/AmbientTrackList.h"

namespace {

// Puts one stray "<" into a file of each kind and checks that its reader reports it exactly once,
// with path, line and column. The tests' base class gathers the reports. The ambient case loads
// into AmbientTrackList's static interface, so TearDown destroys that list before the base class
// cleans up and nothing carries over to a later test.
class StrayMarkupReportTest : public ovektest::ContentReportsTest
{
protected:
    void TearDown() override
    {
        Ovek::AmbientTrackList::Destroy();
        ContentReportsTest::TearDown();
    }
};

TEST_F(StrayMarkupReportTest, EveryReaderTellsTheFileLineAndColumn)
{
    struct Case {
        const char* kind;
        const char* file;  // below the data root, with "/"
        const char* text;  // the stray "<" stands on line 3, column 3
        std::function<void(const tesk::vfs::Path&)> read;
    };
    const Case cases[] = {
        {"scene", "scenes/dusk.xml",
         "<SceneGraph><Resources/>\n<Group name=\"Title\">\n  < <XSprite name=\"Back\"/>\n  <XSprite name=\"Logo\"/>\n"
         "</Group>\n</SceneGraph>\n",
         [](const tesk::vfs::Path& path) {
             Ovek::SGxNodePtr scene;
             Ovek::LoadSGxFile(scene, path, nullptr);
             EXPECT_TRUE(scene) << "the rest of the scene still reads";
         }},
        {"GUI prototype", "guis/panel.xml",
         "<Widget>\n<Widget idx=\"1\"/>\n  < <Widget idx=\"2\"/>\n</Widget>\n",
         [](const tesk::vfs::Path& path) {
             Ovek::Gui::ProtoRef proto;
             auto stream = tesk::vfs::Open(path, 20);
             ASSERT_TRUE(stream);
             Ovek::Gui::LoadProtoFile(*stream, path, proto, nullptr);
         }},
        {"particle system", "particles/motes.xml",
         "<ParticleSystem>\n<Emitter/>\n  < <Image id=\"X\"/>\n</ParticleSystem>\n",
         [](const tesk::vfs::Path& path) {
             bool readOk = false;
             Ovek::BuildDefinitionFromFile(path, nstd::string(), VFS::ResScope{}, readOk);
         }},
        {"ambient track", "sounds/shore.xml",
         "<AmbientTrack maxSounds=\"2\">\n<Ambient path=\"gull\"/>\n  < <Ambient path=\"surf\"/>\n</AmbientTrack>\n",
         [](const tesk::vfs::Path& path) { Ovek::AmbientTrackList::Load(path, false); }},
        {"properties", "properties/extra.xml",
         "<App.Properties>\n<Props/>\n  < <Props/>\n</App.Properties>\n",
         [](const tesk::vfs::Path&) {
             Ovek::AnyProperties properties;
             // This reader takes the bare file name, so the path argument goes unused. The report
             // must still hold the whole "properties/extra.xml" that the loop looks for.
             tesk::LoadProps(properties, "extra.xml");
         }},
    };
    // All files are on disk before the data root is mounted, and the reads start only after that.
    for (const Case& c : cases)
        vfstest::WriteFile(Dirs() / c.file, c.text);
    ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Reports().clear();
        // Reports write paths with "/".
        const std::string path = c.file;
        c.read(tesk::vfs::Path(c.file));
        // Exactly one report is allowed: a second would mean that reading on stumbled over the
        // same "<" again. The check is fatal because the next lines index the first report.
        ASSERT_EQ(Reports().size(), 1u);
        EXPECT_NE(Reports()[0].find(path), std::string::npos) << Reports()[0];
        EXPECT_NE(Reports()[0].find("line 3, column 3"), std::string::npos) << Reports()[0];
    }
}

} // namespace
