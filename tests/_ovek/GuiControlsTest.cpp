// Buttons and check boxes made from GUI prototypes: clicks become commands for the parent,
// a check box tells its parent its new state and answers requests for it.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

#include "tesk/_ovek/GuiMyButton.h"
#include "tesk/_ovek/GuiMyCheckbox.h"
#include "tesk/_ovek/GuiNotifyValue.h"

namespace {

using Ovek::Gui::NotifyValue;
using Ovek::Gui::Proto;
using Ovek::Gui::ProtoRef;

struct Heard
{
    std::string command;
    int kind = -1;
    int tag = -1;
    bool checked = false;
};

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
        const auto* value = static_cast<const NotifyValue*>(data);
        heard.push_back({"", kind, value->tag, value->boolValue});
        return true;
    }
    std::vector<Heard> heard;
};

ProtoRef MakeProto(const char* type, int index)
{
    ProtoRef proto(new Proto);
    proto->mType = type;
    proto->mIndex = index;
    return proto;
}

} // namespace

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
        parent->AddWidget(buttons.back().get());
        buttons.back()->ButtonDepress(buttons.back()->mId);
    }
    ASSERT_EQ(parent->heard.size(), 2u);
    EXPECT_EQ(parent->heard[0].command, "ButtonDepress");
    EXPECT_EQ(parent->heard[1].command, "turn 5");
    EXPECT_FALSE(buttons[0]->SetText("label", -1));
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
    for (const SetCase& c : {SetCase{NotifyValue::kInt, 0, false}, SetCase{NotifyValue::kInt, 7, true},
                             SetCase{NotifyValue::kIntPointer, 0, false}, SetCase{NotifyValue::kBool, 1, true}}) {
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
