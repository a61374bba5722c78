// The script host with the engine's root script API: output and errors in the log and the
// report box, value classes, the XML reader, the guarded file copy, the shared generator.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "core/TempFolder.h"
#include "core/VfsFixture.h"
#include "sqwrap/EngineScriptApi.h"
#include "sqwrap/Function.h"
#include "sqwrap/ScriptOutput.h"
#include "sqwrap/VM.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Random.h"
#include "sqwrap/ScriptSandbox.h"
#include "tesk/misc/AppPaths.h"

namespace {

struct Box
{
    std::string caption;
    std::string text;
};
std::vector<Box> gBoxes;

int RecordBox(const char* text, const char* caption, unsigned)
{
    gBoxes.push_back({caption, text});
    return tesk::kIdOk;
}

class ScriptHostTest : public vfstest::VfsTest
{
protected:
    void SetUp() override
    {
        setenv("APPDATA", (mHome / "appdata").c_str(), 1);
        setenv("XDG_DESKTOP_DIR", (mHome / "desk").c_str(), 1);
        const char* args[] = {"game"};
        tesk::AppPaths::Create(1, args);
        tesk::AppPaths::Instance()->SetTitle("T");
        tesk::AppPaths::Update(1, args);
        std::filesystem::create_directories(UserData());
        VfsTest::SetUp();
        tesk::CloseLog();
        tesk::SetLogAppDataFolder(mHome.Path().c_str());
        ASSERT_TRUE(tesk::OpenLog("script"));
        mPreviousHook = tesk::SetMessageBoxHook(&RecordBox);
        gBoxes.clear();
        Sqwrap::ForgetScriptErrors();
        RegisterEngineScriptApi(mVM);
    }
    void TearDown() override
    {
        mVM.Close();
        tesk::SetMessageBoxHook(mPreviousHook);
        tesk::ReleaseLog();
        tesk::CloseLog();
        tesk::SetLogAppDataFolder("");
        VfsTest::TearDown();
        tesk::AppPaths::Destroy();
        unsetenv("APPDATA");
        unsetenv("XDG_DESKTOP_DIR");
    }

    std::string UserData() const { return tesk::ToHostPath(tesk::AppPaths::Instance()->AppDataFolder().c_str()); }
    std::string Scripts() const { return UserData() + "/scripts"; }
    std::string LogText()
    {
        tesk::FlushLog();
        return ReadWholeFile(mHome / "script.log");
    }
    Sqwrap::Object Run(const std::string& code)
    {
        std::istringstream stream(code);
        Sqwrap::Function script = mVM.Compile(stream, "host.nut");
        if (!script.PushCall())
            return Sqwrap::Object();
        return script.Call(0);
    }
    SQInteger Int(const std::string& expression)
    {
        Sqwrap::Object value = Run("return " + expression + ";");
        EXPECT_TRUE(sq_isnumeric(value.Handle())) << expression;
        return sq_objtointeger(&value.Handle());
    }
    std::string String(const std::string& expression)
    {
        Sqwrap::Object value = Run("return " + expression + ";");
        return sq_isstring(value.Handle()) ? sq_objtostring(&value.Handle()) : "<not a string>";
    }

    TempFolder mHome;
    Sqwrap::VM mVM;
    tesk::MessageBoxHook mPreviousHook = nullptr;
};

} // namespace

TEST_F(ScriptHostTest, PrintedTextGoesToTheLogOnly)
{
    Run("print(\"x\");");
    EXPECT_NE(LogText().find("[SCRIPT-OUT] : x\n"), std::string::npos);
    EXPECT_TRUE(gBoxes.empty());
}

TEST_F(ScriptHostTest, RegisteringTwiceKeepsOneOutputRoute)
{
    RegisterEngineScriptApi(mVM);
    Run("print(\"once\");");
    const std::string log = LogText();
    const size_t first = log.find("[SCRIPT-OUT] : once");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("[SCRIPT-OUT] : once", first + 1), std::string::npos);
    EXPECT_EQ(Int("Color(1, 2, 3).a"), 255);
}

TEST_F(ScriptHostTest, CompileErrorsAreLoggedAsOutputAndQueuedWithTheirPlace)
{
    std::istringstream stream("local a = 1;\nlocal b = 2;\nlocal c = ;\n");
    EXPECT_FALSE(mVM.RunScript(stream, "broken.nut"));
    EXPECT_NE(LogText().find("[SCRIPT-OUT] : broken.nut line = (3) column = ("), std::string::npos) << LogText();
    EXPECT_TRUE(gBoxes.empty());
    EXPECT_TRUE(Sqwrap::TakeScriptErrors().empty()) << "not deferred: the log only";

    // Deferred (as in the game), the error with its line and column waits for the host,
    // which writes it into the error list; the same error again is not queued twice.
    Sqwrap::DeferScriptErrors(true);
    for (int i = 0; i < 2; ++i) {
        std::istringstream again("local a = 1;\n\n  local c = ;\n");
        EXPECT_FALSE(mVM.RunScript(again, "level.nut"));
    }
    Sqwrap::DeferScriptErrors(false);
    const std::vector<nstd::string> queued = Sqwrap::TakeScriptErrors();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(std::string(queued[0].c_str()).rfind("Script Compile Error: level.nut line = (3) column = (", 0), 0u)
        << queued[0].c_str();
    EXPECT_TRUE(gBoxes.empty());
}

