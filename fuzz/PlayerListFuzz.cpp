// libFuzzer target: the player list read at start-up from an arbitrary document, beside a
// player folder holding a sound profile; what cannot be used is moved aside and the list
// rebuilt, then a new player is chosen and everything is written again.
#include "Profile/ProfileManager.h"

#include "ParserFuzzInput.h"

#include <filesystem>
#include <string>

namespace {

std::string Folder()
{
    return "/tmp/tesk-player-list-fuzz-" + std::to_string(getpid());
}

// Folder 0 holds a player "Ann" with a sound profile, written once by the manager itself.
std::string SoundProfile()
{
    const std::string seed = Folder() + "-seed";
    std::filesystem::remove_all(seed);
    std::filesystem::create_directories(seed);
    {
        ProfileManager manager("Profiles.xml", tesk::vfs::Path(seed.c_str(), true), [](const nstd::string&) {});
        manager.SelectOrAddProfile(nstd::string("Ann"));
        manager.Save(true);
    }
    return seed + "/0/Profile.xml";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = fuzzinput::SetUp();
    static const std::string profile = SoundProfile();
    const std::string folder = Folder();
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder + "/0");
    std::filesystem::copy_file(profile, folder + "/0/Profile.xml", error);
    if (!ready || !fuzzinput::WriteInput(folder + "/Profiles.xml", data, size))
        return 0;
    ProfileManager manager("Profiles.xml", tesk::vfs::Path(folder.c_str(), true), [](const nstd::string&) {});
    manager.SelectOrAddProfile(nstd::string("Bob"));
    manager.Save(true);
    manager.Validate();
    return 0;
}
