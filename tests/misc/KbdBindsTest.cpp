// Key bindings: key texts and names, dispatch through the command channel, priorities,
// developer bindings, replacement and removal, typed sequences, the "Bindings" reader.
#include "tesk/misc/KbdBinds.h"

#include "tesk/core/AppCommand.h"
#include "tesk/core/Debug.h"
#include "tesk/core/GameCPU.h"
#include "tesk/core/Generator.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/thread/MsTimer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(KeyText, WordsModifiersAndNames)
{
    // A key text is packed into one number, with the key code from bit 16 up and the modifier bits
    // from bit 8 up. F5 is key 116, so alone it gives 116 << 16, or 7602176.
    constexpr uint32_t kShift = tesk::kKeyShift << 8, kCtrl = tesk::kKeyCtrl << 8;
    constexpr uint32_t kAlt = tesk::kKeyAlt << 8, kMeta = tesk::kKeyMeta << 8, kUp = tesk::kKeyUp << 8;
    struct Case {
        const char* text;
        uint32_t code;
    };
    // Modifier words count only in upper case, while key names match in any case. CONTROL stands
    // for CTRL, MENU and OPT for ALT, SHFT for SHIFT and CMD for META. Modifiers without a key
    // give 0, the same result as an unknown name.
    const Case cases[] = {
        {"F5", 116u << 16},
        {"f5", 116u << 16},
        {"CTRL SHIFT F5", 116u << 16 | kCtrl | kShift},
        {"  ALT\tENTER ", 13u << 16 | kAlt},
        {"CONTROL MENU OPT SHFT META CMD A", 65u << 16 | kCtrl | kAlt | kShift | kMeta},
        {"UP F1", 112u << 16 | kUp},
        {"up", 38u << 16},        // lower case: the Up arrow, not a release
        {"shift", 16u << 16},     // the Shift key itself
        {"~", 192u << 16},
        {"ESC", 27u << 16},
        {"BACKSPACE", 8u << 16},
        {"RET TAB", 9u << 16},    // the last key wins
        {"[", 219u << 16},
        {"numpad7", 103u << 16},
        {"F24", 135u << 16},
        {"NONCONVERT", 29u << 16},
        {"ALT MODECHANGE", 31u << 16 | kAlt},
        {"CTRLSHIFTSHIFTX", 88u << 16},  // words of at most 14: "CTRLSHIFTSHIFT" (no key) and "X"
        {"CTRL", 0},
        {"", 0},
        {"NOSUCHKEY", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tesk::ParseKeyText(c.text), c.code) << c.text;
}

TEST(KeyText, KeyNames)
{
    struct Case {
        const char* name;
        uint32_t code;
    };
    // These are single names without modifiers. "~" gives 0 here although ParseKeyText accepts it,
    // so the parser must treat that sign apart from the names. Numbers past the end of a range, as
    // in F25 and NUMPAD10, give 0 as well.
    const Case cases[] = {
        {"0", 48},         {"z", 90},        {"\\", 220},      {"`", 224},       {"~", 0},
        {"HANGEUL", 21},   {"kanji", 25},    {"NONCONVERT", 29}, {"snapshot", 44}, {"APPS", 93},
        {"DIVIDE", 111},   {"SCROLL", 145},  {"F1", 112},       {"F25", 0},      {"NUMPAD10", 0},
        {"ABCDEFGHIJKLMNO", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tesk::KeyNameToCode(c.name), c.code) << c.name;
}

// Records every command raised on the bus.
class CommandRecorder : public Ovek::Subscriber<tesk::AppCommand> {
public:
    CommandRecorder() { Ovek::Generator<tesk::AppCommand>::Instance().Subscribe(this, 0); }
    void OnEvent(tesk::AppCommand& command) override
    {
        // The argument is added in brackets only when there is one, so "cm:reload" with "all" is
        // recorded as "cm:reload(all)".
        heard.push_back(command.command.str() + (command.argument.empty() ? "" : "(" + command.argument.str() + ")"));
    }
    std::vector<std::string> heard;
};

// Keys go straight to OnKey and the time between them comes from a virtual clock, so the limits on
// gaps can be tested to the millisecond without waiting.
class KbdBindsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSavedDeveloperMode = tesk::gDeveloperMode;
        tesk::gDeveloperMode = 0;
        tesk::MsTimer::UseVirtualClock(1000);
    }
    void TearDown() override
    {
        // The clock and the developer flag are shared by the whole program and must be put back
        // for the tests that follow.
        tesk::MsTimer::UseRealClock();
        tesk::gDeveloperMode = mSavedDeveloperMode;
    }

    // The bindings reach mBinds through the registered instance. Calls add to what is already
    // bound, so a test can change earlier bindings with a second Load. A failed ASSERT_TRUE leaves
    // only this helper, not the test that called it.
    void Load(const std::string& bindings)
    {
        std::istringstream stream(bindings);
        VFS::LoaderXml archive(stream, tesk::vfs::Path("keys.xml"));
        ASSERT_TRUE(archive.enterSection("Bindings"));
        tesk::LoadKeyBindings(archive);
        archive.leaveSection();
    }
    // The clock moves before the key is sent, so afterMs is the gap since the previous key. The
    // record is cleared each time, so the result holds only the commands of this key.
    std::vector<std::string> Press(uint32_t key, uint32_t modifiers = 0, uint32_t afterMs = 100)
    {
        tesk::MsTimer::AdvanceVirtualClock(afterMs);
        mRecorder.heard.clear();
        mBinds.OnKey(key, modifiers);
        return mRecorder.heard;
    }
    // The characters are used directly as key codes, so letters must be in upper case. Commands
    // fired on the way are not returned, which is why the tests send the last key with Press.
    void Type(const char* keys, uint32_t gapMs = 100)
    {
        for (const char* k = keys; *k != '\0'; ++k)
            Press(static_cast<uint32_t>(*k), 0, gapMs);
    }

    using Heard = std::vector<std::string>;
    tesk::KbdBinds mBinds;
    CommandRecorder mRecorder;
    unsigned char mSavedDeveloperMode = 0;
};

