// Fendle::Image: the shared picture object, its pixel stream, frame animation, the image list and the path cache.
#pragma once

#include "tesk/core/AATree.h"
#include "tesk/core/DLinked.h"
#include "tesk/core/GCRefable.h"
#include "tesk/core/Listenable.h"
#include "tesk/core/TRect.h"
#include "tesk/core/nstd_string.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstdint>

namespace tesk::thread {
class CriticalSection;
}

namespace Fendle {

class ImageListener;

class Image : public Ovek::GCRefable,
              public tesk::Listenable<ImageListener>,
              public Ovek::DLinked<Image, 0>,
              public nstd::AATree::Node {
public:
    // Pixel formats: bit 2 means the picture has alpha.
    enum PixelFormat : int {
        PFxNONE = 0,
        PFxLUM = 1,     // 8-bit luminance
        PFxRGB = 2,     // 24-bit, bytes B, G, R
        PFxALPHA = 4,   // 8-bit alpha
        PFxLUMA = 5,    // 16-bit, bytes luminance, alpha
        PFxRGBA = 6,    // 32-bit 0xAARRGGBB
        PFxMASK = 7,
        PFxHasAlpha = 4,
    };

    enum Flags : uint32_t {
        kChanged = 0x1,          // pixels changed since the textures were built
        kMinSubdivide = 0x2,     // as few tiles as possible
        kTiles64 = 0x4,          // textures of 64x64 tiles
        kWant16Bit = 0x8,
        kWant32Bit = 0x10,
        kGrayscale = 0x20,
        kRenderTarget = 0x100,
        kCelBorder = 0x200,      // each cel has a one-pixel border that is not drawn
    };

    // What LockBits hands out: the pitch in pixels (the width) and the pixels.
    struct PixelLock
    {
        int pitch = 0;
        uint32_t* bits = nullptr;
    };

    struct StreamInfo
    {
        int width = 0;
        int height = 0;
        int format = 0;
        uint32_t byteSize = 0;
    };

    // The pixel source of an image: decoders, video, memory.
    class Stream : public Ovek::GCRefable {
    public:
        virtual StreamInfo GetInfo(Image* image) = 0;
        // flags: bits 0-2 the requested format, kMerge when the destination already holds
        // the other half of the picture.
        virtual bool ReadPixels(Image* image, void* destination, int flags) = 0;
        virtual void AttachTo(Image* image) {}
        // The picture is decoded from kept bytes on every read, the same each time (a video's
        // reads take its frames as they come instead).
        virtual bool DecodesOnRead() const { return false; }

        static constexpr int kMerge = 0x800;
    };

    // Work a load reports as it goes to a caller that answers for it (a script's load): the
    // bytes read from the picture's files and the bytes of its rows decoded, a few rows at a
    // time. Once Charge answers false the load stops where it is and gives no image.
    class LoadMeter {
    public:
        bool Report(uint64_t bytes)
        {
            if (!mStopped && !Charge(bytes))
                mStopped = true;
            return !mStopped;
        }
        bool Stopped() const { return mStopped; }

    protected:
        ~LoadMeter() = default;
        virtual bool Charge(uint64_t bytes) = 0;

    private:
        bool mStopped = false;
    };

    // While it lives, the loads of this thread report to the meter, and GetImage decodes the
    // picture it loads before it hands the image out, so that the decoding is reported as it
    // goes too; the decoded pixels wait for the image's first lock.
    class MeteredLoads {
    public:
        explicit MeteredLoads(LoadMeter* meter);
        ~MeteredLoads();
        MeteredLoads(const MeteredLoads&) = delete;
        MeteredLoads& operator=(const MeteredLoads&) = delete;

    private:
        LoadMeter* mPrevious;
    };
    // The decoders and file reads report here: true without a meter, false once it stopped.
    static bool ReportLoadWork(uint64_t bytes);

    struct AnimInfo
    {
        int mode = 0;    // 0 none, 1 once, 2 pingpong, 3 loop
        int delay = -1;  // ms per frame; -1 means the default
    };

    // Frame animation over the image's cels; every image runs its own copy.
    class Anim : public Ovek::GCRefable {
    public:
        enum Mode : int { kNone = 0, kOnce = 1, kPingPong = 2, kLoop = 3 };
        static constexpr int kDefaultDelay = 100;

        explicit Anim(const AnimInfo& info);
        // Null for mode 0.
        static boost::intrusive_ptr<Anim> Create(const AnimInfo& info);

        virtual void AttachTo(Image* image);
        virtual void DetachFrom(Image* image) {}
        virtual void SetInfo(const AnimInfo& info) {}
        // result[0] is the frame (0..255); result[1] and result[2] are 0.
        virtual void GetFrame(uint32_t nowMs, Image* image, uint8_t result[3]);
        virtual void SetPaused(bool paused) { mPlaying = !paused; }
        virtual void Rewind() {}
        virtual bool IsPlaying() { return mPlaying; }

        int GetMode() const { return mMode; }
        int GetDelay() const { return mDelay; }

    protected:
        // Makes this very animation the image's own, for animations that are not copied.
        static void InstallOn(Image* image, Anim* animation) { image->mAnim = animation; }

    private:
        int mMode;
        int mDelay;
        bool mStarted = false;
        bool mFinished = false;
        bool mPlaying = true;
        uint32_t mStartMs = 0;
        uint32_t mPeriod = 0;
        uint32_t mFrameCount = 0;
    };

    Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image() override;

    virtual void SetStream(Stream* stream);
    virtual bool LockBits(PixelLock* lock, int unused = 0);
    virtual void UnlockBits(PixelLock* lock);
    virtual void SetSize(int width, int height, int format);
    virtual void NotifyChanged();
    virtual void NotifyOwnListeners();

    // The cached image of a path (compared case-insensitively, '/' equal to '\'), loaded
    // on first use; null when it cannot be loaded. loadFlags bit 0 asks for alpha, the
    // other bits become image flags. loadedOut tells whether this call loaded it.
    static boost::intrusive_ptr<Image> GetImage(const nstd::string& path, bool* loadedOut,
                                                int loadFlags, const nstd::string& alphaPath);
    static boost::intrusive_ptr<Image> GetImage(const nstd::string& path);

    static int GetBitsPerPixel(int format);
    // Bytes per row: whole bytes of the row rounded up to a multiple of 4.
    static uint32_t GetStride(int width, int format);

    Fendle::TRect<int> GetCelRect(int cel) const;
    // Whether the rectangle lies whole inside the image (no negative place or size).
    bool HoldsRect(const Fendle::TRect<int>& rect) const;
    void SetAnim(Anim* prototype);
    Anim* GetAnim() const { return mAnim.get(); }

    // Listeners of every image, and the lock that guards the image list, the global
    // listeners and the path cache; listeners run inside it.
    static void AddGlobalListener(ImageListener* listener);
    static void RemoveGlobalListener(ImageListener* listener);
    static tesk::thread::CriticalSection& ListLock();
    // Calls visit(image) for every image in creation order, under the list lock.
    template <class Visit>
    static void VisitAll(Visit&& visit);

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    int GetFormat() const { return mFormat; }
    int GetRows() const { return mRows; }
    int GetCols() const { return mCols; }
    void SetCels(int rows, int cols);
    uint32_t GetFlags() const { return mFlags; }
    void SetFlags(uint32_t flags) { mFlags = flags; }
    int GetDrawMode() const { return mDrawMode; }
    void SetDrawMode(int mode) { mDrawMode = static_cast<uint16_t>(mode); }
    int GetPassStamp() const { return mPassStamp; }
    void SetPassStamp(int stamp) { mPassStamp = stamp; }
    const nstd::string& GetPath() const { return mPath; }
    bool IsInCache() const { return mInCache; }
    Stream* GetStream() const { return mStream.get(); }
    const PixelLock* GetCurrentLock() const { return mCurrentLock; }
    // The texture manager's record of this image; null while it has no textures.
    void* GetTextureRecord() const { return mTextureRecord; }
    void SetTextureRecord(void* record) { mTextureRecord = record; }

protected:
    boost::intrusive_ptr<Stream> mStream;
    PixelLock* mCurrentLock = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    int mRows = 1;
    int mCols = 1;
    uint32_t mFlags = 0;
    uint16_t mDrawMode = 0;
    uint16_t mFormat = 0;
    int mPassStamp = 0;
    nstd::string mPath;
    boost::intrusive_ptr<Anim> mAnim;

private:
    static void VisitList(void (*visit)(Image&, void*), void* context);
    // Decodes the stream's picture into a lock block kept for the first LockBits; false when the
    // current meter stopped the decoding.
    bool DecodeAhead();
    void DropReadyPixels();

    bool mInCache = false;
    // A picture decoded ahead of its first lock (a lock block), or null.
    std::atomic<uint32_t*> mReadyPixels{nullptr};
    void* mTextureRecord = nullptr;
};

template <class Visit>
void Image::VisitAll(Visit&& visit)
{
    VisitList([](Image& image, void* context) { (*static_cast<Visit*>(context))(image); }, &visit);
}

} // namespace Fendle
