// The application-wide record the game application owns: error reporting switches, the
// draw time of the scene group and the holders of global lists.
#pragma once

#include <atomic>
#include <mutex>

#include "Profile/ProfileManager.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/DrawSortVisitor.h"

struct AppGlobals {
    // The file every content error is appended to, in the current folder.
    static constexpr const char* kErrorListFile = "error_list.txt";

    // Destroys the global ambient-track list when the record goes.
    struct AmbientTrackListHolder {
        AmbientTrackListHolder() = default;
        AmbientTrackListHolder(const AmbientTrackListHolder&) = delete;
        AmbientTrackListHolder& operator=(const AmbientTrackListHolder&) = delete;
        ~AmbientTrackListHolder();
    };

    // Appends one report to the error list; the first report of a run starts the file
    // afresh. Reports are separated by a line feed; none follows the last. A file that
    // cannot be opened is skipped. Safe from any thread.
    void WriteErrorList(const char* text);

    // Content errors are shown in a box while set; the player can only switch it off.
    std::atomic<bool> errorPopups{true};
    // The next write truncates the error list.
    bool errorListFirstWrite = true;
    // Seconds of frame updates since the last draw; the scene group advances by it.
    float drawTime = 0.0f;
    Ovek::DrawSortVisitor drawSortVisitor;
    AmbientTrackListHolder ambientTracks;
    // Destroyed before the ambient tracks and the draw-sort visitor.
    ProfileManagerHolder profiles;
    // The developer's list of locations, made on first use by the console.
    boost::intrusive_ptr<Fendle::Widget> locationList;

private:
    std::mutex mErrorListMutex;
};
