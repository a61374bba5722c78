// Ogg Theora decoding for video images: headers, paced frame decoding, rewinding and the picture conversion.
#include "tesk/_fendle/ImageLib.OggTheoraStream.h"

#include "tesk/_fendle/PakInterface.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Generator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ImageLib {

namespace {

// An update never advances a video by more than this many milliseconds.
constexpr uint32_t kMaxUpdateMs = 200;
// Tested against the flags of an update in OnAppLoop1; an update without this bit leaves the video
// where it is.
constexpr int kActiveFlag = 1;
// th_packet_iskeyframe answers this for header packets.
constexpr int kHeaderPacket = -1;

} // namespace

// ---- the animation ----

OggTheoraStream::Anima::Anima(OggTheoraStream* owner) : Anim(Fendle::Image::AnimInfo{0, -1}), mOwner(owner) {}

// Advance(0) on a fresh stream has no wait left, so it decodes a first picture at once and the
// image has something to read before the first update arrives.
void OggTheoraStream::Anima::AttachTo(Fendle::Image* image)
{
    mHasMore = mOwner->Advance(0);
    InstallOn(image, this);
}

void OggTheoraStream::Anima::SetInfo(const Fendle::Image::AnimInfo& info)
{
    mMode = info.mode;
    mDelay = info.delay;
}

// The clock value is not used: the pace is kept by Advance through the application updates, and
// this method just reports a waiting picture as a change of the image.
void OggTheoraStream::Anima::GetFrame(uint32_t nowMs, Fendle::Image* image, uint8_t result[3])
{
    result[0] = result[1] = result[2] = 0;
    if (mOwner->mFramesReady != 0)
        image->SetFlags(image->GetFlags() | Fendle::Image::kChanged);
    const bool repeats = mMode == kPingPong || mMode == kLoop;
    // At the end of the data a looping video starts again. mHasMore is set first so that further
    // calls do not rewind again until Advance reports an end once more. Ping-pong also restarts
    // from the front.
    if (!mHasMore && mOwner->mFramesShown >= 2 && repeats) {
        mHasMore = true;
        Rewind();
    }
}

void OggTheoraStream::Anima::Rewind() { mOwner->Rewind(); }

// ---- the stream ----

OggTheoraStream::OggTheoraStream() : mAnima(this), mAnimaRef(&mAnima)
{
    // Both structures must be initialised here, because Reset and the destructor reset or clear
    // them even when no file was ever opened.
    ogg_sync_init(&mSync);
    th_info_init(&mInfo);
}

OggTheoraStream::~OggTheoraStream()
{
    Reset();
    ogg_sync_clear(&mSync);
    th_info_clear(&mInfo);
    mAnimaRef.reset();
}

// Brings the stream back to its unopened state and releases what Open acquired. Each handle is
// cleared after its release, so Open and the destructor can call this in any state without freeing
// twice.
void OggTheoraStream::Reset()
{
    if (mSetup)
        th_setup_free(mSetup);
    mSetup = nullptr;
    if (mDecoder)
        th_decode_free(mDecoder);
    mDecoder = nullptr;
    if (mHasTheora)
        ogg_stream_clear(&mTheora);
    mHasTheora = false;
    if (mFile)
        PakFClose(mFile);
    mFile = nullptr;
    ogg_sync_reset(&mSync);
    mRateNumerator = mRateDenominator = 0;
    mFrameWidth = mFrameHeight = 0;
    mPictureX = mPictureY = mPictureWidth = mPictureHeight = 0;
    mFramesReady = mFramesShown = 0;
    // -1 stands for the frame before frame 0, so the first picture gets a gap of one frame.
    mLastFrame = -1;
    mTimeToNext = 0;
    th_info_clear(&mInfo);
    th_info_init(&mInfo);
}

