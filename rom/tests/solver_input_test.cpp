// The solver input's steps on their own: names, time grids, the csv reader, the source checks and
// the escaping of the written files.
#include <clocale>

#include "platform/base/json_text.h"
#include "platform/files/crash_testing.h"
#include "rom/tests/rod_fixture.h"

using namespace rodtest;
using namespace kelvane;

namespace {

// Opens the log in a test folder and returns its text once the check is done.
class LogCapture {
 public:
  // The member t is built before this body runs, so its folder exists when the log opens there.
  // The log is one shared instance, so a second capture alive at the same time would redirect the
  // first; the tests keep one per case for that reason.
  LogCapture() { RomLog::instance().open(t.W(), L"Test", false); }
  // The text comes from the file on disk, so finish() must run before the read. Call this after
  // the code under test has logged everything. The result is empty when the folder holds no .log
  // file, which makes a search for an expected line fail.
  std::string Text() {
    RomLog::instance().finish();
    for (const auto& e : fs::directory_iterator(t.path))
      if (e.path().extension() == ".log") return Read(e.path());
    return {};
  }
  // Also serves as the folder for the csv and json inputs that tests write, which works because
  // Text() picks its file by extension. It is removed with everything in it when the capture goes
  // out of scope.
  TempFolder t;
};

}  // namespace

// The table pins how a name is cut down: lower case, each run of other characters becomes one
// underscore, and trailing underscores go. "Heat Sink #1" becomes heat_sink_1. The prefix is added
// when the result starts with a digit, has no usable characters left or is a reserved word, and
// the default replaces an empty name. Trimming also applies after the prefix, so "_" with source_
// gives source.
TEST(EntityNamesTest, SanitisedNamesAreValidIdentifiers) {
  struct Case {
    const wchar_t *name, *prefix, *def, *expected;
  } cases[] = {
      {L"", L"source_", L"source_unnamed", L"source_unnamed"},
      {L"1st chip", L"source_", L"source_unnamed", L"source_1st_chip"},
      {L"_", L"source_", L"source_unnamed", L"source"},
      {L"Heat Sink #1", L"htc_", L"htc_unnamed", L"heat_sink_1"},
      {L"äöü", L"probe_", L"probe_unnamed", L"probe"},
      {L"Signal", L"source_", L"source_unnamed", L"source_signal"},  // a reserved word
      {L"END", L"model_", L"model_unnamed", L"model_end"},
      // Reserved words that appear only once trailing characters are trimmed.
      {L"in ", L"source_", L"source_unnamed", L"source_in"},
      {L"Signal_", L"source_", L"source_unnamed", L"source_signal"},
      {L"end  ", L"project_", L"project_unnamed", L"project_end"},
      {L"Process #", L"probe_", L"probe_unnamed", L"probe_process"},
      {L"out__", L"htc_", L"htc_unnamed", L"htc_out"},
      {L"inner ", L"source_", L"source_unnamed", L"inner"},  // not reserved: no prefix
  };
  for (const auto& c : cases) EXPECT_EQ(sanitizeEntityName(c.name, c.prefix, c.def), c.expected) << platform::ToUtf8(c.name);
  // Names are made unique in list order. The first two both reduce to heat_sink_1, so the second
  // becomes heat_sink_1_2. The third reduces to exactly that taken name and gets a further _2, so
  // a suffixed name has to be checked against the earlier ones too.
  EXPECT_EQ(sanitizeEntityNames({L"Heat Sink 1", L"heat-sink-1", L"heat_sink_1_2"}, L"p_", L"p"),
            (std::vector<std::wstring>{L"heat_sink_1", L"heat_sink_1_2", L"heat_sink_1_2_2"}));
}

TEST(EntityNamesTest, ProcessingStopsAtTheFirstBadEntry) {
  struct Case {
    std::vector<int32_t> ids;
    // The expected return value; a refused entry makes the whole call return false, and the log
    // names the reason.
    bool ok;
    const char* line;
  } cases[] = {
      {{1, 2}, true, "processing entity id 2 name 'e2'"},
      {{0}, false, "error: entity id cannot be less than 1"},
      {{3}, false, "error: entity id 3 is out of bounds (count in model: 2)"},
      {{2, 2}, false, "error: entity id 2 name 'e2' already found in config under name 'e2'"},
  };
  for (const auto& c : cases) {
    LogCapture log;
    std::vector<named_entity_settings> entries;
    // The entries are called e1, e2 and so on while the model's names are a and b. The case {1, 2}
    // still passes, so a name that differs from the model's is no error; the id alone decides
    // which entity is meant.
    for (int32_t id : c.ids) entries.push_back({id, L"e" + std::to_wstring(id)});
    std::vector<std::wstring> names{L"a", L"b"};
    // Starts empty for each case, since ids recorded here count as used. With {2, 2} the first
    // entry takes id 2 and the second is refused as a duplicate. The callback accepts everything,
    // so a false result can come only from the id checks.
    std::set<int32_t> taken;
    EXPECT_EQ(processNamedEntities<named_entity_settings>(RomLog::instance(), entries, names, taken,
                                                          [](const named_entity_settings&, int32_t) { return true; }),
              c.ok);
    EXPECT_NE(log.Text().find(c.line), std::string::npos) << c.line;
  }
}

