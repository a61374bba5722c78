// tesk::mem::SharedObject: creates its handle and drops the handle's weak reference at the end.
#include "tesk/core/SharedObject.h"

#include <new>

namespace tesk::mem {

SharedObject::SharedObject() : mHandle(SharedHandle::Create(this))
{
    if (mHandle == nullptr)
        throw std::bad_alloc();
}

SharedObject::~SharedObject()
{
    SharedHandle::ReleaseWeak(mHandle);
}

void SharedObject::Destroy()
{
    delete this;
}

} // namespace tesk::mem