// The file belongs to the stream from the first lines on, also when the headers fail: it then
// stays in mFile until Reset closes it, at the latest in the destructor.
bool OggTheoraStream::Open(PakFile* file)
{
    Reset();
    mFile = file;
    if (!mFile || !ReadHeaders())
        return false;
    mRateNumerator = mInfo.fps_numerator;
    mRateDenominator = mInfo.fps_denominator;
    mFrameWidth = mInfo.frame_width;
    mFrameHeight = mInfo.frame_height;
    mPictureX = mInfo.pic_x;
    mPictureY = mInfo.pic_y;
    mPictureWidth = mInfo.pic_width;
    mPictureHeight = mInfo.pic_height;
    // A file without a video leaves no set-up data and so no decoder. Opening still succeeds, but
    // Advance then returns false and ReadPixels finds no picture.
    mDecoder = mSetup ? th_decode_alloc(&mInfo, mSetup) : nullptr;
    if (mDecoder)
        th_decode_ctl(mDecoder, TH_DECCTL_SET_PPLEVEL, &mPostProcessing, sizeof(mPostProcessing));
    return true;
}

// Adds the next piece of the file to the synchroniser. A short read is accepted; false means that
// no byte came, at the end of the file or on a read error.
bool OggTheoraStream::ReadChunk()
{
    char* buffer = ogg_sync_buffer(&mSync, kReadSize);
    const size_t got = buffer ? PakFRead(buffer, 1, kReadSize, mFile) : 0;
    if (got < 1)
        return false;
    ogg_sync_wrote(&mSync, static_cast<long>(got));
    return true;
}

void OggTheoraStream::QueuePage(ogg_page& page)
{
    // Pages of other streams in the file, such as sound, are dropped here.
    if (mHasTheora && ogg_page_serialno(&page) == mTheora.serialno)
        ogg_stream_pagein(&mTheora, &page);
}

bool OggTheoraStream::QueueWaitingPages()
{
    bool any = false;
    ogg_page page;
    while (ogg_sync_pageout(&mSync, &page) > 0) {
        QueuePage(page);
        any = true;
    }
    return any;
}

// Looks through the opening pages for a stream whose first packet libtheora accepts as a header,
// then reads that stream's other headers. The search stops at the page that matched, so later
// pages stay in mSync for ReadHeaderPackets and Advance.
bool OggTheoraStream::ReadHeaders()
{
    th_comment comment;
    th_comment_init(&comment);
    bool ok = true;
    bool done = false;
    while (ok && !done && !mHasTheora) {
        if (!ReadChunk()) {
            ok = false;
            break;
        }
        ogg_page page;
        while (!done && !mHasTheora && ogg_sync_pageseek(&mSync, &page) > 0) {
            if (!ogg_page_bos(&page)) {
                // Pages without a video before them: the file opens without a decoder.
                done = true;
                break;
            }
            ogg_stream_state candidate;
            ogg_stream_init(&candidate, ogg_page_serialno(&page));
            ogg_stream_pagein(&candidate, &page);
            ogg_packet packet;
            if (ogg_stream_packetout(&candidate, &packet) > 0 &&
                th_decode_headerin(&mInfo, &comment, &mSetup, &packet) > 0) {
                // The plain copy takes over the buffers of candidate, so it is not cleared on this
                // path; Reset clears mTheora instead.
                mTheora = candidate;
                mHasTheora = true;
            } else {
                ogg_stream_clear(&candidate);
            }
        }
    }
    // The packet accepted during the search was the first of the three headers, hence the 1.
    if (ok && mHasTheora)
        ok = ReadHeaderPackets(comment, 1);
    th_comment_clear(&comment);
    return ok;
}

