// WinCursor: a pointer the system draws (a system shape, the built-in dragging hand or a
// ".cur"/".ani" file); tesk::LoadCursorFile.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "tesk/_fendle/WinPlatform.h"
#include "tesk/core/Path.h"
#include "tesk/render/Cursor.h"
#include "tesk/render/CursorFrames.h"

namespace tesk {

class WinCursor : public Cursor {
public:
    explicit WinCursor(Fendle::SystemCursor shape);
    explicit WinCursor(CursorFrames frames);
    // Reads the file through the file system; a file that cannot be read leaves the
    // cursor without a handle, and showing it shows no pointer.
    explicit WinCursor(const vfs::Path& file);
    ~WinCursor() override;

    // Hands the pointer to the system.
    void Show() override;

    // The window layer's handle, made on the first Show (on the main thread, where the
    // window layer lives); 0 when there is none.
    Fendle::WinPlatform::CursorHandle Handle() const { return mHandle; }
    const CursorFrames& Frames() const { return mFrames; }

private:
    bool mIsShape = false;
    Fendle::SystemCursor mShape = Fendle::SystemCursor::Arrow;
    CursorFrames mFrames;
    bool mHandleMade = false;
    Fendle::WinPlatform::CursorHandle mHandle = 0;
};

// A ".cur" or ".ani" file: the path as given when it has one of those extensions, else
// the path with ".cur", then with ".ani" appended; none when no file is found.
boost::intrusive_ptr<Cursor> LoadCursorFile(const vfs::Path& path);

} // namespace tesk
