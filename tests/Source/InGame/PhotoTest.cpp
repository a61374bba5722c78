// The photo: the flash, the capture of the level's scene into numbered files with their
// thumbnails in the player's folder, the numbers reused in turn, prepared pictures of photo
// tasks, the flight into the album and the settings file.
#include "InGameTestSupport.h"
#include "_fendle/GoldenPicture.h"
#include "_ovek/SoftwareRenderSupport.h"
#include "core/LogCapture.h"
#include "InGame/Photo.h"
#include "Events/ContentError.h"
#include "Game/Diary/PhotoSettings.h"
#include "tesk/_fendle/ImageLib.LoadPNG.h"
#include "tesk/_ovek/SGx2dScreenScale.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxSprite.h"
#include "tesk/core/FileSystem.h"
#include "tesk/core/Generator.h"
#include "tesk/core/Vfs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Pixels are 0xAARRGGBB, so both colours are fully opaque.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// A level whose left half is red and right half blue.
Ovek::SGxNodePtr HalvesScene()
{
    // 256 x 192 scaled by 4 is 1024 x 768, and the node is placed at the middle of the display, so
    // the two halves fill it exactly. Any pixel of a capture can then be predicted from its column
    // alone.
    boost::intrusive_ptr<Fendle::MemoryImage> image = Fendle::MemoryImage::Create(256, 192, Fendle::Image::PFxRGBA);
    auto* bits = static_cast<uint32_t*>(image->GetBits());
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x)
            bits[y * 256 + x] = x < 128 ? kRed : kBlue;
    Ovek::SGxNodePtr sprite(new Ovek::SGxSprite(image.get()));
    Ovek::SGxNodePtr scaled(new Ovek::SGx2dScreenScale(TVector2<float>(4, 4), sprite.get()));
    return Ovek::SGxNodePtr(new Ovek::SGxPosition(Vector3(512, 384, 0), scaled.get()));
}

// Writes both kinds of event into one list, so that a test can check their order relative to each
// other as well as their number.
class PhotoEvents : public Ovek::Subscriber<GameEvent_OnPhoto>, public Ovek::Subscriber<GameEvent_setPhoto> {
public:
    PhotoEvents()
    {
        Ovek::Generator<GameEvent_OnPhoto>::Instance().Subscribe(this, 0);
        Ovek::Generator<GameEvent_setPhoto>::Instance().Subscribe(this, 0);
    }
    void OnEvent(GameEvent_OnPhoto& record) override { heard.push_back(record.on ? "shown" : "hidden"); }
    void OnEvent(GameEvent_setPhoto& record) override
    {
        // The text shows which fields were set: a finished photo without a name reads "taken
        // done".
        heard.push_back(std::string("taken") + (record.done ? " done" : "") + (record.name.empty() ? "" : " named"));
    }
    std::vector<std::string> heard;
};

// The fixture for the photo tests: an album of three photos at most, one prepared picture called
// prints.png and a software renderer for the captures. Tests make their own Photo through
// NewPhoto, and all of these share the fixture's settings by plain pointer, so no Photo may
// outlive the test body.
class PhotoTest : public ingametest::InGameTest {
protected:
    void SetUp() override
    {
        InGameTest::SetUp();
        // Both files are written before Mount, and the settings object is created after it,
        // because it reads Photo.xml when it is constructed.
        Write("locations/!Photo/Photo.xml", "<Photo max_photos=\"3\"/>");
        WritePicture(Dirs() / "locations/!Photo/photos/prints.png", 40, 30, 0xFF806040u);
        Mount();
        render = scenetest::NewSoftwareRender();
        settings = std::make_unique<PhotoSettings>();
    }
    void TearDown() override
    {
        // The settings and the renderer go before the base clean-up, which destroys the profile
        // manager and the application paths.
        settings.reset();
        render.reset();
        InGameTest::TearDown();
    }

