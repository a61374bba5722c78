// Tests of the value serialisers through the XML archives: round trips, defaults, enums,
// lists and counted sections.
#include "tesk/core/TVector2.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSaverXml.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/core/VfsTheEnumInfo.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Runs records and single values through the serialisers, with the XML archives or the bare text
// value classes at the other end. One Serialize method serves both directions: the archive tells
// whether it is saving or loading, and the order of enter and leave calls fixes the shape of the
// document. Save and Load each give a record an archive of its own, and the record tests load over
// stale values so that a field which is not reset shows up in ExpectSame. The other tests feed in
// short hand-written text to pin down the results for bad, absent or oversized input.
enum class Blend { kNone, kAdd, kAddInvSrc, kMul, kMulInvSrc, kMulInvDst };
// Names are separated by zero bytes and must follow the order of Blend. The first name is empty
// and belongs to 0, so "mulinvsrc" is 4 and "mulinvdst" is 5, the upper bound.
const VFS::TheEnumInfo kBlendNames(0, 5, "\0add\0addinvsrc\0mul\0mulinvsrc\0mulinvdst");

const tesk::vfs::Path kFile("saves\\record.xml");

// The initial count equals the default given in Serialize, so an item that is loaded without the
// attribute matches a fresh one.
struct Item {
    nstd::string id;
    int count = 1;

    bool operator==(const Item&) const = default;
    void Serialize(VFS::IOArchive& ar)
    {
        VFS::SerializeAttr(ar, "id", id, nstd::string());
        VFS::SerializeAttr(ar, "count", count, 1);
    }
};

// The member initialisers repeat the defaults passed in Serialize. Keep the two in step: a fresh
// record is expected to save without a single attribute.
struct Record {
    int number = 7;
    float scale = 1.0f;
    bool visible = true;
    nstd::string title;
    unsigned short volume = 100;
    unsigned char alpha = 255;
    Blend blend = Blend::kNone;
    TVector2<float> offset;
    bool marked = false;
    tesk::vector<int> keys;
    tesk::vector<char> flags;
    tesk::vector<nstd::string> names;
    tesk::vector<Item> items;

    void SerializeBlend(VFS::IOArchive& ar)
    {
        // When saving, enterAttrib must not run for kNone, since an entered attribute is kept even
        // without a value. When loading, a missing attribute makes enterAttrib return false, and
        // the branch below then resets the stale value.
        if (ar.isSaving() ? blend != Blend::kNone && ar.enterAttrib("blend") : ar.enterAttrib("blend"))
            VFS::SerializeEnum(ar.values(), kBlendNames, blend);
        else if (ar.isLoading())
            blend = Blend::kNone;
    }

    void SerializeItems(VFS::IOArchive& ar)
    {
        ar.enterSection("Items");
        // Saving writes the number of items as an attribute. Loading takes the count before the
        // loop, because the list must have its final length before its elements can be filled in
        // place; CountSections leaves the archive where the first Item can still be entered.
        const int count = ar.isSaving() ? VFS::SerializeSizeAttr(ar, items) : VFS::CountSections(ar, "Item");
        if (ar.isLoading())
            items.Resize(count);
        for (Item& item : items) {
            // The count can exceed the sections present, as a size of 3 over one entry shows in a
            // later test, so an element is read only if its section was entered.
            if (ar.enterSection("Item"))
                item.Serialize(ar);
            ar.leaveSection();
        }
        ar.leaveSection();
    }

    void Serialize(VFS::IOArchive& ar)
    {
        ar.enterSection("Record");
        VFS::SerializeAttr(ar, "number", number, 7);
        VFS::SerializeAttr(ar, "scale", scale, 1.0f);
        VFS::SerializeAttr(ar, "visible", visible, true);
        VFS::SerializeAttr(ar, "title", title, nstd::string());
        VFS::SerializeAttr(ar, "volume", volume, static_cast<unsigned short>(100));
        VFS::SerializeAttr(ar, "alpha", alpha, static_cast<unsigned char>(255));
        SerializeBlend(ar);
        VFS::SerializeAttr(ar, "offset", offset, TVector2<float>());
        // Unlike the calls above, this one takes the flag by value and returns the result, so it
        // must be assigned back. No default is involved: an absent attribute returns the value
        // passed in.
        marked = VFS::SerializeFlagAttr(ar, "marked", marked);
        ar.enterTag("Keys");
        VFS::SerializeValue(ar.values(), keys);
        ar.enterTag("Flags");
        VFS::SerializeValue(ar.values(), flags);
        ar.enterTag("Names");
        VFS::SerializeValue(ar.values(), names);
        SerializeItems(ar);
        ar.leaveSection();
    }
};

