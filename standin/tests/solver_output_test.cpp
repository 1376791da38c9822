// The solver's files on the example document, read back by independent readers.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <pugixml.hpp>
#include <regex>

#include "fileio/results_file_info.h"
#include "platform/base/json_text.h"
#include "standin/solver/result_files.h"
#include "standin/solver/safe_files.h"
#include "standin/solver/standin_model.h"
#include "standin/tests/test_env.h"

namespace standin_test {
namespace {

// Both paths start from the source directory compiled into the test, so the suite runs from any
// working directory.
const std::string kDecoder = std::string(TARNWELL_SOURCE_DIR) + "/fileio/tests/data/blockfiles.py";
const std::string kSchema =
    std::string(TARNWELL_SOURCE_DIR) + "/standin/solver/feed.schema.json";

// Goes through a separate Python program, so a mistake shared by the C++ writer and reader can't
// hide itself. The check is EXPECT because ASSERT can't be used in a function that returns a
// value; a failed decode is recorded here and callers test the returned Json before relying on it.
Json Decode(const fs::path& file) {
  std::string out;
  EXPECT_EQ(RunCommand("python3 '" + kDecoder + "' decode '" + file.string() + "'", &out), 0) << out;
  return platform::ParseJson<Json>(out, false);
}

// One calculation is solved for the whole suite and its folder is shared by the tests, which
// therefore must leave the solver's files as they are. They do add helper scripts of their own to
// the folder, so a new script needs a name that no result file or other test uses.
class SolverOutput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    env_ = new Env();
    calc_ = env_->RunToEnd();
    // RunToEnd without a project runs the host project, so the files under test lie in that
    // project's folder.
    folder_ = env_->doc->HostProject()->folder();
  }
  static void TearDownTestSuite() {
    // The calculation is let go before the Env, whose destructor takes down the core that made it.
    calc_.reset();
    delete env_;
    env_ = nullptr;
  }
  static Env* env_;
  static std::shared_ptr<standin::StandinCalculation> calc_;
  static fs::path folder_;
};
Env* SolverOutput::env_ = nullptr;
std::shared_ptr<standin::StandinCalculation> SolverOutput::calc_;
fs::path SolverOutput::folder_;

TEST_F(SolverOutput, EndsSolvedWithItsStatusLog) {
  ASSERT_NE(calc_, nullptr);
  EXPECT_EQ(calc_->outcome(), platform::core::Outcome::kSolved);
  EXPECT_EQ(calc_->finish_code(), 0);
  std::string status;
  ASSERT_TRUE(standin::ReadWholeFile(folder_ / "calculation_status.log", status));
  EXPECT_EQ(status, "0 solved\n");
}

