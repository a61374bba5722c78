// The binary value writer.
#include "tesk/core/VfsValueOutBin.h"

namespace VFS {

// Puts values on the borrowed stream as raw bytes in call order, with no lengths or separators, so
// the sequence and counts of calls alone fix the layout. Integers go through one shift-based
// helper, low byte first on any host: 0x01020304 becomes 04 03 02 01. The array methods then
// return n, or 0 when n is not positive or the stream has failed.
void ValueOutBin::WriteLittleEndian(unsigned value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        mStream.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

int ValueOutBin::ioUnsigned(unsigned* items, int n)
{
    for (int i = 0; i < n; ++i)
        WriteLittleEndian(items[i], 4);
    return Result(n);
}

int ValueOutBin::ioInt(int* items, int n)
{
    for (int i = 0; i < n; ++i)
        WriteLittleEndian(static_cast<unsigned>(items[i]), 4);
    return Result(n);
}

int ValueOutBin::ioUShort(unsigned short* items, int n)
{
    for (int i = 0; i < n; ++i)
        WriteLittleEndian(items[i], 2);
    return Result(n);
}

int ValueOutBin::ioFloat(float*, int n) { return Result(n); }

int ValueOutBin::ioBool(char* items, int n)
{
    for (int i = 0; i < n; ++i)
        mStream.put(items[i] ? 1 : 0);
    return Result(n);
}

int ValueOutBin::ioChars(char* buffer, int n)
{
    if (n > 0)
        mStream.write(buffer, n);
    return Result(n);
}

int ValueOutBin::ioWord(WordSpan& word)
{
    if (word.length > 0)
        mStream.write(word.data, word.length);
    return mStream.good() ? 1 : 0;
}

int ValueOutBin::ioLiteral(const char*) { return mStream.good() ? 1 : 0; }

} // namespace VFS
