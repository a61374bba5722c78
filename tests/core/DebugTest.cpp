// The retail log (files, lines, threads) and the assertion and fatal-error reports.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AssertHook.h"
#include "TempFolder.h"
#include "tesk/core/Debug.h"

namespace {

// Each test opens its own log in its own folder and releases every user it took, so
// the next test starts from a closed log again.
class LogTest : public ::testing::Test
{
protected:
    // The close comes before the folder change, because opening a log that is still open only
    // counts another user and keeps the old file. Closed first, the next Open makes its file in
    // this test's folder.
    void SetUp() override
    {
        tesk::CloseLog();
        tesk::SetLogAppDataFolder(mFolder.Path().c_str());
    }
    // Releases the users the test still holds, then closes the log whatever the count. mFolder is
    // destroyed with the fixture, after this call, so the log has let go of its file while the
    // folder object still exists.
    void TearDown() override
    {
        for (; mUsers > 0; --mUsers)
            tesk::ReleaseLog();
        tesk::CloseLog();
        tesk::SetLogAppDataFolder("");
    }
    // Counts the user whether or not it is the one that opens the file, so that TearDown makes one
    // release for each Open left over.
    bool Open(const char* name)
    {
        ++mUsers;
        return tesk::OpenLog(name);
    }
    // Tests give up a user through this method and not through tesk::ReleaseLog directly;
    // otherwise mUsers would stay too high and TearDown would release the same user again.
    void Release()
    {
        --mUsers;
        tesk::ReleaseLog();
    }
    // Reads what is on disk at this moment. Text still pending in the log does not show, so most
    // tests call FlushLog first.
    std::string FileText(const std::string& name) { return ReadWholeFile(mFolder / name); }

    TempFolder mFolder;
    int mUsers = 0;
};

} // namespace

TEST_F(LogTest, LinesReachTheFileAsWrittenWhenTheNextLineStartsOrOnFlush)
{
    ASSERT_TRUE(Open("game"));
    EXPECT_STREQ(tesk::LogName(), "game.log");
    TESK_LOG << "first " << 42 << '\n';
    EXPECT_EQ(FileText("game.log"), "");  // still pending
    TESK_LOG << "second\n";
    tesk::FlushLog();
    EXPECT_EQ(FileText("game.log"), "first 42\nsecond\n");

    // One piece of text longer than a line holds: of the 300 characters the first 256 reach the
    // file, and no newline is added because none was written.
    TESK_LOG << std::string(300, 'x');
    tesk::FlushLog();
    EXPECT_EQ(FileText("game.log"), "first 42\nsecond\n" + std::string(256, 'x'));
}

// The engine's paths keep "\\" inside: every line writes them with "/".
TEST_F(LogTest, ALinesPathsAreWrittenWithSlashes)
{
    ASSERT_TRUE(Open("paths"));
    // Each "\\" in the literal is a single backslash in memory and becomes a single slash in the
    // file. The path is a separate insertion between two others, as callers usually write it.
    TESK_LOG << "Dialog: no answer in " << "locations\\shore\\Shore\\Dialogs\\ask.xml" << '\n';
    tesk::FlushLog();
    EXPECT_EQ(FileText("paths.log"), "Dialog: no answer in locations/shore/Shore/Dialogs/ask.xml\n");
}

TEST_F(LogTest, OpenNamesAndUsers)
{
    // Of the 200 characters 123 are kept, and ".log" is added after the cut, so the extension
    // survives and the whole name has 127 characters.
    std::string longName(200, 'n');
    ASSERT_TRUE(Open(longName.c_str()));
    EXPECT_EQ(std::string(tesk::LogName()), std::string(123, 'n') + ".log");
    // A second open while open only counts a user; the name stays.
    EXPECT_TRUE(Open("other"));
    EXPECT_EQ(std::string(tesk::LogName()), std::string(123, 'n') + ".log");
    TESK_LOG << "kept\n";
    // Two opens were counted, so this release leaves one user and the next line must still be
    // written.
    Release();
    TESK_LOG << "still open\n";
    Release();  // the last user closes the log
    TESK_LOG << "dropped\n";
    tesk::FlushLog();
    EXPECT_EQ(FileText(std::string(123, 'n') + ".log"), "kept\nstill open\n");
}

