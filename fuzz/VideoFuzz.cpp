// libFuzzer target: a video file (".ogv") opened as a picture, its frames decoded as the
// frame updates ask for them and read into pixels.
#include "tesk/_fendle/Image.h"
#include "tesk/_fendle/ImageLib.h"
#include "tesk/_fendle/ImageLib.OggTheoraStream.h"
#include "tesk/core/AppLoopN.h"
#include "tesk/core/Generator.h"

#include "DataFolderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder("video", {"video/fuzz.ogv"});
    if (!folder.Write("video/fuzz.ogv", data, size))
        return 0;
    boost::intrusive_ptr<Fendle::Image> image(new Fendle::Image);
    if (!ImageLib::LoadImage(image.get(), nstd::string("video/fuzz"), false, nstd::string()))
        return 0;
    for (uint32_t ms : {40u, 80u, 200u, 1000u}) {
        Ovek::GenerateEvent(tesk::AppLoopN<1>{1, ms / 1000.0f, ms});
        Fendle::Image::PixelLock lock;
        if (image->LockBits(&lock))
            image->UnlockBits(&lock);
    }
    return 0;
}