template <class T>
bool SameItems(const tesk::vector<T>& a, const tesk::vector<T>& b)
{
    // Comparing sizes first keeps the index into b within range.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i]))
            return false;
    }
    return true;
}

// Fields are compared one by one with non-fatal checks, so a single run reports every field that
// differs.
void ExpectSame(const Record& a, const Record& b)
{
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.scale, b.scale);
    EXPECT_EQ(a.visible, b.visible);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.volume, b.volume);
    EXPECT_EQ(a.alpha, b.alpha);
    EXPECT_EQ(a.blend, b.blend);
    EXPECT_EQ(a.offset, b.offset);
    EXPECT_EQ(a.marked, b.marked);
    EXPECT_TRUE(SameItems(a.keys, b.keys));
    EXPECT_TRUE(SameItems(a.flags, b.flags));
    EXPECT_TRUE(SameItems(a.names, b.names));
    EXPECT_TRUE(SameItems(a.items, b.items));
}

std::string Save(Record& record)
{
    std::ostringstream out;
    {
        VFS::SaverXml ar(out, kFile, "ascii");
        record.Serialize(ar);
    }
    return out.str();
}

// The starting record is taken by value and returned, so a caller can load over stale content and
// still compare the result with its own untouched copy.
Record Load(const std::string& xml, Record record = Record())
{
    std::istringstream in(xml);
    VFS::LoaderXml ar(in, kFile);
    EXPECT_FALSE(ar.HasError()) << ar.ErrorText();
    record.Serialize(ar);
    EXPECT_EQ(ar.GetStatus(), 0);
    return record;
}

// Every field away from its default, except the flag: an absent flag attribute keeps
// the value it finds.
Record Garbled()
{
    Record r;
    r.number = -3;
    r.scale = 9.5f;
    r.visible = false;
    r.title = "stale";
    r.volume = 1;
    r.alpha = 2;
    r.blend = Blend::kAdd;
    r.offset = {4, 4};
    r.keys.push_back(99);
    // Five stale items make the load shrink the list, to three in the round trip and to none for
    // the defaults.
    r.items.Resize(5);
    return r;
}

TEST(Serialize, RecordRoundTripsThroughTheXmlArchives)
{
    Record saved;
    saved.number = -12;
    saved.scale = 0.25f;
    saved.visible = false;
    // The title holds a comma, angle brackets, an ampersand and quotes, which must survive
    // escaping inside an attribute.
    saved.title = "Hello, <World> & \"friends\"";
    saved.volume = 65535;
    saved.alpha = 0;
    saved.blend = Blend::kMulInvSrc;
    saved.offset = {1.5f, -2.0f};
    saved.marked = true;
    for (int i = 0; i < 300; ++i)
        saved.keys.push_back(i * 7 - 100);
    for (int i = 0; i < 300; ++i)
        saved.flags.push_back(static_cast<char>(i % 3 == 0));
    saved.names.push_back("alpha");
    saved.names.push_back("beta_2");
    // The first item has the default count and the second the default id, so both omitted
    // attributes are covered, while the third has a negative count.
    saved.items.push_back(Item{"first", 1});
    saved.items.push_back(Item{"", 4});
    saved.items.push_back(Item{"third", -1});

    const std::string xml = Save(saved);
    EXPECT_NE(xml.find(R"(blend="mulinvsrc")"), std::string::npos) << xml;
    EXPECT_NE(xml.find(R"(<Items size="3">)"), std::string::npos) << xml;
    ExpectSame(Load(xml, Garbled()), saved);
}

TEST(Serialize, DefaultsAreOmittedOnSaveAndRestoredOnLoad)
{
    Record defaults;
    const std::string xml = Save(defaults);
    // The list of chars is written with its length in front, so an empty one still prints 0; empty
    // lists of numbers and strings print nothing.
    EXPECT_EQ(xml,
              "<?xml version=\"1.0\" encoding=\"ascii\" ?>\n"
              "<Record>\n"
              "    <Keys />\n"
              "    <Flags>0</Flags>\n"
              "    <Names />\n"
              "    <Items size=\"0\" />\n"
              "</Record>\n");
    ExpectSame(Load(xml, Garbled()), defaults);
}

