// The fallback for text commands that no registered handler takes.
#pragma once

#include <cstdint>

// Where both default handlers of the command processor send a command at first: nothing
// registers special handlers here, so every command goes on to TeskCM_OnCommandFinally.
int TeskCM_OnCommand(const char* command, const char* argument, int32_t flags);
// A "cm:" command that nobody handles is a line in the log, and the program goes on; any
// other command is dropped silently.
void TeskCM_OnCommandFinally(const char* command, const char* argument);
