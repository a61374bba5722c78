// libFuzzer target: a player's profile read from an arbitrary document, and written
// again when it was read.
#include "Profile/UserProfile.h"
#include "tesk/core/Debug.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSaverXml.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tesk::SetPresetMessageBoxAnswer(tesk::kIdIgnore);
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    VFS::LoaderXml loader(stream, tesk::vfs::Path("0\\Profile.xml"));
    UserProfile profile;
    bool loaded = false;
    // Without a "Profile" section `loaded` stays false and nothing is written back.
    if (loader.enterSection("Profile"))
        loaded = profile.Serialize(loader);
    // Called even when enterSection found nothing: each enter is paired with a leave.
    loader.leaveSection();
    // This runs after a failed read too, so the level lookup also meets a profile left partly
    // filled. Story mode replaces whatever mode the document set.
    profile.gameState.GameMode = ProfileGameState::kModeStory;
    profile.gameState.GetLevelState(profile.gameState.StandartLocation.name, nstd::string("L"));
    if (loaded) {
        std::ostringstream out;
        VFS::SaverXml saver(out, tesk::vfs::Path("0\\Profile.xml"), "ascii");
        saver.enterSection("Profile");
        // The same Serialize reads or writes, depending on the archive it is given.
        profile.Serialize(saver);
        saver.leaveSection();
    }
    return 0;
}
