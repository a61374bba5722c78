// The main menu's film gallery in the real program on the sample game, played headless: a film
// watched to its end gives the gallery back with the menu's music.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using programtest::SampleRun;

class FilmGalleryProgramTest : public programtest::PlayedRunsTest<FilmGalleryProgramTest> {
public:
    static constexpr const char* kRunFolder = "tesk-film-gallery";
    static void AddRuns(programtest::RunSet& runs)
    {
        // A player named at the first start; at the second the title card behind the title
        // is the gallery's first film (6 s), played from "Films" without a click to its end.
        runs.Add("watched", {std::string(programtest::kTitleAndIntroSkipped) +
                                 "10000 text Ida\n10100 key 13\n10500 close\n",
                             std::string(programtest::kTitleAndIntroSkipped) +
                                 "9000 click 512 412\n"    // Films
                                 "10000 click 212 380\n"   // the first film
                                 "18000 capture gallery_again.png\n"
                                 "18500 close\n"});
    }
};

// The film fades the menu's music out for its own; once it has played to its end the gallery
// is on screen again and the menu's music comes back, as it does after a skipped film.
TEST_F(FilmGalleryProgramTest, AFilmWatchedToItsEndGivesTheMenuMusicBack)
{
    const SampleRun& run = Played("watched");
    const std::string& log = run.LastLog();
    const size_t menu = log.find("\nFlow: main menu\n");
    ASSERT_NE(menu, std::string::npos) << log;
    const size_t film = log.find("\nFlow: cut-scene PX_intro\n", menu);
    ASSERT_NE(film, std::string::npos) << "the film from the gallery\n" << log;
    EXPECT_EQ(log.find("skipped", film), std::string::npos) << "the film was not skipped\n" << log;
    EXPECT_NE(log.find("\nMusic: the menu music plays\n", film), std::string::npos)
        << "the menu's music after the film\n"
        << log;
    // The gallery, not the film: its "Back" plank shows its brown.
    const uint32_t back = programtest::CapturedPixel(run.Frame("gallery_again.png"), 512 - 70, 640 + 10);
    EXPECT_GT(int(back >> 16 & 255) - int(back & 255), 40) << std::hex << back;
}

} // namespace