TEST_F(LogTest, ReopenAfterCloseAppends)
{
    // The file exists before the log opens it, so an open that truncated would lose "old".
    WriteWholeFile(mFolder / "again.log", "old\n");
    ASSERT_TRUE(Open("again"));
    TESK_LOG << "new\n";
    // No FlushLog here: closing has to write the pending line itself.
    tesk::CloseLog();
    EXPECT_EQ(FileText("again.log"), "old\nnew\n");
}

TEST_F(LogTest, WriteLogOpensTheLogAndWritesRawBytes)
{
    // The first WriteLog holds a user until the process ends: run it in a child process.
    auto writeRaw = [this] {
        // The length alone decides how much is read: 2 of the 3 bytes are written, while a length
        // of 0 and a null pointer add nothing, which leaves "ab".
        const char bytes[3] = {'a', 'b', 'c'};  // no NUL: only three bytes may be touched
        tesk::WriteLog(2, bytes);
        tesk::WriteLog(0, bytes);
        tesk::WriteLog(5, nullptr);
        tesk::FlushLog();
        // The test never calls Open, so the file is found by the name the log took when WriteLog
        // opened it.
        bool ok = FileText(tesk::LogName()) == "ab" && bytes[2] == 'c';
        // A failed expectation in the child would not count in the parent, so the result travels
        // as the exit code.
        std::exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(writeRaw(), ::testing::ExitedWithCode(0), "");
}

TEST_F(LogTest, LinesFromSeveralThreadsStayWhole)
{
    ASSERT_TRUE(Open("threads"));
    const int kThreads = 8, kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                TESK_LOG << "thread " << t << " line " << i << " end\n";
            // A thread's last line has no later line of its own to push it out, so each thread
            // flushes before it ends.
            tesk::FlushLog();
        });
    }
    for (std::thread& t : threads)
        t.join();
    tesk::FlushLog();

    std::istringstream in(FileText("threads.log"));
    std::set<std::string> seen;
    std::string line;
    // insert().second is false for a line already in the set, which catches a line written twice.
    while (std::getline(in, line))
        EXPECT_TRUE(seen.insert(line).second) << "twice: " << line;
    // Looking up each expected line finds lost or torn ones. The size check after it rules out
    // extra fragments: 8 threads of 300 lines must give exactly 2400 different lines.
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kLines; ++i)
            EXPECT_EQ(seen.count("thread " + std::to_string(t) + " line " + std::to_string(i) + " end"), 1u);
    EXPECT_EQ(seen.size(), size_t(kThreads * kLines));
}

TEST_F(LogTest, ReportTextAndLogBlock)
{
    ASSERT_TRUE(Open("report"));
    CapturedBoxes boxes(tesk::kIdIgnore);
    const char* file = "Source/deep/folder/structure/for/a/long/path/name/of/eighty/chars/File.cpp";
    // Pads the path with "p" to exactly 80 characters, so that the cut in the report can be worked
    // out.
    std::string path80 = std::string(80 - std::string(file).size(), 'p') + file;
    // The place given to LogAt and the text streamed after it end up in the report of the
    // AssertFailed below, as its file, line and message.
    tesk::LogStream(tesk::LogAt(path80.c_str(), 77)) << "value was " << 5;
    tesk::LogEnd();
    tesk::AssertFailed("count > 0", nullptr);

    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const BoxRecord& box = boxes.Boxes()[0];
    // The report shows the path as "..." and its last 47 characters (80 - 33), 50 in all.
    std::string expected = "App: report.log\nFile: ..." + path80.substr(33) + "\nLine: 77\n\n" +
                           "Expression: count > 0\n\nvalue was 5   \n\n";
    EXPECT_EQ(box.text, expected);
    EXPECT_EQ(box.caption, "Assertion Failed!");
    EXPECT_EQ(box.type, 0x12012u);
    tesk::FlushLog();
    std::string log = FileText("report.log");
    // 17 characters of caption, 16 dashes and the newline make the 34 compared here. The log then
    // repeats the text of the box and closes it with another row of dashes.
    EXPECT_EQ(log.substr(0, 34), "Assertion Failed!----------------\n");
    EXPECT_NE(log.find(expected + "----------------\n"), std::string::npos);
}

