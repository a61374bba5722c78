// ImageLib::OggTheoraStream: an Ogg Theora video read as an image stream, advanced by the frame updates.
#pragma once

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstdint>

#include "tesk/_fendle/Image.h"
#include "tesk/_fendle/ImageLib.h"
#include "tesk/core/AppLoopN.h"
#include "tesk/core/Subscriber.h"
#include "tesk/misc/BlitCvsYUV420toARGB.h"

struct PakFile;

namespace ImageLib {

class OggTheoraStream : public Ovek::Subscriber<tesk::AppLoopN<1>>, public Fendle::Image::Stream {
public:
    // The video's own frame animation: the image holds this very object, not a copy.
    class Anima : public Fendle::Image::Anim {
    public:
        explicit Anima(OggTheoraStream* owner);
        // It lives and dies with its stream, whatever its count says.
        void Destroy() override {}
        void AttachTo(Fendle::Image* image) override;
        void SetInfo(const Fendle::Image::AnimInfo& info) override;
        void GetFrame(uint32_t nowMs, Fendle::Image* image, uint8_t result[3]) override;
        void SetPaused(bool paused) override { mPlaying = !paused; }
        void Rewind() override;
        bool IsPlaying() override { return mPlaying; }

        OggTheoraStream* mOwner;
        int mMode = 0;
        int mDelay = -1;
        bool mHasMore = false;
        bool mPlaying = true;
    };

    OggTheoraStream();
    ~OggTheoraStream() override;

    // Takes the file; false (with the file closed) when no video can be read from it.
    bool Open(PakFile* file);
    // Decodes the pictures due after elapsed milliseconds; false at the end of the data.
    bool Advance(uint64_t elapsedMs);
    int64_t FrameGapMs(int64_t frame) const;
    void Rewind();

    void OnEvent(tesk::AppLoopN<1>& payload) override { OnAppLoop1(payload); }
    void OnAppLoop1(const tesk::AppLoopN<1>& payload);

    Fendle::Image::StreamInfo GetInfo(Fendle::Image* image) override;
    bool ReadPixels(Fendle::Image* image, void* destination, int flags) override;
    void AttachTo(Fendle::Image* image) override;

    Anima& GetAnima() { return mAnima; }
    int FramesShown() const { return mFramesShown; }
    int FramesReady() const { return mFramesReady; }
    int64_t TimeToNextFrame() const { return mTimeToNext; }
    bool IsSubscribed() const { return mSubscribed; }

private:
    // The file is read in pieces of this size, only as far as playback needs.
    static constexpr int kReadSize = 4096;
    // Theora has three header packets: identification, comment and set-up.
    static constexpr int kHeaderPackets = 3;

    void Reset();
    bool ReadHeaders();
    bool ReadHeaderPackets(th_comment& comment, int accepted);
    bool ReadChunk();
    void QueuePage(ogg_page& page);
    // Hands every complete page of the synchroniser on; false when there was none.
    bool QueueWaitingPages();
    void Subscribe();

    PakFile* mFile = nullptr;
    ogg_sync_state mSync;
    bool mHasTheora = false;
    ogg_stream_state mTheora;
    th_setup_info* mSetup = nullptr;
    th_info mInfo;
    th_dec_ctx* mDecoder = nullptr;
    uint32_t mRateNumerator = 0;
    uint32_t mRateDenominator = 0;
    uint32_t mFrameWidth = 0;
    uint32_t mFrameHeight = 0;
    uint32_t mPictureX = 0;
    uint32_t mPictureY = 0;
    uint32_t mPictureWidth = 0;
    uint32_t mPictureHeight = 0;
    int mPostProcessing = 0;
    int mFramesReady = 0;
    int mFramesShown = 0;
    int64_t mLastFrame = -1;
    int64_t mTimeToNext = 0;
    void (*mConvert)(const tesk::YUV420Picture&, const tesk::ARGBPicture&, bool) = &tesk::BlitYUV420toARGB;
    bool mSubscribed = false;
    Anima mAnima;
    boost::intrusive_ptr<Anima> mAnimaRef;
};

// The stream of an ".ogv" file; null when it holds no readable video. The file belongs to
// the stream from here on.
StreamRef OpenOGV(PakFile* file, int flags, const char* pathText);

} // namespace ImageLib
