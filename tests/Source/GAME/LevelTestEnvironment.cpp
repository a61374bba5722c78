// The file system of the level tests: the loose folder of the test data.
#include "core/TestDataFiles.h"

namespace {

::testing::Environment* const gFiles = ::testing::AddGlobalTestEnvironment(new vfstest::TestDataFiles);

} // namespace