TEST_F(ScriptHostTest, RuntimeErrorsAreLoggedAndShown)
{
    std::istringstream stream("throw \"boom\";");
    EXPECT_TRUE(mVM.RunScript(stream, "boom.nut"));
    EXPECT_NE(LogText().find("[SCRIPT-ERR] : boom\n"), std::string::npos);
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0].caption, "Script Runtime Error");
    EXPECT_NE(gBoxes[0].text.find("boom"), std::string::npos);
}

TEST_F(ScriptHostTest, EachDistinctRuntimeErrorIsReportedOnce)
{
    Run("function fail(n) { if (n == 0) throw \"boom\";\n throw \"bang\"; }");
    for (int frame = 0; frame < 5; ++frame)
        Run("fail(0);");
    ASSERT_EQ(gBoxes.size(), 1u);
    const std::string log = LogText();
    EXPECT_EQ(log.find("[SCRIPT-ERR] : boom", log.find("[SCRIPT-ERR] : boom") + 1), std::string::npos) << log;
    Run("fail(1);");  // another text on another line
    EXPECT_EQ(gBoxes.size(), 2u);

    // Deferred (as in the game), errors wait with their place for the host to take them.
    Sqwrap::DeferScriptErrors(true);
    Run("fail(1);\nfail(2);");
    Run("local x = 1;\n\n  x.nothing();");
    Sqwrap::DeferScriptErrors(false);
    EXPECT_EQ(gBoxes.size(), 2u);
    const std::vector<nstd::string> queued = Sqwrap::TakeScriptErrors();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(std::string(queued[0].c_str()),
              "Script Runtime Error: the index 'nothing' does not exist (host.nut line 3)");
    EXPECT_TRUE(Sqwrap::TakeScriptErrors().empty());
}

// An error whose text changes at every frame is told once per place, with a count, and a
// text of any length is cut where it is kept and queued.
TEST_F(ScriptHostTest, AnErrorIsToldOncePerPlaceAndCountedWhateverItsText)
{
    Run("::frame <- 0;\n"
        "function update() { ++::frame; if (::frame % 2) throw \"frame \" + ::frame;\n"
        "  local big = \"x\"; for (local i = 0; i < 20; ++i) big += big; throw big + ::frame; }");
    Sqwrap::DeferScriptErrors(true);
    for (int frame = 0; frame < 6; ++frame)
        Run("update();");
    std::vector<nstd::string> queued = Sqwrap::TakeScriptErrors();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(std::string(queued[0].c_str()), "Script Runtime Error: frame 1 (host.nut line 2)");
    const std::string big = queued[1].c_str();
    EXPECT_LE(big.size(), tesk::kMaxErrorTextBytes) << "a 1 MB text is cut";
    EXPECT_EQ(big.rfind("Script Runtime Error: xxxx", 0), 0u);
    EXPECT_NE(big.find("x... (host.nut line 3)"), std::string::npos) << big.substr(big.size() - 40);
    std::vector<Sqwrap::ScriptErrorCount> counts = Sqwrap::TakeScriptErrorCounts();
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].report, queued[0]);
    EXPECT_EQ(counts[0].count, 3u);
    EXPECT_EQ(counts[1].count, 3u);
    EXPECT_TRUE(Sqwrap::TakeScriptErrorCounts().empty()) << "nothing recurred since";
    Run("update();");
    Sqwrap::DeferScriptErrors(false);
    EXPECT_TRUE(Sqwrap::TakeScriptErrors().empty());
    counts = Sqwrap::TakeScriptErrorCounts();
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].count, 4u);
    const std::string log = LogText();
    EXPECT_EQ(log.find("[SCRIPT-ERR] : frame 3"), std::string::npos) << "told once";
    EXPECT_TRUE(gBoxes.empty());
}

