// Fendle::Image: construction and destruction under the image-list lock, the path cache, cels, locking and frame animation.
#include "tesk/_fendle/Image.h"

#include "tesk/_fendle/ImageLib.h"
#include "tesk/_fendle/ImageListener.h"
#include "tesk/core/DLinkedList.h"
#include "tesk/core/PathUtils.h"
#include "tesk/thread/CriticalSection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Fendle {

namespace {

// The process-wide state lives as long as the process: images may still die during
// static destruction.
struct ImageRegistry
{
    tesk::thread::CriticalSection lock;
    Ovek::DLinkedList<Image, 0> images;
    tesk::Listenable<ImageListener> globalListeners;
    nstd::AATree::Node* cacheRoot = nullptr;
};

ImageRegistry& Registry()
{
    static ImageRegistry* registry = new ImageRegistry;
    return *registry;
}

struct ListLockScope
{
    ListLockScope() { Registry().lock.Enter(); }
    ~ListLockScope() { Registry().lock.Leave(); }
    ListLockScope(const ListLockScope&) = delete;
    ListLockScope& operator=(const ListLockScope&) = delete;
};

Image* FromNode(nstd::AATree::Node* node) { return static_cast<Image*>(node); }

// Guard words of the temporary block that a plain image's lock allocates.
constexpr uint32_t kLockGuardFront = 0x12345678;
constexpr uint32_t kLockGuardBack = 0x87654321;
// Words in front of the pixels: guard and pixel count.
constexpr size_t kLockHeaderWords = 2;
// A block larger than this cannot be addressed by the 32-bit sizes of the format.
constexpr uint64_t kMaxBlockBytes = 0xFFFFFFFFull;

uint32_t* AllocLockBlock(int width, int height)
{
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    const uint64_t bytes = (pixels + kLockHeaderWords + 1) * 4;
    if (width <= 0 || height <= 0 || bytes > kMaxBlockBytes)
        return nullptr;
    auto* block = static_cast<uint32_t*>(std::malloc(bytes));
    if (block == nullptr)
        return nullptr;
    block[0] = kLockGuardFront;
    block[1] = static_cast<uint32_t>(pixels);
    block[kLockHeaderWords + pixels] = kLockGuardBack;
    return block + kLockHeaderWords;
}

void FreeLockBlock(uint32_t* pixels)
{
    if (pixels != nullptr)
        std::free(pixels - kLockHeaderWords);
}

thread_local Image::LoadMeter* tLoadMeter = nullptr;

} // namespace

Image::MeteredLoads::MeteredLoads(LoadMeter* meter) : mPrevious(tLoadMeter)
{
    tLoadMeter = meter;
}

Image::MeteredLoads::~MeteredLoads()
{
    tLoadMeter = mPrevious;
}

bool Image::ReportLoadWork(uint64_t bytes)
{
    return tLoadMeter == nullptr || tLoadMeter->Report(bytes);
}

Image::Image()
{
    ListLockScope scope;
    Registry().images.PushBack(this);
    Registry().globalListeners.NotifyListeners([this](ImageListener& l) { l.OnImageCreated(this); });
}

Image::~Image()
{
    {
        ListLockScope scope;
        Ovek::DLinkedList<Image, 0>::Remove(this);
        Registry().globalListeners.NotifyListeners([this](ImageListener& l) { l.OnImageDestroyed(this); });
        NotifyListeners([this](ImageListener& l) { l.OnImageDestroyed(this); });
        if (mInCache) {
            nstd::AATree::Erase(Registry().cacheRoot, this);
            mInCache = false;
        }
    }
    SetAnim(nullptr);
    mAnim.reset();
    mPath = nstd::string();
    mStream.reset();
    DropReadyPixels();
}

tesk::thread::CriticalSection& Image::ListLock() { return Registry().lock; }

void Image::AddGlobalListener(ImageListener* listener)
{
    ListLockScope scope;
    Registry().globalListeners.AddListener(listener);
}

void Image::RemoveGlobalListener(ImageListener* listener)
{
    ListLockScope scope;
    tesk::Listenable<ImageListener>::RemoveListener(listener);
}

void Image::VisitList(void (*visit)(Image&, void*), void* context)
{
    ListLockScope scope;
    // An image whose count is 0 is still being built, or already being destroyed, on
    // another thread: it is passed over. The others are held while visited, so that no
    // other thread's last release destroys them meanwhile; when the walk holds the last
    // reference, the image goes once the walk has moved past it.
    Ovek::DLinkedList<Image, 0>& images = Registry().images;
    for (auto it = images.begin(); it != images.end();) {
        boost::intrusive_ptr<Image> held = Ovek::RefIfAlive(&*it);
        if (held)
            visit(*held, context);
        ++it;
    }
}

