// The built sample game, for tests that read it: where it lies, whether it is built, its mount.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef TESK_TEST_DATA_DIR
#include <gtest/gtest.h>
#endif

#include "tesk/core/Vfs.h"

namespace sampletest {

inline const std::filesystem::path kGameFolder = std::filesystem::path(TESK_BUILD_DIR) / "game";

// Whether the content build has made the package (the game's packages come as one set). In
// CI (the variable CI set to "true") every test that plays the sample game runs: a missing
// package fails the test that asked, which would otherwise pass as skipped.
inline bool SampleGameBuilt(const char* requiredPak = "world.pak")
{
    if (std::filesystem::exists(kGameFolder / "_datapaks" / requiredPak))
        return true;
#ifdef TESK_TEST_DATA_DIR
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true")
        ADD_FAILURE() << "the sample content is not built (" << (kGameFolder / "_datapaks" / requiredPak).string()
                      << " is missing), and CI runs every test that plays it";
#endif
    return false;
}

// Whether the collector's edition folder ("ce" beside the game, its own properties over the
// same content) is made; in CI a missing edition fails the test that asked, as the packages do.
inline bool EditionBuilt()
{
    if (!SampleGameBuilt())
        return false;
    const std::filesystem::path switchFile = kGameFolder / "ce" / "_datadirs" / "properties" / "build.xml";
    if (std::filesystem::exists(switchFile) && std::filesystem::exists(kGameFolder / "ce" / "_datapaks"))
        return true;
#ifdef TESK_TEST_DATA_DIR
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true")
        ADD_FAILURE() << "the collector's edition is not made (" << switchFile.string()
                      << " or its packages are missing), and CI runs every test that plays it";
#endif
    return false;
}

// The packages and loose files of the game in `folder` over a fresh file system; false when
// the packages do not mount.
inline bool MountGame(const std::filesystem::path& folder)
{
    tesk::vfs::SetResourceFolder(tesk::vfs::Path(folder.c_str(), true));
    tesk::vfs::Init();
    const bool mounted = tesk::vfs::MountDataPaks("_datapaks", "");
    tesk::vfs::MountDataDirs("_datadirs");
    return mounted;
}

// The sample game's packages and loose files over a fresh file system.
inline bool MountSampleGame()
{
    return MountGame(kGameFolder);
}

} // namespace sampletest
