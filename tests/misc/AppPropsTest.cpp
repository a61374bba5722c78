// Application properties: the properties file and its includes, the command line,
// localisation, the sample game's file, and the developer toggles.
#include "tesk/misc/AppProps.h"
#include "core/LogCapture.h"

#include "tesk/core/Vfs.h"
#include "tesk/misc/KbdBinds.h"

#include "core/AssertHook.h"
#include "core/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A temporary resource folder whose "_datadirs" holds the files a test writes.
class AppPropsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loading properties can change this global flag, so it is saved and cleared here; a test
        // that finds it at 1 knows that its own steps set it.
        mSavedDeveloperMode = tesk::gDeveloperMode;
        tesk::gDeveloperMode = 0;
        // The temporary folder becomes the resource folder, which is how the "_datadirs" that
        // Start mounts comes to be the one that Write fills.
        tesk::vfs::SetResourceFolder(tesk::vfs::Path(mRoot.Path().c_str(), true));
    }
    void TearDown() override
    {
        // The mounts are dropped while the temporary folder still exists, since mRoot is destroyed
        // only later, with the fixture.
        tesk::vfs::Shutdown();
        tesk::gDeveloperMode = mSavedDeveloperMode;
        // The overlay state is global too; without this, a mode or a box position set by one test
        // would be the starting point of the next.
        tesk::DebugOverlay() = tesk::DebugOverlayState();
    }

    // The name may contain folders, which are created as needed. An existing file is overwritten,
    // which lets a test replace a damaged file or write a new version for each case.
    void Write(const std::string& name, const std::string& text)
    {
        const fs::path path = fs::path(mRoot.Path()) / "_datadirs" / name;
        fs::create_directories(path.parent_path());
        WriteWholeFile(path.string(), text);
    }
    // Mounts what was written and starts the properties with the given arguments.
    void Start(std::vector<const char*> args = {})
    {
        tesk::vfs::Init();
        tesk::vfs::MountDataDirs("_datadirs");
        // Argument 0 is the program name, so it is put in front here and the callers list only
        // their switches.
        args.insert(args.begin(), "game");
        mProps.Init(static_cast<int>(args.size()), args.data());
    }
    // A file that cannot be opened gives the text "<missing>", so that a case table can expect
    // absence in the same way as content.
    static std::string Contents(const char* name)
    {
        auto in = tesk::vfs::Open(name, 20);
        return in ? std::string(std::istreambuf_iterator<char>(*in), std::istreambuf_iterator<char>()) : "<missing>";
    }

    TempFolder mRoot;
    // A KbdBinds registers itself as the current instance when it is constructed. It must
    // therefore exist before Init reads any "Bindings" element, because the properties are never
    // handed a pointer to it.
    tesk::KbdBinds mBindings;
    tesk::AppProps mProps;
    unsigned char mSavedDeveloperMode = 0;
};

TEST_F(AppPropsTest, BangFileWinsAndTheCommandLineAddsItsSwitches)
{
    Write("properties/!properties.xml",
          "<App.Properties><Props><From text=\"bang\"/></Props><Localize id=\"en\"/></App.Properties>");
    Write("properties/properties.xml", "<App.Properties><Props><Plain int=\"1\"/></Props></App.Properties>");
    // Switches are matched in any letter case. The two plain ones turn into the properties
    // "NoSoundNeeded" and "NoMouseNeeded", which are read back below like values from the file.
    Start({"-NOSOUND", "-nomouse", "-L10N:de", "-l10n:it"});
    EXPECT_EQ(mProps.GetString("From", ""), "bang");
    // The bang file replaces the plain one instead of being merged with it, so a value that only
    // the plain file holds is absent.
    EXPECT_EQ(mProps.Find("Plain"), nullptr);
    EXPECT_TRUE(mProps.GetBool("NoSoundNeeded", false));
    EXPECT_TRUE(mProps.GetBool("NoMouseNeeded", false));
    EXPECT_FALSE(tesk::IsMouseAllowed());
    // The first "-l10n:" wins over the file's "id".
    EXPECT_EQ(mProps.GetString("Localize", ""), "de");
    EXPECT_EQ(tesk::AppProps::Instance(), &mProps);
}