// A script that takes more memory than its machine's bound gets a script error, told once
// wherever it happens to run out, and the machine goes on.
TEST_F(ScriptHostTest, AScriptPastTheMemoryBoundIsToldOnceAndTheMachineGoesOn)
{
    EXPECT_EQ(mVM.MemoryBound(), Sqwrap::VM::kMemoryBound);
    mVM.SetMemoryBound(size_t(16) << 20);
    Run("::hoard <- [];\n"
        "function update() { ::hoard.push(array(100000)); }\n"
        "function other() { local s = \"\"; for (local i = 0; i < 100; ++i) ::hoard.push(array(50000)); }");
    Sqwrap::DeferScriptErrors(true);
    for (int frame = 0; frame < 30; ++frame)
        Run(frame % 2 ? "update();" : "other();");
    Sqwrap::DeferScriptErrors(false);
    const std::vector<nstd::string> queued = Sqwrap::TakeScriptErrors();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(std::string(queued[0].c_str()).rfind("Script Runtime Error: not enough memory", 0), 0u) << queued[0].c_str();
    EXPECT_LE(sq_getmemoryused(mVM.Handle()), size_t(16) << 20);
    Run("::hoard = null;");
    EXPECT_EQ(Int("array(1000, 3)[999]"), 3);
    EXPECT_TRUE(gBoxes.empty());
}

// Every kind of thing a script can grow counts against the bound: byte buffers, strings,
// call frames and their stack, closures and compiled code, class instances, generators and
// threads. Each case grows to several times the bound unless it is stopped; stopped, it is
// told once over two frames, and the machine goes on once the script lets go.
TEST_F(ScriptHostTest, EveryWayAScriptGrowsStopsAtTheMemoryBound)
{
    constexpr size_t kBound = size_t(8) << 20;
    // A generator whose suspended frame keeps 200 locals.
    std::string manyLocals = "function wide() { local v0 = 0";
    for (int i = 1; i < 200; ++i)
        manyLocals += ", v" + std::to_string(i) + " = " + std::to_string(i);
    manyLocals += "; yield v199; }";
    const std::string cases[] = {
        "for (local i = 0; i < 64; ++i) ::keep.push(blob(1000000));",
        "local b = blob(1000); for (local i = 0; i < 17; ++i) b.writeblob(b); ::keep.push(b);",
        "local s = \"x\"; for (local i = 0; i < 27; ++i) s += s; ::keep.push(s);",
        "function deep(n) { local a = n, b = n, c = n, d = n; return deep(n + 1) + a + b + c + d; } deep(0);",
        "for (local i = 0; i < 1000000; ++i) { local x = i; ::keep.push(function() { return x; }); }",
        "local src = \"local t = 0;\"; for (local i = 0; i < 4096; ++i) src += \" t += 1;\";"
        " for (local i = 0; i < 1000; ++i) ::keep.push(compilestring(src));",
        "class C { a = 1; b = 2; c = 3; d = 4; } for (local i = 0; i < 1000000; ++i) ::keep.push(C());",
        manyLocals + " for (local i = 0; i < 20000; ++i) { local g = wide(); resume g; ::keep.push(g); }",
        "local f = function() {}; for (local i = 0; i < 30000; ++i) ::keep.push(newthread(f));",
        "function nest(n) { if (n % 1000 == 0) suspend(n); return nest(n + 1); }"
        " for (local i = 0; i < 1000; ++i) { local t = newthread(nest); t.call(1); ::keep.push(t); }",
    };
    mVM.SetMemoryBound(kBound);
    const size_t before = sq_getmemoryused(mVM.Handle());
    for (const std::string& text : cases) {
        Sqwrap::ForgetScriptErrors();
        Run("::keep <- [];\nfunction grow() { " + text + " }");
        Sqwrap::DeferScriptErrors(true);
        for (int frame = 0; frame < 2; ++frame)
            Run("grow();");
        Sqwrap::DeferScriptErrors(false);
        const std::vector<nstd::string> queued = Sqwrap::TakeScriptErrors();
        EXPECT_EQ(queued.size(), 1u) << text;
        for (const nstd::string& error : queued)
            EXPECT_EQ(std::string(error.c_str()).rfind("Script Runtime Error: not enough memory", 0), 0u)
                << text << "\n" << error.c_str();
        EXPECT_LE(sq_getmemoryused(mVM.Handle()), kBound) << text;
        Run("::keep = null;");
        mVM.CollectCycles();
        EXPECT_LT(sq_getmemoryused(mVM.Handle()), before + kBound / 4) << text;
        EXPECT_EQ(Int("array(1000, 3)[999]"), 3) << text;
    }
    EXPECT_TRUE(gBoxes.empty());
}

TEST_F(ScriptHostTest, ArgumentsThatDoNotFitNameTheMethodTheTypesAndTheLine)
{
    struct Case
    {
        const char* call;
        const char* error;
    } cases[] = {
        {"r.enterSection(5)", "host.nut line 2: enterSection() expects (string), was given (integer)"},
        {"r.attrib()", "host.nut line 2: attrib() expects (string), was given ()"},
        {"r.tag(1, 2)", "host.nut line 2: tag() expects (string) or (), was given (integer, integer)"},
        {"Vec3(1, 2, 3).length(4)", "host.nut line 2: length() expects (), was given (integer)"},
    };
    for (const Case& c : cases) {
        gBoxes.clear();
        Sqwrap::ForgetScriptErrors();  // each case fails at the same place, which is told once
        Run(std::string("local r = VFS.Reader();\n") + c.call + ";");
        ASSERT_EQ(gBoxes.size(), 1u) << c.call;
        EXPECT_NE(gBoxes[0].text.find(c.error), std::string::npos) << gBoxes[0].text;
    }
}