    // Creates the parent folders too, so a test can name a path that is not there yet. The method
    // returns void because ASSERT_TRUE can only leave a void function.
    static void WritePicture(const fs::path& path, int width, int height, uint32_t colour)
    {
        fs::create_directories(path.parent_path());
        auto image = Fendle::MemoryImage::Create(width, height, Fendle::Image::PFxRGBA);
        auto* bits = static_cast<uint32_t*>(image->GetBits());
        std::fill(bits, bits + width * height, colour);
        ASSERT_TRUE(tesk::SavePNG(nstd::string(path.c_str()), image.get()));
    }
    std::unique_ptr<Photo> NewPhoto()
    {
        // Each call acts like entering the location anew: the used numbers come from the files on
        // disk and the prepared pictures from the saved record.
        auto photo = std::make_unique<Photo>();
        photo->Load(settings.get(), "shore");
        photo->SetRender(render.get());
        return photo;
    }
    static fs::path Host(const tesk::vfs::Path& path) { return fs::path(tesk::ToHostPath(path.c_str())); }
    fs::path PhotoFile(int n) const { return Host(settings->PhotoFolder()) / ("photo_" + std::to_string(n) + ".png"); }
    fs::path ThumbFile(int n) const { return Host(settings->ThumbsFolder()) / ("photo_" + std::to_string(n) + ".png"); }
    // A whole photo: flash, capture, the click, the flight.
    static void TakeWhole(Photo& photo, Ovek::SGxNode* scene)
    {
        // The first 0.1 second ends the flash-in and takes the picture, the next 0.3 end the
        // flash-out, Finish stands in for the player's click, and 0.6 complete the flight. Photo
        // only moves on through these calls, so their order matters.
        photo.StartCapture(scene, nullptr);
        photo.Update(0.1f);
        photo.Update(0.3f);
        photo.Finish();
        photo.Update(0.6f);
        ASSERT_TRUE(photo.IsIdle());
    }

    std::unique_ptr<Fendle::D3DInterface> render;
    std::unique_ptr<PhotoSettings> settings;
};

TEST_F(PhotoTest, ACaptureWritesThePictureAndItsThumbnailIntoThePlayersFolder)
{
    Ovek::SGxNodePtr scene = HalvesScene();
    std::unique_ptr<Photo> photo = NewPhoto();
    TakeWhole(*photo, scene.get());
    const fs::path profile = Host(GetProfileFolder("Tester"));
    EXPECT_EQ(profile.parent_path(), Host(tesk::AppPaths::Instance()->AppDataFolder()));
    // The album lies directly in the player's own folder, with the thumbnails one level below
    // under the same file names.
    EXPECT_EQ(PhotoFile(1), profile / "photo_1.png");
    EXPECT_EQ(ThumbFile(1), profile / "thumbs" / "photo_1.png");
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = goldentest::ReadPng(PhotoFile(1), width, height);
    ASSERT_EQ(width, 512);
    ASSERT_EQ(height, 384);
    // Row 192 is the middle of the 384. The colours meet at column 256, so column 100 must be red
    // and column 400 blue; swapped channels or a mirrored picture would fail here.
    EXPECT_EQ(pixels[192 * 512 + 100], kRed);
    EXPECT_EQ(pixels[192 * 512 + 400], kBlue);
    pixels = goldentest::ReadPng(ThumbFile(1), width, height);
    ASSERT_EQ(width, 222);
    ASSERT_EQ(height, 168);
    // The same check at thumbnail size: the colours meet at column 111, and 40 and 180 lie well to
    // either side, away from pixels blended by the scaling.
    EXPECT_EQ(pixels[84 * 222 + 40], kRed);
    EXPECT_EQ(pixels[84 * 222 + 180], kBlue);
    // The temporary file used for writing must be gone once the picture has its final name.
    EXPECT_FALSE(fs::exists(PhotoFile(1).string() + ".tmp"));
}