TEST_F(AppPropsTest, PlainFileWhenThereIsNoBangFile)
{
    Write("properties/properties.xml", "<App.Properties><Props><Plain int=\"1\"/></Props></App.Properties>");
    Start();
    EXPECT_EQ(mProps.GetInt("Plain", 0), 1);
    // Without the switch the property does not exist at all, which is different from being stored
    // as false.
    EXPECT_EQ(mProps.Find("NoSoundNeeded"), nullptr);
    EXPECT_TRUE(tesk::IsMouseAllowed());
}

// A missing or damaged properties file is a content error that start-up reports; a
// damaged "!properties.xml" gives way to the plain file.
TEST_F(AppPropsTest, MissingOrDamagedPropertiesAreReportedToTheCaller)
{
    CapturedBoxes boxes(tesk::kIdAbort);
    LogCapture log;
    tesk::vfs::Init();
    const char* args[] = {"game"};
    // Nothing is mounted yet, so there is no properties file to find and Init returns false.
    EXPECT_FALSE(mProps.Init(1, args));
    Write("properties/properties.xml", "\x89PNG junk where the properties were");
    tesk::vfs::MountDataDirs("_datadirs");
    EXPECT_FALSE(mProps.Init(1, args));
    EXPECT_NE(log.Text().find("Content error: properties/properties.xml is missing or damaged"), std::string::npos);
    // The elements are never closed, so this file does not load as XML. The good plain file
    // written next is then the one that supplies "Plain".
    Write("properties/!properties.xml", "<App.Properties><Props>");
    Write("properties/properties.xml", "<App.Properties><Props><Plain int=\"1\"/></Props></App.Properties>");
    Start();
    EXPECT_EQ(mProps.GetInt("Plain", 0), 1);
    // Failures are told by the return value and the log; even the damaged files raise no message
    // box.
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(AppPropsTest, IncludedValuesComeFirstAndAreOverriddenByTheElement)
{
    // For one element the included file is read first and the element's own children second, so
    // "Speed" goes from 1 to 2. Elements are taken in file order, so the last one changes "Late"
    // from "nested" to "file".
    Write("properties/properties.xml",
          "<App.Properties>"
          "  <Props path=\"more/values.xml\"><Speed int=\"2\"/></Props>"
          "  <Props path=\"more/nested.xml\"/>"
          "  <Props><Late text=\"file\"/></Props>"
          "</App.Properties>");
    Write("properties/more/values.xml", "<Props><Speed int=\"1\"/><OnlyIncluded text=\"inc\"/></Props>");
    // Paths inside an included file are relative to that file's folder.
    Write("properties/more/nested.xml",
          "<App.Properties><Props path=\"deeper.xml\"><Late text=\"nested\"/></Props></App.Properties>");
    // "nested.xml" lies in "properties/more" and asks for "deeper.xml", which is therefore looked
    // up as "properties/more/deeper.xml" and not beside the first file.
    Write("properties/more/deeper.xml", "<Props><Deep int=\"5\"/></Props>");
    Start();
    EXPECT_EQ(mProps.GetInt("Speed", 0), 2);
    EXPECT_EQ(mProps.GetString("OnlyIncluded", ""), "inc");
    EXPECT_EQ(mProps.GetInt("Deep", 0), 5);
    EXPECT_EQ(mProps.GetString("Late", ""), "file");
}

TEST_F(AppPropsTest, IncludeCyclesAreRefused)
{
    // There are two kinds of cycle here: the file names itself, once with another letter case and
    // a leading "./", and "a.xml" and "b.xml" name each other. A check that compared the raw texts
    // would miss the "./PROPERTIES.XML" form.
    Write("properties/properties.xml",
          "<App.Properties><Props path=\"a.xml\"><Top int=\"1\"/></Props>"
          "<Props path=\"properties.xml\"/><Props path=\"./PROPERTIES.XML\"/></App.Properties>");
    Write("properties/a.xml", "<App.Properties><Props path=\"b.xml\"><A int=\"1\"/></Props></App.Properties>");
    Write("properties/b.xml",
          "<App.Properties><Props path=\"a.xml\"><B int=\"1\"/></Props>"
          "<Props path=\"properties.xml\" mustbe=\"\"/></App.Properties>");
    CapturedBoxes boxes(tesk::kIdRetry);
    Start();
    // Each of the three files still contributes its own value of 1, so refusing an include does
    // not discard the file that asked for it.
    EXPECT_EQ(mProps.GetInt("Top", 0) + mProps.GetInt("A", 0) + mProps.GetInt("B", 0), 3);
    // A refused cycle is a content error in the log, not a missing file.
    EXPECT_TRUE(boxes.Boxes().empty());
}

// An include that names nothing is skipped, and told as a name that names nothing, whether or
// not it is marked "mustbe", at the line of its element; no box stops the start.
TEST_F(AppPropsTest, MissingIncludesAreSkippedAndTold)
{
    Write("properties/properties.xml",
          "<App.Properties><Props path=\"absent.xml\"><Kept int=\"1\"/></Props>\n"
          "<Props path=\"../escape.xml\"/>\n"
          "<Bindings path=\"gone.xml\" mustbe=\"\"/></App.Properties>");
    CapturedBoxes boxes(tesk::kIdAbort);
    LogCapture log;
    Start();
    // The element's own children are still read when its include is not found.
    EXPECT_EQ(mProps.GetInt("Kept", 0), 1);
    EXPECT_TRUE(boxes.Boxes().empty());
    for (const char* told : {"properties/properties.xml, line 1: properties include \"absent.xml\" names nothing beside it;",
                             "properties/properties.xml, line 2: properties include \"../escape.xml\" names nothing",
                             "properties/properties.xml, line 3: properties include \"gone.xml\" names nothing beside it "
                             "(marked \"mustbe\")"})
        EXPECT_NE(log.Text().find(std::string("Content error: ") + told), std::string::npos) << log.Text();
}

TEST_F(AppPropsTest, BindingsFromTheFileAndItsIncludes)
{
    // F1 comes from the element itself, F2 and the sequence "ab" from "keys.xml". The root of
    // "notbindings.xml" is "Props", so its F3 is not taken, which leaves two keys and one
    // sequence.
    Write("properties/properties.xml",
          "<App.Properties><Bindings path=\"keys.xml\"><Bind key=\"F1\" cmd=\"cm:a\"/></Bindings>"
          "<Bindings path=\"notbindings.xml\"/></App.Properties>");
    Write("properties/keys.xml", "<Bindings><Bind key=\"F2\" cmd=\"cm:b\"/><Bind seq=\"ab\" cmd=\"cm:c\"/></Bindings>");
    Write("properties/notbindings.xml", "<Props><Bind key=\"F3\" cmd=\"cm:d\"/></Props>");
    Start();
    EXPECT_EQ(mBindings.KeyBindingCount(), 2u);
    EXPECT_EQ(mBindings.SequenceBindingCount(), 1u);
}

TEST_F(AppPropsTest, DeveloperModeAndOverlayModeFollowTheFile)
{
    Write("properties/properties.xml",
          "<App.Properties><Props><DeveloperMode bool=\"\"/><DrawFpsMode int=\"2\"/></Props></App.Properties>");
    Start();
    EXPECT_EQ(tesk::gDeveloperMode, 1);
    EXPECT_EQ(tesk::DebugOverlay().mode, 2);
}

TEST_F(AppPropsTest, LocalisedFoldersAreLaidOverTheContent)
{
    struct Case {
        const char* localize;  // the file's "id", or null for no "Localize" element
        const char* argument;  // a "-l10n:" switch, or null
        const char* text;      // what "strings/a.txt" then holds
        const char* voice;     // and "sounds/v.txt"
    };
    // The list for "de" names several folders, separated by commas: the string comes from "de" and
    // the sound from "de_voice", while the entry "../../up" does not hinder the others. In the
    // second row the switch beats the file's "en". "auto" ends with the plain content here.
    const Case cases[] = {
        {"de", nullptr, "de", "voice"},
        {"en", "-l10n:de", "de", "voice"},
        {"xx", nullptr, "en", "<missing>"},  // no list for xx: the English list
        {"auto", nullptr, "base", "<missing>"},
        {nullptr, "-l10n:de", "base", "<missing>"},  // the switch alone mounts nothing
    };
    for (const Case& c : cases) {
        std::string file = "<App.Properties><Props><Localized.de texts=\"de, de_voice, ../../up\"/>"
                           "<Localized.en texts=\"en\"/></Props>";
        if (c.localize != nullptr)
            file += std::string("<Localize id=\"") + c.localize + "\"/>";
        Write("properties/properties.xml", file + "</App.Properties>");
        Write("strings/a.txt", "base");
        Write("localized/de/strings/a.txt", "de");
        Write("localized/en/strings/a.txt", "en");
        Write("localized/de_voice/sounds/v.txt", "voice");
        // Properties outlive a call of Init, so they are cleared; otherwise the "Localize" value
        // of an earlier row could decide the last row, whose file has none.
        mProps.Clear();
        Start(c.argument != nullptr ? std::vector<const char*>{c.argument} : std::vector<const char*>{});
        EXPECT_EQ(Contents("strings/a.txt"), c.text) << c.localize;
        EXPECT_EQ(Contents("sounds/v.txt"), c.voice) << c.localize;
        // This removes the folders laid over the content, so that a row expecting "base" does not
        // see those of the row before. TearDown calls Shutdown once more after the last row, so
        // two calls in a row must be allowed.
        tesk::vfs::Shutdown();
    }
}

TEST_F(AppPropsTest, TheSampleGamesPropertiesLoad)
{
    const fs::path content = (fs::path(TESK_TEST_DATA_DIR) / "../../../content/base").lexically_normal();
    // Only these files are copied. If the sample's properties come to depend on another include,
    // it must be added here for its values to be found.
    for (const char* name : {"properties/properties.xml", "properties/build.xml", "localized/fr/strings/common.xml"})
        Write(name, ReadWholeFile((content / name).string()));
    Start({"-l10n:fr"});
    EXPECT_EQ(mProps.GetString("AppTitle", ""), "GullrockLight");
    EXPECT_EQ(mProps.GetString("ContentSource", ""), "base package");
    EXPECT_EQ(mProps.GetInt("Render.MaxFPS", 0), 60);
    EXPECT_FLOAT_EQ(mProps.GetFloat("DragOffset", 0), 5.0f);
    EXPECT_EQ(mProps.GetPoint("GUI_TooltipPos", {}), Fendle::TPoint<int>(16, 24));
    EXPECT_EQ(tesk::GetAppPropColor("GUI_TooltipColor", {}), Ovek::Color(250, 240, 210, 255));
    // A colour that is not in the properties gives back the caller's default.
    EXPECT_EQ(tesk::GetAppPropColor("Absent", Ovek::kOpaqueWhite), Ovek::kOpaqueWhite);
    EXPECT_EQ(tesk::gDeveloperMode, 0);
    EXPECT_EQ(mBindings.KeyBindingCount(), 4u);
    // No plain "strings/common.xml" was written, so this text can only come from the French folder
    // laid over the content.
    EXPECT_NE(Contents("strings/common.xml").find("Le Phare de Gullrock"), std::string::npos);
}

TEST_F(AppPropsTest, DeveloperToggles)
{
    tesk::ToggleDeveloperMode();
    tesk::ToggleDeveloperMode();
    EXPECT_EQ(tesk::gDeveloperMode, 0);
    // Two toggles bring the flag back to 0, but the overlay mode does not go back with it and
    // stays at 1.
    EXPECT_EQ(tesk::DebugOverlay().mode, 1);
    tesk::CycleDrawFpsMode();
    tesk::CycleDrawFpsMode();
    // Two steps from mode 1 end at 0, so the cycle wraps round.
    EXPECT_EQ(tesk::DebugOverlay().mode, 0);

    tesk::DebugOverlay().box = Fendle::TRect<int>(4, 4, 200, 100);
    // The numbers are x, y, width and height. They fit a screen of 1024 by 768 with a margin of 4:
    // 820 + 200 + 4 is 1024, and 664 + 100 + 4 is 768. Each move starts from the corner before, so
    // the order of the rows matters, and the fourth move returns to the start.
    const Fendle::TRect<int> corners[] = {
        {4, 664, 200, 100}, {820, 4, 200, 100}, {820, 664, 200, 100}, {4, 4, 200, 100}};
    for (const Fendle::TRect<int>& corner : corners) {
        tesk::MoveDebugOverlay();
        EXPECT_EQ(tesk::DebugOverlay().box, corner);
    }
}

} // namespace
