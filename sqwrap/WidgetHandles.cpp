// Shared handles of widgets seen by scripts, cleared when a widget is destroyed.
#include "sqwrap/WidgetHandles.h"

#include "sqwrap/NativeHandles.h"
#include "tesk/_fendle/WidgetContainer.h"

namespace Sqwrap {

namespace {

void ForgetContainer(Fendle::WidgetContainer* container)
{
    ForgetNativeHandle(container);
}

} // namespace

bool PushWidgetHandle(HSQUIRRELVM vm, Fendle::WidgetContainer* container, TypeHead& head)
{
    InstallWidgetHandles();
    return PushNativeHandle(vm, container, head);
}

Fendle::WidgetContainer* ResolveWidgetHandle(void* handle)
{
    return static_cast<Fendle::WidgetContainer*>(ResolveNativeHandle(handle));
}

void InstallWidgetHandles()
{
    // Widgets are pushed from the loading thread as well: the hook is written only once,
    // so the main thread's reads of it never meet a write.
    if (Fendle::gContainerGoneHook != &ForgetContainer)
        Fendle::gContainerGoneHook = &ForgetContainer;
}

} // namespace Sqwrap
