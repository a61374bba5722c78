// The built sample game, for tests that read it: where it lies, whether it is built, its mount.
#pragma once

#include <filesystem>

#include "tesk/core/Vfs.h"

namespace sampletest {

inline const std::filesystem::path kGameFolder = std::filesystem::path(TESK_BUILD_DIR) / "game";

// Whether the content build has made the package (the game's packages come as one set).
inline bool SampleGameBuilt(const char* requiredPak = "world.pak")
{
    return std::filesystem::exists(kGameFolder / "_datapaks" / requiredPak);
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
