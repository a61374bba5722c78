// ImageLib front end: stream opening by extension, alpha companions, the stream pair and the shared pixel helpers.
#include "tesk/_fendle/ImageLib.h"

#include "tesk/_fendle/ImageLib.OggTheoraStream.h"
#include "tesk/_fendle/PakInterface.h"
#include "tesk/core/Debug.h"
#include "tesk/core/PathUtils.h"
#include "tesk/misc/AppPaths.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace ImageLib {

namespace {

using Opener = StreamRef (*)(PakFile*, int, const char*);

// One row of the table that ties an extension to its decoder. OpenWith and OpenByExtension read it
// both to choose the opener and to decide who closes the file.
struct ExtensionOpener
{
    const char* extension;
    // Null while no decoder of that kind is linked in: such a file gives no stream.
    Opener open;
    // The stream keeps the file open and closes it itself (video reads as it plays).
    bool keepsFile = false;
};

// Probe order when a path comes without extension. The video stream's opener joins ".ogv".
constexpr ExtensionOpener kOpeners[] = {
    {"jpg", &OpenJPG},
    {"png", &OpenPNG},
    {"ogv", &OpenOGV, true},
};

// SetExtension keeps at most this many characters of an extension (and a NUL).
constexpr int kExtensionCapacity = 10;

PakFile* OpenFile(const nstd::string& fileName, int flags)
{
    return PakFOpen(tesk::vfs::Path(fileName, (flags & kOpenHostFile) != 0), "rb");
}

// An absolute path below the application-data folder, without "." or ".." components.
bool InAppDataFolder(const nstd::string& path)
{
    // Decides whether OpenStreams adds kOpenHostFile. Without an AppPaths instance, or for a
    // relative path, the answer is no.
    const tesk::AppPaths* paths = tesk::AppPaths::Instance();
    if (paths == nullptr || path.empty() || !tesk::IsPathSeparator(path[0]))
        return false;
    const nstd::string& folder = paths->AppDataFolder().Text();
    // The character after the folder's name must be a separator: with the folder "/data/app", the
    // path "/data/app2/x" starts with the same text but lies elsewhere. Something must also follow
    // that separator.
    if (folder.empty() || !tesk::IsPathSeparator(folder[0]) || path.size() <= folder.size() + 1 ||
        tesk::PathCompareN(path.c_str(), folder.c_str(), folder.size()) != 0 ||
        !tesk::IsPathSeparator(path[folder.size()]))
        return false;
    for (size_t at = folder.size() + 1; at < path.size();) {
        size_t end = at;
        while (end < path.size() && !tesk::IsPathSeparator(path[end]))
            ++end;
        const size_t length = end - at;
        // Refuses empty components as well, so "a//b" fails like "a/../b", while names such as
        // ".hidden" or "..." pass.
        if (length == 0 || (path[at] == '.' && (length == 1 || (length == 2 && path[at + 1] == '.'))))
            return false;
        at = end + 1;
    }
    return true;
}

StreamRef OpenWith(const ExtensionOpener& opener, const nstd::string& basePath, int flags)
{
    nstd::string fileName = basePath;
    fileName.Append(".").Append(opener.extension);
    PakFile* file = OpenFile(fileName, flags);
    if (file == nullptr)
        return nullptr;
    StreamRef stream = opener.open != nullptr ? opener.open(file, flags, fileName.c_str()) : nullptr;
    // Openers that read the whole file are done with it by now. One that keeps the file owns it
    // even when it returns null, so closing it here would close it twice.
    if (opener.open == nullptr || !opener.keepsFile)
        PakFClose(file);
    return stream;
}

} // namespace

// When no stream opens, the image is left as it was.
bool LoadImage(Fendle::Image* image, const nstd::string& path, bool wantAlpha, const nstd::string& alphaPath)
{
    StreamRef stream = OpenStreams(path, wantAlpha ? kOpenWantAlpha : 0, alphaPath);
    if (!stream)
        return false;
    image->SetStream(stream.get());
    return true;
}

