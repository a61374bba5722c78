// VFS::SGxNodeLoadingContext: the scene reader's state while it builds the tree of one file.
#pragma once

#include "tesk/_ovek/AnimaContainer.h"
#include "tesk/_ovek/SGxAnimaControl.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/core/Vector3.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

#include <boost/intrusive_ptr.hpp>

namespace VFS {

class ResMap;

struct SGxNodeLoadingContext
{
    // "cash.set" and "cash.get" name one of these slots.
    static constexpr int kCacheSlots = 16;
    // Room kept from the start: scenes nest fewer groups and queue fewer bindings.
    static constexpr int kGroupRoom = 32;
    static constexpr int kDeferredRoom = 64;

    // An animation container bound once the whole tree stands.
    struct Deferred
    {
        nstd::string path;
        Ovek::AnimaContainerPtr container;
        boost::intrusive_ptr<Ovek::SGxAnimaControl> holder;
        Ovek::SGxNodePtr target;
        bool play = false;
        // The line of an "AnimaCtrl" whose slot names the node; 0 for the others.
        int line = 0;
    };

    explicit SGxNodeLoadingContext(ResMap* map) : resources(map)
    {
        groups.reserve(kGroupRoom);
        deferred.reserve(kDeferredRoom);
    }

    // The groups of the enclosing "Group" elements, innermost last.
    tesk::vector<Ovek::SGxVecGroup*> groups;
    // The innermost attribute links of the enclosing "Node" elements, still without content.
    tesk::vector<Ovek::SGxLink*> openLinks;
    // The tree owns the nodes; the slots keep them alive only while the file is read.
    Ovek::SGxNodePtr cache[kCacheSlots];
    // Where the enclosing elements' position attributes reach.
    Vector3 position{0, 0, 0};
    ResMap* resources;
    tesk::vector<Deferred> deferred;
    // The lines of the "AnimaCtrl" elements whose slot found no node (bounded).
    tesk::vector<int> unboundSlots;
};

} // namespace VFS