TEST_F(PhotoTest, NumbersAreTakenFromOneAndStartAgainOnceAllAreUsed)
{
    Ovek::SGxNodePtr scene = HalvesScene();
    std::unique_ptr<Photo> photo = NewPhoto();
    // Three photos use up the limit of three from Photo.xml.
    for (int i = 0; i < 3; ++i)
        TakeWhole(*photo, scene.get());
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(fs::exists(PhotoFile(n)) && fs::exists(ThumbFile(n))) << n;
    EXPECT_TRUE(photo->UsedNumbers().empty()) << "the last number empties the set";
    // With the file deleted, its return proves that the fourth photo took number 1 again.
    fs::remove(PhotoFile(1));
    TakeWhole(*photo, scene.get());
    EXPECT_TRUE(fs::exists(PhotoFile(1)));
    EXPECT_EQ(photo->UsedNumbers(), (std::set<int>{1}));

    // A location that finds every file starts again at 1, then 2; a photo without its
    // thumbnail does not count as there.
    std::unique_ptr<Photo> next = NewPhoto();
    // All numbers count as used when the location is entered. The set is emptied by the next
    // photo, not by loading.
    EXPECT_EQ(next->UsedNumbers(), (std::set<int>{1, 2, 3}));
    TakeWhole(*next, scene.get());
    EXPECT_EQ(next->UsedNumbers(), (std::set<int>{1}));
    TakeWhole(*next, scene.get());
    EXPECT_EQ(next->UsedNumbers(), (std::set<int>{1, 2}));
    // The picture photo_3.png is still on disk; without its thumbnail its number is free again.
    fs::remove(ThumbFile(3));
    EXPECT_EQ(NewPhoto()->UsedNumbers(), (std::set<int>{1, 2}));

    // A new player's album starts empty.
    settings->DeleteAllPhotos();
    for (int n = 1; n <= 3; ++n)
        EXPECT_FALSE(fs::exists(PhotoFile(n)) || fs::exists(ThumbFile(n))) << n;
}

TEST_F(PhotoTest, OnlyAClickOnThePictureSendsItIntoTheAlbumAndTellsTheLevel)
{
    Ovek::SGxNodePtr scene = HalvesScene();
    PhotoEvents events;
    std::unique_ptr<Photo> photo = NewPhoto();
    Photo_Resident& resident = photo->GetResident();
    // Without a scene nothing starts, so the resident widget must not take clicks either.
    photo->StartCapture(nullptr, nullptr);
    EXPECT_TRUE(photo->IsIdle()) << "no scene, no photo";
    EXPECT_FALSE(resident.IsPointVisible(5, 5));

    photo->StartCapture(scene.get(), nullptr);
    EXPECT_EQ(photo->GetState(), Photo::kFlashIn);
    EXPECT_TRUE(resident.IsPointVisible(5, 5));
    resident.MouseUp(5, 5, 1, 1);  // during the flash: nothing
    // Half of the 0.1 second flash-in. The capture belongs to its end, so no event may have been
    // raised yet.
    photo->Update(0.05f);
    EXPECT_EQ(photo->GetState(), Photo::kFlashIn);
    EXPECT_TRUE(events.heard.empty());
    photo->Update(0.05f);
    EXPECT_EQ(photo->GetState(), Photo::kFlashOut);
    // Objects that hide from photos leave the scene just for the capture.
    EXPECT_EQ(events.heard, (std::vector<std::string>{"hidden", "shown"}));
    // The flash-out takes 0.3 second, after which the picture stays on screen until it is clicked.
    photo->Update(0.3f);
    EXPECT_EQ(photo->GetState(), Photo::kOnScreen);
    photo->Update(5.0f);
    EXPECT_EQ(photo->GetState(), Photo::kOnScreen) << "the picture waits for the click";
    resident.MouseUp(5, 5, 1, 1);
    EXPECT_EQ(photo->GetState(), Photo::kFlight);
    EXPECT_EQ(events.heard.back(), "taken done");
    resident.MouseUp(5, 5, 1, 1);  // during the flight: nothing more
    // "hidden", "shown" and one "taken done": the second click adds nothing, so the level is told
    // about the photo once.
    EXPECT_EQ(events.heard.size(), 3u);
    photo->Update(0.6f);
    EXPECT_TRUE(photo->IsIdle());
    EXPECT_FALSE(resident.IsPointVisible(5, 5));
}

