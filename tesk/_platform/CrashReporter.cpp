// The crash reporter: a fault on any thread writes "crash.txt" with the fault, the module
// and place, the stack, the registers, the system and the application's header.
#include "tesk/_platform/CrashReporter.h"

#include <dirent.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/misc/AppPaths.h"
#include "tesk/thread/MsTimer.h"

namespace tesk::crash {

const ExceptionName ExceptionNames[] = {
    {0x40000005, "Segment Notification"}, {0x80000003, "Breakpoint"},
    {0x80000004, "Single step"}, {0x00000000, "Wait 0"}, {0x00000080, "Abandoned Wait 0"},
    {0x000000C0, "User APC"}, {0x00000102, "Timeout"}, {0x00000103, "Pending"},
    {0x80000001, "Guard Page Violation"}, {0x80000002, "Data Type Misalignment"},
    {0xC0000005, "Access Violation"}, {0xC0000006, "In Page Error"}, {0xC0000017, "No Memory"},
    {0xC000001D, "Illegal Instruction"}, {0xC0000025, "Noncontinuable Exception"},
    {0xC0000026, "Invalid Disposition"}, {0xC000008C, "Array Bounds Exceeded"},
    {0xC000008D, "Float Denormal Operand"}, {0xC000008E, "Divide by Zero"},
    {0xC000008F, "Float Inexact Result"}, {0xC0000090, "Float Invalid Operation"},
    {0xC0000091, "Float Overflow"}, {0xC0000092, "Float Stack Check"},
    {0xC0000093, "Float Underflow"}, {0xC0000094, "Integer Divide by Zero"},
    {0xC0000095, "Integer Overflow"}, {0xC0000096, "Privileged Instruction"},
    {0xC00000FD, "Stack Overflow"}, {0xC000013A, "Ctrl+C Exit"}, {0xFFFFFFFF, nullptr},
};

namespace {

// The build's version text, with its leading blank.
constexpr const char* kVersionText = " v0.2189.alpha";
// An abort() is a fatal application exit.
constexpr uint32_t kCodeAbort = 0x40000015;
// The handlers' own stack, so that a stack overflow can still be reported.
constexpr size_t kAltStackSize = 1 << 16;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 64;

struct sigaction gPrevious[sizeof kSignals / sizeof kSignals[0]];
alignas(16) char gAltStack[kAltStackSize];
uint32_t gMainThreadId = 0;
volatile sig_atomic_t gInReport = 0;

uint32_t CurrentThreadId()
{
    return static_cast<uint32_t>(syscall(SYS_gettid));
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

struct SegmentSearch {
    uintptr_t address;
    uint32_t section = 0;
    uint32_t offset = 0;
    bool found = false;
};

int FindSegment(dl_phdr_info* info, size_t, void* data)
{
    auto* search = static_cast<SegmentSearch*>(data);
    uint32_t number = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        ++number;
        uintptr_t start = info->dlpi_addr + header.p_vaddr;
        if (search->address >= start && search->address <= start + header.p_memsz) {
            search->section = number;
            search->offset = static_cast<uint32_t>(search->address - start);
            search->found = true;
            return 1;
        }
    }
    return 0;
}

std::string StackText(void* const* frames, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        auto address = reinterpret_cast<uintptr_t>(frames[i]);
        std::string module;
        uint32_t section = 0;
        uint32_t offset = 0;
        ModuleAddressOf(address, module, section, offset);
        text += Format("%08lX  %08X  %04X:%08X %s\r\n", static_cast<unsigned long>(address), 0u, section,
                       offset, StripFolder(module).c_str());
    }
    return text;
}

std::string RegisterText(const ucontext_t* context)
{
#if defined(__x86_64__)
    const greg_t* r = context->uc_mcontext.gregs;
    auto u = [](greg_t value) { return static_cast<unsigned long long>(value); };
    uint64_t segments = static_cast<uint64_t>(r[REG_CSGSFS]);
    return Format("RAX:%016llX RBX:%016llX RCX:%016llX RDX:%016llX RSI:%016llX RDI:%016llX\r\n",
                  u(r[REG_RAX]), u(r[REG_RBX]), u(r[REG_RCX]), u(r[REG_RDX]), u(r[REG_RSI]), u(r[REG_RDI])) +
           Format("RIP:%016llX RSP:%016llX  RBP:%016llX\r\n", u(r[REG_RIP]), u(r[REG_RSP]), u(r[REG_RBP])) +
           Format("CS:%04X SS:%04X DS:%04X ES:%04X FS:%04X GS:%04X\r\n",
                  static_cast<unsigned>(segments & 0xFFFF), 0u, 0u, 0u,
                  static_cast<unsigned>((segments >> 32) & 0xFFFF), static_cast<unsigned>((segments >> 16) & 0xFFFF)) +
           Format("Flags:%08llX\r\n", u(r[REG_EFL]));
#else
    (void)context;
    return std::string();
#endif
}

std::string SystemVersionText()
{
    utsname name{};
    if (uname(&name) != 0)
        return "\r\n";
    return Format("%s Ver: %s %s Build %s\r\n", name.sysname, name.release, name.machine, name.version);
}

std::string BuildReport(int signal, const siginfo_t* info, const ucontext_t* context, void* const* frames,
                        int frameCount)
{
    uint32_t code = CodeOfSignal(signal, info ? info->si_code : 0);
    // The fault's address is the instruction that faulted, not the data it touched.
    uintptr_t address = info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
#if defined(__x86_64__)
    if (context)
        address = static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
#endif
    std::string report = ExceptionLine(code, address, CurrentThreadId());
    std::string module;
    uint32_t section = 0;
    uint32_t offset = 0;
    ModuleAddressOf(address, module, section, offset);
    report += "Module: " + StripFolder(module) + "\r\n";
    report += Format("Logical Address: %04X:%08X\r\n", section, offset);
    report += "\r\n";
    report += StackText(frames, frameCount);
    report += "\r\n";
    report += RegisterText(context);
    report += "\r\n";
    report += SystemVersionText();
    if (const Fendle::FendleAppBase* app = Fendle::FendleAppBase::Instance()) {
        std::string title;
        if (const tesk::AppPaths* paths = tesk::AppPaths::Instance())
            title = paths->Title().c_str();
        report += "\r\n" + HeaderText(title, tesk::TimeMs(), app->Windowed(), gMainThreadId);
    }
    return report;
}

// Writes the report as it stands (nothing here needs the heap's good health), then once
// more with the map's symbols when a map file is present.
void OnFault(int signal, siginfo_t* info, void* rawContext)
{
    if (gInReport) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    gInReport = 1;
    void* frames[kMaxFrames];
    int frameCount = backtrace(frames, kMaxFrames);
    std::string report = BuildReport(signal, info, static_cast<ucontext_t*>(rawContext), frames, frameCount);
    WriteReportFile(report);
    ResolveMapSymbols(report);
    if (Fendle::FendleAppBase* app = Fendle::FendleAppBase::Instance()) {
        app->SEHOccured();
        app->GetExtraText();
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

FilterInstaller::FilterInstaller()
{
    gMainThreadId = CurrentThreadId();
    // The first backtrace loads its unwinder; do it now rather than inside a fault.
    void* warm[1];
    backtrace(warm, 1);
    stack_t stack{};
    stack.ss_sp = gAltStack;
    stack.ss_size = sizeof gAltStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action{};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
        sigaction(kSignals[i], &action, &gPrevious[i]);
}

FilterInstaller::~FilterInstaller()
{
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
        sigaction(kSignals[i], &gPrevious[i], nullptr);
}

uint32_t CodeOfSignal(int signal, int signalCode)
{
    switch (signal) {
    case SIGSEGV: return 0xC0000005;
    case SIGBUS: return signalCode == BUS_ADRALN ? 0x80000002 : 0xC0000006;
    case SIGILL: return signalCode == ILL_PRVOPC ? 0xC0000096 : 0xC000001D;
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTDIV: return 0xC0000094;
        case FPE_INTOVF: return 0xC0000095;
        case FPE_FLTDIV: return 0xC000008E;
        case FPE_FLTOVF: return 0xC0000091;
        case FPE_FLTUND: return 0xC0000093;
        case FPE_FLTRES: return 0xC000008F;
        default: return 0xC0000090;
        }
    case SIGINT: return 0xC000013A;
    default: return kCodeAbort;
    }
}

std::string ExceptionLine(uint32_t code, uintptr_t address, uint32_t threadId)
{
    for (const ExceptionName* row = ExceptionNames; row->code != 0xFFFFFFFF; ++row) {
        if (row->code == code)
            return Format("Exception: %s (code 0x%x) at address %08lX in thread %X\r\n", row->name, code,
                          static_cast<unsigned long>(address), threadId);
    }
    return Format("Unknown exception: (code 0x%x) at address %08lX in thread %X\r\n", code,
                  static_cast<unsigned long>(address), threadId);
}

bool ModuleAddressOf(uintptr_t address, std::string& modulePath, uint32_t& section, uint32_t& offset)
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(address), &info) == 0 || !info.dli_fname)
        return false;
    modulePath = info.dli_fname;
    SegmentSearch search{address};
    dl_iterate_phdr(FindSegment, &search);
    if (!search.found)
        return false;
    section = search.section;
    offset = search.offset;
    return true;
}

