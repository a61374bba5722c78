// The crash report's text forms and the linker-map symbol substitution.
#include <gtest/gtest.h>

#include "tesk/_platform/CrashReporter.h"

using namespace tesk::crash;

TEST(CrashReport, ExceptionLineNamesKnownCodesOnly)
{
    EXPECT_EQ(ExceptionLine(0xC0000005, 0x401000, 0x1A),
              "Exception: Access Violation (code 0xc0000005) at address 00401000 in thread 1A\r\n");
    EXPECT_EQ(ExceptionLine(0xE06D7363, 0x401000, 0x1A),
              "Unknown exception: (code 0xe06d7363) at address 00401000 in thread 1A\r\n");
    EXPECT_EQ(ExceptionLine(CodeOfSignal(SIGFPE, FPE_INTDIV), 0, 1).substr(0, 34),
              "Exception: Integer Divide by Zero ");
}

TEST(CrashReport, HeaderTimeFullScreenAndThread)
{
    EXPECT_EQ(HeaderText("Gull", 3725000, -1, 0x2A),
              "Product: Gull\r\nVersion:  v0.2189.alpha\r\nTime Loaded: 01:02:05\r\nFullscreen: Yes\r\n"
              "Primary ThreadId: 2A\r\n");
    EXPECT_NE(HeaderText("Gull", 100u * 3600000u, 1, 1).find("Time Loaded: 100:00:00\r\nFullscreen: No"),
              std::string::npos);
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

TEST(CrashReport, AddressOutsideEveryModule)
{
    std::string module;
    uint32_t section = 0;
    uint32_t offset = 0;
    EXPECT_FALSE(ModuleAddressOf(16, module, section, offset));
    EXPECT_EQ(section, 0u);
}

namespace {

// A small linker map: symbol lines (the first with a duplicate key), one without a blank
// after its name, and a line-number block.
const char* const kMap =
    " Address         Publics by Value              Rva+Base       Lib:Object\r\n"
    " 0001:00000000       _first                     00401000 f   a.obj\r\n"
    " 0001:00000010       ?Draw@@YAXXZ_old           00401010 f   a.obj\r\n"
    " 0001:00000010       ?Draw@@YAXXZ               00401010 f   a.obj\r\n"
    " 0001:00000080       _nameWithoutBlank\r\n"
    " 0001:00000100       _last                      00401100 f   b.obj\r\n"
    "\r\n"
    "Line numbers for .\\Release\\a.obj(c:\\src\\a.cpp) segment .text\r\n"
    "\r\n"
    "    12 0001:00000010    13 0001:00000018    14 0001:00000020    15 0001:00000030\r\n"
    "    16 0001:00000040    17 0001:00000050    18 0001:00000060   19 0001:00000070\r\n"
    "LINE NUMBERS for x.obj(c:\\src\\x.cpp)\r\n";

} // namespace

TEST(CrashReport, MapSymbolsReplaceLogicalAddresses)
{
    SymbolTable symbols;
    LineTable lines;
    ReadMap(kMap, symbols, lines);
    EXPECT_EQ(symbols.size(), 3u);  // the name without a blank adds nothing
    EXPECT_EQ(lines.size(), 4u);    // the 79-character line adds nothing

    struct Case {
        const char* report;
        const char* expected;
    } cases[] = {
        {"Logical Address: 0001:00000010\r\n", "Logical Address: ?Draw@@YAXXZ\r\n    c:\\src\\a.cpp line 12 +0x0\r\n"},
        {"at 0001:00000024 x", "at ?Draw@@YAXXZ+0x14\r\n    c:\\src\\a.cpp line 14 +0x4 x"},
        {"0001:00000100", "_last"},  // past the last line entry: no line
        {"0001:00000200", "0001:00000200"},  // past the last symbol: nothing found
        {"0002:00000010", "0002:00000010"},  // another section
        {"00G1:00000010", "00G1:00000010"},
    };
    for (const Case& c : cases) {
        std::string report = c.report;
        SubstituteSymbols(report, symbols, lines);
        EXPECT_EQ(report, c.expected) << c.report;
    }
}
