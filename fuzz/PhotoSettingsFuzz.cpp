// libFuzzer target: the photo settings ("locations/!Photo/Photo.xml").
#include "Game/Diary/PhotoSettings.h"

#include "PlayerFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder("photo-settings", {PhotoSettings::kFile});
    // Must follow the folder, whose root it takes for its paths. It runs once per process, and a
    // false result is kept, so later inputs return early too.
    static const bool player = fuzzinput::StartPlayer(folder);
    if (!player || !folder.Write(PhotoSettings::kFile, data, size))
        return 0;
    PhotoSettings settings;
    settings.Load();
    PhotoSettings::MakeFileName(settings.MaxPhotos());
    return 0;
}
