// Shared by the tests that read the sample game's built content: its packages mounted and its manifest read.
#pragma once

#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/GuiRes.h"
#include "tesk/_ovek/ParticleMath.h"
#include "tesk/core/Random.h"
#include "tesk/core/Vfs.h"
#include "tesk/render/Cursor-Res.h"
#include "tesk/sound/ResourceManager.SoundRes.h"

#include <gtest/gtest.h>

#include "SampleGame.h"

namespace sampletest {

// GUI prototypes plug in from their own code; the manifest names one, which this stand-in
// takes in.
class PrototypeStandIn : public Fendle::ResourceManager::BaseRes {
public:
    PrototypeStandIn() : BaseRes(sKind) {}
    bool Load(Fendle::ResourceManager::LoadContext&) override { return mLoaded = true; }
    void Unload() override { mLoaded = false; }
    static inline int sKind = Fendle::ResourceManager::NewKind();
};

// Particle effects draw from program-wide generators: pictures of them need known states.
inline void SeedParticles(uint32_t seed = 20261214)
{
    Ovek::ParticleGenerator().Seed(seed);
    Ovek::SpreadGenerator().Seed(seed);
    tesk::SeedRandom(seed);
}

// Reads "properties/resources.xml" into the manager. The manifest's cursor, sound and GUI
// sections register with their entries' code, which these references link in (a static
// library's file joins a program only when the program names something in it).
inline void LoadSampleManifest(Fendle::ResourceManager& manager)
{
    ASSERT_GT(CursorRes::Kind(), 0);
    ASSERT_TRUE(Ovek::Gui::Res::Linked());
    Fendle::ResourceManager::SoundRes sounds;
    (void)sounds;
    Fendle::ResourceManager::ParseContext parse;
    ASSERT_TRUE(manager.LoadManifest(tesk::vfs::Path("properties/resources.xml"), parse)) << parse.error;
}

// The manifest and the groups "Init" and "Game" that the program loads before any location.
inline void LoadSampleGroups(Fendle::ResourceManager& manager)
{
    ASSERT_NO_FATAL_FAILURE(LoadSampleManifest(manager));
    for (const char* group : {"Init", "Game"}) {
        Fendle::ResourceManager::LoadContext load;
        ASSERT_TRUE(manager.LoadGroup(group, load)) << group << ": " << load.error;
    }
}

} // namespace sampletest
