// ScriptImageList: the plain images a level script draws over its level, each at every
// position the script gave for it, until the script clears the list.
#pragma once

#include "sqwrap/WorkCharge.h"
#include "tesk/_fendle/Image.h"
#include "tesk/core/Vector3.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace Fendle {
class Graphics;
}

class ScriptImageList {
public:
    struct Entry {
        nstd::string path;
        // z is kept as given; only x and y place the picture.
        tesk::vector<Vector3> positions;
        boost::intrusive_ptr<Fendle::Image> image;
        // The decoded pixels, counted against the memory bound of the script that drew the
        // picture while the list keeps it.
        Sqwrap::ScriptMemoryHold held;
    };

    // The places drawn every frame, over all entries: a script that keeps adding them without
    // clearing the list is refused past this many.
    static constexpr size_t kMaxPositions = 1024;

    // What one Add did, for the script that asked for it: the entries it looked through and
    // whether it asked the image cache. With charge, the work on the path is charged as it goes:
    // the entries looked through, then the path's bytes before each pass over them (the check
    // that it stays inside the data folders, the cache's look); a charge that answers false ends
    // the Add with nothing added. With meter, a picture the cache loads is read and decoded
    // under it, its work reported as it goes; a meter that stops ends the load part way, with
    // nothing added or told and nothing left in the cache. A picture whose decoded pixels the
    // script's memory bound refuses is not kept (overBound).
    struct AddWork {
        size_t entries = 0;
        bool cacheAsked = false;
        bool overBound = false;
        bool (*charge)(uint64_t entries, uint64_t pathBytes) = nullptr;
        Fendle::Image::LoadMeter* meter = nullptr;
    };

    // Appends the position to the entry of the path; the first call for a path loads the
    // image through the image cache. A path that leaves the data folders or whose image
    // does not load is not kept. False, with nothing added, when the list holds
    // kMaxPositions places already.
    bool Add(const nstd::string& path, const Vector3& position, AddWork* work = nullptr);
    void Clear()
    {
        mEntries.clear();
        mPositions = 0;
    }
    size_t Positions() const { return mPositions; }
    // Every entry in order, every position in order: the image's current cel centred at
    // the position (truncated to whole pixels).
    void Draw(Fendle::Graphics& g) const;
    const tesk::vector<Entry>& Entries() const { return mEntries; }

private:
    tesk::vector<Entry> mEntries;
    size_t mPositions = 0;
};