boost::intrusive_ptr<Image> Image::GetImage(const nstd::string& path, bool* loadedOut, int loadFlags,
                                            const nstd::string& alphaPath)
{
    if (loadedOut != nullptr)
        *loadedOut = false;
    ListLockScope scope;
    nstd::AATree::Node* node = nstd::AATree::LowerBound(Registry().cacheRoot, [&](nstd::AATree::Node* at) {
        return tesk::PathCompare(FromNode(at)->mPath.c_str(), path.c_str()) < 0;
    });
    // Equal paths sit together; an image whose count already fell to 0 is being destroyed
    // on another thread and waits for this lock to leave the cache, so it is passed over.
    // The count is tested and raised in one step: the last release needs no lock, so it
    // may come between a separate test and increment.
    for (; node != nullptr && tesk::PathCompare(FromNode(node)->mPath.c_str(), path.c_str()) == 0;
         node = nstd::AATree::Next(node)) {
        if (boost::intrusive_ptr<Image> alive = Ovek::RefIfAlive(FromNode(node)))
            return alive;
    }

    boost::intrusive_ptr<Image> image(new Image);
    image->mFlags |= static_cast<uint32_t>(loadFlags) & ~1u;
    if (!ImageLib::LoadImage(image.get(), path, (loadFlags & 1) != 0, alphaPath))
        return nullptr;
    // A metered load is stopped part way rather than finished: nothing of it is kept.
    if (tLoadMeter != nullptr && (!image->DecodeAhead() || tLoadMeter->Stopped()))
        return nullptr;
    if (loadedOut != nullptr)
        *loadedOut = true;
    image->mPath = path;
    nstd::AATree::InsertSorted(Registry().cacheRoot, image.get(), [](nstd::AATree::Node* at, nstd::AATree::Node* n) {
        return tesk::PathCompare(FromNode(at)->mPath.c_str(), FromNode(n)->mPath.c_str()) < 0;
    });
    image->mInCache = true;
    return image;
}

boost::intrusive_ptr<Image> Image::GetImage(const nstd::string& path)
{
    return GetImage(path, nullptr, 1, nstd::string());
}

int Image::GetBitsPerPixel(int format)
{
    static constexpr int kBits[8] = {0, 8, 24, 24, 8, 16, 32, 32};
    return kBits[format & PFxMASK];
}

uint32_t Image::GetStride(int width, int format)
{
    const uint64_t bytes = (static_cast<uint64_t>(std::max(width, 0)) * GetBitsPerPixel(format) + 7) / 8;
    return static_cast<uint32_t>((bytes + 3) & ~uint64_t{3});
}

void Image::SetCels(int rows, int cols)
{
    mRows = rows;
    mCols = cols;
}

bool Image::HoldsRect(const Fendle::TRect<int>& rect) const
{
    return rect.mX >= 0 && rect.mY >= 0 && rect.mWidth >= 0 && rect.mHeight >= 0 &&
           int64_t(rect.mX) + rect.mWidth <= mWidth && int64_t(rect.mY) + rect.mHeight <= mHeight;
}

Fendle::TRect<int> Image::GetCelRect(int cel) const
{
    if (mRows == 1 && mCols == 1)
        return {0, 0, mWidth, mHeight};
    // Rows or columns of 0 from content count as 1.
    const int rows = std::max(mRows, 1);
    const int cols = std::max(mCols, 1);
    const int celWidth = mWidth / cols;
    const int celHeight = mHeight / rows;
    // A frame number from content past the grid shows the nearest cel.
    const int64_t last = int64_t(rows) * cols - 1;
    cel = int(std::clamp<int64_t>(cel, 0, last));
    Fendle::TRect<int> rect(celWidth * (cel % cols), celHeight * (cel / cols), celWidth, celHeight);
    if (mFlags & kCelBorder)
        rect = Fendle::TRect<int>(rect.mX + 1, rect.mY + 1, rect.mWidth - 2, rect.mHeight - 2);
    return rect;
}

void Image::SetAnim(Anim* prototype)
{
    boost::intrusive_ptr<Anim> keep(prototype);
    if (mAnim) {
        mAnim->DetachFrom(this);
        mAnim.reset();
    }
    if (prototype != nullptr)
        prototype->AttachTo(this);
}

void Image::SetStream(Stream* stream)
{
    DropReadyPixels();
    boost::intrusive_ptr<Stream> newStream(stream);
    if (stream != nullptr) {
        const StreamInfo info = stream->GetInfo(this);
        SetSize(info.width, info.height, info.format);
        stream->AttachTo(this);
    }
    mStream = std::move(newStream);
}

