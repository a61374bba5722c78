// Tests of the scene file reader: what each element builds, the order of attribute links,
// positions, the node cache, animations bound at once and after the tree stands, and the
// entry points' failures.
#include "AnimaTestSupport.h"
#include "_fendle/GoldenPicture.h"
#include "_fendle/ImageFixtures.h"
#include "core/VfsFixture.h"

#include "tesk/_ovek/DrawSortVisitor.h"
#include "tesk/_ovek/EngineNames.h"
#include "tesk/_ovek/SGx2dScreenOri.h"
#include "tesk/_ovek/SGx2dScreenScale.h"
#include "tesk/_ovek/SGxAnimaControl.h"
#include "tesk/_ovek/SGxBVs.h"
#include "tesk/_ovek/SGxColor.h"
#include "tesk/_ovek/SGxEllipse.h"
#include "tesk/_ovek/SGxFindVisitor.h"
#include "tesk/_ovek/SGxFont.h"
#include "tesk/_ovek/SGxName.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxProps.h"
#include "tesk/_ovek/SGxRect.h"
#include "tesk/_ovek/SGxSprite.h"
#include "tesk/_ovek/SGxText.h"
#include "tesk/_ovek/SGxUserProps.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/_ovek/SGxVisibility.h"
#include "tesk/_ovek/SGxWidgetBase.h"
#include "tesk/_fendle/ImageFont.h"
#include "tesk/_fendle/VfsResMap.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/VfsLoaderXml.h"

#include <sstream>
#include <string>
#include <vector>

using namespace Ovek;

namespace {

class NoResources : public VFS::ResMap {
public:
    boost::any get(const nstd::string&) override { return {}; }
};

const char* kMoveContainer =
    "<Anima.Container><Anima.Container><Anima.Control><Clamp>Const , Const</Clamp><Range>0 , 1</Range>"
    "</Anima.Control><Animas><Anima slot=\"./Position\"><Anima.Control/><TypeId>Vec3.KeyFramed</TypeId>"
    "<Clamp>Const , Const</Clamp><Range>0 , 1</Range><KeyFrames><Keys>(0, 0 0 5) (1, 100 0 5)</Keys></KeyFrames>"
    "</Anima></Animas></Anima.Container></Anima.Container>";

const char* kLampContainer =
    "<Anima.Container><Anima.Container><Anima.Control><Clamp>Const , Const</Clamp>"
    "<Range>0 , 1</Range></Anima.Control><Animas><Anima slot=\"Visibility\"><Anima.Control/>"
    "<TypeId>Float.KeyFramed</TypeId><Clamp>Const , Const</Clamp><Range>0 , 1</Range>"
    "<KeyFrames><Keys>(0, 1) (1, 0)</Keys></KeyFrames></Anima></Animas></Anima.Container>"
    "</Anima.Container>";

const char* kGreenContainer =
    "<Anima.Container><Anima.Container><Anima.Control><Clamp>Const , Const</Clamp>"
    "<Range>0 , 1</Range></Anima.Control><Animas><Anima slot=\"Diffuse\"><Anima.Control/>"
    "<TypeId>RGBA.KeyFramed</TypeId><Clamp>Const , Const</Clamp><Range>0 , 1</Range>"
    "<KeyFrames><Keys>(0, 40 200 80 255) (1, 40 200 80 255)</Keys></KeyFrames></Anima></Animas>"
    "</Anima.Container></Anima.Container>";

// Scene files are read from the loose folder "scenes" of a temporary data root, on the
// virtual animation clock.
class SceneFileTest : public vfstest::VfsTest {
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        // Loose folders are listed when they are mounted, so the files come first.
        WriteScenesFile("door.xml", "<SceneGraph><Resources/><Text text=\"door\"/></SceneGraph>");
        WriteScenesFile("anims/move.xml", kMoveContainer);
        WriteScenesFile("anims/lamp.xml", kLampContainer);
        WriteScenesFile("anims/green.xml", kGreenContainer);
        const auto red = imagetest::MagickFiles::Get().Make("red4.png", "-size 4x4 xc:red", "PNG32:");
        vfstest::WriteFile(Dirs() / "scenes/pics/red.png", vfstest::ReadFile(red));
        const vfstest::fs::path fonts = vfstest::fs::path(TESK_TEST_DATA_DIR) / "scene" / "_datadirs" / "fonts";
        for (const char* name : {"tiny.txt", "tiny.png"})
            vfstest::WriteFile(Dirs() / "fonts" / name, vfstest::ReadFile(fonts / name));
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
        Ovek::DefineEngineNames();
        tesk::MsTimer::UseVirtualClock(1000);
        UpdateAnimaClock();
    }
    void TearDown() override
    {
        tesk::MsTimer::UseRealClock();
        VfsTest::TearDown();
    }

