// Tests of the attribute form of animation commands: what is written, what absent
// attributes read as.
#include "Events/AnimaAction.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSaverXml.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Takes an AnimaAction through XML and back: Write saves a record as attributes of an "Anima"
// element, Read fills a record from such an element, and the tests check text and fields. Both
// directions go through SerializeAnimaActionAttributes, so writing and reading share one set of
// defaults.
const tesk::vfs::Path kFile("saves\\anima.xml");

std::string Write(AnimaAction action)
{
    std::ostringstream out;
    {
        // The saver has its own scope, so whatever it still writes on destruction is in the stream
        // before str() copies it.
        VFS::SaverXml saver(out, kFile, nullptr);
        saver.enterSection("Anima");
        SerializeAnimaActionAttributes(saver, action);
        saver.leaveSection();
    }
    return out.str();
}

AnimaAction Read(const std::string& element)
{
    std::istringstream in(element);
    VFS::LoaderXml loader(in, kFile);
    AnimaAction action;
    EXPECT_TRUE(loader.enterSection("Anima"));
    SerializeAnimaActionAttributes(loader, action);
    loader.leaveSection();
    return action;
}

TEST(AnimaActionTest, AbsentAttributesReadAsTheFormDefaultsNotTheFreshRecord)
{
    const AnimaAction fresh;
    EXPECT_FLOAT_EQ(fresh.play_rate, 1.0f);
    EXPECT_FLOAT_EQ(fresh.time, -1.0f);
    EXPECT_EQ(fresh.state, "stop");

    // Read starts from a fresh record with rate 1 and ends with 0, so reading overwrites fields
    // whose attributes are absent.
    const AnimaAction read = Read("<Anima/>");
    EXPECT_EQ(read.id, "");
    EXPECT_FALSE(read.has_play_rate);
    EXPECT_FALSE(read.has_time);
    EXPECT_EQ(read.state, "stop");
    EXPECT_FLOAT_EQ(read.play_rate, 0.0f);  // absent rate is 0, a still animation
    EXPECT_FLOAT_EQ(read.time, -1.0f);
    EXPECT_FLOAT_EQ(read.delay, 0.0f);
}

TEST(AnimaActionTest, WritesOnlyWhatDiffersAndReadsItBack)
{
    AnimaAction stopped;
    // A fresh record's rate of 1 differs from the absent value 0, so it is cleared here.
    stopped.play_rate = 0.0f;
    const std::string plain = Write(stopped);
    EXPECT_EQ(plain.find("state="), std::string::npos) << plain;  // "stop" is the default
    EXPECT_EQ(plain.find("time="), std::string::npos) << plain;

    AnimaAction playing;
    playing.id = "door/open";
    playing.state = "play";
    playing.has_play_rate = true;
    playing.play_rate = -2.5f;
    playing.has_time = true;
    // Zero is a real time here, since absent reads as -1.
    playing.time = 0.0f;
    playing.delay = 1.25f;
    const std::string text = Write(playing);
    EXPECT_NE(text.find("state=\"play\""), std::string::npos) << text;
    const AnimaAction back = Read(text.substr(text.find("<Anima")));
    EXPECT_EQ(back.id, "door/open");
    EXPECT_EQ(back.state, "play");
    EXPECT_TRUE(back.has_play_rate);
    EXPECT_FLOAT_EQ(back.play_rate, -2.5f);
    EXPECT_TRUE(back.has_time);
    EXPECT_FLOAT_EQ(back.time, 0.0f);
    EXPECT_FLOAT_EQ(back.delay, 1.25f);
}

} // namespace
