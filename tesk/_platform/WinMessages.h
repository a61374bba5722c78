// Window message numbers, key codes and parameter packing of the window layer's queue.
#pragma once

#include <cstdint>

namespace tesk::win {

// Message numbers as the window procedure knows them.
enum Message : uint32_t {
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_ENABLE = 0x000A,
    WM_CLOSE = 0x0010,
    WM_QUERYOPEN = 0x0013,
    WM_SYSCOLORCHANGE = 0x0015,
    WM_ENDSESSION = 0x0016,
    WM_ACTIVATEAPP = 0x001C,
    WM_SETCURSOR = 0x0020,
    WM_DISPLAYCHANGE = 0x007E,
    WM_NCLBUTTONDOWN = 0x00A1,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    // The SYS key messages stand in for the plain ones while Alt is held, so code that follows key
    // state has to handle both pairs.
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCHAR = 0x0106,
    WM_SYSCOMMAND = 0x0112,
    WM_TIMER = 0x0113,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSEWHEEL = 0x020A,
    // The single-instance notice; a registered message in the range the system hands out.
    WM_INSTANCE_NOTIFY = 0xC000,
};

// Travels in the wParam of WM_SIZE, while the lParam packs the new client width low and height
// high.
enum SizeKind : uint32_t { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };
enum ActivateKind : uint32_t { WA_INACTIVE = 0, WA_ACTIVE = 1 };
enum SysCommand : uint32_t { SC_SCREENSAVE = 0xF140, SC_MONITORPOWER = 0xF170 };

// Virtual-key codes.
enum VirtualKey : uint32_t {
    // Letters and digits need no names here, since their codes equal the ASCII capitals and
    // digits. Function keys run consecutively from VK_F1, so F4 is 112 + 3 = 115.
    VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18,
    VK_PAUSE = 19, VK_CAPITAL = 20, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34,
    VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40,
    VK_INSERT = 45, VK_DELETE = 46, VK_LWIN = 91, VK_RWIN = 92, VK_NUMPAD0 = 96,
    VK_MULTIPLY = 106, VK_ADD = 107, VK_SUBTRACT = 109, VK_DECIMAL = 110, VK_DIVIDE = 111,
    VK_F1 = 112, VK_F4 = 115, VK_F12 = 123, VK_OEM_1 = 186, VK_OEM_PLUS = 187,
    VK_OEM_COMMA = 188, VK_OEM_MINUS = 189, VK_OEM_PERIOD = 190, VK_OEM_2 = 191,
    VK_OEM_3 = 192, VK_OEM_4 = 219, VK_OEM_5 = 220, VK_OEM_6 = 221, VK_OEM_7 = 222,
};

// One wheel notch.
constexpr int kWheelDelta = 120;

constexpr intptr_t MakeLParam(int low, int high)
{
    // Masking stops a negative low half from overwriting the high one: (-5, 10) packs to
    // 0x000AFFFB. Going through uint32_t keeps a set bit 31 from being sign-extended into a 64-bit
    // result.
    return static_cast<intptr_t>(static_cast<uint32_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}
constexpr uintptr_t MakeWParam(int low, int high)
{
    return static_cast<uintptr_t>(static_cast<uint32_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}
constexpr int LowSigned(uintptr_t value)
{
    // Narrowing to 16 bits before widening restores the sign, so 0xFFFB gives -5 rather than
    // 65531, as coordinates left of the client area need.
    return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
}
constexpr int HighSigned(uintptr_t value)
{
    // A wheel turn of -120 packed as the high half becomes 0xFF88 and comes back here as -120.
    return static_cast<int16_t>(static_cast<uint16_t>((value >> 16) & 0xFFFF));
}

} // namespace tesk::win