TEST_F(PhotoTest, APreparedPictureWritesNoFileAndIsRememberedForTheLocation)
{
    // The capture has to exist before the refused names below, because the last check reads the
    // message one of them leaves.
    LogCapture log;
    std::unique_ptr<Photo> photo = NewPhoto();
    // Two refusals of different kinds: a file that does not exist, and a name that climbs out of
    // the photos' folder. Neither may start a flash or be remembered.
    photo->StartFromFile("missing.png");
    photo->StartFromFile("../prints.png");
    EXPECT_TRUE(photo->IsIdle());
    EXPECT_FALSE(photo->HasPhoto("missing.png"));
    photo->StartFromFile("prints.png");
    EXPECT_EQ(photo->GetState(), Photo::kFlashIn);
    // The name is remembered from the start of the flash, before the picture has been clicked
    // away.
    EXPECT_TRUE(photo->HasPhoto("prints.png"));
    photo->Update(0.1f);
    photo->Update(0.3f);
    photo->Finish();
    photo->Update(0.6f);
    EXPECT_FALSE(fs::exists(PhotoFile(1)));
    // Only captures produce a picture of their own; a prepared one leaves this null and uses no
    // number.
    EXPECT_EQ(photo->CapturedPicture(), nullptr);
    photo->Save("shore");
    EXPECT_EQ(Record().Photos, (tesk::vector<nstd::string>{"prints.png"}));
    // A second Photo finds the name through the location's record, which Save has just filled.
    EXPECT_TRUE(NewPhoto()->HasPhoto("prints.png"));
    EXPECT_NE(log.Text().find("leaves the photos' folder"), std::string::npos) << log.Text();
}

// Files that cannot be written, whoever runs the test: a folder standing where the picture
// goes (its rename fails), a file standing where the thumbnails' folder goes (nothing can be
// created in it). The player hears it once with the reason; the picture already on disk
// stays whole; the next photo writes the kept one and itself, and so does a save.
TEST_F(PhotoTest, APhotoThatCannotBeWrittenIsToldOnceKeptAndWrittenLater)
{
    // Each case names what stands in the way, the words expected in the message, and whether a
    // save or a further photo does the second attempt.
    struct Case {
        const char* what;
        bool blockThumbs;  // else the picture's own name
        const char* reason;
        bool retryBySave;
    };
    for (const Case& c : {Case{"rename", false, "could not replace", false},
                          Case{"folder", true, "Not a directory", true}}) {
        SCOPED_TRACE(c.what);
        Ovek::SGxNodePtr scene = HalvesScene();
        // Both cases use the same player folder, so the leftovers of the first have to go before
        // the second takes its photo 1.
        settings->DeleteAllPhotos();
        fs::remove_all(Host(settings->ThumbsFolder()));
        std::unique_ptr<Photo> photo = NewPhoto();
        TakeWhole(*photo, scene.get());  // photo 1 is on disk
        // The bytes of photo 1 are kept for comparison after the failures.
        const std::string first = ReadWholeFile(PhotoFile(1));
        const fs::path blocker = c.blockThumbs ? Host(settings->ThumbsFolder()) : PhotoFile(2);
        if (c.blockThumbs) {
            // A file cannot take the folder's name while the folder exists. Removing it also
            // deletes the thumbnail of photo 1, which is why only the picture itself is compared
            // later.
            fs::remove_all(blocker);
            WriteWholeFile(blocker, "not a folder");
        } else {
            fs::create_directories(blocker);
        }
        LogCapture log;
        TakeWhole(*photo, scene.get());  // photo 2 fails
        TakeWhole(*photo, scene.get());  // so does photo 3, untold
        // In the "rename" case only the name of photo 2 is blocked, yet photo 3 is kept back as
        // well: both count as unsaved.
        EXPECT_EQ(photo->UnsavedCount(), 2);
        const std::string text = log.Text();
        const size_t told = text.find("PROFILE: The photo could not be saved: ");
        ASSERT_NE(told, std::string::npos) << text;
        // The search starts one character after the first message, so it can only find a second
        // one.
        EXPECT_EQ(text.find("PROFILE: The photo", told + 1), std::string::npos) << "told once\n" << text;
        EXPECT_NE(text.find(c.reason, told), std::string::npos) << text;
        EXPECT_NE(text.find("It will try again at the next photo or save.", told), std::string::npos) << text;
        EXPECT_EQ(ReadWholeFile(PhotoFile(1)), first);
        // A failed attempt must not leave half-written files in the album.
        for (const std::string& left : {PhotoFile(2).string() + ".tmp", PhotoFile(3).string() + ".tmp"})
            EXPECT_FALSE(fs::exists(left)) << left;

        // With the obstacle gone, the next attempt should succeed. In the "folder" case nothing is
        // left under that name, so the attempt also has to create the thumbnails' folder again.
        fs::remove_all(blocker);
        // Either way writes the kept photos. The further photo takes number 1, since 1 to 3 are
        // all used, so it does not overwrite them.
        if (c.retryBySave)
            photo->Save("shore");
        else
            TakeWhole(*photo, scene.get());  // photo 1 again, after the kept ones
        EXPECT_EQ(photo->UnsavedCount(), 0);
        for (int n = 2; n <= 3; ++n)
            EXPECT_TRUE(fs::exists(PhotoFile(n)) && fs::exists(ThumbFile(n))) << n;
        // Written again, a later failure is told again.
        if (c.blockThumbs) {
            // Blocks the same place a second time. The log still holds the first message, so the
            // search again begins after it.
            fs::remove_all(blocker);
            WriteWholeFile(blocker, "not a folder");
            TakeWhole(*photo, scene.get());
            EXPECT_NE(log.Text().find("PROFILE: The photo", told + 1), std::string::npos);
            fs::remove_all(blocker);
        }
    }
}

