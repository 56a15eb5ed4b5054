// The Windows service wrapper's plain parts: its command line as a service, how it cuts the add-on's output into log lines,
// how the log shows an exit status, and after which one the add-on is not
// started again. The service itself is tested under
// Wine's service manager (tools/wine/run-service-test).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exit_status.h"
#include "line_assembler.h"
#include "service_options.h"

namespace {

// An empty error means that the command line was taken, so it is checked beside the limit. Without
// --log-size the limit is LOG_LIMIT_DEFAULT.
TEST(ServiceOptions, TakesTheLogSize) {
    const ServiceOptions plain = parse_service_options({L"--server", L"one"});
    EXPECT_TRUE(plain.error.empty()) << plain.error;
    EXPECT_EQ(plain.log_limit, LOG_LIMIT_DEFAULT);

    const ServiceOptions small = parse_service_options({L"--server", L"one", L"--log-size", L"100"});
    EXPECT_TRUE(small.error.empty()) << small.error;
    EXPECT_EQ(small.log_limit, 100u);
    // 1073741824 is 1024 * 1024 * 1024 and equals LOG_LIMIT_MAX, so the top of the range is
    // inclusive; 1073741825 in the next test is the first number refused.
    EXPECT_EQ(parse_service_options({L"--server", L"one", L"--log-size", L"1073741824"}).log_limit, LOG_LIMIT_MAX);
}

TEST(ServiceOptions, RefusesWhatItDoesNotKnow) {
    struct Case {
        std::vector<std::wstring> args;
        const char* why;
    };
    const Case cases[] = {
        {{L"--log-size", L"0"}, "a log of no bytes cannot hold a line"},
        {{L"--log-size", L"1073741825"}, "past 1 GiB"},
        {{L"--log-size", L"99999999999"}, "more digits than any allowed limit"},
        {{L"--log-size", L"-5"}, "a sign"},
        {{L"--log-size", L" 100"}, "a blank"},
        {{L"--log-size", L"1k"}, "a unit"},
        {{L"--log-size", L""}, "nothing"},
        {{L"--log-size"}, "the number missing"},
        {{L"--log-size", L"100", L"--log-size", L"100"}, "one size"},
        {{L"/install"}, "an unknown argument"},
    };
    for (const Case& c : cases) {
        // Each row is appended to a valid --server one, so the refusal comes from the row and not
        // from a missing server.
        std::vector<std::wstring> args = {L"--server", L"one"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_FALSE(parse_service_options(args).error.empty()) << c.why;
    }
    EXPECT_FALSE(parse_service_options({}).error.empty()) << "the service runs one server, named";
    EXPECT_FALSE(parse_service_options({L"--log-size", L"100"}).error.empty()) << "no server named";
    // A refusal for another reason would also leave error non-empty, so the text is searched for
    // the value itself.
    EXPECT_NE(parse_service_options({L"--server", L"one", L"--log-size", L"-5"}).error.find("\"-5\""),
              std::string::npos)
        << "the message quotes the wrong value";
}

// Feeds each chunk as one read and collects what comes out. With finish false an unfinished last
// line stays inside the assembler and is missing from the result, which is how the tests see that
// it was held back.
std::vector<std::string> lines_of(const std::vector<std::string>& chunks, bool finish) {
    std::vector<std::string> lines;
    LineAssembler assembler([&lines](const std::string& line) { lines.push_back(line); });
    for (const std::string& chunk : chunks) assembler.feed(chunk.data(), chunk.size());
    if (finish) assembler.finish();
    return lines;
}

TEST(LineAssembler, CutsAtLineEndsWhereverTheChunksEnd) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(lines_of({"*Connected\r\n\r\n(CInSim)x\r\n"}, false), (Lines{"*Connected", "", "(CInSim)x"}));
    EXPECT_EQ(lines_of({"*Conn", "ected\r", "\n", "a\nb"}, false), (Lines{"*Connected", "a"}))
        << "a CR LF split over two reads, a bare LF, and an unfinished line kept back";
    EXPECT_EQ(lines_of({"a\nb"}, true), (Lines{"a", "b"})) << "the unfinished line at the end";
    EXPECT_EQ(lines_of({"a\n"}, true), (Lines{"a"})) << "nothing after the last line end";
    // Of the three CRs the first stands before b and the second before another CR, so both are
    // data; the third stands before LF and is dropped, which leaves a, CR, b, CR.
    EXPECT_EQ(lines_of({"a\rb\r\r\n"}, false), (Lines{"a\rb\r"})) << "only the CR before LF goes";
}

TEST(LineAssembler, HandsOnAnEndlessLineInPieces) {
    // Two full pieces and ten bytes over, so the cuts fall after LINE_MAX_BYTES and after twice
    // that, and the LF ends a last piece of 10.
    const std::string endless(LINE_MAX_BYTES * 2 + 10, 'x');
    const std::vector<std::string> lines = lines_of({endless + "\n"}, true);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), LINE_MAX_BYTES);
    EXPECT_EQ(lines[1].size(), LINE_MAX_BYTES);
    EXPECT_EQ(lines[2], std::string(10, 'x'));
    // The LF arrives in a chunk of its own after exactly LINE_MAX_BYTES, so the assembler has to
    // remember that the piece was already handed on. Counting that LF as a line would give three
    // lines here, not two.
    EXPECT_EQ(lines_of({std::string(LINE_MAX_BYTES, 'y'), "\n", "z\n"}, true).size(), 2u)
        << "a line end right after a full piece makes no empty line";
}

