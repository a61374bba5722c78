// GUI prototypes: typed properties, inheritance from a base prototype and a shared set,
// paths tied to their file, binding once, and "Gui.Widget" manifest entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/VfsFixture.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/GuiProto.h"
#include "tesk/_ovek/GuiRes.h"
#include "tesk/core/ContentErrors.h"

namespace {

using Fendle::ResourceManager;
using Ovek::Gui::Proto;
using Ovek::Gui::ProtoRef;

constexpr const char* kPanel = R"(<Widget>
  <Resources>
    <Widget id="BASE" size="200 100" visible="0" idx="3"><Widget idx="9"/></Widget>
    <Props id="SHARED"><Text key="shared" val="yes"/></Props>
  </Resources>
  <Widget proto="BASE" props="SHARED" pos="5 6" text="Hi">
    <color key="back" val="1 2 3 4"/>
    <Color key="frame"/>
    <Flags key="align">5</Flags>
    <Path key="class" val="LogbookPanel"/>
    <Path key="dir" val="pages/"/>
    <Text key="label" val="a/b"/>
    <Widget idx="1"/>
    <Sprocket key="odd"/>
  </Widget>
</Widget>)";

// The faulty entries sit in groups of their own, so that loading "Good" is untouched by them. P is
// named without an extension and U with one, to cover both ways of finding the file.
constexpr const char* kManifest = R"(<ResourceManifest>
  <Resources id="Good">
    <Gui.Widget id="P" path="guis/panel"/>
    <Gui.Widget id="U" path="guis/upper.XML"/>
    <Gui.Widget id="R" path="!ref:P"/>
  </Resources>
  <Resources id="Ring"><Gui.Widget id="S" path="!ref:NONE"/></Resources>
  <Resources id="Missing"><Gui.Widget id="M" path="guis/none"/></Resources>
</ResourceManifest>)";

class GuiProtoTest : public vfstest::VfsTest
{
protected:
    void SetUp() override
    {
        // The files are written before the mount because the file system lists the loose files as
        // it mounts them; one written afterwards would not be found.
        VfsTest::SetUp();
        vfstest::WriteFile(Dirs() / "guis/panel.xml", kPanel);
        vfstest::WriteFile(Dirs() / "guis/upper.XML", "<Widget><Widget text=\"upper\"/></Widget>");
        vfstest::WriteFile(Dirs() / "manifest.xml", kManifest);
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
    }
    // Returns a null reference when the file does not open, so callers assert on the result before
    // using it. The path is passed beside the stream because the folder in it, "guis", is what the
    // Path properties are joined to.
    ProtoRef LoadPanel()
    {
        ProtoRef proto;
        auto stream = tesk::vfs::Open("guis/panel.xml", 20);
        EXPECT_TRUE(stream);
        if (stream) {
            EXPECT_TRUE(Ovek::Gui::LoadProtoFile(*stream, tesk::vfs::Path("guis\\panel.xml"), proto, nullptr));
        }
        return proto;
    }
};

// A resource map of prototypes by id, for inheritance without files.
struct ProtoMap : VFS::ResMap
{
    std::map<std::string, ProtoRef> protos;
    // An unknown id gives an empty any, which is how a name that leads nowhere looks to Bind. A
    // known one holds a ProtoRef, so the prototype is shared and not copied.
    boost::any get(const nstd::string& id) override
    {
        auto found = protos.find(id.str());
        return found != protos.end() ? boost::any(found->second) : boost::any();
    }
};

} // namespace

TEST_F(GuiProtoTest, PropertiesAreTypedAndKeyedByKeyAndTag)
{
    ProtoRef proto = LoadPanel();
    ASSERT_TRUE(proto);
    Ovek::Color color;
    // The file writes the element as "color" with key "back"; the lookup is spelled "Back.Color",
    // so case does not count in property names.
    ASSERT_TRUE(proto->FindColor("Back.Color", color));
    EXPECT_EQ(color, Ovek::Color(1, 2, 3, 4));
    // A Color element without a val still makes a property, and its value is opaque white.
    ASSERT_TRUE(proto->FindColor("frame.Color", color));
    EXPECT_EQ(color, Ovek::Color(255, 255, 255, 255));
    unsigned flags = 0;
    // The number 5 stands between the tags here, not in a val attribute.
    EXPECT_TRUE(proto->FindUnsigned("align.flags", flags));
    EXPECT_EQ(flags, 5u);
    nstd::string text;
    // Path values are joined to the folder of the file that declares them and take backslashes:
    // "LogbookPanel" becomes "guis\LogbookPanel". "pages/" keeps its closing separator, while the
    // Text value "a/b" below is left exactly as written.
    ASSERT_TRUE(proto->FindString("class.Path", text));
    EXPECT_EQ(text.str(), "guis\\LogbookPanel");
    ASSERT_TRUE(proto->FindString("dir.Path", text));
    EXPECT_EQ(text.str(), "guis\\pages\\");
    ASSERT_TRUE(proto->FindString("label.Text", text));
    EXPECT_EQ(text.str(), "a/b");
    EXPECT_EQ(proto->Find("odd.Sprocket"), nullptr);
    ASSERT_TRUE(proto->FindString("shared.Text", text));
    EXPECT_EQ(text.str(), "yes");

    // Bound once: a second binding joins no path again.
    proto->Bind(VFS::ResScope{nullptr, tesk::vfs::Path("guis")});
    proto->FindString("class.Path", text);
    EXPECT_EQ(text.str(), "guis\\LogbookPanel");
}

