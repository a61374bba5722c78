// The engine's road for content errors: the application's hook, or the log.
#include "tesk/core/ContentErrors.h"

#include "tesk/core/Debug.h"

#include <atomic>

namespace tesk {

namespace {
std::atomic<ContentErrorHook> gHook{nullptr};
}

ContentErrorHook SetContentErrorHook(ContentErrorHook hook)
{
    return gHook.exchange(hook);
}

void ReportContentError(const char* text)
{
    if (ContentErrorHook hook = gHook.load())
        hook(text);
    else
        TESK_LOG << "Content error: " << text << '\n';
}

} // namespace tesk
