// readfile, writefile and commandpipe evaluated through the harness. The file
// tests run in a temporary directory of their own.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"
#include "tests/eval/pipe_support.h"

namespace orvanta::zol::testing {
namespace {

// Three positions, and five.
constexpr const char* gameThree = "[Result \"*\"]\n\n1. e4 e5 *\n";
// The root plus four plies gives five positions, ids 0 to 4.
constexpr const char* gameFive = "[Result \"*\"]\n\n1. e4 e5 2. Nf3 Nc6 *\n";

// A String filter that has no value.
const std::string noString = "tag \"Nope\"";

// Collects the ids of the matched positions in the order the harness recorded the matches.
std::vector<std::uint32_t> matchIds(const GameRun& game) {
    std::vector<std::uint32_t> ids;
    for (const MatchRow& match : game.matches) ids.push_back(match.id);
    return ids;
}

// Wraps text in double quotes so it can stand as a string literal in a query.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Each test gets a fresh directory from mkdtemp as its working directory, so the relative file
// names in queries are created and read there.
class Files : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array rather
        // than a string literal.
        char pattern[] = "/tmp/dravi-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        directory_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(directory_);
    }
    void TearDown() override {
        // The old working directory is restored before the tree is removed, so the next test does
        // not start inside a deleted directory.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(directory_);
    }

    static void write(const std::string& name, const std::string& bytes) {
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before any query reads it.
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        // Reading through stream buffer iterators in binary mode returns every byte unchanged,
        // including NULs and newlines.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static bool exists(const std::string& name) { return std::filesystem::exists(name); }

private:
    std::filesystem::path directory_, previous_;
};

// readfile matches at all three positions. An empty file still gives a value, and a byte that is
// not valid UTF-8 comes back replaced rather than copied.
TEST_F(Files, ReadfileYieldsTheWholeFile) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ab\n", "ab\n"},
        {"", ""},  // an empty String is true
        {"\xFF", "\xEF\xBF\xBD"},
    };
    for (const auto& [content, text] : cases) {
        write("in.txt", content);
        const QueryRun run = runQuery("readfile \"in.txt\"", gameThree);
        ASSERT_EQ(run.diagnostics, "");
        const GameRun& game = run.games.at(0);
        EXPECT_EQ(matchIds(game), (std::vector<std::uint32_t>{0, 1, 2})) << content;
        EXPECT_EQ(game.matches.at(0).value, text);
        EXPECT_TRUE(game.messages.empty());
    }
}

// Each failure gives no match and a single message for the game, though the game has three
// positions. Origin 2 marks readfile, as 3 marks writefile in the tests below.
TEST_F(Files, ReadfileFailures) {
    struct Case {
        std::string query;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"readfile \"missing.txt\"",
         "failed to open file 'missing.txt' for reading while evaluating 'readfile' filter: No such file or directory"},
        // A directory opens but cannot be read: no empty text in its place.
        {"readfile \".\"", "failed to open file '.' for reading while evaluating 'readfile' filter: Is a directory"},
        {"readfile " + noString, "filename expresssion failed to match while evaluating 'readfile' filter"},
    };
    for (const Case& test : cases) {
        const QueryRun run = runQuery(test.query, gameThree);
        ASSERT_EQ(run.diagnostics, "") << test.query;
        const GameRun& game = run.games.at(0);
        EXPECT_TRUE(game.matches.empty()) << test.query;
        // The offset is where the filter starts in the query text. It is 0 in every case here,
        // because each query begins with readfile.
        const std::uint64_t at = test.query.find("readfile");
        EXPECT_EQ(game.messages, (std::vector<MessageRow>{{0, test.message, 0, 2, at}})) << test.query;
    }
}

