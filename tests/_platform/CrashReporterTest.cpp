// The crash report's text forms, module lookup and the linker-map symbol substitution.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <signal.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tesk/_platform/CrashReporter.h"

using namespace tesk::crash;

namespace {

std::string Text(const ReportText& text)
{
    return std::string(text.View());
}

} // namespace

TEST(CrashReport, ExceptionLineNamesKnownCodesOnly)
{
    struct Case {
        uint32_t code;
        const char* line;
    } cases[] = {
        {0xC0000005, "Exception: Access Violation (code 0xc0000005) at address 00401000 in thread 1A\r\n"},
        {0xE06D7363, "Unknown exception: (code 0xe06d7363) at address 00401000 in thread 1A\r\n"},
        {CodeOfSignal(SIGFPE, FPE_INTDIV),
         "Exception: Integer Divide by Zero (code 0xc0000094) at address 00401000 in thread 1A\r\n"},
    };
    for (const Case& c : cases) {
        auto text = std::make_unique<ReportText>();
        ExceptionLine(*text, c.code, 0x401000, 0x1A);
        EXPECT_EQ(Text(*text), c.line);
    }
}

// A segmentation fault next to the stack pointer ran off the stack; one far from it did not.
TEST(CrashReport, StackOverflowIsAFaultNextToTheStackPointer)
{
    const uintptr_t sp = 0x7ffd12340000;
    EXPECT_EQ(CodeOfFault(SIGSEGV, SEGV_MAPERR, sp - 8, sp), 0xC00000FDu);
    EXPECT_EQ(CodeOfFault(SIGSEGV, SEGV_ACCERR, sp - 4096, sp), 0xC00000FDu);
    EXPECT_EQ(CodeOfFault(SIGSEGV, SEGV_MAPERR, 0, sp), 0xC0000005u);
    EXPECT_EQ(CodeOfFault(SIGSEGV, SEGV_MAPERR, sp - 8, 0), 0xC0000005u);
    EXPECT_EQ(CodeOfFault(SIGBUS, BUS_ADRALN, sp - 8, sp), 0x80000002u);
}

TEST(CrashReport, HeaderTimeFullScreenAndThread)
{
    auto text = std::make_unique<ReportText>();
    HeaderText(*text, "Gull", 3725000, -1, 0x2A);
    EXPECT_EQ(Text(*text), "Product: Gull\r\nVersion:  v0.2189.alpha\r\nTime Loaded: 01:02:05\r\nFullscreen: Yes\r\n"
                           "Primary ThreadId: 2A\r\n");
    text->Clear();
    HeaderText(*text, "Gull", 100u * 3600000u, 1, 1);
    EXPECT_NE(Text(*text).find("Time Loaded: 100:00:00\r\nFullscreen: No"), std::string::npos);
}

TEST(CrashReport, HexAndFolders)
{
    uint32_t value = 1;
    EXPECT_TRUE(ParseHex("", value));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(ParseHex("00aF", value));
    EXPECT_EQ(value, 0xAFu);
    EXPECT_FALSE(ParseHex("12 4", value));
    EXPECT_EQ(StripFolder("C:\\game/bin\\vantrel.exe"), "vantrel.exe");
    EXPECT_EQ(StripFolder("vantrel"), "vantrel");
}

// The report's text never outgrows its memory: what does not fit is dropped.
TEST(CrashReport, ReportTextStaysWithinItsCapacity)
{
    FixedText<8> text;
    text.Append("abc").Hex(0xBEEF, 6);
    EXPECT_EQ(text.View(), "abc00BEE");
    EXPECT_FALSE(text.Replace(0, 1, "xy"));
    EXPECT_TRUE(text.Replace(6, 13, "!"));  // a count past the end stops there
    EXPECT_EQ(text.View(), "abc00B!");
}

namespace {

int gProbe = 0;

// The module and segment as the dynamic linker reports them.
struct LinkerView {
    uintptr_t address;
    uint32_t section = 0;
    uint32_t offset = 0;
};

int FindSegment(dl_phdr_info* info, size_t, void* data)
{
    auto* view = static_cast<LinkerView*>(data);
    uint32_t number = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        ++number;
        const uintptr_t start = info->dlpi_addr + header.p_vaddr;
        if (view->address >= start && view->address <= start + header.p_memsz) {
            view->section = number;
            view->offset = uint32_t(view->address - start);
            return 1;
        }
    }
    return 0;
}

} // namespace