// Only the listed blocks are required; further blocks in a file don't fail the test. The state
// files must carry format word 7, the two field files 8.
TEST_F(SolverOutput, BlockFilesDecodeWithTheIndependentReader) {
  const struct {
    const char* file;
    int word;
    std::vector<const char*> blocks;
  } cases[] = {{"r_00000.cpt", 7, {"123", "102", "9001"}},
               {"r_00040.cpt", 7, {"123", "508", "9001"}},
               {"heatsink.fld", 8, {"123", "435", "508"}},
               {"heatsink.cfld", 8, {"123", "435"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Json j = Decode(folder_ / c.file);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["format_word"], c.word);
    for (const char* id : c.blocks) EXPECT_TRUE(j["blocks"].contains(id)) << id;
  }
  // The first GUID of block 123 is the calculation's identity in every file.
  const auto bytes = platform::GuidToBytes(calc_->GetGuid());
  // Sixteen bytes give 32 digits and a closing NUL. Each snprintf writes two digits and a NUL that
  // the next one overwrites: byte 0 fills positions 0 to 2, byte 1 starts again at 2, and byte 15
  // leaves the final NUL at 32.
  char hex[33];
  for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", bytes[i]);
  const Json fld = Decode(folder_ / "heatsink.fld");
  EXPECT_EQ(fld["blocks"]["123"]["payload_hex"].get<std::string>().substr(0, 32), hex);
}

// Follows the references between files: the folder leads to the first state, step 0, while the
// .fld file leads to the last state, step 40, in pair[0] and to its .cfld companion in pair[1].
TEST_F(SolverOutput, ResultInfoReadersPickTheNamedFiles) {
  const auto first = ReadFirstResultInfo(folder_.wstring());
  EXPECT_EQ(fs::path(first.path.str()).filename(), "r_00000.cpt");
  EXPECT_EQ(first.time_step, 0);
  vwr_io::RESULTS_FILE_INFO pair[2];
  ASSERT_TRUE(ReadResultFileInfo((folder_ / "heatsink.fld").wstring(), pair));
  EXPECT_EQ(fs::path(pair[0].path.str()).filename(), "r_00040.cpt");
  EXPECT_EQ(pair[0].time_step, 40);
  EXPECT_EQ(fs::path(pair[1].path.str()).filename(), "heatsink.cfld");
  EXPECT_TRUE(platform::GuidTextEquals(pair[0].guid2.str(), platform::GuidToString(calc_->GetGuid())));
}

TEST_F(SolverOutput, ProjectResultsAreWellFormedAndEqualTheFormulas) {
  std::string out;
  EXPECT_EQ(RunCommand("xmllint --noout '" + (folder_ / "project_results.xml").string() + "'", &out), 0)
      << out;
  // Expected values straight from the example's formulas, computed here.
  const double power = 10, height = 0.02, k = 200, fins = 12, base = 0.004;
  // With these inputs the maximum temperature is 293.15 + 15 - 8 + 3.6 + 4 = 307.75, the
  // resistance 0.5 + 60/48 + 0.00002 = 1.75002 and the junction 293.15 + 15 = 308.15. The keys are
  // the unescaped names, since the XML parser turns the escaped brackets of "Junction <RC>" back
  // into plain ones.
  const std::map<std::string, double> expected = {
      {"Max Temperature (CPU)",
       293.15 + 1.5 * power - 400 * height + 9000 * height * height + 20 * power * height},
      {"Thermal Resistance", 0.5 + 60 / (k * fins * height) + base / k},
      {"Junction <RC>", 293.15 + power * (0.4 + 1.1)}};
  const std::string py =
      "import sys,xml.etree.ElementTree as E\n"
      "for g in E.parse(sys.argv[1]).getroot().iter('Goal'):\n"
      "  print(g.find('Name').text+'\\t'+g.find('AverageValue').text)\n";
  // The script is run from a file because it contains single quotes, which would end the shell's
  // quoting if it were passed on the command line.
  ASSERT_TRUE(standin::WriteFileAtomic(folder_ / "read.py", py));
  ASSERT_EQ(RunCommand("python3 '" + (folder_ / "read.py").string() + "' '" +
                           (folder_ / "project_results.xml").string() + "'",
                       &out),
            0);
  std::istringstream in(out);
  std::string line;
  int seen = 0;
  while (std::getline(in, line)) {
    const auto tab = line.find('\t');
    const std::string name = line.substr(0, tab);
    ASSERT_TRUE(expected.count(name)) << name;
    // The tolerance is relative, about 3e-10 for 307.75, which leaves room for a different order
    // of floating-point operations but not for digits cut off in the text.
    EXPECT_NEAR(std::stod(line.substr(tab + 1)), expected.at(name), 1e-12 * std::abs(expected.at(name)))
        << name;
    ++seen;
  }
  // Without this count an output with no goals would pass, as the loop would have nothing to
  // compare.
  EXPECT_EQ(seen, 3);
}

// Reads the table twice: by column name with the csv module, which also fixes the iterations as 1
// to 40 in order, then by position with numpy, where the value is the third column.
TEST_F(SolverOutput, GoalsDatReadsBackAsNumbersByColumnName) {
  const std::string py =
      "import csv,sys\n"
      "rows=list(csv.DictReader(open(sys.argv[1]),delimiter='\\t'))\n"
      "assert [int(r['Iteration']) for r in rows]==list(range(1,41))\n"
      "assert all(float(r['PhysTime'])==float(r['Iteration']) for r in rows)\n"
      "print(float(rows[-1]['Value']))\n";
  ASSERT_TRUE(standin::WriteFileAtomic(folder_ / "dat.py", py));
  std::string out;
  ASSERT_EQ(RunCommand("python3 '" + (folder_ / "dat.py").string() + "' '" +
                           (folder_ / "Goals.DAT" / "Max Temperature (CPU).txt").string() + "'",
                       &out),
            0)
      << out;
  EXPECT_NEAR(std::stod(out), 307.75, 1e-9);
  // The goal is called "Junction <RC>"; in the file name each angle bracket becomes an underscore.
  EXPECT_TRUE(fs::exists(folder_ / "Goals.DAT" / "Junction _RC_.txt"));

  // numpy reads every goal's file as a plain numeric table below its header.
  const std::string np =
      "import sys,numpy\n"
      "for f in sys.argv[1:]:\n"
      "  a=numpy.loadtxt(f,delimiter='\\t',skiprows=1,ndmin=2)\n"
      "  assert a.shape==(40,3),a.shape\n"
      "  print(repr(a[-1,2]))\n";
  ASSERT_TRUE(standin::WriteFileAtomic(folder_ / "np.py", np));
  const std::string python = PythonWith("numpy");
  // The skip leaves the test at this point, so the csv checks above have already counted on a
  // machine without numpy.
  if (python.empty()) GTEST_SKIP() << "no python3 with numpy (tools/install-deps.sh installs python3-numpy)";
  std::string cmd = python + " '" + (folder_ / "np.py").string() + "'";
  // The temperature file has to stay first: the script prints one line per file and only the first
  // line is compared below. The other two goals are covered by the script's shape check of 40 rows
  // and 3 columns.
  for (const char* g : {"Max Temperature (CPU).txt", "Thermal Resistance.txt", "Junction _RC_.txt"})
    cmd += " '" + (folder_ / "Goals.DAT" / g).string() + "'";
  ASSERT_EQ(RunCommand(cmd, &out), 0) << out;
  std::istringstream lines(out);
  double last = 0;
  ASSERT_TRUE(lines >> last);
  EXPECT_EQ(last, 307.75);  // the written digits round-trip exactly
}

// Each line of the feed is a JSON document of its own and is validated separately. The schema
// can't see the sequence, so the script also demands a start line first, an end line last and 40
// steps among the lines.
TEST_F(SolverOutput, FeedValidatesAgainstItsSchema) {
  const std::string py =
      "import json,sys,jsonschema\n"
      "s=json.load(open(sys.argv[1]))\n"
      "lines=open(sys.argv[2]).read().splitlines()\n"
      "for l in lines: jsonschema.validate(json.loads(l),s)\n"
      "types=[json.loads(l)['type'] for l in lines]\n"
      "assert types[0]=='start' and types[-1]=='end' and types.count('step')==40, types\n"
      "print(len(lines))\n";
  ASSERT_TRUE(standin::WriteFileAtomic(folder_ / "feed.py", py));
  std::string out;
  EXPECT_EQ(RunCommand("python3 '" + (folder_ / "feed.py").string() + "' '" + kSchema + "' '" +
                           (folder_ / "brp_files" / "events.ndjson").string() + "'",
                       &out),
            0)
      << out;
  // A line the schema refuses is refused by the validator too, so the check has teeth.
  ASSERT_TRUE(standin::WriteFileAtomic(folder_ / "bad.ndjson", "{\"type\":\"step\",\"it\":0}\n"));
  EXPECT_NE(RunCommand("python3 '" + (folder_ / "feed.py").string() + "' '" + kSchema + "' '" +
                       (folder_ / "bad.ndjson").string() + "'"),
            0);
}

// The accepted form is a lower-case "r_", exactly five digits and ".cpt", with nothing before or
// after. So r_00040.cpt gives 40, while four or six digits, a letter among the digits, or other
// capitals give no step rather than 0, which is a valid step.
TEST(StateFiles, OnlyTheWrittenNameFormCarriesAStep) {
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"r_00040.cpt", 40}, {"r_00000.cpt", 0}, {"r_99999.cpt", 99999}, {"r_0040.cpt", std::nullopt},
      {"r_000040.cpt", std::nullopt}, {"r_0004a.cpt", std::nullopt}, {"R_00040.cpt", std::nullopt},
      {"r_00040.cpt.tmp", std::nullopt}, {"xr_00040.cpt", std::nullopt}, {"r_00040.CPT", std::nullopt},
      {"", std::nullopt}};
  for (const auto& [name, step] : cases) EXPECT_EQ(standin::StateFileStep(name), step) << name;
}

