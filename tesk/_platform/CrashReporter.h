// The crash reporter: a fault on any thread writes "crash.txt" with the fault, the module
// and place, the stack, the registers, the system and the application's header.
//
// Everything here that runs inside the fault handler works on fixed memory and calls only
// async-signal-safe functions: a fault inside the heap (a double free, say) or while
// another thread holds a lock must still leave its report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "tesk/thread/SignalStack.h"

namespace tesk::crash {

struct ExceptionName {
    uint32_t code;
    const char* name;
};
// Searched from the top; ends with the code 0xFFFFFFFF.
extern const ExceptionName ExceptionNames[];

// Text of a fixed capacity, built without the heap; what does not fit is dropped.
template <size_t Capacity>
class FixedText {
public:
    void Clear() { mSize = 0; }
    FixedText& Append(std::string_view text)
    {
        const size_t length = text.size() < Capacity - mSize ? text.size() : Capacity - mSize;
        std::memcpy(mText + mSize, text.data(), length);
        mSize += length;
        return *this;
    }
    FixedText& Append(char c) { return Append(std::string_view(&c, 1)); }
    // Upper-case hexadecimal, padded with zeros to at least `width` digits.
    FixedText& Hex(uint64_t value, int width = 0) { return Digits(value, 16, width, "0123456789ABCDEF"); }
    // Lower-case hexadecimal without padding.
    FixedText& LowerHex(uint64_t value) { return Digits(value, 16, 0, "0123456789abcdef"); }
    // Decimal, padded with zeros to at least `width` digits.
    FixedText& Decimal(int64_t value, int width = 0)
    {
        if (value < 0)
            Append('-');
        return Digits(value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value), 10, width, "0123456789");
    }
    // Replaces `count` characters at `at` (fewer at the end of the text) by `text`; false,
    // with the text unchanged, when the result would not fit.
    bool Replace(size_t at, size_t count, std::string_view text)
    {
        if (at > mSize)
            return false;
        count = count < mSize - at ? count : mSize - at;
        const size_t size = mSize - count + text.size();
        if (size > Capacity)
            return false;
        std::memmove(mText + at + text.size(), mText + at + count, mSize - at - count);
        std::memcpy(mText + at, text.data(), text.size());
        mSize = size;
        return true;
    }

    std::string_view View() const { return std::string_view(mText, mSize); }
    size_t Size() const { return mSize; }
    char operator[](size_t at) const { return mText[at]; }

private:
    FixedText& Digits(uint64_t value, unsigned base, int width, const char* symbols)
    {
        char digits[64];
        int count = 0;
        do {
            digits[count++] = symbols[value % base];
            value /= base;
        } while (value != 0);
        for (int i = count; i < width; ++i)
            Append('0');
        while (count > 0)
            Append(digits[--count]);
        return *this;
    }

    size_t mSize = 0;
    char mText[Capacity];
};

using ReportText = FixedText<64 * 1024>;

// What the reporter learns of the application; the start-up registrations fill it in.
struct ApplicationHooks {
    // The header's values; false while no application object exists.
    bool (*state)(const char*& title, int& windowed) = nullptr;
    // Told once the report is written, so the application winds down. It need not be
    // async-signal-safe: a watchdog ends the process should it hang.
    void (*faultOccurred)() = nullptr;
};
void SetApplicationHooks(const ApplicationHooks& hooks);

// Installs the fault handlers for the process's lifetime, with a stack of their own on
// the installing thread (every thread the engine starts gets one too, so a stack overflow
// anywhere is reported); the previous handlers return when it is destroyed.
class FilterInstaller {
public:
    FilterInstaller();
    ~FilterInstaller();
    FilterInstaller(const FilterInstaller&) = delete;
    FilterInstaller& operator=(const FilterInstaller&) = delete;

private:
    tesk::thread::SignalStack mStack;
};

// The exception code a signal stands for.
uint32_t CodeOfSignal(int signal, int signalCode);
// The same for a fault: a segmentation fault next to the stack pointer is a stack overflow.
uint32_t CodeOfFault(int signal, int signalCode, uintptr_t faultAddress, uintptr_t stackPointer);
// The first line of the report.
void ExceptionLine(ReportText& out, uint32_t code, uintptr_t address, uint32_t threadId);
// The module holding an address (its path, cut to the buffer) and the address as its
// 1-based segment and the offset in it; false when no loaded module holds it.
bool ModuleAddressOf(uintptr_t address, char* modulePath, size_t pathSize, uint32_t& section, uint32_t& offset);
std::string_view StripFolder(std::string_view path);
// "Product" and the rest of the application header, for the given clock reading.
void HeaderText(ReportText& out, std::string_view title, uint32_t nowMs, int windowed, uint32_t mainThreadId);
bool ParseHex(std::string_view text, uint32_t& value);

// Replaces the "SSSS:OOOOOOOO" logical addresses of a report by the nearest symbol of a
// linker map at or below them. The map is read one line at a time and only what the
// report's addresses need is kept, so it works in fixed memory.
class MapSymbols {
public:
    // At most this many different addresses of one report are resolved.
    static constexpr int kMaxAddresses = 96;
    // Longer symbol and file names are cut.
    static constexpr size_t kMaxName = 1024;
    static constexpr size_t kMaxFile = 260;

    // Notes the addresses the report holds; the map's lines follow.
    void Collect(const ReportText& report);
    // One line of the map, without its line end.
    void ReadLine(std::string_view line);
    void Substitute(ReportText& report) const;

private:
    struct Key {
        uint32_t section = 0;
        uint32_t offset = 0;
    };
    struct Symbol {
        bool found = false;
        Key key;
        char name[kMaxName + 1] = {};
    };
    struct Line {
        bool found = false;
        Key key;
        int number = 0;
        char file[kMaxFile + 1] = {};
    };
    // Per address: the nearest entries below it and at or above it.
    struct Address {
        Key key;
        Symbol symbolBelow, symbolAbove;
        Line lineBelow, lineAbove;
    };

    static bool Less(const Key& a, const Key& b)
    {
        return a.section != b.section ? a.section < b.section : a.offset < b.offset;
    }
    static bool AddressAt(std::string_view report, size_t colon, Key& key);
    // Offers one map entry to every address, as its nearest entry below or at or above it.
    template <class Entry, class Fill>
    void Offer(const Key& key, Entry Address::*below, Entry Address::*above, const Fill& fill);
    void ReadSymbolLine(std::string_view line);
    void ReadLineNumbers(std::string_view line);
    const Address* Find(const Key& key) const;

    int mCount = 0;
    Address mAddresses[kMaxAddresses];
    char mFile[kMaxFile + 1] = {};
};

// With the first "*.map" file of the working folder, when there is one.
void ResolveMapSymbols(ReportText& report);
void WriteReportFile(const ReportText& report);

} // namespace tesk::crash
