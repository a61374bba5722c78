// The cursor base and hiding the system pointer.
#include "tesk/render/Cursor.h"

#include "tesk/_fendle/WinPlatform.h"
#include "tesk/core/Debug.h"

namespace tesk {

void Cursor::Draw(Render* render, int x, int y) { TESK_RTNEVER("a system cursor is never drawn"); }

void Cursor::Update(unsigned ms) { TESK_RTNEVER("a system cursor is never updated"); }

void HideCursor()
{
    if (Fendle::WinPlatform* platform = Fendle::WinPlatform::Instance())
        platform->SetCursor(0);
}

} // namespace tesk
