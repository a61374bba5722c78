// The text reader's value channel.
#include "tesk/core/VfsValueInpTxt.h"

#include <locale>
#include <string>

namespace VFS {

namespace {

// Degrees to radians for angles written with a "d" suffix.
constexpr float kDegreesToRadians = 0.017453292f;

// Letters of "false", the longest word a flag can be.
constexpr int kLongestFlagWord = 5;

// ASCII classes only: the process locale must not change how content files read.
bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// An opening parenthesis does not end a word; the number readers step over it with ioLiteral. EOF
// counts as an end, so the last number of a text needs no separator.
bool IsWordEnd(int c) { return c == EOF || IsSpace(c) || c == ',' || c == ')'; }

} // namespace

void ValueInpTxt::TextBuffer::Set(std::string_view text)
{
    mText.assign(text);
    char* begin = mText.data();
    // The pointers go into the storage of mText, so they must be set again after the assign.
    setg(begin, begin, begin + mText.size());
}

std::streambuf::pos_type ValueInpTxt::TextBuffer::seekoff(off_type offset, std::ios::seekdir dir,
                                                         std::ios::openmode which)
{
    const off_type base = dir == std::ios::beg ? 0 : dir == std::ios::cur ? gptr() - eback() : egptr() - eback();
    const off_type target = base + offset;
    // The end itself is a legal target. In a text of 10 characters, 3 on from position 4 gives 7,
    // while 7 on gives 11 and is refused without moving.
    if (!(which & std::ios::in) || target < 0 || target > egptr() - eback())
        return pos_type(off_type(-1));
    setg(eback(), eback() + target, egptr());
    return pos_type(target);
}

std::streambuf::pos_type ValueInpTxt::TextBuffer::seekpos(pos_type position, std::ios::openmode which)
{
    return seekoff(off_type(position), std::ios::beg, which);
}

// The classic locale fixes '.' as the decimal point and uses no digit grouping, whatever the
// process locale is.
ValueInpTxt::ValueInpTxt() : mStream(&mBuffer) { mStream.imbue(std::locale::classic()); }

void ValueInpTxt::SetText(std::string_view text)
{
    mBuffer.Set(text);
    // Reading the previous text to its end leaves the end-of-file state set, and with it the new
    // text would give no items.
    mStream.clear();
    mMalformed = nullptr;
}

// Before a number: false at the end of the text (running out is no fault).
bool ValueInpTxt::NumberFollows()
{
    if (!mStream.good())
        return false;
    mStream >> std::ws;
    if (mStream.peek() == EOF)
        return false;
    return true;
}

// After a number: what follows must end it (white space, a comma, a parenthesis, the end).
bool ValueInpTxt::NumberEnded(const char* kind)
{
    if (IsWordEnd(mStream.peek()))
        return true;
    if (mMalformed == nullptr)
        mMalformed = kind;
    return false;
}

int ValueInpTxt::ioLiteral(const char* text)
{
    for (; text && *text; ++text) {
        if (*text == ' ')
            mStream >> std::ws;
        else if (mStream.peek() == static_cast<unsigned char>(*text))
            mStream.get();
    }
    return 1;
}

template <class T>
int ValueInpTxt::ReadIntegers(T* items, int n)
{
    ioLiteral(" ) ( ,");
    int count = 0;
    while (count < n) {
        T item{};
        if (!NumberFollows())
            break;
        // A number out of range for T fails here just as "abc" does: 70000 read as a 16-bit
        // unsigned short is not stored.
        if (!(mStream >> item)) {
            if (mMalformed == nullptr)
                mMalformed = "number";
            break;
        }
        // Stored before its ending is checked: "12px" delivers 12, then records the fault and
        // stops.
        items[count++] = item;
        if (!NumberEnded("number"))
            break;
        // After a number at the very end of the text, peek has set the end-of-file state; that
        // ends the list without a fault.
        if (!mStream.good())
            break;
        ioLiteral(" , ");
    }
    return count;
}

int ValueInpTxt::ioUnsigned(unsigned* items, int n) { return ReadIntegers(items, n); }

int ValueInpTxt::ioInt(int* items, int n) { return ReadIntegers(items, n); }

int ValueInpTxt::ioUShort(unsigned short* items, int n) { return ReadIntegers(items, n); }

int ValueInpTxt::ioFloat(float* items, int n)
{
    int count = 0;
    while (count < n) {
        ioLiteral(count == 0 ? " ) ( " : " , ");
        float item = 0;
        if (!NumberFollows())
            break;
        if (!(mStream >> item)) {
            if (mMalformed == nullptr)
                mMalformed = "number";
            break;
        }
        // The suffix is taken before NumberEnded looks, which would refuse the 'd'. "90d" gives 90
        // * 0.017453292, about 1.5708.
        if (mStream.peek() == 'd') {
            mStream.get();
            item *= kDegreesToRadians;
        }
        items[count++] = item;
        if (!NumberEnded("number"))
            break;
        if (!mStream.good())
            break;
    }
    return count;
}

bool ValueInpTxt::ReadBool(char& item)
{
    const int c = mStream.peek();
    if (IsLetter(c)) {
        std::string word;
        // Takes at most six letters, one more than "false" has, which is enough to see that a word
        // is too long.
        while (IsLetter(mStream.peek()) && word.size() <= kLongestFlagWord)
            word.push_back(static_cast<char>(mStream.get()));
        if ((word == "true" || word == "false") && IsWordEnd(mStream.peek())) {
            item = word == "true" ? 1 : 0;
            return true;
        }
        if (mMalformed == nullptr)
            mMalformed = "flag";
        // Makes further reads transfer nothing until SetText clears the state.
        mStream.setstate(std::ios::failbit);
        return false;
    }
    if (IsDigit(c)) {
        long number = 0;
        if (!(mStream >> number))
            return false;
        item = number != 0 ? 1 : 0;
        return NumberEnded("flag");
    }
    // An empty text is no fault: item stays as the caller set it, which is how SerializeValue gets
    // its true.
    if (c != EOF && !IsSpace(c) && mMalformed == nullptr)
        mMalformed = "flag";
    return false;
}

int ValueInpTxt::ioBool(char* items, int n)
{
    if (!mStream.good())
        return 0;
    int count = 0;
    while (count < n) {
        ioLiteral(count == 0 ? " ) ( " : " , ");
        if (!ReadBool(items[count]))
            break;
        ++count;
    }
    return count;
}

int ValueInpTxt::ioChars(char* buffer, int n)
{
    if (n <= 0)
        return 0;
    mStream.read(buffer, n);
    // gcount gives what really arrived when read stops early, and 0 on later calls, which ends the
    // chunk loop of a long string.
    return static_cast<int>(mStream.gcount());
}

int ValueInpTxt::ioWord(WordSpan& word)
{
    if (!mStream.good())
        return 0;
    mStream >> std::ws;
    int length = 0;
    while (length < word.capacity && !IsWordEnd(mStream.peek()))
        word.data[length++] = static_cast<char>(mStream.get());
    // A word that fills the buffer gets no terminating zero, and its remaining letters stay in the
    // stream. Callers must go by the length before using data as a C string.
    if (length < word.capacity)
        word.data[length] = '\0';
    word.length = length;
    return 1;
}

} // namespace VFS
