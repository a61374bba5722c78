// The contained join: what it refuses and where accepted paths end up.
#include <gtest/gtest.h>

#include "tesk/core/ContainedJoin.h"

using tesk::vfs::ContainedJoin;
using tesk::vfs::Path;

// Refusal covers more than climbing out: "a/.." would end at the base itself, yet it is refused
// too, as are empty segments, control characters and a lone dot.
TEST(ContainedJoin, RefusesPathsThatCouldLeaveTheBase)
{
    const Path base("profiles\\user");
    const char* refused[] = {
        "", "/etc/passwd", "\\etc", "C:\\x", "c:x", "..", "../x", "a/../../x", "a/..",
        "a//b", "a/", "a\\\\b", "a\001b", "tab\there", "del\x7f", "line\nfeed", ".",
        "./",
    };
    for (const char* text : refused) {
        // The preset value shows that a refused join leaves the output alone.
        Path out("untouched");
        EXPECT_FALSE(ContainedJoin(base, text, out)) << text;
        EXPECT_EQ(out.Text(), "untouched") << text;
    }
    Path out;
    // The explicit length keeps the NUL inside the string; as a plain C string it would end after
    // "a".
    EXPECT_FALSE(ContainedJoin(base, nstd::string("a\0b", 3), out));  // NUL inside
    EXPECT_FALSE(ContainedJoin(base, nullptr, out));
    // The name alone is kMaxLength characters long, before the base is added.
    EXPECT_FALSE(ContainedJoin(base, std::string(Path::kMaxLength, 'n').c_str(), out));
}

TEST(ContainedJoin, AcceptedPathsStayBelowTheBase)
{
    const Path base("data");
    struct Case { const char* relative; const char* expected; };
    // Both slashes separate and "." segments vanish, while "..." and "a..b" are ordinary names
    // because only a whole ".." segment climbs.
    const Case cases[] = {
        {"a.png", "data\\a.png"},
        {"images/a.png", "data\\images\\a.png"},
        {"./images\\.\\a.png", "data\\images\\a.png"},
        {"...", "data\\..."},
        {"a..b/c", "data\\a..b\\c"},
        {"\xC3\xA9t\xC3\xA9.ogg", "data\\\xC3\xA9t\xC3\xA9.ogg"},
        {"name:with:colons", "data\\name:with:colons"},
    };
    for (const Case& c : cases) {
        Path out;
        ASSERT_TRUE(ContainedJoin(base, c.relative, out)) << c.relative;
        EXPECT_EQ(out.Text(), c.expected);
        EXPECT_EQ(out.UpCount(), 0);
    }
    Path native;
    // The result takes the native flag from its base, though its text still uses backslashes.
    ASSERT_TRUE(ContainedJoin(Path("/home/u/.local/share/game", true), "profiles.xml", native));
    EXPECT_TRUE(native.IsNative());
    EXPECT_EQ(native.Text(), "\\home\\u\\.local\\share\\game\\profiles.xml");
}
