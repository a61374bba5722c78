// Splits the process's command line into arguments the way the program always has: at
// blanks, with double quotes grouping, into one fixed buffer.
#pragma once

#include <cstddef>

class CommandLine {
public:
    // At most this many arguments are kept, the program path included.
    static constexpr int kMaxArguments = 15;
    // Room for the characters of all arguments and their terminating NULs.
    static constexpr size_t kBufferSize = 512;

    CommandLine() = default;
    explicit CommandLine(const char* text) { Split(text); }
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // Replaces the arguments by those of the text. White space separates arguments
    // outside quotes; a double quote opens quoting, and a closing one ends the argument at
    // once. A sixteenth argument and everything after it are dropped; an argument that
    // reaches the end of the buffer is cut there and ends the splitting.
    void Split(const char* text);

    int Count() const { return mCount; }
    // Null-terminated; the first entry is the program path.
    char** Arguments() { return mArguments; }
    const char* At(int index) const { return mArguments[index]; }

private:
    char mBuffer[kBufferSize] = {};
    char* mArguments[kMaxArguments + 1] = {};
    int mCount = 0;
};

// The text of a command line for arguments that the host has already split: blank-
// separated, an argument with white space (or an empty one) in double quotes.
void JoinArguments(int argc, const char* const* argv, char* out, size_t outSize);
