// The fixture of the tests that build the sample game's levels and widgets in their own
// process, without the application: the content started on the virtual clock, the animation
// clock read, the generators seeded, the resources of the groups "Init" and "Game" loaded and
// a widget manager over the game's screen.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "SampleProgram.h"
#include "_ovek/SampleGameSupport.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_ovek/AnimaControl.h"

namespace sampletest {

class SampleContentTest : public ::testing::Test {
protected:
    // A fixture that builds more calls this first and goes on only when Started().
    void SetUp() override
    {
        if (!SampleGameBuilt())
            GTEST_SKIP() << "the sample content is not built";
        ASSERT_TRUE(program.StartContent());
        Ovek::UpdateAnimaClock();
        Seed();
        resources = std::make_unique<Fendle::ResourceManager>();
        ASSERT_NO_FATAL_FAILURE(LoadSampleGroups(*resources));
        manager.SetScreenMapping({0, 0, 1024, 768}, {0, 0, 1024, 768});
    }
    // A fixture that holds levels or widgets of its own lets them go first, then calls this
    // (when Started()); the content itself ends with the fixture.
    void TearDown() override
    {
        manager.RemoveAllWidgets(false, false);
        resources.reset();
    }

    // The generators that pictures and motions draw from, seeded before the resources load.
    virtual void Seed() { SeedParticles(); }
    // Whether SetUp went through: the test was not skipped and the resources loaded.
    bool Started() const { return resources != nullptr && !IsSkipped() && !HasFatalFailure(); }

    ScopedSampleProgram program;
    std::unique_ptr<Fendle::ResourceManager> resources;
    Fendle::WidgetManager manager;
};

} // namespace sampletest
