// Tests of key-framed animations: reading key lists, fitting key times to the range, and the
// value of every kind of key between and beyond its keys.
#include "AnimaTestSupport.h"

#include "tesk/_ovek/AnimaContainer.h"
#include "tesk/_ovek/AnimaFactory.h"
#include "tesk/_ovek/AnimaKeyFramed.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSectionScope.h"

#include <cmath>
#include <sstream>
#include <string>

using namespace Ovek;
using AnimaPtr = boost::intrusive_ptr<AbstractAnima>;

namespace {

// The attribute strings are pasted straight after the element names, so each must be empty or
// begin with a space.
std::string AnimaXml(const std::string& type, const std::string& range, const std::string& keys,
                     const std::string& keyFramesAttrs = "", const std::string& keysAttrs = "")
{
    return "<Anima><Anima.Control/><TypeId>" + type + "</TypeId><Clamp>Const , Const</Clamp><Range>" +
           range + "</Range><KeyFrames" + keyFramesAttrs + "><Keys" + keysAttrs + ">" + keys +
           "</Keys></KeyFrames></Anima>";
}

// Reads one "Anima" element; the animation moves to control when it loads.
bool ReadOne(const std::string& xml, AnimaPtr& out, AnimaControl* control)
{
    std::istringstream stream(xml);
    VFS::LoaderXml ar(stream, tesk::vfs::Path("anims\\a.xml"));
    VFS::SectionScope scope(ar, "Anima");
    return ReadAnima(ar, out, control);
}

// Asks the animation directly, without clock or animator. T must be the animation's own value
// type, since the call is untyped; start shows through when nothing is written.
template <class T>
T ValueAt(AbstractAnima& animation, AnimaControl& control, float time, T start = T())
{
    control.setTime(time, false);
    T value = start;
    animation.getValueUntyped(&value);
    return value;
}

struct Keyed : ::testing::Test
{
    // Mode None lets the times a test sets reach the animation unclamped, so values before the
    // first key and after the last can be asked for.
    boost::intrusive_ptr<AnimaControl> control{new AnimaControl(0, 100, AnimaClamp_None, AnimaClamp_None)};