// The stream stays open across positions, so "ab" is written once per position, giving three
// copies. Empty content still creates the file and still matches at every position.
TEST_F(Files, WritefileWritesAtEveryPosition) {
    const QueryRun run = runQuery("writefile(\"w.txt\" \"ab\")", gameThree);
    ASSERT_EQ(run.diagnostics, "");
    EXPECT_EQ(matchIds(run.games.at(0)), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(read("w.txt"), "ababab");

    const QueryRun empty = runQuery("writefile(\"e.txt\" \"\")", gameThree);
    EXPECT_EQ(matchIds(empty.games.at(0)), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_TRUE(exists("e.txt"));
    EXPECT_EQ(read("e.txt"), "");
}

// The first open of a name in a run decides between appending and emptying.
TEST_F(Files, TheFirstOpenFixesTheMode) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"writefile noclobber (\"w.txt\" \"x\")", "oldxxx"},
        {"writefile(\"w.txt\" \"x\")", "xxx"},
        {"writefile(\"w.txt\" \"a\") writefile noclobber (\"w.txt\" \"b\")", "ababab"},
        {"writefile noclobber (\"w.txt\" \"a\") writefile(\"w.txt\" \"b\")", "oldababab"},
    };
    for (const auto& [query, content] : cases) {
        // The file is reset to "old" before each case, and each runQuery is a new run, so the
        // first open in that run decides the mode again.
        write("w.txt", "old");
        const QueryRun run = runQuery(query, gameThree);
        ASSERT_EQ(run.diagnostics, "") << query;
        EXPECT_EQ(read("w.txt"), content) << query;
    }
}

TEST_F(Files, WritefileWithoutNameOrContent) {
    const std::string withoutName = "writefile(" + noString + " \"x\")";
    const QueryRun run = runQuery(withoutName, gameThree);
    ASSERT_EQ(run.diagnostics, "");
    // The message points at the name's expression, not at the filter. The offset is that of "tag",
    // which is 10, right after "writefile(".
    const MessageRow error{0, "filename expresssion failed to match while evaluating 'writefile' filter", 0, 3,
                           withoutName.find("tag")};
    EXPECT_EQ(run.games.at(0).messages, std::vector<MessageRow>{error});

    // Content without a value is no error: the filter is false.
    const QueryRun withoutContent = runQuery("writefile(\"w.txt\" " + noString + ")", gameThree);
    ASSERT_EQ(withoutContent.diagnostics, "");
    EXPECT_TRUE(withoutContent.games.at(0).matches.empty());
    EXPECT_TRUE(withoutContent.games.at(0).messages.empty());
    // The file was never created, so no open took place when the content had no value.
    EXPECT_FALSE(exists("w.txt"));
}

TEST_F(Files, WritefileOpenFailures) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"nodir/x.txt", "No such file or directory"},
        {".", "Is a directory"},
    };
    for (const auto& [name, system] : cases) {
        const QueryRun run = runQuery("writefile(" + quoted(name) + " \"a\")", gameThree);
        ASSERT_EQ(run.diagnostics, "");
        const std::string text =
            "failed to open file '" + name + "' for writing while evaluating 'writefile' filter: " + system;
        // The reason after the colon is the system's error text for the failed open, and the
        // message sits at offset 0 with origin 3.
        EXPECT_EQ(run.games.at(0).messages, (std::vector<MessageRow>{{0, text, 0, 3, 0}})) << name;
    }
}