    void WriteScenesFile(const std::string& name, const std::string& text)
    {
        vfstest::WriteFile(Dirs() / "scenes" / name, text);
    }

    bool Read(const std::string& body, SGxNodePtr& holder, const std::string& resources = "<Resources/>")
    {
        std::istringstream stream("<SceneGraph>" + resources + body + "</SceneGraph>");
        VFS::LoaderXml ar(stream, tesk::vfs::Path("scenes\\level.xml"));
        return LoadSceneGraph(ar, holder, &map);
    }
    SGxNodePtr Scene(const std::string& body)
    {
        SGxNodePtr holder;
        EXPECT_TRUE(Read(body, holder)) << body;
        return holder;
    }
    // The first node of class T down the scene's chain of links, or none.
    template <class T>
    boost::intrusive_ptr<T> SceneAs(const std::string& body)
    {
        SGxNodePtr node = Scene(body);
        while (node && !dynamic_cast<T*>(node.get())) {
            auto* link = dynamic_cast<SGxLink*>(node.get());
            node = link ? link->child() : nullptr;
        }
        return boost::intrusive_ptr<T>(dynamic_cast<T*>(node.get()));
    }

    static void NextFrame(uint32_t ms)
    {
        tesk::MsTimer::AdvanceVirtualClock(ms);
        UpdateAnimaClock();
    }

    NoResources map;
};

// The classes from the outermost node down through link children.
std::string Chain(SGxNode* node)
{
    std::string text;
    while (node) {
        const char* name = "?";
        if (dynamic_cast<SGxName*>(node)) name = "Name";
        else if (dynamic_cast<SGxVisibility*>(node)) name = "Vis";
        else if (dynamic_cast<SGxPosition*>(node)) name = "Pos";
        else if (dynamic_cast<SGx2dScreenScale*>(node)) name = "Scale";
        else if (dynamic_cast<SGx2dScreenOri*>(node)) name = "Rot";
        else if (dynamic_cast<SGxColor*>(node)) name = "Color";
        else if (dynamic_cast<SGxFont*>(node)) name = "Font";
        else if (dynamic_cast<SGxProps*>(node)) name = "Props";
        else if (dynamic_cast<SGxAnimaControl*>(node)) name = "Anima";
        else if (dynamic_cast<SGxBVs*>(node)) name = "BVs";
        else if (dynamic_cast<SGxUserProps*>(node)) name = "UserProps";
        else if (dynamic_cast<SGxGroup*>(node)) name = "Group";
        else if (dynamic_cast<SGxText*>(node)) name = "Text";
        else if (dynamic_cast<SGxRect*>(node)) name = "Rect";
        else if (dynamic_cast<SGxEllipse*>(node)) name = "Elli";
        else if (dynamic_cast<SGxSprite*>(node)) name = "Sprite";
        text += text.empty() ? name : std::string(" ") + name;
        auto* link = dynamic_cast<SGxLink*>(node);
        node = link ? link->child() : nullptr;
    }
    return text;
}

