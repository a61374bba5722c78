// The crash reporter: a fault on any thread writes "crash.txt" with the fault, the module
// and place, the stack, the registers, the system and the application's header.
#include "tesk/_platform/CrashReporter.h"

#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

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
constexpr uint32_t kCodeStackOverflow = 0xC00000FD;
// An abort() is a fatal application exit.
constexpr uint32_t kCodeAbort = 0x40000015;
// A segmentation fault this close to the stack pointer ran off the end of the stack.
constexpr uintptr_t kStackSlack = 64 * 1024;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 64;
// Module paths: up to this many characters for the faulting address and for stack lines.
constexpr size_t kFaultPathSize = 2048;
constexpr size_t kFramePathSize = 260;
// Lines of "/proc/self/maps" and of a map file longer than this are cut.
constexpr size_t kLineBuffer = 4096;
// The report is written long before this; what follows it (the application's notice)
// may hang on a lock that the faulting thread held, and the watchdog's signal then ends
// the process.
constexpr unsigned kWatchdogSeconds = 10;

struct sigaction gPrevious[sizeof kSignals / sizeof kSignals[0]];
uint32_t gMainThreadId = 0;
ApplicationHooks gHooks;
// The thread that builds the report, 0 while there is none.
std::atomic<int> gReportingThread{0};
// Built in static memory: the handler allocates nothing.
ReportText gReport;
MapSymbols gMapSymbols;
char gLineBuffer[kLineBuffer];

uint32_t CurrentThreadId()
{
    return static_cast<uint32_t>(syscall(SYS_gettid));
}

// Lines of a file read through a fixed buffer, with read(2). A carriage return before a
// line feed is not part of the line; a line longer than the buffer is cut.
class LineReader {
public:
    LineReader(int file, char* buffer, size_t size) : mFile(file), mBuffer(buffer), mSize(size) {}

    bool Next(std::string_view& line)
    {
        for (;;) {
            char* end = static_cast<char*>(std::memchr(mBuffer + mStart, '\n', mEnd - mStart));
            if (end != nullptr || mEnd - mStart == mSize || (mEof && mEnd > mStart)) {
                size_t length = end ? size_t(end - (mBuffer + mStart)) : mEnd - mStart;
                const bool skipRest = end == nullptr && !mEof;
                line = std::string_view(mBuffer + mStart, length);
                mStart = end ? mStart + length + 1 : mEnd;
                if (!line.empty() && line.back() == '\r')
                    line.remove_suffix(1);
                const bool skipped = mSkipping;
                mSkipping = skipRest;
                if (skipped)
                    continue;  // the rest of a cut line
                return true;
            }
            if (mEof)
                return false;
            if (mStart > 0) {
                std::memmove(mBuffer, mBuffer + mStart, mEnd - mStart);
                mEnd -= mStart;
                mStart = 0;
            }
            const ssize_t got = ::read(mFile, mBuffer + mEnd, mSize - mEnd);
            if (got <= 0)
                mEof = true;
            else
                mEnd += size_t(got);
        }
    }

private:
    int mFile;
    char* mBuffer;
    size_t mSize;
    size_t mStart = 0;
    size_t mEnd = 0;
    bool mEof = false;
    bool mSkipping = false;
};

bool ParseHexWord(std::string_view text, uint64_t& value)
{
    value = 0;
    if (text.empty())
        return false;
    for (char c : text) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            return false;
        value = value * 16 + uint64_t(digit);
    }
    return true;
}

// Splits off the text up to the next blank (or the end) and the blanks after it.
std::string_view NextField(std::string_view& rest)
{
    const size_t blank = std::min(rest.find(' '), rest.size());
    std::string_view field = rest.substr(0, blank);
    rest.remove_prefix(blank);
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    return field;
}

// One line of "/proc/self/maps": "start-end perms offset dev inode   path".
struct Mapping {
    uintptr_t start = 0;
    uintptr_t end = 0;
    uint64_t fileOffset = 0;
    bool readable = false;
    std::string_view path;  // only file paths; empty for anonymous and special mappings
};

bool ParseMapping(std::string_view line, Mapping& mapping)
{
    std::string_view range = NextField(line);
    const std::string_view perms = NextField(line);
    const std::string_view offset = NextField(line);
    NextField(line);  // device
    NextField(line);  // inode
    const size_t dash = range.find('-');
    uint64_t start = 0;
    uint64_t end = 0;
    if (dash == std::string_view::npos || !ParseHexWord(range.substr(0, dash), start) ||
        !ParseHexWord(range.substr(dash + 1), end) || !ParseHexWord(offset, mapping.fileOffset) || perms.empty())
        return false;
    mapping.start = uintptr_t(start);
    mapping.end = uintptr_t(end);
    mapping.readable = perms[0] == 'r';
    mapping.path = !line.empty() && line.front() == '/' ? line : std::string_view();
    return true;
}

