// "Resources" sections of content files: reading, lazy loading, owner precedence, "!ref:" and bad kinds.
#include "ImageFixtures.h"
#include "core/LogCapture.h"
#include "core/AssertHook.h"
#include "core/VfsFixture.h"
#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Image.h"
#include "tesk/_fendle/VfsResIO.Font.h"
#include "tesk/_fendle/VfsResIO.Image.h"
#include "tesk/_fendle/VfsResSection.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/VfsLoaderXml.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An outer map that knows some images by id.
class OwnerMap : public VFS::ResMap {
public:
    // An unknown id gives an empty any, not one that holds a null pointer, so a caller can tell
    // "not here" by empty().
    boost::any get(const nstd::string& id) override
    {
        auto it = images.find(id.str());
        return it == images.end() ? boost::any() : boost::any(it->second);
    }
    std::map<std::string, boost::intrusive_ptr<Fendle::Image>> images;
};

// Builds a data folder with one red picture and one font definition under "scenes", and an outer
// map that already owns the id OWNED. The sections are read from scene text in memory.
class ResSectionTest : public vfstest::VfsTest {
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        const auto red = imagetest::MagickFiles::Get().Make("red4.png", "-size 4x4 xc:red", "PNG32:");
        vfstest::WriteFile(Dirs() / "scenes/pics/red.png", vfstest::ReadFile(red));
        vfstest::WriteFile(Dirs() / "scenes/fonts/small.txt",
                           "Define Chars ('a');\nCreateLayer main;\nLayerSetCharWidths main Chars (5);\n");
        // Mounted after the files are written, so they are in place when the folder is mounted.
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
        // A blank image is enough, since the tests only compare its pointer.
        owner.images["OWNED"] = new Fendle::Image;
    }
    // Reads the "Resources" section of a scene file in the folder "scenes".
    bool Read(VFS::ResSection& section, const std::string& resources)
    {
        std::istringstream stream("<Scene><Resources>" + resources + "</Resources></Scene>");
        // The XML comes from the stream. The path supplies the name shown in messages, written
        // there with a forward slash, and lies in the folder that "pics/red" is relative to.
        VFS::LoaderXml ar(stream, tesk::vfs::Path("scenes\\level.xml"));
        EXPECT_TRUE(ar.enterSection("Scene"));
        const bool ok = section.Load(ar, "Resources");
        ar.leaveSection();
        return ok;
    }
    template <class T>
    static T& At(VFS::ResSection& section, size_t i)
    {
        // The index follows document order, and the caller must ask for the kind that stands
        // there. The reference stays good while the section holds the resource.
        return *std::dynamic_pointer_cast<T>(section.Resources().at(i));
    }

    OwnerMap owner;
};