// Which file a filter may open is the owner's to say (the driver's table of
// the run's files): a file it refuses fails the filter with the owner's
// reason, is not entered, and is asked for again by a later writefile. The
// owner learns the mode of each open.
TEST_F(Files, ARefusedFileFailsTheFilterAndIsNotEntered) {
    // Refuses every open with a fixed reason and records each request with its mode. Returning -1
    // together with a refusal is how an owner declines.
    struct RefusingOwner final : FileOwner {
        int openStream(const std::string& name, bool append, const char*& refusal) override {
            asked.push_back("write " + name + (append ? " appending" : " emptied"));
            refusal = "same file as the PGN input";
            return -1;
        }
        int openForReading(const std::string& name, const char*& refusal) override {
            asked.push_back("read " + name);
            refusal = "same file as an output file";
            return -1;
        }
        std::vector<std::string> asked;
    };
    write("in.pgn", "games");
    struct Case {
        std::string query;
        std::string text;
        int origin;
    };
    const Case cases[] = {
        {"writefile(\"in.pgn\" \"x\")",
         "failed to open file 'in.pgn' for writing while evaluating 'writefile' filter: same file as the PGN input", 3},
        {"writefile noclobber (\"in.pgn\" \"x\")",
         "failed to open file 'in.pgn' for writing while evaluating 'writefile' filter: same file as the PGN input", 3},
        {"readfile \"in.pgn\"",
         "failed to open file 'in.pgn' for reading while evaluating 'readfile' filter: same file as an output file", 2},
    };
    RefusingOwner owner;
    // One PreparedQuery built with the owner serves all three queries, and prepareQuery replaces
    // its query each time.
    PreparedQuery prepared(&owner);
    for (const auto& [query, text, origin] : cases) {
        prepareQuery(prepared, query);
        ASSERT_EQ(prepared.diagnostics, "") << query;
        // Each query runs twice. A refused name is not entered, so the second run asks the owner
        // again, which is why every request appears twice in asked.
        for (int run = 0; run < 2; ++run) {
            const QueryRun refused = runPrepared(prepared, gameThree);
            EXPECT_EQ(refused.games.at(0).messages, (std::vector<MessageRow>{{0, text, 0, origin, 0}})) << query;
        }
        EXPECT_TRUE(prepared.streams.empty()) << query;
        EXPECT_EQ(read("in.pgn"), "games") << query;
    }
    // A plain writefile asks for the file emptied and noclobber asks for it appended. readfile
    // asks only to read.
    EXPECT_EQ(owner.asked, (std::vector<std::string>{"write in.pgn emptied", "write in.pgn emptied",
                                                     "write in.pgn appending", "write in.pgn appending",
                                                     "read in.pgn", "read in.pgn"}));
}

// A name that holds a NUL byte would reach the open call cut short, naming
// another file: it fails like an open, and nothing is opened. The names come
// from files, as a query's string literals cannot hold the byte.
TEST_F(Files, ANulByteInANameOpensNothing) {
    // The length constructor keeps the embedded NUL and all 11 bytes. A constructor taking only
    // the literal would stop at the NUL.
    const std::string name("in.txt\0.txt", 11);
    write("name.txt", name);
    write("in.txt", "ab");
    // The inner readfile reads the name from name.txt, and the outer filter uses that text as the
    // file name.
    const std::string reading = "readfile readfile \"name.txt\"";
    const std::string writing = "writefile(readfile \"name.txt\" \"data\")";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {reading, "failed to open file '" + name + "' for reading while evaluating 'readfile' filter: "},
        {writing, "failed to open file '" + name + "' for writing while evaluating 'writefile' filter: "},
    };
    for (const auto& [query, failure] : cases) {
        PreparedQuery prepared;
        prepareQuery(prepared, query);
        ASSERT_EQ(prepared.diagnostics, "") << query;
        const QueryRun run = runPrepared(prepared, gameThree);
        const GameRun& game = run.games.at(0);
        EXPECT_TRUE(game.matches.empty()) << query;
        ASSERT_EQ(game.messages.size(), 1u) << query;
        // The message has the usual open-failure prefix, followed by this reason where a system
        // error would otherwise stand.
        EXPECT_EQ(game.messages[0].text, failure + "file name contains a NUL byte");
        EXPECT_TRUE(prepared.streams.empty()) << query;
        // in.txt, the file the cut-short name would reach, keeps its contents.
        EXPECT_EQ(read("in.txt"), "ab") << query;
    }
}

