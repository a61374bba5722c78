// NewBeltPackItemInfo: one thing that can be in the inventory belt, as "BeltPack.xml" describes it.
#pragma once

#include "tesk/core/GCRefable.h"
#include "tesk/core/VfsFwd.h"
#include "tesk/core/nstd_string.h"

#include <boost/intrusive_ptr.hpp>

class NewBeltPackItemInfo : public Ovek::GCRefable {
public:
    // Reads the current "Item" element. The texts change only when their attribute is
    // present; count, die1by1 and sound_born take their defaults when absent.
    void Load(VFS::IOArchive& ar);

    nstd::string path;        // scene file under "locations/!BeltPack", with its extension
    nstd::string id;          // "BeltPack." + id names the item in the rest of the game
    nstd::string child;       // the item this one becomes part of when a merge completes
    nstd::string tooltip;     // a key until the belt puts its text in its place
    nstd::string level_path;  // a level of the location the item opens as a popup
    nstd::string location;
    int count = 1;            // parts that make the item complete
    bool die1by1 = false;     // a "die" takes one part instead of all
    bool sound_born = false;  // the appear sound plays when the item is born
    int mergeCount = 0;       // descriptions whose child is this one (set by the belt)
    int childIndex = -1;      // index of the child's description (set by the belt)
};

using NewBeltPackItemInfoPtr = boost::intrusive_ptr<NewBeltPackItemInfo>;