// The 1-based number of the loadable segment of the module mapped at `base` that holds the
// address, and the offset in it. The headers are read from the module's first page.
bool SegmentOf(const Mapping& base, uintptr_t address, uint32_t& section, uint32_t& offset)
{
    if (!base.readable || base.end - base.start < sizeof(ElfW(Ehdr)))
        return false;
    const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(base.start);
    if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_phentsize != sizeof(ElfW(Phdr)))
        return false;
    const uintptr_t table = base.start + header->e_phoff;
    if (header->e_phoff == 0 || table + size_t(header->e_phnum) * sizeof(ElfW(Phdr)) > base.end)
        return false;
    const auto* segments = reinterpret_cast<const ElfW(Phdr)*>(table);
    // Where the module was loaded: the first loadable segment holds the mapped file start.
    uintptr_t bias = 0;
    bool biased = false;
    uint32_t number = 0;
    for (int i = 0; i < header->e_phnum; ++i) {
        const ElfW(Phdr)& segment = segments[i];
        if (segment.p_type != PT_LOAD)
            continue;
        if (!biased) {
            bias = base.start - uintptr_t(segment.p_vaddr) + uintptr_t(segment.p_offset) - uintptr_t(base.fileOffset);
            biased = true;
        }
        ++number;
        const uintptr_t start = bias + uintptr_t(segment.p_vaddr);
        if (address >= start && address <= start + uintptr_t(segment.p_memsz)) {
            section = number;
            offset = static_cast<uint32_t>(address - start);
            return true;
        }
    }
    return false;
}

void CopyCut(char* out, size_t size, std::string_view text)
{
    if (size == 0)
        return;
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

void StackText(ReportText& out, void* const* frames, int count)
{
    for (int i = 0; i < count; ++i) {
        const auto address = reinterpret_cast<uintptr_t>(frames[i]);
        char module[kFramePathSize] = {};
        uint32_t section = 0;
        uint32_t offset = 0;
        ModuleAddressOf(address, module, sizeof module, section, offset);
        out.Hex(address, 8).Append("  ").Hex(0, 8).Append("  ").Hex(section, 4).Append(':').Hex(offset, 8);
        out.Append(' ').Append(StripFolder(module)).Append("\r\n");
    }
}

void RegisterText(ReportText& out, const ucontext_t* context)
{
#if defined(__x86_64__)
    if (!context)
        return;
    const greg_t* r = context->uc_mcontext.gregs;
    auto u = [](greg_t value) { return static_cast<uint64_t>(value); };
    const uint64_t segments = u(r[REG_CSGSFS]);
    out.Append("RAX:").Hex(u(r[REG_RAX]), 16).Append(" RBX:").Hex(u(r[REG_RBX]), 16);
    out.Append(" RCX:").Hex(u(r[REG_RCX]), 16).Append(" RDX:").Hex(u(r[REG_RDX]), 16);
    out.Append(" RSI:").Hex(u(r[REG_RSI]), 16).Append(" RDI:").Hex(u(r[REG_RDI]), 16).Append("\r\n");
    out.Append("RIP:").Hex(u(r[REG_RIP]), 16).Append(" RSP:").Hex(u(r[REG_RSP]), 16);
    out.Append("  RBP:").Hex(u(r[REG_RBP]), 16).Append("\r\n");
    out.Append("CS:").Hex(segments & 0xFFFF, 4).Append(" SS:").Hex(0, 4).Append(" DS:").Hex(0, 4);
    out.Append(" ES:").Hex(0, 4).Append(" FS:").Hex((segments >> 32) & 0xFFFF, 4);
    out.Append(" GS:").Hex((segments >> 16) & 0xFFFF, 4).Append("\r\n");
    out.Append("Flags:").Hex(u(r[REG_EFL]), 8).Append("\r\n");
#else
    (void)out;
    (void)context;
#endif
}

void SystemVersionText(ReportText& out)
{
    utsname name{};
    if (uname(&name) != 0) {
        out.Append("\r\n");
        return;
    }
    out.Append(name.sysname).Append(" Ver: ").Append(name.release).Append(' ').Append(name.machine);
    out.Append(" Build ").Append(name.version).Append("\r\n");
}

uintptr_t StackPointerOf(const ucontext_t* context)
{
#if defined(__x86_64__)
    return context ? static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RSP]) : 0;