// The status is read as a signed 32-bit number, and the hex form is added when that is negative:
// 0xC0000005 is 3221225477, and less 4294967296 that is -1073741819. 0x7FFFFFFF is the largest
// value that stays plain.
TEST(ExitStatus, ShowsWhatErrorlevelShows) {
    EXPECT_EQ(exit_status_text(0), "0");
    EXPECT_EQ(exit_status_text(1), "1");
    EXPECT_EQ(exit_status_text(255), "255");
    EXPECT_EQ(exit_status_text(0xFFFFFFFFu), "-1 (0xFFFFFFFF)");
    EXPECT_EQ(exit_status_text(0xC0000005u), "-1073741819 (0xC0000005)");
    EXPECT_EQ(exit_status_text(0x7FFFFFFFu), "2147483647");
}

TEST(ExitStatus, OnlyARefusedSettingsFileStopsTheRestarts) {
    struct Case {
        std::uint32_t code;
        AfterEnd after;
        const char* why;
    };
    // 78 + 256 is 334, which shares its low byte with 78, so that row fails if the status is cut
    // to a byte before the comparison.
    const Case cases[] = {
        {78, AfterEnd::stop_service, "EX_CONFIG: the settings file holds a value the add-on cannot use"},
        {0xFFFFFFFFu, AfterEnd::restart, "-1: the link failed, the server may come back"},
        {255, AfterEnd::restart, "255 is -1 where only a byte is kept"},
        {0, AfterEnd::restart, "an end without failure is still an end of a service meant to run"},
        {77, AfterEnd::restart, "one below"},
        {79, AfterEnd::restart, "one above"},
        {78u + 256u, AfterEnd::restart, "78 in the low byte only: Windows keeps all 32 bits"},
        {0xC0000005u, AfterEnd::restart, "a crash"},
    };
    for (const Case& c : cases) EXPECT_EQ(after_end(c.code), c.after) << c.code << ": " << c.why;
}

TEST(ExitStatus, TheLogSaysWhatComesNext) {
    EXPECT_EQ(end_line(0xFFFFFFFFu, 5), "vistrelle.exe ended with status -1 (0xFFFFFFFF); starting it again in 5 s");
    EXPECT_EQ(end_line(0xFFFFFFFFu, 300), "vistrelle.exe ended with status -1 (0xFFFFFFFF); starting it again in 300 s");
    // The delay of 5 is passed here too but does not show, since status 78 leads to no restart;
    // this agrees with after_end.
    EXPECT_EQ(end_line(78, 5),
              "vistrelle.exe ended with status 78: orvandel.tovek holds a value it cannot use (its line above says "
              "which); not starting it again, the service stops: correct the file, then start the service again");
}

}  // namespace
