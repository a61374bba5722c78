// libFuzzer target: an image font's descriptor read into layers and glyphs, and a line
// measured and laid out with it.
#include "tesk/_fendle/ImageFont.h"

#include "DataFolderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder("image-font", {"fonts/fuzz.font"});
    if (!folder.Write("fonts/fuzz.font", data, size))
        return 0;
    for (const bool utf8 : {true, false}) {
        boost::intrusive_ptr<Fendle::ImageFont> font(new Fendle::ImageFont(tesk::vfs::Path("fonts/fuzz.font"), utf8));
        const char* text = "The keeper's lamp \xc3\xa9";
        uint32_t previous = 0;
        for (const char* c = text; *c; ++c) {
            font->CharWidth(static_cast<unsigned char>(*c), previous);
            previous = static_cast<unsigned char>(*c);
        }
    }
    return 0;
}
