// Tests of the sound node on the silent sound device: lookup of its channels, binding, and
// play requests, volume and pan from its animations.
#include "AnimaTestSupport.h"

#include "tesk/_ovek/PlayableActionAnima.h"
#include "tesk/_ovek/SGxName.h"
#include "tesk/_ovek/SGxNodeAnimaHost.h"
#include "tesk/_ovek/SGxSound.h"
#include "tesk/core/SharedHandle.h"
#include "tesk/sound/SoundInstance.h"
#include "tesk/sound/SoundSystem.h"

#include <string>

using namespace Ovek;

namespace {

// Each test starts with a silent sound system and a stopped control, and with the sound node under
// a name node, so that channel paths begin with "Bell".
class SGxSoundTest : public VirtualAnimaClock {
protected:
    void SetUp() override
    {
        VirtualAnimaClock::SetUp();
        // Set before the system starts; the tests then run sound passes themselves through
        // RunPass.
        tesk::sound::SetPumpedPasses(true);
        tesk::sound::StartSilent({}, {});
        control = new AnimaControl(0, 10, AnimaClamp_Const, AnimaClamp_Const);
        node = new SGxSound;
        node->setSound(tesk::sound::Sound::Get(nstd::string("bell"), tesk::sound::kEffect).get());
        root = new SGxName(nstd::string("Bell"), node.get());
    }
    void TearDown() override
    {
        // The nodes go before the sound system shuts down, because the sound node refers to a
        // sound and perhaps to an instance. The base clock is torn down last, the reverse of
        // SetUp.
        root.reset();
        node.reset();
        control.reset();
        tesk::sound::Shutdown();
        VirtualAnimaClock::TearDown();
    }

    // Finds the path from the root and binds the animation there; true when attached.
    bool Bind(const char* path, AbstractAnima* anima)
    {
        anima->setControl(control.get());
        // findNode shortens this string to the part the found node must handle, so "Bell/Volume"
        // becomes "Volume", which the host then carries as the channel.
        nstd::string channel(path);
        SGxNode* found = root->findNode(channel);
        if (!found)
            return false;
        SGxNodeAnimaHost host(channel, anima);
        found->accept(host);
        // A node that accepts the animation takes it out of the host; one still there was refused.
        return host.animation() == nullptr;
    }

    // Returns a borrowed pointer, or null once the handle no longer leads to an instance. The
    // reference gained by locking is given back at once, so the pointer should not be kept across
    // sound passes.
    tesk::sound::SoundInstance* Instance()
    {
        auto* instance = tesk::mem::SharedHandle::LockAs<tesk::sound::SoundInstance>(node->instanceHandle());
        if (instance)
            tesk::sound::ReleaseInstanceRef(instance);
        return instance;
    }

    boost::intrusive_ptr<AnimaControl> control;
    boost::intrusive_ptr<SGxSound> node;
    boost::intrusive_ptr<SGxName> root;
};

TEST_F(SGxSoundTest, LookupReachesTheSoundChannels)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Bell/Sound/Volume", "Volume"}, {"Bell/Volume", "Volume"}, {"Bell/Sound", "Sound"},
        {"Bell/pan", "pan"},             {"Bell/Sound/PlayControl", "PlayControl"},
        {"Bell/Other", nullptr},         {"Bell/Sound/Other", nullptr},
    };
    for (const auto& [path, channel] : cases) {
        nstd::string text(path);
        SGxNode* found = root->findNode(text);
        EXPECT_EQ(found, channel ? node.get() : nullptr) << path;
        // A hit leaves the channel name with its case as written, and a miss leaves the string
        // empty. The "Sound" step in the path is optional.
        EXPECT_EQ(std::string(text.c_str()), channel ? channel : "") << path;
    }
}

TEST_F(SGxSoundTest, PlayControlStartsAndStopsAndAnimationsSetVolumeAndPan)
{
    // The node is found, but this channel refuses a plain float animation; the next path fails
    // because it names no channel.
    EXPECT_FALSE(Bind("Bell/PlayControl", new TimeAnima));
    EXPECT_FALSE(Bind("Bell/Rate", new TimeAnima));
    EXPECT_TRUE(Bind("Bell/PlayControl", new PlayableActionAnima));
    EXPECT_TRUE(Bind("Bell/Volume", new TimeAnima(0.5f)));
    EXPECT_TRUE(Bind("Bell/Pan", new TimeAnima(-0.25f)));

    node->update(0.02f);
    // The control is not running yet, so updating requests no instance.
    EXPECT_EQ(node->instanceHandle(), nullptr);
    control->play();
    NextFrame();
    node->update(0.02f);
    ASSERT_NE(Instance(), nullptr);
    EXPECT_TRUE(tesk::sound::IsHandlePlaying(node->instanceHandle()));
    // One frame moves the control by 0.02, so volume is 0.5 + 0.02 and pan is -0.25 + 0.02.
    EXPECT_NEAR(Instance()->mVolume, 0.52f, 1e-5);
    EXPECT_NEAR(Instance()->mPan, -0.23f, 1e-5);

    // A playing instance is not started twice.
    node->start();
    NextFrame();
    node->update(0.02f);
    EXPECT_EQ(node->sound()->InstanceCount(), 1);

    // The control has already moved off the start of its range, so this stop ends the sound at the
    // next update.
    control->stop();
    NextFrame();
    node->update(0.02f);
    EXPECT_EQ(node->instanceHandle(), nullptr);
}

// While the play control keeps asking for "play", an instance that has ended is replaced.
TEST_F(SGxSoundTest, AnEndedInstanceStartsAgainWhileTheControlPlays)
{
    EXPECT_TRUE(Bind("Bell/PlayControl", new PlayableActionAnima));
    control->play();
    node->update(0.02f);
    tesk::sound::SoundInstance* first = Instance();
    ASSERT_NE(first, nullptr);
    first->Stop(0);
    // Stopping takes effect in a sound pass, so up to four are run until the handle stops
    // resolving.
    for (int pass = 0; pass < 4 && Instance(); ++pass)
        tesk::sound::RunPass();
    ASSERT_EQ(Instance(), nullptr);

    NextFrame();
    node->update(0.02f);
    ASSERT_NE(Instance(), nullptr);
    // The ended instance no longer counts, leaving its replacement alone.
    EXPECT_EQ(node->sound()->InstanceCount(), 1);
}

// Stopped at the start of its range the play control neither starts nor stops the sound.
TEST_F(SGxSoundTest, StoppedAtTheStartLeavesAPlayingInstanceAlone)
{
    EXPECT_TRUE(Bind("Bell/PlayControl", new PlayableActionAnima));
    // Started directly and not through the control, which has never played.
    node->start();
    ASSERT_NE(node->instanceHandle(), nullptr);
    control->setTime(0, true);
    node->update(0.02f);
    EXPECT_NE(node->instanceHandle(), nullptr);
}

} // namespace