TEST_F(ResSectionTest, ResourcesLoadOnFirstUse)
{
    VFS::ResSection section(&owner);
    ASSERT_TRUE(Read(section, R"(<Image id="RED" path="pics/red" cols="2" blend="add" colorop="ADD" anim="loop"/>
                                 <Font id="F" path="!sys:Serif" size="9" bold=""/>
                                 <Image id="OWNED" path="pics/red"/>
                                 <Image id="ALIAS" path="!ref:OWNED"/>)"));
    ASSERT_EQ(section.Resources().size(), 4u);
    for (const VFS::ResRef& resource : section.Resources())
        EXPECT_FALSE(resource->IsLoaded());
    auto& font = At<VFS::FontRes>(section, 1);
    // The "!sys:" prefix sets the system flag, and bold="" sets its flag by being present, even
    // with an empty value.
    EXPECT_EQ(font.mOptions, uint32_t(VFS::FontRes::kSystem | VFS::FontRes::kBold));
    EXPECT_EQ(font.mSize, 9);

    // This get is the first use of RED and loads it. The draw mode then joins two values: blend
    // "add" gives 1 and colorop "ADD" gives 8.
    boost::intrusive_ptr<Fendle::Image> red = VFS::AnyToImage(section.get("RED"));
    ASSERT_TRUE(red);
    EXPECT_EQ(red->GetWidth(), 4);
    EXPECT_EQ(red->GetCols(), 2);
    EXPECT_EQ(red->GetDrawMode(), 1 | 8);
    ASSERT_NE(red->GetAnim(), nullptr);
    EXPECT_EQ(red->GetAnim()->GetDelay(), 100);
    EXPECT_FALSE(section.Resources()[2]->IsLoaded());

    // The outer map wins over the section's own entry with the same id, so that entry stays
    // unloaded even after the get. ALIAS follows its reference to the same outer image.
    EXPECT_EQ(VFS::AnyToImage(section.get("OWNED")), owner.images["OWNED"]);
    EXPECT_EQ(VFS::AnyToImage(section.get("ALIAS")), owner.images["OWNED"]);
    EXPECT_FALSE(section.Resources()[2]->IsLoaded());
    EXPECT_TRUE(section.get("NONE").empty());
}

// Global because the hook is a plain function and cannot carry a pointer to the test.
std::vector<std::string> gTold;
void Collect(const char* text) { gTold.emplace_back(text); }

TEST_F(ResSectionTest, ImageKeysAndFailures)
{
    // A word of an enumeration outside its words is told at its line; the image takes the
    // enumeration's last value, as for any unknown name.
    gTold.clear();
    tesk::ForgetNamesTold();
    const tesk::ContentErrorHook previous = tesk::SetContentErrorHook(Collect);
    VFS::ResSection section;
    ASSERT_TRUE(Read(section, R"(<Image id="A" path="pics/red" blend="sideways" grayscale="" a8r8g8b8=""/>
                                 <Image id="GONE" path="pics/gone"/>
                                 <Image id="LOOP1" path="!ref:LOOP2"/><Image id="LOOP2" path="!ref:LOOP1"/>
<Image id="D" path="pics/red" colorop="ad" anim="looq" blend="ADD"/>)"));
    // All three messages have come by now although no image has been asked for: the words are
    // checked while the section is read, not on first use.
    tesk::SetContentErrorHook(previous);
    ASSERT_EQ(gTold.size(), 3u) << (gTold.empty() ? std::string() : gTold.back());
    EXPECT_NE(gTold[0].find("scenes/level.xml, line 1: draw mode \"sideways\" is none of: add, addinvsrc"),
              std::string::npos)
        << gTold[0];
    EXPECT_NE(gTold[1].find("line 4: colour operation \"ad\" is none of: add"), std::string::npos) << gTold[1];
    EXPECT_NE(gTold[2].find("line 4: image animation \"looq\" is none of: none, once, pingpong, loop"),
              std::string::npos)
        << gTold[2];
    // Blend "ADD" gives 1. The unknown colorop "ad" falls to the last value of its enumeration, 1,
    // which sits from bit 3 up, so the mode is 1 + 8 = 9.
    EXPECT_EQ(At<VFS::ImageRes>(section, 4).mDrawMode, 1 | (1 << 3)) << "the words in any letter case";
    auto& image = At<VFS::ImageRes>(section, 0);
    // The last blend value is 5, and with no colorop nothing is added from bit 3 up.
    EXPECT_EQ(image.mDrawMode, 5);
    // Alpha and palette are set although the element names neither, so they are defaults. The
    // other two come from attributes with empty values.
    EXPECT_EQ(image.mOptions, uint32_t(VFS::ImageRes::kAlpha | VFS::ImageRes::kPalette | VFS::ImageRes::kGrayscale |
                                       VFS::ImageRes::k8888));
    EXPECT_TRUE(section.get("GONE").empty());
    // A failed load still counts as loaded; only the empty result shows that there is no image.
    EXPECT_TRUE(section.Resources()[1]->IsLoaded());
    // Two references that point at each other end in a null image instead of recursing without
    // end.
    EXPECT_FALSE(VFS::AnyToImage(section.get("LOOP1")));

    // An element of no resource kind is passed by (the archive tells it), the resources after
    // it are read.
    VFS::ResSection unknown;
    EXPECT_TRUE(Read(unknown, R"(<Image id="B" path="pics/red"/><Texture id="T"/><Image id="C"/>)"));
    // Image C has no path and still counts, since reading a section loads nothing.
    EXPECT_EQ(unknown.Resources().size(), 2u);
}

TEST_F(ResSectionTest, FontsLoadBesideTheFileOnceAndSystemFontsAreReported)
{
    VFS::ResSection section(&owner);
    ASSERT_TRUE(Read(section, R"(<Font id="SMALL" path="fonts/small.txt" tags="bold"/>
                                 <Font id="ALIAS" path="!ref:SMALL"/>
                                 <Font id="GONE" path="fonts/none.txt"/>
                                 <Font id="SYS" path="!sys:Serif" size="9"/>)"));
    CapturedBoxes boxes(tesk::kIdAbort);
    LogCapture log;
    boost::intrusive_ptr<Fendle::Font> small = VFS::AnyToFont(section.get("SMALL"));
    ASSERT_TRUE(small);
    // An unsupported tag is only logged; the font is still made and returned.
    EXPECT_NE(log.Text().find("Content error: font tags are not supported: bold (fonts/small.txt)"),
              std::string::npos);
    // A second get hands out the same font object, so it is made once and shared, also through the
    // alias.
    EXPECT_EQ(VFS::PlainFontOf(section.get("SMALL")), small.get());
    EXPECT_EQ(VFS::AnyToFont(section.get("ALIAS")), small);

    EXPECT_FALSE(VFS::AnyToFont(section.get("GONE")));
    EXPECT_TRUE(section.Resources()[2]->IsLoaded());
    // An explicit Load on the font that already failed reports failure again.
    EXPECT_FALSE(section.Resources()[2]->Load(VFS::ResScope{&section, tesk::vfs::Path("scenes")}));

    // System fonts are not made: the load reports it and holds no font.
    EXPECT_FALSE(VFS::AnyToFont(section.get("SYS")));
    EXPECT_NE(log.Text().find("Content error: system font "), std::string::npos);
    // Every failure above went to the log only; none of them put up a message box.
    EXPECT_TRUE(boxes.Boxes().empty());
}

} // namespace
