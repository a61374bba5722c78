// The program itself: it starts, writes its log named after the executable, and ends.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

TEST(Program, WritesItsLogBesideTheExecutableAndExitsWithZero)
{
    // A copy in a folder of its own, so that runs in parallel never share a log file.
    fs::path folder = fs::temp_directory_path() / ("tesk-main-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::path exe = folder / "renamed.bin";
    fs::copy_file(fs::path(TESK_BUILD_DIR) / "game" / "vantrel", exe,
                  fs::copy_options::overwrite_existing);

    std::string command = "cd / && TESK_HEADLESS=1 '" + exe.string() + "' >/dev/null 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::ifstream in(folder / "renamed.log", std::ios::binary);
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(log, "renamed started\nrenamed ended with exit code 0\n");
    fs::remove_all(folder);
}
