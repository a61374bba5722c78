// Content errors that the engine's readers find on their own (a file that reads, but not
// whole): handed to the hook the application installs, so that they reach the same error
// list and box as the errors the game finds. Without a hook they go to the log.
#pragma once

namespace tesk {

using ContentErrorHook = void (*)(const char* text);
// Returns the previous hook; null puts the log back.
ContentErrorHook SetContentErrorHook(ContentErrorHook hook);
// Any thread.
void ReportContentError(const char* text);

} // namespace tesk