TEST(Serialize, EnumsTravelByName)
{
    struct Case {
        const char* text;
        Blend loaded;
    };
    // Matching ignores case. Unknown or overlong text does not fail but gives the last value, and
    // empty text matches the empty name of kNone.
    const Case cases[] = {
        {"mul", Blend::kMul},       {"MUL", Blend::kMul},   {"MulInvDst", Blend::kMulInvDst},
        {"nonsense", Blend::kMulInvDst}, {"", Blend::kNone}, {"a_name_that_is_far_too_long_to_fit", Blend::kMulInvDst},
    };
    for (const Case& c : cases) {
        VFS::ValueInpTxt in;
        in.SetText(c.text);
        // No case expects kAdd, so a call that leaves the variable alone is caught.
        Blend blend = Blend::kAdd;
        EXPECT_TRUE(VFS::SerializeEnum(in, kBlendNames, blend)) << c.text;
        EXPECT_EQ(blend, c.loaded) << c.text;
    }

    VFS::ValueOutTxt out;
    // 7 lies above the range 0 to 5, so the last name is written and the variable itself is
    // lowered to 5.
    int outOfRange = 7;
    EXPECT_TRUE(VFS::SerializeEnum(out, kBlendNames, outOfRange));
    EXPECT_EQ(out.TakeText(), "mulinvdst");
    EXPECT_EQ(outOfRange, 5);
}

TEST(Serialize, FlagAndTriStateAttributes)
{
    Record unused;
    const std::string xml = R"(<r empty="" one="1" zero="0" word="true"/>)";
    std::istringstream in(xml);
    VFS::LoaderXml ar(in, kFile);
    ar.enterSection("r");
    // The mere presence of the attribute counts as true; only an explicit "0" turns the flag off.
    EXPECT_TRUE(VFS::SerializeFlagAttr(ar, "empty", false));
    EXPECT_TRUE(VFS::SerializeFlagAttr(ar, "one", false));
    EXPECT_FALSE(VFS::SerializeFlagAttr(ar, "zero", true));
    EXPECT_TRUE(VFS::SerializeFlagAttr(ar, "absent", true));
    EXPECT_FALSE(VFS::SerializeFlagAttr(ar, "absent", false));
    EXPECT_EQ(VFS::SerializeTriStateAttr(ar, "zero", 2), 0u);
    EXPECT_EQ(VFS::SerializeTriStateAttr(ar, "word", 0), 1u);
    EXPECT_EQ(VFS::SerializeTriStateAttr(ar, "absent", 2), 2u);
    // An absent attribute gives back the default, but limited to 2, so 9 becomes 2.
    EXPECT_EQ(VFS::SerializeTriStateAttr(ar, "absent", 9), 2u);
    bool b = false;
    EXPECT_FALSE(VFS::TryReadBoolAttr(ar, "absent", b));
    EXPECT_TRUE(VFS::TryReadBoolAttr(ar, "word", b));
    EXPECT_TRUE(b);

    std::ostringstream out;
    {
        VFS::SaverXml saver(out, kFile, nullptr);
        saver.enterSection("r");
        // A set flag is saved as an empty attribute and a cleared one is left out. In the same way
        // the tri-state value 1 is written and 2 is omitted.
        VFS::SerializeFlagAttr(saver, "on", true);
        VFS::SerializeFlagAttr(saver, "off", false);
        VFS::SerializeTriStateAttr(saver, "t", 1);
        VFS::SerializeTriStateAttr(saver, "unset", 2);
        saver.leaveSection();
    }
    EXPECT_EQ(out.str(), "<?xml version=\"1.0\" ?>\n<r on=\"\" t=\"1\" />\n");
}

TEST(Serialize, UnreadableValuesLeaveTheVariableOrTakeTheDefault)
{
    std::istringstream in(R"(<r n="x1" f="0.5" s="  two words " big="300" pt="3"/>)");
    VFS::LoaderXml ar(in, kFile);
    ar.enterSection("r");
    int n = 5;
    // The same unreadable text is handled in two ways: TryReadIntAttr leaves n at 5, while
    // SerializeAttr replaces it with the default 11.
    EXPECT_FALSE(VFS::TryReadIntAttr(ar, "n", n));
    EXPECT_EQ(n, 5);
    EXPECT_FALSE(VFS::SerializeAttr(ar, "n", n, 11));
    EXPECT_EQ(n, 11);
    float f = 0;
    // The result tells whether the attribute was read, not whether it differs from the default, so
    // 0.5 over a default of 0.5 still returns true.
    EXPECT_TRUE(VFS::SerializeAttr(ar, "f", f, 0.5f));
    EXPECT_EQ(f, 0.5f);
    EXPECT_FALSE(VFS::ReadFloatAttr(ar, "missing", f, 2.0f));
    EXPECT_EQ(f, 2.0f);
    nstd::string s;
    EXPECT_TRUE(VFS::ReadNameAttr(ar, "s", tesk::kText, s));
    EXPECT_EQ(s, "  two words ");
    unsigned char c = 9;
    // 300 does not fit an unsigned char. It counts as unreadable and gives the default 4 instead
    // of wrapping round to 44.
    EXPECT_FALSE(VFS::SerializeAttr(ar, "big", c, static_cast<unsigned char>(4)));
    EXPECT_EQ(c, 4);
    // A pair with one number stores that one and reports the shortfall.
    int x = 0, y = 0;
    ar.enterAttrib("pt");
    EXPECT_FALSE(VFS::SerializeIntPair(ar.values(), x, y));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 0);
    Fendle::TRect<int> rect(1, 2, 3, 4);
    // A rectangle is all or nothing: with one number of four it keeps its old contents, unlike the
    // pair above.
    EXPECT_FALSE(VFS::TryReadRectAttr(ar, "pt", rect));
    EXPECT_EQ(rect, Fendle::TRect<int>(1, 2, 3, 4));
}

