// Video images: pictures at given times, pacing by the frame updates, pause, rewind, end of data, bad files.
#include "TheoraClip.h"
#include "core/VfsFixture.h"
#include "tesk/_fendle/Image.h"
#include "tesk/_fendle/ImageLib.OggTheoraStream.h"
#include "tesk/_fendle/ImageLib.h"
#include "tesk/core/Generator.h"
#include "tesk/misc/BlitCvsYUV420toARGB.h"

#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <cstdlib>

namespace {

using cliptest::ClipLuma;
using cliptest::ClipOptions;
using ImageLib::OggTheoraStream;

// The picture a flat Y, Cb, Cr converts to.
uint32_t Expected(int y, int cb, int cr, bool lumaOnly)
{
    // Four equal luma samples share one Cb and one Cr, the smallest whole 4:2:0 block. All four
    // output pixels are then alike, and the first can stand for the picture.
    const uint8_t luma[4] = {uint8_t(y), uint8_t(y), uint8_t(y), uint8_t(y)};
    const uint8_t u = uint8_t(cb), v = uint8_t(cr);
    tesk::YUV420Picture source{2, 2, luma, &u, &v, 2, 1, 1};
    uint32_t pixels[4] = {};
    tesk::BlitYUV420toARGB(source, tesk::ARGBPicture{2, 2, reinterpret_cast<uint8_t*>(pixels)}, lumaOnly);
    // Alpha is forced to opaque so that it can be compared along with the colour channels.
    return pixels[0] | 0xFF000000u;
}

// Channels within the coder's loss of each other.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected)
{
    // Each of the four bytes, alpha included, may differ by up to 4: 100 against 104 passes, 100
    // against 105 does not. The values are held as int so that the difference can go negative
    // before abs.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
        if (std::abs(a - e) > 4)
            return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
    }
    return ::testing::AssertionSuccess();
}

class VideoTest : public vfstest::VfsTest {
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        Put("video/clip.ogv", cliptest::MakeClip(ClipOptions{}));
        Put("video/slow.ogv", cliptest::MakeClip(ClipOptions{3, 30000, 1001}));
        Put("video/mixed.ogv", cliptest::MakeClip(ClipOptions{4, 25, 1, true}));
        Put("video/red.ogv", cliptest::MakeClip(ClipOptions{2, 25, 1, false, 90, 200}));
        Put("video/single.ogv", cliptest::MakeClip(ClipOptions{1}));
        Put("video/garbage.ogv", std::string(5000, 'x'));
        const std::string whole = cliptest::MakeClip(ClipOptions{});
        // A Theora stream opens with three header packets. This copy stops after the second, so
        // the decoder cannot be set up; the next one has all three but no picture data.
        Put("video/cut.ogv", whole.substr(0, HeadersEnd(whole, 2)));
        Put("video/headers.ogv", whole.substr(0, HeadersEnd(whole, 3)));
        // Page index 3 is the first page after the three header pages.
        Put("video/far.ogv", WithGranule(whole, 3, int64_t(1) << 62));
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
    }
    void Put(const std::string& name, const std::string& bytes) { vfstest::WriteFile(Dirs() / name, bytes); }

    // The byte where the page holding the given number of video header packets ends.
    static size_t HeadersEnd(const std::string& clip, int headers)
    {
        // Walks page by page. An Ogg page has 27 fixed bytes, the last of them a segment count,
        // then one length byte per segment, then the body. With segments of 255 and 45 bytes, a
        // page takes 27 + 2 + 300 = 329. The clip must hold at least the requested number of whole
        // pages, each header packet on its own page.
        size_t at = 0;
        for (int page = 0; page < headers; ++page) {
            const unsigned char* header = reinterpret_cast<const unsigned char*>(clip.data() + at);
            const int segments = header[26];
            size_t body = 0;
            for (int i = 0; i < segments; ++i)
                body += header[27 + i];
            at += 27 + segments + body;
        }
        return at;
    }

    // The clip with the granule position of one page replaced, its checksum made anew.
    static std::string WithGranule(std::string clip, int pageIndex, int64_t granule)
    {
        const size_t at = HeadersEnd(clip, pageIndex);
        unsigned char* header = reinterpret_cast<unsigned char*>(clip.data() + at);
        // The granule position is stored in bytes 6 to 13, lowest byte first. For 1 << 62 only the
        // last of them is nonzero, 0x40.
        for (int i = 0; i < 8; ++i)
            header[6 + i] = static_cast<unsigned char>(uint64_t(granule) >> (8 * i));
        const size_t length = HeadersEnd(clip, pageIndex + 1) - at;
        const long headerLength = 27 + header[26];
        ogg_page page{header, headerLength, header + headerLength, long(length) - headerLength};
        // libogg drops pages whose checksum does not match, so without this the altered page would
        // be skipped and its granule never read.
        ogg_page_checksum_set(&page);
        return clip;
    }

    boost::intrusive_ptr<Fendle::Image> Load(const char* path, uint32_t flags = 0)
    {
        boost::intrusive_ptr<Fendle::Image> image(new Fendle::Image);
        // Set before loading, so that a flag such as kGrayscale is already in place when the video
        // is opened.
        image->SetFlags(flags);
        if (!ImageLib::LoadImage(image.get(), path, false, ""))
            return nullptr;
        return image;
    }
    // The cast is unchecked: use it only on an image loaded from one of the videos. The reference
    // is good only while the image keeps its stream.
    static OggTheoraStream& Stream(Fendle::Image& image) { return *static_cast<OggTheoraStream*>(image.GetStream()); }
    // The centre pixel of a fresh picture read.
    static uint32_t Picture(Fendle::Image& image)
    {
        Fendle::Image::PixelLock lock;
        EXPECT_TRUE(image.LockBits(&lock));
        // The pitch counts pixels, not bytes, since it indexes 32-bit values directly.
        const uint32_t pixel = lock.bits[(image.GetHeight() / 2) * lock.pitch + image.GetWidth() / 2];
        image.UnlockBits(&lock);
        return pixel;
    }
    static void Update(uint32_t ms, bool active = true)
    {
        // One frame update carries the elapsed time twice, in seconds and in milliseconds:
        // Update(30) sends 0.03 and 30.
        Ovek::GenerateEvent(tesk::AppLoopN<1>{active ? 1 : 0, ms / 1000.0f, ms});
    }
    // Chroma 128 is neutral, so each frame of the clip is a plain grey known by its luma.
    static uint32_t Grey(int frame) { return Expected(ClipLuma(frame), 128, 128, false); }
};