TEST_F(SceneFileTest, AttributeLinksStackFromTheInsideOut)
{
    const struct
    {
        const char* xml;
        const char* chain;
    } cases[] = {
        {"<Text name=\"A\" vis=\"0.5\" pos=\"1 2 3\" text=\"hi\"/>", "Name Vis Pos Text"},
        {"<Text name=\"n\" clip.rect=\"0 0 1 1\" vis=\"1\" pos=\"0 0 0\" scale=\"2 2\" rot=\"1\" color=\"1 2 3\" "
         "font.id=\"F\"/>",
         "Name Vis Pos Scale Rot Color Font Text"},
        {"<Group pos=\"1 2 0\"><BVs><Rect>0 0 1 1</Rect></BVs><Text/></Group>", "Pos BVs Group"},
        {"<Text reject.pos=\"1 1 1\"/>", "Text"},
        {"<Text reject.pos=\"0 0 1\"/>", "Props Text"},
        {"<Node pos=\"1 2 3\"><Text/></Node>", "Pos Text"},
        {"<Node><BVs/><Text/><Text/></Node>", "BVs Text"},
        {"<Node name=\"x\"><BVs/><Text/></Node>", "Name BVs Text"},
        {"<XSprite pos=\"1 1 0\"><BVs><Rect>0 0 1 1</Rect></BVs></XSprite>", "Pos BVs Sprite"},
        {"<Primitive rect=\"0 0 10 10\" elli=\"5 5 8\"/>", "Elli"},
        {"<Primitive rect=\"0 0 10 10\"/>", "Rect"},
        // "color" is read by the element and makes a colour link too.
        {"<Primitive color=\"1 2 3 4\" rect=\"0 0 10 10\"/>", "Color Rect"},
        {"<UserProps name=\"P\"/>", "Name UserProps"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Chain(Scene(c.xml).get()), c.chain) << c.xml;

    auto ori = SceneAs<SGx2dScreenOri>("<Text rot=\"1.5707964\"/>");
    ASSERT_TRUE(ori);
    EXPECT_NEAR(ori->cosSin().x, 0, 1e-6);
    EXPECT_NEAR(ori->cosSin().y, 1, 1e-6);
    auto scale = SceneAs<SGx2dScreenScale>("<Text scale=\"2 3\"/>");
    ASSERT_TRUE(scale);
    EXPECT_EQ(scale->scale(), TVector2<float>(2, 3));
}

// Collects the texts of a scene with their contexts.
std::vector<TVector2<float>> TextPlaces(SGxNode& root)
{
    DrawSortVisitor visitor;
    visitor.begin(0, SGxContext());
    root.accept(visitor);
    std::vector<TVector2<float>> places;
    for (size_t i = 0; i < visitor.size(); ++i)
        places.emplace_back(visitor.entry(i).mContext.mTransform.tx, visitor.entry(i).mContext.mTransform.ty);
    return places;
}

TEST_F(SceneFileTest, PositionsAddUpAndGlobalPositionsLandWhereTheySay)
{
    SGxNodePtr root = Scene("<Group pos=\"100 0 0\"><Text pos=\"10 20 0\"/><Text pos=\"5 5 0\"/>"
                            "<Text global_pos=\"110 20 0\"/><Text screen_pos=\"1 1 0\"/></Group>");
    const std::vector<TVector2<float>> places = TextPlaces(*root);
    ASSERT_EQ(places.size(), 4u);
    EXPECT_EQ(places[0], TVector2<float>(110, 20));
    EXPECT_EQ(places[1], TVector2<float>(105, 5));
    EXPECT_EQ(places[2], TVector2<float>(110, 20));
    EXPECT_EQ(places[3], TVector2<float>(101, 1));
}

TEST_F(SceneFileTest, TextAlignmentColourAndWrap)
{
    const struct
    {
        const char* attrs;
        int flags;
    } cases[] = {{"", 5}, {" align=\"cb\"", 8}, {" align=\"LT\"", 21}, {" align=\"c\"", 0}, {" align=\"rxb\"", 26},
                 {" align=\"aaaaaaaaaaal\"", 16}, {" align=\"aaaaaaaaaal\"", 17}};
    for (const auto& c : cases) {
        auto text = SceneAs<SGxText>(std::string("<Text") + c.attrs + "/>");
        ASSERT_TRUE(text) << c.attrs;
        EXPECT_EQ(text->flags(), c.flags) << c.attrs;
    }
    // The colour sits in the link alone (unread channels white); the text is white under it.
    const char* coloured = "<Text color=\"10 20\" maxwidth=\"300\">Hello there</Text>";
    auto tint = SceneAs<SGxColor>(coloured);
    ASSERT_TRUE(tint);
    EXPECT_EQ(tint->color(), Color(10, 20, 255, 255));
    auto text = SceneAs<SGxText>(coloured);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), nstd::string("Hello there"));
    EXPECT_EQ(text->color(), kOpaqueWhite);
    EXPECT_EQ(text->wrapWidth(), 300);
    auto attr = SceneAs<SGxText>("<Text text=\"The keeper's log\">ignored</Text>");
    ASSERT_TRUE(attr);
    EXPECT_EQ(attr->text(), nstd::string("The keeper's log"));
}

