// The story's last location in the real program, played headless by an input script: the
// Lamp Room's location loads from the story list on its stairs; once the matches have lit both
// wall lamps, the door at their head leads up (to the watch room, which the story's own run
// plays; here the developer's jump goes on up) into the Lamp Room, whose find list slides out
// on the panel; its script runs; the keeper's note shows once the list is done (a remark says
// so, and the click on the note passes it) and, once taken, is read over the room and then ends the location, whose
// "Click to continue" shows below the note; the story list's ending follows, and the list being
// over, the game returns to the main menu.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <utility>

namespace {

using programtest::CapturedPixel;
using programtest::SampleRun;

TEST(LampRoomProgramTest, TheStairsLeadUpToTheFindListAndFindingTheNoteEndsTheStory)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    SampleRun run(programtest::fs::temp_directory_path() / ("tesk-lamp-room-" + std::to_string(getpid())));
    // The title and the intro skipped, a new player, then the story's third entry (the Lamp
    // Room) started from the console; the matches on the landing light both lamps, up the
    // stairs, the twelve things of the list, then the note.
    std::string script = std::string(programtest::kTitleAndIntroSkipped) +
                         "10000 text Ida\n10100 key 13\n"
                         "10600 cm cm:app.devmode\n"
                         "11000 cm cm:location.start 2\n"
                         "16500 wait Flow: in-game board of lamp_room\n"
                         "19500 capture stairs.png\n"
                         "20000 click 628 312\n"  // the matches
                         "24000 move 512 740\n25000 click 246 722\n26000 click 280 364\n28500 click 896 204\n"
                         "31000 move 512 180\n"
                         "31500 click 512 180\n"  // the door up to the watch room
                         "33000 cm cm:level.jump 2\n"  // the lamp room
                         "35000 capture lamp.png\n";
    int t = 36000;
    for (const auto& [x, y] : {std::pair{296, 500}, {762, 410}, {132, 412}, {118, 604}, {808, 588}, {182, 402},
                               {988, 222}, {122, 472}, {846, 404}, {900, 532}, {912, 592}, {686, 300}}) {
        script += std::to_string(t) + " click " + std::to_string(x) + ' ' + std::to_string(y) + '\n';
        t += 1500;
    }
    script += "62400 capture list_done.png\n"
              "62500 move 150 650\n"
              "63000 click 150 650\n"  // the keeper's note, shown once the list is done
              "66000 capture note.png\n"
              "79000 capture darkened.png\n"  // the room darkened, its "Click to continue" still to come
              "82000 capture prompt.png\n"
              "82500 click 512 400\n"  // the completion overlay, once the note has been read
              "91000 capture ending.png\n"
              "105000 capture menu.png\n"
              "106000 close\n";
    ASSERT_TRUE(run.Play(script));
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
    // Its last label gone, a remark says where the note lies; the one click on the note
    // passes it and takes the note (below), the remark holding nothing back.
    const goldentest::CapturedPicture done(run.Frame("list_done.png"));
    int letters = 0;
    for (int y = 630; y < 710; y += 2)
        for (int x = 150; x < 870; x += 2) {
            const uint32_t rgb = done.At(x, y);
            letters += (rgb >> 16) > 200 && (rgb >> 8 & 255) > 200 && (rgb & 255) > 200;
        }
    EXPECT_GT(letters, 80) << "the remark that the list is done";

    // The note lies over the room: its paper where the great lens is, the keeper's name inked
    // at its foot. Then the ending: the lamp burns on the tower over the sea.
    const goldentest::CapturedPicture note(run.Frame("note.png"));
    const uint32_t paper = note.At(512, 240);
    EXPECT_GT(paper & 255, 0xD0u) << std::hex << paper;
    EXPECT_GT(paper >> 16, 0xE0u) << std::hex << paper;
    int signed_ = 0;
    for (int x = 540; x <= 840; x += 2)
        signed_ += (note.At(x, 382) >> 16) < 0x80u;
    EXPECT_GE(signed_, 5);
    // The name is the keeper's alone: the paper left of it is bare, where a text not found in
    // the location's strings would have drawn its not-found mark before the name.
    int leftOfName = 0;
    for (int x = 300; x < 490; x += 2)
        leftOfName += (note.At(x, 382) >> 16) < 0x80u;
    EXPECT_EQ(leftOfName, 0);
    // Where the completion's "Click to continue" goes, the note has ended: no paper there in
    // the room dimmed under it, and the prompt's grey letters there on the darkened room.
    int paperUnderPrompt = 0;
    for (int y = 436; y < 480; y += 2)
        for (int x = 400; x < 624; x += 2)
            paperUnderPrompt += (note.At(x, y) >> 16) > 0xA0u;
    EXPECT_EQ(paperUnderPrompt, 0);
    const goldentest::CapturedPicture prompt(run.Frame("prompt.png"));
    int promptLetters = 0;
    for (int y = 440; y < 476; ++y)
        for (int x = 430; x < 594; ++x)
            promptLetters += (prompt.At(x, y) >> 16) > 0x60u;
    EXPECT_GT(promptLetters, 150);

    // The location's end darkens the room; the note stays over it, dimmed with it, its paper
    // paler than the night in the window beside it.
    const goldentest::CapturedPicture darkened(run.Frame("darkened.png"));
    EXPECT_GT(int(darkened.At(300, 250) >> 16), int(darkened.At(100, 250) >> 16) + 15)
        << std::hex << darkened.At(300, 250) << " " << darkened.At(100, 250);
    const uint32_t light = CapturedPixel(run.Frame("ending.png"), 800, 192);
    EXPECT_GT(light >> 16, 0xE0u) << std::hex << light;
    EXPECT_GT((light >> 8) & 255, 0xC0u) << std::hex << light;

    // The location ends completed past the story list's last entry; the panel, its list done,
    // has slid away and keeps no way back down.
    const std::string profile = run.Profile();
    EXPECT_NE(profile.find("<StandartLocation name=\"lamp_room\" HintState=\"note\" PreCompleted=\"1\""),
              std::string::npos)
        << profile;
    EXPECT_NE(profile.find("<StandartScene>4</StandartScene>"), std::string::npos) << "past the last entry\n"
                                                                                   << profile;
    programtest::fs::remove_all(run.Frames().parent_path());
}

} // namespace