bool OggTheoraStream::ReadHeaderPackets(th_comment& comment, int accepted)
{
    while (accepted < kHeaderPackets) {
        ogg_packet packet;
        const int got = ogg_stream_packetout(&mTheora, &packet);
        // A negative answer means a gap in the data; a lost header cannot be made up for, so
        // opening fails.
        if (got < 0)
            return false;
        if (got > 0) {
            if (th_decode_headerin(&mInfo, &comment, &mSetup, &packet) <= 0)
                return false;
            ++accepted;
            continue;
        }
        ogg_page page;
        if (ogg_sync_pageseek(&mSync, &page) > 0)
            QueuePage(page);
        else if (!ReadChunk())
            return false;
    }
    return true;
}

// Spends the elapsed time on the pictures that fall due. At 25 frames per second with 40 ms to
// wait, 100 ms decodes two pictures (100 to 60 to 20) and leaves 40 - 20 = 20 ms until the next.
// mFramesReady then grows by two, though ReadPixels can fetch just the latest picture.
bool OggTheoraStream::Advance(uint64_t elapsedMs)
{
    if (!mDecoder)
        return false;
    int64_t elapsed = static_cast<int64_t>(elapsedMs);
    while (elapsed >= mTimeToNext) {
        elapsed -= mTimeToNext;
        // With the wait at zero, a packet skipped by one of the continues below leads straight to
        // the next packet.
        mTimeToNext = 0;
        ogg_packet packet;
        int got;
        while ((got = ogg_stream_packetout(&mTheora, &packet)) <= 0) {
            if (got < 0)
                continue;
            // Pages the header step read along are waiting before anything new is read.
            if (!QueueWaitingPages() && !(ReadChunk() && QueueWaitingPages()))
                return false;
        }
        // Header packets come by again after Rewind, which seeks to the start of the file; the
        // decoder already has their content.
        if (th_packet_iskeyframe(&packet) == kHeaderPacket)
            continue;
        // libogg gives -1 to packets that do not finish the page's last position; between known
        // positions the decoder counts on by itself.
        if (packet.granulepos >= 0)
            th_decode_ctl(mDecoder, TH_DECCTL_SET_GRANPOS, &packet.granulepos, sizeof(packet.granulepos));
        ogg_int64_t granule = 0;
        // Repeated pictures (TH_DUPFRAME) are skipped here too. mLastFrame stays, so their time
        // enters the next gap: from frame 5 to frame 7 at 25 frames per second it is 80 ms.
        if (th_decode_packetin(mDecoder, &packet, &granule) != 0)
            continue;
        ++mFramesReady;
        const int64_t frame = th_granule_frame(mDecoder, granule);
        mTimeToNext = FrameGapMs(frame);
        mLastFrame = frame;
    }
    mTimeToNext -= elapsed;
    return true;
}

// Milliseconds from the last frame to this one. Granule positions come from the file: the
// arithmetic is done wide and saturates, and a frame that goes back comes at once.
int64_t OggTheoraStream::FrameGapMs(int64_t frame) const
{
    constexpr __int128 kLongestGapMs = int64_t(1) << 40;
    if (mRateNumerator == 0)
        return 0;
    const __int128 frames = static_cast<__int128>(frame) - mLastFrame;
    // Whole milliseconds, rounded down: one frame at 30000/1001 gives 1001000 / 30000 = 33. The
    // product of a 64-bit difference, a 32-bit denominator and 1000 fits in 128 bits.
    const __int128 ms = frames * mRateDenominator * 1000 / mRateNumerator;
    return static_cast<int64_t>(std::clamp<__int128>(ms, 0, kLongestGapMs));
}

// Restarts playback with the same decoder. Buffered pages and packets belong to the old file
// position and must go, while mTheora keeps its serial number, so QueuePage still recognises the
// video's pages.
void OggTheoraStream::Rewind()
{
    if (!mFile || !mDecoder || mFramesShown < 2)
        return;
    PakFSeek(mFile, 0, SEEK_SET);
    ogg_stream_reset(&mTheora);
    ogg_sync_reset(&mSync);
    mLastFrame = -1;
    mTimeToNext = 0;
    ogg_int64_t start = 0;
    th_decode_ctl(mDecoder, TH_DECCTL_SET_GRANPOS, &start, sizeof(start));
}