// The reporter reads the process's mappings itself; its answer is the dynamic linker's.
TEST(CrashReport, ModuleAndSegmentOfAnAddressAsTheLinkerSeesThem)
{
    const uintptr_t addresses[] = {
        reinterpret_cast<uintptr_t>(&gProbe),  // data of the test program
        reinterpret_cast<uintptr_t>(&FindSegment),  // its code
        reinterpret_cast<uintptr_t>(&dl_iterate_phdr),  // code of the C library
    };
    for (uintptr_t address : addresses) {
        LinkerView view{address};
        ASSERT_EQ(dl_iterate_phdr(FindSegment, &view), 1);
        Dl_info info{};
        ASSERT_NE(dladdr(reinterpret_cast<void*>(address), &info), 0);
        char path[260];
        uint32_t section = 0;
        uint32_t offset = 0;
        ASSERT_TRUE(ModuleAddressOf(address, path, sizeof path, section, offset)) << std::hex << address;
        EXPECT_EQ(section, view.section);
        EXPECT_EQ(offset, view.offset);
        // The mappings name the file itself, the linker the name it was loaded by.
        EXPECT_EQ(StripFolder(path), std::filesystem::canonical(info.dli_fname).filename().string());
    }

    char path[260] = "unchanged";
    uint32_t section = 0;
    uint32_t offset = 0;
    EXPECT_FALSE(ModuleAddressOf(16, path, sizeof path, section, offset));
    EXPECT_EQ(section, 0u);
    auto onHeap = std::make_unique<int>(0);
    EXPECT_FALSE(ModuleAddressOf(reinterpret_cast<uintptr_t>(onHeap.get()), path, sizeof path, section, offset));
    EXPECT_STREQ(path, "unchanged");
}

namespace {

// A small linker map: symbol lines (the first with a duplicate key), one without a blank
// after its name, one whose name holds its own address text, and a line-number block
// whose second line is one character short.
const char* const kMap[] = {
    " Address         Publics by Value              Rva+Base       Lib:Object",
    " 0001:00000000       _first                     00401000 f   a.obj",
    " 0001:00000010       ?Draw@@YAXXZ_old           00401010 f   a.obj",
    " 0001:00000010       ?Draw@@YAXXZ               00401010 f   a.obj",
    " 0001:00000080       _nameWithoutBlank",
    " 0001:00000100       _last                      00401100 f   b.obj",
    " 0002:00000010       at_0002:00000010           00402010 f   c.obj",
    "",
    "Line numbers for .\\Release\\a.obj(c:\\src\\a.cpp) segment .text",
    "",
    "    12 0001:00000010    13 0001:00000018    14 0001:00000020    15 0001:00000030",
    "    16 0001:00000040    17 0001:00000050    18 0001:00000060   19 0001:00000070",
    "LINE NUMBERS for x.obj(c:\\src\\x.cpp)",
};

std::string Substituted(const std::string& report)
{
    auto text = std::make_unique<ReportText>();
    text->Append(report);
    auto map = std::make_unique<MapSymbols>();
    map->Collect(*text);
    for (const char* line : kMap)
        map->ReadLine(line);
    map->Substitute(*text);
    return Text(*text);
}

} // namespace

TEST(CrashReport, MapSymbolsReplaceLogicalAddresses)
{
    struct Case {
        const char* report;
        const char* expected;
    } cases[] = {
        {"Logical Address: 0001:00000010\r\n", "Logical Address: ?Draw@@YAXXZ\r\n    c:\\src\\a.cpp line 12 +0x0\r\n"},
        {"at 0001:00000024 x", "at ?Draw@@YAXXZ+0x14\r\n    c:\\src\\a.cpp line 14 +0x4 x"},
        {"0001:00000050", "?Draw@@YAXXZ+0x40"},  // the short line-number line adds nothing
        {"0001:00000080", "?Draw@@YAXXZ+0x70"},  // nor does the name without a blank
        {"0001:00000100", "_last"},  // past the last line entry: no line
        {"0001:00000200", "_last+0x100"},
        {"0002:00000200", "0002:00000200"},  // past the last symbol: nothing found
        {"0003:00000010", "0003:00000010"},  // another section
        {"00G1:00000010", "00G1:00000010"},
        // The inserted name holds an address text of its own: scanning goes on after it.
        {"0002:00000010 0002:00000010", "at_0002:00000010 at_0002:00000010"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Substituted(c.report), c.expected) << c.report;
}
