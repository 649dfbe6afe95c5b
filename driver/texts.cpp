// Banner, build line, usage text and licence.

#include "driver/texts.h"

#include <string_view>
#include <unicode/uvernum.h>

#include "driver/console.h"

namespace orvanta::zol {

namespace {

// One line of the usage text: the option, spaces up to the group's column, then the description.
struct UsageEntry {
    // Printed at the start of the line and padded up to the group's column. It must be no longer
    // than that column, since the pad is the column minus its size in unsigned arithmetic; an
    // option exactly as long as the column would run into its description.
    std::string_view option;
    // One line; a "\n" continues the description on a line of its own,
    // indented to the description column.
    std::string_view description;
};

// One section of the usage text under its own heading. Each group sets its own column so that its
// longest option fits: the PGN output options use 28 because --nomovenumberaftercomment takes 26
// characters.
struct UsageGroup {
    std::string_view name;
    std::size_t column;  // where headings and descriptions start
    // Printed in the order written here; usageText does not sort them.
    std::initializer_list<UsageEntry> entries;
};

// Keep in sync with the option table of the command line.
const UsageGroup usageGroups[] = {
    {"General Options", 24, {
        {"--append / -a", "append matching games to the output file"},
        {"--zol", "add the given query text to the query"},
        {"--createdirectories", "create missing directories of output files"},
        {"--dryrun", "find matching games without writing output files"},
        {"--gamenumber / -g", "process only game N, or games N to M"},
        {"--help / -h", "print this help text"},
        {"--input / -i", "read games from this PGN file"},
        {"--license", "print the licence"},
        {"--limit", "stop after this many matching games"},
        {"--lineincrement", "report progress every N games"},
        {"--mainline", "search the main line only"},
        {"--matchcount", "keep games with N (to M) matching positions"},
        {"--matchstring", "comment text placed at matching positions"},
        {"--maxopenoutputfiles", "keep at most N output files open"},
        {"--nestedcomments", "brace comments in the input may nest"},
        {"--noclobber", "never overwrite an existing output file"},
        {"--nosort", "write matching games as they are found"},
        {"--output / -o", "write matching games to this file (a name format)"},
        {"--showmatches", "print the numbers of matching games"},
        {"--singlethreaded / -s", "run in the main thread only"},
        {"--skipunknownvariants", "skip games of an unknown variant"},
        {"--threads", "number of worker threads (0: one per processor)"},
        {"--variantalias", "give a variant a further name"},
        {"--variations", "search the variations too"},
        {"--version", "print the build information"},
        {"--vi", "read games from YorvVI.pgn"},
        {"--vii", "read games from YorvVII.pgn"},
        {"--warnlevel / -w", "diagnostics to show: 1 errors, 2 warnings, 3 infos"},
    }},
    {"Feature Options", 24, {
        {"--alwayscomment", "turn off smart comments and the commit log"},
        {"--keepallbest", "keep every best match, not only the first"},
        {"--noasyncmessages", "print messages after each game"},
        {"--nocommitlog", "turn off the commit log of smart comments"},
        {"--noremovecomment", "ignore the removecomment filter"},
        {"--noremovetag", "ignore the removetag filter"},
        {"--nosettag", "ignore the settag filter"},
        {"--nosmartcomments", "turn off smart comments and the commit log"},
        {"--pipetimeout", "command pipe time-outs in milliseconds (first, later)"},
        {"--secure", "forbid commandpipe, readfile and writefile"},
        {"--showdictionaries", "print persistent dictionaries at the end"},
    }},
    {"PGN Output Options", 28, {
        {"--coalescecomments", "join the comments at a position"},
        {"--compactcomments", "no spaces inside comment braces"},
        {"--compactmoves", "no space between move number and move"},
        {"--compactvariations", "no spaces inside variation parentheses"},
        {"--elidecomments", "write no comments"},
        {"--elidenags", "write no NAGs"},
        {"--elidevariations", "write no variations"},
        {"--movenumberaftercomment", "repeat the move number after a comment"},
        {"--movenumberafternag", "repeat the move number after a NAG"},
        {"--movenumbers", "write move numbers"},
        {"--nocoalescecomments", "keep the comments at a position apart"},
        {"--nocompactcomments", "spaces inside comment braces"},
        {"--nocompactmoves", "a space between move number and move"},
        {"--nocompactvariations", "spaces inside variation parentheses"},
        {"--noelidecomments", "write comments"},
        {"--noelidenags", "write NAGs"},
        {"--noelidevariations", "write variations"},
        {"--nomovenumberaftercomment", "no move number after a comment"},
        {"--nomovenumberafternag", "no move number after a NAG"},
        {"--nomovenumbers", "write no move numbers"},
        {"--nosplitmoves", "keep move numbers and moves on one line"},
        {"--nouniquecomments", "keep duplicate comments at a position"},
        {"--pgnlinewidth", "longest line of output games"},
        {"--splitmoves", "a line may end between move number and move"},
        {"--uniquecomments", "drop duplicate comments at a position"},
    }},
    {"Comment Options", 20, {
        {"--noheader", "no header comment in output games"},
        {"--quiet", "no match comments or auxiliary comments"},
        {"--silent", "no comments at all in output games"},
    }},
    {"Filter Injection Options", 20, {
        {"--assign", "set variable NAME to VALUE"},
        {"--black", "Black player's name contains the text"},
        {"--btm", "Black to move"},
        {"--event", "event name contains the text"},
        {"--fen", "the position matches the FEN pattern"},
        {"--flip", "try the query flipped"},
        {"--flipcolor", "try the query with colours flipped"},
        {"--fliphorizontal", "try the query flipped top to bottom"},
        {"--flipvertical", "try the query flipped left to right"},
        {"--yorv", "search Yorv study markup with these commands"},
        {"--player", "either player's name contains the text"},
        {"--reversecolor", "try the query with colours reversed"},
        {"--result", "the game has this result"},
        {"--rotate45", "try the query rotated by 45 degrees"},
        {"--rotate90", "try the query rotated by 90 degrees"},
        {"--shift", "try the query shifted in every direction"},
        {"--shifthorizontal", "try the query shifted along the ranks"},
        {"--shiftvertical", "try the query shifted along the files"},
        {"--site", "site name contains the text"},
        {"--virtualmainline", "search every line as if it were the main line"},
        {"--white", "White player's name contains the text"},
        {"--wtm", "White to move"},
        {"--year", "the game was played in year N,\nor in the years N to M"},
    }},
    {"Debugging Options", 20, {
        {"--ansicolors", "colour the parse output"},
        {"--consoleunicode", "Unicode glyphs on the console"},
        {"--parse", "print the parsed query and stop"},
        {"--noansicolors", "no colours in the parse output"},
        {"--noconsoleunicode", "ASCII only on the console"},
    }},
};

}  // namespace

// The version is part of the literal; the build date and the ICU version are printed only by
// printBuildInfo.
void printVersionBanner() { printText("Dravi version 1.0.6\n"); }

// buildInfoText has no final newline, so one is added here, and the whole line goes to printText
// in one call.
void printBuildInfo() { printText(buildInfoText() + "\n"); }

// usageText already ends every line with a newline, so this extra one leaves an empty line after
// the text.
void printUsage() { printText(usageText() + "\n"); }

// The leading newline puts an empty line before the licence, which ends with a newline of its own.
void printLicense() { printText("\n" + licenseText()); }

std::string buildInfoText() {
    // __DATE__ is the compiler's date of this build, in the form "Mmm dd yyyy". U_ICU_VERSION is
    // the version string of the ICU headers the build was compiled against, not of any library
    // loaded at run time. Both are fixed in the binary.
    return std::string("Built on ") + __DATE__ + " with ICU4C version " + U_ICU_VERSION;
}

std::string usageText() {
    // The leading newline leaves an empty line between whatever was printed before and the usage
    // line.
    std::string text = "\nUsage: dravi [options] [file.zol]\n";
    for (const UsageGroup& group : usageGroups) {
        // Headings and continued description lines share this indent, so both line up with the
        // descriptions of the group.
        const std::string indent(group.column, ' ');
        // For the first group this gives an empty line, then 24 spaces and "----- General Options
        // -----".
        text += "\n" + indent + "----- " + std::string(group.name) + " -----\n";
        for (const UsageEntry& entry : group.entries) {
            text += entry.option;
            // This pad brings the description to the column. For example, "--append / -a" has 13
            // characters, so 11 spaces follow it under the column of 24.
            text.append(group.column - entry.option.size(), ' ');
            // Each character is copied as it stands. After a newline the indent is added, so the
            // "--year" entry prints "or in the years N to M" on a second line that starts at
            // column 20.
            for (const char c : entry.description) {
                text += c;
                if (c == '\n') text += indent;
            }
            // Ends the entry's last line. A description that itself ended in a newline would leave
            // a line of only spaces here.
            text += '\n';
        }
    }
    // The whole text is built in one string, so printUsage hands it to printText with a single
    // call.
    return text;
}

std::string licenseText() {
    // One literal joined from adjacent strings, each ending with its own newline, so the licence
    // needs no newline added after it.
    return "MIT License\n"
           "\n"
           "Copyright (c) 2026 The dravi authors\n"
           "\n"
           "Permission is hereby granted, free of charge, to any person obtaining a copy\n"
           "of this software and associated documentation files (the \"Software\"), to deal\n"
           "in the Software without restriction, including without limitation the rights\n"
           "to use, copy, modify, merge, publish, distribute, sublicense, and/or sell\n"
           "copies of the Software, and to permit persons to whom the Software is\n"
           "furnished to do so, subject to the following conditions:\n"
           "\n"
           "The above copyright notice and this permission notice shall be included in all\n"
           "copies or substantial portions of the Software.\n"
           "\n"
           "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR\n"
           "IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,\n"
           "FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE\n"
           "AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER\n"
           "LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,\n"
           "OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE\n"
           "SOFTWARE.\n";
}

}  // namespace orvanta::zol
