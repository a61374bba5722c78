// Tests of the XML writer archive: the printed document, pending values and hex output.
#include "tesk/core/VfsSaverXml.h"
#include "tesk/core/VfsSerialize.h"

#include "AssertHook.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Drives the XML saver through its section, attribute, tag and value calls and compares the text
// that reaches a string stream. A name is entered first and waits for values, so each check
// depends on the order of the calls before it. The saver sits in an inner block, and the stream is
// read only once that block has ended.
const tesk::vfs::Path kFile("profiles\\0\\Profile.xml");

TEST(SaverXml, PrintsTheDocumentAsBuilt)
{
    std::ostringstream out;
    {
        VFS::SaverXml ar(out, kFile, "ascii");
        EXPECT_EQ(ar.Folder().Text(), "profiles\\0");
        ar.enterSection("Profile");
        EXPECT_STREQ(ar.tagName(), "Profile");
        ar.enterAttrib("b");
        int pair[] = {10, 20};
        ar.values().ioInt(pair, 2);
        ar.enterAttrib("a");
        ar.values().ioInt(pair, 1);
        ar.values().ioInt(pair + 1, 1);     // a second value joins the first
        // The first value of b was "10 20"; the rewrite leaves "10" but keeps b ahead of a, where
        // it was first entered.
        ar.enterAttrib("b");
        ar.values().ioInt(pair, 1);         // the same name replaces in place
        ar.enterTag("Name");
        nstd::string name("Tom & <Jerry>");
        VFS::SerializeValue(ar.values(), name);
        ar.enterTag("Empty");
        ar.enterSection("Child");
        ar.enterAttrib("flag");
        ar.leaveSection();                  // an attribute with no value is kept empty
        EXPECT_STREQ(ar.tagName(), "Profile");
        ar.values().ioInt(pair, 1);         // nothing pending: the text is dropped
        ar.enterSection("Key");
        // With no name given, the value becomes the text of Key itself and no child element is
        // printed.
        ar.enterTag();
        VFS::SerializeValue(ar.values(), name);
        ar.leaveSection();
        ar.leaveSection();
    }
    EXPECT_EQ(out.str(),
              "<?xml version=\"1.0\" encoding=\"ascii\" ?>\n"
              "<Profile b=\"10\" a=\"10 20\">\n"
              "    <Name>Tom &amp; &lt;Jerry&gt;</Name>\n"
              "    <Empty />\n"
              "    <Child flag=\"\" />\n"
              "    <Key>Tom &amp; &lt;Jerry&gt;</Key>\n"
              "</Profile>\n");
}

TEST(SaverXml, ReaderOnlyOperationsAreReportedAndRefused)
{
    CapturedBoxes boxes(tesk::kIdIgnore);
    std::ostringstream out;
    VFS::SaverXml ar(out, kFile, nullptr);
    ar.enterSection("r");
    EXPECT_FALSE(ar.atSectionEnd());
    EXPECT_FALSE(ar.enterNextSection());
    EXPECT_FALSE(ar.resetSection());
    ASSERT_EQ(boxes.Boxes().size(), 3u);
    EXPECT_NE(boxes.Boxes()[0].text.find("RTNEVER"), std::string::npos);
    EXPECT_NE(boxes.Boxes()[0].text.find("VfsSaverXml"), std::string::npos);
}

TEST(SaverXml, HexEncodeWritesTheLowNibbleFirst)
{
    // The explicit length is needed because the literal starts with a zero byte, which would
    // otherwise end the string at once. Byte 0x1f comes out as "f1" and 0xa5 as "5a".
    std::istringstream in(std::string("\x00\x1f\xff\xa5", 4));
    std::ostringstream out;
    VFS::HexEncode(in, out);
    EXPECT_EQ(out.str(), "00f1ff5a");
}

} // namespace
