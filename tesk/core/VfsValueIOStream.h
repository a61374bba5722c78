// The typed value channel of an archive: reads or writes single values as text or bytes.
#pragma once

namespace VFS {

// A word buffer: its room, and the length read (reader) or to be written (writer).
struct WordSpan {
    char* data = nullptr;
    int capacity = 0;
    int length = 0;
};

// Every array operation takes a pointer and a count and returns the number of items
// transferred; a failed channel transfers nothing until its next value is entered.
class ValueIOStream {
public:
    virtual ~ValueIOStream() = default;

    virtual bool isLoading() const = 0;
    virtual bool isSaving() const { return !isLoading(); }
    virtual bool isBinary() const = 0;
    virtual bool isText() const { return !isBinary(); }

    virtual int ioUnsigned(unsigned* items, int n) = 0;
    virtual int ioInt(int* items, int n) = 0;
    virtual int ioUShort(unsigned short* items, int n) = 0;
    virtual int ioFloat(float* items, int n) = 0;
    // Bytes holding 0 or 1.
    virtual int ioBool(char* items, int n) = 0;
    // Raw characters, blanks included.
    virtual int ioChars(char* buffer, int n) = 0;
    virtual int ioWord(WordSpan& word) = 0;
    // A writer emits the text; a reader steps over it (a blank skips any white space,
    // every other character is taken when it is the next one).
    virtual int ioLiteral(const char* text) = 0;
};

} // namespace VFS
