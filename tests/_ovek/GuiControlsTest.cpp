// Buttons, lists and check boxes made from GUI prototypes: clicks become commands for the
// parent, a list takes its looks and scroll bar from properties, a check box tells its parent
// its new state and answers requests for it.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

#include "tesk/_fendle/ScrollbarWidget.h"
#include "tesk/_ovek/GuiMyButton.h"
#include "tesk/_ovek/GuiMyCheckbox.h"
#include "tesk/_ovek/GuiMyList.h"
#include "tesk/_ovek/GuiNotifyValue.h"

namespace {

using Ovek::Gui::NotifyValue;
using Ovek::Gui::Proto;
using Ovek::Gui::ProtoRef;

// One record serves both routes: Command fills only the text and leaves kind and tag at -1, Notify
// leaves the text empty. A test can therefore tell which call a record came from.
struct Heard
{
    std::string command;
    int kind = -1;
    int tag = -1;
    bool checked = false;
};

// Stands in for the window that owns the controls. Both overrides append to the same vector, so
// the records keep the order in which the children spoke, and both return true as if the message
// had been dealt with.
class ListeningParent : public Fendle::Widget
{
public:
    bool Command(const char* text, Fendle::Widget*) override
    {
        heard.push_back({text});
        return true;
    }
    bool Notify(Fendle::Widget*, int kind, int, void* data) override
    {
        // The cast is unchecked, so children placed here must send a NotifyValue as their data.
        // boolValue is copied whatever the tag says; it means something only when the tag is
        // kBool, which is why the test checks the tag as well.
        const auto* value = static_cast<const NotifyValue*>(data);
        heard.push_back({"", kind, value->tag, value->boolValue});
        return true;
    }
    std::vector<Heard> heard;
};

// Everything but type and index keeps its default. Properties, size and flags have to be set
// before the widget is built, since the tests hand the prototype to the constructor.
ProtoRef MakeProto(const char* type, int index)
{
    ProtoRef proto(new Proto);
    proto->mType = type;
    proto->mIndex = index;
    return proto;
}

} // namespace

// Three presses give two commands: index 5 without words sends the plain "ButtonDepress", index 5
// with "turn" sends the words, a space and the index, and index -1 sends nothing.
TEST(GuiControls, ButtonClicksBecomeCommands)
{
    boost::intrusive_ptr<ListeningParent> parent(new ListeningParent);
    ProtoRef plain = MakeProto("Button", 5);
    ProtoRef worded = MakeProto("Button", 5);
    worded->mProperties["command.Text"] = nstd::string("turn");
    ProtoRef unnumbered = MakeProto("Button", -1);
    std::vector<boost::intrusive_ptr<Ovek::Gui::MyButton>> buttons;
    for (const ProtoRef& proto : {plain, worded, unnumbered}) {
        buttons.emplace_back(new Ovek::Gui::MyButton(*proto));
        // The parent must be in place before the press, because the command goes to it.
        parent->AddWidget(buttons.back().get());
        buttons.back()->ButtonDepress(buttons.back()->mId);
    }
    ASSERT_EQ(parent->heard.size(), 2u);
    EXPECT_EQ(parent->heard[0].command, "ButtonDepress");
    EXPECT_EQ(parent->heard[1].command, "turn 5");
    EXPECT_FALSE(buttons[0]->SetText("label", -1));
    // Locals are destroyed in reverse order, so the buttons' references would go first while the
    // parent still listed them. Taking them out here avoids that.
    for (auto& button : buttons)
        parent->RemoveWidget(button.get());
}

TEST(GuiControls, ACheckBoxTellsItsParentAndAnswersRequests)
{
    boost::intrusive_ptr<ListeningParent> parent(new ListeningParent);
    ProtoRef proto = MakeProto("Checkbox", 2);
    boost::intrusive_ptr<Ovek::Gui::MyCheckbox> box(new Ovek::Gui::MyCheckbox(*proto));
    parent->AddWidget(box.get());
    box->MouseDown(1, 1, 0, 1);
    ASSERT_EQ(parent->heard.size(), 1u);
    EXPECT_EQ(parent->heard[0].kind, NotifyValue::kSet);
    EXPECT_EQ(parent->heard[0].tag, NotifyValue::kBool);
    EXPECT_TRUE(parent->heard[0].checked);

    // The answer to a kGet is written through the caller's pointer. state starts false, so the
    // true below can only have come from the box.
    bool state = false;
    NotifyValue read;
    read.tag = NotifyValue::kBoolPointer;
    read.boolPointer = &state;
    EXPECT_TRUE(box->Notify(nullptr, NotifyValue::kGet, 0, &read));
    EXPECT_TRUE(state);

    struct SetCase {
        int tag;
        int number;
        bool expected;
    };
    // The click left the box checked, and each case flips it: int 0 turns it off, 7 on, a pointer
    // to 0 off, true on. A request that was ignored would leave the old state and fail its case.
    for (const SetCase& c : {SetCase{NotifyValue::kInt, 0, false}, SetCase{NotifyValue::kInt, 7, true},
                             SetCase{NotifyValue::kIntPointer, 0, false}, SetCase{NotifyValue::kBool, 1, true}}) {
        // A local copy, because c is const and intPointer needs the address of a plain int that
        // lives through the Notify call.
        int number = c.number;
        NotifyValue set;
        set.tag = c.tag;
        if (c.tag == NotifyValue::kInt)
            set.intValue = number;
        else if (c.tag == NotifyValue::kIntPointer)
            set.intPointer = &number;
        else
            set.boolValue = number != 0;
        EXPECT_TRUE(box->Notify(nullptr, NotifyValue::kSet, 0, &set)) << c.tag;
        EXPECT_EQ(box->mChecked, c.expected) << c.tag;
    }
    parent->RemoveWidget(box.get());
}

