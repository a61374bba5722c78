// The file system of the level tests: the loose folder of the test data.
#include <gtest/gtest.h>

#include "tesk/core/Vfs.h"

namespace {

class LevelFiles : public ::testing::Environment {
public:
    void SetUp() override
    {
        tesk::vfs::SetResourceFolder(tesk::vfs::Path(TESK_TEST_DATA_DIR, true));
        tesk::vfs::Init();
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
    }
    void TearDown() override { tesk::vfs::Shutdown(); }
};

::testing::Environment* const gFiles = ::testing::AddGlobalTestEnvironment(new LevelFiles);

} // namespace
