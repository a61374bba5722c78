// Dark levels: the lens image built from the front image and an 8-bit mask, the lens that
// follows the light, fades, the picture of a lit level, the orb mode's element, commands and
// saved records, and the aim of the location's light.
#include "Game/VisualMode/OrbLight.h"
#include "Game/VisualMode/OrbMode.h"
#include "_fendle/GoldenPicture.h"
#include "core/VfsFixture.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/SGxContext.h"
#include "tesk/core/Generator.h"
#include "tesk/core/VfsLoaderXml.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// The mask, and so the lens, is 16 x 16 pixels, a quarter of the front's width. A lens position
// names its centre, so lens pixel (8, 8) lies on that position and the lens reaches about 8 pixels
// to each side.
constexpr int kFrontW = 64, kFrontH = 48, kMask = 16;
// The darkness over the level: deep blue.
constexpr uint32_t kDark = 0xFF101840u;

// The pixels are packed rows without padding (a row stride of 0), so the vector must hold width x
// height x the format's bytes per pixel. libpng is called twice: without a buffer it only reports
// the size, then it writes into a string of that size.
std::string Png(int width, int height, int format, const std::vector<uint8_t>& pixels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    image.format = uint32_t(format);
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::string bytes(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr));
    return bytes;
}

// The mask: a round hole (0) in the middle of an opaque square (255), a soft ring between.
uint8_t MaskAt(int x, int y)
{
    // The centre 7.5 lies between pixels 7 and 8, which makes the hole symmetric in 16 pixels.
    // Pixel (8, 8) is 0.7 away and gets 0; the corners are 10.6 away and get 255.
    const float d = std::hypot(x - 7.5f, y - 7.5f);
    return d < 4.0f ? 0 : d < 6.0f ? 128 : 255;
}

using goldentest::PixelAt;

// Shift 16 gives red, 8 green and 0 blue.
uint32_t Channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFFu; }

// Gives each test a data folder of its own with a dark front, a mask and the orb's scenes, and a
// resource manager over it. Tests drive a clipped image either directly, through OnGameUpdate, or
// as the game does, through Update's event.
class VisualModeTest : public vfstest::VfsTest {
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        std::vector<uint8_t> front;
        for (int y = 0; y < kFrontH; ++y)
            for (int x = 0; x < kFrontW; ++x) {
                const uint32_t colour = x == 0 && y == 0 ? 0xFF000000u : kDark;  // one black corner
                // The PNG is written as BGRA, so the lowest byte goes first: 0xFF101840 becomes
                // 0x40, 0x18, 0x10, 255.
                front.insert(front.end(), {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), 255});
            }
        std::vector<uint8_t> mask;
        for (int y = 0; y < kMask; ++y)
            for (int x = 0; x < kMask; ++x)
                mask.push_back(MaskAt(x, y));
        vfstest::WriteFile(Dirs() / "locations/bay/boathouse/dark.png", Png(kFrontW, kFrontH, PNG_FORMAT_BGRA, front));
        vfstest::WriteFile(Dirs() / "locations/!Orb/Orb/mask.png", Png(kMask, kMask, PNG_FORMAT_GRAY, mask));
        vfstest::WriteFile(Dirs() / "locations/!Orb/ray.obj.xml",
                           "<SceneGraph><Resources/><Text name=\"Ray\" text=\"|\"/></SceneGraph>");
        vfstest::WriteFile(Dirs() / "locations/!Orb/Orb/orb.obj.xml",
                           "<SceneGraph><Resources/><Text name=\"Orb\" text=\"o\"/></SceneGraph>");
        // Mounting lists the files of the loose folder, so it has to follow the writes above.
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
        resources = std::make_unique<Fendle::ResourceManager>();
    }
    void TearDown() override
    {
        // The manager goes before the mounted folder under it, the reverse of SetUp.
        resources.reset();
        VfsTest::TearDown();
    }
    // A clipped front image centred at (cx, cy), shown, with its lens on.
    ClippedImagePtr LitFront(int cx, int cy)
    {
        ClippedImagePtr clipped(new ClippedImage("locations\\bay\\boathouse\\dark", OrbMode::kMaskPath,
                                                 Vector3(float(cx), float(cy), -100.0f), ClippedImage::kBlendMul));
        clipped->LoadImages();
        clipped->lensShown = true;
        clipped->SetShown(true);
        // A show that takes 0 s ends only at an update. This empty step completes it, so tests
        // start with the front whole and Fade() at 0.
        clipped->OnGameUpdate(0.0f);
        return clipped;
    }
    // The centre must be the one given to LitFront, or the front is drawn away from the pixels the
    // tests read.
    static void Render(ClippedImage& clipped, Fendle::Graphics& graphics, int cx, int cy)
    {
        Ovek::SGxContext context(Fendle::TRect<int>(0, 0, 1024, 768), nullptr,
                                 Vector3(float(cx), float(cy), -100.0f), Ovek::kOpaqueWhite);
        clipped.render(*graphics.GetRender(), context);
    }
    // Raised as an event, so it reaches a clipped image through its own subscription, unlike a
    // direct OnGameUpdate call.
    void Update(float seconds) { Ovek::GenerateEvent(gamelib::event::GameUpdate{seconds}); }

    std::unique_ptr<Fendle::ResourceManager> resources;
};