// A failure quotes at most the first 200 bytes of the name it could not open.
TEST_F(Files, AFailureQuotesTheStartOfALongName) {
    // The name is 1008 bytes with "missing/" in front, but only its first 200 bytes are quoted,
    // followed by "...". rfind(..., 0) == 0 checks that the message starts with that prefix.
    const std::string name(1000, 'n');
    write("name.txt", "missing/" + name);
    PreparedQuery prepared;
    prepareQuery(prepared, "readfile readfile \"name.txt\"");
    ASSERT_EQ(prepared.diagnostics, "");
    const QueryRun run = runPrepared(prepared, gameThree);
    ASSERT_EQ(run.games.at(0).messages.size(), 1u);
    EXPECT_EQ(run.games[0].messages[0].text.rfind("failed to open file '" + ("missing/" + name).substr(0, 200) +
                                                      "...' for reading while evaluating 'readfile' filter: ",
                                                  0),
              0u)
        << run.games[0].messages[0].text;
}

// A name that failed to open is not entered: a later writefile tries again.
TEST_F(Files, AFailedOpenIsTriedAgain) {
    PreparedQuery prepared;
    prepareQuery(prepared, "writefile(\"nodir/x.txt\" \"a\")");
    // The directory does not exist yet, so the open fails and nothing is entered in
    // prepared.streams.
    const QueryRun failed = runPrepared(prepared, gameE);
    EXPECT_EQ(failed.games.at(0).messages.size(), 1u);
    EXPECT_TRUE(prepared.streams.empty());
    std::filesystem::create_directory("nodir");
    // The same prepared query runs again after the directory exists. It opens the name anew, and
    // gameE's single position writes one "a".
    const QueryRun again = runPrepared(prepared, gameE);
    EXPECT_TRUE(again.games.at(0).messages.empty());
    EXPECT_EQ(matchIds(again.games.at(0)), std::vector<std::uint32_t>{0});
    EXPECT_EQ(read("nodir/x.txt"), "a");
}

// A failed write leaves the stream failed: later writes give no value and
// no second message. Each text goes out with its write, so the write itself
// fails on a full device.
TEST_F(Files, AFailedStreamStaysFailed) {
    // Both writefile filters name /dev/full. The game gives one message rather than two, and no
    // match.
    const QueryRun run = runQuery("writefile(\"/dev/full\" \"x\") or writefile(\"/dev/full\" \"y\")", gameE);
    ASSERT_EQ(run.diagnostics, "");
    const GameRun& game = run.games.at(0);
    EXPECT_TRUE(game.matches.empty());
    const std::string text =
        "failed to write file '/dev/full' while evaluating 'writefile' filter: No space left on device";
    EXPECT_EQ(game.messages, (std::vector<MessageRow>{{0, text, 0, 3, 0}}));
}

// Streams are keyed by the name as written, so out.txt and ./out.txt get separate entries even
// though they reach the same file.
TEST_F(Files, TwoNamesOfOneFileAreTwoStreams) {
    PreparedQuery prepared;
    prepareQuery(prepared, "writefile(\"out.txt\" \"a\") writefile(\"./out.txt\" \"b\")");
    const QueryRun run = runPrepared(prepared, gameE);
    EXPECT_EQ(matchIds(run.games.at(0)), std::vector<std::uint32_t>{0});
    ASSERT_EQ(prepared.streams.size(), 2u);
    EXPECT_EQ(prepared.streams.count("out.txt"), 1u);
    EXPECT_EQ(prepared.streams.count("./out.txt"), 1u);
}

TEST_F(Files, WithoutAStreamTableNoFileIsTouched) {
    write("in.txt", "ab");
    EvalOptions options;
    // With secure set, every query below gives neither a match nor a message, even for a missing
    // file, and w.txt is never created.
    options.secure = true;
    for (const char* query : {"writefile(\"w.txt\" \"a\")", "readfile \"in.txt\"", "readfile \"missing.txt\""}) {
        const QueryRun run = runQuery(query, gameThree, options);
        ASSERT_EQ(run.diagnostics, "") << query;
        EXPECT_TRUE(run.games.at(0).matches.empty()) << query;
        EXPECT_TRUE(run.games.at(0).messages.empty()) << query;
    }
    EXPECT_FALSE(exists("w.txt"));
}

