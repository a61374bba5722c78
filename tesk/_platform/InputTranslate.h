// Shared by both back ends: key presses, typed text and mouse buttons as window messages.
#pragma once

#include <cstdint>

#include "tesk/_platform/WindowBackend.h"

namespace Fendle::input {

enum Button : int { kLeft = 1, kMiddle = 2, kRight = 3 };

// The control character the system types with a key: Backspace 8, Tab 9, Enter 13,
// Escape 27, and Ctrl with a letter 1 to 26 (copy, paste, cut and undo in edit fields).
// 0 when the key types no control character.
uint32_t ControlCharFor(uint32_t virtualKey, bool ctrlHeld);

// One WM_CHAR per code point of the UTF-8 text; malformed bytes are skipped.
void EmitText(const char* utf8, const WindowBackend::Emit& emit);

// A key press: key down, its control character when it types one, then nothing more
// (the key up is a separate event). Alt makes it a system key.
void EmitKeyDown(uint32_t virtualKey, bool ctrlHeld, bool altHeld, const WindowBackend::Emit& emit);
void EmitKeyUp(uint32_t virtualKey, bool altHeld, const WindowBackend::Emit& emit);

// A button press with the system's click count: every second click of a series is a
// double click.
void EmitButtonDown(int button, int clicks, int x, int y, const WindowBackend::Emit& emit);
void EmitButtonUp(int button, int x, int y, const WindowBackend::Emit& emit);
void EmitMouseMove(int x, int y, const WindowBackend::Emit& emit);
// Wheel movement in raw units (120 a notch).
void EmitWheel(int delta, int x, int y, const WindowBackend::Emit& emit);

} // namespace Fendle::input