// The default flight from (512, 300) to (50, 50): half-way the picture's centre lies at
// (281, 175) at alpha 127; a picture drawn alone has no overlays.
TEST_F(PhotoTest, TheFlightMovesFadesAndShrinksThePictureTowardsTheAlbum)
{
    // The fixture's Photo.xml gives only the number of photos, so the values of the flight keep
    // their defaults.
    PhotoSettings defaults;
    // An overlay without a picture. It belongs to the settings, but drawing has to pass over it.
    defaults.images.push_back(ImageContPtr(new ImageCont(TVector2<float>(900, 700), nullptr)));
    auto picture = Fendle::MemoryImage::Create(100, 100, Fendle::Image::PFxRGBA);
    auto* bits = static_cast<uint32_t*>(picture->GetBits());
    std::fill(bits, bits + 100 * 100, kRed);
    goldentest::PictureFrame frame;
    ASSERT_TRUE(frame.Ready());
    // Draws one moment of the flight on black, with t running from 0 at the start to 1 at the
    // album. On black, the brightness of a pixel shows the picture's alpha directly.
    auto at = [&](float t, int mode) {
        return frame.Draw(1024, 768, 0xFF000000u,
                          [&](Fendle::Graphics& graphics) { defaults.DrawEffect(graphics, picture.get(), mode, t); });
    };
    auto pixel = goldentest::RgbAt;
    boost::intrusive_ptr<Fendle::MemoryImage> start = at(0.0f, PhotoSettings::kPictureAlone);
    EXPECT_EQ(pixel(*start, 512, 300), 0xFF0000u);
    EXPECT_EQ(pixel(*start, 281, 175), 0u);
    boost::intrusive_ptr<Fendle::MemoryImage> half = at(0.5f, PhotoSettings::kPictureAlone);
    // The shift leaves the red channel. Full red at alpha 127 over black gives 127, and 2 either
    // way allows for rounding.
    EXPECT_NEAR(int(pixel(*half, 281, 175) >> 16), 127, 2);
    // The picture has left its starting place. The point checked next is 45 pixels off the new
    // centre because the corner of a 60-pixel square reaches 30 * 1.414, about 42.4, at any angle.
    EXPECT_EQ(pixel(*half, 512, 300), 0u);
    // Scale 0.6 at t 0.5 (1 down to 0.2): 60 pixels wide, so 40 pixels off the centre is
    // outside whatever the rotation.
    EXPECT_EQ(pixel(*half, 281 + 45, 175), 0u);
    // A captured picture (mode 0) is shown at 0.65 of the display size: 333 x 251 here.
    boost::intrusive_ptr<Fendle::MemoryImage> captured = at(0.0f, PhotoSettings::kCaptured);
    // Half of 333 is about 166 and half of 251 about 125: a point 160 left and 120 up is still on
    // the picture, while 170 to the left is already outside.
    EXPECT_EQ(pixel(*captured, 512 - 160, 300 - 120), 0xFF0000u);
    EXPECT_EQ(pixel(*captured, 512 - 170, 300), 0u);
}