TEST_F(VisualModeTest, TheLensImageKeepsTheFrontUnderTheMaskAndWhitensTheHole)
{
    // Centred at half its size, the front starts at (0, 0), so lens positions, front pixels and
    // picture pixels share the same coordinates.
    ClippedImagePtr clipped = LitFront(32, 24);
    ASSERT_NE(clipped->Mask(), nullptr);
    EXPECT_LT(Fendle::Image::GetBitsPerPixel(clipped->Mask()->GetFormat()), 32) << "the mask keeps its grey format";
    ASSERT_NE(clipped->LensImage(), nullptr);

    // The lens at the front's corner: the mask's centre pixel (a hole) lies on the black pixel.
    clipped->SetDrawPos(Vector3(32, 24, 0));
    // With its centre on (0, 0) the lens hangs over the front's corner: lens pixel (8, 8) lies on
    // the black front pixel (0, 0), (15, 15) on front pixel (7, 7), and (0, 0) falls outside at
    // (-8, -8).
    clipped->SetLensPosition({0.0f, 0.0f});
    clipped->OnGameUpdate(0.0f);
    clipped->BuildLensImage();
    Fendle::MemoryImage& lens = *clipped->LensImage();
    EXPECT_EQ(PixelAt(lens, 8, 8), 0xFFFEFEFEu) << "a mask byte of 0 over black gives 254, not 255";
    const uint32_t before = PixelAt(lens, 0, 0);  // outside the front: left as it was
    EXPECT_EQ(PixelAt(lens, 15, 15), kDark) << "a mask byte of 255 copies the front";
    // Lens pixel (0, 0) now lies at (-7, -8), still outside the front, so a rebuild must not write
    // it.
    clipped->SetLensPosition({1.0f, 0.0f});
    clipped->OnGameUpdate(0.0f);
    clipped->BuildLensImage();
    EXPECT_EQ(PixelAt(lens, 0, 0), before);

    // Moves of a tenth of a pixel or less do not move the lens.
    clipped->SetLensPosition({1.05f, 0.05f});
    clipped->OnGameUpdate(0.0f);
    EXPECT_FLOAT_EQ(clipped->Lens().x, 1.0f);
    clipped->lensShown = false;
    clipped->SetLensPosition({300.0f, 300.0f});
    EXPECT_FLOAT_EQ(clipped->LensTarget().x, 1.05f) << "with the lens off the target stays";
}

// Fade() runs from 0 for a whole front to 255 for a hidden one. Half of a one-second hide gives
// 255 x 0.5 = 127.5, and IsHiding() holds only until the hide ends.
TEST_F(VisualModeTest, FrontImagesFadeInAndOut)
{
    ClippedImagePtr clipped = LitFront(32, 24);
    EXPECT_TRUE(clipped->IsShown());
    EXPECT_FLOAT_EQ(clipped->Fade(), 0.0f) << "a show of 0 s is whole at the next update";
    clipped->hideTime = 1.0f;
    clipped->SetShown(false);
    Update(0.5f);
    EXPECT_FLOAT_EQ(clipped->Fade(), 127.5f);
    EXPECT_TRUE(clipped->IsHiding());
    Update(0.5f);
    EXPECT_FALSE(clipped->IsShown());
    EXPECT_FALSE(clipped->IsHiding());
}