TEST_F(GuiProtoTest, ABasePrototypeFillsWhatIsNotGiven)
{
    ProtoRef proto = LoadPanel();
    ASSERT_TRUE(proto);
    EXPECT_EQ(proto->mSize, (Fendle::TPoint<int>{200, 100}));
    EXPECT_EQ(proto->mPos, (Fendle::TPoint<int>{5, 6}));
    EXPECT_EQ(proto->mIndex, 3);
    EXPECT_EQ(proto->mText.str(), "Hi");
    EXPECT_EQ(proto->mVisible, unsigned(Proto::kOff));
    // The widget's own children come first and the base's follow: idx 1 from the panel, then idx 9
    // from BASE.
    ASSERT_EQ(proto->mChildren.size(), 2u);
    EXPECT_EQ(proto->mChildren[0]->mIndex, 1);
    EXPECT_EQ(proto->mChildren[1]->mIndex, 9);
}

// Two rules of inheritance: a flag the widget sets itself is kept (kOn against the base's kOff),
// and a prototype that names itself as its base still binds with true, without adding its own
// child a second time.
TEST(GuiProtoInheritance, FlagsGivenWinAndRingsEnd)
{
    ProtoMap map;
    ProtoRef base(new Proto), shown(new Proto), self(new Proto);
    base->mVisible = Proto::kOff;
    shown->mVisible = Proto::kOn;
    shown->mProtoName = "BASE";
    self->mProtoName = "SELF";
    self->mChildren.push_back(ProtoRef(new Proto));
    map.protos = {{"BASE", base}, {"SELF", self}};
    EXPECT_TRUE(shown->Bind(VFS::ResScope{&map, tesk::vfs::Path()}));
    EXPECT_EQ(shown->mVisible, unsigned(Proto::kOn));
    EXPECT_TRUE(self->Bind(VFS::ResScope{&map, tesk::vfs::Path()}));
    EXPECT_EQ(self->mChildren.size(), 1u);
}

// Deepest level below a prototype, stopping at a bound: a prototype inside itself never ends.
int Depth(const Proto& proto, int bound = 50)
{
    int deepest = 0;
    // Each level adds 1, and at bound 0 a child counts 1 without being entered. A prototype
    // holding itself would thus give 50 + 1 = 51, far above the limit of 10 the test sets, while
    // one without children gives 0.
    for (const ProtoRef& child : proto.mChildren)
        deepest = std::max(deepest, bound > 0 ? 1 + Depth(*child, bound - 1) : 1);
    return deepest;
}

TEST(GuiProtoInheritance, AChildNamingItsEnclosingPrototypeIsLeftOut)
{
    // OUTER holds a widget based on OUTER; RING's child is based on MID, whose child is based
    // on RING again.
    ProtoMap map;
    ProtoRef outer(new Proto), inner(new Proto), ring(new Proto), ringChild(new Proto), mid(new Proto),
        midChild(new Proto);
    inner->mProtoName = "OUTER";
    outer->mChildren.push_back(inner);
    ringChild->mProtoName = "MID";
    ring->mChildren.push_back(ringChild);
    midChild->mProtoName = "RING";
    mid->mChildren.push_back(midChild);
    map.protos = {{"OUTER", outer}, {"RING", ring}, {"MID", mid}};
    // MID is not bound directly; it comes in only as the base of RING's child, which is how the
    // longer ring is reached.
    for (const ProtoRef& top : {outer, ring}) {
        EXPECT_TRUE(top->Bind(VFS::ResScope{&map, tesk::vfs::Path()}));
        EXPECT_LT(Depth(*top), 10);
    }
    // OUTER keeps its child, but the child takes nothing from OUTER: inheriting OUTER's children
    // would have put inner inside itself.
    EXPECT_EQ(outer->mChildren.size(), 1u);
    EXPECT_TRUE(inner->mChildren.empty());
    // Whatever is dropped keeps each prototype free of itself; nothing is freed twice.
    for (const ProtoRef& top : {outer, ring, mid})
        top->mChildren.clear();
    // The local references still hold every prototype here, so emptying the lists only drops the
    // links between them. Links left in a ring would keep each other's counts above zero and never
    // be released.
    for (const ProtoRef& p : {inner, ringChild, midChild})
        p->mChildren.clear();
}

class GuiManifestTest : public GuiProtoTest
{
protected:
    // Gives back the error text, empty when the group loaded without complaint. The context is new
    // for each call, so a failure in one group does not show up in the next.
    std::string Load(const char* group)
    {
        ResourceManager::LoadContext context;
        manager.LoadGroup(group, context);
        return context.error.str();
    }
    ResourceManager manager;
};

