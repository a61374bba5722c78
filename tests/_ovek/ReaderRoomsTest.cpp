// Every room a content reader holds (nesting, attributes, sections, items, keys, vertices,
// points) is told when a file meets it, at the file and line where it is met, and nothing is
// told of a file that fills it exactly.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/VfsFixture.h"
#include "tesk/_fendle/XMLParser.h"
#include "tesk/_ovek/AnimaContainer.h"
#include "tesk/_ovek/AnimaControl.h"
#include "tesk/_ovek/AnimaKeyFramedBase.h"
#include "tesk/_ovek/SGxBVs.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/_ovek/VfsSerializeCollection.h"
#include "tesk/_ovek/particle_system_desc.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSectionScope.h"
#include "tesk/core/VfsSerialize.h"

namespace {

// Shared by the whole file because the hook is a plain function and has no object to write to. The
// test clears it before each read.
std::vector<std::string> gReports;

// Copies the text, so a report stays readable whatever the caller does with its buffer afterwards.
void Collect(const char* text) { gReports.emplace_back(text); }

std::string Repeat(const std::string& text, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

// Walks every element the reader holds, as a reader that reads whatever it finds.
void WalkAll(VFS::LoaderXml& ar)
{
    // Each turn enters one child, walks it by recursion and leaves it; a failed enter means that
    // no sibling is left and ends this level. leaveSection() is called after a failed enter as
    // well, so the two calls stay paired at each depth.
    for (;;) {
        const bool entered = ar.enterNextSection();
        if (entered)
            WalkAll(ar);
        ar.leaveSection();
        if (!entered)
            return;
    }
}

// Reads the text with the XML reader archive, walking all of it when asked.
void Read(const std::string& xml, bool walk)
{
    std::istringstream stream(xml);
    // Without the walk, building the archive is all that happens, which is enough for the limits
    // on nesting and attributes that the parser itself meets. The stream is declared first so that
    // it outlives the archive.
    VFS::LoaderXml ar(stream, tesk::vfs::Path("rooms\\doc.xml"));
    if (walk)
        WalkAll(ar);
}

// The element "<a n0='1' n1='1' ...>" with that many attributes.
std::string Wide(int attributes)
{
    // The names grow with their numbers, which sets the columns expected below. With 32
    // attributes, ten take 7 characters and 22 take 8, 246 in all; after "<a" and a space the next
    // name starts at column 250.
    std::string xml = "<a";
    for (int i = 0; i < attributes; ++i)
        xml += " n" + std::to_string(i) + "='1'";
    return xml + "/>";
}

// Answers each request with an empty value. The scenes read here have an empty resource list.
struct NoResources : VFS::ResMap {
    boost::any get(const nstd::string&) override { return boost::any(); }
};

void ReadScene(const std::string& nodes)
{
    std::istringstream stream("<SceneGraph>\n<Resources/>\n" + nodes + "\n</SceneGraph>\n");
    VFS::LoaderXml ar(stream, tesk::vfs::Path("rooms\\scene.xml"));
    NoResources resources;
    Ovek::SGxNodePtr scene;
    Ovek::LoadSceneGraph(ar, scene, &resources);
}

void ReadAnimation(const std::string& keysAttributes, const std::string& keys)
{
    std::istringstream stream("<Anima>\n<Anima.Control/><TypeId>Float.KeyFramed</TypeId><Clamp>Const , Const</Clamp><Range>0 , 1</Range>\n"
                              "<KeyFrames>\n<Keys" +
                              keysAttributes + ">" + keys + "</Keys></KeyFrames></Anima>");
    VFS::LoaderXml ar(stream, tesk::vfs::Path("rooms\\anima.xml"));
    VFS::SectionScope scope(ar, "Anima");
    // The control belongs to this function and is handed to ReadAnima() as a bare pointer; it is
    // declared before the animation and so outlives it.
    boost::intrusive_ptr<Ovek::AnimaControl> control(
        new Ovek::AnimaControl(0, 1, Ovek::AnimaClamp_None, Ovek::AnimaClamp_None));
    boost::intrusive_ptr<Ovek::AbstractAnima> animation;
    Ovek::ReadAnima(ar, animation, control.get());
}

class ReaderRoomsTest : public vfstest::VfsTest {
public:
    // The loose data folder with the file, mounted afresh.
    tesk::vfs::Path Write(const std::string& name, const std::string& text)
    {
        vfstest::WriteFile(Dirs() / name, text);
        // The file system is shut down and mounted again after the file is written, so that the
        // new file is found by its virtual path.
        tesk::vfs::Shutdown();
        tesk::vfs::Init();
        EXPECT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
        return tesk::vfs::Path(name.c_str());
    }

protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        // The hook is shared by the process. The former one is kept and put back in TearDown(), so
        // that later tests do not report into gReports.
        mPrevious = tesk::SetContentErrorHook(&Collect);
    }
    void TearDown() override
    {
        tesk::SetContentErrorHook(mPrevious);
        VfsTest::TearDown();
    }
    tesk::ContentErrorHook mPrevious = nullptr;
};

struct Room {
    const char* what;
    // How much the room holds. The test calls read with this count and with one more. Where it is
    // a plain number and not a constant of the reader, it has to be changed here by hand when the
    // reader's limit changes.
    int room;
    // Reads a file that holds count of what the room holds.
    std::function<void(ReaderRoomsTest&, int count)> read;
    // What is told of a file that holds one more than the room.
    std::string told;
};

TEST_F(ReaderRoomsTest, EachRoomIsToldWhenMetAndNotWhenFilled)
{
    const Room rooms[] = {
        {"sections the XML reader archive holds open", 30,
         [](ReaderRoomsTest&, int count) { Read(Repeat("<a>\n", count) + Repeat("</a>", count), true); },
         "rooms/doc.xml, line 31: the element \"a\" is nested deeper than 30 elements; it is not read, nor anything "
         "inside it"},
        {"element nesting of both parsers", 256,
         [](ReaderRoomsTest&, int count) { Read(Repeat("<a>", count) + Repeat("</a>", count), false); },
         "rooms/doc.xml, line 1, column 769: elements nested deeper than 256; reading stops there"},
        {"attributes of an element in the XML reader", 1024,
         [](ReaderRoomsTest&, int count) { Read(Wide(count), false); },
         "rooms/doc.xml, line 1, column 9134: more than 1024 attributes on the element \"a\"; reading stops there"},
        {"attributes of an element in the pull parser", 32,
         [](ReaderRoomsTest& test, int count) {
             // A failed assertion in here leaves the lambda and not the test; the comparison of
             // the reports then fails as well, at least for the count past the room.
             Fendle::XMLParser parser;
             ASSERT_TRUE(parser.OpenFile(test.Write("rooms/pull.xml", Wide(count))));
             Fendle::XMLElement element;
             // The elements themselves do not matter; the loop just drives the parser to the end
             // of the file or to the point where it gives up.
             while (parser.NextElement(element)) {
             }
         },
         "rooms/pull.xml, line 1, column 250: more than 32 attributes on the element \"a\"; reading stops "
         "there"},
        {"force fields of a particle description", VFS::kMaxForceFields,
         [](ReaderRoomsTest&, int count) {
             std::istringstream stream("<ParticleSystem><Params>\n<ForceFields>" + Repeat("<Field Force=\"1\"/>", count) +
                                       "</ForceFields></Params></ParticleSystem>");
             VFS::LoaderXml ar(stream, tesk::vfs::Path("rooms\\fx.xml"));
             ar.enterSection("ParticleSystem");
             ar.enterSection("Params");
             Ovek::particle_system_desc desc;
             VFS::SerializeCollection(ar, desc.mForceFields, "Field", "ForceFields");
         },
         "rooms/fx.xml, line 2: 257 force fields; only the first 256 are read"},
        {"keys an animation announces", VFS::kMaxLoadedCount,
         [](ReaderRoomsTest&, int count) { ReadAnimation(" size=\"" + std::to_string(count) + "\"", "(0, 1)"); },
         "rooms/anima.xml, line 4: 65537 animation keys announced; at most 65536 are read"},
        {"keys of an animation without a size", Ovek::AnimaKeyFramedBase::kMaxUncountedKeys,
         [](ReaderRoomsTest&, int count) { ReadAnimation("", Repeat("(0, 1) ", count)); },
         "rooms/anima.xml, line 4: more than 128 animation keys without a \"size\"; only the first 128 are read (a "
         "\"size\" reads them all)"},
        {"vertices of a polygon", Ovek::SGxBVs::Poly::kMaxVertices,
         [](ReaderRoomsTest&, int count) {
             // Each "0 0 " is one vertex, so count is the number of vertices and not of
             // coordinates.
             std::istringstream stream("<BVs>\n<Poly>" + Repeat("0 0 ", count) + "</Poly></BVs>");
             VFS::LoaderXml ar(stream, tesk::vfs::Path("rooms\\bvs.xml"));
             VFS::SectionScope scope(ar, "BVs");
             boost::intrusive_ptr<Ovek::SGxBVs> shapes(new Ovek::SGxBVs);
             shapes->shapes().load(ar);
         },
         "rooms/bvs.xml, line 2: a polygon of more than 256 vertices; only the first 256 are read"},
        {"points of an ellipse", 1024,
         [](ReaderRoomsTest&, int count) {
             // The third number is the count of points in a quarter of the ellipse. It is a value
             // in the file, so one element is enough to pass the limit.
             ReadScene("<Primitive elli=\"10 10 " + std::to_string(count) + "\"/>");
         },
         "rooms/scene.xml, line 3: an ellipse of more than 1024 points a quarter; it is drawn with 1024"},
    };
    for (const Room& room : rooms) {
        SCOPED_TRACE(room.what);
        gReports.clear();
        room.read(*this, room.room);
        // The whole list is compared, so a report of any kind fails the test here, not just the
        // one that belongs to this room.
        EXPECT_EQ(gReports, std::vector<std::string>{}) << "filled exactly";
        gReports.clear();
        room.read(*this, room.room + 1);
        // Exactly one report with the full text: a limit told twice, or at another line or column,
        // fails too. The texts spell out the limits as numbers, so changing a constant such as
        // kMaxForceFields means changing its text as well.
        EXPECT_EQ(gReports, std::vector<std::string>{room.told}) << "one past the room";
    }
}

} // namespace
