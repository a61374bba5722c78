// File helpers shared by the content generators.
#include "common/ToolFiles.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace toolkit {

namespace {
// Reads and writes whole files for the tools, ending the process through Fail on the errors it
// detects, so callers have no error results to check. WriteFileAtomically creates the folders,
// fills a temporary file and renames it. The tool name is shared state that Fail prints, so
// SetToolName belongs before the other calls.
std::string gToolName = "tool";
}

void SetToolName(const std::string& name) { gToolName = name; }

void Fail(const std::string& message) {
  std::cerr << gToolName << ": " << message << std::endl;
  std::exit(1);
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<unsigned char> ReadBinaryFile(const std::string& path) {
  std::string text = ReadTextFile(path);
  return std::vector<unsigned char>(text.begin(), text.end());
}

void MakeParentFolders(const std::string& path) {
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare file name has no parent, so there is nothing to create.
  if (parent.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(parent, error);
  if (error) Fail("cannot create folder " + parent.string() + ": " + error.message());
}

void WriteFileAtomically(const std::string& path, const void* data, size_t size) {
  MakeParentFolders(path);
  std::string temporary = path + ".part";
  {
    // The enclosing block closes the stream before the rename, which Windows can refuse for an
    // open file.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) Fail("cannot write " + temporary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) Fail("write failed: " + temporary);
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) Fail("cannot rename " + temporary + " to " + path + ": " + error.message());
}

std::string ExtensionOf(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  // Searching only the file name keeps dots in folders out: "a.b/c" gives nothing, "x.tar.GZ"
  // gives "gz".
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  std::string extension = name.substr(dot + 1);
  // The unsigned char cast matters because tolower is undefined for negative values other than
  // EOF.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

}  // namespace toolkit