TEST_F(SceneFileTest, PrimitivesAndUserProps)
{
    // The colour sits in the link alone; the shape is white under it.
    auto tint = SceneAs<SGxColor>("<Primitive color=\"16 32 48 128\" rect=\"0 0 4 4\"/>");
    ASSERT_TRUE(tint);
    EXPECT_EQ(tint->color().ToPacked(), 0x80102030u);
    auto rect = SceneAs<SGxRect>("<Primitive color=\"16 32 48 128\" rect=\"0 0 4 4\"/>");
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->fillColor(), 0xFFFFFFFFu);
    EXPECT_EQ(rect->frameColor(), 0u);
    auto elli = SceneAs<SGxEllipse>("<Primitive elli=\"5 6 3000000000\"/>");
    ASSERT_TRUE(elli);
    EXPECT_EQ(elli->fillColor(), 0u);
    EXPECT_EQ(elli->frameColor(), 0xFFFFFFFFu);
    EXPECT_EQ(elli->vertexCount(), 4 * 1024);

    SGxNodePtr root = Scene("<UserProps name=\"Props\"><Speed float=\"2.5\"/></UserProps>");
    SGxUserProps* props = root->findUserProps(nstd::string("Props"));
    ASSERT_TRUE(props);
    EXPECT_EQ(props->properties().GetFloat("Speed", 0), 2.5f);
}

// Drawn through the software device: a rectangle from a scene file has exactly the colour
// the file gives (not that colour multiplied by itself) and is centred on its position;
// an ellipse's outline likewise.
TEST_F(SceneFileTest, APrimitiveDrawsTheColourItsFileGives)
{
    const struct
    {
        const char* xml;
        int x, y;           // a pixel inside the shape
        uint32_t expected;  // 0xRRGGBB over black
    } cases[] = {
        {"<Primitive color=\"128 128 128 255\" rect=\"0 0 20 20\" pos=\"50 40 0\"/>", 41, 31, 0x808080u},
        {"<Primitive color=\"255 64 0 128\" rect=\"0 0 20 20\" pos=\"50 40 0\"/>", 58, 48, 0x802000u},
        {"<Primitive color=\"0 200 100 255\" elli=\"20 20 8\" pos=\"50 40 0\"/>", 70, 40, 0x00C864u},
    };
    goldentest::PictureFrame frame;
    ASSERT_TRUE(frame.Ready());
    for (const auto& c : cases) {
        SGxNodePtr scene = Scene(c.xml);
        auto picture = frame.Draw(100, 80, 0xFF000000u, [&](Fendle::Graphics& graphics) {
            SGxWidgetBase widget;
            widget.drawScene(graphics, scene.get());
        });
        auto at = [&](int x, int y) { return goldentest::RgbAt(*picture, x, y); };
        uint32_t got = at(c.x, c.y);
        for (int x = c.x - 2; got == 0 && x <= c.x + 2; ++x)  // an outline may land a pixel aside
            for (int y = c.y - 2; got == 0 && y <= c.y + 2; ++y)
                got = at(x, y);
        for (int shift : {0, 8, 16}) {
            const int want = int((c.expected >> shift) & 255), have = int((got >> shift) & 255);
            EXPECT_NEAR(have, want, 1) << c.xml << " channel at bit " << shift << " of " << std::hex << got;
        }
        EXPECT_EQ(at(5, 5), 0u) << c.xml << ": outside the shape";
    }
}