    AnimaPtr Load(const std::string& xml)
    {
        AnimaPtr animation;
        // EXPECT is used because gtest's ASSERT macros work only in functions that return void.
        EXPECT_TRUE(ReadOne(xml, animation, control.get())) << xml;
        return animation;
    }
};

TEST_F(Keyed, FloatValuesLinearAndSmooth)
{
    struct Case
    {
        const char* qube;
        float time;
        float value;
    };
    // Keys 0 and 1 are stretched over the range 0 to 2, so time 0.5 is u = 0.25 of the way: 2.5
    // when linear. The qube attribute, even empty, eases by 3u^2 - 2u^3, which is 0.15625 and
    // gives 1.5625.
    const Case cases[] = {
        {"", 1, 5},       {" qube=\"\"", 1, 5},        {"", 0.5f, 2.5f}, {" qube=\"\"", 0.5f, 1.5625f},
        {"", 0, 0},       {"", 2, 10},                 {"", 3, 10},      {"", -1, 0},
        {"", 1.5f, 7.5f}, {" qube=\"1\"", 1.5f, 8.4375f},
    };
    for (const Case& c : cases) {
        AnimaPtr a = Load(AnimaXml("Float.KeyFramed", "0 , 2", "(0, 0) (1, 10)", c.qube));
        EXPECT_FLOAT_EQ(ValueAt<float>(*a, *control, c.time), c.value) << c.qube << " at " << c.time;
    }
}

TEST_F(Keyed, KeyTimesAreFittedToTheRange)
{
    struct Case
    {
        const char* range;
        const char* keys;
        std::vector<float> times;
    };
    // The first key goes to the start of the range, the last to its end, and those between keep
    // their proportions: keys 0, 1, 4 over 0 to 8 become 0, 2, 8.
    const Case cases[] = {
        {"0 , 8", "(0, 0) (1, 1) (4, 2)", {0, 2, 8}},
        {"0 , 2", "(0, 0) (1, 10)", {0, 2}},
        {"1 , 3", "(1, 0) (2, 5) (3, 6)", {1, 2, 3}},
        {"-4 , 0", "(0, 0) (1, 1) (2, 2)", {-4, -2, 0}},
        // No length in the range or in the keys: the limit of the linear map.
        {"5 , 5", "(0, 0) (1, 1) (2, 2)", {5, 5, 5}},
        {"0 , 4", "(2, 0) (2, 1) (2, 2)", {0, 0, 4}},
    };
    for (const Case& c : cases) {
        AnimaPtr a = Load(AnimaXml("Float.KeyFramed", c.range, c.keys));
        auto& keyed = dynamic_cast<AnimaKeyFramed<float>&>(*a);
        // A wrong count ends the test here, since the loop below indexes by the expected one.
        ASSERT_EQ(keyed.keyCount(), int(c.times.size())) << c.keys;
        for (size_t i = 0; i < c.times.size(); ++i)
            EXPECT_FLOAT_EQ(keyed.times()[i], c.times[i]) << c.range << " key " << i;
    }
}

// The cached segment follows the time forwards and backwards.
TEST_F(Keyed, SegmentSearchBothWays)
{
    AnimaPtr a = Load(AnimaXml("Float.KeyFramed", "0 , 4", "(0, 0) (1, 10) (2, 30) (3, 0) (4, 100)"));
    // One animation serves all these times in turn, so a lookup starts from the segment the one
    // before it left. The order jumps over several segments both ways; 2.5 lies halfway from 30 to
    // 0 and gives 15.
    const float times[] = {3.5f, 0.5f, 2.5f, 1.5f, 4, 0, 3.25f};
    const float values[] = {50, 5, 15, 20, 100, 0, 25};
    for (size_t i = 0; i < std::size(times); ++i)
        EXPECT_FLOAT_EQ(ValueAt<float>(*a, *control, times[i]), values[i]) << "at " << times[i];
}

// Two keys at one time make a jump, not a division by zero.
TEST_F(Keyed, KeysAtOneTimeJump)
{
    // At the shared time the later key wins, so time 1 gives 20, and 10 is only approached from
    // before. The same holds when the pair ends the list, as in the second animation.
    AnimaPtr a = Load(AnimaXml("Float.KeyFramed", "0 , 2", "(0, 0) (1, 10) (1, 20) (2, 30)"));
    const float times[] = {0.5f, 1, 1.5f, 2};
    const float values[] = {5, 20, 25, 30};
    for (size_t i = 0; i < std::size(times); ++i) {
        const float v = ValueAt<float>(*a, *control, times[i]);
        EXPECT_FALSE(std::isnan(v));
        EXPECT_FLOAT_EQ(v, values[i]) << "at " << times[i];
    }
    AnimaPtr last = Load(AnimaXml("Float.KeyFramed", "0 , 1", "(0, 0) (1, 10) (1, 20)"));
    EXPECT_FLOAT_EQ(ValueAt<float>(*last, *control, 1), 20);
}

TEST_F(Keyed, VectorColourFrameAndPlayKeys)
{
    AnimaPtr v2 = Load(AnimaXml("Vec2.KeyFramed", "0 , 1", "(0, 0 10) (1, 4 20)"));
    EXPECT_EQ(ValueAt<TVector2<float>>(*v2, *control, 0.25f), TVector2<float>(1, 12.5f));
    AnimaPtr v3 = Load(AnimaXml("Vec3.KeyFramed", "0 , 1", "(0, 0, 10, 5) (1, 4, 20, 7)"));
    EXPECT_EQ(ValueAt<Vector3>(*v3, *control, 0.5f), Vector3(2, 15, 6));
    AnimaPtr rgba = Load(AnimaXml("RGBA.KeyFramed", "0 , 1", "(0, 0 0 0 255) (1, 255 100 10 0)"));
    // Channels are rounded to the nearest whole number: halfway between 0 and 255 is 127.5, which
    // becomes 128.
    EXPECT_EQ(ValueAt<Color>(*rgba, *control, 0.5f), Color(128, 50, 5, 128));
    AnimaPtr frames = Load(AnimaXml("IntIntFloat.KeyFramed", "0 , 1", "(0, 2) (1, 5)"));
    const FrameToFrame f = ValueAt<FrameToFrame>(*frames, *control, 0.25f);
    // Frames are not blended: the value names both neighbouring frames and how far the time lies
    // between them.
    EXPECT_EQ(f, FrameToFrame(2, 5, 0.25f));

    // A step function: at and after the last key the second-to-last key holds.
    AnimaPtr play = Load(AnimaXml("AnimaPlayable.KeyFramed", "0 , 1", "(0, play) (0.5, stop) (1, play)"));
    const std::pair<float, PlayableActionId> steps[] = {
        {0, PlayableAction_Play}, {0.4f, PlayableAction_Play}, {0.5f, PlayableAction_Stop},
        {0.9f, PlayableAction_Stop}, {1, PlayableAction_Stop}, {2, PlayableAction_Stop}};
    for (auto [time, id] : steps)
        EXPECT_EQ(ValueAt<PlayableActionId>(*play, *control, time), id) << "at " << time;
    // With two keys the first one holds even at the end, so the last key's value has to be read
    // from values(). There the unknown word "halt" has become Stop.
    AnimaPtr two = Load(AnimaXml("AnimaPlayable.KeyFramed", "0 , 1", "(0, PLAY) (1, halt)"));
    EXPECT_EQ(ValueAt<PlayableActionId>(*two, *control, 1), PlayableAction_Play);
    EXPECT_EQ(dynamic_cast<AnimaKeyFramed<PlayableActionId>&>(*two).values()[1], PlayableAction_Stop);
}

TEST_F(Keyed, OneKeyAndNoKeys)
{
    // A lone key has no partner to go to, so the second frame and the fraction are 0.
    AnimaPtr one = Load(AnimaXml("IntIntFloat.KeyFramed", "0 , 1", "(0.3, 7)"));
    EXPECT_EQ(ValueAt<FrameToFrame>(*one, *control, 0.9f), FrameToFrame(7, 0, 0));
    // A size of 0 wins over the two keys in the text. With no keys nothing is written, and the 42
    // passed in stays.
    AnimaPtr none = Load(AnimaXml("Float.KeyFramed", "0 , 1", "(0, 1) (1, 2)", "", " size=\"0\""));
    EXPECT_EQ(dynamic_cast<AnimaKeyFramed<float>&>(*none).keyCount(), 0);
    EXPECT_EQ(ValueAt<float>(*none, *control, 0.5f, 42.0f), 42.0f);
}

// Builds n keys with the value twice the time, so 2 gives "(0, 0) (1, 2) ".
std::string Pairs(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "(" + std::to_string(i) + ", " + std::to_string(i * 2) + ") ";
    return text;
}

TEST_F(Keyed, KeyCountsAreCapped)
{
    // Without a size attribute reading ends at 128 keys, so the last two of the 130 are dropped.
    // With one, it ends at that count and leaves the rest of the text.
    AnimaPtr uncounted = Load(AnimaXml("Float.KeyFramed", "0 , 127", Pairs(130)));
    EXPECT_EQ(dynamic_cast<AnimaKeyFramed<float>&>(*uncounted).keyCount(), 128);
    AnimaPtr counted = Load(AnimaXml("Float.KeyFramed", "0 , 2", Pairs(5), "", " size=\"3\""));
    EXPECT_EQ(dynamic_cast<AnimaKeyFramed<float>&>(*counted).keyCount(), 3);

    struct Refused
    {
        const char* name;
        std::string xml;
    };
    // A size has to be met: too few keys, or one that cannot be read, refuses the animation, while
    // an uncounted list just ends there.
    const Refused refused[] = {
        {"short counted list", AnimaXml("Float.KeyFramed", "0 , 1", "(0, 1) (1, 2)", "", " size=\"3\"")},
        {"huge count", AnimaXml("Float.KeyFramed", "0 , 1", "(0, 1) (1, 2)", "", " size=\"2000000000\"")},
        {"bad number in counted list", AnimaXml("Float.KeyFramed", "0 , 1", "(0, 1) (x, 2)", "", " size=\"2\"")},
        {"unknown type", AnimaXml("Float.Bezier", "0 , 1", "(0, 1) (1, 2)")},
        {"no KeyFrames", "<Anima><Anima.Control/><TypeId>Float.KeyFramed</TypeId><Clamp>Const</Clamp>"
                         "<Range>0 , 1</Range></Anima>"},
        {"no Anima.Control", "<Anima><TypeId>Float.KeyFramed</TypeId><Clamp>Const</Clamp>"
                             "<Range>0 , 1</Range><KeyFrames><Keys>(0, 1)</Keys></KeyFrames></Anima>"},
    };
    for (const Refused& r : refused) {
        AnimaPtr a;
        EXPECT_FALSE(ReadOne(r.xml, a, control.get())) << r.name;
    }
    // Without a count a bad number ends the list at that key.
    AnimaPtr cut = Load(AnimaXml("Float.KeyFramed", "0 , 1", "(0, 1) (1, 2) (x, 3)"));
    EXPECT_EQ(dynamic_cast<AnimaKeyFramed<float>&>(*cut).keyCount(), 2);
}

TEST_F(Keyed, TypeNamesIgnoreLetterCase)
{
    const char* names[] = {"float.keyframed", "RGBA.KEYFRAMED", "vec2.KeyFramed", "Vec3.keyframed",
                           "animaplayable.keyframed", "intintfloat.KEYFRAMED"};
    for (const char* name : names)
        EXPECT_TRUE(AnimaFactory(name)) << name;
    // The bare name is accepted too and has the same value type as its key-framed form; "Float"
    // has no such short form.
    EXPECT_TRUE(AnimaFactory("animaplayable")->isValueType(typeid(PlayableActionId)));
    EXPECT_FALSE(AnimaFactory("Float"));
    // The factory accepts this name, as the loop above shows, but CreateKeyFramedAnima alone does
    // not make the type.
    EXPECT_FALSE(CreateKeyFramedAnima("IntIntFloat.KeyFramed"));
}

// A time far before a looped range is wrapped in bounded steps; the value stays finite.
TEST_F(Keyed, HugeNegativeTimesEnd)
{
    AnimaPtr a = Load(AnimaXml("Float.KeyFramed", "0 , 1", "(0, 0) (1, 10)"));
    boost::intrusive_ptr<AnimaControl> looped(new AnimaControl(0, 1, AnimaClamp_Looped, AnimaClamp_Looped));
    // Takes the animation off the fixture's control, whose mode None would not wrap. The pointer a
    // keeps it alive during the move.
    a->setControl(looped.get());
    looped->setTime(-1e30f, false);
    looped->play();
    // Near -2e30 neighbouring floats are more than 1e22 apart, so adding the range length of 1
    // changes nothing, and wrapping by single lengths would never end.
    looped->update(-1e30f);
    float value = -1;
    a->getValueUntyped(&value);
    EXPECT_TRUE(std::isfinite(value));
    // Rounding leaves no meaningful fraction in such a time, so only the limits set by the two key
    // values are checked.
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 10);
}

} // namespace