TEST_F(PhotoTest, TheSettingsFileChangesOnlyWhatItGivesInFull)
{
    // Mixes complete values with incomplete ones: "pos" has one number of two, and the last image
    // has no position.
    Write("locations/!Photo/Photo.xml",
          "<Photo max_photos=\"1A\"><Effects color=\"10, 20, 30\" pos=\"600\" scale=\"0.5, 0.25\" "
          "pos_photo_album_dst=\"70, 80\" angle=\"7\" alpha_dst=\"12.5\">"
          "<Image path=\"photos/prints.png\" pos=\"1, 2\"/><Image path=\"none.png\" pos=\"3, 4\"/>"
          "<Image path=\"prints.png\"/></Effects></Photo>");
    // SetUp has already mounted the first Photo.xml, so the file system is started again before
    // the rewritten file is read.
    tesk::vfs::Shutdown();
    tesk::vfs::SetResourceFolder(tesk::vfs::Path(root.c_str(), true));
    tesk::vfs::Init();
    Mount();
    PhotoSettings read;
    EXPECT_EQ(read.MaxPhotos(), 26);  // not decimal: hexadecimal
    EXPECT_EQ(read.color.r, 10);
    // The colour gives three numbers; the missing fourth, alpha, stays opaque.
    EXPECT_EQ(read.color.a, 255);
    EXPECT_EQ(read.pos.x, 512.0f);  // one value of two: unchanged
    EXPECT_EQ(read.scale.y, 0.25f);
    EXPECT_EQ(read.pos_photo_album_dst.x, 70.0f);
    EXPECT_EQ(read.angle, 7);
    EXPECT_EQ(read.alpha_dst, 12.5f);
    // The image without a position is dropped. The one whose file is missing stays, with an empty
    // picture.
    ASSERT_EQ(read.images.size(), 2u);
    EXPECT_TRUE(read.images[0]->image);
    EXPECT_FALSE(read.images[1]->image);  // kept, skipped when drawn
    EXPECT_EQ(PhotoSettings::MakeFileName(12), nstd::string("photo_12.png"));
}

// Stands outside the test because the listener is a lambda without captures and cannot reach local
// variables.
std::vector<std::string> gPhotoErrors;

TEST_F(PhotoTest, NumbersBeyondTheirRangeAreContentErrorsAndChangeNothing)
{
    struct Case {
        const char* effects;
        bool error;
    };
    // Colours outside 0 to 255 are reported. The last case holds numbers too large for an int or a
    // float, whose limit is about 3.4e38; these are dropped without a report. In both kinds the
    // earlier values must stay.
    const Case cases[] = {
        {"color=\"99999999999999999, 0, 0\"", true},
        {"color=\"256, 0, 0\"", true},
        {"color=\"0, -1, 0, 9\"", true},
        {"angle=\"99999999999999999\" pos=\"1e300, 5\" scale=\"-1e39, 1\" alpha=\"1e39\"", false},
    };
    // Read from the fixture's own file, which sets no effects, so it holds the defaults to compare
    // with.
    const PhotoSettings base;
    // The listener is global, so the previous one is kept and set again after the loop.
    ContentErrorListener previous = SetContentErrorListener([](const char* text) { gPhotoErrors.emplace_back(text); });
    for (const Case& c : cases) {
        // Each case counts its own reports, so those of the case before are removed first.
        gPhotoErrors.clear();
        Write("locations/!Photo/Photo.xml", std::string("<Photo><Effects ") + c.effects + "/></Photo>");
        tesk::vfs::Shutdown();
        tesk::vfs::SetResourceFolder(tesk::vfs::Path(root.c_str(), true));
        tesk::vfs::Init();
        Mount();
        const PhotoSettings read;
        EXPECT_EQ(read.color.r, base.color.r) << c.effects;
        EXPECT_EQ(read.color.g, base.color.g) << c.effects;
        EXPECT_EQ(read.color.a, base.color.a) << c.effects;
        EXPECT_EQ(read.pos.x, base.pos.x) << c.effects;
        EXPECT_EQ(read.angle, base.angle) << c.effects;
        EXPECT_EQ(read.scale.x, base.scale.x) << c.effects;
        EXPECT_EQ(read.alpha, base.alpha) << c.effects;
        // One report for the whole colour, even when more than one of its numbers could be at
        // fault.
        EXPECT_EQ(gPhotoErrors.size(), c.error ? 1u : 0u) << c.effects;
        // EXPECT_EQ does not stop the test, so the list may be empty here, and reading its first
        // entry would then be undefined.
        if (c.error && !gPhotoErrors.empty()) {
            EXPECT_NE(gPhotoErrors[0].find("Photo.xml, line 1: color"), std::string::npos) << gPhotoErrors[0];
        }
    }
    SetContentErrorListener(previous);
}

} // namespace
