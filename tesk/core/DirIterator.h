// Enumeration of one host folder, entry by entry in a stable sorted order.
#pragma once

#include <string>
#include <vector>

#include "tesk/core/nstd_string.h"

namespace tesk {

class DirIterator
{
public:
    // Entry kinds, as PathInfo numbers them.
    enum Kind { kNone = 0, kFile = 1, kFolder = 3 };

    DirIterator() = default;
    explicit DirIterator(const nstd::string& folder) { Next(folder); }

    // Starts a new enumeration of the folder and moves to its first entry; false when
    // the folder is empty or cannot be listed.
    bool Next(const nstd::string& folder);
    // Moves to the next entry; false (and closed) at the end.
    bool Next();
    void Close();

    bool IsOpen() const { return mOpen; }
    // The folder being listed, with a trailing separator.
    const nstd::string& Folder() const { return mFolder; }
    const nstd::string& Name() const { return mName; }
    Kind GetKind() const { return mKind; }

private:
    struct Entry
    {
        std::string name;
        Kind kind;
    };

    bool Advance();

    std::vector<Entry> mEntries;
    size_t mNext = 0;
    bool mOpen = false;
    nstd::string mFolder;
    nstd::string mName;
    Kind mKind = kNone;
};

} // namespace tesk
