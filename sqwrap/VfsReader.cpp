// The script's XML reader over the file system.
#include "sqwrap/VfsReader.h"

#include <cstring>
#include <sstream>

#include "tesk/core/Vfs.h"
#include "tesk/core/VfsSerialize.h"

namespace VFS {

namespace {

// Content files: read, package entries allowed.
constexpr uint32_t kContentOpenFlags = 20;
// Stands for a name too long to look up: no element or attribute name holds a '<'.
constexpr const char* kNoName = "<";
// The document of a reader without a file: sound, and never walked (every step fails).
constexpr const char* kNoDocument = "<None/>";

const char* Bounded(const char* name)
{
    return name != nullptr && strnlen(name, Reader::kMaxNameBytes + 1) > Reader::kMaxNameBytes ? kNoName : name;
}

} // namespace

Reader::Reader() : Reader(OpenSource(nstd::string()), nstd::string()) {}

Reader::Reader(const nstd::string& path) : Reader(OpenSource(path), path) {}

Reader::Reader(const Source& source, const nstd::string& path)
    : LoaderXml(*source.stream, tesk::vfs::Path(path)), mHasDocument(source.found && !HasError())
{
}

Reader::~Reader()
{
    if (mAccount != nullptr)
        sq_givememory(mAccount, mCounted);
}

bool Reader::CountIn(HSQMEMORYACCOUNT account)
{
    const std::size_t bytes = sizeof(Reader) + MostHeld(kMaxNameBytes);
    if (mAccount != nullptr || !sq_takememory(account, bytes))
        return false;
    mAccount = account;
    mCounted = bytes;
    return true;
}

Reader::Source Reader::OpenSource(const nstd::string& path)
{
    std::shared_ptr<std::istream> stream;
    if (!path.empty())
        stream = tesk::vfs::Open(path.c_str(), kContentOpenFlags);
    if (stream != nullptr)
        return {stream, true};
    // Without a file the reader walks a document of its own that holds nothing to report: a
    // missing file is told by the native that named it, at the script's line.
    return {std::make_shared<std::istringstream>(kNoDocument), false};
}

bool Reader::EnterSection(const char* name)
{
    return mHasDocument && enterSection(Bounded(name));
}

void Reader::LeaveSection()
{
    if (mHasDocument)
        leaveSection();
}

bool Reader::ResetSection()
{
    return mHasDocument && resetSection();
}

// What a script reads is the script's to check: every value is a text that names nothing to
// the engine.
bool Reader::Attrib(const char* name)
{
    tesk::DeclareRead declare(tesk::kText);
    mLastStep = mHasDocument && enterAttrib(Bounded(name));
    return mLastStep;
}

bool Reader::Tag(const char* name)
{
    tesk::DeclareRead declare(tesk::kText);
    mLastStep = mHasDocument && enterTag(Bounded(name));
    return mLastStep;
}

bool Reader::Tag()
{
    tesk::DeclareRead declare(tesk::kText);
    mLastStep = mHasDocument && enterTag();
    return mLastStep;
}

nstd::string Reader::Read()
{
    nstd::string value;
    if (mLastStep)
        SerializeValue(values(), value);
    return value;
}

} // namespace VFS
