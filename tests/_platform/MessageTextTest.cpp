// How the program's own message box breaks a message into lines, and which buttons it offers.
#include <gtest/gtest.h>

#include "tesk/_platform/XMessageBox.h"
#include "tesk/core/Debug.h"

TEST(MessageText, KeepsLineBreaksAndBreaksLongLinesBetweenWords)
{
    // Width counts spaces as written: "a  wide" is 7 characters, so at 6 columns it breaks, and
    // the spaces at the break vanish. A word longer than the width is cut at it, 23 characters at
    // 10 columns giving 10, 10 and 3. A blank line inside the text stays, line ends at its end add
    // none, and empty text still gives one empty line.
    struct Case {
        const char* text;
        size_t columns;
        std::vector<std::string> lines;
    } cases[] = {
        {"", 10, {""}},
        {"short", 10, {"short"}},
        {"one\ntwo\r\n\nfour\n\n", 10, {"one", "two", "", "four"}},
        {"the game could not", 10, {"the game", "could not"}},
        {"a  wide   gap", 6, {"a", "wide", "gap"}},
        {"Profile.xml.tmp.damaged", 10, {"Profile.xm", "l.tmp.dama", "ged"}},
        {"tab\there", 20, {"tab here"}},
        {"exactly10c", 10, {"exactly10c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Fendle::WrapMessageText(c.text, c.columns), c.lines);
    }
}

TEST(MessageBoxChoice, OffersTheButtonsItsFlagsAskFor)
{
    // defaultButton is an index into the buttons, not an answer: 1 in the abort set is Retry. Icon
    // and modality bits mixed into the flags must not change the buttons.
    struct Case {
        unsigned flags;
        std::vector<std::string> labels;
        std::vector<int> answers;
        size_t defaultButton;
        int closeAnswer;
    } cases[] = {
        {tesk::kMbIconError, {"OK"}, {tesk::kIdOk}, 0, tesk::kIdOk},
        {tesk::kMbOkCancel | tesk::kMbTaskModal | tesk::kMbSetForeground, {"OK", "Cancel"}, {tesk::kIdOk, tesk::kIdCancel},
         0, tesk::kIdCancel},
        {tesk::kMbAbortRetryIgnore | tesk::kMbIconError, {"Abort", "Retry", "Ignore"},
         {tesk::kIdAbort, tesk::kIdRetry, tesk::kIdIgnore}, 1, tesk::kIdIgnore},
        // A set the engine does not number.
        {0x5, {"OK"}, {tesk::kIdOk}, 0, tesk::kIdOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const Fendle::MessageBoxChoice choice = Fendle::ChoiceOfFlags(c.flags);
        std::vector<std::string> labels;
        std::vector<int> answers;
        // Split into two lists in button order, so a missing, extra or swapped button fails the
        // comparison.
        for (const Fendle::XMessageBoxButton& button : choice.buttons) {
            labels.push_back(button.label);
            answers.push_back(button.answer);
        }
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(choice.defaultButton, c.defaultButton);
        EXPECT_EQ(choice.closeAnswer, c.closeAnswer);
    }
}