// Drawn through the software device in a small image font over black: the fullest glyph
// pixel of a scene file's text has the colour the file gives (not that colour multiplied by
// itself), alpha included; an animation of the element's colour link sets the colour alone.
TEST_F(SceneFileTest, ATextDrawsTheColourItsFileGives)
{
    const struct
    {
        const char* xml;
        uint32_t expected;  // 0xRRGGBB of the brightest pixel over black
    } cases[] = {
        {"<Text color=\"90 50 30 255\" text=\"HIlH\" pos=\"50 20 0\"/>", 0x5A321Eu},
        {"<Text color=\"250 200 60\" text=\"HIlH\" pos=\"50 20 0\"/>", 0xFAC83Cu},
        {"<Text color=\"200 100 40 128\" text=\"HIlH\" pos=\"50 20 0\"/>", 0x643214u},
        {"<Text text=\"HIlH\" pos=\"50 20 0\"/>", 0xFFFFFFu},
        {"<Text color=\"90 50 30 255\" anima=\"anims/green\" text=\"HIlH\" pos=\"50 20 0\"/>", 0x28C850u},
    };
    boost::intrusive_ptr<Fendle::ImageFont> font(new Fendle::ImageFont(tesk::vfs::Path("fonts\\tiny.txt"), true));
    ASSERT_TRUE(font->IsLoaded());
    goldentest::PictureFrame frame;
    ASSERT_TRUE(frame.Ready());
    for (const auto& c : cases) {
        SGxNodePtr scene(new SGxFont(font.get(), Scene(c.xml).get()));
        NextFrame(100);
        auto picture = frame.Draw(100, 40, 0xFF000000u, [&](Fendle::Graphics& graphics) {
            SGxWidgetBase widget;
            widget.drawScene(graphics, scene.get());
        });
        const auto* pixels = static_cast<const uint32_t*>(picture->GetBits(true));
        uint32_t brightest = 0;
        int inked = 0;
        auto weight = [](uint32_t p) { return ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255); };
        for (int k = 0; k < 100 * 40; ++k) {
            const uint32_t pixel = pixels[k] & 0xFFFFFFu;
            inked += pixel != 0;
            if (weight(pixel) > weight(brightest))
                brightest = pixel;
        }
        EXPECT_GT(inked, 20) << c.xml << ": no text drawn";
        for (int shift : {0, 8, 16}) {
            const int want = int((c.expected >> shift) & 255), have = int((brightest >> shift) & 255);
            EXPECT_NEAR(have, want, 1) << c.xml << " channel at bit " << shift << " of " << std::hex << brightest;
        }
    }
}

TEST_F(SceneFileTest, NodeCacheSharesNodesAndRefusesCycles)
{
    SGxNodePtr root = Scene("<Group><Text cash.set=\"3\" text=\"shared\"/><Node cash.get=\"3\" pos=\"1 0 0\"/></Group>");
    auto* group = dynamic_cast<SGxVecGroup*>(root.get());
    ASSERT_TRUE(group);
    ASSERT_EQ(group->children().size(), 2u);
    auto* moved = dynamic_cast<SGxPosition*>(group->children()[1].get());
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->child(), group->children()[0].get());

    // A group cached before its children are read cannot be used inside itself: that child
    // makes nothing, and the group's children after it are read.
    SGxNodePtr cyclic = Scene("<Group cash.set=\"1\"><Text/><Node cash.get=\"1\"/><Text/></Group>");
    auto* outer = dynamic_cast<SGxVecGroup*>(cyclic.get());
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->children().size(), 2u);
    EXPECT_EQ(TextPlaces(*cyclic).size(), 2u);

    // Nor can a node's own attribute links, cached before its content is read.
    SGxNodePtr own = Scene("<Node cash.set=\"1\" name=\"outer\" pos=\"1 0 0\"><Node cash.get=\"1\" name=\"in\"/></Node>");
    ASSERT_TRUE(own);
    EXPECT_EQ(TextPlaces(*own).size(), 0u);
    auto* name = dynamic_cast<SGxName*>(own.get());
    ASSERT_TRUE(name);
    auto* place = dynamic_cast<SGxPosition*>(name->child());
    ASSERT_TRUE(place);
    auto* inner = dynamic_cast<SGxName*>(place->child());
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->child(), nullptr);

    // Slots outside the cache are refused.
    SGxNodePtr outside = Scene("<Group><Text cash.set=\"16\"/><Node cash.get=\"99\" pos=\"0 0 0\"/></Group>");
    auto* second = dynamic_cast<SGxPosition*>(dynamic_cast<SGxVecGroup&>(*outside).children()[1].get());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->child(), nullptr);
}

TEST_F(SceneFileTest, GroupChildrenGoOnPastAnUnknownElement)
{
    SGxNodePtr root = Scene("<Group><Text/><Bogus/><Text/></Group>");
    EXPECT_EQ(dynamic_cast<SGxVecGroup&>(*root).children().size(), 2u);
}

// Nesting beyond what the archive enters ends the descent instead of the stack.
TEST_F(SceneFileTest, DeepNestingEnds)
{
    std::string body;
    for (int i = 0; i < 200; ++i)
        body += "<Group>";
    body += "<Text/>";
    for (int i = 0; i < 200; ++i)
        body += "</Group>";
    SGxNodePtr root = Scene(body);
    int depth = 0;
    for (SGxNode* node = root.get(); auto* group = dynamic_cast<SGxVecGroup*>(node); ++depth)
        node = group->children().empty() ? nullptr : group->children()[0].get();
    EXPECT_GT(depth, 20);
    EXPECT_LT(depth, 40);
}