std::string StripFolder(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string HeaderText(const std::string& title, uint32_t nowMs, int windowed, uint32_t mainThreadId)
{
    std::string text = "Product: " + title + "\r\nVersion: " + kVersionText + "\r\n";
    text += Format("Time Loaded: %02d:%02d:%02d", static_cast<int>(nowMs / 3600000),
                   static_cast<int>((nowMs / 60000) % 60), static_cast<int>((nowMs / 1000) % 60));
    text += std::string("\r\nFullscreen: ") + (windowed == 1 ? "No" : "Yes");
    text += Format("\r\nPrimary ThreadId: %X\r\n", mainThreadId);
    return text;
}

bool ParseHex(const std::string& text, uint32_t& value)
{
    value = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return true;
}

namespace {

// Symbol line: " SSSS:OOOOOOOO       name ..." with the name from index 21 to the next blank.
void ReadSymbolLine(const std::string& line, SymbolTable& symbols)
{
    uint32_t section = 0;
    uint32_t offset = 0;
    if (!ParseHex(line.substr(1, 4), section) || !ParseHex(line.substr(6, 8), offset))
        return;
    if (line.size() <= 21 || line[20] != ' ')
        return;
    size_t blank = line.find(' ', 21);
    if (blank == std::string::npos)
        return;
    symbols[Key(section, offset)] = line.substr(21, blank - 21);
}

// Four entries of 20 characters: line number, section and offset.
void ReadLineNumbers(const std::string& line, const std::string& file, LineTable& lines)
{
    for (size_t at = 0; at < 80; at += 20) {
        std::string entry = line.substr(at, 20);
        int number = std::atoi(entry.substr(0, 6).c_str());
        uint32_t section = 0;
        uint32_t offset = 0;
        if (ParseHex(entry.substr(7, 4), section) && ParseHex(entry.substr(12, 8), offset))
            lines[Key(section, offset)] = {file, number};
    }
}

// The entry at or below the key: the first not below it, or the one before that when the
// first does not sit exactly on the offset. An address past the last entry finds none.
template <class Table>
typename Table::const_iterator AtOrBelow(const Table& table, const Key& key)
{
    auto it = table.lower_bound(key);
    if (it != table.end() && it != table.begin() && it->first.second != key.second)
        --it;
    return it;
}

} // namespace

void ReadMap(const std::string& mapText, SymbolTable& symbols, LineTable& lines)
{
    std::istringstream in(mapText);
    std::string line;
    std::string file;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 22 && line[5] == ':') {
            ReadSymbolLine(line, symbols);
        } else if (line.compare(0, 12, "Line numbers") == 0) {
            size_t open = line.find('(');
            size_t close = line.rfind(')');
            if (open != std::string::npos)
                file = line.substr(open + 1, close == std::string::npos || close < open ? std::string::npos
                                                                                         : close - open - 1);
        } else if (!file.empty() && line.size() == 80) {
            ReadLineNumbers(line, file, lines);
        }
    }
}