#else
    (void)context;
    return 0;
#endif
}

void BuildReport(ReportText& report, int signal, const siginfo_t* info, const ucontext_t* context,
                 void* const* frames, int frameCount)
{
    const uintptr_t faultAddress = info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    const uint32_t code = CodeOfFault(signal, info ? info->si_code : 0, faultAddress, StackPointerOf(context));
    // The report names the instruction that faulted, not the data it touched.
    uintptr_t address = faultAddress;
#if defined(__x86_64__)
    if (context)
        address = static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
#endif
    report.Clear();
    ExceptionLine(report, code, address, CurrentThreadId());
    char module[kFaultPathSize] = {};
    uint32_t section = 0;
    uint32_t offset = 0;
    ModuleAddressOf(address, module, sizeof module, section, offset);
    report.Append("Module: ").Append(StripFolder(module)).Append("\r\n");
    report.Append("Logical Address: ").Hex(section, 4).Append(':').Hex(offset, 8).Append("\r\n");
    report.Append("\r\n");
    StackText(report, frames, frameCount);
    report.Append("\r\n");
    RegisterText(report, context);
    report.Append("\r\n");
    SystemVersionText(report);
    const char* title = "";
    int windowed = -1;
    if (gHooks.state && gHooks.state(title, windowed)) {
        report.Append("\r\n");
        HeaderText(report, title ? title : "", tesk::TimeMs(), windowed, gMainThreadId);
    }
}

// Ends the process the way the signal would have without the reporter.
void EndWithDefault(int signal)
{
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

void OnFault(int signal, siginfo_t* info, void* rawContext)
{
    const int self = static_cast<int>(CurrentThreadId());
    int reporter = 0;
    if (!gReportingThread.compare_exchange_strong(reporter, self)) {
        // A fault inside the report ends the process at once; a fault on another thread
        // waits for the report that is being written, which then ends the process.
        if (reporter == self) {
            EndWithDefault(signal);
            return;
        }
        for (;;)
            pause();
    }
    alarm(kWatchdogSeconds);
    // The unwinder was loaded when the reporter was installed; it finds frames without
    // locks or the heap.
    void* frames[kMaxFrames];
    const int frameCount = backtrace(frames, kMaxFrames);
    BuildReport(gReport, signal, info, static_cast<ucontext_t*>(rawContext), frames, frameCount);
    WriteReportFile(gReport);
    ResolveMapSymbols(gReport);
    if (gHooks.faultOccurred)
        gHooks.faultOccurred();
    EndWithDefault(signal);
}

// The first "*.map" file the working folder lists, read with the directory system call.
bool FindMapFile(char* name, size_t size)
{
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    alignas(8) char entries[4096];
    bool found = false;
    for (;;) {
        const long got = syscall(SYS_getdents64, folder, entries, sizeof entries);
        if (got <= 0)
            break;
        for (long at = 0; at < got && !found;) {
            struct Entry {
                uint64_t inode;
                int64_t next;
                unsigned short length;
                unsigned char type;
                char name[1];
            };
            const auto* entry = reinterpret_cast<const Entry*>(entries + at);
            const std::string_view entryName(entry->name);
            if (entryName.size() > 4 && entryName.substr(entryName.size() - 4) == ".map") {
                CopyCut(name, size, entryName);
                found = true;
            }
            at += entry->length;
        }
        if (found)
            break;
    }
    ::close(folder);
    return found;
}

} // namespace

void SetApplicationHooks(const ApplicationHooks& hooks)
{
    gHooks = hooks;
}

