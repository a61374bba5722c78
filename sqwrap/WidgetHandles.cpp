// Shared handles of widgets seen by scripts, cleared when a widget is destroyed.
#include "sqwrap/WidgetHandles.h"

#include <memory>
#include <unordered_map>

#include "sqwrap/Instance.h"
#include "sqwrap/ScriptLock.h"
#include "tesk/_fendle/WidgetContainer.h"

namespace Sqwrap {

namespace {

struct Handle
{
    Fendle::WidgetContainer* container;
};
using SharedHandle = std::shared_ptr<Handle>;

// One handle per container that scripts have seen and that still lives.
std::unordered_map<const Fendle::WidgetContainer*, SharedHandle>& Handles()
{
    static std::unordered_map<const Fendle::WidgetContainer*, SharedHandle> handles;
    return handles;
}

SQInteger ReleaseInstanceHandle(SQUserPointer pointer, SQInteger)
{
    ScriptLock lock;
    delete static_cast<SharedHandle*>(pointer);
    return 1;
}

void ForgetContainer(Fendle::WidgetContainer* container)
{
    ScriptLock lock;
    auto found = Handles().find(container);
    if (found == Handles().end())
        return;
    found->second->container = nullptr;
    Handles().erase(found);
}

} // namespace

bool PushWidgetHandle(HSQUIRRELVM vm, Fendle::WidgetContainer* container, TypeHead& head)
{
    if (container == nullptr) {
        sq_pushnull(vm);
        return true;
    }
    ScriptLock lock;
    InstallWidgetHandles();
    SharedHandle& handle = Handles()[container];
    if (!handle)
        handle = std::make_shared<Handle>(Handle{container});
    auto* instanceHandle = new SharedHandle(handle);
    if (!PushInstance(vm, instanceHandle, head)) {
        delete instanceHandle;
        return false;
    }
    sq_setreleasehook(vm, -1, &ReleaseInstanceHandle);
    return true;
}

Fendle::WidgetContainer* ResolveWidgetHandle(void* handle)
{
    return handle != nullptr ? (*static_cast<SharedHandle*>(handle))->container : nullptr;
}

void InstallWidgetHandles()
{
    Fendle::gContainerGoneHook = &ForgetContainer;
}

} // namespace Sqwrap
