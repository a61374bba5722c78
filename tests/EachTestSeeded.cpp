// Every test starts with the engine's global generator where a fresh process has it, so a test
// draws the same numbers whether it runs alone or after others in one process.
#include <gtest/gtest.h>

#include "tesk/core/Random.h"

namespace {

class EachTestSeeded : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { tesk::SeedRandom(tesk::Random::kDefaultSeed); }
};

[[maybe_unused]] const bool gInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EachTestSeeded);
    return true;
}();

} // namespace