TEST_F(VideoTest, PicturesFollowTheFrameUpdates)
{
    auto image = Load("video/clip");
    ASSERT_TRUE(image);
    OggTheoraStream& stream = Stream(*image);
    EXPECT_EQ(image->GetWidth(), cliptest::kClipSide);
    EXPECT_EQ(image->GetAnim(), &stream.GetAnima());
    EXPECT_EQ(stream.TimeToNextFrame(), 40);
    EXPECT_TRUE(Near(Picture(*image), Grey(0)));
    EXPECT_TRUE(stream.IsSubscribed());

    // Frames last 40 ms, so 30 ms make none due. With the next 110 the total is 140: frames 1 to 3
    // are due at 40, 80 and 120, and the one at 160 is 20 ms away.
    Update(30);
    EXPECT_EQ(stream.FramesReady(), 0);
    Update(110);
    EXPECT_EQ(stream.FramesReady(), 3);
    EXPECT_EQ(stream.TimeToNextFrame(), 20);
    // With pictures waiting the stream stops listening to updates, so the 500 ms below neither add
    // frames nor shorten the wait.
    EXPECT_FALSE(stream.IsSubscribed());
    Update(500);
    EXPECT_EQ(stream.FramesReady(), 3);

    uint8_t frame[3];
    // Cleared first, so that a changed flag found afterwards must have been set by GetFrame.
    image->SetFlags(0);
    image->GetAnim()->GetFrame(0, image.get(), frame);
    EXPECT_EQ(image->GetFlags() & Fendle::Image::kChanged, uint32_t(Fendle::Image::kChanged));
    // One read takes all three waiting frames and shows the newest. The skipped ones count as
    // shown too, which gives 4 with the first picture.
    EXPECT_TRUE(Near(Picture(*image), Grey(3)));
    EXPECT_EQ(stream.FramesShown(), 4);
}

TEST_F(VideoTest, InactiveOrPausedVideosStand)
{
    auto image = Load("video/clip");
    OggTheoraStream& stream = Stream(*image);
    // The first read starts the updates. Without it, the zero counts below would prove nothing
    // about inactivity or pausing.
    Picture(*image);
    Update(200, false);
    EXPECT_EQ(stream.FramesReady(), 0);
    image->GetAnim()->SetPaused(true);
    EXPECT_FALSE(image->GetAnim()->IsPlaying());
    Update(200);
    EXPECT_EQ(stream.FramesReady(), 0);
    image->GetAnim()->SetPaused(false);
    // The time spent inactive or paused is not made up: 40 ms after resuming give one frame.
    Update(40);
    EXPECT_EQ(stream.FramesReady(), 1);
}