TEST_F(ScriptHostTest, AScriptObjectThatRunsPastItsBudgetIsCalledNoMore)
{
    mVM.SetCallBudget(100000);
    Run("class Looper { n = 0; function step() { n++; } function spin() { while (true) n++; } }\n"
        "looper <- Looper(); other <- Looper();");
    Sqwrap::Function step(mVM.FindPath("looper.step"));
    Sqwrap::Function spin(mVM.FindPath("looper.spin"));
    Sqwrap::Function otherStep(mVM.FindPath("other.step"));
    ASSERT_TRUE(step.PushCall());
    step.Call(0);
    ASSERT_TRUE(spin.PushCall());
    spin.Call(0);
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_NE(gBoxes[0].text.find("the script ran past its budget of instructions"), std::string::npos);
    const SQInteger spun = Int("looper.n");
    EXPECT_GT(spun, 1000);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(step.PushCall());
        step.Call(0);
        ASSERT_TRUE(otherStep.PushCall());
        otherStep.Call(0);
    }
    EXPECT_EQ(Int("looper.n"), spun);  // skipped
    EXPECT_EQ(Int("other.n"), 3);      // the rest goes on
    EXPECT_EQ(gBoxes.size(), 1u);
    // Deep recursion is the language's own error (without a budget: half a million frames take
    // some 100 MB that the system hands out afresh, charged as such, more than the usual budget,
    // which stops the recursion first; without the deadline, which they may pass under the
    // sanitizers on a busy machine).
    mVM.SetCallBudget(0);
    mVM.SetCallDeadline(0);
    Sqwrap::ForgetScriptErrors();  // the same place as the loop above
    Run("function down(n) { return down(n + 1) + 1; }\ndown(0);");
    ASSERT_EQ(gBoxes.size(), 2u);
    EXPECT_NE(gBoxes[1].text.find("stack overflow"), std::string::npos) << gBoxes[1].text;
}

// Without a budget, the deadline stops a call that runs on: told once, its object called no
// more.
TEST_F(ScriptHostTest, AScriptObjectPastItsDeadlineIsToldOnceAndCalledNoMore)
{
    mVM.SetCallBudget(0);
    mVM.SetCallDeadline(20);
    Run("class Looper { n = 0; function spin() { n++; while (true) {} } }\nlooper <- Looper();");
    Sqwrap::Function spin(mVM.FindPath("looper.spin"));
    // On another thread, so that a deadline never looked at fails the test instead of hanging
    // it: the call is then cancelled (and should that not end it either, the program ends).
    auto calls = std::async(std::launch::async, [&] {
        for (int i = 0; i < 2; ++i) {
            if (!spin.PushCall())
                return false;
            spin.Call(0);
        }
        return true;
    });
    if (calls.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "the call did not stop within 60 s";
        sq_cancelscripts(mVM.Handle(), SQTrue);
        if (calls.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            std::fputs("a cancelled call did not stop either\n", stderr);
            std::abort();
        }
    }
    ASSERT_TRUE(calls.get());
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_NE(gBoxes[0].text.find("the script ran past its time limit"), std::string::npos) << gBoxes[0].text;
    EXPECT_EQ(Int("looper.n"), 1);
}

TEST_F(ScriptHostTest, MsgBoxTakesExactlyTwoStrings)
{
    Run("MsgBox(\"Title\", \"Hello\");");
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0].caption, "Title");
    for (const char* call : {"MsgBox(\"Title\");", "MsgBox(\"Title\", 5);"}) {
        gBoxes.clear();
        Sqwrap::ForgetScriptErrors();  // both fail at the same place, which is told once
        Run(call);
        ASSERT_EQ(gBoxes.size(), 1u) << call;
        EXPECT_EQ(gBoxes[0].caption, "Script Runtime Error") << call;
    }
}

