// Reporting content errors through the application, or the log without one.
#include "Events/ContentError.h"

#include "Events/GameHost.h"
#include "tesk/core/Debug.h"

#include <atomic>

namespace {
std::atomic<ContentErrorListener> gListener{nullptr};
}

void ReportContentError(const nstd::string& text)
{
    if (ContentErrorListener listener = gListener.load())
        listener(text.c_str());
    if (GameHost* app = GetGameHost())
        app->ReportError(text.c_str());
    else
        TESK_LOG << "content error: " << text.c_str() << '\n';
}

ContentErrorListener SetContentErrorListener(ContentErrorListener listener)
{
    return gListener.exchange(listener);
}
