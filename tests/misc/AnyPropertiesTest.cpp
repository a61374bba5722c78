// The property bag: typed values from XML, case-insensitive keys, order, inheritance.
#include "tesk/misc/AnyProperties.h"

#include "tesk/core/VfsLoaderXml.h"
#include "tesk/misc/PropertyNames.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using Strings = tesk::vector<nstd::string>;

// Loads the children of the document's root element into the bag.
void LoadInto(Ovek::AnyProperties& bag, const std::string& document)
{
    // Enters the root element first, so that Load sees its children as the properties. The ASSERT
    // macros return from this function only, which is why it returns void; after such a failure
    // the calling test still runs on, with the bag as it stands.
    std::istringstream stream(document);
    VFS::LoaderXml archive(stream, tesk::vfs::Path("props.xml"));
    ASSERT_FALSE(archive.HasError()) << archive.ErrorText();
    ASSERT_TRUE(archive.enterNextSection());
    bag.Load(archive);
    archive.leaveSection();
}

// Joins the keys in the bag's own order and spelling, so that one comparison checks both.
std::string Keys(const Ovek::AnyProperties& bag)
{
    std::string keys;
    for (const auto* e = bag.First(); e != nullptr; e = bag.Next(e))
        keys += (keys.empty() ? "" : " ") + e->key.str();
    return keys;
}

// A property declared a name is recorded with its kind, the file and its element's line as the
// properties are read; the others are texts that name nothing.
TEST(AnyProperties, APropertyDeclaredANameIsRecordedWithItsFileAndLine)
{
    // The kind is compared by its address below, so it needs one fixed place; static gives it
    // that.
    static constexpr tesk::NameKind kBackdrop{"backdrop", "among the backdrops"};
    tesk::DeclarePropertyName("TestBackdrop", kBackdrop, "objs/");
    Ovek::AnyProperties bag;
    tesk::NameUses uses;
    {
        // Names are gathered while this object lives; the block ends it before the uses are looked
        // at.
        tesk::CollectNames collect(uses);
        LoadInto(bag, "<Props>\n<Title text=\"Gull\"/>\n<testbackdrop text=\"bars\"/>\n</Props>\n");
    }
    EXPECT_EQ(bag.GetString("TestBackdrop", ""), "bars");
    ASSERT_EQ(uses.Uses().size(), 1u);
    EXPECT_EQ(uses.Uses()[0].kind, &kBackdrop);
    EXPECT_EQ(uses.Uses()[0].name, "bars");
    EXPECT_EQ(uses.Uses()[0].file, "props.xml");
    EXPECT_EQ(uses.Uses()[0].line, 3);
    EXPECT_EQ(uses.Uses()[0].scope, "objs/");
}

// The defaults passed to the getters differ from the expected values, so a property that was not
// read cannot pass unnoticed.
TEST(AnyProperties, EveryValueTypeFromXml)
{
    Ovek::AnyProperties bag;
    LoadInto(bag, "<Props>"
                  "<F float=\"2.5\"/><I int=\"-7\"/><P point=\"16, 24\"/><R rect=\"(1, 2, 300, 40)\"/>"
                  "<B bool=\"false\"/><BEmpty bool=\"\"/><B1 bool=\"1\"/>"
                  "<T text=\"two words\"/><L texts=\"fr, fr_voice extra\"/>"
                  "<Content>inner text</Content><Nothing/>"
                  "<Both int=\"3\" float=\"1.25\"/><Angle float=\"90d\"/>"
                  "</Props>");
    EXPECT_FLOAT_EQ(bag.GetFloat("F", 0), 2.5f);
    EXPECT_EQ(bag.GetInt("I", 0), -7);
    EXPECT_EQ(bag.GetPoint("P", {}), Fendle::TPoint<int>(16, 24));
    EXPECT_EQ(bag.GetRect("R", {}), Fendle::TRect<int>(1, 2, 300, 40));
    EXPECT_FALSE(bag.GetBool("B", true));
    // A bool attribute that is present but empty counts as true.
    EXPECT_TRUE(bag.GetBool("BEmpty", false));
    EXPECT_TRUE(bag.GetBool("B1", false));
    EXPECT_EQ(bag.GetString("T", ""), "two words");
    ASSERT_NE(bag.GetTexts("L"), nullptr);
    // Both the comma and the space separate texts, and together they leave no empty entry between
    // them.
    EXPECT_EQ(*bag.GetTexts("L"), Strings({"fr", "fr_voice", "extra"}));
    EXPECT_EQ(bag.GetString("Content", ""), "inner text");
    // No type attribute and no content: the empty text.
    ASSERT_NE(bag.GetIf<nstd::string>("Nothing"), nullptr);
    EXPECT_EQ(bag.GetString("Nothing", "default"), "");
    // "float" is tried before "int".
    EXPECT_FLOAT_EQ(bag.GetFloat("Both", 0), 1.25f);
    // The suffix d marks degrees, which are stored as radians: 90 degrees are pi/2.
    EXPECT_NEAR(bag.GetFloat("Angle", 0), 1.5707963f, 1e-6);
    EXPECT_EQ(Keys(bag), "F I P R B BEmpty B1 T L Content Nothing Both Angle");
}