TEST_F(GuiManifestTest, EntriesLoadByPathOrReference)
{
    ResourceManager::ParseContext parse;
    ASSERT_TRUE(manager.LoadManifest(tesk::vfs::Path("manifest.xml"), parse)) << parse.error.str();
    EXPECT_EQ(Load("Good"), "");
    Proto* panel = Ovek::Gui::FindResource(manager.FindRes("P", ResourceManager::kAny));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->mText.str(), "Hi");
    // A "!ref:" entry yields the very same object as the entry it names, so the pointers are
    // compared and not the contents.
    EXPECT_EQ(Ovek::Gui::FindResource(manager.FindRes("R", ResourceManager::kAny)), panel);
    Proto* upper = Ovek::Gui::FindResource(manager.FindRes("U", ResourceManager::kAny));
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->mText.str(), "upper");
    EXPECT_NE(Load("Ring").find("Gui Ref not found: !ref:NONE"), std::string::npos);
    // "guis/none" has no extension, so ".xml" was added for the search, and the report gives both
    // the name as written and the file looked for.
    EXPECT_NE(Load("Missing").find("layout \"guis/none\" names nothing (no file guis/none.xml)"), std::string::npos);
}

TEST_F(GuiManifestTest, APathLeavingTheDataIsRefusedNotOpenedOnTheHost)
{
    // A prototype file beside the data folder, named by a relative and an absolute path.
    vfstest::WriteFile(root / "outside.xml", "<Widget text=\"outside\"/>");
    // Written without ".xml", as manifest paths may be. The file really exists under both names,
    // so a failure here has to come from the refusal and not from a missing file.
    const std::string absolute = (root / "outside").string();
    vfstest::WriteFile(Dirs() / "escape.xml",
                       "<ResourceManifest><Resources id=\"Up\"><Gui.Widget id=\"E1\" path=\"../outside\"/></Resources>"
                       "<Resources id=\"Host\"><Gui.Widget id=\"E2\" path=\"" + absolute + "\"/></Resources>"
                       "</ResourceManifest>");
    // Mounted again, so that the new manifest is listed.
    tesk::vfs::Shutdown();
    tesk::vfs::SetResourceFolder(tesk::vfs::Path(root.c_str(), true));
    tesk::vfs::Init();
    ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
    ResourceManager::ParseContext parse;
    ASSERT_TRUE(manager.LoadManifest(tesk::vfs::Path("escape.xml"), parse)) << parse.error.str();
    // Each path has its own group, so each must be refused by itself and cannot hide behind the
    // other's error.
    for (const char* group : {"Up", "Host"}) {
        const std::string error = Load(group);
        EXPECT_NE(error.find("Gui path refused"), std::string::npos) << group << ": " << error;
    }
    EXPECT_EQ(Ovek::Gui::FindResource(manager.FindRes("E1", ResourceManager::kAny)), nullptr);
    EXPECT_EQ(Ovek::Gui::FindResource(manager.FindRes("E2", ResourceManager::kAny)), nullptr);
}

namespace {
// The hook is a plain function with no state of its own, so its reports land in this global, which
// the test empties before use.
std::vector<std::string> gProtoTold;
void CollectProtoReport(const char* text) { gProtoTold.emplace_back(text); }
} // namespace

// A base prototype or a property set the file does not declare is told once, with the file,
// the line of the element that names it and the name; the widget is built without it.
TEST_F(GuiProtoTest, ABaseOrPropertySetThatNamesNothingIsToldOnce)
{
    std::string panel = kPanel;
    panel.replace(panel.find("proto=\"BASE\""), 12, "proto=\"BASF\"");
    panel.replace(panel.find("props=\"SHARED\""), 14, "props=\"SHARD\"");
    vfstest::WriteFile(Dirs() / "guis/panel.xml", panel);
    tesk::vfs::Shutdown();
    tesk::vfs::Init();
    ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
    // Names already told are remembered across tests in one run; without forgetting them, a report
    // expected below could be held back.
    tesk::ForgetNamesTold();
    gProtoTold.clear();
    const tesk::ContentErrorHook previous = tesk::SetContentErrorHook(&CollectProtoReport);
    ProtoRef proto = LoadPanel();
    // The earlier hook is put back before any assertion, because a failing ASSERT_TRUE leaves the
    // test at once and would skip it.
    tesk::SetContentErrorHook(previous);
    ASSERT_TRUE(proto);
    EXPECT_EQ(proto->mSize, Ovek::Gui::Proto().mSize) << "nothing inherited";
    // The order is part of what is tested: the unread element is told while the file is parsed,
    // then binding tells the property set before the base prototype.
    EXPECT_EQ(gProtoTold, (std::vector<std::string>{
                              // The element no property reader takes, as the widget is left.
                              "guis/panel.xml, line 14: element \"Sprocket\" is not read in \"Widget\" "
                              "(it may be: Widget, Color, Path, Text, Flags)",
                              "guis/panel.xml, line 6: GUI prototype \"SHARD\" names nothing among the file's resources "
                              "and the resource manifest",
                              "guis/panel.xml, line 6: GUI prototype \"BASF\" names nothing among the file's resources "
                              "and the resource manifest"}));
}
