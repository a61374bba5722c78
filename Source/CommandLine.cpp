// Splitting the process's command line into arguments.
#include "CommandLine.h"

#include <cstring>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

void CommandLine::Split(const char* text)
{
    mCount = 0;
    mArguments[0] = nullptr;
    size_t write = 0;
    const char* p = text != nullptr ? text : "";
    while (mCount < kMaxArguments && write < kBufferSize) {
        while (IsBlank(*p))
            ++p;
        if (*p == '\0')
            break;
        const size_t start = write;
        bool quoted = false;
        // The last place of the buffer is kept for the argument's NUL.
        while (*p != '\0' && write < kBufferSize - 1) {
            const char c = *p;
            if (c == '"') {
                ++p;
                if (quoted)
                    break;
                quoted = true;
                continue;
            }
            if (!quoted && IsBlank(c))
                break;
            mBuffer[write++] = c;
            ++p;
        }
        if (write > start) {
            mBuffer[write++] = '\0';
            mArguments[mCount++] = mBuffer + start;
        }
        // A full buffer (an argument cut at its end, or no room for one more) ends the
        // splitting.
        if (write >= kBufferSize - 1)
            break;
    }
    mArguments[mCount] = nullptr;
}

void JoinArguments(int argc, const char* const* argv, char* out, size_t outSize)
{
    if (outSize == 0)
        return;
    size_t length = 0;
    auto append = [&](char c) {
        if (length + 1 < outSize)
            out[length++] = c;
    };
    for (int i = 0; i < argc; ++i) {
        const char* argument = argv[i];
        bool needsQuotes = *argument == '\0';
        for (const char* c = argument; *c != '\0'; ++c)
            needsQuotes = needsQuotes || IsBlank(*c);
        if (i > 0)
            append(' ');
        if (needsQuotes)
            append('"');
        for (const char* c = argument; *c != '\0'; ++c)
            append(*c);
        if (needsQuotes)
            append('"');
    }
    out[length] = '\0';
}
