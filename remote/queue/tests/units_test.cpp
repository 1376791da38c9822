// The queue's small parts on their own: path helpers, the run-information file, the channel's
// byte layouts, the command reader with truncated input, and the reply header check.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <thread>

#include "platform/base/text.h"
#include "remote/queue/calculation_queue.h"
#include "remote/queue/commands.h"
#include "remote/queue/events.h"
#include "wire/messenger.h"
#include "wire/results_copier.h"
#include "wire/settings.h"
#include "wire/paths.h"
#include "remote/queue/pipe_channel.h"
#include "remote/queue/run_info.h"

using namespace calvora;
namespace fs = std::filesystem;

namespace {

// Pins exact results of the path helpers, run-information reading and writing, pipe layouts,
// commands, waiting list, message headers and listed file names, largely through tables of input
// and expected value. Tests that touch files make a temp_dir, which deletes its folder when the
// test's scope ends, and compare stored bytes through read_all. The queue registry and the events
// channel outlive a single test, so queue names differ between tests and the events test clears
// the channel it sets. Queues that receive projects get a maximum of 0 first, which keeps the
// projects on the waiting list where they can be checked.
struct temp_dir {
  fs::path path;
  temp_dir() {
    // mkdtemp replaces the six X characters in place and returns a pointer into the same buffer,
    // so the pattern has to be a writable string that lives until path has taken its copy.
    std::string pattern = (fs::temp_directory_path() / "calvora-unit-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~temp_dir() {
    // The error_code form is used because an exception leaving a destructor would end the whole
    // test program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::wstring w() const { return path.wstring(); }
};

// Binary mode keeps carriage returns and the byte order mark as stored. A file that cannot be
// opened gives an empty string rather than an error.
std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Paths, JoinStripTailFirst) {
  // Separators on both sides of the seam collapse into one, and the one the left side already has
  // is kept.
  EXPECT_EQ(join_path(L"C:\\a\\", L"\\b"), L"C:\\a\\b");
  EXPECT_EQ(join_path(L"C:\\a\\", L"b"), L"C:\\a\\b");
  EXPECT_EQ(join_path(L"/a", L"b"), L"/a/b");
  // This platform's forms of the joins above: "/" is put between, one separator at the seam.
  EXPECT_EQ(join_path(L"/a/", L"/b"), L"/a/b");
  EXPECT_EQ(join_path(L"/a/", L"b"), L"/a/b");
  // The separator put in is "/" even when the left side is written with backslashes, so a joined
  // path can mix both kinds.
  EXPECT_EQ(join_path(L"C:\\a", L"b"), L"C:\\a/b");
  // An empty side adds no separator: the other side comes back alone.
  EXPECT_EQ(join_path(L"", L"b"), L"b");
  EXPECT_EQ(join_path(L"a", L""), L"a");
  EXPECT_EQ(strip_path_components(L"C:\\w\\HALVEX\\64\\bin", 2), L"C:\\w\\HALVEX");
  EXPECT_EQ(strip_path_components(L"C:\\a\\b\\", 1), L"C:\\a");
  EXPECT_EQ(strip_path_components(L"ab", 5), L"ab");
  // Stripping is all or nothing. C:\x has one separator, so a request for two components leaves
  // the text whole instead of removing what it can.
  EXPECT_EQ(strip_path_components(L"C:\\x", 2), L"C:\\x");
  // The tail starts at the third separator from the end and includes it. With fewer separators
  // than asked for, as in the next two lines, the whole text comes back.
  EXPECT_EQ(path_tail(L"C:\\runs\\a\\b\\c", 3), L"\\a\\b\\c");
  EXPECT_EQ(path_tail(L"abc", 1), L"abc");
  EXPECT_EQ(path_tail(L"C:\\Work\\Project", 3), L"C:\\Work\\Project");
  EXPECT_EQ(first_path_component(L"abc\\d/e"), L"abc");
  // A leading separator belongs to the first component, so the result is \abc and not an empty
  // string.
  EXPECT_EQ(first_path_component(L"\\abc\\d"), L"\\abc");
  EXPECT_EQ(first_path_component(L"a/b\\c"), L"a");
  EXPECT_EQ(to_long_path(L"\\\\?\\C:\\x"), L"\\\\?\\C:\\x");
  EXPECT_EQ(to_long_path(L"\\\\srv/share/dir"), L"\\\\?\\UNC\\srv\\share\\dir");
  EXPECT_EQ(to_long_path(L"a|b"), L"\\\\?\\a;b");
  const GUID g = *platform::GuidFromString(L"{01234567-89AB-CDEF-0123-456789ABCDEF}");
  // The folder is the GUID in lower case without braces, followed by the last three components of
  // the path; C: and Work are dropped.
  EXPECT_EQ(remote_folder_for(g, L"C:\\Work\\Study\\Scenario 1\\Project"),
            L"01234567-89ab-cdef-0123-456789abcdef\\Study\\Scenario 1\\Project");
}

TEST(Paths, PrefixAndContainmentAreWholeComponents) {
  // Each row is put to both functions, because they differ. Letter case and slash direction do not
  // matter to either, but p1 is contained in /runs/p1 without being its prefix, and an empty part
  // is a prefix of the path yet is not contained in it.
  struct row {
    const wchar_t* text;
    const wchar_t* part;
    bool prefix;
    bool contains;
  } rows[] = {
      {L"C:\\Data\\Run1\\x", L"c:/data/run1", true, true},
      {L"\\C:\\a", L"C:\\a", true, true},
      {L"C:\\ab", L"C:\\abc", false, false},
      {L"abcd/x.log", L"abc", false, false},  // a character prefix is not a folder prefix
      {L"abc/x.log", L"abc", true, true},
      {L"/runs/p10", L"p1", false, false},
      {L"/runs/p1", L"p1", false, true},
      {L"/runs/P1/sub", L"p1", false, true},
      {L"/runs/p1/sub", L"", true, false},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(path_starts_with(r.text, r.part), r.prefix) << platform::ToUtf8(r.text);
    EXPECT_EQ(path_contains_components(r.text, r.part), r.contains) << platform::ToUtf8(r.text);
  }
}

TEST(Paths, NamesFromTheDispatcher) {
  // One leading slash is accepted. A backslash is refused even without dots around it, as are a
  // drive colon, an empty component and the components "." and "..".
  for (const wchar_t* ok : {L"/a.txt", L"a/b.log", L"/g/sub/x.fld"}) EXPECT_TRUE(is_safe_relative_name(ok)) << ok;
  for (const wchar_t* bad : {L"", L"/", L"../x", L"/a/../../x", L"a\\..\\x", L"a\\b", L"//etc/passwd",
                             L"/a//b", L"./a", L"C:x", L"a/.."})
    EXPECT_FALSE(is_safe_relative_name(bad)) << platform::ToUtf8(bad);
}

TEST(Paths, CommandLineOptions) {
  // When an option is repeated, the first one counts.
  EXPECT_EQ(command_line_option(L"Calvora /serverid:one /serverid:two", L"/serverid:"), L"one");
  EXPECT_EQ(command_line_option(L"x /serverid:\"abc def\" y", L"/serverid:"), L"abc def");
  // A quoted value without its closing quote runs to the end of the command line.
  EXPECT_EQ(command_line_option(L"x /serverid:\"abc def", L"/serverid:"), L"abc def");
  EXPECT_EQ(command_line_option(L"x /serverid:", L"/serverid:"), L"");
  // The option is searched as plain text, not per argument: /bin: is found inside /a:/bin:z, ahead
  // of the separate /bin:y.
  EXPECT_EQ(command_line_option(L"x /a:/bin:z /bin:y", L"/bin:"), L"z");
  // The ending \64\bin is recognised in any letter case. Its two components are removed and
  // /4009/bin is joined on, with the rest keeping its spelling.
  EXPECT_EQ(platform_folder_for(L"C:\\w\\halvex\\64\\BIN", L""), L"C:\\w\\halvex/4009/bin");
  EXPECT_EQ(platform_folder_for(L"C:\\w\\HALVEX\\64\\bin", L"D:\\p"), L"D:\\p");
  // The second argument replaces the folder just when the first has the expected ending. /opt/bin
  // does not, so it is returned although D:\p was given.
  EXPECT_EQ(platform_folder_for(L"/opt/bin", L"D:\\p"), L"/opt/bin");
}

TEST(RunInfo, WrittenWithBomAndCrlfAndReadBack) {
  temp_dir t;
  run_info r;
  r.computer_name = L"h1";
  // A file without a port line reads as 30951, so a port of 0 that comes back as 0 shows that the
  // line was both written and read.
  r.port = 0;
  r.trans_time_moments = {1.0, 0.25};
  // The second name holds a colon, the same character that ends a length prefix, to show that
  // items are split by length and not by searching.
  r.trans_fld_names = {L"a", L"b:c"};
  r.start_fld_name = L"two\nlines\\and more";
  r.id = platform::NewGuid();
  ASSERT_TRUE(write_run_info(t.w(), r));
  const std::string bytes = read_all(t.path / "RunInfo.dat");
  // Three bytes of byte order mark and 14 of the first key. The literal is in two pieces because
  // the a of "absolute" would otherwise be read as another hex digit after \xBF.
  ASSERT_EQ(bytes.substr(0, 3 + 14), "\xEF\xBB\xBF" "absolute path:");
  EXPECT_NE(bytes.find("\r\ninit:0\r\nrun_capture:1\r\n"), std::string::npos);
  // List items follow one another as length, colon, text: "1." has 2 characters and "0.25" has 4,
  // which gives 2:1.4:0.25.
  EXPECT_NE(bytes.find("TransTimeMoments:2:1.4:0.25\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("TransFldNames:1:a3:b:c\r\n"), std::string::npos);
  // A line break would end the value early, so this value is put in quotes, with the break and the
  // backslash escaped.
  EXPECT_NE(bytes.find("StartFldName:\"two\\nlines\\\\and more\"\r\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(t.path / "RunInfo.dat.tmp"));
  run_info back;
  ASSERT_TRUE(read_run_info(t.w(), back));
  // The test leaves absolute_path unset in the record: the writer takes it from its folder
  // argument.
  EXPECT_EQ(back.absolute_path, t.w());
  EXPECT_EQ(back.start_fld_name, r.start_fld_name);
  EXPECT_EQ(back.trans_time_moments, r.trans_time_moments);
  EXPECT_EQ(back.trans_fld_names, r.trans_fld_names);
  EXPECT_EQ(back.id, r.id);
  EXPECT_EQ(back.port, 0);
  EXPECT_EQ(back.computer_name, L"h1");
}

// Every text value of the carried keys reads back as it was written; a value one line holds as
// it is (Windows paths with their backslashes, shares) is written unchanged, and a file written
// so before reads the same.
TEST(RunInfo, TextValuesRoundTripExactly) {
  // Quoting depends on two things: a line break anywhere, or a quote as the first character.
  // Backslashes and later quotes need none, so \n typed as two characters stays two characters.
  struct row {
    std::wstring value;
    bool plain;  // written unchanged
  } rows[] = {
      {L"D:\\results\\base.fld", true},
      {L"D:\\new\\run\\x", true},
      {L"\\\\srv\\share\\p", true},
      {L"ends with \\", true},
      {L"a \\\" b", true},
      {L"\\\\", true},
      {L"\\n", true},
      {L"", true},
      {L"x\"", true},
      {L"C:\\r\u00e9sum\u00e9\\\U0001D518.fld", true},
      {L"two\nlines", false},
      {L"cr\rhere", false},
      {L"D:\\new\r\n", false},
      {L"\"quoted\"", false},
      {L"\"", false},
      {L"\"\\", false},
  };
  temp_dir t;
  int n = 0;
  for (const auto& r : rows) {
    const std::string shown = platform::ToUtf8(r.value);
    run_info w;
    w.start_fld_name = w.new_calc_start_cpt_name = w.base_fld_file = w.computer_name = r.value;
    // The value stands on both sides of a plain name, so a wrongly counted length would shift the
    // items after it and show in the comparison.
    w.trans_fld_names = {r.value, L"b", r.value};
    // The folder holds the value too: the absolute path is a text value of its own.
    const std::wstring folder = t.w() + L"/p" + std::to_wstring(++n) + L"-" + r.value + L"-x";
    fs::create_directories(platform::PathFromWide(folder));
    ASSERT_TRUE(write_run_info(folder, w)) << shown;
    const std::string bytes = read_all(platform::PathFromWide(folder) / "RunInfo.dat");
    // The search is for the raw value between key and line end. For a quoted row it has to fail,
    // which proves that another form was written.
    EXPECT_EQ(bytes.find("BaseFLDFile:" + shown + "\r\n") != std::string::npos, r.plain) << shown;
    run_info back;
    ASSERT_TRUE(read_run_info(folder, back)) << shown;
    EXPECT_EQ(back.absolute_path, folder) << shown;
    for (const auto* v : {&back.start_fld_name, &back.new_calc_start_cpt_name, &back.base_fld_file, &back.computer_name})
      EXPECT_EQ(*v, r.value) << shown;
    EXPECT_EQ(back.trans_fld_names, w.trans_fld_names) << shown;
    // Rewritten from what was read: the same bytes.
    ASSERT_TRUE(write_run_info(folder, back)) << shown;
    EXPECT_EQ(read_all(platform::PathFromWide(folder) / "RunInfo.dat"), bytes) << shown;
  }
  // A file written by the product: its values are the rest of the line, backslashes and all.
  run_info stored;
  // The lengths here are 11 for D:\rn\a.fld and 2 for a backslash and an n. The computer name
  // opens with a quote that is never closed, so it is taken literally, quote included.
  ASSERT_TRUE(parse_run_info("BaseFLDFile:D:\\results\\base.fld\r\nStartFldName:D:\\new\\r1\r\n"
                             "TransFldNames:11:D:\\rn\\a.fld2:\\n\r\nComputerName:\"half\r\n",
                             stored));
  EXPECT_EQ(stored.base_fld_file, L"D:\\results\\base.fld");
  EXPECT_EQ(stored.start_fld_name, L"D:\\new\\r1");
  EXPECT_EQ(stored.trans_fld_names, (std::vector<std::wstring>{L"D:\\rn\\a.fld", L"\\n"}));
  EXPECT_EQ(stored.computer_name, L"\"half");
}

TEST(RunInfo, ReadingRules) {
  // Expected values also cover defaults: rows without a usable port line expect 30951. "port
  // :31000" is one of them, since the space makes it a different key, while a space after the
  // colon is skipped. Too large a port stops at 2147483647. A list length beyond the end takes
  // what is left, and one that would cut a surrogate pair takes the whole character.
  struct row {
    const char* text;
    int port;
    std::vector<double> moments;
    std::vector<std::wstring> names;
  } rows[] = {
      {"port:abc\n", 0, {}, {}},
      {"port: 31000\r\n", 31000, {}, {}},
      {"port :31000\n", 30951, {}, {}},
      {"port:99999999999\n", 2147483647, {}, {}},
      {"TransTimeMoments:3:0.52:1.\n", 30951, {0.5, 1.0}, {}},
      {"TransFldNames:1:a3:b:c\n", 30951, {}, {L"a", L"b:c"}},
      {"TransFldNames:9:ab\n", 30951, {}, {L"ab"}},
      {"TransFldNames:2:\xF0\x9F\x98\x80" "1:a\n", 30951, {}, {L"\U0001F600", L"a"}},
      {"TransFldNames:1:\xF0\x9F\x98\x80" "1:a\n", 30951, {}, {L"\U0001F600", L"a"}},
      {"ComputerName:x\nComputerName:y\nport:1", 1, {}, {}},
      {"\xFF\xFEp\0o\0r\0t\0:\0" "7\0", 7, {}, {}},
  };
  for (const auto& r : rows) {
    run_info info;
    const std::string bytes(r.text, std::strlen(r.text) + (r.text[0] == '\xFF' ? 14 : 0));
    ASSERT_TRUE(parse_run_info(bytes, info)) << r.text;
    EXPECT_EQ(info.port, r.port) << r.text;
    EXPECT_EQ(info.trans_time_moments, r.moments) << r.text;
    EXPECT_EQ(info.trans_fld_names, r.names) << r.text;
  }
  run_info twice;
  // With a repeated key the first value stays and later ones are ignored.
  ASSERT_TRUE(parse_run_info("ComputerName:x\nComputerName:y\n", twice));
  EXPECT_EQ(twice.computer_name, L"x");
  run_info none;
  // Reading fails when no line has a colon. An unknown key alone is not a failure, as the "port
  // :31000" row shows.
  EXPECT_FALSE(parse_run_info("no colon here\nnor here", none));
  // A whole number keeps its decimal point, which is why 1.0 has length 2 in a list.
  EXPECT_EQ(gcvt12(1.0), "1.");
  EXPECT_EQ(gcvt12(0.25), "0.25");
}

TEST(RunInfo, WhatIsWrittenReadsBackWholeNumbersAndWideCharactersIncluded) {
  // A list counts UTF-16 units, so a character above U+FFFF counts two.
  const struct {
    // Process ids above 2147483647 are included because they need the full unsigned range, where a
    // signed reading would lose them.
    std::uint32_t pid;
    std::vector<std::wstring> names;
  } records[] = {
      {4294967295u, {L"\U0001F600", L"a"}},
      {2147483648u, {L"x\U00010348y", L"\U0001F600\U0001F600", L""}},
      {0u, {L"\u00e4\u20ac"}},
  };
  for (const auto& rec : records) {
    run_info r;
    r.solver_process_id = rec.pid;
    r.trans_fld_names = rec.names;
    run_info back;
    // The formatted text goes straight to the parser, so this round trip needs no folder on disk.
    ASSERT_TRUE(parse_run_info(format_run_info(L"/runs/p1", r), back));
    EXPECT_EQ(back.solver_process_id, rec.pid);
    EXPECT_EQ(back.trans_fld_names, rec.names);
  }
  // Negative numbers wrap to unsigned, so -1 gives 4294967295. Numbers out of range are clamped
  // first: -99999999999 becomes -2147483648, which as unsigned is 2147483648. Text that is no
  // number gives 0.
  const struct {
    const char* value;
    std::uint32_t pid;
  } values[] = {{"4242", 4242u},
                {"-1", 4294967295u},
                {"4294967295", 4294967295u},
                {"99999999999", 4294967295u},
                {"-99999999999", 2147483648u},
                {"abc", 0u}};
  for (const auto& v : values) {
    run_info info;
    ASSERT_TRUE(parse_run_info(std::string("SolverProcessId:") + v.value + "\n", info));
    EXPECT_EQ(info.solver_process_id, v.pid) << v.value;
  }
}

TEST(RunInfo, AFailedWriteReportsFalseAndKeepsTheOldFile) {
  temp_dir t;
  run_info r;
  r.port = 1234;
  ASSERT_TRUE(write_run_info(t.w(), r));
  const std::string before = read_all(t.path / "RunInfo.dat");
  fs::create_directory(t.path / "RunInfo.dat.tmp");  // the temporary file cannot be made
  // The new port differs from the stored 1234, so any part of the failed record reaching the file
  // would change its bytes.
  r.port = 99;
  EXPECT_FALSE(write_run_info(t.w(), r));
  EXPECT_EQ(read_all(t.path / "RunInfo.dat"), before);
  // A full disk: the write fails, the old file stays whole.
  if (fs::exists("/dev/full")) {
    fs::remove(t.path / "RunInfo.dat.tmp");
    // /dev/full can be opened but answers writes with "no space left", which gives a full disk
    // without filling one.
    fs::create_symlink("/dev/full", t.path / "RunInfo.dat.tmp");
    EXPECT_FALSE(write_run_info(t.w(), r));
    EXPECT_EQ(read_all(t.path / "RunInfo.dat"), before);
  }
}

// Retiring renames RunInfo.dat to RunInfo.bak, never over an earlier backup: then it fails and
// RunInfo.dat stays.
TEST(RunInfo, RetiringNeverReplacesAnEarlierBackup) {
  temp_dir t;
  ASSERT_TRUE(write_run_info(t.w(), run_info{}));
  const std::string written = read_all(t.path / "RunInfo.dat");
  // The unnamed stream is closed at the end of this statement, so the backup is on disk before
  // retiring is tried.
  std::ofstream(t.path / "RunInfo.bak") << "old";
  EXPECT_FALSE(retire_run_info(t.w()));
  EXPECT_EQ(read_all(t.path / "RunInfo.dat"), written);
  EXPECT_EQ(read_all(t.path / "RunInfo.bak"), "old");
  fs::remove(t.path / "RunInfo.bak");
  EXPECT_TRUE(retire_run_info(t.w()));
  EXPECT_FALSE(fs::exists(t.path / "RunInfo.dat"));
  EXPECT_EQ(read_all(t.path / "RunInfo.bak"), written);
  EXPECT_FALSE(retire_run_info(t.w()));  // nothing left to retire
}

std::string pstr(const std::wstring& s) {
  std::string out;
  put_pipe_string(out, s);
  return out;
}

TEST(Layouts, PipeStringsAndTheirTruncations) {
  // The count covers the terminating zero: C:\p has 4 characters, so 5 is stored in four bytes,
  // low byte first, followed by 5 two-byte units, 14 bytes in total.
  EXPECT_EQ(pstr(L"C:\\p"), std::string("\x05\0\0\0C\0:\0\\\0p\0\0\0", 14));
  std::size_t pos = 0;
  std::string s = pstr(L"ab");
  EXPECT_EQ(get_pipe_string(s, pos), L"ab");
  EXPECT_EQ(pos, s.size());
  // "ab" takes 4 + 3 * 2 = 10 bytes, so cuts from 0 to 9 end inside the count, inside a character
  // or before the terminator, and each has to be refused.
  for (std::size_t cut = 0; cut < s.size(); ++cut) {
    pos = 0;
    EXPECT_FALSE(get_pipe_string(s.substr(0, cut), pos)) << cut;
  }
  // The count claims 2147483647 characters with no bytes behind it; it has to be checked against
  // the remaining input before it is used as a size.
  std::string huge("\xFF\xFF\xFF\x7F", 4);
  pos = 0;
  EXPECT_FALSE(get_pipe_string(huge, pos));
  std::string list("\xFF\xFF\xFF\xFF", 4);
  pos = 0;
  EXPECT_FALSE(get_pipe_string_list(list, pos));  // a count larger than the bytes can hold
}

TEST(Commands, TruncatedAndAbsentArguments) {
  // No queue of these names exists, and none is made by the queries.
  std::string name = pstr(L"unit-q");
  // Queries about an unknown queue answer with a zero of four bytes, not with silence.
  EXPECT_EQ(dispatch_command(9, name), std::string(4, '\0'));
  EXPECT_EQ(dispatch_command(6, name), std::string(4, '\0'));
  EXPECT_EQ(dispatch_command(1, ""), std::string(4, '\0'));
  // A false result means that there is no reply at all. Command 7 needs the name and then the 16
  // bytes of a GUID; 15 are too few.
  EXPECT_FALSE(dispatch_command(7, name + std::string(15, '\0')));  // ends inside the GUID
  EXPECT_EQ(dispatch_command(7, name + std::string(16, '\0')), std::string(4, '\0'));
  EXPECT_FALSE(dispatch_command(7, std::string("\x40\0\0\0", 4)));  // no name, under 20 bytes
  // The count claims 64 characters that are not there, so no name is read, but 4 + 16 = 20 bytes
  // are enough for a reply of zero.
  EXPECT_EQ(dispatch_command(7, std::string("\x40\0\0\0", 4) + std::string(16, '\0')), std::string(4, '\0'));
  EXPECT_FALSE(dispatch_command(8, name + "\x01"));                  // count cut short: nothing
  // Neither the queries nor the cut-short command 8 may leave a queue behind.
  EXPECT_EQ(queue_registry::instance().find_queue(L"unit-q"), nullptr);
  EXPECT_FALSE(dispatch_command(42, name));
  EXPECT_EQ(dispatch_command(9, std::string("\x09\0\0\0ab", 6)), std::string(4, '\0'));  // n past the end
  // Command 8 makes the queue and sets its maximum; 9 reads it back.
  EXPECT_FALSE(dispatch_command(8, name + std::string("\x00\x00\x00\x00", 4)));
  EXPECT_EQ(dispatch_command(9, name), std::string(4, '\0'));
  // A maximum of 0 reads the same as a missing queue; 3 tells the two apart.
  EXPECT_FALSE(dispatch_command(8, name + std::string("\x03\x00\x00\x00", 4)));
  EXPECT_EQ(dispatch_command(9, name), std::string("\x03\0\0\0", 4));
  ASSERT_NE(queue_registry::instance().find_queue(L"unit-q"), nullptr);
  // Queue names are matched with letter case, unlike project folders.
  EXPECT_EQ(queue_registry::instance().find_queue(L"UNIT-Q"), nullptr);
}

TEST(Queue, AddRemoveAndWholeComponentMatching) {
  temp_dir t;
  std::vector<std::wstring> folders;
  // p10 and P1x begin with p1 in one letter case or the other, so removing p1 by characters
  // instead of whole components would take them too.
  for (const char* n : {"p1", "p10", "P1x", "other"}) {
    fs::create_directory(t.path / n);
    run_info r;
    ASSERT_TRUE(write_run_info((t.path / n).wstring(), r));
    folders.push_back((t.path / n).wstring());
  }
  auto q = calculation_queue_impl::create(L"unit-remove");
  ASSERT_TRUE(q);
  q->set_max_simultaneous(0);  // nothing starts
  for (auto& f : folders) EXPECT_TRUE(q->add_project(f));
  // The path is rebuilt through UTF-8, so it is an equal text in another string. Adding it again
  // succeeds without a second entry, hence the 4 below.
  EXPECT_TRUE(q->add_project(platform::FromUtf8(platform::ToUtf8(folders[3]))));  // already waiting
  EXPECT_FALSE(q->add_project((t.path / "missing").wstring()));
  EXPECT_EQ(q->waiting_projects().size(), 4u);
  q->remove_projects(L"p1");
  EXPECT_EQ(q->waiting_projects(), (std::vector<std::wstring>{folders[1], folders[2], folders[3]}));
  // An empty name matches no project; it does not clear the queue.
  q->remove_projects(L"");
  EXPECT_EQ(q->waiting_projects().size(), 3u);
  q->close();
}

std::wstring project_folder(const temp_dir& t, const std::wstring& name) {
  const std::wstring folder = t.w() + L"/" + name;
  fs::create_directories(platform::PathFromWide(folder));
  // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
  // function that returns one.
  EXPECT_TRUE(write_run_info(folder, run_info{}));
  return folder;
}

// Adding and removing fold letter case alike, beyond ASCII too.
TEST(Queue, AddingAndRemovingFoldCaseAlike) {
  temp_dir t;
  // Both folders are made, so on a file system that tells case apart the second add cannot be
  // turned down for a missing folder; what is tested is the comparison of names.
  const std::wstring lower = project_folder(t, L"\u00e9t\u00e9"), upper = project_folder(t, L"\u00c9T\u00c9");
  auto q = calculation_queue_impl::create(L"unit-fold");
  ASSERT_TRUE(q);
  q->set_max_simultaneous(0);
  EXPECT_TRUE(q->add_project(lower));
  EXPECT_TRUE(q->add_project(upper));  // the same folder, other case
  EXPECT_EQ(q->waiting_projects(), std::vector<std::wstring>{lower});
  q->remove_projects(L"\u00c9T\u00c9");
  EXPECT_TRUE(q->waiting_projects().empty());
  q->close();
}

// An event waits for a listener that does not read; the queue answers meanwhile, and the events
// arrive whole and in order once the listener reads again.
TEST(Queue, AListenerThatStopsReadingDoesNotHoldTheQueue) {
  temp_dir t;
  const std::wstring folder = project_folder(t, L"p");
  auto group = std::make_shared<transport_group>();
  group->set_handler([](std::uint32_t, const std::string&) { return std::optional<std::string>(std::string(4, '\0')); });
  // The process id in the name keeps test programs running at the same time from sharing a socket.
  pipe_server server("unit-events-" + std::to_string(::getpid()), group);
  ASSERT_TRUE(server.start()) << server.error();
  set_events_channel(group);
  // Declared after the server and the group, so it is destroyed before them and the process-wide
  // channel is cleared even when an ASSERT leaves the test early.
  struct unset {
    ~unset() { set_events_channel(nullptr); }
  } unset_after;
  pipe_client listener;
  ASSERT_TRUE(listener.connect(server.path()));
  // Waiting for the reply puts the registration before the first event; one sent earlier would not
  // reach this listener.
  ASSERT_EQ(listener.call(0, ""), std::string(4, '\0'));  // registered
  auto q = calculation_queue_impl::create(L"unit-events");
  ASSERT_TRUE(q);
  q->set_max_simultaneous(0);
  // An event larger than the socket holds: its sender waits until the listener reads.
  const std::wstring big(400000, L'x');
  std::thread filler([&] { send_project_event(big, 0); });
  pollfd p{listener.fd(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, -1), 1);  // the filler is writing, and holds the listener's socket
  // The add runs on another thread because its own event has to wait behind the large one.
  auto added = std::async(std::launch::async, [&] { return q->add_project(folder); });
  std::vector<std::wstring> waiting;
  // The project has to show up while its event is still held back. If the queue kept its lock
  // during sending, this call would block and the loop would not end.
  while (waiting.empty()) {
    waiting = q->waiting_projects();
    std::this_thread::yield();
  }
  EXPECT_EQ(waiting, std::vector<std::wstring>{folder});
  // Only now the listener reads: nothing was given up on it meanwhile.
  auto first = listener.next_event(std::chrono::seconds(60));
  ASSERT_TRUE(first);
  std::string expect;
  put_pipe_string(expect, big);
  put_int32(expect, 0);
  // Compared inside EXPECT_TRUE so that a failure does not print some 800000 bytes.
  EXPECT_TRUE(first->bytes == expect);
  auto second = listener.next_event(std::chrono::seconds(60));
  ASSERT_TRUE(second);
  expect.clear();
  put_pipe_string(expect, folder);
  put_int32(expect, 0);
  EXPECT_EQ(second->bytes, expect);
  EXPECT_TRUE(added.get());
  filler.join();
  q->close();
  server.stop();
}

// The read sequence's header check and what it makes of a file-part reply, as a table.
TEST(Messenger, ReplyHeadersAreCheckedAndBounded) {
  GUID own{};
  own.Data1 = 0x0BADF00D;
  const GUID other = platform::NewGuid();
  // body is the number of bytes to read next, and nullopt means the reply is refused. With a raw
  // consumer just the 4-byte result of a file part is read, so a part of 100000004 bytes gives 4
  // and the data is left to the consumer. Read whole, the same part exceeds the bound. Sizes with
  // the top bit set are refused in both modes.
  struct {
    const char* what;
    GUID tag;
    std::int32_t id;
    std::uint32_t size;
    bool raw_consumer;
    std::optional<std::uint32_t> body;
  } cases[] = {
      {"the largest body", dispatcher_message_tag(), 36, kMaxBodySize, false, kMaxBodySize},
      {"a body of 0", dispatcher_message_tag(), 30, 0, false, 0u},
      {"the service tag", dispatcher_settings::service_client_guid(), 62, 4, true, 4u},
      {"the messenger's own tag", own, 30, 4, false, 4u},
      {"a foreign tag", other, 30, 4, false, std::nullopt},
      {"2 GiB to allocate", dispatcher_message_tag(), 36, 0x7FFFFFFF, false, std::nullopt},
      {"a negative size", dispatcher_message_tag(), 36, 0x80000000u, false, std::nullopt},
      {"a part with data, read raw", dispatcher_message_tag(), 62, 4 + 100000000, true, 4u},
      {"a part read whole is bounded", dispatcher_message_tag(), 62, 4 + 100000000, false, std::nullopt},
      {"a part shorter than its result", dispatcher_message_tag(), 62, 3, true, std::nullopt},
      {"a negative part", dispatcher_message_tag(), 62, 0x80000000u, true, std::nullopt},
  };
  for (const auto& c : cases) {
    CMessage h;
    h.set_tag(c.tag);
    h.set_id(c.id);
    h.set_size(c.size);
    EXPECT_EQ(reply_body_length(h, own, c.raw_consumer), c.body) << c.what;
  }
  // A failed part carries no data: one that announces some would have it read as a frame.
  EXPECT_EQ(classify_file_part(4 + 7, 0), file_part_reply::stream);
  EXPECT_EQ(classify_file_part(4, 0), file_part_reply::stream);
  EXPECT_EQ(classify_file_part(4, 3), file_part_reply::deliver);
  EXPECT_EQ(classify_file_part(8, 5), file_part_reply::refuse);

  ZNQCoreMessageUtils::DispatcherFileList list;
  const char lie[] = {0, 0, 0, 0, '\xFF', '\xFF', '\xFF', '\xFF', 0, 0, 0, 0};
  EXPECT_FALSE(remote_results_copier::decode_file_list(lie, sizeof lie, list));
  // A refused buffer must not leave entries in the list, which the caller passes by reference.
  EXPECT_TRUE(list.files.empty());
}

TEST(Copier, ListedNamesAreFetchedOnlyBelowTheRemoteFolder) {
  // Names are compared with the remote folder by whole components, ignoring letter case, slash
  // direction and a leading slash. Something has to follow the folder, so the folder itself is
  // refused. Dot components, doubled slashes and backslashes in the listed name are refused too,
  // and with an empty remote folder even a plain name is.
  struct {
    const wchar_t* name;
    const wchar_t* remote;
    bool fetched;
  } cases[] = {
      {L"/g/p/a.txt", L"g/p", true},
      {L"/G/P/sub/a.txt", L"g\\p", true},
      {L"g/p/a.txt", L"/g/p", true},
      {L"/g/p", L"g/p", false},
      {L"/g/p/", L"g/p", false},
      {L"/g/pq/a.txt", L"g/p", false},
      {L"/g/p/../../a.txt", L"g/p", false},
      {L"/g/p/./a.txt", L"g/p", false},
      {L"/g/p/a\\..\\..\\b.txt", L"g/p", false},
      {L"/g/p//a.txt", L"g/p", false},
      {L"/h/p/a.txt", L"g/p", false},
      {L"/g/p/a.txt", L"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(remote_results_copier::listed_name_acceptable(c.name, c.remote), c.fetched)
        << platform::ToUtf8(c.name) << " for " << platform::ToUtf8(c.remote);
}

}  // namespace