TEST_F(SceneFileTest, RefusedScenesLeaveTheHolder)
{
    SGxNodePtr holder(new SGxVecGroup);
    SGxNode* before = holder.get();
    const char* bodies[] = {"", "<Bogus/>", "<Primitive/>"};
    for (const char* body : bodies)
        EXPECT_FALSE(Read(body, holder)) << body;
    EXPECT_FALSE(Read("<Text/>", holder, ""));
    std::istringstream stream("<Scene><Resources/><Text/></Scene>");
    VFS::LoaderXml ar(stream, tesk::vfs::Path("scenes\\level.xml"));
    EXPECT_FALSE(LoadSceneGraph(ar, holder, &map));
    EXPECT_EQ(holder.get(), before);
    // Elements before "Resources" are passed over.
    EXPECT_TRUE(Read("<Text/>", holder, "<Junk/><Resources><Image id=\"I\" path=\"x.png\"/></Resources>"));
}

TEST_F(SceneFileTest, FilesLoadOnceIntoAnEmptyHolder)
{
    SGxNodePtr holder;
    LoadSGxFile(holder, tesk::vfs::Path("scenes\\missing.xml"), &map);
    EXPECT_FALSE(holder);
    LoadSGxFile(holder, tesk::vfs::Path("scenes\\door.xml"), &map);
    ASSERT_TRUE(holder);
    SGxNode* first = holder.get();
    LoadSGxFile(holder, tesk::vfs::Path("scenes\\door.xml"), &map);
    EXPECT_EQ(holder.get(), first);
}

// "anima" binds at once on a text and after the tree stands on a group; both play.
TEST_F(SceneFileTest, AnimaAttributesBindAndPlay)
{
    // A "Node" has built nothing when its "anima" is read: the binding starts at the holder,
    // above which nothing else stands, and below which the content comes.
    for (const char* body : {"<Text pos=\"0 0 5\" anima=\"anims/move\"/>",
                             "<Group pos=\"0 0 5\" anima=\"anims/move\"><Text/></Group>",
                             "<Node anima=\"anims/move\"><Text pos=\"0 0 5\"/></Node>"}) {
        SGxNodePtr root = Scene(body);
        EXPECT_EQ(Chain(root.get()).substr(0, 9), "Anima Pos") << body;
        TextPlaces(*root);
        NextFrame(20);
        DrawSortVisitor visitor;
        visitor.begin(0.5f, SGxContext());
        root->accept(visitor);
        ASSERT_EQ(visitor.size(), 1u);
        EXPECT_FLOAT_EQ(visitor.entry(0).mContext.mTransform.tx, 50) << body;
    }
    // A container file that does not open adds nothing; the scene still loads.
    EXPECT_EQ(Chain(Scene("<Text pos=\"0 0 5\" anima=\"anims/none\"/>").get()), "Pos Text");
    EXPECT_EQ(Chain(Scene("<Text pos=\"0 0 5\" anima=\"../outside\"/>").get()), "Pos Text");
}

std::vector<std::string> gAnimaReports;

void CollectAnimaReport(const char* text)
{
    gAnimaReports.emplace_back(text);
}