TEST_F(ScriptHostTest, ValueClasses)
{
    EXPECT_EQ(Int("Color(10, 20, 30).a"), 255);
    EXPECT_EQ(Int("Color(300, 0, 0, 0).r"), 300);
    EXPECT_EQ(Int("Color(300, 0, 0, 0).a"), 0);
    EXPECT_EQ(Int("Color().a"), 255);
    EXPECT_EQ(Int("Vec3(3, 4, 0).length()"), 5);
    EXPECT_EQ(Int("Vec3(2, 3, 6).length()"), 7);
    EXPECT_EQ(Int("Vec3(0, 0, -4).length()"), 4);
    EXPECT_EQ(Int("Vec2(3, 4).length()"), 5);
    EXPECT_EQ(Int("Rect(1, 2, 3, 4).mHeight + Rect().mWidth"), 4);
    EXPECT_EQ(Int("(function() { local r = Rect(); r.mX = 7.9; return r.mX; })()"), 7);
    EXPECT_TRUE(gBoxes.empty());
}

TEST_F(ScriptHostTest, ReaderReadsOnlyAfterASuccessfulStep)
{
    vfstest::WriteFile(Dirs() / "data/doc.xml", "<Doc name=\"first\"><Item>inner</Item></Doc>");
    ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
    Run("reader <- VFS.Reader(\"data/doc.xml\");");
    EXPECT_EQ(Int("reader.enterSection(\"Doc\") ? 1 : 0"), 1);
    EXPECT_EQ(String("reader.attrib(\"name\") ? reader.read() : \"\""), "first");
    EXPECT_EQ(String("reader.attrib(\"missing\") ? \"?\" : reader.read()"), "");
    EXPECT_EQ(String("reader.tag(\"Item\") ? reader.read() : \"\""), "inner");
    // A step that finds nothing leaves nothing to read, not the value before it.
    Run("top <- VFS.Reader(\"data/doc.xml\");");
    EXPECT_EQ(String("top.enterSection(\"Doc\") && top.attrib(\"name\") ? top.read() : \"\""), "first");
    Run("top.leaveSection(); top.leaveSection();");
    EXPECT_EQ(String("(top.tag() ? \"T\" : \"F\") + top.read()"), "F");
    Run("absent <- VFS.Reader(\"data/none.xml\");");
    EXPECT_EQ(Int("(absent.enterSection(\"Doc\") || absent.attrib(\"name\") || absent.tag()) ? 1 : 0"), 0);
    EXPECT_EQ(String("absent.read()"), "");
    EXPECT_EQ(Int("VFS.Reader().resetSection() ? 1 : 0"), 0);
    EXPECT_TRUE(gBoxes.empty());
}

TEST_F(ScriptHostTest, FileCopyStaysInTheScriptsFolder)
{
    vfstest::WriteFile(Dirs() / "docs/guide.txt", "guide");
    ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
    WriteWholeFile(UserData() + "/Profiles.xml", "players");
    std::filesystem::create_directories(Scripts());
    WriteWholeFile(Scripts() + "/copy.txt", "old");
    const std::string desktop = String("VFS.GetSysDesktopPath()");
    EXPECT_EQ(desktop, mHome / "desk");
    EXPECT_TRUE(std::filesystem::is_directory(desktop));

    struct Case {
        std::string destination;
        bool copied;
    };
    const Case cases[] = {
        {Scripts() + "/copy.txt", true},
        {"inside.txt", true},
        {"notes/inside.txt", true},
        {UserData() + "/Profiles.xml", false},
        {"../Profiles.xml", false},
        {desktop + "/guide.txt", false},
        {"relative/../up.txt", false},
        {mHome / "elsewhere.txt", false},
        {"/tmp/abs.txt", false},
    };
    for (const Case& c : cases) {
        const std::string call = "VFS.DoSysFileCopy(\"" + c.destination + "\", \"docs/guide.txt\") ? 1 : 0";
        EXPECT_EQ(Int(call), c.copied ? 1 : 0) << c.destination;
    }
    EXPECT_EQ(ReadWholeFile(Scripts() + "/copy.txt"), "guide");
    EXPECT_EQ(ReadWholeFile(Scripts() + "/inside.txt"), "guide");
    EXPECT_EQ(ReadWholeFile(Scripts() + "/notes/inside.txt"), "guide");
    EXPECT_EQ(ReadWholeFile(UserData() + "/Profiles.xml"), "players");
    EXPECT_FALSE(std::filesystem::exists(desktop + "/guide.txt"));
    EXPECT_FALSE(std::filesystem::exists(mHome / "elsewhere.txt"));
    EXPECT_EQ(Int("VFS.DoSysFileCopy(\"inside.txt\", \"docs/none.txt\") ? 1 : 0"), 0);
}