TEST_F(VisualModeTest, TheLensLightsTheDarkLevelWhereTheLightPoints)
{
    goldentest::PictureFrame frame;
    ASSERT_TRUE(frame.Ready());
    ClippedImagePtr clipped = LitFront(32, 24);
    clipped->SetLensPosition({40.0f, 20.0f});
    const uint32_t scene = 0xFF808080u;
    auto picture = frame.Draw(kFrontW, kFrontH, scene, [&](Fendle::Graphics& g) { Render(*clipped, g, 32, 24); });
    const uint32_t lit = PixelAt(*picture, 40, 20);
    // The hole is 254 rather than 255, so grey 0x80 comes out as 128 x 254 / 255 = 127.5; the
    // tolerance of 1 covers the rounding.
    EXPECT_NEAR(int(Channel(lit, 16)), 0x80, 1) << "the scene shows through the hole";
    EXPECT_NEAR(int(Channel(lit, 0)), 0x80, 1);
    // Pixel (5, 40) is far outside the lens around (40, 20). Red becomes 16 x 128 / 255 = 8 and
    // blue 64 x 128 / 255 = 32.
    const uint32_t dark = PixelAt(*picture, 5, 40);
    EXPECT_LT(Channel(dark, 16), 0x10u) << "elsewhere the darkness multiplies the scene";
    EXPECT_NEAR(int(Channel(dark, 0)), 0x40 * 0x80 / 255, 1);
    // The whole picture is compared too, which covers the mask's soft ring that the two pixels
    // above miss.
    goldentest::ExpectGolden(*picture, "lens_at_light");

    // A lens wholly outside the front draws the front whole.
    clipped->SetLensPosition({400.0f, 400.0f});
    clipped->OnGameUpdate(0.0f);
    auto outside = frame.Draw(kFrontW, kFrontH, scene, [&](Fendle::Graphics& g) { Render(*clipped, g, 32, 24); });
    // The same pixel that was lit before is now as dark as the rest.
    EXPECT_LT(Channel(PixelAt(*outside, 40, 20), 16), 0x10u);
}

// The owner level, recording how the light is switched.
struct Level : OrbModeOwner {
    void SwitchOrb(bool on) override { switches.push_back(on); }
    std::vector<bool> switches;
};

// Reads one element the way a level's file holds it. The folder passed to Load is the one that a
// relative img_front is looked up in. The mode calls the level back on later commands, so the
// level must outlive it.
OrbModePtr ReadOrbMode(const std::string& element, Level& level)
{
    std::istringstream stream(element);
    VFS::LoaderXml ar(stream, tesk::vfs::Path("locations\\bay\\boathouse\\gameobjects.xml"));
    EXPECT_FALSE(ar.HasError());
    OrbModePtr mode(new OrbMode(&level));
    EXPECT_TRUE(ar.enterSection("OrbMode"));
    mode->Load(ar, "boathouse", "locations\\bay\\boathouse\\");
    ar.leaveSection();
    return mode;
}

GameEvent_VisualMode Command(const char* name, int32_t command, int32_t parameter, const char* text = "")
{
    return GameEvent_VisualMode{name, command, parameter, text};
}

