// The shared renderer that draws nothing.
#include "tesk/render/GraphicsNullRender.h"

namespace Fendle {

GraphicsNullRender& GraphicsNullRender::Instance()
{
    static GraphicsNullRender instance;
    return instance;
}

} // namespace Fendle
