// VFS::Reader: the XML reading archive that scripts use; it remembers whether its last
// attribute or tag step succeeded, so that read() gives a value only then.
#pragma once

#include <squirrel.h>

#include <cstddef>
#include <istream>
#include <memory>

#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/nstd_string.h"

namespace VFS {

class Reader : public LoaderXml
{
public:
    // A reader without document.
    Reader();
    // Opens the file through the file system (open flags 20); a missing file leaves the
    // reader without document.
    explicit Reader(const nstd::string& path);
    // Gives back what it counted.
    ~Reader() override;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Section, attribute and tag names longer than this are never found (no content names
    // come near it), so that the names a walk keeps stay small.
    static constexpr std::size_t kMaxNameBytes = 256;

    // Counts the most this reader holds while walked (its document, cursors and values)
    // against the memory of the script machine of account, until it is destroyed; false,
    // counting nothing, when that does not fit.
    bool CountIn(HSQMEMORYACCOUNT account);
    std::size_t Counted() const { return mCounted; }

    bool HasDocument() const { return mHasDocument; }

    // Without document every step fails.
    bool EnterSection(const char* name);
    void LeaveSection();
    bool ResetSection();
    bool Attrib(const char* name);
    bool Tag(const char* name);
    bool Tag();
    // The current value as text when the last attribute or tag step succeeded, else empty.
    nstd::string Read();

private:
    struct Source
    {
        std::shared_ptr<std::istream> stream;
        bool found;
    };
    Reader(const Source& source, const nstd::string& path);
    static Source OpenSource(const nstd::string& path);

    bool mHasDocument;
    bool mLastStep = false;
    HSQMEMORYACCOUNT mAccount = nullptr;
    std::size_t mCounted = 0;
};

} // namespace VFS
