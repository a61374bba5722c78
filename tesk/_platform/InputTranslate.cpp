// Shared by both back ends: key presses, typed text and mouse buttons as window messages.
#include "tesk/_platform/InputTranslate.h"

#include "tesk/_platform/WinMessages.h"

namespace Fendle::input {

using namespace tesk::win;

namespace {

// Turns key, text and mouse input into window messages, handing each one straight to the caller's
// emit callback. Nothing is remembered between calls, so the caller supplies the Ctrl and Alt
// state and the click count. Control characters come from the key press and other typed text goes
// through the UTF-8 decoder; both end as WM_CHAR.
constexpr uint32_t kKeyA = 'A';
constexpr uint32_t kKeyZ = 'Z';

// Decodes one code point; returns the number of bytes used, 0 for a malformed start.
int DecodeUtf8(const unsigned char* text, uint32_t& codePoint)
{
    unsigned char lead = text[0];
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0)
        return 0;
    // The mask strips the length marker from the lead byte: for C3 A9 it is 0x1F, leaving 3, and
    // the loop then makes 3 * 64 + 0x29 = 0xE9.
    codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        // The terminating zero fails this test too, so a sequence cut short at the end of the text
        // is never read past.
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (text[i] & 0x3F);
    }
    return length;
}

} // namespace

uint32_t ControlCharFor(uint32_t virtualKey, bool ctrlHeld)
{
    switch (virtualKey) {
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    default: break;
    }
    // Ctrl+C gives 'C' - 'A' + 1 = 3.
    if (ctrlHeld && virtualKey >= kKeyA && virtualKey <= kKeyZ)
        return virtualKey - kKeyA + 1;
    return 0;
}

void EmitText(const char* utf8, const WindowBackend::Emit& emit)
{
    const auto* text = reinterpret_cast<const unsigned char*>(utf8);
    while (*text) {
        uint32_t codePoint = 0;
        int used = DecodeUtf8(text, codePoint);
        if (used == 0) {
            // Moving on by a single byte lets decoding resume at the next valid lead byte.
            ++text;
            continue;
        }
        emit(WM_CHAR, codePoint, 1);
        text += used;
    }
}

void EmitKeyDown(uint32_t virtualKey, bool ctrlHeld, bool altHeld, const WindowBackend::Emit& emit)
{
    emit(altHeld ? WM_SYSKEYDOWN : WM_KEYDOWN, virtualKey, 1);
    // With Alt held no character follows, not even for Enter or Tab.
    if (altHeld)
        return;
    if (uint32_t character = ControlCharFor(virtualKey, ctrlHeld))
        emit(WM_CHAR, character, 1);
}

void EmitKeyUp(uint32_t virtualKey, bool altHeld, const WindowBackend::Emit& emit)
{
    emit(altHeld ? WM_SYSKEYUP : WM_KEYUP, virtualKey, 1);
}

void EmitButtonDown(int button, int clicks, int x, int y, const WindowBackend::Emit& emit)
{
    // Clicks 1, 2, 3, 4 give down, double, down, double.
    bool second = clicks >= 2 && clicks % 2 == 0;
    uint32_t message = button == kRight ? (second ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN)
                     : button == kMiddle ? (second ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN)
                     : (second ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN);
    emit(message, 0, MakeLParam(x, y));
}

void EmitButtonUp(int button, int x, int y, const WindowBackend::Emit& emit)
{
    // Any button other than right or middle counts as left, as in EmitButtonDown.
    uint32_t message = button == kRight ? WM_RBUTTONUP : button == kMiddle ? WM_MBUTTONUP : WM_LBUTTONUP;
    emit(message, 0, MakeLParam(x, y));
}

void EmitMouseMove(int x, int y, const WindowBackend::Emit& emit)
{
    emit(WM_MOUSEMOVE, 0, MakeLParam(x, y));
}

void EmitWheel(int delta, int x, int y, const WindowBackend::Emit& emit)
{
    emit(WM_MOUSEWHEEL, MakeWParam(0, delta), MakeLParam(x, y));
}

} // namespace Fendle::input
