// The text writer's value channel.
#include "tesk/core/VfsValueOutTxt.h"

#include <charconv>
#include <cstring>

namespace VFS {

namespace {

// Significant digits of a written float, as a standard stream writes it by default.
constexpr int kFloatDigits = 6;

// As a plain function this wins over the template below for char, so a flag becomes "1" or "0" and
// any nonzero value counts as set.
void AppendNumber(std::string& text, char flag) { text.push_back(flag ? '1' : '0'); }

void AppendNumber(std::string& text, float value)
{
    char buffer[32];
    // With six significant digits 0.1f gives "0.1" and 1234567 gives "1.23457e+06"; the longest
    // result fits the buffer easily.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, kFloatDigits).ptr;
    text.append(buffer, end);
}

template <class T>
void AppendNumber(std::string& text, T value)
{
    // The longest 32-bit number, "-2147483648", takes 11 characters.
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    text.append(buffer, end);
}

} // namespace

std::string ValueOutTxt::TakeText()
{
    std::string text;
    // The swap leaves the pending text empty, so the next value starts without a separating blank.
    text.swap(mText);
    return text;
}

// Values written one after another into the same attribute or tag stay apart.
void ValueOutTxt::Separate()
{
    if (!mText.empty() && mText.back() != ' ')
        mText.push_back(' ');
}

template <class T>
int ValueOutTxt::WriteNumbers(const T* items, int n)
{
    if (n <= 0)
        return 0;
    // Separation comes only after the count check, so an empty array leaves no stray blank.
    // Writing 1 2 and then 3 gives "1 2 3".
    Separate();
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            mText.push_back(' ');
        AppendNumber(mText, items[i]);
    }
    return n;
}

int ValueOutTxt::ioUnsigned(unsigned* items, int n) { return WriteNumbers(items, n); }

int ValueOutTxt::ioInt(int* items, int n) { return WriteNumbers(items, n); }

int ValueOutTxt::ioUShort(unsigned short* items, int n) { return WriteNumbers(items, n); }

int ValueOutTxt::ioFloat(float* items, int n) { return WriteNumbers(items, n); }

int ValueOutTxt::ioBool(char* items, int n) { return WriteNumbers(items, n); }

int ValueOutTxt::ioChars(char* buffer, int n)
{
    if (n <= 0)
        return 0;
    // Raw characters, like words and literals, are joined to the text as they are; only numbers
    // and flags call Separate.
    mText.append(buffer, n);
    return n;
}

int ValueOutTxt::ioWord(WordSpan& word)
{
    if (word.length > 0)
        mText.append(word.data, word.length);
    return 1;
}

int ValueOutTxt::ioLiteral(const char* text)
{
    if (text && *text)
        mText.append(text);
    return 1;
}

} // namespace VFS