// Decodes until a picture is ready, then leaves the updates; ReadPixels subscribes again, so
// decoding does not run ahead of the reader. A paused video still advances until its first picture
// has been shown.
void OggTheoraStream::OnAppLoop1(const tesk::AppLoopN<1>& payload)
{
    if (mFramesShown > 0 && !mAnima.mPlaying)
        return;
    // Time above the cap is dropped, not caught up: after a stall of 5 seconds the video moves on
    // by 200 ms.
    if (payload.flags & kActiveFlag)
        mAnima.mHasMore = Advance(std::min(payload.elapsedMs, kMaxUpdateMs));
    if (mFramesReady != 0) {
        UnsubscribeAll();
        mSubscribed = false;
    }
}

void OggTheoraStream::Subscribe()
{
    Ovek::Generator<tesk::AppLoopN<1>>::Instance().Subscribe(this, 0);
    mSubscribed = true;
}

Fendle::Image::StreamInfo OggTheoraStream::GetInfo(Fendle::Image* image)
{
    // Four bytes a pixel, as ReadPixels writes them, although the format names no alpha.
    const uint32_t bytes = mPictureWidth * mPictureHeight * 4 + sizeof(*this);
    return Fendle::Image::StreamInfo{static_cast<int>(mPictureWidth), static_cast<int>(mPictureHeight),
                                     Fendle::Image::PFxRGB, bytes};
}

void OggTheoraStream::AttachTo(Fendle::Image* image) { image->SetAnim(&mAnima); }

// Converts the latest decoded picture. Without a new one it returns false and leaves the
// destination untouched.
bool OggTheoraStream::ReadPixels(Fendle::Image* image, void* destination, int flags)
{
    if (mFramesReady == 0)
        return false;
    if (!mSubscribed)
        Subscribe();
    // Pictures that were decoded but passed over count as shown too; Rewind and GetFrame need at
    // least two.
    mFramesShown += mFramesReady;
    mFramesReady = 0;
    th_ycbcr_buffer planes;
    if (th_decode_ycbcr_out(mDecoder, planes) != 0) {
        TESK_LOG << "Video picture could not be decoded" << '\n';
        return false;
    }
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    // Bytes that the conversion does not write stay opaque white.
    std::memset(destination, 0xFF, static_cast<size_t>(width) * height * 4);
    // Chroma planes have half the resolution, so the luma start is rounded down to an even pixel
    // to match them: an offset of 17 gives luma 16 and chroma 8.
    const uint32_t lumaX = mPictureX & ~1u;
    const uint32_t lumaY = mPictureY & ~1u;
    tesk::YUV420Picture source;
    source.width = static_cast<int>(mPictureWidth);
    source.height = static_cast<int>(mPictureHeight);
    source.y = planes[0].data + lumaY * planes[0].stride + lumaX;
    source.u = planes[1].data + (mPictureY / 2) * planes[1].stride + mPictureX / 2;
    source.v = planes[2].data + (mPictureY / 2) * planes[2].stride + mPictureX / 2;
    source.yStride = planes[0].stride;
    source.uStride = planes[1].stride;
    source.vStride = planes[2].stride;
    const tesk::ARGBPicture target{width, height, static_cast<uint8_t*>(destination)};
    mConvert(source, target, (image->GetFlags() & Fendle::Image::kGrayscale) != 0);
    return true;
}

StreamRef OpenOGV(PakFile* file, int flags, const char* pathText)
{
    boost::intrusive_ptr<OggTheoraStream> stream(new OggTheoraStream());
    // On failure the stream is destroyed on return and its destructor closes the file, so the
    // caller must not close it.
    if (!stream->Open(file)) {
        TESK_LOG << "Video could not be opened: " << (pathText ? pathText : "") << '\n';
        return nullptr;
    }
    return stream;
}

} // namespace ImageLib
