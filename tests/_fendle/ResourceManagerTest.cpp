// Resource manager: manifests and their errors, ids and groups, stepwise loads, kinds.
#include "ImageFixtures.h"
#include "core/AssertHook.h"
#include "core/LogCapture.h"
#include "core/VfsFixture.h"
#include "tesk/_fendle/Image.h"
#include "tesk/_fendle/ResourceManager.Res.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/core/ContentErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Fendle::ResourceManager;

// Tests the resource manager from the manifest text to the loaded resource. A test puts files into
// a data folder, has Read wrap a body in the manifest frame and parse it, then asks the manager
// for entries by id or loads them by group. Parsing and loading each have a context that carries
// the failure flag and the error text, and most expectations compare that text exactly. The
// fixture's manager and its one-time mount are shared by the helpers, so files and reads have to
// come in the order the test gives.
class ResourceManagerTest : public vfstest::VfsTest {
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        // One 4x4 red picture serves as both image files; tests that load them look at paths and
        // flags, not at what is drawn.
        const std::filesystem::path red = imagetest::MagickFiles::Get().Make("red4.png", "-size 4x4 xc:red", "PNG32:");
        Put("images/red.png", vfstest::ReadFile(red));
        Put("images/cursors/pointer.png", vfstest::ReadFile(red));
        Put("strings/common.xml",
            "<StringTable>\n<String id=\"HELLO\">Hello</String>\n<String id=\"BYE\">Bye</String>\n</StringTable>\n");
        Put("fx/spark.xml", "<ParticleSystem>\n<Emitter/>\n</ParticleSystem>\n");
    }
    void TearDown() override
    {
        // The manager goes first, while the file system and the files its resources came from are
        // still there.
        manager.reset();
        VfsTest::TearDown();
    }
    void Put(const std::string& name, const std::string& bytes) { vfstest::WriteFile(Dirs() / name, bytes); }

    // Writes a manifest and reads it; the first error text, or "" on success.
    std::string Read(const std::string& name, const std::string& body)
    {
        Put(name, "<?xml version=\"1.0\"?>\n<ResourceManifest>\n" + body + "</ResourceManifest>\n");
        return ReadFile(name);
    }
    std::string ReadFile(const std::string& name)
    {
        // The folder is mounted at the first read, after the test has put its first files, and
        // only once. Later calls may still rewrite a manifest and read it again.
        if (mFirstMount) {
            EXPECT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
            mFirstMount = false;
        }
        ResourceManager::ParseContext context;
        const bool ok = manager->LoadManifest(tesk::vfs::Path(name.c_str()), context);
        // The return value and the context's flag are two reports of one outcome and must agree.
        EXPECT_EQ(ok, !context.failed);
        return ok ? std::string() : context.error.str();
    }
    std::string Path(const char* id) const
    {
        ResourceManager::BaseRes* entry = manager->FindRes(id, ResourceManager::kAny);
        return entry ? entry->mPath.str() : "<none>";
    }

    std::unique_ptr<ResourceManager> manager = std::make_unique<ResourceManager>();
    bool mFirstMount = true;
};

// The content errors told while it lives (each told once per run: forgotten at its start).
class ToldReports {
public:
    ToldReports()
    {
        tesk::ForgetNamesTold();
        Texts().clear();
        // The lambda captures nothing, so it can reach the texts only through the static list. The
        // hook that was set before is kept for the destructor to put back.
        mPrevious = tesk::SetContentErrorHook([](const char* text) { Texts().emplace_back(text); });
    }
    ~ToldReports() { tesk::SetContentErrorHook(mPrevious); }
    // A copy would put the previous hook back a second time, perhaps while the original is still
    // listening.
    ToldReports(const ToldReports&) = delete;
    ToldReports& operator=(const ToldReports&) = delete;
    static std::vector<std::string>& Texts()
    {
        // The list outlives each object, which is why the constructor has to empty it.
        static std::vector<std::string> texts;
        return texts;
    }

private:
    tesk::ContentErrorHook mPrevious = nullptr;
};

TEST(ResourceSections, HashBucketsOfTheSectionNames)
{
    // The bucket is the low four bits of the name's hash, one of 16. Font and Cursor share bucket
    // 8, so a bucket alone does not identify a name.
    const std::pair<const char*, uint32_t> buckets[] = {
        {"Ref", 2},    {"Image", 15},  {"Sound", 1},       {"Font", 8},        {"String", 10},
        {"StringTable", 4}, {"PSystem", 12}, {"SetDefaults", 5}, {"Gui.Widget", 3}, {"Cursor", 8},
    };
    for (const auto& [name, bucket] : buckets)
        EXPECT_EQ(ResourceManager::Section::Hash(name) & 15, bucket) << name;
    // Sound, Gui.Widget and Cursor have a bucket checked above but are not looked up here.
    for (const char* name : {"Ref", "Image", "Font", "String", "StringTable", "PSystem", "SetDefaults"}) {
        ASSERT_NE(ResourceManager::Section::Find(name), nullptr) << name;
        EXPECT_STREQ(ResourceManager::Section::Find(name)->GetName(), name);
    }
    // An unknown name gives null, not the section that happens to sit in its bucket.
    EXPECT_EQ(ResourceManager::Section::Find("Texture"), nullptr);
}