// Opens the picture and, if alpha is wanted, a companion beside it: "pic.jpg" looks for "pic_"
// with any known extension. If both open with equal sizes they become a StreamsPair; if one is
// missing, the other is returned alone.
StreamRef OpenStreams(const nstd::string& path, int flags, const nstd::string& alphaPath)
{
    // The path "!" asks for no companion at all.
    if (alphaPath == "!")
        flags &= ~kOpenWantAlpha;
    if (InAppDataFolder(path))
        flags |= kOpenHostFile;
    nstd::string basePath = path;
    char extension[kExtensionCapacity] = {};
    // Cuts the extension off basePath and keeps it in the buffer, so that the companion's name can
    // be built from the bare path. An empty extension later makes OpenByExtension probe.
    tesk::SetExtension(basePath, "", extension, kExtensionCapacity);

    int colourFlags = flags | kOpenColourAlpha;
    StreamRef companion;
    // A separate alpha path is not supported: such an image loads without a companion.
    if ((flags & kOpenWantAlpha) != 0 && alphaPath.empty()) {
        nstd::string companionBase = basePath;
        companionBase.Append("_");
        // The mode bits are cleared before alpha-only is set, so a mode given by the caller does
        // not mix with it. The empty extension lets a JPEG picture have a PNG companion.
        companion = OpenByExtension(companionBase, nstd::string(), (flags & ~kOpenModeMask) | kOpenAlphaOnly);
        // Alpha now comes from the companion, so the alpha-only bit is taken out of the colour
        // stream's mode.
        if (companion)
            colourFlags &= ~kOpenAlphaOnly;
    }

    StreamRef colour = OpenByExtension(basePath, nstd::string(extension), colourFlags);
    if (!companion)
        return colour;
    if (!colour)
        return companion;
    // Both streams write into one destination, so their sizes must agree.
    const Fendle::Image::StreamInfo colourInfo = colour->GetInfo(nullptr);
    const Fendle::Image::StreamInfo alphaInfo = companion->GetInfo(nullptr);
    if (colourInfo.width != alphaInfo.width || colourInfo.height != alphaInfo.height) {
        TESK_LOG << "Alpha companion of " << path.c_str() << " is " << alphaInfo.width << "x" << alphaInfo.height
                 << ", the picture " << colourInfo.width << "x" << colourInfo.height << "; companion ignored\n";
        // The first colour stream was opened to go with a companion, so the picture is opened
        // again with the full mode to bring in its own alpha.
        return OpenByExtension(basePath, nstd::string(extension), flags | kOpenColourAlpha);
    }
    return StreamRef(new StreamsPair(colour, companion));
}

// With an extension, just the matching opener is tried, and a missing file or unknown extension
// gives null. The comparison ignores case, but the file name takes the table's spelling: "pic.PNG"
// is opened as "pic.png". Without an extension the table order decides, so "pic.jpg" wins over
// "pic.png".
StreamRef OpenByExtension(const nstd::string& basePath, const nstd::string& extension, int flags)
{
    if (!extension.empty()) {
        for (const ExtensionOpener& opener : kOpeners) {
            if (strcasecmp(extension.c_str(), opener.extension) == 0)
                return OpenWith(opener, basePath, flags);
        }
        return nullptr;
    }
    for (const ExtensionOpener& opener : kOpeners) {
        nstd::string fileName = basePath;
        fileName.Append(".").Append(opener.extension);
        PakFile* file = OpenFile(fileName, flags);
        if (file == nullptr)
            continue;
        // The first file that exists decides, even when it turns out damaged.
        StreamRef stream = opener.open != nullptr ? opener.open(file, flags, fileName.c_str()) : nullptr;
        // Same closing rule as in OpenWith.
        if (opener.open == nullptr || !opener.keepsFile)
            PakFClose(file);
        return stream;
    }
    return nullptr;
}

// The stream pair.

StreamsPair::StreamsPair(StreamRef colour, StreamRef alpha) : mColour(std::move(colour)), mAlpha(std::move(alpha)) {}

// Width and height come from the colour stream alone; OpenStreams pairs streams of equal size. The
// alpha bit is added because the companion supplies that channel.
Fendle::Image::StreamInfo StreamsPair::GetInfo(Fendle::Image* image)
{
    Fendle::Image::StreamInfo info = mColour->GetInfo(image);
    info.byteSize += mAlpha->GetInfo(image).byteSize + 16;
    info.format |= Fendle::Image::PFxHasAlpha;
    return info;
}

bool StreamsPair::ReadPixels(Fendle::Image* image, void* destination, int flags)
{
    // Colour must be read first: in its colour modes StoreRow copies all four bytes of an RGBA
    // pixel, so reading it second would overwrite the companion's alpha. kMerge keeps a PNG that
    // stops early from filling its remaining rows with 255 over the other stream's channels. The
    // alpha is read even if the colour failed.
    const bool colourRead = mColour->ReadPixels(image, destination, flags | kMerge);
    const bool alphaRead = mAlpha->ReadPixels(image, destination, flags | kMerge);
    return colourRead && alphaRead;
}

// Decoder helpers.

DecodeMode ModeOfOpenFlags(int flags)
{
    // Shifts the mode bits down to 0 to 3. Both 0, where no mode was given, and 3 mean colour with
    // alpha.
    switch ((flags & kOpenModeMask) >> 9) {
    case 1:
        return kModeAlphaOnly;
    case 2:
        return kModeColourOnly;
    default:
        return kModeColourAlpha;
    }
}

// An alpha-only stream has the same format whether its file is grey or coloured. A grey picture
// read with alpha gives PFxLUM plus the alpha bit.
int StreamFormat(DecodeMode mode, bool hasColour)
{
    if (mode == kModeAlphaOnly)
        return Fendle::Image::PFxALPHA;
    const int base = hasColour ? Fendle::Image::PFxRGB : Fendle::Image::PFxLUM;
    return mode == kModeColourAlpha ? base | Fendle::Image::PFxHasAlpha : base;
}

