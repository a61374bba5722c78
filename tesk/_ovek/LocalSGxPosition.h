// Ovek::LocalSGxPosition: a position link on the stack, to draw a node at a temporary place.
#pragma once

#include "tesk/_ovek/SGxPosition.h"

namespace Ovek {

// Holds one reference on itself so that intrusive pointers handed it during a walk never
// delete it; the count returning to 0 in its destructor deletes nothing.
class LocalSGxPosition : public SGxPosition {
public:
    LocalSGxPosition(SGxNode* child, const Vector3& position) : SGxPosition(position, child)
    {
        intrusive_ptr_add_ref(this);
    }
    ~LocalSGxPosition() override { intrusive_ptr_release(this); }
    LocalSGxPosition(const LocalSGxPosition&) = delete;
    LocalSGxPosition& operator=(const LocalSGxPosition&) = delete;

    void Destroy() override {}
};

} // namespace Ovek
