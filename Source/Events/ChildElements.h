// Walking the child elements of the element an archive reader stands on.
#pragma once

#include "tesk/core/VfsIOArchive.h"

// Calls each(ar) with the archive on each child element in file order, then rewinds the
// element so that it can be walked again.
template <class F>
void ForEachChildElement(VFS::IOArchive& ar, F&& each)
{
    for (;;) {
        const bool entered = ar.enterNextSection();
        if (entered)
            each(ar);
        ar.leaveSection();
        if (!entered)
            break;
    }
    ar.resetSection();
}