FilterInstaller::FilterInstaller()
{
    gMainThreadId = CurrentThreadId();
    // The first backtrace loads the unwinder; do it now rather than inside a fault.
    void* warm[1];
    backtrace(warm, 1);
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

uint32_t CodeOfFault(int signal, int signalCode, uintptr_t faultAddress, uintptr_t stackPointer)
{
    if (signal == SIGSEGV && stackPointer != 0 && faultAddress <= stackPointer + kStackSlack &&
        faultAddress + kStackSlack >= stackPointer)
        return kCodeStackOverflow;
    return CodeOfSignal(signal, signalCode);
}

void ExceptionLine(ReportText& out, uint32_t code, uintptr_t address, uint32_t threadId)
{
    const ExceptionName* row = ExceptionNames;
    while (row->code != 0xFFFFFFFF && row->code != code)
        ++row;
    if (row->name != nullptr)
        out.Append("Exception: ").Append(row->name).Append(" (code 0x");
    else
        out.Append("Unknown exception: (code 0x");
    out.LowerHex(code).Append(") at address ").Hex(address, 8).Append(" in thread ").Hex(threadId);
    out.Append("\r\n");
}

bool ModuleAddressOf(uintptr_t address, char* modulePath, size_t pathSize, uint32_t& section, uint32_t& offset)
{
    const int file = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    char buffer[kLineBuffer + 128];
    LineReader reader(file, buffer, sizeof buffer);
    // The module whose mappings are being listed: its first mapping and its path. An
    // address in an anonymous mapping after it (its zero-filled data) is tried against it.
    Mapping base;
    char basePath[kLineBuffer];
    basePath[0] = '\0';
    bool found = false;
    std::string_view line;
    while (!found && reader.Next(line)) {
        Mapping mapping;
        if (!ParseMapping(line, mapping))
            continue;
        if (!mapping.path.empty() && mapping.path != basePath) {
            base = mapping;
            CopyCut(basePath, sizeof basePath, mapping.path);
            base.path = basePath;
        }
        if (address < mapping.start || address >= mapping.end)
            continue;
        found = true;
        if (basePath[0] == '\0' || !SegmentOf(base, address, section, offset)) {
            ::close(file);
            return false;
        }
    }
    ::close(file);
    if (!found)
        return false;
    CopyCut(modulePath, pathSize, basePath);
    return true;
}

std::string_view StripFolder(std::string_view path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void HeaderText(ReportText& out, std::string_view title, uint32_t nowMs, int windowed, uint32_t mainThreadId)
{
    out.Append("Product: ").Append(title).Append("\r\nVersion: ").Append(kVersionText).Append("\r\n");
    out.Append("Time Loaded: ").Decimal(nowMs / 3600000, 2).Append(':').Decimal((nowMs / 60000) % 60, 2);
    out.Append(':').Decimal((nowMs / 1000) % 60, 2);
    out.Append("\r\nFullscreen: ").Append(windowed == 1 ? "No" : "Yes");
    out.Append("\r\nPrimary ThreadId: ").Hex(mainThreadId).Append("\r\n");
}

bool ParseHex(std::string_view text, uint32_t& value)
{
    uint64_t wide = 0;
    if (text.empty()) {
        value = 0;
        return true;
    }
    if (!ParseHexWord(text, wide))
        return false;
    value = static_cast<uint32_t>(wide);
    return true;
}

bool MapSymbols::AddressAt(std::string_view report, size_t colon, Key& key)
{
    return colon >= 4 && report[colon] == ':' && ParseHex(report.substr(colon - 4, 4), key.section) &&
           ParseHex(report.substr(colon + 1, 8), key.offset);
}

void MapSymbols::Collect(const ReportText& report)
{
    mCount = 0;
    mFile[0] = '\0';
    const std::string_view text = report.View();
    for (size_t c = 4; c < text.size() && mCount < kMaxAddresses; ++c) {
        Key key;
        if (!AddressAt(text, c, key) || Find(key) != nullptr)
            continue;
        mAddresses[mCount] = Address();
        mAddresses[mCount].key = key;
        ++mCount;
    }
}

const MapSymbols::Address* MapSymbols::Find(const Key& key) const
{
    for (int i = 0; i < mCount; ++i)
        if (mAddresses[i].key.section == key.section && mAddresses[i].key.offset == key.offset)
            return &mAddresses[i];
    return nullptr;
}

void MapSymbols::ReadLine(std::string_view line)
{
    if (line.size() > 22 && line[5] == ':') {
        ReadSymbolLine(line);
    } else if (line.substr(0, 12) == "Line numbers") {
        const size_t open = line.find('(');
        const size_t close = line.rfind(')');
        if (open != std::string_view::npos)
            CopyCut(mFile, sizeof mFile,
                    line.substr(open + 1, close == std::string_view::npos || close < open ? std::string_view::npos
                                                                                          : close - open - 1));
    } else if (mFile[0] != '\0' && line.size() == 80) {
        ReadLineNumbers(line);
    }
}

// " SSSS:OOOOOOOO       name ..." with the name from index 21 to the next blank.
void MapSymbols::ReadSymbolLine(std::string_view line)
{
    Key key;
    if (!ParseHex(line.substr(1, 4), key.section) || !ParseHex(line.substr(6, 8), key.offset))
        return;
    if (line.size() <= 21 || line[20] != ' ')
        return;
    const size_t blank = line.find(' ', 21);
    if (blank == std::string_view::npos)
        return;
    const std::string_view name = line.substr(21, blank - 21);
    Offer(key, &Address::symbolBelow, &Address::symbolAbove,
          [&](Symbol& symbol) { CopyCut(symbol.name, sizeof symbol.name, name); });
}

template <class Entry, class Fill>
void MapSymbols::Offer(const Key& key, Entry Address::*below, Entry Address::*above, const Fill& fill)
{
    for (int i = 0; i < mCount; ++i) {
        Address& address = mAddresses[i];
        const bool isBelow = Less(key, address.key);
        Entry& nearest = address.*(isBelow ? below : above);
        // As close as the one found: the later line of the map wins.
        if (nearest.found && (isBelow ? Less(key, nearest.key) : Less(nearest.key, key)))
            continue;
        nearest.found = true;
        nearest.key = key;
        fill(nearest);
    }
}

// Four entries of 20 characters: line number, section and offset.
void MapSymbols::ReadLineNumbers(std::string_view line)
{
    for (size_t at = 0; at < 80; at += 20) {
        const std::string_view entry = line.substr(at, 20);
        // The line number as atoi reads it: leading blanks, a sign, digits.
        std::string_view digits = entry.substr(0, 6);
        while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t'))
            digits.remove_prefix(1);
        int sign = 1;
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
            sign = digits.front() == '-' ? -1 : 1;
            digits.remove_prefix(1);
        }
        int number = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                break;
            number = number * 10 + (c - '0');
        }
        number *= sign;
        Key key;
        if (!ParseHex(entry.substr(7, 4), key.section) || !ParseHex(entry.substr(12, 8), key.offset))
            continue;
        Offer(key, &Address::lineBelow, &Address::lineAbove, [&](Line& entry) {
            entry.number = number;
            CopyCut(entry.file, sizeof entry.file, mFile);
        });
    }
}

