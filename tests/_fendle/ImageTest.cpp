// Images and memory images: cels, frame animation, buffers, listeners, the path cache and alpha companions.
#include "ImageFixtures.h"

#include "core/VfsFixture.h"
#include "tesk/_fendle/ImageLib.h"
#include "tesk/_fendle/ImageListener.h"
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/_fendle/MemoryImageStream.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace imagetest {
namespace {

using Fendle::Image;
using Fendle::MemoryImage;

TEST(Image, CelRectangles)
{
    struct Case
    {
        int rows, cols;
        uint32_t flags;
        int cel;
        Fendle::TRect<int> want;
    };
    const Case cases[] = {
        {1, 1, 0, 3, {0, 0, 256, 128}},
        {2, 4, 0, 5, {64, 64, 64, 64}},
        {2, 4, Image::kCelBorder, 5, {65, 65, 62, 62}},
        {0, 0, 0, 0, {0, 0, 256, 128}},  // rows and columns of 0 count as 1
        {3, 0, 0, 1, {0, 42, 256, 42}},
        {2, 4, 0, 9, {192, 64, 64, 64}},    // frames past the grid show the last cel
        {2, 4, 0, -3, {0, 0, 64, 64}},      // and below it the first
    };
    auto image = MemoryImage::Create(256, 128, Image::PFxRGBA);
    for (const Case& c : cases) {
        image->SetCels(c.rows, c.cols);
        image->SetFlags(c.flags);
        EXPECT_EQ(image->GetCelRect(c.cel), c.want) << c.rows << "x" << c.cols << " cel " << c.cel;
    }
}

TEST(Image, StridesAndBitsPerPixel)
{
    struct Case
    {
        int width, format;
        uint32_t stride;
    };
    const Case cases[] = {{3, Image::PFxRGB, 12}, {7, Image::PFxLUM, 8}, {5, Image::PFxLUMA, 12},
                          {3, Image::PFxRGBA, 12}, {9, Image::PFxNONE, 0}, {1, Image::PFxRGBA | 8, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(Image::GetStride(c.width, c.format), c.stride) << c.width << " " << c.format;
}

// Frames an animation of 4 cels at 100 ms gives at the times asked, after starting at 0.
std::vector<int> Frames(int mode, std::vector<uint32_t> times, int rows = 2, int cols = 2, int delay = 100)
{
    auto image = MemoryImage::Create(8, 8, Image::PFxRGBA);
    image->SetCels(rows, cols);
    auto prototype = Image::Anim::Create({mode, delay});
    image->SetAnim(prototype.get());
    Image::Anim* anim = image->GetAnim();
    EXPECT_NE(anim, prototype.get());  // each image runs its own copy
    uint8_t result[3] = {9, 9, 9};
    anim->GetFrame(0, image.get(), result);
    std::vector<int> frames;
    for (uint32_t t : times) {
        anim->GetFrame(t, image.get(), result);
        EXPECT_EQ(result[1] | result[2], 0);
        frames.push_back(result[0]);
    }
    return frames;
}

TEST(ImageAnim, FramesOfEachMode)
{
    EXPECT_EQ(Frames(Image::Anim::kLoop, {250, 420}), (std::vector<int>{2, 0}));
    EXPECT_EQ(Frames(Image::Anim::kOnce, {150, 399, 400, 800, 50}), (std::vector<int>{1, 3, 3, 3, 3}));
    EXPECT_EQ(Frames(Image::Anim::kPingPong, {500}), (std::vector<int>{1}));
    EXPECT_EQ(Frames(Image::Anim::kLoop, {250}, 0, 4), (std::vector<int>{0}));  // no cels: period 0
    EXPECT_EQ(Frames(Image::Anim::kLoop, {250}, 2, 2, 0), (std::vector<int>{0}));  // delay 0
    EXPECT_EQ(Frames(Image::Anim::kLoop, {250}, 2, 2, -1), (std::vector<int>{2}));  // -1 is 100 ms
    // Grids and periods past 32 bits saturate instead of overflowing.
    EXPECT_EQ(Frames(Image::Anim::kLoop, {250}, 65536, 65536), (std::vector<int>{2}));
    EXPECT_EQ(Frames(Image::Anim::kOnce, {2500}, 65536, 1, 2000000000), (std::vector<int>{0}));
    EXPECT_FALSE(Image::Anim::Create({Image::Anim::kNone, 100}));

    auto image = MemoryImage::Create(8, 8, Image::PFxRGBA);
    image->SetCels(1, 4);
    image->SetAnim(Image::Anim::Create({Image::Anim::kLoop, 100}).get());
    uint8_t result[3];
    image->GetAnim()->GetFrame(0, image.get(), result);
    image->GetAnim()->SetPaused(true);
    EXPECT_FALSE(image->GetAnim()->IsPlaying());
    image->GetAnim()->GetFrame(250, image.get(), result);
    EXPECT_EQ(result[0], 0);
    image->SetAnim(nullptr);
    EXPECT_EQ(image->GetAnim(), nullptr);
}

TEST(MemoryImage, BuffersLockingAndClones)
{
    auto image = MemoryImage::Create(3, 2, Image::PFxRGB);
    ASSERT_TRUE(image);
    auto* bits = static_cast<uint8_t*>(image->GetBits(true));
    EXPECT_EQ(image->GetFlags() & Image::kChanged, 0u);
    std::memset(bits, 0x5A, 24);
    image->SetSize(3, 2, Image::PFxRGB);
    EXPECT_EQ(image->GetBits(true), bits);  // same size: same buffer, same contents
    EXPECT_EQ(bits[23], 0x5A);
    image->GetBits(false);
    EXPECT_EQ(image->GetFlags() & Image::kChanged, Image::kChanged);

    Image::PixelLock lock;
    ASSERT_TRUE(image->LockBits(&lock));
    EXPECT_EQ(lock.pitch, 3);
    EXPECT_EQ(static_cast<void*>(lock.bits), bits);
    EXPECT_EQ(image->GetCurrentLock(), &lock);
    image->UnlockBits(&lock);
    EXPECT_EQ(lock.bits, nullptr);

    image->SetCels(2, 1);
    auto copy = image->Clone();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->GetBits(true), bits);
    EXPECT_EQ(std::memcmp(copy->GetBits(true), bits, 24), 0);
    EXPECT_EQ(copy->GetFlags(), uint32_t(Image::kChanged));
    EXPECT_EQ(copy->GetRows(), 1);
    EXPECT_FALSE(copy->IsInCache());

    auto none = MemoryImage::Create(0, 0, Image::PFxRGBA);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->LockBits(&lock));
    // 65536 x 65536 x 4 bytes does not fit the 32-bit sizes: refused, nothing allocated.
    EXPECT_FALSE(MemoryImage::Create(65536, 65536, Image::PFxRGBA));
    Image plain;
    EXPECT_FALSE(plain.LockBits(&lock));  // no stream
}

TEST(MemoryImage, TheSharedStreamCopiesPixels)
{
    auto image = MemoryImage::Create(2, 2, Image::PFxRGBA);
    auto* bits = static_cast<uint32_t*>(image->GetBits());
    for (int i = 0; i < 4; ++i)
        bits[i] = 0xFF000000u + i;
    auto other = MemoryImage::Create(1, 1, Image::PFxLUM);
    other->LoadFromStream(Fendle::MemoryImageStream::Instance());  // answers other's own size
    EXPECT_EQ(other->GetWidth(), 1);

    auto target = MemoryImage::Create(2, 2, Image::PFxRGBA);
    ASSERT_TRUE(Fendle::MemoryImageStream::Instance()->ReadPixels(image.get(), target->GetBits(), Image::PFxRGBA));
    EXPECT_EQ(static_cast<uint32_t*>(target->GetBits())[3], 0xFF000003u);
}

class Recorder : public Fendle::ImageListener {
public:
    void OnImageCreated(Image* image) override { Add("created", image); }
    void OnImageNotice(Image* image) override { Add("notice", image); }
    void OnImageDestroyed(Image* image) override { Add("destroyed", image); }
    void OnImageChanged(Image* image) override { Add("changed", image); }

    std::vector<std::string> events;
    const Image* watched = nullptr;
    std::string name;

private:
    void Add(const char* what, Image* image)
    {
        if (watched == nullptr || image == watched)
            events.push_back(name + " " + what);
    }
};

TEST(Image, GlobalListenersHearBeforeTheImagesOwn)
{
    Recorder global;
    global.name = "global";
    Image::AddGlobalListener(&global);
    {
        boost::intrusive_ptr<Image> image(new Image);
        global.watched = image.get();
        Recorder own;
        own.name = "own";
        image->AddListener(&own);
        image->NotifyChanged();
        image->NotifyOwnListeners();
        size_t count = 0;
        Image::VisitAll([&](Image& each) { count += &each == image.get(); });
        EXPECT_EQ(count, 1u);
        EXPECT_EQ(own.events, (std::vector<std::string>{"own changed", "own notice"}));
        image.reset();
        EXPECT_EQ(own.events.back(), "own destroyed");
    }
    EXPECT_EQ(global.events, (std::vector<std::string>{"global created", "global changed", "global destroyed"}));
    Image::RemoveGlobalListener(&global);
    boost::intrusive_ptr<Image> later(new Image);
    EXPECT_EQ(global.events.size(), 3u);
}

// The main thread walks the image list (as releasing unused textures does) while a loading
// thread makes and drops images: an image still being built or already being destroyed is
// never visited, and one that is visited stays whole meanwhile.
TEST(Image, WalkOfTheListWhileAnotherThreadMakesAndDropsImages)
{
    std::atomic<bool> done{false};
    std::thread loading([&done] {
        for (int i = 0; i < 3000; ++i)
            MemoryImage::Create(4, 4, Image::PFxRGBA)->SetFlags(Image::kGrayscale);
        done = true;
    });
    int halfMade = 0;
    while (!done.load()) {
        Image::VisitAll([&halfMade](Image& image) {
            halfMade += image.RefCount() < 1;
            image.NotifyChanged();
        });
    }
    loading.join();
    EXPECT_EQ(halfMade, 0);
}

// Files of the source pattern in a loose data folder of the file system.
class ImageFilesTest : public vfstest::VfsTest {
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        MagickFiles& files = MagickFiles::Get();
        Put("pics/Logo.png", files.Make("rgba.png", kWithAlpha, "PNG32:"));
        Put("pics/photo.jpg", files.Make("baseline.jpg", "rgb.ppm -quality 92"));
        Put("pics/photo_.png", files.Make("grey.png", "grey.pgm -define png:color-type=0 -define png:bit-depth=8"));
        Put("pics/wide.jpg", files.Make("baseline.jpg", ""));
        Put("pics/wide_.png", files.Make("wide.png", "-size 9x5 xc:gray50", "PNG24:"));
        PutBytes("pics/broken.jpg", "not a jpeg");
        PutBytes("pics/broken.png", vfstest::ReadFile(files.Make("rgba.png", "")));
        Put("pics/mask.png", files.Make("grey.png", ""));
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
    }
    void Put(const std::string& name, const fs::path& source) { PutBytes(name, vfstest::ReadFile(source)); }
    void PutBytes(const std::string& name, const std::string& bytes) { vfstest::WriteFile(Dirs() / name, bytes); }

    // The pixels of an image, through a plain image's lock.
    static std::vector<uint32_t> Locked(Image& image)
    {
        Image::PixelLock lock;
        EXPECT_TRUE(image.LockBits(&lock));
        std::vector<uint32_t> pixels(lock.bits, lock.bits + size_t(image.GetWidth()) * image.GetHeight());
        image.UnlockBits(&lock);
        return pixels;
    }
};

TEST_F(ImageFilesTest, OnePathOneCachedImage)
{
    bool loaded = false;
    auto first = Image::GetImage("pics/logo", &loaded, 1 | Image::kGrayscale, "");
    ASSERT_TRUE(first);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(first->IsInCache());
    EXPECT_EQ(first->GetFlags(), uint32_t(Image::kGrayscale));
    EXPECT_STREQ(first->GetPath().c_str(), "pics/logo");
    EXPECT_EQ(first->GetFormat(), Image::PFxRGBA);
    auto second = Image::GetImage("PICS\\LOGO", &loaded, 1, "");
    EXPECT_EQ(second, first);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(Locked(*first)[size_t(kWidth) * 2 + 3],
              Argb(SourceAlpha(3, 2), SourceRed(3, 2), SourceGreen(3, 2), SourceBlue(3, 2)));

    EXPECT_FALSE(Image::GetImage("pics/absent", &loaded, 1, ""));
    EXPECT_FALSE(loaded);
    // The cache holds no reference: once released, the next lookup loads again.
    Image* address = first.get();
    first.reset();
    second.reset();
    size_t alive = 0;
    Image::VisitAll([&](Image& each) { alive += each.GetPath() == "pics/logo"; });
    EXPECT_EQ(alive, 0u);
    auto again = Image::GetImage("pics/logo", &loaded, 1, "");
    EXPECT_TRUE(loaded);
    (void)address;
}

TEST_F(ImageFilesTest, ThreadsAskingForOnePathShareOneImage)
{
    constexpr int kThreads = 4;
    std::vector<boost::intrusive_ptr<Image>> images(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&images, i] { images[i] = Image::GetImage(i % 2 ? "pics/photo" : "PICS/Photo"); });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(images[0]);
    for (const auto& image : images)
        EXPECT_EQ(image, images[0]);
}

