// Saves that cannot be written, in the real program on the sample game played headless: the
// player's folders read-only (the run as "nobody" when the tests run as root) and a disk
// that fills up (a file-size limit of the run). The player is told once per kind of save,
// with the reason; the game plays on; nothing already on disk changes; once the folders can
// be written again the next save goes through.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

using programtest::Count;
using programtest::ReadFile;

// The title and the intro skipped; the main menu is up by 9 s.
constexpr const char* kToTheMenu = programtest::kTitleAndIntroSkipped;
// The first start: the menu asks for the player's name.
constexpr const char* kNewPlayer = "10000 text Pia\n10100 key 13\n";
// Options: the sound slider from full to half, then "Back", which keeps it in the profile.
constexpr const char* kHalfSound = "12000 click 512 356\n12500 drag 750 280 640 280\n13500 click 512 548\n";
// The console starts the Shore, in play 3 s after its board is there; two photos of the beach (the
// display's photo button, then a click sends each into the album).
constexpr const char* kTwoPhotos = "14000 cm cm:app.devmode\n14100 cm cm:location.start 1\n"
                                   "18500 wait Flow: in-game board of shore\n"
                                   "21500 click 920 60\n22300 click 512 384\n"
                                   "23500 click 920 60\n24300 click 512 384\n";

constexpr const char* kGameNotSaved = "PROFILE: The game could not be saved: ";
constexpr const char* kPhotoNotSaved = "PROFILE: The photo could not be saved: ";

class SaveFailureProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sampletest::SampleGameBuilt())
            GTEST_SKIP() << "the sample content is not built";
        mRun = std::make_unique<programtest::SampleRun>(fs::temp_directory_path() /
                                                        ("tesk-savefail-" + std::to_string(getpid())));
        // The run as another user must reach the script and its data.
        fs::permissions(mRun->Folder(), fs::perms::all);
    }
    void TearDown() override
    {
        if (mRun) {
            Writable(true);
            mRun.reset();
        }
    }

    // Runs the game with the script, closed at 26.5 s, its command line prefixed; the run's log.
    std::string Play(const std::string& script, const std::string& prefix = "")
    {
        mRun->CommandPrefix(prefix);
        EXPECT_TRUE(mRun->Play(script + "26500 close\n"));
        return mRun->LastLog();
    }
    fs::path Data() const { return mRun->Data(); }

    // The data folder, the player's folder and its thumbnails: writable or not.
    void Writable(bool on)
    {
        for (const fs::path& folder : {Data(), Data() / "0", Data() / "0" / "thumbs"})
            if (fs::exists(folder))
                chmod(folder.c_str(), on ? 0755 : 0555);
    }
    // Every file below the data folder but the log, with its bytes.
    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(Data())) {
            const std::string name = fs::relative(entry.path(), Data()).string();
            if (entry.is_regular_file() && name != "vantrel.log")
                files[name] = ReadFile(entry.path());
        }
        return files;
    }

    std::unique_ptr<programtest::SampleRun> mRun;
};

// A player with one photo; then the folders are made read-only. The options' change, the
// story's saves and two photos: each kind is told once with the system's reason, and no
// file changes. Writable again, the options are saved and a photo lands.
TEST_F(SaveFailureProgramTest, ReadOnlyFoldersAreToldOnceHarmNothingAndTheNextSaveWrites)
{
    // Root may write anywhere: the run goes as "nobody", which owns the files. The runs play a
    // copy of the game that "nobody" may read, wherever the game was built.
    std::string asOther;
    if (geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "running as root without setpriv, which the run as another user needs";
        asOther = "setpriv --reuid=65534 --regid=65534 --clear-groups env";
        mRun->CopyGameForAll();
    }
    std::string log = Play(std::string(kToTheMenu) + kNewPlayer +
                           "14000 cm cm:app.devmode\n14100 cm cm:location.start 1\n"
                           "18500 wait Flow: in-game board of shore\n"
                           "21500 click 920 60\n22300 click 512 384\n");
    ASSERT_TRUE(fs::exists(Data() / "0" / "photo_1.png")) << log;
    if (!asOther.empty()) {
        ASSERT_EQ(std::system(("chown -R 65534:65534 '" + (mRun->Folder() / "appdata").string() + "'").c_str()), 0);
    }
    const std::map<std::string, std::string> before = Files();
    Writable(false);

    log = Play(std::string(kToTheMenu) + kHalfSound + kTwoPhotos, asOther);
    Writable(true);
    EXPECT_EQ(Count(log, kGameNotSaved), 1u) << log;
    EXPECT_EQ(Count(log, kPhotoNotSaved), 1u) << log;
    const size_t told = log.find(kGameNotSaved);
    ASSERT_NE(told, std::string::npos);
    // The reason, the retry and what failed, each on its own line.
    EXPECT_EQ(log.find("Permission denied.\nIt will try again at the next save.\n(could not create ", told),
              told + std::strlen(kGameNotSaved)) << log;
    EXPECT_NE(log.find("/0/Profile.xml.tmp)\n", told), std::string::npos) << log;
    EXPECT_NE(log.find("Permission denied.\nIt will try again at the next photo or save.\n(could not write "),
              std::string::npos) << log;
    EXPECT_NE(log.find("/0/photo_2.png.tmp)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Flow: in-game board of shore"), std::string::npos) << "the game plays on\n" << log;
    EXPECT_EQ(Files(), before) << "nothing on disk changed, nothing was added";

    log = Play(std::string(kToTheMenu) + kHalfSound + kTwoPhotos, asOther);
    EXPECT_EQ(log.find(kGameNotSaved), std::string::npos) << log;
    EXPECT_EQ(log.find(kPhotoNotSaved), std::string::npos) << log;
    const std::string profile = ReadFile(Data() / "0" / "Profile.xml");
    EXPECT_NE(profile.find("<SoundVolume>50</SoundVolume>"), std::string::npos) << profile;
    EXPECT_TRUE(fs::exists(Data() / "0" / "photo_2.png") && fs::exists(Data() / "0" / "thumbs" / "photo_2.png"));
    EXPECT_EQ(ReadFile(Data() / "0" / "photo_1.png"), before.at("0/photo_1.png"));
}

// A disk with room for the profile and the list but not for a photo (a 64 KB file-size
// limit; a photo is about 200 KB): both photos fail and are told once, the player's progress
// is saved all the same, and no half-written file is left.
TEST_F(SaveFailureProgramTest, AFullDiskLosesThePhotoButNotTheGame)
{
    const std::string log = Play(std::string(kToTheMenu) + kNewPlayer + kHalfSound + kTwoPhotos,
                                 "ulimit -f 128;");
    EXPECT_EQ(Count(log, kPhotoNotSaved), 1u) << log;
    EXPECT_NE(log.find("File too large.\nIt will try again at the next photo or save.\n(could not write "),
              std::string::npos) << log;
    EXPECT_NE(log.find("/0/photo_1.png.tmp)\n"), std::string::npos) << log;
    EXPECT_EQ(log.find(kGameNotSaved), std::string::npos) << log;
    const std::string profile = ReadFile(Data() / "0" / "Profile.xml");
    EXPECT_NE(profile.find("<SoundVolume>50</SoundVolume>"), std::string::npos) << profile;
    EXPECT_NE(profile.find("shore"), std::string::npos) << "the Shore's state is kept\n" << profile;
    for (const auto& entry : fs::recursive_directory_iterator(Data())) {
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
        EXPECT_NE(entry.path().filename(), "photo_1.png") << entry.path();
    }
}

} // namespace