// Must stay in step with the switch in StoreRow, which writes nothing for a format it does not
// know.
bool IsDecodableFormat(int format)
{
    switch (format & Fendle::Image::PFxMASK) {
    case Fendle::Image::PFxLUM:
    case Fendle::Image::PFxRGB:
    case Fendle::Image::PFxALPHA:
    case Fendle::Image::PFxLUMA:
    case Fendle::Image::PFxRGBA:
        return true;
    default:
        return false;
    }
}

bool CheckDeclaredSize(uint64_t width, uint64_t height, const char* pathText)
{
    // The sides are checked before the product, so the multiplication is reached with bounded
    // values and cannot overflow.
    if (width != 0 && height != 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
        width * height <= kMaxImagePixels)
        return true;
    TESK_LOG << "Image " << pathText << " declares a size of " << width << "x" << height << ", refused\n";
    return false;
}

// Reads from the file's current position to its end, so the position on entry matters. An empty
// rest gives true with no bytes. When false is returned after reading began, the vector may hold a
// partly filled buffer.
bool ReadWholeFile(PakFile* file, std::vector<uint8_t>& bytes, const char* pathText)
{
    const long start = PakFTell(file);
    if (start < 0 || PakFSeek(file, 0, 2) != 0) {
        TESK_LOG << "Image " << pathText << " cannot be measured\n";
        return false;
    }
    const long end = PakFTell(file);
    // Goes back to the starting position, since measuring moved to the end, and checks the size
    // before any memory is reserved for it.
    if (end < start || PakFSeek(file, start, 0) != 0 || static_cast<uint64_t>(end - start) > kMaxFileBytes) {
        TESK_LOG << "Image " << pathText << " is too large (" << end - start << " bytes)\n";
        return false;
    }
    bytes.resize(static_cast<size_t>(end - start));
    constexpr size_t kPieceBytes = size_t(64) << 10;
    for (size_t at = 0; at < bytes.size();) {
        // A file of 150000 bytes is read as 65536, 65536 and 18928 bytes.
        const size_t piece = std::min(kPieceBytes, bytes.size() - at);
        if (PakFRead(bytes.data() + at, 1, piece, file) != piece) {
            TESK_LOG << "Image " << pathText << " could not be read whole\n";
            return false;
        }
        at += piece;
        // Reports progress after each piece; when the load meter says stop, loading ends without a
        // log line.
        if (!Fendle::Image::ReportLoadWork(piece))
            return false;
    }
    return true;
}

void PrefillPicture(void* destination, int width, int height, int format)
{
    // 255 in every byte means white and fully opaque, so channels that no decoder writes later
    // still hold a usable value.
    std::memset(destination, 255, static_cast<size_t>(Fendle::Image::GetStride(width, format)) * height);
}

void RowTarget::Store(int y, const uint8_t* bgra) const { StoreRow(bgra, width, mode, format, Row(y)); }

// Converts one decoded row to the image's format, leaving bytes the mode does not supply as they
// are, which lets two streams fill one picture. In alpha-only mode the pixel 10, 20, 200, 255
// changes just the fourth byte of an RGBA destination, to 200.
void StoreRow(const uint8_t* bgra, int width, DecodeMode mode, int format, uint8_t* destination)
{
    // Byte offsets in a B, G, R, A pixel.
    constexpr int kBlue = 0, kGreen = 1, kRed = 2, kAlpha = 3;
    const bool colour = mode != kModeAlphaOnly;
    for (int x = 0; x < width; ++x, bgra += 4) {
        // Alpha-only mode takes the alpha from the grey (or red) value.
        const uint8_t alpha = colour ? bgra[kAlpha] : bgra[kRed];
        switch (format & Fendle::Image::PFxMASK) {
        case Fendle::Image::PFxRGBA:
            if (colour) {
                std::memcpy(destination, bgra, 4);
            } else {
                destination[kAlpha] = alpha;
            }
            destination += 4;
            break;
        case Fendle::Image::PFxRGB:
            // In alpha-only mode there is nothing to store in this format, but the destination
            // still has to move on.
            if (colour) {
                destination[0] = bgra[kBlue];
                destination[1] = bgra[kGreen];
                destination[2] = bgra[kRed];
            }
            destination += 3;
            break;
        case Fendle::Image::PFxLUMA:
            // The red value serves as brightness, which is exact for grey pictures because their
            // three channels are equal.
            if (colour)
                destination[0] = bgra[kRed];
            destination[1] = alpha;
            destination += 2;
            break;
        case Fendle::Image::PFxALPHA:
            *destination++ = alpha;
            break;
        // Written in alpha-only mode as well, unlike the colour bytes of the other formats.
        case Fendle::Image::PFxLUM:
            *destination++ = bgra[kRed];
            break;
        default:
            // An unknown format ends the row at its first pixel, as the destination step is not
            // known.
            return;
        }
    }
}

} // namespace ImageLib
