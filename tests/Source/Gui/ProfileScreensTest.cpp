// The sample game's player dialogs: the name rules of the entry field, choosing, creating
// and deleting players, a full list.
#include "MenuTestSupport.h"

#include "Gui/GuiDeleteProfile.h"
#include "Gui/GuiNewProfile.h"
#include "Gui/GuiProfile.h"

namespace {

using goldentest::RgbAt;

class ProfileScreensTest : public menutest::MenuTest {
protected:
    boost::intrusive_ptr<GuiProfile> OpenProfiles()
    {
        boost::intrusive_ptr<GuiProfile> dialog(new GuiProfile(&owner));
        manager.AddWidget(dialog.get());
        return dialog;
    }
    boost::intrusive_ptr<GuiNewProfile> OpenNewPlayer()
    {
        boost::intrusive_ptr<GuiNewProfile> dialog(new GuiNewProfile(&owner));
        manager.AddWidget(dialog.get());
        return dialog;
    }
    static bool OkDisabled(GuiWidget& dialog) { return dialog.FindButton("ok")->mDisabled; }
};

TEST_F(ProfileScreensTest, NameEntryRefusesEmptyTakenAndUndrawableNames)
{
    ChooseProfile(nstd::string("Ann"));
    boost::intrusive_ptr<GuiNewProfile> entry = OpenNewPlayer();
    ASSERT_NE(entry->Edit(), nullptr);
    EXPECT_FALSE(entry->FindButton("cancel")->mDisabled) << "a player exists: cancel may leave";
    struct Case {
        const char* typed;
        const char* text;  // what the field holds afterwards
        bool okEnabled;
        bool taken;
    };
    const Case cases[] = {
        {"   ", " ", false, false},           // blanks: no two in a row, nothing valid
        {"ann", "ann", false, true},          // taken in other letter case
        {"Ann  Bo", "Ann Bo", true, false},   // the second blank is refused
        {"\x01", "", false, false},           // a control character is no character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        entry->Edit()->SetText(nstd::string(), true);
        Type(c.typed);
        EXPECT_EQ(entry->Edit()->mString.str(), c.text);
        EXPECT_EQ(!OkDisabled(*entry), c.okEnabled);
        EXPECT_EQ(entry->NameTaken(), c.taken);
    }
    // A name grows only while it stays narrower than 290 pixels.
    entry->Edit()->SetText(nstd::string(), true);
    Type(std::string(60, 'W'));
    const Fendle::Font& font = *entry->Edit()->mFont;
    EXPECT_LT(font.StringWidth(entry->Edit()->mString), GuiNewProfile::kMaxNameWidth);
    EXPECT_GE(font.StringWidth(entry->Edit()->mString + nstd::string("W")), GuiNewProfile::kMaxNameWidth);
    // The font has no glyph for this character: it is refused.
    EXPECT_FALSE(entry->IsCharAllowed(0, 0x4E00));
}

TEST_F(ProfileScreensTest, TakenNameShowsTheRedMessageAndCapitalsAreKept)
{
    SetProperty("UserName_OnlyCapitalChar", true);
    boost::intrusive_ptr<GuiNewProfile> entry = OpenNewPlayer();
    Type("ida");
    DrawScreen();  // the field shows and keeps capitals
    EXPECT_EQ(entry->Edit()->mString.str(), "IDA");
    entry->OnButton("ok");
    EXPECT_EQ(owner.said.back(), "answer back_ok");
    EXPECT_EQ(GetCurrentProfileName(), nstd::string("IDA"));
    manager.RemoveWidget(entry.get());

    boost::intrusive_ptr<GuiNewProfile> again = OpenNewPlayer();
    Type("Ida");
    EXPECT_TRUE(again->NameTaken());
    EXPECT_TRUE(OkDisabled(*again));
    EXPECT_EQ(again->MessageText(), nstd::string("That name is already in the logbook."));
    const auto picture = DrawScreen();
    // The message's red at its row, centred on the dialog.
    bool red = false;
    for (int x = 300; x < 724 && !red; ++x)
        for (int y = 100; y < 130 && !red; ++y) {
            const uint32_t rgb = RgbAt(*picture, x, y);
            red = (rgb >> 16) > 200 && ((rgb >> 8) & 0xFF) < 80;
        }
    EXPECT_TRUE(red);
}

TEST_F(ProfileScreensTest, ChoosingDeletingAndAFullList)
{
    for (const char* name : {"Ann", "Bob", "Cid"})
        ChooseProfile(nstd::string(name));
    ChooseProfile(nstd::string("Bob"));
    boost::intrusive_ptr<GuiProfile> dialog = OpenProfiles();
    GuiList* list = dialog->List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(dialog->MaxProfiles(), 5);
    EXPECT_EQ(list->Names().size(), 3u);
    EXPECT_EQ(dialog->SelectedName(), nstd::string("Bob"));
    EXPECT_FALSE(dialog->FindButton("new_player")->mDisabled);

    // A click on the third row picks "Cid"; "ok" makes Cid current and answers "back".
    list->OnCheckBox("3", true);
    EXPECT_EQ(dialog->SelectedName(), nstd::string("Cid"));
    dialog->OnButton("ok");
    EXPECT_EQ(GetCurrentProfileName(), nstd::string("Cid"));
    EXPECT_EQ(owner.said.back(), "answer back");

    // Deleting asks with the name, and "delete_cancel" keeps the player.
    dialog->OnButton("delete");
    auto* question = dynamic_cast<GuiDeleteProfile*>(dialog->Child());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->Name(), nstd::string("Cid"));
    EXPECT_FALSE(manager.HasWidget(list)) << "the layout swaps the list out under a question";
    question->OnButton("delete_cancel");
    EXPECT_EQ(GetProfileNames().size(), 3u);
    dialog->OnButton("delete");
    dynamic_cast<GuiDeleteProfile*>(dialog->Child())->OnButton("delete_ok");
    EXPECT_EQ(dialog->Child(), nullptr);
    EXPECT_EQ(GetProfileNames().size(), 2u);
    EXPECT_EQ(list->Names().size(), 2u);
    EXPECT_EQ(dialog->SelectedName(), GetCurrentProfileName());

    // Five players fill the list: no new player can be added.
    for (const char* name : {"Dee", "Eve", "Fay"})
        ChooseProfile(nstd::string(name));
    dialog->RefreshList();
    EXPECT_EQ(list->Names().size(), 5u);
    EXPECT_TRUE(dialog->FindButton("new_player")->mDisabled);

    // Deleting every player leaves an empty list with "ok" and "delete" disabled.
    for (const nstd::string& name : GetProfileNames())
        DeleteProfile(name);
    dialog->RefreshList();
    EXPECT_TRUE(list->Names().empty());
    EXPECT_TRUE(dialog->FindButton("ok")->mDisabled);
    EXPECT_TRUE(dialog->FindButton("delete")->mDisabled);
}

} // namespace
