// The fixed-buffer text stream: formatting in the classic locale into caller memory.
#include "tesk/core/FixedTextStream.h"

#include <locale>

namespace tesk {

FixedTextStream::Buffer::Buffer(char* buffer, size_t size)
{
    char* end = size > 0 ? buffer + size - 1 : buffer;
    setp(buffer, end);
}

FixedTextStream::FixedTextStream(char* buffer, size_t size)
    : std::ostream(nullptr), mBuffer(buffer, size), mText(buffer)
{
    rdbuf(&mBuffer);
    // Numbers are written the same way whatever the user's locale.
    imbue(std::locale::classic());
    if (size > 0)
        mText[0] = '\0';
}

const char* FixedTextStream::CStr()
{
    mText[Length()] = '\0';
    return mText;
}

void FixedTextStream::Reset()
{
    mBuffer.Rewind();
    clear();
    mText[0] = '\0';
}

} // namespace tesk
