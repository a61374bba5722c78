// tesk::mem::SharedObject: an object reached through a pooled strong/weak handle.
#pragma once

#include "tesk/core/SharedHandle.h"

namespace tesk::mem {

// The constructor creates the handle: its strong reference belongs to whoever created the
// object, its weak reference to the object itself, which the destructor drops. Users that
// must not keep the object alive hold the handle weakly and Lock it for each use.
class SharedObject {
public:
    // Throws std::bad_alloc when all handle blocks are in use.
    SharedObject();
    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;
    virtual ~SharedObject();

    // Runs when the last strong reference goes; the base deletes the object.
    virtual void Destroy();

    SharedHandle* Handle() const noexcept { return mHandle; }

private:
    SharedHandle* mHandle;
};

} // namespace tesk::mem