TEST_F(VideoTest, TheEndKeepsTheLastPictureUnlessTheVideoLoops)
{
    for (int mode : {Fendle::Image::Anim::kNone, Fendle::Image::Anim::kLoop}) {
        auto image = Load("video/clip");
        image->GetAnim()->SetInfo(Fendle::Image::AnimInfo{mode, -1});
        OggTheoraStream& stream = Stream(*image);
        uint32_t last = 0;
        // The bound of ten rounds makes a video that never ends fail the check below instead of
        // hanging the test.
        for (int i = 0; i < 10 && stream.GetAnima().mHasMore; ++i) {
            if (stream.FramesReady() != 0)
                last = Picture(*image);
            Update(200);
        }
        EXPECT_FALSE(stream.GetAnima().mHasMore);
        // The end can be reached while a picture is still waiting, so it is read here before the
        // comparison with frame 5, the last one.
        if (stream.FramesReady() != 0)
            last = Picture(*image);
        EXPECT_TRUE(Near(last, Grey(5)));
        uint8_t frame[3];
        image->GetAnim()->GetFrame(0, image.get(), frame);
        // No time passes in this update, so a picture that becomes ready comes from the rewind
        // alone. Only the looping video has one, and it is frame 0 again.
        Update(0);
        if (mode == Fendle::Image::Anim::kNone) {
            EXPECT_EQ(stream.FramesReady(), 0);
        } else {
            ASSERT_EQ(stream.FramesReady(), 1);
            EXPECT_TRUE(Near(Picture(*image), Grey(0)));
        }
    }
    // A video of one picture has nothing to repeat: even in loop mode, GetFrame after the end does
    // not start it again.
    auto single = Load("video/single");
    single->GetAnim()->SetInfo(Fendle::Image::AnimInfo{Fendle::Image::Anim::kLoop, -1});
    Picture(*single);
    Update(200);
    uint8_t frame[3];
    single->GetAnim()->GetFrame(0, single.get(), frame);
    EXPECT_FALSE(Stream(*single).GetAnima().mHasMore);
}

TEST_F(VideoTest, FrameRatesOtherStreamsAndGreyPictures)
{
    // One frame lasts 1001 / 30000 s, about 33.37 ms, and the wait is cut to whole milliseconds.
    // The temporary image lives to the end of the statement, so the stream reference holds for the
    // call.
    EXPECT_EQ(Stream(*Load("video/slow")).TimeToNextFrame(), 33);

    auto mixed = Load("video/mixed");
    ASSERT_TRUE(mixed);
    Picture(*mixed);
    // At 40 ms a frame, 100 ms make two frames ready, the same as without the other stream in the
    // file.
    Update(100);
    EXPECT_EQ(Stream(*mixed).FramesReady(), 2);
    EXPECT_TRUE(Near(Picture(*mixed), Grey(2)));

    EXPECT_TRUE(Near(Picture(*Load("video/red")), Expected(ClipLuma(0), 90, 200, false)));
    auto grey = Load("video/red", Fendle::Image::kGrayscale);
    const uint32_t pixel = Picture(*grey);
    EXPECT_TRUE(Near(pixel, Expected(ClipLuma(0), 90, 200, true)));
    // The tolerance in Near could hide a slight tint, so the two lowest channels must also match
    // exactly.
    EXPECT_EQ(pixel & 0xFF, (pixel >> 8) & 0xFF);
}

// A clip cut right after its headers opens but has no picture: its pixels are cleared,
// never whatever memory held. A granule position near the 64-bit limit gives a long wait,
// not an overflow.
TEST_F(VideoTest, CutClipsShowNothingAndFarGranulesSaturate)
{
    auto cut = Load("video/headers");
    ASSERT_TRUE(cut);
    Fendle::Image::PixelLock lock;
    ASSERT_TRUE(cut->LockBits(&lock));
    int written = 0;
    for (int i = 0; i < cut->GetWidth() * cut->GetHeight(); ++i)
        written += lock.bits[i] != 0;
    cut->UnlockBits(&lock);
    EXPECT_EQ(written, 0);
    Update(100);

    auto far = Load("video/far");
    ASSERT_TRUE(far);
    // The wait is checked in every round, because the far position takes effect only when its page
    // is reached. A wrapped 64-bit time could show up as a negative wait.
    for (int i = 0; i < 20; ++i) {
        Picture(*far);
        Update(100);
        EXPECT_GE(Stream(*far).TimeToNextFrame(), 0);
    }
}

TEST_F(VideoTest, DamagedFilesDoNotOpen)
{
    // Three ways to fail: too few headers, bytes that are not Ogg at all, and a name with no file.
    // Each must give a null image.
    EXPECT_FALSE(Load("video/cut"));
    EXPECT_FALSE(Load("video/garbage"));
    EXPECT_FALSE(Load("video/none"));
}

} // namespace
