// The one road for errors found in level content: the game's content-error reporter.
#pragma once

#include "tesk/core/nstd_string.h"

// Hands the text to the application's content-error reporter; without an application
// (tools, tests) the text goes to the log. A content error never stops the game. A text that
// names a file writes its path with "/" (tesk::ContentErrorIn, tesk::ReportedPath).
void ReportContentError(const nstd::string& text);
// "<file>: <what>" (tesk::ContentErrorIn): a fault of a whole file, its path written with "/".
void ReportContentErrorIn(const nstd::string& file, const nstd::string& what);
// A path inside a report's text, written with "/" (tesk::ReportedPath).
nstd::string WrittenPath(const nstd::string& path);

// A listener that sees every content error before it is reported (tests watch the texts
// this way); returns the previous listener.
using ContentErrorListener = void (*)(const char* text);
ContentErrorListener SetContentErrorListener(ContentErrorListener listener);
