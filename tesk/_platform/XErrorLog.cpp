/*
 * Turns the numbers of an X error into one line for the log, or into an empty string when nothing
 * new is to be said. Tell first settles under the lock whether the error's kind is new and, if so,
 * keeps it in a table of fixed size; only then, with the lock released, does it build the text.
 * The words come from two constant tables indexed directly by opcode and error code, and a number
 * without a name there is printed as it is.
 */
#include "tesk/_platform/XErrorLog.h"

#include <X11/X.h>
#include <X11/Xproto.h>

#include <iterator>
#include <sstream>
#include <utility>

namespace Fendle {

namespace {

// Names of the core protocol's requests, by their major opcode; extensions have theirs above 127.
constexpr const char* kCoreRequests[] = {
    "", "CreateWindow", "ChangeWindowAttributes", "GetWindowAttributes", "DestroyWindow",
    "DestroySubwindows", "ChangeSaveSet", "ReparentWindow", "MapWindow", "MapSubwindows", "UnmapWindow",
    "UnmapSubwindows", "ConfigureWindow", "CirculateWindow", "GetGeometry", "QueryTree", "InternAtom",
    "GetAtomName", "ChangeProperty", "DeleteProperty", "GetProperty", "ListProperties", "SetSelectionOwner",
    "GetSelectionOwner", "ConvertSelection", "SendEvent", "GrabPointer", "UngrabPointer", "GrabButton",
    "UngrabButton", "ChangeActivePointerGrab", "GrabKeyboard", "UngrabKeyboard", "GrabKey", "UngrabKey",
    "AllowEvents", "GrabServer", "UngrabServer", "QueryPointer", "GetMotionEvents", "TranslateCoords",
    "WarpPointer", "SetInputFocus", "GetInputFocus", "QueryKeymap", "OpenFont", "CloseFont", "QueryFont",
    "QueryTextExtents", "ListFonts", "ListFontsWithInfo", "SetFontPath", "GetFontPath", "CreatePixmap",
    "FreePixmap", "CreateGC", "ChangeGC", "CopyGC", "SetDashes", "SetClipRectangles", "FreeGC", "ClearArea",
    "CopyArea", "CopyPlane", "PolyPoint", "PolyLine", "PolySegment", "PolyRectangle", "PolyArc", "FillPoly",
    "PolyFillRectangle", "PolyFillArc", "PutImage", "GetImage", "PolyText8", "PolyText16", "ImageText8",
    "ImageText16", "CreateColormap", "FreeColormap", "CopyColormapAndFree", "InstallColormap",
    "UninstallColormap", "ListInstalledColormaps", "AllocColor", "AllocNamedColor", "AllocColorCells",
    "AllocColorPlanes", "FreeColors", "StoreColors", "StoreNamedColor", "QueryColors", "LookupColor",
    "CreateCursor", "CreateGlyphCursor", "FreeCursor", "RecolorCursor", "QueryBestSize", "QueryExtension",
    "ListExtensions", "ChangeKeyboardMapping", "GetKeyboardMapping", "ChangeKeyboardControl",
    "GetKeyboardControl", "Bell", "ChangePointerControl", "GetPointerControl", "SetScreenSaver",
    "GetScreenSaver", "ChangeHosts", "ListHosts", "SetAccessControl", "SetCloseDownMode", "KillClient",
    "RotateProperties", "ForceScreenSaver", "SetPointerMapping", "GetPointerMapping", "SetModifierMapping",
    "GetModifierMapping", "", "", "", "", "", "", "", "NoOperation",
};
// The opcode is the index, so a name left out or added would shift those after it. X_NoOperation
// is 127, which makes 128 entries; the seven empty names fill 120 to 126.
static_assert(std::size(kCoreRequests) == X_NoOperation + 1 && X_TranslateCoords == 40 && X_PutImage == 72 &&
              X_ImageText16 == 77 && X_GetModifierMapping == 119);

// Names of the core protocol's error codes; extensions have theirs above 127.
constexpr const char* kCoreErrors[] = {
    "", "BadRequest", "BadValue", "BadWindow", "BadPixmap", "BadAtom", "BadCursor", "BadFont", "BadMatch",
    "BadDrawable", "BadAccess", "BadAlloc", "BadColor", "BadGC", "BadIDChoice", "BadName", "BadLength",
    "BadImplementation",
};
static_assert(std::size(kCoreErrors) == BadImplementation + 1 && BadDrawable == 9);

} // namespace

// The minor opcode is part of the kind and the resource is not: the same failure on another window
// gives an empty string, so the log shows the first resource only.
std::string XErrorLog::Tell(unsigned request, unsigned minor, unsigned code, unsigned long resource)
{
    {
        std::lock_guard lock(mMutex);
        for (size_t i = 0; i < mCount; ++i)
            if (mKinds[i].request == request && mKinds[i].minor == minor && mKinds[i].code == code)
                return {};
        // Known kinds have returned by now. With 32 kept, the 33rd kind finds mFull false and gets
        // the notice; the 34th gets an empty string.
        if (mCount == kKinds)
            return std::exchange(mFull, true) ? std::string() : "X error: more kinds of error than are told; the rest are not logged.\n";
        mKinds[mCount++] = {request, minor, code};
    }
    std::ostringstream line;
    line << "X error: ";
    if (code > 0 && code < std::size(kCoreErrors))
        line << kCoreErrors[code];
    else
        line << "error " << code;
    line << " from request ";
    // Request 12 prints as ConfigureWindow, without its minor; request 130 with minor 3 prints as
    // 130.3.
    if (request < std::size(kCoreRequests) && kCoreRequests[request][0] != '\0')
        line << kCoreRequests[request];
    else
        line << request << '.' << minor;
    // The stream stays in hex from here on, so the decimal numbers must come before.
    line << ", resource 0x" << std::hex << resource << "; the game goes on.\n";
    return line.str();
}

} // namespace Fendle