TEST_F(ResourceManagerTest, TheOneInstanceIsKnownWhileItLives)
{
    EXPECT_EQ(ResourceManager::Get(), manager.get());
    // Destroying the manager also clears the global pointer, so Get never hands out a dead
    // instance.
    manager.reset();
    EXPECT_EQ(ResourceManager::Get(), nullptr);
}

TEST_F(ResourceManagerTest, BrokenManifestsGiveTheFirstErrorWithLineAndFile)
{
    CapturedBoxes boxes(tesk::kIdIgnore);
    Put("other.xml", "<?xml version=\"1.0\"?>\n<Manifest>\n</Manifest>\n");
    const std::pair<std::string, std::string> cases[] = {
        {"<Resources>\n</Resources>\n", "bad.xml, line 3: No id specified."},
        {"stray words\n", "bad.xml, line 3: Element Not Expected 'stray words'"},
        {"<Include name=\"x.xml\"/>\n", "bad.xml, line 3: Incorrect Include element"},
        {"<Resources id=\"A\">\n<Font path=\"!sys:Serif\"/>\n</Resources>\n", "bad.xml, line 4: SysFont needs point size"},
    };
    for (const auto& [body, error] : cases) {
        // A fresh manager for each case keeps the entries and errors of one body out of the next.
        manager = std::make_unique<ResourceManager>();
        EXPECT_EQ(Read("bad.xml", body), error) << body;
    }
    EXPECT_EQ(ReadFile("absent.xml"), "Resource file not found: absent.xml");
    EXPECT_EQ(ReadFile("other.xml"), "other.xml, line 2: Expecting ResourceManifest tag");
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ResourceManagerTest, EntriesParsedBeforeAnErrorStayAndAFailedEntryLeavesNoTrace)
{
    // The image is complete before the font fails for want of a size, so the group keeps one entry
    // and the font's id leads nowhere.
    EXPECT_NE(Read("m.xml", "<Resources id=\"A\">\n<Image id=\"GOOD\" path=\"images/red\"/>\n"
                            "<Font id=\"BAD\" path=\"!sys:Serif\"/>\n</Resources>\n"),
              "");
    EXPECT_EQ(manager->GetGroupSize("A"), 1);
    EXPECT_EQ(Path("GOOD"), "images/red");
    EXPECT_EQ(Path("BAD"), "<none>");
}

TEST_F(ResourceManagerTest, AnErrorInAnIncludedFileNamesBothFiles)
{
    Put("sub/inner.xml", "<?xml version=\"1.0\"?>\n<ResourceManifest>\n<Resources/>\n</ResourceManifest>\n");
    EXPECT_EQ(Read("outer.xml", "\n<Include path=\"sub/inner.xml\"/>\n"),
              "sub/inner.xml, line 3: No id specified. (in the manifest included at outer.xml, line 4)");
}