TEST_F(KbdBindsTest, KeysFireTheirCommandsWithExactModifiers)
{
    Load("<Bindings><Bind key=\"CTRL SHIFT F5\" cmd=\"cm:reload\" param=\"all\"/>"
         "<Bind key=\"F5\" cmd=\"cm:plain\"/><Bind key=\"F6\"/><Bind cmd=\"cm:nokey\"/></Bindings>");
    EXPECT_EQ(Press(116, tesk::kKeyCtrl | tesk::kKeyShift), Heard({"cm:reload(all)"}));
    EXPECT_EQ(Press(116), Heard({"cm:plain"}));
    EXPECT_EQ(Press(116, tesk::kKeyCtrl), Heard());
    EXPECT_EQ(Press(116, tesk::kKeyCtrl | tesk::kKeyShift | tesk::kKeyAlt), Heard());
    // Of the four elements only two count: the one for F6 has no command and the last one has no
    // key.
    EXPECT_EQ(mBinds.KeyBindingCount(), 2u);
}

TEST_F(KbdBindsTest, HigherPrioritiesFireFirstAndExtremesKeepBindingOrder)
{
    // The priorities 100 and 2000000000 fire in the order of binding, as do -100 and -2147483648,
    // so values beyond those limits rank no further than the limits. The binding without a
    // priority ranks below 10.
    Load("<Bindings><Bind key=\"F1\" cmd=\"cm:low\" id=\"l\"/><Bind key=\"F1\" cmd=\"cm:high\" id=\"h\" priority=\"10\"/>"
         "<Bind key=\"F2\" cmd=\"cm:a\" id=\"a\" priority=\"100\"/><Bind key=\"F2\" cmd=\"cm:b\" id=\"b\" priority=\"2000000000\"/>"
         "<Bind key=\"F3\" cmd=\"cm:c\" id=\"c\" priority=\"-100\"/><Bind key=\"F3\" cmd=\"cm:d\" id=\"d\" priority=\"-2147483648\"/>"
         "</Bindings>");
    EXPECT_EQ(Press(112), Heard({"cm:high", "cm:low"}));
    EXPECT_EQ(Press(113), Heard({"cm:a", "cm:b"}));
    EXPECT_EQ(Press(114), Heard({"cm:c", "cm:d"}));
}

