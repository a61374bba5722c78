// Ovek::SGxLinkDummy: the temporary link through which a group shows each child to a visitor.
#pragma once

#include "tesk/_ovek/SGxLink.h"

namespace Ovek {

// Lives on the stack of a group walk. A visitor visiting it may replace its child, or clear
// it to take the child out of the group. The walk holds a reference for the dummy's whole
// life, so no intrusive pointer handed it can delete it.
class SGxLinkDummy : public SGxLink {
public:
    SGxLinkDummy() { intrusive_ptr_add_ref(this); }
};

} // namespace Ovek