// An element no reader takes, a word none of the fixed ones, a file that is not there: each
// told once, at its file and line, in the wording every content reader uses. The manifest goes
// on past an element or a word; a missing include stops it, told.
TEST_F(ResourceManagerTest, ManifestFaultsAreToldOnceAtTheirLine)
{
    CapturedBoxes boxes(tesk::kIdIgnore);
    struct Case {
        const char* body;
        // Several reports are joined with '|'. The text is compared as a beginning only, so a case
        // may stop before a long list of allowed names.
        const char* report;
        int entries;  // entries of group A read
    };
    // In the nested image case the inner Image is told but the X inside it is not, since an
    // element that is not read is skipped with all it holds. Entries whose file is missing still
    // count as entries of the group. In the case with numbers, "1O" ends in the letter O, while "
    // 2 " and "0," pass.
    const Case cases[] = {
        {"<Textures id=\"B\"><Image path=\"x\"/></Textures>\n<Resources id=\"A\">\n<String id=\"S\"/>\n"
         "</Resources>\n",
         "m.xml, line 3: element \"Textures\" is not read in \"ResourceManifest\" (it may be: Resources, Include)", 1},
        {"<Resources id=\"A\">\n<Texture path=\"x\"/>\n<String id=\"S\"/>\n</Resources>\n",
         "m.xml, line 4: element \"Texture\" is not read in \"Resources\" (it may be: ", 1},
        {"<Resources id=\"A\">\n<Image path=\"images/red\"><Image path=\"b\"><X/></Image></Image>\n"
         "<String id=\"S\"/>\n</Resources>\n",
         "m.xml, line 4: element \"Image\" is not read in \"Image\"", 2},
        {"<Resources id=\"A\">\n<Image path=\"images/red\" anim=\"sometimes\"/>\n</Resources>\n",
         "m.xml, line 4: image animation \"sometimes\" is none of: none, once, pingpong, loop", 1},
        {"<Resources id=\"A\">\n<Image path=\"images/gone\"/>\n<Font path=\"fonts/none.txt\"/>\n</Resources>\n"
         "<Resources id=\"B\">\n<StringTable id=\"T\" path=\"strings/none.xml\"/>\n<PSystem id=\"P\" path=\"fx/none\"/>\n"
         "<Image id=\"I\" path=\"images/red\"/>\n</Resources>\n",
         "m.xml, line 4: image file \"images/gone\" names nothing (no file images/gone, nor with .jpg, .png or .ogv)|"
         "m.xml, line 5: file \"fonts/none.txt\" names nothing (no file fonts/none.txt)|"
         "m.xml, line 8: file \"strings/none.xml\" names nothing (no file strings/none.xml)|"
         "m.xml, line 9: particle system \"fx/none\" names nothing (no file fx/none.xml)",
         2},
        // A number with a letter glued to it, or a word where numbers belong, is told with its
        // text; a list as the parsers read it ("1,", blanks around an item) is no fault.
        {"<Resources id=\"A\">\n<Image path=\"images/red\" cols=\"4x\" rows=\" 2 \"/>\n"
         "<Image id=\"I2\" path=\"images/red\" anim=\"loop\" framedelay=\"ninety\"/>\n"
         "</Resources>\n<Resources id=\"C\">\n<Font path=\"!sys:Arial\" size=\"12\" line_spacing=\"1O\" "
         "char_spacing=\"0,\"/>\n</Resources>\n",
         "m.xml, line 4: \"4x\" in attribute \"cols\" of \"Image\" is not a number|"
         "m.xml, line 5: \"ninety\" in attribute \"framedelay\" of \"Image\" is not a number|"
         "m.xml, line 8: \"1O\" in attribute \"line_spacing\" of \"Font\" is not a number",
         2},
        // A folder that holds nothing is told at its SetDefaults, not at each entry under it.
        {"<Resources id=\"A\">\n<SetDefaults path=\"imagez\"/>\n<Image path=\"red\"/>\n<Image path=\"blue\"/>\n"
         "</Resources>\n",
         "m.xml, line 4: folder \"imagez\" names nothing (no folder imagez in the game's files)", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        manager = std::make_unique<ResourceManager>();
        // Lives for one case only, so the reports collected below belong to this body alone.
        ToldReports told;
        EXPECT_EQ(Read("m.xml", c.body), "");
        std::string reports;
        for (const std::string& text : ToldReports::Texts())
            reports += (reports.empty() ? "" : "|") + text;
        EXPECT_EQ(reports.substr(0, std::string(c.report).size()), c.report) << reports;
        // Since the comparison above looks at the beginning only, the count catches extra reports.
        // Three bars in the expected text mean four reports.
        EXPECT_EQ(ToldReports::Texts().size(), size_t(std::count(c.report, c.report + std::strlen(c.report), '|') + 1))
            << reports;
        EXPECT_EQ(manager->GetGroupSize("A"), c.entries);
        // Loading the entries that name nothing tells nothing more.
        for (const char* group : {"A", "B"}) {
            ResourceManager::LoadContext context;
            // A load may fail here, but its context must then be marked as told, so that whoever
            // reads the error does not show it again.
            if (!manager->LoadGroup(group, context)) {
                EXPECT_TRUE(context.told) << context.error.str();
            }
        }
        // Few cases have a group B, and FindGroup gives null for the rest. LoadAll is tried as
        // well, because LoadGroup stops at an entry that fails.
        if (manager->FindGroup("B"))
            manager->FindGroup("B")->LoadAll();
        // The hook is still adding to the same list, so joining it again and comparing lengths
        // shows whether the loads told anything; even an empty text would add a bar.
        EXPECT_EQ(reports.size(), [&] {
            std::string all;
            for (const std::string& text : ToldReports::Texts())
                all += (all.empty() ? "" : "|") + text;
            return all.size();
        }());
    }
    manager = std::make_unique<ResourceManager>();
    ToldReports told;
    // Unlike the cases above, a missing include makes the read fail. The same text is then both
    // the manifest's error and the one report.
    EXPECT_EQ(Read("m.xml", "<Include path=\"missing.xml\"/>\n"),
              "m.xml, line 3: manifest \"missing.xml\" names nothing (no file missing.xml)");
    EXPECT_EQ(ToldReports::Texts(),
              std::vector<std::string>{"m.xml, line 3: manifest \"missing.xml\" names nothing (no file missing.xml)"});
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Filled by a hook that captures nothing, so it has to live outside the test; it is emptied before
// each case.
std::vector<std::string> gReports;

// Text where only elements belong ends the manifest. When it is what the parser finds not
// sound (a control character alone on a line), the parser's report is the one report and the
// manifest's error is marked told (its reader shows no second box); plain text is the
// manifest's own error, for its reader to tell.
TEST_F(ResourceManagerTest, TextWhereElementsBelongIsToldOnce)
{
    const tesk::ContentErrorHook previous = tesk::SetContentErrorHook([](const char* text) { gReports.emplace_back(text); });
    struct Case {
        const char* body;
        bool told;
        const char* report;  // the parser's, when it tells one
    };
    // Columns count from 1: two blanks before the control character put it at column 3. The
    // control characters are the parser's to report, the plain words are not.
    const Case cases[] = {
        {"\x01\n", true, "m.xml, line 3, column 1: a control character, which is no text"},
        {"<Resources id=\"A\">\n\x02\n</Resources>\n", true,
         "m.xml, line 4, column 1: a control character, which is no text"},
        {"  \x1F  \n<Resources id=\"A\"/>\n", true, "m.xml, line 3, column 3: a control character, which is no text"},
        {"oops\n", false, nullptr},
        {"<Resources id=\"A\">\noops\n</Resources>\n", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        gReports.clear();
        Put("m.xml", std::string("<?xml version=\"1.0\"?>\n<ResourceManifest>\n") + c.body + "</ResourceManifest>\n");
        // The test needs the whole context, not just the text Read returns, so it repeats the
        // mount that ReadFile would have done.
        if (mFirstMount) {
            ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
            mFirstMount = false;
        }
        ResourceManager::ParseContext context;
        EXPECT_FALSE(manager->LoadManifest(tesk::vfs::Path("m.xml"), context));
        // With a start of 0, rfind can match only at the front, so this checks how the text
        // begins.
        EXPECT_EQ(context.error.str().rfind("m.xml, line ", 0), 0u) << context.error.str();
        EXPECT_NE(context.error.str().find(": Element Not Expected"), std::string::npos) << context.error.str();
        EXPECT_EQ(context.told, c.told);
        // For plain text the list must stay empty: the error waits in the context, with told still
        // false.
        EXPECT_EQ(gReports, c.report ? std::vector<std::string>{c.report} : std::vector<std::string>{});
    }
    // Puts the earlier hook back, or later tests would go on writing into gReports.
    tesk::SetContentErrorHook(previous);
}

TEST_F(ResourceManagerTest, IncludeCyclesAreErrors)
{
    Put("a.xml", "<?xml version=\"1.0\"?>\n<ResourceManifest>\n<Include path=\"b.xml\"/>\n</ResourceManifest>\n");
    Put("b.xml", "<?xml version=\"1.0\"?>\n<ResourceManifest>\n<Include path=\"a.xml\"/>\n</ResourceManifest>\n");
    const std::string error = ReadFile("a.xml");
    EXPECT_EQ(error.rfind("b.xml, line 3: Include cycle: a.xml", 0), 0u) << error;
}

TEST_F(ResourceManagerTest, IncludePathsResolveBesideTheIncludingFileUnlessAbsolute)
{
    Put("sub/dir/up.xml",
        "<?xml version=\"1.0\"?>\n<ResourceManifest>\n<Resources id=\"G\"><String id=\"UP\"/></Resources>\n"
        "</ResourceManifest>\n");
    Put("top.xml",
        "<?xml version=\"1.0\"?>\n<ResourceManifest>\n<Resources id=\"G\"><String id=\"TOP\"/></Resources>\n"
        "</ResourceManifest>\n");
    Put("sub/plain.xml",
        "<?xml version=\"1.0\"?>\n<ResourceManifest>\n<Resources id=\"G\"><String id=\"PLAIN\"/></Resources>\n"
        "</ResourceManifest>\n");
    // The manifest lies in sub/dir. "../plain.xml" climbs from there to sub/plain.xml, even with
    // an empty abs attribute; "./top.xml" is found at the top of the data folder, not in sub/dir;
    // the bare "up.xml", given as file instead of path, is found beside the manifest.
    EXPECT_EQ(Read("sub/dir/m.xml", "<Include path=\"../plain.xml\" abs=\"\"/>\n<Include path=\"./top.xml\"/>\n"
                                    "<Include file=\"up.xml\"/>\n"),
              "");
    // Each included file adds one string to group G, so finding all three ids shows that each path
    // led to the right file.
    for (const char* id : {"PLAIN", "TOP", "UP"})
        EXPECT_NE(manager->FindRes(id, ResourceManager::kString), nullptr) << id;
}

TEST_F(ResourceManagerTest, DefaultsGivePathsAndIdsUntilTheGroupEnds)
{
    EXPECT_EQ(Read("m.xml", "<Resources id=\"Init\">\n"
                            "<SetDefaults path=\"images/cursors\" idprefix=\"IMAGE_CURSOR_/\"/>\n"
                            "<Image path=\"pointer.png\"/>\n<Image id=\"ARROW\" path=\"arrow\" alphaimage=\"arrow_a\"/>\n"
                            "<Image id=\"REF\" path=\"!ref:IMAGE_CURSOR_ARROW\"/>\n"
                            "</Resources>\n<Resources id=\"Game\">\n<Image path=\"images/red\"/>\n</Resources>\n"),
              "");
    // An image without an id takes its file name without the extension, after the prefix:
    // "pointer.png" becomes IMAGE_CURSOR_pointer. The slash that ends the given prefix is dropped,
    // and the folder is joined with backslashes.
    EXPECT_EQ(Path("IMAGE_CURSOR_pointer"), "images\\cursors\\pointer.png");
    EXPECT_EQ(Path("IMAGE_CURSOR_ARROW"), "images\\cursors\\arrow");
    // A "!ref:" path names an id, not a file, so the default folder is not put before it. The
    // reference has to spell out the full id, prefix included.
    EXPECT_EQ(Path("IMAGE_CURSOR_REF"), "!ref:IMAGE_CURSOR_ARROW");
    // The second group has no defaults, so its path stays as written and its id is the bare file
    // name.
    EXPECT_EQ(Path("red"), "images/red");
    auto* arrow = static_cast<ResourceManager::ImageRes*>(manager->FindRes("IMAGE_CURSOR_ARROW", ResourceManager::kImage));
    EXPECT_EQ(arrow->mAlphaPath.str(), "images\\cursors\\arrow_a");
    // Group names are matched with case: "init" does not find "Init".
    EXPECT_EQ(manager->FindGroup("init"), nullptr);
    // SetDefaults shapes the entries after it but is not one itself, so the group has three.
    EXPECT_EQ(manager->GetGroupSize("Init"), 3);
}

TEST_F(ResourceManagerTest, ImageAttributesReachTheImage)
{
    // Words are taken in either case, as "ADD" and "Loop" show. The two attributes with empty
    // values at the end count by being there.
    EXPECT_EQ(Read("m.xml", "<Resources id=\"A\">\n<Image id=\"FX\" path=\"images/red\" cols=\"4\" rows=\"2\" blend=\"ADD\""
                            " colorop=\"add\" anim=\"Loop\" framedelay=\"90\" a8r8g8b8=\"\" minsubdivide=\"\"/>\n"
                            "<Image id=\"PLAIN\" path=\"images/red\" drawmode=\"mulinvdst\" framedelay=\"50\"/>\n"
                            "</Resources>\n"),
              "");
    auto* plain = static_cast<ResourceManager::ImageRes*>(manager->FindRes("PLAIN", ResourceManager::kImage));
    EXPECT_EQ(plain->mDrawMode, 5);
    // PLAIN has no anim, so its framedelay of 50 is not taken over and the delay stays at -1.
    EXPECT_EQ(plain->mFrameDelay, -1);
    // No group was loaded before this; GetImage loads the entry when asked.
    boost::intrusive_ptr<Fendle::Image> image = manager->GetImage("FX");
    ASSERT_TRUE(image);
    // The blend and colorop attributes both end up in one draw mode, as separate bits.
    EXPECT_EQ(image->GetDrawMode(), 1 | 8);
    EXPECT_EQ(image->GetCols(), 4);
    EXPECT_EQ(image->GetRows(), 2);
    // The mask leaves other flags out of the comparison, so this asks only that both are set.
    EXPECT_EQ(image->GetFlags() & (Fendle::Image::kWant32Bit | Fendle::Image::kMinSubdivide),
              uint32_t(Fendle::Image::kWant32Bit | Fendle::Image::kMinSubdivide));
    ASSERT_NE(image->GetAnim(), nullptr);
    // "Loop" is the fourth of none, once, pingpong, loop, which gives 3 when counting from 0.
    EXPECT_EQ(image->GetAnim()->GetMode(), 3);
    EXPECT_EQ(image->GetAnim()->GetDelay(), 90);
    // get wraps the resource in a boost::any. The cast must name the exact pointer type, or it
    // throws, and the pointer must be the very image GetImage returned.
    EXPECT_EQ(boost::any_cast<boost::intrusive_ptr<Fendle::Image>>(manager->get("FX")), image);
    EXPECT_TRUE(manager->get("NOTHING").empty());
}

TEST_F(ResourceManagerTest, StringValuesTurnEscapedNewlinesIntoLineFeeds)
{
    // In the file these are a backslash and a letter, not line feeds. Only S1 has defines="n", so
    // its "\n" and "\N" both become line feeds, its plain letters n stay, and S2 keeps its
    // backslash.
    EXPECT_EQ(Read("m.xml", "<Resources id=\"A\">\n"
                            "<String id=\"S1\" value=\"one\\ntwo and n\\Nthree\" defines=\"n\"/>\n"
                            "<String id=\"S2\" value=\"one\\ntwo\"/>\n</Resources>\n"),
              "");
    auto value = [&](const char* id) {
        return static_cast<ResourceManager::StringRes*>(manager->FindRes(id, ResourceManager::kString))->mValue.str();
    };
    EXPECT_EQ(value("S1"), "one\ntwo and n\nthree");
    EXPECT_EQ(value("S2"), "one\\ntwo");
}

// Content errors in a normal run: no assertion box, the log names the manifest, the id and
// the files, and the game goes on with what it can use.
TEST_F(ResourceManagerTest, EqualIdsAreAContentErrorAndTheLaterEntryWins)
{
    CapturedBoxes boxes(tesk::kIdOk, false);
    LogCapture log;
    EXPECT_EQ(Read("m.xml", "<Resources id=\"A\">\n<Image id=\"X\" path=\"images/red\"/>\n"
                            "<Image id=\"X\" path=\"images/cursors/pointer\"/>\n</Resources>\n"),
              "");
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_NE(log.Text().find("Content error: The resource id X is declared twice: \"images/red\" in m.xml, then "
                              "\"images/cursors/pointer\" in m.xml; the later one is used"),
              std::string::npos)
        << log.Text();
    // The id now leads to the later entry, which decides what a lookup returns.
    EXPECT_EQ(Path("X"), "images/cursors/pointer");
    ResourceManager::LoadContext context;
    EXPECT_TRUE(manager->LoadGroup("A", context));
    // The earlier entry lost its id but not its place in the group: it is still the first one and
    // is loaded with the rest.
    EXPECT_TRUE(manager->FindGroup("A")->At(0)->mLoaded);
}

TEST_F(ResourceManagerTest, AMissingImageIsAContentErrorNamingItsIdManifestAndLine)
{
    CapturedBoxes boxes(tesk::kIdOk, false);
    LogCapture log;
    EXPECT_EQ(Read("m.xml", "<Resources id=\"A\">\n<Image id=\"OK\" path=\"images/red\"/>\n"
                            "<Image id=\"GONE\" path=\"images/gone\"/>\n</Resources>\n"
                            "<Resources id=\"Later\">\n<Image id=\"LOST\" path=\"images/lost\"/>\n</Resources>\n"),
              "");
    ResourceManager::LoadContext context;
    EXPECT_FALSE(manager->LoadGroup("A", context));
    const std::string expected =
        "m.xml, line 5: image file \"images/gone\" names nothing (no file images/gone, nor with .jpg, .png or .ogv)";
    EXPECT_EQ(context.error.str(), expected);
    // Asked for on demand, a missing image is left out and the caller goes on.
    EXPECT_FALSE(manager->GetImage("LOST"));
    // The failed group load does not spoil the entries that are sound.
    EXPECT_TRUE(manager->GetImage("OK"));
    EXPECT_TRUE(boxes.Boxes().empty());
    // Told once, when the manifest was read: the group's load that ends on it tells it no second time.
    const std::string report = "Content error: " + expected;
    const size_t told = log.Text().find(report);
    EXPECT_NE(told, std::string::npos) << log.Text();
    // The search goes on behind the first report and leaves out the "Content error: " prefix, so a
    // second mention in any form would be found.
    EXPECT_EQ(log.Text().find(expected, told + report.size()), std::string::npos) << log.Text();
    // Told when the manifest is read, though its group was never loaded.
    EXPECT_NE(log.Text().find("Content error: m.xml, line 8: image file \"images/lost\" names nothing"),
              std::string::npos)
        << log.Text();
}

TEST_F(ResourceManagerTest, WeakGroupsShadowOnlyWhileLinked)
{
    // Both groups declare CUR, the second as weak. It is not reported as a duplicate to the
    // reader, and the first value holds although the weak one comes later.
    EXPECT_EQ(Read("m.xml", "<Resources id=\"Small\">\n<String id=\"CUR\" value=\"small\"/>\n</Resources>\n"
                            "<Resources id=\"Big\">\n<SetDefaults weak=\"\"/>\n<String id=\"CUR\" value=\"big\"/>\n"
                            "</Resources>\n<Resources id=\"After\">\n<String id=\"OTHER\"/>\n</Resources>\n"),
              "");
    auto value = [&] {
        return static_cast<ResourceManager::StringRes*>(manager->FindRes("CUR", ResourceManager::kString))->mValue.str();
    };
    EXPECT_EQ(value(), "small");
    // Weakness is a default like the others and ends with its group.
    EXPECT_FALSE(manager->FindGroup("After")->At(0)->mWeak);
    // Linking puts the weak group's ids in front; unlinking brings back the entry they hid, so the
    // two calls belong in pairs.
    manager->FindGroup("Big")->LinkIds();
    EXPECT_EQ(value(), "big");
    manager->FindGroup("Big")->UnlinkIds();
    EXPECT_EQ(value(), "small");
}

TEST_F(ResourceManagerTest, RefsReachTheirTargetOnceLoadedAndNeverLoop)
{
    EXPECT_EQ(Read("m.xml", "<Resources id=\"A\">\n<Image id=\"PIC\" path=\"images/red\"/>\n"
                            "<Ref id=\"ALIAS\" path=\"PIC\"/>\n<Ref id=\"SELF\" path=\"SELF\"/>\n"
                            "<Ref id=\"LOST\" path=\"NOWHERE\"/>\n</Resources>\n"
                            "<Resources id=\"Ring\">\n<Image id=\"R1\" path=\"!ref:R2\"/>\n"
                            "<Image id=\"R2\" path=\"!ref:R1\"/>\n<StringTable id=\"T\" path=\"!ref:T\"/>\n"
                            "</Resources>\n"),
              "");
    // R1 points to R2 and R2 back to R1, while T points to itself. The lookups must end empty
    // instead of following the circle.
    EXPECT_FALSE(manager->GetImage("R1"));
    EXPECT_EQ(manager->GetStringTable("T"), nullptr);
    ResourceManager::LoadContext ring;
    EXPECT_FALSE(manager->LoadGroup("Ring", ring));
    EXPECT_EQ(ring.error.str(), "Ref image not found: !ref:R2 (resource R1 of m.xml, line 10)");
    // Before its load step a Ref can be found only as a Ref; asked for as an image, it gives null.
    EXPECT_EQ(manager->FindRes("ALIAS", ResourceManager::kImage), nullptr);
    EXPECT_EQ(manager->FindRes("ALIAS", ResourceManager::kRef)->mKind, ResourceManager::kRef);
    ResourceManager::LoadContext context;
    manager->BeginGroupLoad("A", context);
    // The first two steps load PIC and then ALIAS, in the order of the manifest, so the alias
    // finds its target ready.
    EXPECT_TRUE(manager->LoadNextResource(context));
    EXPECT_TRUE(manager->LoadNextResource(context));
    // Once loaded, the alias yields the entry of PIC itself, not a copy.
    EXPECT_EQ(manager->FindRes("ALIAS", ResourceManager::kImage), manager->FindRes("PIC", ResourceManager::kAny));
    // The third step meets SELF, which leads only to itself, and ends the load, so LOST is not
    // reached.
    EXPECT_FALSE(manager->LoadNextResource(context));
    EXPECT_EQ(context.error.str(), "Ref resource not found: SELF (resource SELF of m.xml, line 6)");
    EXPECT_EQ(manager->FindRes("SELF", ResourceManager::kImage), nullptr);
}

TEST_F(ResourceManagerTest, GroupsLoadStepByStepAndReportTheEntryThatFailed)
{
    EXPECT_EQ(Read("m.xml", "<Resources id=\"A\">\n<Image id=\"I1\" path=\"images/red\"/>\n"
                            "<String id=\"S\" value=\"v\"/>\n<StringTable id=\"T\" path=\"strings/common.xml\"/>\n"
                            "<Image id=\"I2\" path=\"images/cursors/pointer\"/>\n"
                            "<StringTable id=\"T2\" path=\"!ref:T\"/>\n</Resources>\n"
                            "<Resources id=\"Broken\">\n<Image id=\"OK\" path=\"images/red\"/>\n"
                            "<Image id=\"GONE\" path=\"images/gone\"/>\n<Image id=\"NEVER\" path=\"images/red\"/>\n"
                            "</Resources>\n<Resources id=\"Fx\">\n<PSystem id=\"MISSING\" path=\"fx/none\"/>\n"
                            "<PSystem id=\"SPARK\" path=\"fx/spark\"/>\n</Resources>\n"
                            "<Resources id=\"Sys\">\n<Font id=\"SYS\" path=\"!sys:Serif\" size=\"9\"/>\n"
                            "<Image id=\"AFTER\" path=\"images/red\"/>\n</Resources>\n"),
              "");
    // Two images are loaded ahead of their group, to show that the group load below still takes a
    // step for each entry.
    ASSERT_TRUE(manager->GetImage("I1"));
    ASSERT_TRUE(manager->GetImage("I2"));
    ResourceManager::LoadContext context;
    manager->BeginGroupLoad("A", context);
    int steps = 0;
    // Each true result is one entry handled. False means either the end or a failure, and
    // context.failed tells them apart.
    while (manager->LoadNextResource(context))
        ++steps;
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(manager->GetGroupSize("A"), 5);
    EXPECT_FALSE(context.failed);
    // T2 is a reference to T, so both ids give the same table. The lookup of "bye" finds "BYE",
    // whatever the case.
    EXPECT_EQ(manager->GetString("T2", "bye").str(), "Bye");
    EXPECT_EQ(manager->GetStringTable("T"), manager->GetStringTable("T2"));

    // The same context is used for group after group; starting a load clears what the previous one
    // left in it.
    EXPECT_FALSE(manager->LoadGroup("Broken", context));
    EXPECT_EQ(context.error.str(), "m.xml, line 12: image file \"images/gone\" names nothing (no file images/gone, "
                                   "nor with .jpg, .png or .ogv)");
    // The load stops at GONE, so the entry after it is left unloaded although its file exists.
    EXPECT_FALSE(manager->FindRes("NEVER", ResourceManager::kImage)->mLoaded);

    manager->BeginGroupLoad("Fx", context);
    // The missing particle system leaves its text in the context, yet its own step still returns
    // true; it is the next call that returns false.
    EXPECT_TRUE(manager->LoadNextResource(context));
    EXPECT_EQ(context.error.str(), "m.xml, line 16: particle system \"fx/none\" names nothing (no file fx/none.xml)");
    EXPECT_FALSE(manager->LoadNextResource(context));

    // A kind that fails without a text of its own still fails the group load.
    EXPECT_FALSE(manager->LoadGroup("Sys", context));
    // With no text from the font itself, the manager builds one from the id and adds the manifest
    // and line.
    EXPECT_EQ(context.error.str(), "Failed to load resource: SYS (resource SYS of m.xml, line 20)");
    EXPECT_FALSE(manager->FindRes("AFTER", ResourceManager::kImage)->mLoaded);

    // A group that does not exist acts like an empty one: the first step returns false, and the
    // flag set by the load of Sys is gone.
    manager->BeginGroupLoad("None", context);
    EXPECT_FALSE(manager->LoadNextResource(context));
    EXPECT_FALSE(context.failed);
}

// A package cut before its end record is refused whole; the error the player sees for a
// resource that was in it names the package.
TEST_F(ResourceManagerTest, ErrorsNameThePackagesThatCouldNotBeRead)
{
    // Written outside the package folder, so the mount below sees only the cut copy.
    vfstest::PackageWriter(root / "whole.zip").Add("images/packed.png", "not read anyway");
    const std::string whole = vfstest::ReadFile(root / "whole.zip");
    // The four bytes are the zip signature of a central directory entry. Cutting there keeps the
    // member's data but loses the directory and the end record. The length 4 is passed because
    // this is a search for raw bytes.
    vfstest::WriteFile(Paks() / "art.pak", whole.substr(0, whole.rfind(std::string("PK\x01\x02", 4))));
    // The mount itself succeeds; the damaged package is only put on the list of refused ones.
    EXPECT_TRUE(tesk::vfs::MountDataPaks("_datapaks", ""));
    EXPECT_EQ(tesk::vfs::RefusedPackages().str(), "_datapaks/art.pak");
    // The image is not found, but that does not fail the manifest, so Read returns an empty text
    // and the error appears at the load.
    EXPECT_EQ(Read("m.xml", "<Resources id=\"Art\">\n<Image id=\"P\" path=\"images/packed\"/>\n</Resources>\n"), "");
    ResourceManager::LoadContext context;
    EXPECT_FALSE(manager->LoadGroup("Art", context));
    EXPECT_EQ(context.error.str(), "m.xml, line 4: image file \"images/packed\" names nothing (no file images/packed, nor "
                                   "with .jpg, .png or .ogv) (damaged package not read: _datapaks/art.pak)");
}

TEST_F(ResourceManagerTest, ReleasingGroupsUnloadsTheirEntries)
{
    EXPECT_EQ(Read("m.xml", "<Resources id=\"A\">\n<Image id=\"I\" path=\"images/red\"/>\n</Resources>\n"
                            "<Resources id=\"B\">\n<StringTable id=\"T\" path=\"strings/common.xml\"/>\n</Resources>\n"),
              "");
    ResourceManager::LoadContext context;
    EXPECT_TRUE(manager->LoadGroup("A", context));
    EXPECT_TRUE(manager->LoadGroup("B", context));
    manager->ReleaseGroup("A");
    // Asks without loading; GetImage would bring the picture back and hide that it was released.
    EXPECT_FALSE(manager->GetImageIfLoaded("I"));
    EXPECT_NE(manager->GetStringTable("T"), nullptr);
    // An empty name reaches group B without naming it, where "A" above left B's table alone.
    manager->ReleaseGroup("");
    EXPECT_EQ(manager->GetStringTable("T"), nullptr);

    CapturedBoxes boxes(tesk::kIdIgnore);
    // The table is unloaded now, and GetString does not load it. It raises the assertion checked
    // below and falls back to the key, so the caller gets "HELLO" and not the value "Hello".
    EXPECT_EQ(manager->GetString("T", "HELLO").str(), "HELLO");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("aRes && aRes->mLoaded"), std::string::npos);
    // A released group can be loaded again, after which the same lookup gives the table's own
    // text.
    manager->FindGroup("B")->LoadAll();
    EXPECT_EQ(manager->GetString("T", "HELLO").str(), "Hello");
}

} // namespace
