// Ovek::AmbientTrackList: the process-wide list of loaded ambient tracks and their master level.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "tesk/core/Path.h"
#include "tesk/sound/TheAmbientTrack.h"

namespace Ovek {

class AmbientTrackList {
public:
    // A new stopped track read from the file, appended to the list (which holds a
    // reference); its sounds are fetched at once when asked. None when the file is missing.
    static boost::intrusive_ptr<TheAmbientTrack> Load(const tesk::vfs::Path& path, bool fetchSounds);
    static void Update(float elapsedSeconds);
    // Levels outside 0..1 are ignored.
    static void SetVolume(float level);
    static float Volume();
    // Accept on every track that is neither stopped nor stopping.
    static void Visit(AmbientTrack::Visitor& visitor);
    // Resets and drops every track; the master level returns to 1.
    static void Destroy();
};

} // namespace Ovek