// Game scripts start no programs, read files through the virtual file system (packages
// included) and write, remove and rename only inside their own folder of the user data:
// the players' profiles, saves and photos beside it are out of their reach.
TEST_F(ScriptHostTest, ScriptFilesStayInTheFileSystemAndTheScriptsFolder)
{
    vfstest::PackageWriter(Paks() / "p.pak").Add("docs/packed.txt", "packed").Add("code/five.nut", "return 5;");
    ASSERT_TRUE(tesk::vfs::MountDataPaks("_datapaks", ""));
    EXPECT_EQ(Int("(\"system\" in getroottable()) ? 1 : 0"), 0);
    EXPECT_EQ(String("(function() { local f = file(\"docs/packed.txt\", \"rb\"); "
                     "local b = f.readblob(f.len()); f.close(); local s = \"\"; "
                     "for (local i = 0; i < b.len(); ++i) s += b[i].tochar(); return s; })()"),
              "packed");
    EXPECT_EQ(Int("dofile(\"code/five.nut\")"), 5);
    EXPECT_EQ(Int("loadfile(\"code/five.nut\")()"), 5);

    Run("local f = file(\"notes/../note.txt\", \"wb\"); f.writen(65, 'c'); f.close();");
    Run("local f = file(\"kept.txt\", \"w\"); f.writen(66, 'c'); f.close();");
    EXPECT_EQ(ReadWholeFile(Scripts() + "/kept.txt"), "B");
    Run("local f = file(\"" + Scripts() + "/abs.txt\", \"w\"); f.writen(67, 'c'); f.close();");
    EXPECT_EQ(ReadWholeFile(Scripts() + "/abs.txt"), "C");
    Run("rename(\"kept.txt\", \"moved.txt\");");
    EXPECT_EQ(ReadWholeFile(Scripts() + "/moved.txt"), "B");
    Run("writeclosuretofile(\"five.cnut\", loadfile(\"code/five.nut\"));");
    EXPECT_TRUE(std::filesystem::exists(Scripts() + "/five.cnut"));

    // The players' files in the user-data folder, and a file elsewhere.
    WriteWholeFile(UserData() + "/Profiles.xml", "players");
    std::filesystem::create_directories(UserData() + "/0");
    WriteWholeFile(UserData() + "/0/Profile.xml", "progress");
    WriteWholeFile(UserData() + "/0/photo_1.png", "photo");
    WriteWholeFile(mHome / "victim.txt", "safe");
    const std::string outside = mHome / "victim.txt";
    const std::string profiles = UserData() + "/Profiles.xml";
    for (const std::string& refused :
         {"system(\"touch " + (mHome / "ran") + "\");", "file(\"" + outside + "\", \"w\");",
          std::string("file(\"../escape.txt\", \"a\");"), "file(\"" + outside + "\", \"r\");",
          "remove(\"" + outside + "\");", "rename(\"moved.txt\", \"" + outside + "\");",
          "writeclosuretofile(\"" + outside + "\", function() {});", "dofile(\"" + outside + "\");",
          "remove(\"" + profiles + "\");", std::string("remove(\"../Profiles.xml\");"),
          std::string("remove(\"../0/photo_1.png\");"), "file(\"" + UserData() + "/0/Profile.xml\", \"w\");",
          "rename(\"" + profiles + "\", \"stolen.xml\");"}) {
        gBoxes.clear();
        Sqwrap::ForgetScriptErrors();  // the refusals are alike: each would be reported once only
        Run(refused);
        EXPECT_EQ(gBoxes.size(), 1u) << refused;
    }
    EXPECT_EQ(ReadWholeFile(outside), "safe");
    EXPECT_EQ(ReadWholeFile(profiles), "players");
    EXPECT_EQ(ReadWholeFile(UserData() + "/0/Profile.xml"), "progress");
    EXPECT_EQ(ReadWholeFile(UserData() + "/0/photo_1.png"), "photo");
    EXPECT_FALSE(std::filesystem::exists(mHome / "ran"));
    EXPECT_FALSE(std::filesystem::exists(mHome / "escape.txt"));
    Run("remove(\"moved.txt\");");
    EXPECT_FALSE(std::filesystem::exists(Scripts() + "/moved.txt"));
}

