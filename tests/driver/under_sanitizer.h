// DRAVI_UNDER_SANITIZER, defined when the tests are built with AddressSanitizer
// or ThreadSanitizer: the tests that run the program under limits the
// sanitizers do not fit skip there.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DRAVI_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define DRAVI_UNDER_SANITIZER 1
#endif
#endif
