// The binary value writer: integers and flags as little-endian bytes on an output stream.
#pragma once

#include "tesk/core/VfsValueIOStream.h"

#include <ostream>

namespace VFS {

// 32-bit integers take 4 bytes, 16-bit ones 2, flags 1 (0 or 1), characters themselves.
// Floats and literals write nothing: the profile digest this feeds leaves floats out.
class ValueOutBin final : public ValueIOStream {
public:
    explicit ValueOutBin(std::ostream& stream) : mStream(stream) {}

    bool isLoading() const override { return false; }
    bool isBinary() const override { return true; }

    int ioUnsigned(unsigned* items, int n) override;
    int ioInt(int* items, int n) override;
    int ioUShort(unsigned short* items, int n) override;
    int ioFloat(float* items, int n) override;
    int ioBool(char* items, int n) override;
    int ioChars(char* buffer, int n) override;
    int ioWord(WordSpan& word) override;
    int ioLiteral(const char* text) override;

private:
    void WriteLittleEndian(unsigned value, int bytes);
    int Result(int n) const { return n > 0 && mStream.good() ? n : 0; }

    std::ostream& mStream;
};

} // namespace VFS
