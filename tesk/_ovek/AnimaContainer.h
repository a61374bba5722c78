// Ovek::AnimaContainer: one animation control with its (slot path, animation) pairs.
#pragma once

#include "tesk/_ovek/AbstractAnima.h"
#include "tesk/_ovek/AnimaControl.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>

namespace Ovek {

class SGxNode;

class AnimaContainer {
public:
    struct Entry
    {
        nstd::string path;
        boost::intrusive_ptr<AbstractAnima> animation;
        // The line of its "Anima" element in the container's file (0: not read from one).
        int line = 0;
    };

    // Attaches each animation to the channel its path names below root and returns the
    // container's control (none when it has none). A path beginning with "./" is looked up
    // from root; a later path without it names a channel, or a further path, relative to
    // the node found last. A path of a container read from a file that reaches no channel
    // (or one whose values do not fit the animation) is told once, with the file and the
    // line of its entry, as a slot that names nothing in the scene (the animation stays
    // unbound).
    static boost::intrusive_ptr<AnimaControl> bind(const AnimaContainer& container, SGxNode* root);

    boost::intrusive_ptr<AnimaControl> control;
    tesk::vector<Entry> entries;
    // The file the entries were read from, as the content names it (empty: made in code).
    nstd::string file;
};

using AnimaContainerPtr = std::shared_ptr<AnimaContainer>;

// Reads one "Anima" element: "Anima.Control" (passed over), "TypeId", the clamp modes, the
// range and the key frames; the animation then moves to the given control.
bool ReadAnima(VFS::IOArchive& ar, boost::intrusive_ptr<AbstractAnima>& out, AnimaControl* control);
// Reads a container element into the holder (a new container when it is empty). False when
// an entry fails; the other entries are read all the same.
bool LoadAnimaContainer(VFS::IOArchive& ar, AnimaContainerPtr& holder);

} // namespace Ovek

// Enters the section name and reads the container from its first child named name too; its
// "Resources" are not read, and any other child before it is told as an element not read.
bool LoadAnimaContainerRef(VFS::IOArchive& ar, Ovek::AnimaContainerPtr& holder, const char* name);

namespace VFS {

// Reads a container through the archive into the holder.
bool SerializeAnimaContainer(IOArchive& ar, Ovek::AnimaContainerPtr& holder);

} // namespace VFS
