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
    if (ContentErrorListener listener = gListener.load())
        listener(text.c_str());
    if (GameHost* app = GetGameHost())
        app->ReportError(text.c_str());
    else
        TESK_LOG << "content error: " << text.c_str() << '\n';
}

void ReportContentErrorIn(const nstd::string& file, const nstd::string& what)
{
    ReportContentError(nstd::string(tesk::ContentErrorIn(file.view(), what.view())));
}

nstd::string WrittenPath(const nstd::string& path)
{
    return nstd::string(tesk::ReportedPath(path.view()));
}

ContentErrorListener SetContentErrorListener(ContentErrorListener listener)
{
    return gListener.exchange(listener);
}