namespace {

// The entry at or below an address as an ordered table finds it: the first entry not
// below the address, or the one before that when the first does not sit on the address's
// offset. An address past the last entry finds none.
template <class Entry>
const Entry* AtOrBelow(uint32_t offset, const Entry& below, const Entry& above)
{
    if (!above.found)
        return nullptr;
    return above.key.offset == offset || !below.found ? &above : &below;
}

} // namespace

void MapSymbols::Substitute(ReportText& report) const
{
    for (size_t c = 4; c < report.Size();) {
        Key key;
        const Address* address = report[c] == ':' && AddressAt(report.View(), c, key) ? Find(key) : nullptr;
        const Symbol* symbol = address ? AtOrBelow(key.offset, address->symbolBelow, address->symbolAbove) : nullptr;
        if (symbol == nullptr || symbol->key.section != key.section ||
            key.offset - symbol->key.offset == 0xFFFFFFFFu) {
            ++c;
            continue;
        }
        // A name, its distance and one source line: small enough for the stack.
        FixedText<kMaxName + kMaxFile + 64> name;
        name.Append(symbol->name);
        const uint32_t distance = key.offset - symbol->key.offset;
        if (distance != 0)
            name.Append("+0x").Hex(distance);
        const Line* line = AtOrBelow(key.offset, address->lineBelow, address->lineAbove);
        if (line != nullptr && line->key.section == key.section) {
            name.Append("\r\n    ").Append(line->file).Append(" line ").Decimal(line->number);
            name.Append(" +0x").Hex(key.offset - line->key.offset);
        }
        // Scanning goes on after the inserted text, never inside it.
        if (report.Replace(c - 4, 13, name.View()))
            c = c - 4 + name.Size();
        else
            ++c;
    }
}

void ResolveMapSymbols(ReportText& report)
{
    char name[256];
    if (!FindMapFile(name, sizeof name))
        return;
    const int file = ::open(name, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return;
    gMapSymbols.Collect(report);
    LineReader reader(file, gLineBuffer, sizeof gLineBuffer);
    std::string_view line;
    while (reader.Next(line))
        gMapSymbols.ReadLine(line);
    ::close(file);
    gMapSymbols.Substitute(report);
    WriteReportFile(report);
}

void WriteReportFile(const ReportText& report)
{
    const int file = ::open("crash.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0)
        return;
    const std::string_view parts[] = {report.View(), "\n"};
    for (std::string_view part : parts) {
        while (!part.empty()) {
            const ssize_t written = ::write(file, part.data(), part.size());
            if (written <= 0)
                break;
            part.remove_prefix(size_t(written));
        }
    }
    ::close(file);
}

} // namespace tesk::crash
