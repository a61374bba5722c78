// Shared by the fuzz targets of game readers that reach into a running game's
// surroundings: the application's properties and paths, and a current player whose
// profile the reader reads or writes.
#pragma once

#include "DataFolderFuzz.h"
#include "Profile/ProfileManager.h"
#include "tesk/core/FileSystem.h"
#include "tesk/misc/AppPaths.h"
#include "tesk/misc/AppProps.h"

#include <cstdlib>

namespace fuzzinput {

// Once per process, after the data folder is mounted: the player "Fuzz" in the folder's
// "appdata", with the data folder as the resource folder.
inline bool StartPlayer(const DataFolder& folder)
{
    static tesk::AppProps props;
    setenv("APPDATA", (folder.Root() + "/appdata").c_str(), 1);
    const char* argv[] = {"/opt/game/vantrel"};
    tesk::AppPaths::Create(1, argv);
    tesk::AppPaths::Instance()->SetTitle(nstd::string("Fuzz"));
    tesk::AppPaths::Update(1, argv);
    tesk::CreateFolders(tesk::AppPaths::Instance()->AppDataFolder().Text());
    tesk::vfs::SetResourceFolder(tesk::vfs::Path(folder.Root().c_str(), true));
    ProfileManagerHolder::Create("Profiles.xml");
    ChooseProfile(nstd::string("Fuzz"));
    return GetProfileManager() != nullptr;
}

} // namespace fuzzinput
