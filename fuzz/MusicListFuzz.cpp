// libFuzzer target: a location's music lists. The input is a "Location.xml"; its ambient
// playlists, music, award jingle, delay and pause are handed to the location's music player
// as a location start does, which then plays through the levels' lists and award jingles.
#include "Location/LocationMusicPlayer.h"
#include "Settings/LocationDesc.h"

#include "DataFolderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder("music-list", {"locations/shore/Location.xml"});
    if (!folder.Write("locations/shore/Location.xml", data, size))
        return 0;
    LocationDesc desc;
    if (!desc.Load(tesk::vfs::Path("./locations/"), nstd::string("shore")))
        return 0;
    LocationMusicPlayer player;
    player.Setup(desc.amb_music, desc.awardt_music, desc.amb_start_delay, desc.amb_pause, desc.ambientLists);
    player.SetEnabled(true);
    int shown = 0;
    for (const LevelDesc& level : desc.levels) {
        player.SelectList(level.ambient_list);
        for (int i = 0; i < 4; ++i)
            player.Update(1.5f);
        if (++shown % 2 == 0)
            player.PlayAward(desc.awardt_music);
        if (shown > 16)
            break;
    }
    player.SelectList(nstd::string("no such list"));
    player.Update(100.0f);
    player.SetEnabled(false);
    return 0;
}