// Threads that get and release one image keep meeting its last release: a lookup must never
// hand out the image whose count already fell to 0 and that its releasing thread destroys.
TEST_F(ImageFilesTest, ThreadsGettingAndReleasingOneImageNeverGetADyingOne)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 1500;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&wrong] {
            for (int i = 0; i < kRounds; ++i) {
                boost::intrusive_ptr<Image> image = Image::GetImage("pics/logo");
                if (!image || image->GetWidth() != kWidth || !image->IsInCache())
                    ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(ImageFilesTest, AlphaCompanionsAndExtensions)
{
    // Colour from the JPEG, alpha from the companion's grey values.
    auto photo = Image::GetImage("pics/photo");
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->GetFormat(), Image::PFxRGBA);
    auto* pair = dynamic_cast<ImageLib::StreamsPair*>(photo->GetStream());
    ASSERT_NE(pair, nullptr);
    const Picture reference = MagickFiles::Get().Reference("baseline.jpg");
    const std::vector<uint32_t> pixels = Locked(*photo);
    for (int i = 0; i < kWidth * kHeight; ++i) {
        EXPECT_EQ(pixels[i] >> 24, SourceGrey(i % kWidth, i / kWidth)) << i;
        EXPECT_LE(std::abs(int(pixels[i] >> 8 & 255) - int(reference.argb[i] >> 8 & 255)), 1) << i;
    }

    struct Case
    {
        const char* path;
        int flags;
        const char* alphaPath;
        bool pair;
        int format;
    };
    const Case cases[] = {
        {"pics/photo", ImageLib::kOpenWantAlpha, "!", false, Image::PFxRGBA},  // "!" turns the search off
        {"pics/photo", 0, "", false, Image::PFxRGBA},                          // no alpha wanted
        {"pics/photo", ImageLib::kOpenWantAlpha, "pics/other", false, Image::PFxRGBA},
        {"pics/photo.JPG", ImageLib::kOpenWantAlpha, "", true, Image::PFxRGBA},
        {"pics/Logo.PNG", ImageLib::kOpenWantAlpha, "", false, Image::PFxRGBA},
        {"pics/wide", ImageLib::kOpenWantAlpha, "", false, Image::PFxRGBA},  // companion of another size
        {"pics/mask", 0, "", false, Image::PFxLUMA},
    };
    for (const Case& c : cases) {
        ImageLib::StreamRef stream = ImageLib::OpenStreams(c.path, c.flags, c.alphaPath);
        ASSERT_TRUE(stream) << c.path;
        EXPECT_EQ(dynamic_cast<ImageLib::StreamsPair*>(stream.get()) != nullptr, c.pair) << c.path;
        EXPECT_EQ(stream->GetInfo(nullptr).format, c.format) << c.path;
    }
    // The file found first decides: a damaged JPEG does not fall back to the PNG beside it.
    EXPECT_FALSE(ImageLib::OpenStreams("pics/broken", 0, ""));
    EXPECT_TRUE(ImageLib::OpenStreams("pics/broken.png", 0, ""));
    EXPECT_FALSE(ImageLib::OpenStreams("pics/logo.gif", 0, ""));
    EXPECT_FALSE(ImageLib::OpenStreams("pics/logo.ogv", 0, ""));
}

// A meter that records what a load reports and stops it at the report numbered `stopAt`.
class RecordingMeter final : public Image::LoadMeter {
public:
    explicit RecordingMeter(size_t stopAt = SIZE_MAX) : mStopAt(stopAt) {}
    std::vector<uint64_t> reports;

private:
    bool Charge(uint64_t bytes) override
    {
        reports.push_back(bytes);
        return reports.size() < mStopAt;
    }
    size_t mStopAt;
};

size_t CachedImagesOf(const char* path)
{
    size_t count = 0;
    Image::VisitAll([&](Image& each) { count += each.GetPath() == path; });
    return count;
}

// A load under a meter reads its files and decodes its picture before the image is handed out,
// each row reported as it comes, and the first lock hands out the same pixels a plain load's
// lock decodes. A meter that stops part way through the rows gives no image and leaves nothing
// in the cache: the next load reads the picture afresh.
TEST_F(ImageFilesTest, AMeteredLoadReportsEachRowAndStopsWhereItsMeterSays)
{
    struct Case
    {
        const char* path;
        // The rows decoded: the picture's, and its alpha picture's.
        size_t rows;
    };
    for (const Case c : {Case{"pics/logo", size_t(kHeight)}, Case{"pics/photo", size_t(2 * kHeight)}}) {
        std::vector<uint32_t> plain;
        {
            auto image = Image::GetImage(c.path);
            ASSERT_TRUE(image) << c.path;
            plain = Locked(*image);
        }
        ASSERT_EQ(CachedImagesOf(c.path), 0u) << c.path;

        RecordingMeter whole;
        boost::intrusive_ptr<Image> image;
        {
            Image::MeteredLoads metered(&whole);
            bool loaded = false;
            image = Image::GetImage(c.path, &loaded, 1, "");
            EXPECT_TRUE(loaded) << c.path;
        }
        ASSERT_TRUE(image) << c.path;
        const uint64_t rowBytes = uint64_t(kWidth) * 4;
        EXPECT_EQ(size_t(std::count(whole.reports.begin(), whole.reports.end(), rowBytes)), c.rows) << c.path;
        EXPECT_EQ(whole.reports.back(), rowBytes) << c.path << ": the rows come last";
        EXPECT_EQ(Locked(*image), plain) << c.path;
        image.reset();

        // Stopped at the third row from the end.
        RecordingMeter stopping(whole.reports.size() - 2);
        {
            Image::MeteredLoads metered(&stopping);
            EXPECT_FALSE(Image::GetImage(c.path)) << c.path;
        }
        EXPECT_TRUE(stopping.Stopped()) << c.path;
        EXPECT_EQ(stopping.reports.size(), whole.reports.size() - 2) << c.path << ": the decoding went on";
        EXPECT_EQ(CachedImagesOf(c.path), 0u) << c.path;
        bool loaded = false;
        EXPECT_TRUE(Image::GetImage(c.path, &loaded, 1, "")) << c.path;
        EXPECT_TRUE(loaded) << c.path;
    }
}

TEST_F(ImageFilesTest, GreyMasksLoadOneBytePerPixel)
{
    for (const char* path : {"pics/mask", "pics/photo_"}) {
        auto mask = MemoryImage::Create(0, 0, Image::PFxNONE);
        ASSERT_TRUE(mask->LoadFromStream(ImageLib::OpenStreams(path, 0, "").get(), Image::PFxLUM)) << path;
        EXPECT_EQ(mask->GetFormat(), Image::PFxLUM);
        EXPECT_EQ(mask->GetStream(), Fendle::MemoryImageStream::Instance());
        auto* bytes = static_cast<uint8_t*>(mask->GetBits(true));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(bytes[y * 8 + x], SourceGrey(x, y)) << path << " " << x << "," << y;
    }
    // A memory image given a stream decodes it at once in the stream's format.
    auto front = MemoryImage::Create(0, 0, Image::PFxNONE);
    front->SetStream(ImageLib::OpenStreams("pics/photo", ImageLib::kOpenWantAlpha, "").get());
    EXPECT_EQ(front->GetFormat(), Image::PFxRGBA);
    EXPECT_EQ(static_cast<uint32_t*>(front->GetBits(true))[kWidth + 1] >> 24, SourceGrey(1, 1));
}

} // namespace
} // namespace imagetest
