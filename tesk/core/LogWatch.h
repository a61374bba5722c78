// A watch on the log's lines, for drivers that wait until the program has reached a step
// it names in its log (the headless input's "wait").
#pragma once

#include <string>

namespace tesk {

// Watches the lines written from now on for the text (empty: watches nothing).
void WatchLog(const std::string& text);
// Whether a line written since the last WatchLog held its text. Each thread's line is
// written out when its next line starts; the calling thread's is written out first.
bool LogWatchSeen();

} // namespace tesk