// An animation file that is missing, named outside the data, or without its container, a slot
// that names no node, an id the resources lack: each is told once naming the scene's file, the
// element's line and the name; the scene loads without what it named.
TEST_F(SceneFileTest, AnimaFileSlotOrIdThatNamesNothingIsToldOnce)
{
    struct Hook {
        tesk::ContentErrorHook previous = tesk::SetContentErrorHook(&CollectAnimaReport);
        ~Hook() { tesk::SetContentErrorHook(previous); }
    } hook;
    const struct {
        const char* body;
        const char* told;
    } cases[] = {
        {"<Text pos=\"0 0 5\" anima=\"anims/none\"/>",
         "scenes/level.xml, line 1: animation \"anims/none\" names nothing (no file scenes/anims/none.xml)"},
        {"<Group><AnimaCtrl path=\"anims/none\"/></Group>",
         "scenes/level.xml, line 1: animation \"anims/none\" names nothing (no file scenes/anims/none.xml)"},
        {"<Text pos=\"0 0 5\" anima=\"../outside\"/>",
         "scenes/level.xml, line 1: animation \"../outside\" names nothing (a path that leaves the game's data)"},
        // A slot that names no node of its group, or climbs out of every group.
        {"<Group><Text name=\"Lamp\"/>\n<AnimaCtrl path=\"anims/move\" slot=\"Lmp\"/></Group>",
         "scenes/level.xml, line 2: node \"Lmp\" names nothing in the scene"},
        {"<Group><AnimaCtrl path=\"anims/move\" slot=\"../Lamp\"/></Group>",
         "scenes/level.xml, line 1: node \"../Lamp\" names nothing in the scene"},
        // Ids the scene's resources do not declare.
        {"<Group>\n<XSprite image.id=\"IMAGE_NOPE\"/>\n</Group>",
         "scenes/level.xml, line 2: image id \"IMAGE_NOPE\" names nothing among the resources"},
        {"<Text font.id=\"FONT_NOPE\" text=\"x\"/>", "scenes/level.xml, line 1: font \"FONT_NOPE\" names nothing"},
        // A scene file is no container.
        {"<Text pos=\"0 0 5\" anima=\"door\"/>", "scenes/door.xml: no animation container"},
    };
    for (const auto& c : cases) {
        gAnimaReports.clear();
        tesk::ForgetNamesTold();
        EXPECT_TRUE(Scene(c.body)) << c.body;
        ASSERT_EQ(gAnimaReports.size(), 1u) << c.body;
        EXPECT_EQ(gAnimaReports[0].rfind(c.told, 0), 0u) << gAnimaReports[0];
    }
    gAnimaReports.clear();
    Scene("<Text pos=\"0 0 5\" anima=\"anims/move\"/>");
    EXPECT_TRUE(gAnimaReports.empty());
}

// "../Lamp/Visibility" inside two groups binds relative to the outer group.
TEST_F(SceneFileTest, AnimaCtrlSlotClimbsGroups)
{
    SGxNodePtr root = Scene("<Group><Text name=\"Lamp\" vis=\"1\"/><Group>"
                            "<AnimaCtrl path=\"anims/lamp\" slot=\"../Lamp/Visibility\" name=\"Switch\"/>"
                            "</Group></Group>");
    nstd::string path("Lamp/Visibility");
    auto* visibility = dynamic_cast<SGxVisibility*>(root->findNode(path));
    ASSERT_TRUE(visibility);
    SGxFindVisitorT<SGxAnimaControl> finder;
    root->accept(finder);
    ASSERT_TRUE(finder.result());
    AnimaControl* control = finder.result()->control();
    ASSERT_TRUE(control);
    EXPECT_FALSE(control->isPlaying());
    control->play();
    NextFrame(20);
    EXPECT_TRUE(visibility->animate(0.25f));
    EXPECT_FLOAT_EQ(visibility->alpha(), 0.75f);

    // Climbing out of every group finds nothing to bind to.
    SGxNodePtr lost = Scene("<Group><AnimaCtrl path=\"anims/lamp\" slot=\"../../x\"/></Group>");
    SGxFindVisitorT<SGxAnimaControl> none;
    lost->accept(none);
    EXPECT_FALSE(none.result());
}

// The sprite's play control says "stop" for the first two seconds of drawing, then "play".
TEST_F(SceneFileTest, AutoplayStartsAfterTheDelay)
{
    SGxNodePtr root = Scene("<XSprite autoplay=\"2\"/>");
    ASSERT_EQ(Chain(root.get()), "Anima Sprite");
    auto* sprite = dynamic_cast<SGxSprite*>(dynamic_cast<SGxLink&>(*root).child());
    PlayableActionId request = PlayableAction_Stop;
    for (int frame = 1; frame <= 8; ++frame) {
        NextFrame(250);
        sprite->playControl().evaluate(0.25f, &request);
        EXPECT_EQ(request, frame < 8 ? PlayableAction_Stop : PlayableAction_Play) << "frame " << frame;
    }
}

TEST_F(SceneFileTest, SpriteImageFromTheFilesFolder)
{
    auto sprite = SceneAs<SGxSprite>("<XSprite image_path=\"pics/red\"/>");
    ASSERT_TRUE(sprite);
    ASSERT_TRUE(sprite->image());
    auto child = SceneAs<SGxSprite>("<XSprite><Image path=\"pics/red\" cols=\"2\"/></XSprite>");
    ASSERT_TRUE(child && child->image());
}

} // namespace
