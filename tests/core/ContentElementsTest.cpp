// Tests of the elements no reader takes, as the archive reader tells them: each one once, at its
// line, with its parent and the names its reader asked for there; the reader goes on.
#include "tesk/core/ContentElements.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSerialize.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gTold;
void Collect(const char* text) { gTold.emplace_back(text); }

struct ContentElements : ::testing::Test {
    void SetUp() override
    {
        gTold.clear();
        tesk::ForgetNamesTold();
        mPrevious = tesk::SetContentErrorHook(Collect);
    }
    void TearDown() override { tesk::SetContentErrorHook(mPrevious); }
    tesk::ContentErrorHook mPrevious = nullptr;
};

// A reader of rooms, as the game's readers go: a dispatch loop over the room's children, a
// leaf read for its attributes, a value read as a tag, an element of any name (taken on
// purpose) and elements another reader reads (passed over).
struct Rooms {
    std::vector<std::string> read;
    // The attributes read, apart.
    std::vector<std::string> attributes;
    bool takeAny = true;
    bool passNotes = true;
    bool passOwner = true;

    void Read(VFS::IOArchive& ar)
    {
        if (!ar.enterSection("Rooms")) {
            ar.leaveSection();
            return;
        }
        while (ar.enterSection("Room")) {
            attributes.push_back(Attribute(ar, "name"));
            // Who owns a room is read by another reader.
            if (passOwner)
                ar.PassOverAttribute("owner");
            if (passNotes)
                ar.PassOverChildren("Note");
            for (;;) {
                const bool entered = ar.enterNextSection();
                if (entered) {
                    if (ar.isTag("Door")) {
                        attributes.push_back(Attribute(ar, "to"));
                        read.push_back("door");  // a leaf: its children are not walked
                    } else if (ar.isTag("Window"))
                        read.push_back("window");
                    else if (ar.isTag("Lamp"))
                        ReadLamp(ar);
                    else if (ar.isTag("Smells"))
                        ReadSmells(ar);
                    else if (ar.isTag("Sign"))
                        ReadSign(ar);
                }
                ar.leaveSection();
                if (!entered)
                    break;
            }
            ar.resetSection();
            ar.leaveSection();
        }
        ar.leaveSection();
        ar.leaveSection();
    }
    static std::string Attribute(VFS::IOArchive& ar, const char* name)
    {
        nstd::string value;
        if (ar.enterAttrib(name))
            VFS::SerializeValue(ar.values(), value);
        return value.str();
    }
    void ReadLamp(VFS::IOArchive& ar)
    {
        nstd::string colour;
        if (ar.enterTag("Colour"))
            VFS::SerializeValue(ar.values(), colour);
        read.push_back("lamp " + colour.str());
    }
    // The sign's words are its own text.
    void ReadSign(VFS::IOArchive& ar)
    {
        nstd::string words;
        if (VFS::EnterTagOf(ar, nullptr, tesk::kText))
            VFS::SerializeValue(ar.values(), words);
        read.push_back("sign " + words.str());
    }
    // Each child names a smell: any name is taken.
    void ReadSmells(VFS::IOArchive& ar)
    {
        while (ar.enterNextSection()) {
            if (takeAny)
                ar.TakeSection();
            read.push_back(std::string("smell ") + ar.tagName());
            ar.leaveSection();
        }
        ar.leaveSection();
    }
};

Rooms ReadAll(const std::string& xml, Rooms rooms = {}, bool tell = true)
{
    std::istringstream in(xml);
    VFS::LoaderXml ar(in, tesk::vfs::Path("house\\rooms.xml"));
    ar.TellUntaken(tell);
    rooms.Read(ar);
    return rooms;
}

std::vector<std::string> ReadRooms(const std::string& xml, Rooms rooms = {}, bool tell = true)
{
    return ReadAll(xml, std::move(rooms), tell).read;
}

const char* const kSound = "<Rooms>\n"
                           "  <Room name=\"hall\" owner=\"ann\">\n"
                           "    <Door to=\"kitchen\"/>\n"
                           "    <Lamp><Colour>red</Colour></Lamp>\n"
                           "    <Smells><Bread/><Soap/></Smells>\n"
                           "    <Note>read by the guide</Note>\n"
                           "  </Room>\n"
                           "  <Room name=\"kitchen\"><Window/><Sign>Mind the step</Sign></Room>\n"
                           "</Rooms>\n";

