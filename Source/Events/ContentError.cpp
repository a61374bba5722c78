// Reporting content errors through the application, or the log without one.
#include "Events/ContentError.h"

#include "Events/GameHost.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/Debug.h"

#include <atomic>

namespace {
std::atomic<ContentErrorListener> gListener{nullptr};

// What the engine's readers find on their own takes the same road.
void FromEngine(const char* text)
{
    ReportContentError(nstd::string(text));
}
[[maybe_unused]] const tesk::ContentErrorHook gEngineRoad = tesk::SetContentErrorHook(&FromEngine);
} // namespace

void ReportContentError(const nstd::string& text)
{
    // Whoever made the text, its paths reach the author written with "/".
    const std::string written = tesk::ReportedPath(text.c_str());
    if (ContentErrorListener listener = gListener.load())
        listener(written.c_str());
    if (GameHost* app = GetGameHost())
        app->ReportError(written.c_str());
    else
        TESK_LOG << "content error: " << written << '\n';
}

ContentErrorListener SetContentErrorListener(ContentErrorListener listener)
{
    return gListener.exchange(listener);
}