// The scripts' folder holds 16 MB and 512 files and folders at most, what lies there at the
// first change included: a write, a new file or a copy past that is a script error and
// changes nothing; removing a file, or writing it anew, gives its room back.
TEST_F(ScriptHostTest, TheScriptsFolderStaysWithinItsBounds)
{
    vfstest::WriteFile(Dirs() / "docs/guide.txt", std::string(200, 'g'));
    vfstest::WriteFile(Dirs() / "docs/small.txt", std::string(50, 's'));
    ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
    std::filesystem::create_directories(Scripts());
    WriteWholeFile(Scripts() + "/earlier.bin", std::string(Sqwrap::kScriptFolderBytes - 100, 'e'));
    const auto error = [this](const std::string& code) {
        gBoxes.clear();
        Sqwrap::ForgetScriptErrors();
        Run(code);
        return gBoxes.empty() ? std::string() : gBoxes.back().text;
    };
    const std::string full = "the scripts' folder is full";
    EXPECT_NE(error("local f = file(\"a.bin\", \"wb\"); f.writeblob(blob(60)); f.writeblob(blob(60)); f.close();").find(full),
              std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(Scripts() + "/a.bin"), 60u) << "the write past the bound wrote nothing";
    EXPECT_NE(error("VFS.DoSysFileCopy(\"copy.txt\", \"docs/guide.txt\");").find(full), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Scripts() + "/copy.txt"));
    // Written anew, the file's old bytes are given back; removed, all of them.
    EXPECT_EQ(error("local f = file(\"a.bin\", \"wb\"); f.writeblob(blob(100)); f.close();"), "");
    EXPECT_EQ(error("remove(\"a.bin\"); local f = file(\"b.bin\", \"ab\"); for (local i = 0; i < 12; ++i) f.writen(i, 'l'); f.close();"),
              "");
    EXPECT_EQ(error("VFS.DoSysFileCopy(\"b.bin\", \"docs/small.txt\");"), "") << "the copy takes the room of what it replaces";
    // Files and folders: with the two files there and the folder "many", 509 files fit.
    EXPECT_NE(error("for (local i = 0; i < 600; ++i) file(\"many/\" + i, \"w\").close();").find(full), std::string::npos);
    size_t entries = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(Scripts()); it != std::filesystem::recursive_directory_iterator(); ++it)
        ++entries;
    EXPECT_EQ(entries, Sqwrap::kScriptFolderEntries);
    EXPECT_EQ(error("remove(\"many/0\"); file(\"many/last\", \"w\").close();"), "");
}

TEST_F(ScriptHostTest, PathFunctions)
{
    EXPECT_EQ(String("VFS.AddSlash(\"a\\\\b\")"), "a\\b\\");
    EXPECT_EQ(String("VFS.Normalize(\"c.xml\", \"a\\\\b\\\\\")"), "a\\b\\c.xml");
    EXPECT_EQ(String("VFS.GetResourcesRoot()"), std::string(tesk::AppPaths::Instance()->ResourceFolder().c_str()));
}

TEST_F(ScriptHostTest, ScriptsDrawFromTheEngineGenerator)
{
    tesk::SeedRandom(7);
    tesk::Random expected(7);
    EXPECT_EQ(Int("rand()"), expected.Next());
    Run("srand(11);");
    tesk::Random reseeded(11);
    EXPECT_EQ(tesk::RandomNext(), reseeded.Next());
    // Its range, not the standard library's own generator's.
    EXPECT_EQ(Int("RAND_MAX"), 32767);
}

namespace {

size_t OpenDescriptors()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

} // namespace

// Closures written to files take their room in the scripts' folder like any other write: past
// the folder's bound "writeclosuretofile" is refused and the folder stays within it.
TEST_F(ScriptHostTest, ClosuresWrittenToFilesStayWithinTheScriptsFolder)
{
    std::filesystem::create_directories(Scripts());
    WriteWholeFile(Scripts() + "/earlier.bin", std::string(Sqwrap::kScriptFolderBytes - 20000, 'e'));
    std::string body = "return [";
    for (int i = 0; i < 400; ++i)
        body += std::to_string(i) + ".5, " + std::to_string(i * 1000003) + "000, ";
    body += "0];";
    Run("::code <- compilestring(\"" + body + "\");");
    Run("::caught <- null; try { for (local i = 0; i < 40; ++i) writeclosuretofile(\"c\" + i + \".cnut\", ::code); }"
        " catch (e) { ::caught = e; }");
    EXPECT_NE(String("::caught").find("the scripts' folder is full"), std::string::npos) << String("::caught");
    uint64_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Scripts()))
        if (entry.is_regular_file())
            bytes += entry.file_size();
    EXPECT_LE(bytes, Sqwrap::kScriptFolderBytes);
    EXPECT_TRUE(std::filesystem::exists(Scripts() + "/c0.cnut")) << "a closure that fits is written";
}

// A script machine holds a bounded number of open files, those it writes and those it reads:
// one more is the script error "too many open files", and the process's descriptors stay free
// for the program's own files. Closing a file, or letting it go, gives its place back.
TEST_F(ScriptHostTest, AScriptHoldsABoundedNumberOfOpenFiles)
{
    vfstest::WriteFile(Dirs() / "docs/guide.txt", std::string(200, 'g'));
    ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
    const size_t before = OpenDescriptors();
    const auto caught = [this](const std::string& code) {
        Run("::caught <- null; try { " + code + " } catch (e) { ::caught = e; }");
        return String("::caught");
    };
    EXPECT_EQ(caught("::keep <- []; for (local i = 0; i < 200; ++i) ::keep.push(file(\"w\" + i, \"w\"));"), "too many open files");
    EXPECT_EQ(Int("::keep.len()"), Sqwrap::VM::kOpenFileBound);
    EXPECT_LE(OpenDescriptors(), before + size_t(Sqwrap::VM::kOpenFileBound));
    EXPECT_EQ(caught("::keep.push(file(\"docs/guide.txt\", \"r\"));"), "too many open files");
    EXPECT_LE(OpenDescriptors(), before + size_t(Sqwrap::VM::kOpenFileBound));
    // Closed or dropped, the files give their places back.
    EXPECT_EQ(caught("::keep[0].close(); ::keep[0] = file(\"docs/guide.txt\", \"r\");"), "<not a string>");
    EXPECT_EQ(caught("::keep = null; for (local i = 0; i < 200; ++i) file(\"w\" + i, \"w\").close();"), "<not a string>");
    EXPECT_EQ(OpenDescriptors(), before);
}

