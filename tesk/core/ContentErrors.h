// Content errors that the engine's readers find on their own (a file that reads, but not
// whole): handed to the hook the application installs, so that they reach the same error
// list and box as the errors the game finds. Without a hook they go to the log.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tesk {

using ContentErrorHook = void (*)(const char* text);
// Returns the previous hook; null puts the log back.
ContentErrorHook SetContentErrorHook(ContentErrorHook hook);
// Any thread. The text is told as it is: the helpers below write its paths.
void ReportContentError(const char* text);

// A path as every report writes it: "/" between its parts, so that an author can paste it
// into a shell (the engine's own paths keep "\" inside).
std::string ReportedPath(std::string_view path);

// "<file>: <what>": a fault of a whole file (missing, or without what its reader needs), the
// file written as ReportedPath writes it.
std::string ContentErrorIn(std::string_view file, std::string_view what);

// "<file>, line <L>, column <C>: <what>": how a reader names the place of a fault in a file,
// the file as the content names it, written as ReportedPath writes it (", column <C>" left
// out when the column is not known, below 1).
std::string ContentErrorAt(std::string_view file, int line, int column, std::string_view what);

// A name in a content file that names nothing where it points (an image id the manifest
// lacks, an object its level does not have, a sound, a string id, a level, an include):
// "<file>, line <L>: <kind> \"<name>\" names nothing <where>" (", line <L>" left out when the
// line is not known, below 1; the file and the where, which the engine writes, with their
// paths as ReportedPath writes them; the name as the content gives it). The readers that resolve names all tell it in these words,
// so that the author finds the file, the line and the name; the reader goes on as it would
// without the thing named.
std::string NamesNothing(std::string_view file, int line, std::string_view kind, std::string_view name,
                         std::string_view where);
// The same, reported as a content error once per run for one file, kind and name: a file read
// again (a location played again, a cursor set chosen again) or naming it on several lines
// tells it no second time. Any thread. Returns whether it was reported now.
bool ReportNamesNothing(std::string_view file, int line, std::string_view kind, std::string_view name,
                        std::string_view where);
// Reports the text as a content error unless a report of the same key (one fault of one file)
// was made this run; the reports above and the elements no reader takes are told through it.
bool ReportContentErrorOnce(std::string key, const std::string& text);
// A number (form "number") or a flag (form "flag (true or false)") that a reader cannot make
// of a value's text: "<file>, line <L>: \"<text>\" in <what> is not a <form>", what naming
// the value (`attribute "scale" of "Anima"`, `element "Pos"`), reported once per run for one
// file, line, value and text. The reader goes on with what it kept. Returns whether it was
// reported now.
bool ReportNotANumber(std::string_view file, int line, std::string_view text, std::string_view what,
                      std::string_view form = "number");
// A word in a content file that is none of the fixed words its reader compares it with:
// "<file>, line <L>: <kind> \"<word>\" is none of: <words>" (", line <L>" left out below 1),
// reported once per run for one file, kind and word, as ReportNamesNothing. Returns whether
// it was reported now.
std::string NoneOf(std::string_view file, int line, std::string_view kind, std::string_view word,
                   std::string_view words);
bool ReportNoneOf(std::string_view file, int line, std::string_view kind, std::string_view word,
                  std::string_view words);
// Forgets what was told (for tests that read the same file in one process).
void ForgetNamesTold();
// Whether a word at that line of the file was told none of its set (ReportNoneOf): what its
// reader then leaves unread there is that fault's, not told again.
bool WordToldAt(std::string_view file, int line);

// The longest error text that is kept, shown and written whole; content and scripts make
// texts of any length.
inline constexpr std::size_t kMaxErrorTextBytes = 2048;
// The text, or its first bytes up to max (never inside a UTF-8 sequence) followed by "...".
std::string CutErrorText(std::string_view text, std::size_t max = kMaxErrorTextBytes);

} // namespace tesk
