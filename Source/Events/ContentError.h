// The one road for errors found in level content: the game's content-error reporter.
#pragma once

#include "tesk/core/nstd_string.h"

// Hands the text to the application's content-error reporter; without an application
// (tools, tests) the text goes to the log. A content error never stops the game. Its paths
// are written with "/" (tesk::ReportedPath), whoever made the text.
void ReportContentError(const nstd::string& text);

// A listener that sees every content error before it is reported (tests watch the texts
// this way); returns the previous listener.
using ContentErrorListener = void (*)(const char* text);
ContentErrorListener SetContentErrorListener(ContentErrorListener listener);
