// Fuzz target: the string library's regular expressions; the input is a pattern, a zero byte, then a text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sqstdstring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string input(reinterpret_cast<const char *>(data), size);
    const size_t split = input.find('\0');
    const std::string pattern = input.substr(0, split);
    // The bytes "a+", zero, "baa" give pattern "a+" and text "baa". Without a zero byte, the whole
    // input is the pattern and the text is empty.
    const std::string text = split == std::string::npos ? std::string() : input.substr(split + 1);
    const SQChar *error = nullptr;
    SQRex *rex = sqstd_rex_compile(pattern.c_str(), &error);
    if (!rex) return 0;
    const SQChar *begin = nullptr, *end = nullptr;
    // The search takes the text as a range, so later zero bytes stay in it; the match below takes
    // a C string and ends at the first one.
    if (sqstd_rex_searchrange(rex, text.data(), text.data() + text.size(), &begin, &end)) {
        for (SQInteger i = 0; i < sqstd_rex_getsubexpcount(rex); ++i) {
            SQRexMatch m;
            sqstd_rex_getsubexp(rex, i, &m);
        }
    }
    sqstd_rex_match(rex, text.c_str());
    sqstd_rex_free(rex);
    return 0;
}
