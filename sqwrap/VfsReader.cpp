// The script's XML reader over the file system.
#include "sqwrap/VfsReader.h"

#include <sstream>

#include "tesk/core/Vfs.h"
#include "tesk/core/VfsSerialize.h"

namespace VFS {

namespace {

// Content files: read, package entries allowed.
constexpr uint32_t kContentOpenFlags = 20;

} // namespace

Reader::Reader() : Reader(OpenSource(nstd::string()), nstd::string()) {}

Reader::Reader(const nstd::string& path) : Reader(OpenSource(path), path) {}

Reader::Reader(const Source& source, const nstd::string& path)
    : LoaderXml(*source.stream, tesk::vfs::Path(path)), mHasDocument(source.found && !HasError())
{
}

Reader::Source Reader::OpenSource(const nstd::string& path)
{
    std::shared_ptr<std::istream> stream;
    if (!path.empty())
        stream = tesk::vfs::Open(path.c_str(), kContentOpenFlags);
    if (stream != nullptr)
        return {stream, true};
    return {std::make_shared<std::istringstream>(), false};
}

bool Reader::EnterSection(const char* name)
{
    return mHasDocument && enterSection(name);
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

bool Reader::Attrib(const char* name)
{
    mLastStep = mHasDocument && enterAttrib(name);
    return mLastStep;
}

bool Reader::Tag(const char* name)
{
    mLastStep = mHasDocument && enterTag(name);
    return mLastStep;
}

bool Reader::Tag()
{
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
