// Test entry point: pins ICU's default locale, which decides the collation of
// strings, and registers the handlers before any test makes a parser.

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include "filters/filters.h"

int main(int argc, char** argv) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    if (U_FAILURE(status)) return 1;
    orvanta::zol::registerFilterHandlers();
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
