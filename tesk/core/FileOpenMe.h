// Opening a document or link with the host's "open" action, limited to safe targets.
#pragma once

namespace tesk {

// The host's way of opening a target (the desktop back end installs one over its
// window system). Returns a shell-style code: values from 0 to 32 mean failure.
using ShellOpenHandler = int (*)(const char* target);
// Installs a handler and returns the previous one; null restores the default, which only
// logs the target (the headless behaviour).
ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler);

// Flag bits of FileOpenMe.
constexpr unsigned kOpenMeResolve = 1;  // resolve through the file system first (a real file)
constexpr unsigned kOpenMeQuiet = 2;    // report no failure

// Opens a file or link. Only http(s) links and files that the file system resolves to a
// real file are handed to the host; an internet-shortcut file (".url") opens the http(s)
// link it names. Anything else is refused like a failed open.
bool FileOpenMe(const char* path, unsigned flags);

// The http(s) link that a target stands for, or empty when it is not one.
// "http:\\host\page" (a link normalised as a file path) counts as "http://host/page".
bool ShellLinkOf(const char* target, char* out, unsigned outSize);

} // namespace tesk