// The search covers subfolders such as Goals.DAT too, and matches ".tmp" anywhere in a name, so a
// suffix after it doesn't hide a leftover.
TEST_F(SolverOutput, NoTemporaryFileIsLeftBehind) {
  for (const auto& e : fs::recursive_directory_iterator(folder_))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace standin_test

namespace standin_test {
namespace {

// Needs an Env of its own because the document is changed before the core opens it. The outlet is
// given no mass flow: the inlets bring 0.02 * 12 = 0.24 and 0.05, so the solver has to give it
// -0.29 for the sum to vanish.
TEST(SolverArms, ArmsKeepTheMassAndHeatBalanceAndAreWellFormed) {
  Env env({}, [](Json& d) {
    d["arms"] = Json::array({{{"name", "Inlet <A>"},
                              {"id", 1},
                              {"kind", 200},
                              {"area", 0.01},
                              {"massFlow", "0.02*{FinCount}"},
                              {"temperature", "{Ambient}"}},
                             {{"name", "Side inlet"},
                              {"id", 2},
                              {"kind", 201},
                              {"area", 0.005},
                              {"massFlow", 0.05},
                              {"temperature", 310}},
                             {{"name", "Outlet"}, {"id", 3}, {"kind", 202}, {"area", 0.02}}});
    d["armsHeat"] = "{Heat Power}";
  });
  auto calc = env.RunToEnd();
  ASSERT_EQ(calc->outcome(), platform::core::Outcome::kSolved);
  const fs::path file = calc->folder() / "project_results.xml";
  std::string out;
  EXPECT_EQ(RunCommand("xmllint --noout '" + file.string() + "'", &out), 0) << out;
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_file(file.c_str()));
  // In pugixml a missing element is an empty node whose text reads as 0, so zero sums alone would
  // prove nothing; the comparison of names below shows that the arms were really read.
  const auto data = xml.child("ProjectResults").child("MorvantData");
  double mass = 0, energy = 0, area = 0;
  std::vector<std::string> names;
  for (auto arm : data.children("Arm")) {
    names.push_back(arm.child("Name").text().as_string());
    const double m = arm.child("M").text().as_double(), h = arm.child("H").text().as_double();
    mass += m;
    // Inflow counts as positive and outflow as negative, so the sum is the net energy brought in
    // by the streams. It must come to -10, the heat power that the outlet carries away in
    // addition.
    energy += m * h;
    area += arm.child("Area").text().as_double();
    EXPECT_NEAR(h, arm.child("Cp").text().as_double() * arm.child("T").text().as_double(), 1e-9 * h);
    EXPECT_GE(arm.child("Ho").text().as_double(), h);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Inlet <A>", "Side inlet", "Outlet"}));
  // The tolerance for energy is scaled to the size of the flow: 0.29 * 1005 * 300 is about 87435,
  // which allows an error of roughly 9e-5.
  EXPECT_NEAR(mass, 0, 1e-15);
  // What flows in plus the heat equals what flows out.
  EXPECT_NEAR(energy + 10.0, 0, 1e-9 * 0.29 * 1005 * 300);
  EXPECT_DOUBLE_EQ(data.child("ContactArea").text().as_double(), area);
  const double inlet_flow = 0.02 * 12;
  EXPECT_DOUBLE_EQ(data.child("Arm").child("M").text().as_double(), inlet_flow);
  EXPECT_GT(data.child("AveWallTemp").text().as_double(), 293.15);
  // Without arms there is no arm section at all.
  Env plain;
  auto c2 = plain.RunToEnd();
  pugi::xml_document x2;
  ASSERT_TRUE(x2.load_file((c2->folder() / "project_results.xml").c_str()));
  EXPECT_FALSE(x2.child("ProjectResults").child("MorvantData"));
}

}  // namespace
}  // namespace standin_test
