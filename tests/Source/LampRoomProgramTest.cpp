// The story's last location in the real program, played headless by an input script: the
// Lamp Room loads from the story list, its script runs, finding the keeper's note ends the
// location and, the list being over, the game returns to the main menu.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(LampRoomProgramTest, FindingTheNoteEndsTheStoryAndTheMenuReturns)
{
    const fs::path game = fs::path(TESK_BUILD_DIR) / "game";
    if (!fs::exists(game / "_datapaks" / "world.pak"))
        GTEST_SKIP() << "the sample content is not built";
    const fs::path folder = fs::temp_directory_path() / ("tesk-lamp-room-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The title and the intro skipped, a new player, then the story's third entry (the Lamp
    // Room) started from the console; the note is clicked once the room is shown.
    std::ofstream(folder / "input.txt", std::ios::binary) << "1000 click 500 400\n5000 click 500 400\n"
                                                             "6500 click 912 724\n"
                                                             "10000 text Ida\n10100 key 13\n"
                                                             "10600 cm cm:app.devmode\n"
                                                             "11000 cm cm:location.start 2\n"
                                                             "20000 move 150 650\n"
                                                             "20500 click 150 650\n"
                                                             "30000 close\n";
    const std::string command = "TESK_HEADLESS=1 APPDATA='" + (folder / "appdata").string() + "' '" +
                                (game / "vantrel").string() + "' -script:" + (folder / "input.txt").string() +
                                " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const fs::path data = folder / "appdata" / "Vantrel" / "GullrockLight";
    const std::string log = ReadFile(data / "vantrel.log");
    const size_t loading = log.find("Flow: loading location lamp_room");
    ASSERT_NE(loading, std::string::npos) << log;
    const size_t shown = log.find("Flow: in-game board of lamp_room", loading);
    ASSERT_NE(shown, std::string::npos) << log;
    EXPECT_NE(log.find("Flow: main menu", shown), std::string::npos) << "the end of the story: the menu\n" << log;
    EXPECT_EQ(log.find("[SCRIPT-ERR]"), std::string::npos) << log;
    EXPECT_EQ(log.find("the game closes"), std::string::npos) << log;
    const std::string profile = ReadFile(data / "0" / "Profile.xml");
    EXPECT_NE(profile.find("<StandartScene>3</StandartScene>"), std::string::npos) << "past the last entry\n"
                                                                                   << profile;
    fs::remove_all(folder);
}

} // namespace
