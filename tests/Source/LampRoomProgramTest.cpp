// The story's last location in the real program, played headless by an input script: the
// Lamp Room's location loads from the story list on its stairs; the door at their head leads
// up into the Lamp Room, whose find list slides out on the panel; its script runs; the keeper's
// note, once taken, is read over the room and then ends the location; the story list's ending
// follows, and the list being over, the game returns to the main menu.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

using programtest::CapturedPixel;
using programtest::SampleRun;

TEST(LampRoomProgramTest, TheStairsLeadUpToTheFindListAndFindingTheNoteEndsTheStory)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    SampleRun run(programtest::fs::temp_directory_path() / ("tesk-lamp-room-" + std::to_string(getpid())));
    // The title and the intro skipped, a new player, then the story's third entry (the Lamp
    // Room) started from the console; up the stairs once they are shown, then the note.
    ASSERT_TRUE(run.Play("1000 click 500 400\n5000 click 500 400\n6500 click 912 724\n"
                         "10000 text Ida\n10100 key 13\n"
                         "10600 cm cm:app.devmode\n"
                         "11000 cm cm:location.start 2\n"
                         "19500 capture stairs.png\n"
                         "20000 move 512 180\n"
                         "20500 click 512 180\n"  // the lamp room's door
                         "24000 capture lamp.png\n"
                         "24500 move 150 650\n"
                         "25000 click 150 650\n"  // the keeper's note
                         "28000 capture note.png\n"
                         "41500 click 512 400\n"  // the completion overlay, once the note has been read
                         "50000 capture ending.png\n"
                         "64000 capture menu.png\n"
                         "65000 close\n"));
    const std::string& log = run.Log();
    programtest::ExpectInOrder(log, {"Flow: loading location lamp_room", "Flow: in-game board of lamp_room",
                                     "Flow: story entry 3", "Flow: cut-scene PX_ending", "Flow: main menu"});
    EXPECT_EQ(log.find("[SCRIPT-ERR]"), std::string::npos) << log;
    EXPECT_EQ(log.find("the game closes"), std::string::npos) << log;

    // On the stairs the panel is in: the floor of the stair well where it would lie. In the
    // Lamp Room it is out, its parchment there, with the find list's labels inked on it.
    EXPECT_LT(CapturedPixel(run.Frame("stairs.png"), 512, 650) >> 16, 0x80u);
    const goldentest::CapturedPicture lamp(run.Frame("lamp.png"));
    const uint32_t parchment = lamp.At(300, 650);
    EXPECT_GT(parchment >> 16, 0xD0u) << std::hex << parchment;
    int inked = 0;
    for (int x = 480; x <= 580; x += 3)  // across the top row's middle label
        inked += (lamp.At(x, 662) >> 16) < 0x80u;
    EXPECT_GE(inked, 3);

    // The note lies over the room: its paper where the great lens is, the keeper's name inked
    // at its foot. Then the ending: the lamp burns on the tower over the sea.
    const goldentest::CapturedPicture note(run.Frame("note.png"));
    const uint32_t paper = note.At(512, 300);
    EXPECT_GT(paper & 255, 0xD0u) << std::hex << paper;
    EXPECT_GT(paper >> 16, 0xE0u) << std::hex << paper;
    int signed_ = 0;
    for (int x = 470; x <= 760; x += 2)
        signed_ += (note.At(x, 552) >> 16) < 0x80u;
    EXPECT_GE(signed_, 5);
    // The name is the keeper's alone: the paper left of it is bare, where a text not found in
    // the location's strings would have drawn its not-found mark before the name.
    int leftOfName = 0;
    for (int x = 300; x < 460; x += 2)
        leftOfName += (note.At(x, 552) >> 16) < 0x80u;
    EXPECT_EQ(leftOfName, 0);
    const uint32_t light = CapturedPixel(run.Frame("ending.png"), 800, 192);
    EXPECT_GT(light >> 16, 0xE0u) << std::hex << light;
    EXPECT_GT((light >> 8) & 255, 0xC0u) << std::hex << light;

    // The panel's way back down is kept with the location, which ends completed past the
    // story list's last entry.
    const std::string profile = run.Profile();
    EXPECT_NE(profile.find("<StandartLocation name=\"lamp_room\" LevelToGo=\"Stairs\" HintState=\"note\" "
                           "PreCompleted=\"1\""),
              std::string::npos)
        << profile;
    EXPECT_NE(profile.find("<StandartScene>4</StandartScene>"), std::string::npos) << "past the last entry\n"
                                                                                   << profile;
    programtest::fs::remove_all(run.Frames().parent_path());
}

} // namespace