TEST(TimeGridTest, UniformAndListedGrids) {
  struct Case {
    const char* json;
    // Counts the time 0 at the front, which is there even when the input does not list it: [500,
    // 1000] gives three points, and the range [2, 5] with step 1 gives the six points 0 to 5.
    size_t points;
    // The reported window as zero-based grid indices, with end excluded. For the range [2, 5] it
    // is 2 to 6, the times 2, 3, 4 and 5. It begins at 1 at the earliest, so time 0 is not
    // reported, and the list [0] has the empty window 1 to 1.
    int32_t begin, end;
    double last;
    // Null marks a grid that must be accepted. The index in the two messages about listed grids
    // counts from one: in [1, 0.5] the value 0.5 is at index 2.
    const char* error;
  } cases[] = {
      {R"({"type": "uniform", "range": [0, 1], "step": 0.1})", 11, 1, 11, 0.9999999999999999, nullptr},
      {R"({"type": "uniform", "range": [0, 1000], "step": 0.1})", 10000, 1, 10000, 999.9000000001588, nullptr},
      {R"({"type": "uniform", "range": [2, 5], "step": 1})", 6, 2, 6, 5, nullptr},
      {R"({"type": "uniform", "range": [5, 5], "step": 1})", 6, 5, 6, 5, nullptr},
      {R"({"type": "variable", "timeGrid": [500, 1000]})", 3, 1, 3, 1000, nullptr},
      {R"({"type": "variable", "timeGrid": [0]})", 1, 1, 1, 0, nullptr},
      {R"({"type": "uniform", "range": [0, 1], "step": 2})", 0, 0, 0, 0, "error: time range end must be greater than time step"},
      {R"({"type": "uniform", "range": [0, 0], "step": 1})", 0, 0, 0, 0, "error: time range end must be greater than zero"},
      {R"({"type": "uniform", "range": [3, 1], "step": 1})", 0, 0, 0, 0,
       "error: time range end must be greater than time range start"},
      {R"({"type": "uniform", "range": [0, 1e6], "step": 1e-15})", 0, 0, 0, 0, "gives more than 10000000 time points"},
      {R"({"type": "variable", "timeGrid": [1, 0.5]})", 0, 0, 0, 0,
       "error: time grid must be provided in strictly ascending order, but value 5.000000e-01 was found at index 2"},
      {R"({"type": "variable", "timeGrid": [-1, 2]})", 0, 0, 0, 0,
       "error: time grid must contain only non-negative time points, but value -1.000000e+00 was found at index 1"},
      {R"({"type": "variable", "fileName": "sub/Time.csv"})", 0, 0, 0, 0,
       "error: time definition: csv file path 'sub/Time.csv' is not absolute but contains parent path 'sub'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    LogCapture log;
    WrapperDiscrete w;
    const time_settings s = platform::ParseJson<nlohmann::json>(c.json).get<time_settings>();
    // The log's folder is passed as the folder for relative files. A bare file name would be
    // looked up there, while sub/Time.csv is refused for its parent path before any reading
    // matters.
    const bool ok = buildTimeGrid(w, log.t.W(), s);
    const std::string text = log.Text();
    if (c.error) {
      EXPECT_FALSE(ok);
      EXPECT_NE(text.find(c.error), std::string::npos) << text;
      continue;
    }
    ASSERT_TRUE(ok) << text;
    EXPECT_EQ(w.solveTimeGrid.size(), c.points);
    EXPECT_EQ(w.outputBegin, c.begin);
    EXPECT_EQ(w.outputEnd, c.end);
    // Compared exactly on purpose: the expected values carry the rounding of adding the step again
    // and again. Ten additions of 0.1 give 0.9999999999999999. Ten thousand give slightly more
    // than 1000, so that point falls outside the range and the grid ends at 999.9000000001588 with
    // 10000 points instead of 10001. Computing points as index times step would change these
    // results.
    EXPECT_EQ(w.solveTimeGrid.back(), c.last);
  }
}

TEST(TimeGridTest, TimeSettingsWithTheWrongMembersAreNamed) {
  try {
    platform::ParseJson<nlohmann::json>(R"({"type": "variable", "timeGrid": [1], "fileName": "a"})")
        .get<time_settings>();
    FAIL();
  } catch (const std::runtime_error& e) {
    // The actual fields appear in alphabetical order, not in the order of the input, because the
    // json library keeps an object's members sorted by key. The trailing comma and space belong to
    // the message.
    EXPECT_STREQ(e.what(),
                 "time settings: type 'variable' expected fields: 'type', 'fileName', or 'type', 'timeGrid', "
                 "actual fields: 'fileName', 'timeGrid', 'type', ");
  }
  // The type is matched by exact case, so "Uniform" is refused although "uniform" is valid.
  EXPECT_THROW(platform::ParseJson<nlohmann::json>(R"({"type": "Uniform"})").get<time_settings>(),
               std::runtime_error);
}

TEST(CsvReaderTest, FieldsReadTheirLeadingNumberInAnyLocale) {
  // A comma-decimal locale must not change how numbers read.
  const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  struct Case {
    const char* text;
    bool ok;
    // Indexed by column first, then by row: the lines "0,1.5" and "1, 2 " give {0, 1} and {1.5,
    // 2}. A first line with one unreadable field is skipped whole, so "0,power" leaves no 0
    // behind; from the second line on such a field is an error.
    std::vector<std::vector<double>> columns;
    const char* line;
  } cases[] = {
      {"time,power\n0,1.5\n2,2.5e1\n", true, {{0, 2}, {1.5, 25}}, "info: line 1: skipped as a header row"},
      {"0,1.5\r\n1, 2 \r\n", true, {{0, 1}, {1.5, 2}}, nullptr},
      {"0,1\n1,1.5abc\n", true, {{0, 1}, {1, 1.5}}, nullptr},  // the number a field begins with
      {"0,1\n1, +2.5e1 s\n", true, {{0, 1}, {1, 25}}, nullptr},
      {"0,1\n1,abc\n", false, {}, "error: line 2: unable to convert 'abc' to double"},
      {"0,power\n1,2\n", true, {{1}, {2}}, "info: line 1: skipped as a header row"},
      {"0,1\n\n", false, {}, "error: line 2: number of values 0 is less than expected 2"},
      {"0,1\n1,2,3\n", false, {}, "error: line 2: number of values 3 is more than expected 2"},
      {"\"1,5\",2\n", true, {{1}, {2}}, nullptr},  // a comma is no decimal point in any locale
      {"", true, {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    LogCapture log;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the reader opens the file.
    std::ofstream(log.t.path / "c.csv") << c.text;
    std::vector<std::vector<double>> cols;
    EXPECT_EQ(readCsvColumns(log.t.path / "c.csv", cols), c.ok);
    // An empty file has to be accepted, but what it leaves in cols is not checked, as its expected
    // list is empty.
    if (c.ok && c.columns.size()) { EXPECT_EQ(cols, c.columns); }
    if (c.line) { EXPECT_NE(log.Text().find(c.line), std::string::npos); }
  }
  // The locale belongs to the whole process and would otherwise carry over into later tests. When
  // the German locale is not installed, setlocale returned null and changed nothing, so there is
  // nothing to undo and the cases ran in the current locale.
  if (previous) std::setlocale(LC_NUMERIC, "C");
}

namespace {

// What one check left behind, copied out because the entry, the wrapper and the log folder end
// with Check. The times and values stay empty when the source was refused.
struct SourceRun {
  bool ok = false;
  std::vector<double> times, values;
  std::string log;
};

// Runs one source description through parsing and checkSourceFunction on the given time grid. With
// no folder given, relative csv files are looked up in the log's own folder. The grid is taken by
// value so that it can be moved into the wrapper.
SourceRun Check(const std::string& source, std::vector<double> grid, const std::wstring& folder = L"") {
  LogCapture log;
  WrapperDiscrete w;
  w.solveTimeGrid = std::move(grid);
  source_settings s = platform::ParseJson<nlohmann::json>(source).get<source_settings>();
  source_function_entry entry;
  SourceRun r;
  r.ok = checkSourceFunction(w, folder.empty() ? log.t.W() : folder, s.name, s.function, entry);
  // The function list is read only after success, since back() on an empty list is undefined and a
  // refused source need not have added anything.
  if (r.ok) {
    r.times = entry.functions.back()->times;
    r.values = entry.functions.back()->values;
    EXPECT_EQ(entry.state, 1);
  }
  r.log = log.Text();
  return r;
}

}  // namespace

TEST(SourceCheckTest, FunctionsBecomeGridSamplesOrAreRefused) {
  struct Case {
    const char* source;
    std::vector<double> grid;
    bool ok;
    // A step at 1.5 on a whole-number grid takes effect at the next point, 2, which gives 0, 0, 1,
    // 1 and a warning. The piecewise source is 0 before its first time, interpolated between (15
    // at 1.5) and held at its last value afterwards. For the last pulse, 1000003 is 13 more than a
    // multiple of 30, so periods start at -17 and 13 and the next, at 43, lies past the grid; two
    // periods of four break points give eight values.
    std::vector<double> values;
    const char* line;
  } cases[] = {
      {R"({"id":1,"name":"s","type":"linear","baseLineTime":0,"baseLineValue":0,"gradient":1})", {0, 1, 2}, true, {0, 1, 2}, nullptr},
      {R"({"id":1,"name":"s","type":"step","valueInitial":0,"valueFinal":1,"time":1.5})", {0, 1, 2, 3}, true, {0, 0, 1, 1},
       "warning: source 's': step time is not aligned to time grid"},
      {R"({"id":1,"name":"s","type":"step","valueInitial":0,"valueFinal":1,"time":3.5})", {0, 1, 2, 3}, false, {},
       "error: source 's': step time not found in simulation time range"},
      {R"({"id":1,"name":"s","type":"piecewiseLinear","times":[1,2],"values":[10,20]})", {0, 0.5, 1, 1.5, 2, 2.5, 3}, true,
       {0, 0, 10, 15, 20, 20, 20}, nullptr},
      {R"({"id":1,"name":"s","type":"piecewiseLinear","times":[2,1],"values":[1,2]})", {0, 1, 2}, false, {},
       "error: source 's': time points must be provided in ascending order"},
      {R"({"id":1,"name":"s","type":"doubleExponential","baseLineTime":0,"amplitude":2,"decay":0,"rise":25})", {0, 1}, false,
       {}, "error: source 's': decay or rise time is zero"},
      {R"({"id":1,"name":"s","type":"doubleExponential","baseLineTime":0,"amplitude":2,"decay":3,"rise":0})", {0, 1}, false,
       {}, "error: source 's': decay or rise time is zero"},
      {R"({"id":1,"name":"s","type":"gaussian","amplitude":1,"mean":2,"standardDeviation":0})", {0, 1}, false, {},
       "error: source 's': standard deviation (C) is zero"},
      {R"({"id":1,"name":"s","type":"pulse","baseLineTime":0,"baseLineValue":0,"amplitude":1,"riseTime":1e-12,"highTime":1e-12,"fallTime":1e-12,"period":1e-11})",
       {0, 1000}, false, {}, "break points"},
      // A base line time so large that the first period starts far before zero: adding the period
      // there changes nothing, or the periods up to the grid's end are billions.
      {R"({"id":1,"name":"s","type":"pulse","baseLineTime":6.26e35,"baseLineValue":0,"amplitude":1,"riseTime":1,"highTime":1,"fallTime":1,"period":7})",
       {0, 10}, false, {}, "error: source 's': period 7.000000e+00 gives more than 10000000 break points"},
      {R"({"id":1,"name":"s","type":"pulse","baseLineTime":5.66e26,"baseLineValue":0,"amplitude":1,"riseTime":1,"highTime":1,"fallTime":1,"period":3.5})",
       {0, 10}, false, {}, "break points"},
      {R"({"id":1,"name":"s","type":"pulse","baseLineTime":1000003,"baseLineValue":0,"amplitude":1,"riseTime":1,"highTime":10,"fallTime":1,"period":30})",
       {0, 30}, true, {0, 1, 1, 0, 0, 1, 1, 0}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const SourceRun r = Check(c.source, c.grid);
    EXPECT_EQ(r.ok, c.ok) << r.log;
    // Values are compared only for accepted sources; for refused ones the expected list is just a
    // placeholder for the log line that matters.
    if (c.ok) { EXPECT_EQ(r.values, c.values); }
    if (c.line) { EXPECT_NE(r.log.find(c.line), std::string::npos) << r.log; }
  }
}

TEST(SourceCheckTest, PulseBreakPointsFollowThePeriods) {
  const SourceRun r = Check(
      R"({"id":1,"name":"s","type":"pulse","baseLineTime":0,"baseLineValue":0,"amplitude":1,"riseTime":1,"highTime":10,"fallTime":1,"period":30})",
      {0, 30});
  ASSERT_TRUE(r.ok);
  // A pulse is stored as break points, not as samples on the grid. Each period gives four: start,
  // end of rise at 1, end of high time at 11 and end of fall at 12. The second period starts
  // exactly at the grid's end, 30, and is still written whole, so the times run on to 42.
  EXPECT_EQ(r.times, (std::vector<double>{0, 1, 11, 12, 30, 31, 41, 42}));
  EXPECT_EQ(r.values, (std::vector<double>{0, 1, 1, 0, 0, 1, 1, 0}));
}

TEST(SourceCheckTest, CsvSourcesReadBareAndAbsolutePaths) {
  TempFolder t;
  std::ofstream(t.path / "p.csv") << "time,power\n0,1\n5,3\n";
  const std::string absolute = (t.path / "p.csv").string();
  struct Case {
    std::string file;
    bool ok;
    const char* line;
  } cases[] = {
      {"p.csv", true, nullptr},
      {absolute, true, nullptr},
      {"data/p.csv", false, "is not absolute but contains parent path 'data'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The csv folder t is passed explicitly and differs from the log folder made inside Check, so
    // the bare name resolves only if that argument is used. The grid points 0 and 5 are the file's
    // own times, so the values come back as 1 and 3 without interpolation.
    const SourceRun r = Check(R"({"id":1,"name":"s","type":"CSV","fileName":")" + c.file + "\"}", {0, 5}, t.W());
    EXPECT_EQ(r.ok, c.ok) << r.log;
    if (c.ok) { EXPECT_EQ(r.values, (std::vector<double>{1, 3})); }
    if (c.line) { EXPECT_NE(r.log.find(c.line), std::string::npos) << r.log; }
  }
}

// Both formats wrap a name in quotes and double the quotes inside. Only csv puts an apostrophe
// before a leading = or -, so that a spreadsheet reads text and not a formula. A line break may
// stay inside a quoted csv field, but it would end a MATLAB string, so there it becomes a space.
TEST(WrittenFilesTest, NamesAreEscapedForEachFormat) {
  struct Case {
    const wchar_t* name;
    const char* csv;
    const char* matlab;
  } cases[] = {
      {L"plain", "\"plain\"", "\"plain\""},
      {L"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
      {L"=HYPERLINK(1)", "\"'=HYPERLINK(1)\"", "\"=HYPERLINK(1)\""},
      {L"-1+2", "\"'-1+2\"", "\"-1+2\""},
      {L"Kühler", "\"K\xc3\xbchler\"", "\"K\xc3\xbchler\""},
      {L"a\nb", "\"a\nb\"", "\"a b\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(csvName(c.name), c.csv);
    EXPECT_EQ(matlabString(c.name), c.matlab);
  }
}

TEST(WrittenFilesTest, ParameterScriptClosesEmptyListsAndQuotesNames) {
  TempFolder t;
  WrapperDiscrete w;
  w.initialTemperature = 293.15;
  // With no HTCs or sources set, the lists must still be written and closed as "[ ]", or the
  // script would not parse.
  EXPECT_TRUE(w.writeParameterScript(t.W(), L"Kelvane"));
  std::string text = Read(t.path / "rom_parameters.m");
  EXPECT_NE(text.find(" in.h = [ ];\n in.Tamb = [ ];\n"), std::string::npos) << text;
  EXPECT_NE(text.find("in.Tinitial = 2.93150e+02;"), std::string::npos);
  // The closing comment is 13 characters long and must be the very last text, with no line break
  // after it.
  EXPECT_EQ(text.substr(text.size() - 13), "% end of file");
  // This name would close its string early if its quote were written as it stands. The HTC vectors
  // filled below run in parallel, one element for each name.
  w.htcNames = {L"a\"); delete(\"x"};
  w.htcValues = {42};
  w.htcAmbients = {300};
  w.htcRanges = {{1, 2}};
  w.sourceNames = {L"s\nsystem('x')"};
  w.sourceValues = {3};
  EXPECT_TRUE(w.writeParameterScript(t.W(), L"Kelvane"));
  text = Read(t.path / "rom_parameters.m");
  // Here the name follows a % sign and keeps its single quote, as the rest of the line is a
  // comment. In the string literal checked next, the same quote is doubled.
  EXPECT_NE(text.find(" in.h = [ 1, 4.20000e+01 ];     % a\"); delete(\"x\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" in.h_name = [ \"a\"\"); delete(\"\"x\" ]; % htc range 1.00000e+00 2.00000e+00\n"), std::string::npos);
  EXPECT_NE(text.find(" in.source{1}.name = \"s system('x')\";\n"), std::string::npos);
  // Covers every place where the source name is written, comments included: a line break copied
  // from a name would start a new line of the script with the rest of the name.
  EXPECT_EQ(text.find("\nsystem("), std::string::npos);
}

TEST(WrittenFilesTest, TemplateReadsBackAsSolverInput) {
  TempFolder t;
  WrapperDiscrete w;
  w.initialTemperature = 293.15;
  w.htcNames = {L"H1", L"H2"};
  w.htcValues = {10, 20};
  w.htcAmbients = {300, 310};
  w.sourceNames = {L"Ünï"};
  w.sourceValues = {5};
  w.probeNames = {L"P1", L"P2"};
  w.maxTempProbeNames = {L"M1"};
  ASSERT_TRUE(w.writeInputTemplate(t.W()));
  const auto doc = platform::ParseJson<nlohmann::json>(Read(t.path / "config.json"));
  EXPECT_EQ(doc["T_initial"], 293.15);
  // Probe ids count from one, and the maximum probes continue after the ordinary ones. With P1 and
  // P2 as 1 and 2, M1 gets id 3 and the type "max".
  EXPECT_EQ(doc["probes"][2]["id"], 3);
  EXPECT_EQ(doc["probes"][2]["type"], "max");
  // The template is read through the same settings types that solver input uses, so a member
  // written under a wrong name or in a wrong form fails here.
  const auto sources = doc["sources"].get<std::vector<source_settings>>();
  EXPECT_EQ(sources[0].name, L"Ünï");
  const auto htcs = doc["htcs"].get<std::vector<htc_settings>>();
  EXPECT_EQ(htcs[1].value.back().second, 20);
  EXPECT_EQ(doc["_comment_source_examples"].size(), 11u);
}

TEST(WrittenFilesTest, TransientFilesReportTheWindowOnly) {
  TempFolder t;
  WrapperDiscrete w;
  w.solveTimeGrid = {0, 1, 2, 3, 4};
  // The window covers grid indices 3 and 4. The result series have no entry for time 0, so grid
  // index i is found at series index i - 1: time 3 reads the third probe value, 3, and the third
  // surface value, 7.
  w.outputBegin = 3;
  w.outputEnd = 5;
  w.htcNames = {L"=H"};
  w.sourceNames = {L"S"};
  w.probeNames = {L"P"};
  w.configuredProbeIds = {0};
  w.probeSlots[0] = {avg, 0};
  // Probes, surfaces and rates are indexed by entity and then by step, but sources by step and
  // then by source. Swapping the two orders would still compile, as the types are the same.
  const std::vector<std::vector<double>> probes{{1, 2, 3, 4}}, surfaces{{5, 6, 7, 8}}, rates{{9, 10, 11, 12}},
      sources{{13}, {14}, {15}, {16}};
  ASSERT_TRUE(writeTransientCsv(w, t.W(), probes, surfaces, rates, sources));
  EXPECT_EQ(Read(t.path / "Temperatures.csv"),
            "Time,\"P\",\"'=H\"\n3.000000e+00,3.000000e+00,7.000000e+00\n4.000000e+00,4.000000e+00,8.000000e+00");
  ASSERT_TRUE(writeTransientJson(w, t.W(), probes, surfaces, rates, sources));
  const auto doc = platform::ParseJson<nlohmann::json>(Read(t.path / "Sources.json"));
  EXPECT_EQ(doc["time"], platform::ParseJson<nlohmann::json>("[3.0, 4.0]"));
  // The source series keeps one entry for each solved step, with zeros before the window, while
  // "time" lists only the window's two points.
  EXPECT_EQ(doc["sources"][0]["value"], platform::ParseJson<nlohmann::json>("[0.0, 0.0, 15.0, 16.0]"));
  // The folder "missing" was not created; the writer has to report failure and not success without
  // files.
  EXPECT_FALSE(writeTransientJson(w, t.W("missing"), probes, surfaces, rates, sources));
}

// Results of a long transient solve rewritten by a process killed half-way through writing a
// file or before its rename: the earlier results stay whole; the next write removes what the
// killed one left and succeeds.
TEST(WrittenFilesTest, AKilledWriteLeavesTheEarlierResults) {
  TempFolder t;
  WrapperDiscrete w;
  const std::size_t steps = 5000;
  // The loop includes i = steps, so the grid has 5001 points: time 0 and the 5000 solved steps.
  // That matches the length of each series and the exclusive window end of steps + 1.
  for (std::size_t i = 0; i <= steps; ++i) w.solveTimeGrid.push_back(0.1 * static_cast<double>(i));
  w.outputBegin = 1;
  w.outputEnd = static_cast<int32_t>(steps) + 1;
  w.htcNames = {L"Fins", L"Base"};
  w.sourceNames = {L"Chip"};
  w.probeNames = {L"Junction", L"Case"};
  w.configuredProbeIds = {0, 1};
  w.probeSlots[0] = {avg, 0};
  w.probeSlots[1] = {avg, 1};
  auto series = [&](std::size_t count, double level) {
    return std::vector<std::vector<double>>(count, std::vector<double>(steps, level));
  };
  const std::vector<std::vector<double>> sources(steps, std::vector<double>{5.0});
  ASSERT_TRUE(writeTransientCsv(w, t.W(), series(2, 300), series(2, 310), series(2, 1), sources));
  const fs::path file = t.path / "Temperatures.csv";
  const std::string earlier = Read(file);
  ASSERT_GT(earlier.size(), 100000u);
  for (const char* point : {"rom_output_mid_write", "rom_output_before_rename"}) {
    SCOPED_TRACE(point);
    // The write runs in a child process that ends at the named point, so the test itself survives
    // to inspect the folder. Its levels differ from the first write's (400 against 300), so that
    // even partly replaced results would show in the comparison.
    const int status = platform::files::RunInChildStoppedAt(
        point, [&] { writeTransientCsv(w, t.W(), series(2, 400), series(2, 410), series(2, 2), sources); });
    ASSERT_TRUE(platform::files::StoppedAtCrashPoint(status)) << status;
    EXPECT_EQ(Read(file), earlier);
    // Still one at the second point: that run first removed the temporary file left by the run
    // before it and then left its own.
    EXPECT_EQ(platform::files::TemporariesOf(file).size(), 1u);
  }
  ASSERT_TRUE(writeTransientCsv(w, t.W(), series(2, 400), series(2, 410), series(2, 2), sources));
  // The row for time 0.5 holds the two probes at 400 followed by the surfaces at 410, which shows
  // that the new results replaced the old ones.
  EXPECT_NE(Read(file).find("\n5.000000e-01,4.000000e+02,4.000000e+02,4.100000e+02"), std::string::npos);
  EXPECT_TRUE(platform::files::TemporariesOf(file).empty());
  // Counts everything in the folder: the three finished csv files and nothing else, so a leftover
  // beside any of them would be noticed, not just one beside Temperatures.csv.
  EXPECT_EQ(std::distance(fs::directory_iterator(t.path), fs::directory_iterator()), 3);
}

TEST(SolverInputTest, AnIdReadsAsTheJsonIntegerConversionDoes) {
  // A fraction is truncated toward zero and a Boolean reads 1 or 0.
  const struct {
    const char* id;
    int32_t read;
  } cases[] = {{"2.9", 2}, {"true", 1}, {"false", 0}, {"-0.5", 0}, {"7", 7}, {"1e0", 1}, {"-2147483648", INT32_MIN}};
  for (const auto& c : cases) {
    const auto j = platform::ParseJson<nlohmann::json>(std::string(R"({"name": "p", "id": )") + c.id + "}");
    EXPECT_EQ(j.get<named_entity_settings>().id, c.read) << c.id;
  }
  // Beyond the 32-bit range the value is refused (its conversion would be undefined), and a
  // text is the library's type error.
  for (const char* id : {"1e10", "-1e10", "3000000000", "-2147483649", "1e300"})
    EXPECT_THROW(platform::ParseJson<nlohmann::json>(std::string(R"({"name": "p", "id": )") + id + "}")
                     .get<named_entity_settings>(),
                 nlohmann::json::type_error)
        << id;
  try {
    platform::ParseJson<nlohmann::json>(R"({"name": "p", "id": "1"})").get<named_entity_settings>();
    // Reached only if no exception was thrown; without it a text id that was accepted would pass
    // the test unnoticed.
    ADD_FAILURE() << "a text id was read";
  } catch (const nlohmann::json::type_error& e) {
    EXPECT_NE(std::string(e.what()).find("type must be number, but is string"), std::string::npos) << e.what();
  }
}

TEST(SolverInputTest, IdsAreReadWithinRange) {
  // One number stands in turn for a probe's, a source's, an HTC's and a PID source's probe id;
  // the others are 1.
  const auto input = [](char place, const std::string& number) {
    std::string text = R"({"T_initial": 300, "time": {"type": "uniform", "range": [0, 10], "step": 1},
      "probes": [{"id": @0, "name": "p1"}],
      "sources": [{"id": @1, "name": "s1", "type": "PID", "targetValue": 320, "kp": 1, "ki": 0, "kd": 0,
                   "maxPower": 5, "probeID": @3},
                  {"id": 2, "name": "s2", "type": "constant", "value": 1}],
      "htcs": [{"id": @2, "name": "h1", "ambient": {"type": "constant", "value": 300},
                "value": {"type": "constant", "value": 10}}]})";
    // Each placeholder is @ and one digit, so two characters are replaced. The chosen place gets
    // the number and the others get 1. The search restarts from the front each time and ends
    // because no replacement contains an @.
    for (size_t at; (at = text.find('@')) != std::string::npos;)
      text.replace(at, 2, text[at + 1] == place ? number : "1");
    return text;
  };
  const char* const kRange = "must be a number within the 32-bit range";
  const char* const kWhole = "must be a whole number within range";
  const char* const kBelowOne = "entity id cannot be less than 1";
  struct Case {
    const char* number;
    // An entity's id is truncated before it is checked: 1.5 reads as 1 and is accepted, while 0.5
    // reads as 0 and is below one. The PID source's probe id has to be whole, so both are refused
    // there.
    const char* idLine;     // for an entity's "id"; nothing: accepted
    const char* probeLine;  // for the PID source's probe id
  } cases[] = {
      {"1", nullptr, nullptr},         {"1.0", nullptr, nullptr},    {"1e0", nullptr, nullptr},
      {"1.5", nullptr, kWhole},        {"true", nullptr, nullptr},   {"0.5", kBelowOne, kWhole},
      {"1e10", kRange, kWhole},        {"-1e10", kRange, kWhole},    {"3000000000", kRange, kWhole},
      {"-2147483649", kRange, kWhole}, {"1e300", kRange, kWhole},
  };
  for (char place : {'0', '1', '2', '3'})
    for (const auto& c : cases) {
      if (place == '3' && std::string(c.number) == "true") continue;  // the engine's own reading
      SCOPED_TRACE(std::string(1, place) + ": " + c.number);
      LogCapture log;
      std::ofstream(log.t.path / "input.json") << input(place, c.number);
      WrapperDiscrete w;
      // The sizes of these name lists set the highest valid ids, so the wrapper has to know at
      // least the entities that the input names.
      w.probeNames = {L"p1", L"p2"};
      w.maxTempProbeNames = {L"m1"};
      w.sourceNames = {L"s1", L"s2"};
      w.htcNames = {L"h1"};
      const bool ok = loadSolverInput(w, log.t.W("input.json"), log.t.W(), true);
      const std::string text = log.Text();
      const char* line = place == '3' ? c.probeLine : c.idLine;
      EXPECT_EQ(ok, line == nullptr) << text;
      if (line) {
        EXPECT_NE(text.find(line), std::string::npos) << text;
      }
    }
}

TEST(SolverInputTest, ThePidSourceNamesAProbeFromOne) {
  // All three are whole and within the 32-bit range, so they pass the number checks and have to be
  // refused because no configured probe has that id. The last is the smallest 32-bit value, where
  // subtracting one to get a zero-based index would overflow.
  for (const char* id : {"0", "-1", "-2147483648"}) {
    SCOPED_TRACE(id);
    LogCapture log;
    std::ofstream(log.t.path / "input.json")
        << R"({"T_initial": 300, "time": {"type": "uniform", "range": [0, 10], "step": 1},
      "probes": [{"id": 1, "name": "p1"}],
      "sources": [{"id": 1, "name": "s1", "type": "PID", "targetValue": 320, "kp": 1, "ki": 0, "kd": 0,
                   "maxPower": 5, "probeID": )"
        << id << R"(}],
      "htcs": []})";
    WrapperDiscrete w;
    w.probeNames = {L"p1"};
    w.sourceNames = {L"s1"};
    EXPECT_FALSE(loadSolverInput(w, log.t.W("input.json"), log.t.W(), true));
    const std::string text = log.Text();
    // The message must show the id as it was written in the input, not a shifted zero-based index.
    EXPECT_NE(text.find(std::string("probe id '") + id + "' is not specified in config"), std::string::npos)
        << text;
  }
}
