// Test entry point: pins ICU's default locale, which otherwise comes from the
// environment and decides the collation of strings, and registers the
// handlers (the filters' and the line filter's) before any test makes a
// parser.

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include "filters/filters.h"
#include "line/parse.h"

int main(int argc, char** argv) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    if (U_FAILURE(status)) return 1;
    orvanta::zol::registerFilterHandlers();
    orvanta::zol::registerLineHandlers();
    testing::InitGoogleTest(&argc, argv);
    // Some suites start threads; death tests then re-run the binary instead of forking.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