TEST(GuiControls, ListRowClicksBecomeCommands)
{
    boost::intrusive_ptr<ListeningParent> parent(new ListeningParent);
    ProtoRef plain = MakeProto("List", 3);
    ProtoRef worded = MakeProto("List", 3);
    worded->mProperties["command.text"] = nstd::string("pick");
    ProtoRef unnumbered = MakeProto("List", -1);
    std::vector<boost::intrusive_ptr<Ovek::Gui::MyList>> lists;
    for (const ProtoRef& proto : {plain, worded, unnumbered}) {
        // The size is given before the list is built, so that the point clicked below lies inside
        // it.
        proto->mSize = {100, 100};
        lists.emplace_back(new Ovek::Gui::MyList(*proto));
        Ovek::Gui::MyList& list = *lists.back();
        parent->AddWidget(&list);
        for (const char* line : {"one", "two", "three"})
            list.SetText(line, -1);
        // Rows are 8 pixels high below a 4-pixel margin without a font: y 13 is row 1.
        list.MouseMove(10, 13);
        // Row arithmetic: 13 - 4 = 9, and 9 / 8 is 1 in whole numbers, the row holding "two".
        list.MouseDown(10, 13, 0, 1);
    }
    ASSERT_EQ(parent->heard.size(), 2u);
    // The command carries the row number, not the row's text and not the list's index 3. The index
    // still matters: the list with -1 stays silent, so three clicks give two commands.
    EXPECT_EQ(parent->heard[0].command, "LIClicked:1");
    EXPECT_EQ(parent->heard[1].command, "pick 1");
    for (auto& list : lists)
        parent->RemoveWidget(list.get());
}

TEST(GuiControls, ListTakesItsLooksAndScrollBarFromProperties)
{
    ProtoRef bare = MakeProto("List", -1);
    bare->mSize = {120, 90};
    // mFillBack is left unset on purpose: the colour is present but must not be used, and colour 0
    // stays white.
    bare->mProperties["back.color"] = Ovek::Color(1, 2, 3, 4);
    boost::intrusive_ptr<Ovek::Gui::MyList> list(new Ovek::Gui::MyList(*bare));
    EXPECT_EQ(list->mJustify, Fendle::ListWidget::kJustifyLeft);
    EXPECT_FALSE(list->mDrawOutline);
    EXPECT_EQ(list->GetColor(0), Ovek::Color(255, 255, 255, 255)) << "back.color needs fillback";
    ASSERT_NE(list->mScrollbar, nullptr);
    EXPECT_EQ(list->mScrollbar->mId, -11);
    EXPECT_EQ(list->mScrollbar->mParent, list.get());
    // In a list 120 wide, a bar starting at 105 has 15 pixels up to the right edge.
    EXPECT_EQ(list->mScrollbar->mX, 105);
    EXPECT_EQ(list->mScrollbar->mHeight, 90);
    EXPECT_FALSE(list->mScrollbarLeft);
    EXPECT_TRUE(list->mScrollbar->mInvisIfNoScroll);

    ProtoRef dressed = MakeProto("List", -1);
    dressed->mFillBack = Proto::kOn;
    dressed->mDrawFrame = Proto::kOn;
    dressed->mProperties["back.color"] = Ovek::Color(1, 2, 3, 4);
    dressed->mProperties["text.color"] = Ovek::Color(5, 6, 7, 8);
    dressed->mProperties["text.hilite.color"] = Ovek::Color(9, 10, 11, 12);
    // 3 sets both low bits together. The bar then moves to the left and stays shown without
    // anything to scroll, the opposite of the bare list in both respects.
    dressed->mProperties["list.flags"] = 3u;
    list = new Ovek::Gui::MyList(*dressed);
    EXPECT_TRUE(list->mDrawOutline);
    EXPECT_EQ(list->GetColor(0), Ovek::Color(1, 2, 3, 4));
    EXPECT_EQ(list->GetColor(2), Ovek::Color(5, 6, 7, 8));
    EXPECT_EQ(list->GetColor(3), Ovek::Color(9, 10, 11, 12));
    EXPECT_TRUE(list->mScrollbarLeft);
    EXPECT_FALSE(list->mScrollbar->mInvisIfNoScroll);

    struct AlignCase {
        unsigned flags;
        int justify;
    };
    // Bit 2 outranks bit 1, so 3 aligns right like 2. A value of 0 means centre, which differs
    // from having no align.flags at all: the bare list above came out left.
    for (const AlignCase& c : {AlignCase{0, Fendle::ListWidget::kJustifyCentre}, AlignCase{1, Fendle::ListWidget::kJustifyLeft},
                               AlignCase{2, Fendle::ListWidget::kJustifyRight}, AlignCase{3, Fendle::ListWidget::kJustifyRight}}) {
        // The same prototype is reused with its flag overwritten, and a new list is built for each
        // case because the looks are taken at construction.
        dressed->mProperties["align.flags"] = c.flags;
        EXPECT_EQ(boost::intrusive_ptr<Ovek::Gui::MyList>(new Ovek::Gui::MyList(*dressed))->mJustify, c.justify)
            << c.flags;
    }
}
