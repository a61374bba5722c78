// The crash reporter: a fault on any thread writes "crash.txt" with the fault, the module
// and place, the stack, the registers, the system and the application's header.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace tesk::crash {

struct ExceptionName {
    uint32_t code;
    const char* name;
};
// Searched from the top; ends with the code 0xFFFFFFFF.
extern const ExceptionName ExceptionNames[];

// Installs the fault handlers (with a stack of their own, so a stack overflow is caught)
// for the process's lifetime; the previous handlers return when it is destroyed.
class FilterInstaller {
public:
    FilterInstaller();
    ~FilterInstaller();
    FilterInstaller(const FilterInstaller&) = delete;
    FilterInstaller& operator=(const FilterInstaller&) = delete;
};

// The exception code a signal stands for.
uint32_t CodeOfSignal(int signal, int signalCode);
// The first line of the report.
std::string ExceptionLine(uint32_t code, uintptr_t address, uint32_t threadId);
// The module holding an address and the address as its 1-based segment and the offset
// in it; false when no loaded module holds it.
bool ModuleAddressOf(uintptr_t address, std::string& modulePath, uint32_t& section, uint32_t& offset);
std::string StripFolder(const std::string& path);
// "Time Loaded" and the rest of the application header, for the given clock reading.
std::string HeaderText(const std::string& title, uint32_t nowMs, int windowed, uint32_t mainThreadId);
bool ParseHex(const std::string& text, uint32_t& value);

using Key = std::pair<uint32_t, uint32_t>;
using SymbolTable = std::map<Key, std::string>;
using LineTable = std::map<Key, std::pair<std::string, int>>;
// Reads a linker map's symbol and line-number lines.
void ReadMap(const std::string& mapText, SymbolTable& symbols, LineTable& lines);
// Replaces every "SSSS:OOOOOOOO" of the report by the nearest symbol at or below it.
void SubstituteSymbols(std::string& report, const SymbolTable& symbols, const LineTable& lines);
// With the first "*.map" file of the working folder, when there is one.
void ResolveMapSymbols(std::string& report);
void WriteReportFile(const std::string& report);

} // namespace tesk::crash