// Threads share one table under one lock: no write is lost or mixed.
TEST_F(Files, ThreadsShareTheTableUnderTheLock) {
    WritefileStreams streams;
    std::mutex lock;
    std::string games;
    for (int i = 0; i < 1000; ++i) games += gameE;
    std::vector<std::thread> threads;
    for (char letter = 'a'; letter < 'a' + 8; ++letter) {
        threads.emplace_back([&, letter] {
            EvalOptions options;
            options.sharedStreams = &streams;
            options.fileAccessMutex = &lock;
            runQuery("writefile(\"t.txt\" \"" + std::string(1, letter) + "\n\")", games, options);
        });
    }
    for (std::thread& thread : threads) thread.join();
    const std::string text = read("t.txt");
    std::map<std::string, int> lines;
    std::size_t start = 0;
    // Splits the text at newlines and counts each line.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        ++lines[text.substr(start, end - start)];
    // start ends at the text's length only when the last byte is a newline, so no partial line is
    // left at the end.
    EXPECT_EQ(start, text.size());
    ASSERT_EQ(lines.size(), 8u);
    // Eight distinct lines, each exactly 1000 times, show that no write was lost and no two writes
    // were mixed within a line.
    for (const auto& [line, count] : lines) EXPECT_EQ(count, 1000) << line;
}

// One program serves every position of the query.
TEST(Commandpipe, OneProgramServesEveryPosition) {
    // The peer run with "count" answers 1 to 5 over gameFive's five positions. This is possible
    // only if a single process served every position.
    const QueryRun run = runQuery("commandpipe(" + quoted(DRAVI_PIPE_PEER) + " \"count\" \"x\")", gameFive);
    ASSERT_EQ(run.diagnostics, "");
    std::vector<std::string> values;
    for (const MatchRow& match : run.games.at(0).matches) values.push_back(match.value);
    EXPECT_EQ(values, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST(Commandpipe, AnArgumentWithoutValueStartsNothing) {
    PreparedQuery prepared;
    prepareQuery(prepared, "commandpipe(\"cat\" " + noString + ")");
    const QueryRun run = runPrepared(prepared, gameThree);
    ASSERT_EQ(run.diagnostics, "");
    EXPECT_TRUE(run.games.at(0).matches.empty());
    EXPECT_TRUE(run.games.at(0).messages.empty());
    // No program was started, because the argument without a value stopped the filter first.
    EXPECT_TRUE(prepared.query.pipes.programs.empty());
}

TEST(Commandpipe, AFailureIsARuntimeErrorThatStopsTheGame) {
    const QueryRun run = runQuery("commandpipe(\"dravi-no-such-program\" \"x\")", gameThree);
    ASSERT_EQ(run.diagnostics, "");
    const std::string text =
        "commandpipe failure: failed to start program 'dravi-no-such-program': No such file or directory";
    // Origin 4 marks commandpipe. The game has three positions but gets one message and no match.
    EXPECT_EQ(run.games.at(0).messages, (std::vector<MessageRow>{{0, text, 0, 4, 0}}));
    EXPECT_TRUE(run.games.at(0).matches.empty());
}

TEST(Commandpipe, EachQueryStartsItsOwnPrograms) {
    const std::string query = "commandpipe(" + quoted(DRAVI_PIPE_PEER) + " \"echo\" \"x\")";
    PreparedQuery first, second;
    prepareQuery(first, query);
    prepareQuery(second, query);
    runPrepared(first, gameE);
    runPrepared(second, gameE);
    // argv is the key the programs table holds for the peer run with "echo".
    const auto argv = peer({"echo"});
    ASSERT_EQ(first.query.pipes.programs.size(), 1u);
    ASSERT_EQ(second.query.pipes.programs.size(), 1u);
    // Two queries with the same text each start their own process, so the pids differ.
    EXPECT_NE(first.query.pipes.programs.at(argv)->pid, second.query.pipes.programs.at(argv)->pid);
}

}  // namespace
}  // namespace orvanta::zol::testing
