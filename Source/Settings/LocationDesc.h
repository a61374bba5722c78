// LocationDesc: a location's description from its "Location.xml": levels, string table,
// music, the silence between tracks, the named ambient playlists and the step sounds.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "Settings/LevelDesc.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/core/ContentNames.h"
#include "tesk/core/Path.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

// A named playlist; tracks are sound names ("music\" + the track's path), next is the
// position the playlist goes on from.
struct AmbientList {
    nstd::string id;
    tesk::vector<nstd::string> tracks;
    int next = 0;

    // Moves next on by one, back to 0 past the last track.
    void NextIndex();
    // Whether a track of the list names the same sound (sound names compare normalised).
    bool Contains(const nstd::string& track) const;
};

class LocationDesc {
public:
    static constexpr const char* kFileName = "Location.xml";

    // Fills the description from root + name + "\Location.xml"; false when the file
    // cannot be opened (or the name would leave the root).
    bool Load(const tesk::vfs::Path& root, const nstd::string& locationName);
    // Loads "strings/" + file into a new table, only when the description has none yet;
    // a file that does not open leaves an empty table.
    void LoadStrings(const nstd::string& file);
    // Looks up every name the description gave once it is read; tells those that name nothing.
    void ResolveNames(const tesk::NameUses& names);

    int index = 0;
    nstd::string name;
    nstd::string dir;  // root + name + "\"
    nstd::string parallax;
    boost::intrusive_ptr<StringTable> strings;  // shared by copies
    float amb_start_delay = 0.0f;
    float amb_pause = 0.0f;
    nstd::string amb_music;
    nstd::string awardt_music;
    tesk::vector<AmbientList> ambientLists;
    tesk::vector<LevelDesc> levels;
    tesk::vector<nstd::string> defaultSteps;
};
