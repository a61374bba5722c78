// How the program's own message box breaks a message into lines.
#include <gtest/gtest.h>

#include "tesk/_platform/XMessageBox.h"

TEST(MessageText, KeepsLineBreaksAndBreaksLongLinesBetweenWords)
{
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
