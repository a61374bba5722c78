// Opening files and links: resolution, the safe-target rule, shortcut files, failure reports.
#include "AssertHook.h"
#include "VfsFixture.h"

#include "tesk/core/FileOpenMe.h"

#include <string>
#include <vector>

namespace vfstest {
namespace {

// Runs FileOpenMe with the shell replaced by a recorder, so nothing is really launched and a test
// sees exactly which text would have been handed over. The fixture installs RecordOpen before a
// test and puts the former handler back afterwards. The recorder and the tests share gOpened, the
// targets received, and gAnswer, the result the shell pretends to give.
std::vector<std::string> gOpened;
// FileOpenMe takes 42 as success and 2 as failure, as the tests below show.
int gAnswer = 42;

int RecordOpen(const char* target)
{
    gOpened.push_back(target);
    return gAnswer;
}

class FileOpenMeTest : public VfsTest
{
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        gOpened.clear();
        gAnswer = 42;
        // The handler is one setting for the whole program, so the previous one is kept and
        // TearDown restores it for later tests.
        mPrevious = tesk::SetShellOpenHandler(&RecordOpen);
    }
    void TearDown() override
    {
        tesk::SetShellOpenHandler(mPrevious);
        VfsTest::TearDown();
    }
    tesk::ShellOpenHandler mPrevious = nullptr;
};

TEST_F(FileOpenMeTest, LinksAreHandedOverAndUnsafeTargetsRefused)
{
    // A null opened means the target must be refused and never reach the handler.
    struct Case { const char* target; const char* opened; };
    // The second row shows the rewriting of an accepted link: the scheme goes to lower case and
    // each backslash becomes a slash.
    const Case cases[] = {
        {"https://example.org/page?a=1", "https://example.org/page?a=1"},
        {"HTTP:\\\\example.org\\docs\\a.html", "http://example.org/docs/a.html"},
        {"http://example.org/a b", nullptr},          // a blank could split the command
        {"http://example.org/\"x", nullptr},
        {"file:///etc/passwd", nullptr},
        {"/etc/passwd", nullptr},                      // a path the file system did not resolve
        {"javascript:alert(1)", nullptr},
        {"http://", nullptr},
    };
    CapturedBoxes boxes(tesk::kIdOk);
    for (const Case& c : cases) {
        gOpened.clear();
        const bool ok = tesk::FileOpenMe(c.target, tesk::kOpenMeQuiet);
        EXPECT_EQ(ok, c.opened != nullptr) << c.target;  // a refusal is a failure, quiet or not
        if (c.opened) {
            // An assertion, because the next line reads element 0 and must not run on an empty
            // list.
            ASSERT_EQ(gOpened.size(), 1u) << c.target;
            EXPECT_EQ(gOpened[0], c.opened);
        } else {
            EXPECT_TRUE(gOpened.empty()) << c.target;
        }
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(FileOpenMeTest, ResolvedFilesAndShortcutFiles)
{
    WriteFile(Dirs() / "docs/readme.txt", "hello");
    WriteFile(Dirs() / "publisher/website.url", "[InternetShortcut]\r\nURL=https://example.org/games\r\n");
    WriteFile(Dirs() / "publisher/evil.url", "[InternetShortcut]\r\nURL=file:///bin/sh\r\n");
    ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));

    // The name differs from the file on disk in case and separator, and resolution still finds it.
    EXPECT_TRUE(tesk::FileOpenMe("Docs\\README.txt", tesk::kOpenMeResolve));
    ASSERT_EQ(gOpened.size(), 1u);
    EXPECT_NE(gOpened[0].find("/docs/readme.txt"), std::string::npos);

    gOpened.clear();
    // The link inside the shortcut file is opened, not the path of the file itself.
    EXPECT_TRUE(tesk::FileOpenMe("publisher/website.url", tesk::kOpenMeResolve | tesk::kOpenMeQuiet));
    ASSERT_EQ(gOpened.size(), 1u);
    EXPECT_EQ(gOpened[0], "https://example.org/games");

    gOpened.clear();
    // The target rule also holds for a link read from a shortcut file, so a file: address is
    // refused there too.
    EXPECT_FALSE(tesk::FileOpenMe("publisher/evil.url", tesk::kOpenMeResolve | tesk::kOpenMeQuiet));
    EXPECT_TRUE(gOpened.empty());

    EXPECT_FALSE(tesk::FileOpenMe("docs/missing.txt", tesk::kOpenMeResolve));
}

TEST_F(FileOpenMeTest, FailedOpenIsReportedUnlessQuiet)
{
    gAnswer = 2;
    CapturedBoxes boxes(tesk::kIdOk);
    EXPECT_FALSE(tesk::FileOpenMe("https://example.org/", 0));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // Quiet drops the box but not the false result, so the box count stays at 1.
    EXPECT_FALSE(tesk::FileOpenMe("https://example.org/", tesk::kOpenMeQuiet));
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

} // namespace
} // namespace vfstest