// The sound rooms file with one text changed; empty when it does not hold the text.
std::string Changed(const std::string& from, const std::string& to)
{
    std::string xml = kSound;
    const size_t at = xml.find(from);
    if (at == std::string::npos)
        return {};
    return xml.replace(at, from.size(), to);
}

TEST_F(ContentElements, ASoundFileReadsWhole)
{
    EXPECT_EQ(ReadRooms(kSound),
              (std::vector<std::string>{"door", "lamp red", "smell Bread", "smell Soap", "window", "sign Mind the step"}));
    EXPECT_TRUE(gTold.empty()) << gTold.front();
}

// Each case puts one element where no reader takes it, and wants one report for it.
TEST_F(ContentElements, AnElementNoReaderTakesIsToldOnceAtItsLineWithItsParentAndTheReadingGoesOn)
{
    struct Case {
        const char* what;
        std::string from, to;
        std::string told;
        std::vector<std::string> read;
    };
    const std::vector<Case> cases = {
        {"a misspelt element of a dispatch loop", "<Door to", "<Dor to",
         "house/rooms.xml, line 3: element \"Dor\" is not read in \"Room\" (it may be: Door, Window, Lamp, Sign, Smells)",
         {"lamp red", "smell Bread", "smell Soap", "window", "sign Mind the step"}},
        {"an unknown child of a leaf no reader walks", "<Door to=\"kitchen\"/>",
         "<Door to=\"kitchen\">\n<Knob/></Door>",
         "house/rooms.xml, line 4: element \"Knob\" is not read in \"Door\"",
         {"door", "lamp red", "smell Bread", "smell Soap", "window", "sign Mind the step"}},
        {"an element beside a value read as a tag", "<Colour>red</Colour>", "<Colour>red</Colour><Shade/>",
         "house/rooms.xml, line 4: element \"Shade\" is not read in \"Lamp\" (it may be: Colour)",
         {"door", "lamp red", "smell Bread", "smell Soap", "window", "sign Mind the step"}},
        {"an unknown element before a value read as a tag: the value is still read", "<Colour>red</Colour>",
         "<Shade/><Colour>red</Colour>",
         "house/rooms.xml, line 4: element \"Shade\" is not read in \"Lamp\" (it may be: Colour)",
         {"door", "lamp red", "smell Bread", "smell Soap", "window", "sign Mind the step"}},
        {"an element inside a text read as the element's own", "<Sign>Mind", "<Sign><Arrow/>Mind",
         "house/rooms.xml, line 8: element \"Arrow\" is not read in \"Sign\"",
         {"door", "lamp red", "smell Bread", "smell Soap", "window", "sign "}},
        {"a value's element misspelt", "<Colour>red</Colour>", "<Color>red</Color>",
         "house/rooms.xml, line 4: element \"Color\" is not read in \"Lamp\" (it may be: Colour)",
         {"door", "lamp red", "smell Bread", "smell Soap", "window", "sign Mind the step"}},
        {"an unknown element with children: they are not told", "<Window/>",
         "<Window/><Attic>\n<Door/><Box/></Attic>",
         "house/rooms.xml, line 8: element \"Attic\" is not read in \"Room\" (it may be: Door, Lamp, Sign, Window, Smells)",
         {"door", "lamp red", "smell Bread", "smell Soap", "window", "sign Mind the step"}},
        {"a second top element's neighbour, entered by name", "  <Room name=\"kitchen\">",
         "  <Cellar/>\n  <Room name=\"kitchen\">",
         "house/rooms.xml, line 8: element \"Cellar\" is not read in \"Rooms\" (it may be: Room)",
         {"door", "lamp red", "smell Bread", "smell Soap", "window", "sign Mind the step"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gTold.clear();
        tesk::ForgetNamesTold();
        const std::string xml = Changed(c.from, c.to);
        ASSERT_FALSE(xml.empty());
        EXPECT_EQ(ReadRooms(xml), c.read);
        EXPECT_EQ(gTold, std::vector<std::string>{c.told});
        // Read again (a location played again): not told a second time.
        ReadRooms(xml);
        EXPECT_EQ(gTold.size(), 1u);
    }
}

// What a reader takes on purpose is declared: each declaration taken out tells what it covered.
TEST_F(ContentElements, ElementsTakenOrPassedOverOnPurposeAreNotTold)
{
    Rooms anyName;
    anyName.takeAny = false;
    ReadRooms(kSound, anyName);
    EXPECT_EQ(gTold, (std::vector<std::string>{
                         "house/rooms.xml, line 5: element \"Bread\" is not read in \"Smells\"",
                         "house/rooms.xml, line 5: element \"Soap\" is not read in \"Smells\""}));

    gTold.clear();
    Rooms notes;
    notes.passNotes = false;
    ReadRooms(kSound, notes);
    EXPECT_EQ(gTold, std::vector<std::string>{"house/rooms.xml, line 6: element \"Note\" is not read in \"Room\" "
                                              "(it may be: Door, Lamp, Sign, Window, Smells)"});

    // A reader of the player's own files tells nothing of them.
    gTold.clear();
    std::string xml = kSound;
    xml.replace(xml.find("<Door"), 5, "<Dor");
    ReadRooms(xml, Rooms{}, false);
    EXPECT_TRUE(gTold.empty());
}

// Each case puts one attribute where no reader asks for it, and wants one report for it at its
// element's line, with the names asked for there; the reading goes on as before.
TEST_F(ContentElements, AnAttributeNoReaderAsksForIsToldOnceAtItsElementsLine)
{
    const Rooms sound = ReadAll(kSound);
    ASSERT_TRUE(gTold.empty()) << gTold.front();
    struct Case {
        const char* what;
        std::string from, to;
        std::string told;
    };
    const std::vector<Case> cases = {
        {"a misspelt attribute", "<Door to=", "<Door ot=",
         "house/rooms.xml, line 3: attribute \"ot\" is not read in \"Door\" (it may be: to)"},
        {"an unknown attribute beside one read", "<Room name=\"kitchen\">", "<Room name=\"kitchen\"\n size=\"2\">",
         "house/rooms.xml, line 8: attribute \"size\" is not read in \"Room\" (it may be: name)"},
        {"one on the top element, which no reader asks anything of", "<Rooms>", "<Rooms version=\"2\">",
         "house/rooms.xml, line 1: attribute \"version\" is not read in \"Rooms\""},
        {"one on an element read as a value", "<Colour>", "<Colour shade=\"dark\">",
         "house/rooms.xml, line 4: attribute \"shade\" is not read in \"Colour\""},
        {"one on an element of any name taken", "<Bread/>", "<Bread fresh=\"yes\"/>",
         "house/rooms.xml, line 5: attribute \"fresh\" is not read in \"Bread\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gTold.clear();
        tesk::ForgetNamesTold();
        const std::string xml = Changed(c.from, c.to);
        ASSERT_FALSE(xml.empty());
        const Rooms rooms = ReadAll(xml);
        EXPECT_EQ(rooms.read, sound.read);
        EXPECT_EQ(gTold, std::vector<std::string>{c.told});
        ReadAll(xml);
        EXPECT_EQ(gTold.size(), 1u);
        // A file told not sound tells its fault alone.
        gTold.clear();
        tesk::ForgetNamesTold();
        ReadAll(xml + "<");
        EXPECT_EQ(gTold.size(), 1u);
        EXPECT_EQ(gTold.front().find("attribute"), std::string::npos) << gTold.front();
    }
    // An attribute passed over on purpose is not told; the declaration taken out, it is.
    gTold.clear();
    Rooms owners;
    owners.passOwner = false;
    ReadAll(kSound, owners);
    EXPECT_EQ(gTold, std::vector<std::string>{
                         "house/rooms.xml, line 2: attribute \"owner\" is not read in \"Room\" (it may be: name)"});
    // Nor are the player's own files told.
    gTold.clear();
    ReadAll(kSound, owners, false);
    EXPECT_TRUE(gTold.empty());
}

TEST(ContentElementsWords, TheNamesOfferedComeNearestFirst)
{
    EXPECT_EQ(tesk::NearestNames("SetDon", {"Animation", "SetDone", "Sound", "setdone", "SetState"}),
              (std::vector<std::string>{"SetDone", "Sound", "SetState", "Animation"}));
    EXPECT_EQ(tesk::NearestNames("X", {"A", "B", "C"}, 2), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(tesk::ElementNotRead("a\\b.xml", 3, "Top", "", {}),
              "a/b.xml, line 3: element \"Top\" is not read at the top of the file");
    // A name of any length is offered as it is, and the report is kept short.
    const std::string longName(5000, 'x');
    EXPECT_LE(tesk::ElementNotRead("f.xml", 1, longName, "P", {longName}).size(), tesk::kMaxErrorTextBytes);
}

} // namespace
