// Fendle::ModalFlags: the widget flags that travel down the tree in every pass.
#pragma once

#include <cstdint>

namespace Fendle {

// Bits of the widget flags.
enum WidgetFlag : uint32_t {
    kWidgetUpdate = 1,
    kWidgetMarkDirty = 2,
    kWidgetDraw = 4,
    kWidgetClip = 8,
    kWidgetMouse = 16,
    kWidgetNoEffect = 32,
};

// Widgets from the modal one upward use `flags`, the ones below it `underModalFlags`.
struct ModalFlags
{
    uint32_t flags = 0;
    uint32_t underModalFlags = 0;
    bool isOverModal = true;

    uint32_t Effective() const { return isOverModal ? flags : underModalFlags; }
    // Applies a container's modifiers to both sets.
    void Apply(uint32_t add, uint32_t remove)
    {
        flags = (flags | add) & ~remove;
        underModalFlags = (underModalFlags | add) & ~remove;
    }
};

} // namespace Fendle
