// Application paths: the executable, the resource folder and the application-data folder.
#include "tesk/misc/AppPaths.h"

#include "tesk/core/FileSystem.h"
#include "tesk/core/Vfs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The environment variables that choose the data folder, cleared for a test and restored after it.
class AppPathsTest : public ::testing::Test {
protected:
    // SetUp, TearDown and the case loop all walk this list, so a variable that a test sets must
    // stand here, or its value would leak into the tests that follow.
    static constexpr const char* kNames[] = {"APPDATA", "LOCALAPPDATA", "ProgramData", "HOMEPATH", "XDG_DATA_HOME", "HOME"};

    void SetUp() override
    {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // The value is copied into a string before unsetenv, which may make the pointer from
            // getenv invalid. A variable that was not set is kept as nullopt, so that TearDown can
            // remove it again instead of setting it.
            mSaved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    void TearDown() override
    {
        tesk::AppPaths::Destroy();
        for (const auto& [name, value] : mSaved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    // The host form of the application-data folder after Create, a title and Update.
    static std::string AppData(const char* title, std::vector<const char*> args = {"game"})
    {
        // The environment and the arguments must be ready before this call. The title goes in
        // between Create and Update because the folder read afterwards is the one that Update
        // works out from it.
        tesk::AppPaths::Create(static_cast<int>(args.size()), args.data());
        tesk::AppPaths::Instance()->SetTitle(title);
        tesk::AppPaths::Update(static_cast<int>(args.size()), args.data());
        return tesk::ToHostPath(tesk::AppPaths::Instance()->AppDataFolder().c_str());
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

TEST_F(AppPathsTest, DataFolderFollowsTheEnvironmentInOrder)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> set;
        const char* appData;
    };
    // Most rows set a variable together with a lower-ranked one, so the expected folder shows
    // which of them wins. HOME alone gets ".local/share" put below it, and with nothing set the
    // folder is the relative "Vantrel/T".
    const Case cases[] = {
        {{{"APPDATA", "/u/roaming"}, {"LOCALAPPDATA", "/u/local"}, {"HOME", "/h"}}, "/u/roaming/Vantrel/T"},
        {{{"LOCALAPPDATA", "/u/local"}, {"ProgramData", "/pd"}}, "/u/local/Vantrel/T"},
        {{{"ProgramData", "/pd"}, {"HOMEPATH", "/Users/X"}}, "/pd/Vantrel/T"},
        {{{"HOMEPATH", "/Users/X"}, {"XDG_DATA_HOME", "/xdg"}}, "/Users/X/Vantrel/T"},
        {{{"APPDATA", ""}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/h"}}, "/xdg/Vantrel/T"},
        {{{"HOME", "/h"}}, "/h/.local/share/Vantrel/T"},
        {{}, "Vantrel/T"},
    };
    for (const Case& c : cases) {
        // A variable left from the row before could outrank those of this row, so each row starts
        // from none.
        for (const char* name : kNames)
            unsetenv(name);
        for (const auto& [name, value] : c.set)
            setenv(name, value, 1);
        EXPECT_EQ(AppData("T"), c.appData) << c.appData;
    }
}

TEST_F(AppPathsTest, TheFirstUpdateKnowsNoTitle)
{
    setenv("APPDATA", "/data", 1);
    EXPECT_EQ(AppData(""), "/data/Vantrel");
    // The suffix is joined to the last folder name without a separator, so "/data/Vantrel" becomes
    // "/data/Vantrel_CE" and not a folder below it.
    tesk::AppPaths::Instance()->AppendToAppDataFolder("_CE");
    EXPECT_EQ(tesk::ToHostPath(tesk::AppPaths::Instance()->AppDataFolder().c_str()), "/data/Vantrel_CE");
}

// The title comes from the properties file: it names one folder below "Vantrel", never a
// path that leads elsewhere.
TEST_F(AppPathsTest, TheTitleIsOneSafeFolderName)
{
    setenv("APPDATA", "/data", 1);
    struct Case {
        const char* title;
        const char* appData;
    };
    // Separators, colons, control characters and the signs <>|*?" are dropped, and the text around
    // them closes up: "/etc/passwd" becomes "etcpasswd". A space inside the title stays, a
    // trailing one goes. ".." leaves no name at all, so no folder is added below "Vantrel".
    const Case cases[] = {
        {"Gullrock Light", "/data/Vantrel/Gullrock Light"},
        {"../../x", "/data/Vantrel/x"},
        {"..", "/data/Vantrel"},
        {"/etc/passwd", "/data/Vantrel/etcpasswd"},
        {"C:\\Windows", "/data/Vantrel/CWindows"},
        {"a\tb\nc ", "/data/Vantrel/abc"},
        {"<T|i*t?l\"e>", "/data/Vantrel/Title"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppData(c.title), c.appData) << c.title;
    // The limit is 64 bytes, so 36 of these 100 letters are cut off.
    const std::string longTitle(100, 'x');
    EXPECT_EQ(AppData(longTitle.c_str()), "/data/Vantrel/" + std::string(64, 'x'));
    // A cut never splits a UTF-8 character.
    const std::string accented = std::string(63, 'x') + "\xC3\xA9";
    // The title is 65 bytes long: 63 letters and one character of two bytes. A plain cut at 64
    // would keep the first half of that character, so the whole character goes and 63 bytes
    // remain.
    EXPECT_EQ(AppData(accented.c_str()), "/data/Vantrel/" + std::string(63, 'x'));
}

TEST_F(AppPathsTest, ExecutableAndResourceFolders)
{
    AppData("T");
    // This reference serves only the checks before the next AppData call, which runs Create again;
    // the later checks ask Instance() afresh.
    const tesk::AppPaths& paths = *tesk::AppPaths::Instance();
    // The name is that of the running test program, not the "game" passed as argument 0.
    EXPECT_EQ(paths.ExeName(), "test_misc");
    EXPECT_TRUE(paths.ExePath().IsNative());
    EXPECT_EQ(paths.ExeFolder().Text(), paths.ExePath().Folder().Text());
    EXPECT_EQ(paths.LibraryFolder().Text(), paths.ExeFolder().Text());
    EXPECT_EQ(paths.ResourceFolder().Text(), paths.ExeFolder().Text());
    EXPECT_EQ(tesk::vfs::ResourceFolder().Text(), paths.ExeFolder().Text());

    // "-ard=cwd" in any letter case makes the current folder the resource folder;
    // the program name itself is not a switch.
    const nstd::string cwd = tesk::GetWorkingDir();
    for (std::vector<const char*> args : {std::vector<const char*>{"game", "-x", "-ARD=CWD"},
                                          std::vector<const char*>{"game", "-ard=cwd", "-ard=cwd"}}) {
        AppData("T", args);
        EXPECT_EQ(tesk::AppPaths::Instance()->ResourceFolder().Text(), cwd);
        EXPECT_FALSE(tesk::AppPaths::Instance()->ResourceFolder().IsNative());
    }
    // Here the switch stands in the place of the program name, so it has no effect and the
    // resource folder stays the folder of the executable.
    AppData("T", {"-ard=cwd"});
    EXPECT_EQ(tesk::AppPaths::Instance()->ResourceFolder().Text(), tesk::AppPaths::Instance()->ExeFolder().Text());
}

} // namespace
