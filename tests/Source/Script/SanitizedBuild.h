// Whether the tests run in a build with the address or thread sanitizer, which slow the
// interpreter's loop some five- to tenfold while the C library's copies keep their speed.
#pragma once

namespace scripttest {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

} // namespace scripttest
