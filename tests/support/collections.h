// The large game collections some tests read (tests/support/collection_paths.h
// says where they are found). A test whose collection is missing is skipped
// with one line naming the file and how to supply it; with
// DRAVI_REQUIRE_COLLECTIONS set (CI sets it) it fails instead.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/collection_paths.h"

// Ends the test unless the collection file or folder `name` is there: skips
// it, or fails it when collections are required.
#define DRAVI_NEED_COLLECTION(name)                                                     \
    do {                                                                                \
        if (!::orvanta::test::hasCollection(name)) {                                    \
            if (::orvanta::test::collectionsRequired())                                 \
                FAIL() << ::orvanta::test::missingCollectionMessage(name);              \
            else                                                                        \
                GTEST_SKIP() << ::orvanta::test::missingCollectionMessage(name);        \
        }                                                                               \
    } while (false)
