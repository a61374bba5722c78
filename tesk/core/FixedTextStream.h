// A text output stream that writes into a character buffer owned by the caller.
#pragma once

#include <cstddef>
#include <ostream>
#include <streambuf>

namespace tesk {

class FixedTextStream : public std::ostream
{
public:
    // Writes at most size - 1 characters into buffer (size >= 1), keeping one byte for the NUL.
    FixedTextStream(char* buffer, size_t size);

    // NUL-terminates the text at the put position and returns the buffer. After an
    // overflow the put position stays at the end of the room, so the text is the part
    // that fitted.
    const char* CStr();
    // Characters written so far (the room's size after an overflow).
    size_t Length() const { return mBuffer.Length(); }
    // Empties the text and clears the stream's failure state.
    void Reset();

private:
    class Buffer : public std::streambuf
    {
    public:
        Buffer(char* buffer, size_t size);
        size_t Length() const { return size_t(pptr() - pbase()); }
        void Rewind() { setp(pbase(), epptr()); }
    };

    Buffer mBuffer;
    char* mText;
};

} // namespace tesk