// The heap's own count of the bytes it has handed out, where the sanitizers keep one.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

// A reader's document and walk count against its script machine's memory while it lives,
// whichever way it was made: what the heap hands out for the readers a script keeps is nearly
// all counted, one more past the bound is the script error "not enough memory", and readers
// let go give it all back.
TEST_F(ScriptHostTest, ReadersCountAgainstTheScriptMemory)
{
    std::string doc = "<Doc>";
    for (int i = 0; i < 4000; ++i)
        doc += "<Item n=\"" + std::to_string(i) + "\">a &amp; b</Item>";
    vfstest::WriteFile(Dirs() / "data/big.xml", doc + "</Doc>");
    ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
    const HSQUIRRELVM vm = mVM.Handle();
    const std::string makers[] = {"VFS.Reader(\"data/big.xml\")", "VFS.Reader()", "VFS.Reader(1, 2)",
                                  "VFS.Reader(\"data/none.xml\")"};
    for (const std::string& maker : makers) {
        const std::string walk = "r.enterSection(\"Doc\"); r.tag(\"Item\"); r.read(); r.attrib(\"n\");";
        if (__sanitizer_get_current_allocated_bytes) {
            mVM.SetMemoryBound(0);
            Run("::keep <- []; ::keep.resize(100); ::keep.clear(); local r = " + maker + "; " + walk);
            const size_t heap = __sanitizer_get_current_allocated_bytes();
            const SQUnsignedInteger counted = sq_getmemoryused(vm);
            Run("for (local i = 0; i < 40; ++i) { local r = " + maker + "; " + walk + " ::keep.push(r); }");
            const double heapGrew = double(__sanitizer_get_current_allocated_bytes() - heap);
            const double countGrew = double(sq_getmemoryused(vm) - counted);
            EXPECT_LE(heapGrew, countGrew * 1.25 + 4096) << maker << ": the heap grew " << heapGrew << ", the count " << countGrew;
        }
        Run("::keep <- null;");
        const SQUnsignedInteger before = sq_getmemoryused(vm);
        const SQUnsignedInteger bound = before + (4u << 20);
        mVM.SetMemoryBound(bound);
        Run("::caught <- null; ::keep <- []; try { while (true) ::keep.push(" + maker + "); } catch (e) { ::caught = e; }");
        EXPECT_EQ(String("::caught"), "not enough memory") << maker;
        EXPECT_GT(Int("::keep.len()"), 0) << maker;
        EXPECT_LE(sq_getmemoryused(vm), bound) << maker;
        Run("::keep <- null;");
        EXPECT_LT(sq_getmemoryused(vm), before + (64u << 10)) << maker;
    }
    EXPECT_EQ(String("(function() { local r = " + makers[0] + "; r.enterSection(\"Doc\"); r.tag(\"Item\"); return r.read(); })()"), "a & b");
}

// The log lies beside the saves: a script printing without end writes at most 4 MB of it,
// then one line saying the rest is not logged.
TEST_F(ScriptHostTest, ScriptOutputTakesABoundedPartOfTheLog)
{
    Run("local line = \"o\"; while (line.len() < 8000) line += line; for (local i = 0; i < 700; ++i) print(line);");
    Run("print(\"after\");");
    const std::string log = LogText();
    EXPECT_LE(log.size(), size_t(4u << 20) + (64u << 10));
    const size_t full = log.find("output past 4 MB is not logged");
    ASSERT_NE(full, std::string::npos);
    EXPECT_EQ(log.find("output past 4 MB is not logged", full + 1), std::string::npos);
    EXPECT_EQ(log.find("[SCRIPT-OUT] : after"), std::string::npos);
}

// Each printed line takes its prefix and its line break in the log besides its text: a flood of
// tiny prints stays within the same 4 MB.
TEST_F(ScriptHostTest, AFloodOfTinyPrintsLeavesTheLogWithinItsBound)
{
    Run("for (local i = 0; i < 280000; ++i) print(\"x\");");
    const std::string log = LogText();
    EXPECT_LE(log.size(), size_t(4u << 20) + (64u << 10));
    EXPECT_NE(log.find("output past 4 MB is not logged"), std::string::npos);
}
