// The application-wide record the game application owns: error reporting switches, the
// draw time of the scene group and the holders of global lists.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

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

    // The error list's bound, in memory and on disk: past it, a last line says that the list
    // is full, and later reports go to the log only.
    static constexpr std::size_t kMaxErrorListBytes = std::size_t(1) << 20;

    AppGlobals() = default;
    AppGlobals(const AppGlobals&) = delete;
    AppGlobals& operator=(const AppGlobals&) = delete;
    // Writes the counts that changed since the list was last written.
    ~AppGlobals();

    // What became of a report handed to the error list.
    enum class Listed {
        kNew,   // a line of its own
        kAgain, // the list holds the text already: its count rose by one
        kFull,  // the list is full: the report is in the log only
    };
    // Appends one report to the error list; the first report of a run starts the file
    // afresh. Reports are separated by a line feed; none follows the last. A text longer
    // than tesk::kMaxErrorTextBytes is cut (marked "..."). A text the list holds already
    // (a file read by several readers, a description that many users share) gets no second
    // line: its line counts it, as CountErrorRecurrence does. A file that cannot be opened
    // is skipped. Safe from any thread.
    Listed WriteErrorList(const char* text);
    // The report written before as text has happened count times in all: its line ends in
    // " (<count> times)". The file is written anew when the count reaches 2 to 10, then 20,
    // 30 ... 100, 200 ..., and when the record goes.
    void CountErrorRecurrence(const char* text, unsigned count);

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
    struct ErrorLine {
        std::string text;
        unsigned count = 1;
    };
    // The list as written; each line's length with its count is reserved in the bound.
    void RewriteErrorList();
    static std::size_t LineBytes(const std::string& text);

    std::mutex mErrorListMutex;
    std::vector<ErrorLine> mErrorLines;
    std::unordered_map<std::string, std::size_t> mErrorLineAt;
    std::size_t mErrorListBytes = 0;
    bool mErrorListFull = false;
    bool mCountsPending = false;
};
