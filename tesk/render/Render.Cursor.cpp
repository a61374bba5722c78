// The renderer draws a shown cursor over the finished frame at the system mouse position.
#include "tesk/render/Render.h"

#include "tesk/_fendle/WinPlatform.h"
#include "tesk/render/Cursor.h"

namespace tesk {

void Render::DrawCursorAtMouse(Cursor* cursor)
{
    const Fendle::WinPlatform* platform = Fendle::WinPlatform::Instance();
    int x = 0;
    int y = 0;
    if (!platform || !platform->GetCursorPos(x, y))
        return;
    const Fendle::TRect<int>& window = mWindowViewport;
    if (window.mWidth <= 0 || window.mHeight <= 0)
        return;
    mMouseX = (x - window.mX) * mLogicalWidth / window.mWidth;
    mMouseY = (y - window.mY) * mLogicalHeight / window.mHeight;
    cursor->Draw(this, mMouseX, mMouseY);
}

} // namespace tesk
