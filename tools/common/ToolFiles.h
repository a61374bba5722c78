// File helpers shared by the content generators: reading sources, writing outputs safely.
#pragma once
#include <string>
#include <vector>

namespace toolkit {

// Prints "<tool>: <message>" to stderr and ends the process with exit code 1.
[[noreturn]] void Fail(const std::string& message);

// Names the running tool in messages from Fail.
void SetToolName(const std::string& name);

std::string ReadTextFile(const std::string& path);
std::vector<unsigned char> ReadBinaryFile(const std::string& path);

// Writes the bytes to a temporary file beside the path and renames it over the path, so
// an interrupted build never leaves a half-written asset that looks up to date.
void WriteFileAtomically(const std::string& path, const void* data, size_t size);

// Creates every missing folder of the path's parent.
void MakeParentFolders(const std::string& path);

// The text after the last '.' of the file name, lower-cased; empty when there is none.
std::string ExtensionOf(const std::string& path);

}  // namespace toolkit