TEST_F(KbdBindsTest, DeveloperBindingsFireOnlyInDeveloperMode)
{
    Load("<Bindings devmode=\"\" cat=\"0\"><Bind key=\"F2\" cmd=\"cm:dev\"/></Bindings>");
    Load("<Bindings cat=\"3\"><Bind key=\"F3\" cmd=\"cm:never\"/></Bindings>");
    EXPECT_EQ(Press(113), Heard());
    // The flag is looked at when the key arrives and not when the binding is loaded, so the same
    // binding starts to fire without a new Load.
    tesk::gDeveloperMode = 1;
    EXPECT_EQ(Press(113), Heard({"cm:dev"}));
    // Categories 1 to 30 are never active.
    EXPECT_EQ(Press(114), Heard());
}

TEST_F(KbdBindsTest, SameIdReplacesOtherIdsAddAndNoCommandRemoves)
{
    // The second "x" takes the place of the first, so it still fires before "y". The later F4
    // without a command removes both ids, but leaves SHIFT F4, which is a different key code.
    Load("<Bindings><Bind key=\"F4\" cmd=\"cm:first\" id=\"x\"/><Bind key=\"F4\" cmd=\"cm:second\" id=\"x\"/>"
         "<Bind key=\"F4\" cmd=\"cm:other\" id=\"y\"/><Bind key=\"SHIFT F4\" cmd=\"cm:shifted\"/></Bindings>");
    EXPECT_EQ(Press(115), Heard({"cm:second", "cm:other"}));
    Load("<Bindings><Bind key=\"F4\"/></Bindings>");
    EXPECT_EQ(Press(115), Heard());
    EXPECT_EQ(Press(115, tesk::kKeyShift), Heard({"cm:shifted"}));
}

TEST_F(KbdBindsTest, TypedSequences)
{
    // The category does not hold sequences back: these fire in category 5, where a key binding
    // would stay silent. The letter case of "seq" does not matter either, as "gold" is matched by
    // the codes of "GOLD".
    Load("<Bindings cat=\"5\"><Bind seq=\"gold\" cmd=\"cm:gold\"/><Bind seq=\"ABCDEFGH\" cmd=\"cm:eight\"/></Bindings>");
    Type("GOL");
    EXPECT_EQ(Press('D'), Heard({"cm:gold"}));
    // A gap over 800 ms starts a new sequence; the held text must be the whole sequence.
    Type("GO");
    // At 801 ms the "GO" is dropped and "L" begins a new text, so the next key makes "LD". A gap
    // of exactly 800 ms, as used below, still continues the sequence.
    EXPECT_EQ(Press('L', 0, 801), Heard());
    EXPECT_EQ(Press('D'), Heard());
    Press('G', 0, 900);
    Type("OL", 800);
    EXPECT_EQ(Press('D', 0, 800), Heard({"cm:gold"}));
    // Nine letters: the first is pushed out.
    Type("XABCDEFG", 10);
    // Eight letters are held. "XABCDEFG" fills them, and "H" pushes out the "X", which leaves
    // exactly "ABCDEFGH".
    EXPECT_EQ(Press('H', 0, 10), Heard({"cm:eight"}));
    // A binding without a command removes the sequence.
    Load("<Bindings><Bind seq=\"gold\"/></Bindings>");
    Press('G', 0, 900);
    Type("OL");
    EXPECT_EQ(Press('D'), Heard());
    EXPECT_EQ(mBinds.SequenceBindingCount(), 1u);
}

TEST_F(KbdBindsTest, CommandsReachTheCommandProcessor)
{
    Ovek::GameCPU cpu;
    std::vector<std::string> calls;
    // The handler gets the text that follows the bound name. Here nothing follows it, so "full" is
    // recorded without an addition.
    cpu.Bind("cm:app.fullscreen", [&calls](const char* rest) { calls.push_back(std::string("full") + rest); });
    Load("<Bindings><Bind key=\"ALT ENTER\" cmd=\"cm:app.fullscreen\"/></Bindings>");
    Press(13, tesk::kKeyAlt);
    EXPECT_EQ(calls, std::vector<std::string>({"full"}));
}

TEST(KbdBindsRegistry, OneInstanceFromConstructionToDestruction)
{
    // This holds only if no KbdBinds is alive from another test; the fixtures destroy theirs at
    // the end of each test.
    EXPECT_EQ(tesk::GetKbdBinds(), nullptr);
    {
        tesk::KbdBinds binds;
        EXPECT_EQ(tesk::GetKbdBinds(), &binds);
    }
    EXPECT_EQ(tesk::GetKbdBinds(), nullptr);
}

} // namespace
