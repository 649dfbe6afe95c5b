// The fixed texts of the program: the version banner, the build line, the
// usage text and the licence. Each print function ends its text with a
// newline and flushes standard output.
#pragma once

#include <string>

namespace orvanta::zol {

// "Dravi version 1.0.6", the first line of every invocation.
void printVersionBanner();
// "Built on <date> with ICU4C version <version>".
void printBuildInfo();
// The usage text, then an empty line.
void printUsage();
// An empty line, then the licence.
void printLicense();

std::string buildInfoText();  // without the final newline
std::string usageText();      // 110 lines, each ending with a newline
std::string licenseText();    // the MIT licence, ending with a newline

}  // namespace orvanta::zol