TEST(Report, CutFrontKeepsTheLastCharacters)
{
    // The limit of 8 includes the dots: 3 for "..." and 5 for the end of the text.
    char text[] = "0123456789abcdef";
    EXPECT_STREQ(tesk::CutFront(text, 8), "...bcdef");
    char shortText[] = "abc";
    // EXPECT_EQ on char pointers compares addresses, so a text that fits must come back as the
    // very pointer passed in.
    EXPECT_EQ(tesk::CutFront(shortText, 8), shortText);
}

TEST(Report, IgnoreSilencesOnlySitesWithAFlag)
{
    CapturedBoxes boxes(tesk::kIdIgnore);
    // The loop passes one and the same assertion site three times. The first Ignore silences it,
    // so there is one box.
    for (int i = 0; i < 3; ++i)
        TESK_ASSERT(i < 0);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    // With a null flag there is nowhere to remember the answer, so each call shows a box: 1 + 3 =
    // 4.
    for (int i = 0; i < 3; ++i)
        tesk::AssertFailed("no flag", nullptr);
    EXPECT_EQ(boxes.Boxes().size(), 4u);
    // TESK_RTNEVER remembers Ignore for its site too. Only the first pass adds a box, the fifth,
    // which therefore says "branch 0".
    for (int i = 0; i < 2; ++i)
        TESK_RTNEVER("branch " << i);
    ASSERT_EQ(boxes.Boxes().size(), 5u);
    EXPECT_NE(boxes.Boxes()[4].text.find("Expression: RTNEVER\n\nbranch 0   \n\n"), std::string::npos);
}

TEST(Report, RetryReturnsAndUnknownAnswersPassThrough)
{
    CapturedBoxes retry(tesk::kIdRetry);
    EXPECT_EQ(tesk::AssertFailed("x", nullptr), tesk::kIdRetry);
    // The second capture takes over while the first still exists, and its answer comes back
    // unchanged although it is none of the known ids.
    CapturedBoxes other(42);
    EXPECT_EQ(tesk::AssertFailed("x", nullptr), 42);
}

TEST(ReportDeathTest, RetailAssertionEndsWithExitCode3)
{
    // The built-in box writes the report to stderr and answers with its one button.
    tesk::gDeveloperMode = 0;
    // The statement runs in a child process and the pattern is matched against that child's
    // stderr, so the report has to be out before the exit.
    EXPECT_EXIT(TESK_ASSERT(1 + 1 == 3), ::testing::ExitedWithCode(3),
                "Assertion Failed!\nApp: .*\nFile: .*DebugTest.cpp\nLine: [0-9]+\n\n"
                "Expression: 1 \\+ 1 == 3\n");
    EXPECT_EXIT(TESK_RTNEVER("never here"), ::testing::ExitedWithCode(3), "RTNEVER\n\nnever here");
}

TEST(ReportDeathTest, DeveloperAbortAndFatalErrorsEndWithExitCode3)
{
    // Mode and answer are set inside the statement, hence only in the child; the parent process
    // keeps its own.
    EXPECT_EXIT(
        {
            tesk::gDeveloperMode = 1;
            tesk::SetPresetMessageBoxAnswer(tesk::kIdAbort);
            TESK_MSGBOX("look at this");
        },
        ::testing::ExitedWithCode(3), "Expression: DBG_MSGBOX\n\nlook at this");
    // The group "(.|\n)*" spans the lines between the title and the expression.
    EXPECT_EXIT(TESK_FATAL("disk on fire"), ::testing::ExitedWithCode(3),
                "Fatal Error!\n(.|\n)*Expression: DBG_FERR\n\ndisk on fire\n");
}

