#include "tesk/_platform/XErrorLog.h"

#include <gtest/gtest.h>

#include <string>

namespace Fendle {
namespace {

// Each kind of error (request and code) is told once, with its names where the core protocol
// has them, its numbers where it has not.
TEST(XErrorLog, TellsEachKindOnce)
{
    XErrorLog log;
    struct Case {
        unsigned request, minor, code;
        unsigned long resource;
        const char* told;  // empty: said before
    };
    const Case cases[] = {
        {40, 0, 3, 0x6, "X error: BadWindow from request TranslateCoords, resource 0x6; the game goes on.\n"},
        {40, 0, 3, 0x10000, ""},
        {3, 0, 3, 0x200009, "X error: BadWindow from request GetWindowAttributes, resource 0x200009; the game goes on.\n"},
        {40, 0, 9, 0x6, "X error: BadDrawable from request TranslateCoords, resource 0x6; the game goes on.\n"},
        // An extension's request and its own error code; another minor opcode is another kind.
        {130, 3, 9, 0x400006, "X error: BadDrawable from request 130.3, resource 0x400006; the game goes on.\n"},
        {130, 4, 9, 0x400006, "X error: BadDrawable from request 130.4, resource 0x400006; the game goes on.\n"},
        {130, 3, 9, 0x400007, ""},
        {139, 0, 150, 0x1, "X error: error 150 from request 139.0, resource 0x1; the game goes on.\n"},
        {0, 0, 0, 0x0, "X error: error 0 from request 0.0, resource 0x0; the game goes on.\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(log.Tell(c.request, c.minor, c.code, c.resource), c.told) << c.request << '.' << c.minor << ' ' << c.code;
}

// Past the bound, one line says that no more kinds are told, and nothing more is said; the kinds
// told before stay told.
TEST(XErrorLog, TellsABoundedNumberOfKinds)
{
    XErrorLog log;
    for (unsigned i = 0; i < XErrorLog::kKinds; ++i)
        EXPECT_NE(log.Tell(200, i, 2, i), "") << i;
    EXPECT_EQ(log.Tell(200, XErrorLog::kKinds, 2, 0), "X error: more kinds of error than are told; the rest are not logged.\n");
    EXPECT_EQ(log.Tell(201, 0, 2, 0), "");
    EXPECT_EQ(log.Tell(200, 0, 2, 0), "");
}

} // namespace
} // namespace Fendle
