// The test data of a test program as its file system: the "data" folder beside the tests as
// the resource folder, with its loose folder "_datadirs" mounted.
#pragma once

#include <gtest/gtest.h>

#include "tesk/core/Vfs.h"

namespace vfstest {

// A fresh file system over the test data; false when its loose folder does not mount.
inline bool MountTestData()
{
    tesk::vfs::SetResourceFolder(tesk::vfs::Path(TESK_TEST_DATA_DIR, true));
    tesk::vfs::Init();
    return tesk::vfs::MountDataDirs("_datadirs");
}

// The test data mounted for the whole test program; a test that mounts something else puts
// the test data back with MountTestData when it ends. Registered once per program with
// ::testing::AddGlobalTestEnvironment.
class TestDataFiles : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(MountTestData()); }
    void TearDown() override { tesk::vfs::Shutdown(); }
};

} // namespace vfstest