// A mode's name is the level's, then the element's own name if it has one, then "Orb"; commands
// are matched by that full name. The flags 8 and 16 switch the light on and off.
TEST_F(VisualModeTest, OrbModesSwitchTheLightShowTheFrontAndKeepTheirState)
{
    Level level;
    OrbModePtr bare = ReadOrbMode("<OrbMode/>", level);
    EXPECT_EQ(bare->GetName(), "boathouse.Orb");
    EXPECT_EQ(bare->GetClipped(), nullptr);
    struct Case {
        int32_t bits;
        std::vector<bool> switches;
    } cases[] = {
        {8, {true}},         // flash light on
        {17, {false}},       // "turn_off" as the action codes it
        {1 | 2, {}},         // "show_linza" alone switches nothing
        {8 | 16, {true}},    // both: on wins
    };
    for (const Case& c : cases) {
        level.switches.clear();
        Ovek::GenerateEvent(Command("boathouse.Orb", GameEvent_VisualMode::kShowFlags, c.bits));
        EXPECT_EQ(level.switches, c.switches) << c.bits;
    }
    level.switches.clear();
    Ovek::GenerateEvent(Command("cottage.Orb", GameEvent_VisualMode::kShowFlags, 8));
    EXPECT_TRUE(level.switches.empty()) << "another mode's command";
    // This mode has no front image, so the command has nothing to move or replace and must simply
    // pass.
    Ovek::GenerateEvent(Command("boathouse.Orb", GameEvent_VisualMode::kChangeImage, 5000, "other"));

    OrbModePtr dark = ReadOrbMode("<OrbMode name=\"lamp\" img_front=\"dark\" blend=\"mul\" img_pos=\"32,24\" "
                                  "front_z=\"oops\" fade_in=\"2\" show_front_image=\"true\"/>",
                                  level);
    ASSERT_NE(dark->GetClipped(), nullptr);
    EXPECT_EQ(dark->GetName(), "boathouse.lamp.Orb");
    EXPECT_FLOAT_EQ(dark->GetClipped()->Depth(), -100.0f) << "an unreadable depth takes its default";
    // The element's fade_in is the time the front takes to hide.
    EXPECT_FLOAT_EQ(dark->GetClipped()->hideTime, 2.0f);
    EXPECT_TRUE(dark->GetClipped()->IsShowing());
    dark->SetLensShown(true);
    // 6 is the flags 2 and 4 together. SaveState's argument is the command number that the record
    // is restored with below: 1 for the flags, 4 for the image.
    EXPECT_EQ(dark->SaveState(1).parameter, 6);
    GameEvent_VisualMode image = dark->SaveState(4);
    // Depths are saved in thousandths: -100.0 becomes -100000, and -2500 is read back as -2.5.
    EXPECT_EQ(image.parameter, -100000);
    EXPECT_EQ(image.text, "dark") << "saved relative to the level's folder";

    Ovek::GenerateEvent(Command("boathouse.lamp.Orb", GameEvent_VisualMode::kChangeImage, -2500));
    EXPECT_FLOAT_EQ(dark->GetClipped()->Depth(), -2.5f);
    // The depth was moved to -2.5 first, so a command that wrongly took -100000 as a depth would
    // show as -100.
    Ovek::GenerateEvent(Command("boathouse.lamp.Orb", GameEvent_VisualMode::kChangeImage,
                                GameEvent_VisualMode::kKeepDepth));
    EXPECT_FLOAT_EQ(dark->GetClipped()->Depth(), -2.5f) << "-100000 keeps the depth";

    OrbModePtr restored = ReadOrbMode("<OrbMode name=\"lamp\" img_front=\"dark\" blend=\"mul\"/>", level);
    // This element asks for no shown front, so the flags must come from the record. The records
    // are handed over directly, not raised as events, because the first mode is still alive under
    // the same name.
    restored->RestoreState(GameEvent_VisualMode{"boathouse.lamp.Orb", 1, 6, ""});
    restored->RestoreState(GameEvent_VisualMode{"boathouse.lamp.Orb", 4, -2500, "dark"});
    EXPECT_EQ(restored->SaveState(1).parameter, 6);
    EXPECT_FLOAT_EQ(restored->GetClipped()->Depth(), -2.5f);
}

// The emitter sits at (512, 768), the middle of the bottom edge of a 1024 x 768 screen, and y
// grows downwards.
TEST_F(VisualModeTest, TheLightAimsItsRayFromTheEmitter)
{
    boost::intrusive_ptr<OrbLight> light(new OrbLight);
    ASSERT_NE(light->RayScale(), nullptr);
    // Straight up from the emitter: the length is 768 - 256 = 512, at which the ray has its
    // natural scale of 1. The ray is placed at the midpoint, (768 + 256) / 2 = 512, and the orb at
    // the target itself.
    light->AimAt({512.0f, 256.0f});
    EXPECT_FLOAT_EQ(light->Length(), 512.0f);
    EXPECT_FLOAT_EQ(light->RayScale()->scale().y, 1.0f);
    EXPECT_FLOAT_EQ(light->RayPos()->position().x, 512.0f);
    EXPECT_FLOAT_EQ(light->RayPos()->position().y, 512.0f);
    EXPECT_FLOAT_EQ(light->OrbPos()->position().y, 256.0f);

    light->AimAt({700.0f, 768.0f});  // at the emitter's own height
    // A ray pointing right has cosine 0 and sine 1, so the turn is counted from straight up.
    EXPECT_NEAR(light->RayTurn()->cosSin().x, 0.0f, 1e-5f);
    EXPECT_NEAR(light->RayTurn()->cosSin().y, 1.0f, 1e-5f) << "turned by 90 degrees";

    struct Buttons : Ovek::Subscriber<GameEvent_Button> {
        Buttons() { Ovek::Generator<GameEvent_Button>::Instance().Subscribe(this, 0); }
        void OnEvent(GameEvent_Button& event) override { said.push_back(event.id.str() + " " + event.state.str()); }
        std::vector<std::string> said;
    } buttons;
    light->SetOn(true);
    // Only a change is announced: the light starts off, so the first call raises turn_on and this
    // repeat raises nothing.
    light->SetOn(true);
    light->SetOn(false);
    EXPECT_EQ(buttons.said, (std::vector<std::string>{"flash_light turn_on", "flash_light turn_off"}));
}

} // namespace