TEST(Serialize, LongStringsAndListsLoadWhole)
{
    const std::string longText(5000, 'q');
    std::string xml = "<r s='" + longText + "'><L>";
    // Even numbers are followed by a space and odd ones by a comma and a space, so both separators
    // are covered. The list ends in ", " after 299, which must not add an element.
    for (int i = 0; i < 300; ++i)
        xml += std::to_string(i) + (i % 2 ? ", " : " ");
    xml += "</L><W>(one, two three)</W></r>";
    std::istringstream in(xml);
    VFS::LoaderXml ar(in, kFile);
    ar.enterSection("r");
    nstd::string s;
    EXPECT_TRUE(VFS::ReadNameAttr(ar, "s", tesk::kText, s));
    EXPECT_EQ(s.size(), longText.size());
    tesk::vector<int> ints;
    ar.enterTag("L");
    EXPECT_TRUE(VFS::SerializeValue(ar.values(), ints));
    ASSERT_EQ(ints.size(), 300u);
    EXPECT_EQ(ints[299], 299);
    tesk::vector<nstd::string> words;
    ar.enterTag("W");
    EXPECT_TRUE(VFS::SerializeValue(ar.values(), words));
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[2], "three");
}

TEST(Serialize, CountSectionsUsesSizeOrCountsAndRewinds)
{
    std::istringstream in(R"(<r>
        <List size="3"><I/></List>
        <List><I/><X/><I/></List>
        <List size="-1"><I/></List>
        <List size="2000000000"><I/><I/></List>
    </r>)");
    VFS::LoaderXml ar(in, kFile);
    ar.enterSection("r");
    const int expected[] = {3, 2, 1, 2};
    for (int count : expected) {
        ASSERT_TRUE(ar.enterSection("List"));
        EXPECT_EQ(VFS::CountSections(ar, "I"), count);
        // This succeeds only if counting put the archive back before the first entry.
        EXPECT_TRUE(ar.enterSection("I"));
        ar.leaveSection();
        ar.leaveSection();
    }
    // With every list left, the open section is r, which has no size attribute, hence -1.
    EXPECT_EQ(VFS::SerializeSizeAttr(ar, 0), -1);
}

TEST(Serialize, FlagCountsFromTheFileAreCappedBeforeResizing)
{
    VFS::ValueInpTxt in;
    // The first number is the count. Two billion is refused before anything is allocated for it,
    // so the list stays empty.
    in.SetText("2000000000 1 0 1");
    tesk::vector<char> flags;
    EXPECT_FALSE(VFS::SerializeValue(in, flags));
    EXPECT_TRUE(flags.empty());
    // Four flags are announced and three follow: the call reports failure, yet the list already
    // has its four elements.
    in.SetText("4 1 0 1");
    EXPECT_FALSE(VFS::SerializeValue(in, flags));
    EXPECT_EQ(flags.size(), 4u);
}

TEST(Serialize, FloatsAreWrittenIgnoringTheProcessLocale)
{
    struct CommaDecimal : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The new locale owns the facet and deletes it, so the bare new needs no matching delete. The
    // old global locale must be put back, or later tests would run with a decimal comma.
    const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    VFS::ValueOutTxt out;
    float values[] = {0.5f, 1234567.0f, 0.1f, -3.0f};
    EXPECT_EQ(out.ioFloat(values, 4), 4);
    int ints[] = {1000, -2};
    out.ioInt(ints, 2);
    std::locale::global(saved);
    // Floats carry six significant digits, so 1234567 becomes 1.23457e+06, and both calls append
    // to one space-separated text.
    EXPECT_EQ(out.TakeText(), "0.5 1.23457e+06 0.1 -3 1000 -2");
}

} // namespace
