// tool_pack: writes a ".pak" package (zip format) from a list of files, reproducibly.
//
//   tool_pack <out.pak> <name>=<file> ...
//
// Members are stored in ascending byte order of their names, deflated at level 9, with
// one fixed time stamp and no extra fields or comments, so the same files always give the
// same package bytes.
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/ToolFiles.h"

namespace {

struct Member {
  std::string name;
  std::string file;
  std::vector<unsigned char> bytes;
};

// Every member carries this time (2001-01-01 12:00:00): file times would make builds differ.
constexpr tm_zip kFixedTime = {0, 0, 12, 1, 0, 2001};

// Highest deflate level: the packages are built once and read many times.
constexpr int kDeflateLevel = 9;

bool IsSafeMemberName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  if (name.find('\\') != std::string::npos || name.find(':') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::vector<Member> ParseMembers(int argc, char** argv) {
  std::vector<Member> members;
  for (int i = 2; i < argc; ++i) {
    std::string argument = argv[i];
    size_t split = argument.find('=');
    if (split == std::string::npos) toolkit::Fail("expected <name>=<file>, got " + argument);
    Member member{argument.substr(0, split), argument.substr(split + 1), {}};
    if (!IsSafeMemberName(member.name)) toolkit::Fail("unsafe member name: " + member.name);
    member.bytes = toolkit::ReadBinaryFile(member.file);
    // The file system skips zero-length members, so an empty file would silently vanish.
    if (member.bytes.empty()) toolkit::Fail("empty file cannot be packed: " + member.file);
    members.push_back(std::move(member));
  }
  std::sort(members.begin(), members.end(),
            [](const Member& a, const Member& b) { return a.name < b.name; });
  for (size_t i = 1; i < members.size(); ++i) {
    if (members[i].name == members[i - 1].name) toolkit::Fail("duplicate member " + members[i].name);
  }
  return members;
}

void AddMember(zipFile zip, const Member& member) {
  zip_fileinfo info = {};
  info.tmz_date = kFixedTime;
  int result = zipOpenNewFileInZip(zip, member.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                   nullptr, Z_DEFLATED, kDeflateLevel);
  if (result != ZIP_OK) toolkit::Fail("cannot add " + member.name);
  if (zipWriteInFileInZip(zip, member.bytes.data(), static_cast<unsigned>(member.bytes.size())) != ZIP_OK ||
      zipCloseFileInZip(zip) != ZIP_OK) {
    toolkit::Fail("cannot write " + member.name);
  }
}

}  // namespace

int main(int argc, char** argv) {
  toolkit::SetToolName("tool_pack");
  if (argc < 2) toolkit::Fail("usage: tool_pack <out.pak> <name>=<file> ...");
  std::string output = argv[1];
  // Every member is read and checked before the package is started, so a refused input
  // leaves nothing behind.
  std::vector<Member> members = ParseMembers(argc, argv);
  toolkit::MakeParentFolders(output);
  std::string temporary = output + ".part";
  zipFile zip = zipOpen(temporary.c_str(), APPEND_STATUS_CREATE);
  if (!zip) toolkit::Fail("cannot create " + temporary);
  for (const Member& member : members) AddMember(zip, member);
  if (zipClose(zip, nullptr) != ZIP_OK) toolkit::Fail("cannot finish " + temporary);
  std::error_code error;
  std::filesystem::rename(temporary, output, error);
  if (error) toolkit::Fail("cannot rename " + temporary + ": " + error.message());
  return 0;
}