bool Image::LockBits(PixelLock* lock, int)
{
    if (!mStream || (mWidth == 0 && mHeight == 0))
        return false;
    uint32_t* pixels = mReadyPixels.exchange(nullptr, std::memory_order_acq_rel);
    if (pixels != nullptr) {
        lock->pitch = mWidth;
        lock->bits = pixels;
        mCurrentLock = lock;
        return true;
    }
    pixels = AllocLockBlock(mWidth, mHeight);
    if (pixels == nullptr)
        return false;
    // A stream without a picture yet (a video cut after its headers) leaves the block
    // unwritten: it is cleared rather than shown as whatever memory held.
    if (!mStream->ReadPixels(this, pixels, PFxRGBA))
        std::memset(pixels, 0, size_t(mWidth) * size_t(mHeight) * sizeof(uint32_t));
    lock->pitch = mWidth;
    lock->bits = pixels;
    mCurrentLock = lock;
    return true;
}

bool Image::DecodeAhead()
{
    if (!mStream || !mStream->DecodesOnRead())
        return true;
    uint32_t* pixels = AllocLockBlock(mWidth, mHeight);
    // A picture too large for one block fails at its lock as it would without a meter.
    if (pixels == nullptr)
        return !tLoadMeter->Stopped();
    if (!mStream->ReadPixels(this, pixels, PFxRGBA)) {
        if (tLoadMeter->Stopped()) {
            FreeLockBlock(pixels);
            return false;
        }
        // A damaged file shows as a cleared picture, as at a lock.
        std::memset(pixels, 0, size_t(mWidth) * size_t(mHeight) * sizeof(uint32_t));
    }
    FreeLockBlock(mReadyPixels.exchange(pixels, std::memory_order_acq_rel));
    return true;
}

void Image::DropReadyPixels()
{
    FreeLockBlock(mReadyPixels.exchange(nullptr, std::memory_order_acq_rel));
}

void Image::UnlockBits(PixelLock* lock)
{
    mCurrentLock = nullptr;
    if (lock->bits != nullptr)
        std::free(lock->bits - kLockHeaderWords);
    *lock = PixelLock();
}

void Image::SetSize(int width, int height, int format)
{
    mWidth = width;
    mHeight = height;
    mFormat = static_cast<uint16_t>(format);
}

void Image::NotifyChanged()
{
    ListLockScope scope;
    Registry().globalListeners.NotifyListeners([this](ImageListener& l) { l.OnImageChanged(this); });
    NotifyListeners([this](ImageListener& l) { l.OnImageChanged(this); });
}

void Image::NotifyOwnListeners()
{
    NotifyListeners([this](ImageListener& l) { l.OnImageNotice(this); });
}

// Frame animation.

Image::Anim::Anim(const AnimInfo& info)
    : mMode(info.mode), mDelay(info.delay == -1 ? kDefaultDelay : info.delay)
{
}

boost::intrusive_ptr<Image::Anim> Image::Anim::Create(const AnimInfo& info)
{
    if (info.mode == kNone)
        return nullptr;
    return boost::intrusive_ptr<Anim>(new Anim(info));
}

void Image::Anim::AttachTo(Image* image)
{
    image->mAnim = new Anim(AnimInfo{mMode, mDelay});
}

void Image::Anim::GetFrame(uint32_t nowMs, Image* image, uint8_t result[3])
{
    result[1] = 0;
    result[2] = 0;
    uint32_t frame = 0;
    if (!mStarted) {
        mStarted = true;
        // Grids and delays from content may multiply past 32 bits: the products saturate.
        const int64_t cels = int64_t(std::max(image->GetRows(), 0)) * std::max(image->GetCols(), 0);
        mFrameCount = static_cast<uint32_t>(std::min<int64_t>(cels, UINT32_MAX));
        // A delay of 0 or below gives period 0: the animation stands on frame 0.
        mPeriod = mDelay > 0 ? static_cast<uint32_t>(std::min<uint64_t>(uint64_t(mFrameCount) * uint32_t(mDelay), UINT32_MAX))
                             : 0;
        mStartMs = nowMs;
        mFinished = false;
    } else if (mPeriod != 0 && mPlaying) {
        uint32_t elapsed = nowMs - mStartMs;
        const uint32_t delay = static_cast<uint32_t>(mDelay);
        if (mMode == kOnce) {
            if (!mFinished && elapsed < mPeriod) {
                frame = elapsed / delay;
            } else {
                mFinished = true;
                frame = mFrameCount - 1;
            }
        } else if (mMode == kPingPong || mMode == kLoop) {
            if (elapsed >= mPeriod) {
                elapsed %= mPeriod;
                mStartMs = nowMs - elapsed;
            }
            frame = elapsed / delay;
        }
    }
    result[0] = static_cast<uint8_t>(frame);
}

} // namespace Fendle
