// The text reader's value channel: numbers, flags, words and raw text from one value text.
#pragma once

#include "tesk/core/VfsValueIOStream.h"

#include <istream>
#include <streambuf>
#include <string>
#include <string_view>

namespace VFS {

// Numbers are separated by blanks, commas and parentheses; a float followed by "d" is
// an angle in degrees and is read in radians. Parsing ignores the process locale.
class ValueInpTxt final : public ValueIOStream {
public:
    ValueInpTxt();

    // Replaces the text and clears a failed state.
    void SetText(std::string_view text);

    bool isLoading() const override { return true; }
    bool isBinary() const override { return false; }

    int ioUnsigned(unsigned* items, int n) override;
    int ioInt(int* items, int n) override;
    int ioUShort(unsigned short* items, int n) override;
    int ioFloat(float* items, int n) override;
    int ioBool(char* items, int n) override;
    int ioChars(char* buffer, int n) override;
    int ioWord(WordSpan& word) override;
    int ioLiteral(const char* text) override;

    // What a number or a flag read since the text was set could not be made of ("number",
    // "flag"), or null: a word where a number was wanted, letters or signs glued to a number
    // ("0.4x5", "12px"), a flag other than true or false. Running out of text is no fault (a
    // reader may ask for more numbers than a value holds). The archive tells it, with the
    // text, when the value is left.
    const char* Malformed() const { return mMalformed; }
    std::string_view Text() const { return mBuffer.Text(); }

private:
    template <class T>
    int ReadIntegers(T* items, int n);
    bool ReadBool(char& item);

    // Reads the held text in place: a new text is copied into storage kept from value to value.
    class TextBuffer : public std::streambuf {
    public:
        void Set(std::string_view text);
        std::string_view Text() const { return mText; }

    protected:
        pos_type seekoff(off_type offset, std::ios::seekdir dir, std::ios::openmode which) override;
        pos_type seekpos(pos_type position, std::ios::openmode which) override;

    private:
        std::string mText;
    };

    // Whether text is left for a number; whether what follows a number read ends it (the
    // fault kept when it does not).
    bool NumberFollows();
    bool NumberEnded(const char* kind);

    TextBuffer mBuffer;
    std::istream mStream;
    const char* mMalformed = nullptr;
};

} // namespace VFS
