// The text writer's value channel: formats values into the pending value text.
#pragma once

#include "tesk/core/VfsValueIOStream.h"

#include <string>

namespace VFS {

// Numbers in decimal separated by single blanks; floats with six significant digits in
// the shorter of fixed and exponent form. Formatting ignores the process locale.
class ValueOutTxt final : public ValueIOStream {
public:
    // The text written since the last call, which empties it.
    std::string TakeText();

    bool isLoading() const override { return false; }
    bool isBinary() const override { return false; }

    int ioUnsigned(unsigned* items, int n) override;
    int ioInt(int* items, int n) override;
    int ioUShort(unsigned short* items, int n) override;
    int ioFloat(float* items, int n) override;
    int ioBool(char* items, int n) override;
    int ioChars(char* buffer, int n) override;
    int ioWord(WordSpan& word) override;
    int ioLiteral(const char* text) override;

private:
    template <class T>
    int WriteNumbers(const T* items, int n);
    void Separate();

    std::string mText;
};

} // namespace VFS