TEST(ReportDeathTest, BuiltInBoxHonoursThePresetAnswer)
{
    // Exit code 0 is reached only if Ignore lets the program run on past the failed assertions to
    // std::exit; the pattern shows that the report was written all the same.
    EXPECT_EXIT(
        {
            tesk::gDeveloperMode = 1;
            tesk::SetPresetMessageBoxAnswer(tesk::kIdIgnore);
            for (int i = 0; i < 3; ++i)
                TESK_ASSERT(i == 99);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "Assertion Failed!");
}

TEST(Report, ExceptionsAreReportedWithTheirMessage)
{
    CapturedBoxes boxes(tesk::kIdIgnore);
    tesk::ReportException(std::runtime_error("bad thing"));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // An exception has no failed expression, so that part is left out of the report and the
    // message stands alone.
    EXPECT_EQ(boxes.Boxes()[0].text.find("Expression"), std::string::npos);
    EXPECT_NE(boxes.Boxes()[0].text.find("bad thing\n   \n\n"), std::string::npos);
}

// Lines written before the log first opens (packages and properties are read before it
// can) are kept and reach the file when it opens, or, when a report ends the program
// first, the file under the built-in name. Each case runs in a fresh process.
TEST(EarlyLogDeathTest, LinesBeforeTheFirstOpenAreKept)
{
    // In this style the child starts the test program anew and runs this test from its top to the
    // death statement, so the set-up below runs in the child as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The folder is made once, by the test; the processes it starts find it in the environment.
    std::unique_ptr<TempFolder> made;
    // Set only by the parent. A child inherits the variable, makes no folder of its own and writes
    // where the parent will read.
    if (std::getenv("TESK_EARLY_LOG_FOLDER") == nullptr) {
        made = std::make_unique<TempFolder>();
        setenv("TESK_EARLY_LOG_FOLDER", made->Path().c_str(), 1);
    }
    const std::string folder = std::getenv("TESK_EARLY_LOG_FOLDER");
    auto keep = [] {
        const std::string where = std::getenv("TESK_EARLY_LOG_FOLDER");
        tesk::KeepLogLinesUntilOpen();
        TESK_LOG << "before one\n";
        // No newline here: the kept text must join the first text written after the open, giving
        // "before two, after" on one line.
        TESK_LOG << "before two, ";
        tesk::SetLogAppDataFolder(where.c_str());
        tesk::OpenLog("early");
        TESK_LOG << "after\n";
        tesk::FlushLog();
        std::exit(ReadWholeFile(where + "/early.log") == "before one\nbefore two, after\n" ? 0 : 1);
    };
    EXPECT_EXIT(keep(), ::testing::ExitedWithCode(0), "");
    // This case never opens the log. The failed assertion ends the process with code 3, and the
    // kept line has to reach app_retail.log before that.
    auto report = [] {
        tesk::KeepLogLinesUntilOpen();
        tesk::SetLogAppDataFolder(std::getenv("TESK_EARLY_LOG_FOLDER"));
        tesk::gDeveloperMode = 0;
        TESK_LOG << "vfs: package refused\n";
        TESK_ASSERT_NAMED(false, "damaged start");
    };
    EXPECT_EXIT(report(), ::testing::ExitedWithCode(3), "");
    const std::string retail = ReadWholeFile(folder + "/app_retail.log");
    // rfind with position 0 matches only at the start, so the kept line must stand before the
    // report in the file.
    EXPECT_EQ(retail.rfind("vfs: package refused\n", 0), 0u) << retail;
    EXPECT_NE(retail.find("damaged start"), std::string::npos);
    // A repeat of the test in this process then makes a new folder and does not take itself for a
    // child.
    unsetenv("TESK_EARLY_LOG_FOLDER");
}
