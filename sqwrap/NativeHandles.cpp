// Shared handles of native objects seen by scripts, cleared when an object ends.
#include "sqwrap/NativeHandles.h"

#include <atomic>
#include <memory>
#include <unordered_map>

#include "sqwrap/Instance.h"
#include "sqwrap/ScriptLock.h"

namespace Sqwrap {

namespace {

struct Handle
{
    void* object;
};
using SharedHandle = std::shared_ptr<Handle>;

// One handle per object that scripts have seen and that still lives; used under the
// script lock.
std::unordered_map<const void*, SharedHandle>& Handles()
{
    static std::unordered_map<const void*, SharedHandle> handles;
    return handles;
}

// How many objects have a handle: an object ending while none has one takes no lock.
std::atomic<int> gHandleCount{0};

SQInteger ReleaseInstanceHandle(SQUserPointer pointer, SQInteger)
{
    ScriptLock lock;
    delete static_cast<SharedHandle*>(pointer);
    return 1;
}

} // namespace

bool PushNativeHandle(HSQUIRRELVM vm, void* object, TypeHead& head)
{
    if (object == nullptr) {
        sq_pushnull(vm);
        return true;
    }
    ScriptLock lock;
    SharedHandle& handle = Handles()[object];
    if (!handle) {
        handle = std::make_shared<Handle>(Handle{object});
        gHandleCount.fetch_add(1);
    }
    // Owned here until the instance holds it: making the instance may run out of memory.
    auto instanceHandle = std::make_unique<SharedHandle>(handle);
    if (!PushInstance(vm, instanceHandle.get(), head))
        return false;
    sq_setreleasehook(vm, -1, &ReleaseInstanceHandle);
    instanceHandle.release();
    return true;
}

void* ResolveNativeHandle(void* handle)
{
    return handle != nullptr ? (*static_cast<SharedHandle*>(handle))->object : nullptr;
}

void ForgetNativeHandle(const void* object)
{
    if (gHandleCount.load() == 0)
        return;
    ScriptLock lock;
    auto found = Handles().find(object);
    if (found == Handles().end())
        return;
    found->second->object = nullptr;
    Handles().erase(found);
    gHandleCount.fetch_sub(1);
}

} // namespace Sqwrap