// The getters do not convert: a value of another type gives the caller's default, just as an
// absent key does.
TEST(AnyProperties, ValuesAreReadOnlyAsTheirStoredType)
{
    Ovek::AnyProperties bag;
    LoadInto(bag, "<Props><N int=\"4\"/><X float=\"4\"/><S text=\"1\"/></Props>");
    EXPECT_FLOAT_EQ(bag.GetFloat("N", -1), -1);
    EXPECT_TRUE(bag.GetBool("N", true));
    EXPECT_EQ(bag.GetInt("X", -1), -1);
    EXPECT_EQ(bag.GetInt("S", -1), -1);
    EXPECT_EQ(bag.GetTexts("S"), nullptr);
    EXPECT_EQ(bag.GetInt("Absent", -1), -1);
    // Indexing alone creates an entry that holds no value; reading it must also give the default.
    bag["Empty"];
    EXPECT_EQ(bag.GetInt("Empty", -1), -1);
}

TEST(AnyProperties, KeysIgnoreLetterCaseAndKeepTheirFirstPlaceAndSpelling)
{
    Ovek::AnyProperties bag;
    LoadInto(bag, "<Props><Speed int=\"1\"/><Other int=\"0\"/><SPEED int=\"2\"/><speed float=\"3\"/></Props>");
    // The three spellings make one entry. It keeps the place and spelling of the first but the
    // value and type of the last: int 1, then int 2, then float 3.
    EXPECT_EQ(Keys(bag), "Speed Other");
    EXPECT_FLOAT_EQ(bag.GetFloat("SPEED", 0), 3.0f);
    // The same entry is found, not merely an equal one, as Find gives its address.
    EXPECT_EQ(bag.Find("sPeEd"), bag.Find("Speed"));
    // Only ASCII letters fold: other bytes must be equal.
    bag["Key_1"] = 5;
    EXPECT_EQ(bag.Find("KEY-1"), nullptr);
    EXPECT_EQ(bag.GetInt("key_1", 0), 5);
    bag.Clear();
    EXPECT_EQ(bag.Size(), 0);
    EXPECT_EQ(bag.Find("Speed"), nullptr);
}

TEST(AnyProperties, InheritAppendsOnlyMissingKeysInTheOtherBagsOrder)
{
    Ovek::AnyProperties parent;
    Ovek::AnyProperties child;
    parent["A"] = 1;
    parent["b"] = 2;
    parent["C"] = 3;
    child["B"] = 20;
    child["Own"] = nstd::string("mine");
    child.Inherit(parent);
    // The child's own keys stay in front. The parent's b is already there as B and is left out, so
    // A and C follow in the parent's order.
    EXPECT_EQ(Keys(child), "B Own A C");
    EXPECT_EQ(child.GetInt("b", 0), 20);
    EXPECT_EQ(child.GetInt("C", 0), 3);
    // The values are copies: changing the parent leaves the child alone.
    parent["A"] = 100;
    EXPECT_EQ(child.GetInt("A", 0), 1);
    // A bag that inherits from itself lacks none of its keys, so nothing may be added while it is
    // being walked.
    child.Inherit(child);
    EXPECT_EQ(child.Size(), 4);
}

} // namespace
