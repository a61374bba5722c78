// WinCursor: a pointer the system draws (a system shape, the built-in dragging hand or a
// ".cur"/".ani" file); tesk::LoadCursorFile.
#include "tesk/render/WinCursor.h"

#include <strings.h>

#include <algorithm>
#include <istream>
#include <vector>

#include "tesk/core/MP.h"
#include "tesk/core/Vfs.h"
#include "tesk/render/CursorFileReader.h"

namespace tesk {

namespace {

// Pointer files are read like any content file, so they may lie in a package.
constexpr uint32_t kReadFlags = vfs::kOpenRead | vfs::kOpenPakEntries;

// The whole file, or up to one byte more than the reader accepts (it then refuses it). Read
// in blocks: a pointer file is small, and the limit is no reason to allocate it whole.
std::vector<uint8_t> ReadFile(const vfs::Path& file)
{
    std::vector<uint8_t> bytes;
    std::shared_ptr<std::istream> in = vfs::Open(file, kReadFlags);
    if (!in)
        return bytes;
    constexpr size_t kBlock = 4096;
    while (*in && bytes.size() <= CursorFileReader::kMaxFileBytes) {
        const size_t start = bytes.size();
        bytes.resize(start + std::min(kBlock, CursorFileReader::kMaxFileBytes + 1 - start));
        in->read(reinterpret_cast<char*>(bytes.data() + start), static_cast<std::streamsize>(bytes.size() - start));
        bytes.resize(start + static_cast<size_t>(in->gcount()));
    }
    return bytes;
}

bool HasCursorExtension(const nstd::string& text)
{
    const size_t n = text.size();
    if (n <= 4 || text[n - 4] != '.')
        return false;
    const char* extension = text.c_str() + n - 4;
    return strcasecmp(extension, ".cur") == 0 || strcasecmp(extension, ".ani") == 0;
}

} // namespace

WinCursor::WinCursor(Fendle::SystemCursor shape) : mIsShape(true), mShape(shape) {}

WinCursor::WinCursor(CursorFrames frames) : mFrames(std::move(frames)) {}

WinCursor::WinCursor(const vfs::Path& file)
{
    const std::vector<uint8_t> bytes = ReadFile(file);
    CursorFileReader::Read(bytes.data(), bytes.size(), file.c_str(), mFrames);
}

WinCursor::~WinCursor()
{
    // After the window layer has gone its pointers have gone with it.
    if (mHandle != 0)
        if (Fendle::WinPlatform* platform = Fendle::WinPlatform::Instance())
            platform->DestroyCursor(mHandle);
}

void WinCursor::Show()
{
    Fendle::WinPlatform* platform = Fendle::WinPlatform::Instance();
    if (!platform)
        return;
    if (!mHandleMade) {
        mHandleMade = true;
        if (mIsShape)
            mHandle = platform->CreateSystemCursor(mShape);
        else if (!mFrames.pictures.empty())
            mHandle = platform->CreateCursor(mFrames);
    }
    platform->SetCursor(mHandle);
}

boost::intrusive_ptr<Cursor> LoadCursorFile(const vfs::Path& path)
{
    if (HasCursorExtension(path.Text()) && vfs::Resolve(path, kReadFlags))
        return new WinCursor(path);
    for (const char* extension : {".cur", ".ani"}) {
        const vfs::Path candidate(path.Text() + extension, path.IsNative());
        if (vfs::Resolve(candidate, kReadFlags))
            return new WinCursor(candidate);
    }
    return nullptr;
}

} // namespace tesk
