// Path folding, comparison and hashing, and the string functions for folders, file
// names and extensions. Engine paths use '\' separators; '/' is accepted everywhere.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "tesk/core/nstd_string.h"

namespace tesk {

// Maps every byte to itself except: 'A'..'Z' to 'a'..'z', '/' to '\', and five
// single-byte Windows-1251 letter pairs whose second byte maps to the first. Nothing
// else folds: other Cyrillic letters and multi-byte UTF-8 compare exactly.
constexpr std::array<unsigned char, 256> MakePathFoldTable()
{
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<unsigned char>(i);
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = static_cast<unsigned char>(c - 'A' + 'a');
    table['/'] = '\\';
    table[0x83] = 0x81;
    table[0xA2] = 0xA1;
    table[0xB3] = 0xB2;
    table[0xB4] = 0xA5;
    table[0xBE] = 0xBD;
    return table;
}

inline constexpr std::array<unsigned char, 256> kPathFold = MakePathFoldTable();

inline unsigned char FoldPathByte(char c) { return kPathFold[static_cast<unsigned char>(c)]; }
inline bool IsPathSeparator(char c) { return FoldPathByte(c) == '\\'; }

// Folded a minus folded b at the first difference; 0 when both end together.
int PathCompare(const char* a, const char* b);
int PathCompareN(const char* a, const char* b, size_t n);
bool PathEquals(const char* a, const char* b);
// Bytes before the first separator (the whole length when there is none).
size_t FirstSegmentLength(const char* text);
// The hash of the folded bytes: texts equal under PathCompare hash alike.
uint32_t PathHash(const char* text, size_t* lengthOut = nullptr);

nstd::string StripTrailingSlash(const nstd::string& path);
// Every '/' becomes '\'; trailing blanks, tabs, carriage returns and line feeds go.
nstd::string NormalizeSeparators(const nstd::string& path);
// The text up to and including the last separator; empty when there is none.
nstd::string FolderOf(const nstd::string& path);
// The text after the last separator; with stripExtension also without the part from
// the last '.' of that name.
nstd::string FileNameOf(const nstd::string& path, bool stripExtension);
// True when the path ends in '.' + ext (folded comparison) and is longer than ext.
bool HasExtension(const nstd::string& path, const char* ext);
// Replaces, removes (empty ext) or adds the extension in place; the old extension goes
// to oldExtOut (at most oldExtSize - 1 bytes and a NUL) when that is given.
void SetExtension(nstd::string& path, const char* ext, char* oldExtOut = nullptr,
                  int oldExtSize = 0);

} // namespace tesk

namespace VFS {

// The path with '\' appended, unless it is empty or already ends in a separator.
nstd::string AddSlash(const nstd::string& path);
// Joins a relative path to a base folder and resolves "." and "..". A path with a drive
// prefix is only normalised. Not for untrusted paths: see tesk::vfs::ContainedJoin.
nstd::string Normalize(const nstd::string& path, const nstd::string& base);

} // namespace VFS