void SubstituteSymbols(std::string& report, const SymbolTable& symbols, const LineTable& lines)
{
    for (size_t c = 0; c < report.size(); ++c) {
        if (report[c] != ':' || c < 4)
            continue;
        uint32_t section = 0;
        uint32_t offset = 0;
        if (!ParseHex(report.substr(c - 4, 4), section) || !ParseHex(report.substr(c + 1, 8), offset))
            continue;
        Key key(section, offset);
        auto symbol = AtOrBelow(symbols, key);
        if (symbol == symbols.end() || symbol->first.first != section ||
            offset - symbol->first.second == 0xFFFFFFFFu)
            continue;
        std::string name = symbol->second;
        uint32_t distance = offset - symbol->first.second;
        if (distance != 0)
            name += Format("+0x%X", distance);
        auto line = AtOrBelow(lines, key);
        if (line != lines.end() && line->first.first == section)
            name += Format("\r\n    %s line %d +0x%X", line->second.first.c_str(), line->second.second,
                           offset - line->first.second);
        report.replace(c - 4, 13, name);
    }
}

void ResolveMapSymbols(std::string& report)
{
    DIR* folder = opendir(".");
    if (!folder)
        return;
    std::string mapName;
    while (dirent* entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".map") == 0) {
            mapName = name;
            break;
        }
    }
    closedir(folder);
    if (mapName.empty())
        return;
    std::ifstream in(mapName, std::ios::binary);
    if (!in)
        return;
    std::ostringstream text;
    text << in.rdbuf();
    SymbolTable symbols;
    LineTable lines;
    ReadMap(text.str(), symbols, lines);
    SubstituteSymbols(report, symbols, lines);
    WriteReportFile(report);
}

void WriteReportFile(const std::string& report)
{
    int file = ::open("crash.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0)
        return;
    std::string text = report + "\n";
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t written = ::write(file, data, left);
        if (written <= 0)
            break;
        data += written;
        left -= static_cast<size_t>(written);
    }
    ::close(file);
}

} // namespace tesk::crash
