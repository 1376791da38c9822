// study-batch end to end: the real program on a private copy of the heatsink document with real
// solver processes, read back through its JSON summary, its report, the scenario folders and
// the workbook (read by openpyxl).
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <pugixml.hpp>

#include "platform/base/json_text.h"
#include "study/rsm/tests/fmu_check.h"
#include "study/run/tests/test_child.h"
#include "study/tools/study-batch/tests/batch_process.h"
#include "viewer/core/compact_model.h"
#include "viewer/core/parameters.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

const fs::path kSource = TARNWELL_SOURCE_DIR;
const fs::path kBatchBin = fs::path(TARNWELL_BINARY_DIR) / "bin";

using batch_test::BatchRun;

std::string Output(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  return ::pclose(pipe) == 0 ? out : std::string();
}

std::string ReadAll(const fs::path& p) { return batch_test::ReadFile(p); }

class StudyBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/study-batch-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    fs::copy(kSource / "examples/standin/heatsink", dir / "doc", fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir); }

  void EditDocument(const std::function<void(Json&)>& edit) {
    Json doc = platform::ParseJson<Json>(ReadAll(dir / "doc/standin.json"));
    edit(doc);
    std::ofstream(dir / "doc/standin.json", std::ios::trunc) << platform::DumpJson(doc, 2);
  }
  fs::path Study(const char* name) {
    fs::copy_file(kSource / "examples/studies" / name, dir / name, fs::copy_options::overwrite_existing);
    return dir / name;
  }
  // Starts the program; the pid is kept so that a test can signal it.
  pid_t Start(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {(kBatchBin / "study-batch").string(), "run", "--document",
                                     (dir / "doc").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return batch_test::StartBatch(dir, argv, [this] {
      // A group of its own, so that a kill reaches the run and its solvers together.
      if (ownGroup) ::setpgid(0, 0);
      for (const auto& [name, value] : childEnvironment) ::setenv(name.c_str(), value.c_str(), 1);
      for (const auto& name : childUnset) ::unsetenv(name.c_str());
    });
  }
  BatchRun Wait(pid_t pid) { return batch_test::WaitBatch(dir, pid); }
  BatchRun Batch(const std::vector<std::string>& args) { return Wait(Start(args)); }
  // A copy of an example study edited by xmlstarlet (its "ed" arguments).
  fs::path EditedStudy(const char* name, const std::string& edits, const char* as) {
    const fs::path out = dir / as;
    const std::string command = "xmlstarlet ed " + edits + " '" + (kSource / "examples/studies" / name).string() +
                                "' > '" + out.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return out;
  }

  fs::path dir;
  bool ownGroup = false;
  // Variables the program is started with, besides the test's own environment.
  std::vector<std::pair<std::string, std::string>> childEnvironment;
  // Variables the program is started without.
  std::vector<std::string> childUnset;
};

double BatchFormula(double p, double h) { return 293.15 + 1.5 * p - 400 * h + 9000 * h * h + 20 * p * h; }
// The heatsink's thermal resistance: aluminium fins (200 W/m/K), twelve of them, a 4 mm base.
double Resistance(double h) { return 0.5 + 60 / (200 * 12 * h) + 0.004 / 200; }

// Two solvers at once, unless the machine (the stand-in host's limit) has a single core.
int TwoOrHostLimit() {
  return std::min(2, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}

bool AwaitBatchFile(const fs::path& path) {
  for (int i = 0; i < 1000 && !fs::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return fs::exists(path);
}

TEST_F(StudyBatch, AComponentsArmsReachTheReportAsOneExperiment) {
  // The solver writes 1D results for a document whose component has arms.
  EditDocument([](Json& d) {
    d["arms"] =
        Json::array({{{"name", "Inlet"}, {"id", 1}, {"kind", 200}, {"area", 0.01}, {"massFlow", 0.02}},
                     {{"name", "Outlet"}, {"id", 2}, {"kind", 202}, {"area", 0.02}}});
    d["armsHeat"] = "{Heat Power}";
  });
  const auto study = Study("doe-3x3.qjps");
  const BatchRun run =
      Batch({"--study", study.string(), "--max-solvers", "2", "--report", (dir / "run.txt").string()});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const std::string report = ReadAll(dir / "run.txt");
  const auto at = report.find("MorVANT data:\n<?xml");
  ASSERT_NE(at, std::string::npos) << report;
  const std::string xml = report.substr(at);
  EXPECT_NE(xml.find("Arms=\"2\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("CFDBCName=\"Outlet\""), std::string::npos) << xml;
  // One data point per arm and solved scenario, one wall temperature per scenario.
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (auto p = xml.find(what); p != std::string::npos; p = xml.find(what, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<DataPoint M="), 18u);
  EXPECT_EQ(count("<DataPoint AveWallTemp="), 9u);
}

TEST_F(StudyBatch, ACharacterizationOfAComponentDerivesEveryRowsValuesFromItsArms) {
  // The heatsink as a component: an inlet with a mass-flow parameter, a wall as reference that
  // closes the mass balance.
  fs::remove_all(dir / "doc");
  fs::copy(kSource / "examples/standin/heatsink-component", dir / "doc", fs::copy_options::recursive);
  const BatchRun run = Batch({"--study", Study("characterise-inlet.qjps").string()});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_EQ(run.summary["rows"].size(), 3u);
  for (const auto& row : run.summary["rows"]) {
    EXPECT_EQ(row["status"], 2);
    const double flow = std::stod(row["parameters"]["Mass Flow"].get<std::string>());
    ASSERT_EQ(row["responseSurfaceValues"].size(), 2u) << platform::DumpJson(row);
    for (const auto& value : row["responseSurfaceValues"]) {
      EXPECT_EQ(value["arm"], "Inlet");
      // The inlet's flow over the square root of its area and the air's viscosity; one pressure.
      const double expected = value["kind"] == 1 ? -flow / (0.1 * 1.8e-5) : 0.0;
      EXPECT_NEAR(value["value"].get<double>(), expected, 1e-9 * std::fabs(expected))
          << platform::DumpJson(row);
    }
  }
}

TEST_F(StudyBatch, ACharacterizationExportsItsComponentAsAnFmuThatAgreesWithItsSurface) {
  using namespace rsm_test::fmu_check;
  fs::remove_all(dir / "doc");
  fs::copy(kSource / "examples/standin/heatsink-component", dir / "doc", fs::copy_options::recursive);
  const fs::path package = dir / "inlet.fmu";
  const fs::path experiments = dir / "experiments.xml";
  const BatchRun run = Batch({"--study", Study("characterise-inlet.qjps").string(), "--fmu", package.string(),
                              "--experiments", experiments.string()});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // The example's stored rows are those its variation lists: no warning that they differ.
  EXPECT_EQ(run.errors.find("the stored rows differ from the variations"), std::string::npos) << run.errors;
  ASSERT_EQ(run.summary["fmu"]["written"], true) << platform::DumpJson(run.summary, 2);
  ASSERT_EQ(run.summary["experiments"]["written"], true) << platform::DumpJson(run.summary, 2);

  // The experiment file: both arms of the component, one data point per solved row each.
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_file(experiments.c_str()));
  std::size_t arms = 0;
  for (auto arm : xml.select_nodes("//FlowData/Arm")) {
    ++arms;
    EXPECT_EQ(std::distance(arm.node().children("DataPoint").begin(), arm.node().children("DataPoint").end()), 3);
  }
  EXPECT_EQ(arms, 2u);

  // The package read back: its model description names the study, one input (the inlet's
  // dimensionless mass flow) and one output (its pressure drop).
  const auto entries = ReadZip(package);
  ASSERT_FALSE(entries.empty());
  const fs::path unpacked = dir / "unpacked";
  Extract(entries, unpacked);
  pugi::xml_document description;
  ASSERT_TRUE(description.load_file((unpacked / "modelDescription.xml").c_str()));
  const auto model = description.child("fmiModelDescription");
  EXPECT_STREQ(model.attribute("fmiVersion").value(), "1.0");
  EXPECT_STREQ(model.attribute("modelName").value(), "characterise-inlet");
  std::vector<unsigned> inputs, outputs;
  for (auto v : model.child("ModelVariables").children("ScalarVariable")) {
    const std::string causality = v.attribute("causality").value();
    if (causality == "input") inputs.push_back(v.attribute("valueReference").as_uint());
    if (causality == "output") outputs.push_back(v.attribute("valueReference").as_uint());
  }
  ASSERT_EQ(inputs.size(), 1u);
  ASSERT_EQ(outputs.size(), 1u);

  // Compiled and run, the model gives the fitted surface's values at every solved row.
  ASSERT_EQ(Shell("gcc -std=c99 -Wall -Wextra -Werror -Wno-unknown-pragmas -Wno-unused-parameter -O2 -shared -fPIC -I'" + (unpacked / "sources").string() +
                  "' -o '" + (dir / "model.so").string() + "' '" + (unpacked / "sources/Veltra_RSMFmu.c").string() +
                  "' -lm"),
            0);
  void* library = dlopen((dir / "model.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(library);
  using Instantiate = void* (*)(const char*, const char*, Callbacks, char);
  using SetReal = int (*)(void*, const unsigned*, size_t, const double*);
  using GetReal = int (*)(void*, const unsigned*, size_t, double*);
  using Free = void (*)(void*);
  auto instantiate = reinterpret_cast<Instantiate>(dlsym(library, "Veltra_RSMFmu_fmiInstantiateModel"));
  auto setReal = reinterpret_cast<SetReal>(dlsym(library, "Veltra_RSMFmu_fmiSetReal"));
  auto getReal = reinterpret_cast<GetReal>(dlsym(library, "Veltra_RSMFmu_fmiGetReal"));
  auto release = reinterpret_cast<Free>(dlsym(library, "Veltra_RSMFmu_fmiFreeModelInstance"));
  ASSERT_TRUE(instantiate && setReal && getReal && release);
  void* instance = instantiate("inlet", model.attribute("guid").value(), Callbacks{Logger, calloc, free}, 0);
  ASSERT_TRUE(instance);
  for (const auto& row : run.summary["rows"]) {
    double flow = 0, drop = 0;
    for (const auto& value : row["responseSurfaceValues"])
      (value["kind"] == 1 ? flow : drop) = value["value"].get<double>();
    double out = -1;
    ASSERT_EQ(setReal(instance, inputs.data(), 1, &flow), 0);
    ASSERT_EQ(getReal(instance, outputs.data(), 1, &out), 0);
    // The fit reproduces its rows exactly (its error is 0), so the model gives the rows' values.
    EXPECT_NEAR(out, drop, 1e-9) << platform::DumpJson(row);
  }
  EXPECT_EQ(run.summary["fmu"]["fitErrors"][0], 0.0);
  release(instance);
  dlclose(library);

  const std::string schemas = TARNWELL_FMI_SCHEMA_DIR;
  if (schemas.empty() || !fs::exists(fs::path(schemas) / "fmi1/fmiModelDescription.xsd"))
    GTEST_SKIP() << "the FMI 1.0 schema check needs the shared fmi-schemas folder beside the source tree";
  EXPECT_EQ(Shell("xmllint --noout --schema '" + schemas + "/fmi1/fmiModelDescription.xsd' '" +
                  (unpacked / "modelDescription.xml").string() + "'"),
            0);
}

TEST_F(StudyBatch, TwoRowsConfigurationsCompareInAWorkbook) {
  const auto study = Study("doe-3x3.qjps");
  const BatchRun run = Batch({"--study", study.string(), "--compare-workbook", (dir / "compare.xlsx").string(),
                              "--compare-rows", "1,9"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_EQ(run.summary["compare"]["written"], true) << platform::DumpJson(run.summary, 2);
  // The workbook as a spreadsheet reader sees it: both rows side by side and their differences.
  std::ofstream(dir / "compare.py") << "import openpyxl,sys\n"
                                       "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                       "for r in ws.iter_rows(min_row=1,max_row=5,values_only=True): print(r)\n";
  const std::string out =
      Output("/usr/bin/python3 " + (dir / "compare.py").string() + " " + (dir / "compare.xlsx").string());
  ASSERT_FALSE(out.empty());
  EXPECT_NE(out.find("(row 1)"), std::string::npos) << out;
  EXPECT_NE(out.find("(row 9)"), std::string::npos) << out;
  EXPECT_NE(out.find("('Heat Power (CPU)', 5.0, 15.0, 10.0)"), std::string::npos) << out;
  // The goals in degrees Celsius: the example's formula at the two corners of the design.
  const double low = BatchFormula(5, 0.015) - 273.15, high = BatchFormula(15, 0.025) - 273.15;
  char expected[128];
  std::snprintf(expected, sizeof expected, "('Max Temperature (CPU) [\xC2\xB0" "C]', %.3f", low);
  EXPECT_NE(out.find(std::string(expected).substr(0, std::string(expected).size() - 1)), std::string::npos) << out;
  EXPECT_NEAR(high - low, 20.6, 1e-9);
  EXPECT_NE(out.find("20.6"), std::string::npos) << out;

  const BatchRun refused = Batch({"--study", study.string(), "--compare-workbook", (dir / "again.xlsx").string(),
                                  "--compare-rows", "1,1"});
  EXPECT_EQ(refused.exitCode, 2);
}

TEST_F(StudyBatch, TheDesignOfExperimentsRunsSolvesFitsAndReports) {
  const auto study = Study("doe-3x3.qjps");
  const BatchRun run = Batch({"--study", study.string(), "--max-solvers", "2", "--surface", "--workbook",
                              (dir / "out.xlsx").string(), "--report", (dir / "run.txt").string()});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const Json& s = run.summary;
  ASSERT_EQ(s["rows"].size(), 9u);
  EXPECT_LE(s["maxSolversAlive"].get<int>(), 2);
  EXPECT_EQ(s["solversLeft"].get<int>(), 0);
  EXPECT_EQ(s["calculationsLeft"].get<int>(), 0);
  // Every parameter file was applied inside a closed bracket of model changes.
  EXPECT_GE(s["hostModelChanges"]["closed"].get<int>(), 9);
  EXPECT_EQ(s["hostModelChanges"]["open"].get<int>(), 0);
  EXPECT_EQ(s["hostModelChanges"]["unbalanced"].get<int>(), 0);
  for (const auto& row : s["rows"]) {
    EXPECT_EQ(row["status"], 2);
    const double p = std::stod(row["parameters"]["Heat Power"].get<std::string>());
    const double h = std::stod(row["parameters"]["FinHeight"].get<std::string>());
    const double goal = row["goals"]["Max Temperature (CPU)"].get<double>();
    EXPECT_NEAR(goal, BatchFormula(p, h), 1e-9 * BatchFormula(p, h));
    // A cleaned folder keeps the results, the project file, the solver's files and its status.
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(row["folder"].get<std::string>()))
      left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"brp_files", "heatsink.sproj", "project_results.xml", "ps.info"}));
  }
  EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n') >= 9, true) << run.errors;
  EXPECT_EQ(ReadAll(dir / "run.txt"),
            ReadAll(kSource / "study/tools/study-batch/tests/data/doe-3x3.run.txt"));
  ASSERT_TRUE(s["surface"]["written"].get<bool>()) << platform::DumpJson(s, 2);
  EXPECT_TRUE(fs::exists(s["surface"]["path"].get<std::string>()));
  EXPECT_EQ(s["surface"]["viewerCommand"],
            Json::array({(kBatchBin / "Plenaro").string(), "3D", s["surface"]["path"].get<std::string>()}));
  for (const auto& e : s["surface"]["errors"]) EXPECT_LT(e.get<double>(), 1e-9);

  // The model file reproduces the formula (in degrees C) at random points, read by the viewer's
  // core and by an independent reader. The model's design values are the levels of the values.
  const std::string surface = s["surface"]["path"].get<std::string>();
  plenaro::CompactModel model;
  ASSERT_TRUE(model.load(fs::path(surface).wstring())) << model.lastError();
  ASSERT_EQ(model.designParameters().size(), 2u);
  plenaro::ResponseParameter* temperature = nullptr;
  for (auto* r : model.responseParameters())
    if (r->name() == "Max Temperature (CPU)") temperature = r;
  ASSERT_NE(temperature, nullptr);
  std::srand(7);
  Json points = Json::array();
  std::vector<double> expected, viewer;
  for (int i = 0; i < 20; ++i) {
    const double p = 5 + 10.0 * std::rand() / RAND_MAX, h = 0.015 + 0.01 * std::rand() / RAND_MAX;
    const double levels[2] = {(p - 5) / 5, (h - 0.015) / 0.005};
    points.push_back({levels[0], levels[1]});
    expected.push_back(BatchFormula(p, h) - 273.15);
    model.designParameters()[0]->setValue(levels[0]);
    model.designParameters()[1]->setValue(levels[1]);
    viewer.push_back(temperature->value());
  }
  const Json independent = platform::ParseJson<Json>(
      Output("/usr/bin/python3 " +
             (kSource / "study/tools/study-batch/tests/data/surface_reader.py").string() + " '" + surface +
             "' 'Max Temperature (CPU)' '" + platform::DumpJson(points) + "'"),
      false);
  ASSERT_EQ(independent.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    EXPECT_NEAR(viewer[i], expected[i], 1e-9 * std::fabs(expected[i])) << i;
    EXPECT_NEAR(independent[i].get<double>(), expected[i], 1e-9 * std::fabs(expected[i])) << i;
  }

  // The workbook as a spreadsheet reader sees it: the table's values and one chart per goal.
  const std::string script =
      "import openpyxl,sys\n"
      "wb=openpyxl.load_workbook(sys.argv[1]); ws=wb.active\n"
      "print(len(ws._charts))\n"
      "for r in ws.iter_rows(min_row=2,max_row=6,min_col=2,max_col=12,values_only=True): print(r)\n";
  std::ofstream(dir / "read.py") << script;
  const std::string command =
      "/usr/bin/python3 " + (dir / "read.py").string() + " " + (dir / "out.xlsx").string();
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  ASSERT_EQ(::pclose(pipe), 0) << out;
  EXPECT_EQ(out.substr(0, 2), "2\n");
  // The fits' errors stand in column 3 beside the goal rows; the scenarios follow.
  EXPECT_NE(out.find("Fit error"), std::string::npos) << out;
  EXPECT_NE(out.find("('Heat Power (CPU) [W]', None, 5.0, 5.0, 5.0, 10.0, 10.0, 10.0, 15.0, 15.0, 15.0)"), std::string::npos)
      << out;
  const auto goal = out.find("('Max Temperature (CPU) [°C]', ");
  ASSERT_NE(goal, std::string::npos) << out;
  EXPECT_NE(out.find(", 25.02", goal), std::string::npos) << out;
  EXPECT_EQ(out.find("None", goal), std::string::npos) << out;  // every fit has its error
}

TEST_F(StudyBatch, FailuresOfTheRowsGiveTheirStatusAndExitOne) {
  struct Case {
    const char* name;
    std::function<void(Json&)> edit;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"diverged", [](Json&) {}, 9, ""},
      {"set-up refused", [](Json& d) { d["coreFaults"]["setupStatus"] = 1; }, 7,
       "the run set-up was refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "doc");
    fs::copy(kSource / "examples/standin/heatsink", dir / "doc", fs::copy_options::recursive);
    EditDocument(c.edit);
    const BatchRun run = Batch({"--study", Study("fault-diverges.qjps").string()});
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    const Json& first = run.summary["rows"][0];
    EXPECT_EQ(first["status"], c.status);
    if (*c.message) {
      EXPECT_EQ(first.value("message", ""), c.message);
    } else {
      // Without a message of its own the row gives the solver's last word as its reason.
      EXPECT_NE(first.value("reason", "").find("diverged"), std::string::npos) << platform::DumpJson(first);
    }
    EXPECT_EQ(run.summary["solversLeft"], 0);
  }
}

TEST_F(StudyBatch, TermStopsTheRunAndTheNextRunContinuesTheStoppedRows) {
  EditDocument([](Json& d) {
    d["solver"]["msPerIteration"] = 20;
    d["solver"]["iterations"] = 40;
  });
  const auto study = Study("doe-3x3.qjps");
  const pid_t pid = Start({"--study", study.string(), "--max-solvers", "2", "--save"});
  // Waits until the first row ended, then stops the run in the middle.
  for (int i = 0; i < 400 && ReadAll(dir / "err.txt").find("row ") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ::kill(pid, SIGTERM);
  const BatchRun first = Wait(pid);
  ASSERT_EQ(first.exitCode, 3) << first.errors;
  EXPECT_EQ(first.summary["solversLeft"], 0);
  int stopped = 0;
  for (const auto& row : first.summary["rows"]) stopped += row["status"] == 4 ? 1 : 0;
  EXPECT_GE(stopped, 1) << platform::DumpJson(first.summary, 2);
  // Rows the stop kept from starting are counted as not run, not as failed.
  EXPECT_EQ(first.summary["failed"], 0) << platform::DumpJson(first.summary, 2);
  EXPECT_EQ(first.summary["solved"].get<int>() + first.summary["stopped"].get<int>() +
                first.summary["notRun"].get<int>(),
            9);

  const BatchRun second = Batch({"--study", study.string(), "--max-solvers", "2", "--save"});
  ASSERT_EQ(second.exitCode, 0) << second.errors;
  int resumed = 0;
  std::set<fs::path> referred;
  for (const auto& row : second.summary["rows"]) {
    EXPECT_EQ(row["status"], 2);
    const fs::path folder = row["folder"].get<std::string>();
    referred.insert(fs::canonical(folder));
    const std::string log = ReadAll(folder / "brp_files/solver.log");
    resumed += log.find("resumed at step") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(resumed, stopped);
  // The folders the stopped rows continued from went with the save: every row folder left in
  // the study folder is one a row refers to.
  const fs::path studyFolder = fs::path(second.summary["rows"][0]["folder"].get<std::string>()).parent_path();
  for (const auto& entry : fs::directory_iterator(studyFolder)) {
    if (entry.is_directory()) {
      EXPECT_TRUE(referred.count(fs::canonical(entry.path()))) << entry.path() << " is no row's folder";
    }
  }
}

// Unsaved, a run leaves the folders the study file names where they were: the stopped rows'
// folders that the run continued from come back after it.
TEST_F(StudyBatch, AnUnsavedRunAfterAStopKeepsTheFoldersTheStudyFileNames) {
  EditDocument([](Json& d) {
    d["solver"]["msPerIteration"] = 20;
    d["solver"]["iterations"] = 40;
  });
  const auto study = Study("doe-3x3.qjps");
  const pid_t pid = Start({"--study", study.string(), "--max-solvers", "2", "--save"});
  for (int i = 0; i < 400 && ReadAll(dir / "err.txt").find("row ") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ::kill(pid, SIGTERM);
  const BatchRun first = Wait(pid);
  ASSERT_EQ(first.exitCode, 3) << first.errors;
  std::vector<fs::path> stoppedFolders;
  for (const auto& row : first.summary["rows"])
    if (row["status"] == 4 && row.contains("folder")) stoppedFolders.push_back(row["folder"].get<std::string>());
  ASSERT_FALSE(stoppedFolders.empty()) << platform::DumpJson(first.summary, 2);
  const std::string saved = ReadAll(study);
  const BatchRun second = Batch({"--study", study.string(), "--max-solvers", "2"});
  ASSERT_EQ(second.exitCode, 0) << second.errors;
  EXPECT_EQ(ReadAll(study), saved) << "not saved";
  for (const auto& folder : stoppedFolders) EXPECT_TRUE(fs::is_directory(folder)) << folder;
}

TEST_F(StudyBatch, GoalOptimisationOfTheCubeRootFollowsFalsePosition) {
  const BatchRun run = Batch({"--study", Study("goal-cube-root.qjps").string()});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.summary["optimisation"]["outcome"], "converged");
  const auto trials = run.summary["optimisation"]["trials"].get<std::vector<double>>();
  const Json fixture = platform::ParseJson<Json>(
      Output("/usr/bin/python3 " + (kSource / "study/tools/study-batch/tests/data/regula_falsi.py").string() +
             " 1 2 1e-9 60"),
      false);
  const auto expected = fixture.get<std::vector<double>>();
  ASSERT_EQ(trials.size(), expected.size());
  for (std::size_t i = 0; i < trials.size(); ++i) EXPECT_NEAR(trials[i], expected[i], 1e-12) << i;
  EXPECT_NEAR(trials.back(), std::cbrt(2.0), 1e-9);
  // The optimiser's closing message says how it ended.
  EXPECT_NE(run.errors.find("answered OK: Goal optimization: the goal reached its target."), std::string::npos)
      << run.errors;
}

// The process's own processor time in seconds (its solvers not counted); -1 once it is gone.
double OwnCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;  // getline, not the buffer: a process that just ended fails the read, not throws
  std::getline(in, text);
  const auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  double utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::stod(f);
    if (i == 15) stime = std::stod(f);
  }
  return (utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

TEST_F(StudyBatch, WaitingForSolversCostsAlmostNoProcessorTime) {
  EditDocument([](Json& d) {
    d["solver"]["msPerIteration"] = 50;
    d["solver"]["iterations"] = 40;
  });
  const pid_t pid = Start({"--study", Study("fault-diverges.qjps").string(), "--max-solvers", "1"});
  // Measured from the moment its first solver runs, so that start-up (loading, the study), which
  // a loaded machine stretches, is not counted: only the waiting is.
  const std::string children = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
  double cpu = 0, cpuAtFirstSolver = -1;
  std::chrono::steady_clock::time_point firstSolver;
  for (double now = 0; (now = OwnCpuSeconds(pid)) >= 0 && ::waitpid(pid, nullptr, WNOHANG) == 0;) {
    cpu = now;
    if (cpuAtFirstSolver < 0) {
      std::ifstream list(children);
      std::string child;
      if (list >> child) {
        cpuAtFirstSolver = now;
        firstSolver = std::chrono::steady_clock::now();
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_GE(cpuAtFirstSolver, 0) << "no solver was seen running";
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - firstSolver).count();
  EXPECT_GT(wall, 2.0);
  // A waiter that blocks costs next to nothing; one that polls costs about a processor.
  EXPECT_LT(cpu - cpuAtFirstSolver, 0.05 * wall) << "cpu " << cpu - cpuAtFirstSolver << " s in " << wall << " s";
}

TEST_F(StudyBatch, SetUpErrorsExitTwoWithTheReason) {
  std::ofstream(dir / "bad-policy.json") << R"({"anything": "maybe"})";
  std::ofstream(dir / "damaged.qjps") << "<?xml version=\"1.0\"?><settings";
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  const Case cases[] = {
      {{"--study", (dir / "missing.qjps").string()}, "the study cannot be loaded"},
      {{"--study", (dir / "damaged.qjps").string()}, "the study cannot be loaded"},
      {{"--study", Study("doe-3x3.qjps").string(), "--answers", (dir / "bad-policy.json").string()},
       "none of ok, yes, no, cancel"},
      {{"--study", Study("doe-3x3.qjps").string(), "--max-solvers", "0"}, "--max-solvers"},
      {{"--study", Study("doe-3x3.qjps").string(), "--io", (dir / "no-such-folder").string()},
       "the exchange folder does not exist"},
      {{"--study", Study("doe-3x3.qjps").string(), "--io", (dir / "bad-policy.json").string()},
       "the exchange folder does not exist or is no folder"},
      // No time limit that cannot be counted: it would end the run at once.
      {{"--study", Study("doe-3x3.qjps").string(), "--timeout", "inf"}, "--timeout takes"},
      {{"--study", Study("doe-3x3.qjps").string(), "--timeout", "nan"}, "--timeout takes"},
      {{"--study", Study("doe-3x3.qjps").string(), "--timeout", "1e16"}, "--timeout takes"},
      {{"--study", Study("doe-3x3.qjps").string(), "--timeout", "1e300"}, "--timeout takes"},
      {{"--study", Study("doe-3x3.qjps").string(), "--timeout", "0"}, "--timeout takes"},
      // A folder outside the project's.
      {{"--study", EditedStudy("doe-3x3.qjps", "-u '/settings/FolderName/@value' -v 'a/../../up'", "up.qjps").string()},
       "(FolderName) holds \"..\""},
      {{"--study", dir.string()}, "is a folder"},
      // An option that shapes another's output, without that one: it would do nothing.
      {{"--study", Study("doe-3x3.qjps").string(), "--viewer"}, "--viewer shows the response surfaces"},
      {{"--study", Study("doe-3x3.qjps").string(), "--compare-rows", "1,2"}, "give --compare-workbook as well"},
      {{"--study", Study("doe-3x3.qjps").string(), "--report", (dir / "no-such-folder" / "run.txt").string()},
       "the report cannot be written: the folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const BatchRun run = Batch(c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("row 1 of"), std::string::npos) << "nothing ran: " << run.errors;
  }
}

// What an export would refuse is known before any row runs: refused then, as a set-up error.
TEST_F(StudyBatch, AnExportTheStudyCannotGiveIsRefusedBeforeAnyRowRuns) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  const Case cases[] = {
      {{"--study", Study("doe-3x3.qjps").string(), "--fmu", (dir / "out.fmu").string()},
       "--fmu exports the component of a characterization study; this study's mode is 3, not 4"},
      {{"--study", Study("doe-3x3.qjps").string(), "--compare-workbook", (dir / "c.xlsx").string(), "--compare-rows",
        "1,12"},
       "--compare-rows names row 12, which the study does not hold (it has 9 rows)"},
      {{"--study", Study("doe-3x3.qjps").string(), "--compare-workbook", (dir / "c.xlsx").string(), "--compare-rows",
        "10,2"},
       "--compare-rows names row 10, which the study does not hold (it has 9 rows)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const BatchRun run = Batch(c.args);
    EXPECT_EQ(run.exitCode, 2) << run.errors;
    EXPECT_NE(run.errors.find("study-batch: " + std::string(c.reason)), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("row 1 of"), std::string::npos) << "nothing ran: " << run.errors;
    EXPECT_FALSE(fs::exists(dir / "out.fmu"));
  }
}

// An asked output that is not delivered says why on standard error, not only in the summary;
// a viewer that cannot start for want of a display is not reported started.
TEST_F(StudyBatch, AnExportOrViewerThatIsNotDeliveredSaysWhyOnStandardError) {
  struct Case {
    std::vector<std::string> args;
    const char* entry;
    const char* said;
  };
  const fs::path missing = dir / "no-such-folder";
  const Case cases[] = {
      {{"--study", Study("doe-3x3.qjps").string(), "--compare-workbook", (missing / "c.xlsx").string()}, "compare",
       "study-batch: the compare workbook "},
      {{"--study", Study("doe-3x3.qjps").string(), "--experiments", (missing / "e.xml").string()}, "experiments",
       "study-batch: the experiment file "},
      {{"--study", Study("doe-3x3.qjps").string(), "--surface", "--viewer"}, "surface",
       "study-batch: the viewer did not start: no display"},
  };
  childUnset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    const BatchRun run = Batch(c.args);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_EQ(run.summary.value("solved", 0), 9) << run.errors;
    EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
    const Json& entry = run.summary[c.entry];
    if (std::string(c.entry) == "surface") {
      EXPECT_EQ(entry["written"], true) << platform::DumpJson(run.summary, 2);
      EXPECT_EQ(entry["viewer"], "not started") << platform::DumpJson(run.summary, 2);
    } else {
      EXPECT_EQ(entry["written"], false) << platform::DumpJson(run.summary, 2);
      // The line names the file and carries the summary's reason.
      EXPECT_NE(run.errors.find(entry.value("path", "?") + " was not written: " + entry.value("why", "?")),
                std::string::npos)
          << run.errors;
    }
  }
  // The study demo says so too, and fails, where it once reported the viewer started.
  const fs::path demo = kBatchBin / "rsm_study_demo";
  if (!fs::exists(demo)) GTEST_SKIP() << "rsm_study_demo is not part of this build";
  const std::string command = "cd '" + dir.string() +
                              "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" + demo.string() + "' '" +
                              (kSource / "examples/standin/heatsink").string() + "' '" +
                              (kBatchBin / "standin-solver").string() + "' work viewer demo.fmu --viewer-seconds 1 "
                              ">demo-out.txt 2>demo-err.txt";
  const int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 1) << ReadAll(dir / "demo-err.txt");
  EXPECT_NE(ReadAll(dir / "demo-err.txt").find("rsm_study_demo: the viewer did not start: no display"),
            std::string::npos)
      << ReadAll(dir / "demo-err.txt");
  EXPECT_EQ(ReadAll(dir / "demo-out.txt").find("viewer started"), std::string::npos) << ReadAll(dir / "demo-out.txt");
  EXPECT_TRUE(fs::exists(dir / "demo.fmu")) << "the rest of the demo still runs";
}

// The README's minimal complete study: every key it holds is one the load needs, and it runs.
TEST_F(StudyBatch, TheMinimalStudyOfTheReadmeRuns) {
  const BatchRun run = Batch({"--study", Study("minimal-whatif.qjps").string()});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.summary.value("solved", 0), 3) << run.errors;
  EXPECT_EQ(run.errors.find("could not be read"), std::string::npos) << run.errors;
}

// An entry the load leaves out is named on standard error with the key its reader missed, and
// a damaged file with the line where its XML breaks (the panel's own message stays as it is).
TEST_F(StudyBatch, WhatTheLoadCannotReadIsNamedByItsKeyOrItsLine) {
  std::ofstream(dir / "damaged.qjps") << "<?xml version=\"1.0\"?>\n<settings product=\"VELTRA\" version=\"1\">\n"
                                         "<Globals index=\"0\">\n<StudyMode value=\"3\"\n</Globals>\n</settings>\n";
  struct Case {
    fs::path study;
    std::string said;
  };
  const Case cases[] = {
      {EditedStudy("doe-3x3.qjps", "-d '/settings/Parameters/Parameter[1]/Units'", "no-units.qjps"),
       "study-batch: the study file's entry Parameters/Parameter 1 (index 0) could not be read: it lacks the key Units"},
      // A node the entry needs is a key it lacks as well, not the last optional key looked for.
      {EditedStudy("doe-3x3.qjps", "-d '/settings/Parameters/Parameter[1]/Variation'", "no-variation.qjps"),
       "study-batch: the study file's entry Parameters/Parameter 1 (index 0) could not be read: it lacks the key "
       "Variation\n"},
      {EditedStudy("doe-3x3.qjps", "-d '/settings/Goals/Goal[2]/UUID'", "no-uuid.qjps"),
       "study-batch: the study file's entry Goals/Goal 2 (index 1) could not be read: it lacks the key UUID"},
      {EditedStudy("doe-3x3.qjps", "-u '/settings/Parameters/Parameter[1]/Type/@value' -v one", "bad-type.qjps"),
       "study-batch: the study file's entry Parameters/Parameter 1 (index 0) could not be read: its key Type holds a "
       "value that cannot be read"},
      {dir / "damaged.qjps", "study-batch: " + (dir / "damaged.qjps").string() + ": line 5: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    const BatchRun run = Batch({"--study", c.study.string()});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
  }
}

// A path that is no UTF-8 (a Linux name may hold any bytes) reaches the summary with each bad
// byte as U+FFFD: the summary is still written and the run exits with its own code.
TEST_F(StudyBatch, NamesThatAreNoUtf8ReachTheSummaryRepaired) {
  const BatchRun setup = Batch({"--study", Study("doe-3x3.qjps").string(), "--io", (dir / "no-\xff-folder").string()});
  EXPECT_EQ(setup.exitCode, 2) << setup.errors;
  ASSERT_TRUE(setup.summary.contains("error")) << setup.errors;
  EXPECT_NE(setup.summary["error"].get<std::string>().find("no-\xEF\xBF\xBD-folder"), std::string::npos);
  // A whole run asked for a report under a name of such bytes: its summary names it so too.
  const BatchRun run = Batch({"--study", Study("doe-3x3.qjps").string(), "--max-solvers", "2", "--report",
                              (dir / "run-\xff.txt").string()});
  ASSERT_TRUE(run.summary.contains("report")) << run.errors;
  EXPECT_NE(run.summary["report"].get<std::string>().find("run-\xEF\xBF\xBD.txt"), std::string::npos);
  EXPECT_EQ(run.summary.value("exitCode", -1), run.exitCode);
  EXPECT_EQ(run.summary.value("solved", 0), 9) << run.errors;
}

TEST_F(StudyBatch, AStudyThatDoesNotMatchTheDocumentSaysWhatIsMissing) {
  // The design reads the junction's goal, which the document no longer has.
  EditDocument([](Json& d) {
    auto& goals = d["goals"];
    for (auto it = goals.begin(); it != goals.end(); ++it)
      if ((*it)["name"] == "Junction <RC>") {
        goals.erase(it);
        break;
      }
  });
  const BatchRun run = Batch({"--study", Study("doe-3x3.qjps").string()});
  EXPECT_EQ(run.exitCode, 2) << run.errors;
  const std::string error = run.summary.value("error", "");
  const std::string lead = "the study does not match the document: ";
  ASSERT_EQ(error.rfind(lead, 0), 0u) << error;
  EXPECT_NE(error.find("Junction <RC>", lead.size()), std::string::npos) << error;
}

// Every output asked for that is not written fails the run, though every row was solved.
TEST_F(StudyBatch, AnAskedOutputThatIsNotWrittenExitsOne) {
  struct Case {
    const char* what;
    std::function<std::vector<std::string>()> args;
    const char* entry;
    const char* flag;
    const char* said;
  };
  const Case cases[] = {
      {"workbook into a folder that does not exist",
       [&] {
         return std::vector<std::string>{"--study", Study("doe-3x3.qjps").string(), "--workbook",
                                         (dir / "no-such-folder" / "out.xlsx").string()};
       },
       "workbook", "written", "the workbook " },
      {"save whose backup cannot be kept",
       [&] {
         const fs::path study = Study("doe-3x3.qjps");
         fs::create_directories(study.string() + ".bak");  // a folder where the backup goes
         return std::vector<std::string>{"--study", study.string(), "--save"};
       },
       "", "saved", "the study file was not saved: the previous study file cannot be kept"},
      {"surface of a study that keeps none, in a process without a main window",
       [&] {
         return std::vector<std::string>{"--study", Study("goal-cube-root.qjps").string(), "--surface"};
       },
       "surface", "written", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const BatchRun run = Batch(c.args());
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    // The reason is on standard error too, not only in the summary.
    EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
    EXPECT_EQ(run.summary["failed"], 0) << platform::DumpJson(run.summary, 2);
    const Json& entry = *c.entry ? run.summary[c.entry] : run.summary;
    EXPECT_EQ(entry[c.flag], false) << platform::DumpJson(run.summary, 2);
  }
}

TEST_F(StudyBatch, TheExternalOptimiserExampleSolvesItsPointsTwoAtATimeThroughTheExchangeFolder) {
  // The optimiser's second batch has a point at a fin height of 0.011, below which the
  // document's solver diverges; without that fault every point is solved and that one is best.
  struct Case {
    const char* name;
    bool faults;
    int exitCode, failed, paretoRow, paretoIndex;
  };
  for (const Case& c :
       {Case{"a point diverges", true, 1, 1, 1, 0}, Case{"every point solved", false, 0, 0, 4, 3}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "doc");
    fs::copy(kSource / "examples/standin/heatsink", dir / "doc", fs::copy_options::recursive);
    // Each solver runs for a while, so that two of them are seen side by side.
    EditDocument([&](Json& d) {
      d["solver"]["msPerIteration"] = 10;
      if (!c.faults) d["faults"] = Json::array();
    });
    const fs::path exchange = dir / "exchange";
    fs::remove_all(exchange);
    fs::create_directories(exchange);
    run_test::TestChild optimiser({"python3", (kSource / "study/run/tests/data/tiny_optimizer.py").string(),
                                   exchange.string(), (dir / "optimiser.json").string(), "--timeout", "60"},
                                  {}, dir / "optimiser.err");
    ASSERT_TRUE(AwaitBatchFile(exchange / "result.xml")) << ReadAll(dir / "optimiser.err");
    const BatchRun run = Batch({"--study", Study("optimiser-fin-height.qjps").string(), "--io",
                                exchange.string(), "--max-solvers", "2", "--timeout", "60"});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
    ASSERT_EQ(optimiser.Wait(), 0) << ReadAll(dir / "optimiser.err");

    const Json& s = run.summary;
    EXPECT_EQ(s["ioFolder"], exchange.string());
    EXPECT_EQ(s["maxSolversAlive"], TwoOrHostLimit()) << "rows the optimiser adds share the cores";
    EXPECT_EQ(s["solversLeft"], 0);
    EXPECT_FALSE(s.contains("timedOut"));
    ASSERT_EQ(s["rows"].size(), 5u) << platform::DumpJson(s, 1);
    EXPECT_EQ(s["solved"], 5 - c.failed);
    EXPECT_EQ(s["failed"], c.failed);
    int pareto = 0;
    for (const auto& row : s["rows"]) {
      SCOPED_TRACE(platform::DumpJson(row));
      const double p = std::stod(row["parameters"]["Heat Power"].get<std::string>());
      const double h = std::stod(row["parameters"]["FinHeight"].get<std::string>());
      EXPECT_EQ(p, 10.0);
      const bool diverges = c.faults && h < 0.012;
      EXPECT_EQ(row["status"], diverges ? 9 : 2);
      if (!diverges) {
        EXPECT_NEAR(row["goals"]["Max Temperature (CPU)"].get<double>(), BatchFormula(p, h), 1e-9 * BatchFormula(p, h));
      }
      pareto += row.contains("paretoPoint") ? 1 : 0;
    }
    // The optimiser's best point is its Pareto set; the row keeps the point's index.
    EXPECT_EQ(pareto, 1);
    EXPECT_EQ(s["rows"][c.paretoRow - 1].value("paretoPoint", -1), c.paretoIndex);

    // Every file went through the exchange folder, none through the study folder.
    EXPECT_TRUE(fs::exists(exchange / "out-1.xml"));
    EXPECT_TRUE(fs::exists(exchange / "out-2.xml"));
    for (const char* name : {"in.xml", "out.xml", "result.xml"})
      EXPECT_FALSE(fs::exists(dir / "doc/heatsink/study" / name)) << name;
    const Json received = platform::ParseJson<Json>(ReadAll(dir / "optimiser.json"), false);
    ASSERT_EQ(received["batches"].size(), 2u);
    int normal = 0;
    for (const auto& batch : received["batches"])
      for (const auto& point : batch) {
        if (point["status"] != "normal") continue;
        ++normal;
        const double p = point["inputs"]["0"], h = point["inputs"]["1"];
        EXPECT_NEAR(point["outputs"][0].get<double>(), BatchFormula(p, h), 1e-12 * BatchFormula(p, h));
      }
    EXPECT_EQ(normal, 5 - c.failed);
  }
}

TEST_F(StudyBatch, TheEngineExampleSolvesEveryDesignAndItsParetoRowsAreNotDominated) {
  EditDocument([](Json& d) { d["solver"]["msPerIteration"] = 2; });
  const BatchRun run = Batch({"--study", Study("engine-heatsink.qjps").string(), "--max-solvers", "2"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const Json& s = run.summary;
  EXPECT_EQ(s["maxSolversAlive"], TwoOrHostLimit()) << "the engine's designs share the cores";
  EXPECT_EQ(s["solversLeft"], 0);
  ASSERT_EQ(s["rows"].size(), 26u);
  EXPECT_EQ(s["solved"], 26);
  struct Point {
    double t, r;
  };
  std::vector<Point> points;
  std::vector<std::size_t> pareto;
  for (const auto& row : s["rows"]) {
    SCOPED_TRACE(platform::DumpJson(row));
    ASSERT_EQ(row["status"], 2);
    const double p = std::stod(row["parameters"]["Heat Power"].get<std::string>());
    const double h = std::stod(row["parameters"]["FinHeight"].get<std::string>());
    EXPECT_TRUE(p == 5 || p == 10 || p == 15);
    EXPECT_TRUE(h >= 0.012 - 1e-12 && h <= 0.03 + 1e-12);
    const double t = row["goals"]["Max Temperature (CPU)"].get<double>();
    const double r = row["goals"]["Thermal Resistance"].get<double>();
    EXPECT_NEAR(t, BatchFormula(p, h), 1e-9 * BatchFormula(p, h));
    EXPECT_NEAR(r, Resistance(h), 1e-9 * Resistance(h));
    if (row.contains("paretoPoint")) pareto.push_back(points.size());
    points.push_back({t, r});
  }
  // Both goals are minimised: no solved row is at least as good in both and better in one.
  EXPECT_GE(pareto.size(), 2u);
  for (const std::size_t i : pareto)
    for (std::size_t o = 0; o < points.size(); ++o) {
      const Point a = points[i], b = points[o];
      EXPECT_FALSE(b.t <= a.t && b.r <= a.r && (b.t < a.t || b.r < a.r))
          << "Pareto row " << i + 1 << " is dominated by row " << o + 1;
    }
}

TEST_F(StudyBatch, TheRunCountSelectorOffersTheHostsSolverLimit) {
  struct Case {
    const char* name;
    int documentLimit;  // 0: the document sets none
    const char* asked;  // --max-solvers
    int limit, used;
  };
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const Case cases[] = {
      {"the machine's cores", 0, "2", cores, std::min(2, cores)},
      {"the document's setting", 3, "2", 3, 2},
      {"more than the host allows", 3, "5", 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "doc");
    fs::copy(kSource / "examples/standin/heatsink", dir / "doc", fs::copy_options::recursive);
    EditDocument([&](Json& d) {
      if (c.documentLimit) d["document"]["solverLimit"] = c.documentLimit;
    });
    const BatchRun run = Batch({"--study", Study("doe-3x3.qjps").string(), "--max-solvers", c.asked});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.summary["hostSolverLimit"], c.limit);
    EXPECT_EQ(run.summary["solverChoices"], c.limit);
    EXPECT_EQ(run.summary["maxSolvers"], c.used);
    EXPECT_LE(run.summary["maxSolversAlive"].get<int>(), c.used);
  }
}

TEST_F(StudyBatch, AskedForHelpTheUsageGoesToStandardOutput) {
  const std::string program = (kBatchBin / "study-batch").string();
  for (const char* args : {"--help", "-h", "run --help", "run --document x -h"}) {
    SCOPED_TRACE(args);
    const std::string out = Output(program + " " + args + " 2>" + (dir / "help-err.txt").string());
    EXPECT_NE(out.find("usage: study-batch run"), std::string::npos) << out;
    EXPECT_NE(out.find("FILE.bak"), std::string::npos) << "--save and its backup are explained";
    EXPECT_TRUE(ReadAll(dir / "help-err.txt").empty());
  }
  // Not asked for, the usage is an error.
  EXPECT_EQ(WEXITSTATUS(std::system((program + " --bogus >/dev/null 2>&1").c_str())), 2);
  // The other programs of the study road answer alike.
  for (const char* other : {"standin-solver", "rsm_study_demo", "study_run_demo"}) {
    SCOPED_TRACE(other);
    if (!fs::exists(kBatchBin / other)) continue;  // not part of this build
    const std::string out = Output((kBatchBin / other).string() + " --help 2>/dev/null");
    EXPECT_NE(out.find("usage: "), std::string::npos) << out;
  }
}

// Every program of the study road, asked for its usage or given an option it does not know, in
// an empty folder and without a display: the usage goes where it belongs and nothing is written.
TEST_F(StudyBatch, EveryProgramOfTheStudyRoadAnswersHelpAndRefusesUnknownOptions) {
  struct Case {
    const char* program;
    int unknownExit;  // the solver's exit status is the run's finish code: 7, refused
  };
  const Case cases[] = {{"study-batch", 2},    {"standin-solver", 7}, {"rsm_study_demo", 2},
                        {"study_run_demo", 2}, {"rsm_demo", 2},       {"pathora_host", 2}};
  const fs::path empty = dir / "empty";
  fs::create_directories(empty);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const fs::path program = kBatchBin / c.program;
    if (!fs::exists(program)) continue;  // not part of this build
    const std::string run = "cd '" + empty.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY '" + program.string() + "'";
    const std::string out = dir.string() + "/out.txt", err = dir.string() + "/err.txt";
    const int help = std::system((run + " --help >'" + out + "' 2>'" + err + "'").c_str());
    EXPECT_EQ(WEXITSTATUS(help), 0);
    EXPECT_NE(ReadAll(out).find("usage: "), std::string::npos) << ReadAll(out);
    EXPECT_EQ(ReadAll(err), "");
    const int bogus = std::system((run + " --no-such-option >'" + out + "' 2>'" + err + "'").c_str());
    EXPECT_EQ(WEXITSTATUS(bogus), c.unknownExit);
    EXPECT_EQ(ReadAll(out), "");
    EXPECT_NE(ReadAll(err).find("usage: "), std::string::npos) << ReadAll(err);
    EXPECT_TRUE(fs::is_empty(empty)) << "nothing is written";
    fs::remove_all(empty);
    fs::create_directories(empty);
  }
}

// Ordinary bad input to the demos of the study road (an example folder that does not exist, a
// model file in a folder that does not exist) is said on standard error with exit 1, never an
// abort.
TEST_F(StudyBatch, TheDemosSayWhyAndExitOneOnAMissingFolder) {
  const std::string missing = (dir / "no-such-example").string(), solver = (kBatchBin / "standin-solver").string();
  const struct {
    const char* program;
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {"study_run_demo", {missing, solver, (dir / "work").string(), (dir / "m.dat").string()},
       "study_run_demo: the example folder " + missing + " does not exist"},
      {"rsm_study_demo",
       {missing, solver, (dir / "work").string(), (dir / "viewer").string(), (dir / "a.fmu").string(), "--no-viewer"},
       "rsm_study_demo: the example folder " + missing + " does not exist"},
      {"rsm_demo", {(dir / "nodir" / "s.dat").string()}, "rsm_demo: cannot write the model file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const fs::path program = kBatchBin / c.program;
    if (!fs::exists(program)) continue;  // not part of this build
    std::string command = "'" + program.string() + "'";
    for (const auto& a : c.args) command += " '" + a + "'";
    const std::string err = dir.string() + "/err.txt";
    const int status = std::system((command + " >/dev/null 2>'" + err + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1) << ReadAll(err);
    EXPECT_NE(ReadAll(err).find(c.says), std::string::npos) << ReadAll(err);
  }
}

TEST_F(StudyBatch, AnAnswersFileIsReadWithoutTrustingItsKeys) {
  fs::create_directories(dir / "tmp");
  std::ofstream(dir / "huge-id.json") << R"({"99999999999999999999": "ok"})";
  std::ofstream(dir / "fine.json") << R"({"14062": "yes", "Some question": "no"})";
  const char* previous = std::getenv("TMPDIR");
  const std::string kept = previous ? previous : "";
  ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
  const BatchRun huge = Batch({"--study", Study("doe-3x3.qjps").string(), "--answers", (dir / "huge-id.json").string()});
  const BatchRun fine = Batch({"--study", Study("doe-3x3.qjps").string(), "--answers", (dir / "fine.json").string()});
  if (previous)
    ::setenv("TMPDIR", kept.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  EXPECT_EQ(huge.exitCode, 2) << huge.errors;
  EXPECT_NE(huge.errors.find("is no resource id"), std::string::npos) << huge.errors;
  EXPECT_EQ(fine.exitCode, 0) << fine.errors;
  // The run's private temporary folder goes with it, whatever the answers file held.
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

TEST_F(StudyBatch, SavingKeepsThePreviousStudyFileAndSaysSo) {
  const fs::path study = Study("doe-3x3.qjps");
  const std::string before = ReadAll(study);
  const BatchRun run = Batch({"--study", study.string(), "--save"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.summary["saved"], true);
  EXPECT_EQ(run.summary["backup"], study.string() + ".bak");
  EXPECT_EQ(ReadAll(study.string() + ".bak"), before);
  EXPECT_NE(ReadAll(study), before);
  EXPECT_NE(run.errors.find("kept as " + study.string() + ".bak"), std::string::npos) << run.errors;
}

// Statuses a study file may hold that mean a solver is running, or nothing known: the run
// neither waits for a solver that does not exist nor ignores its time limit.
// The backup is kept, then the study file itself cannot be replaced: the run says so and
// exits 1, the study file and its backup both hold what the file held.
TEST_F(StudyBatch, ASaveThatFailsAfterTheBackupWasKeptExitsOne) {
  const fs::path study = Study("doe-3x3.qjps");
  const std::string before = ReadAll(study);
  childEnvironment = {{"TARNWELL_FAIL_POINT", "study_file_save"}};
  const BatchRun run = Batch({"--study", study.string(), "--save", "--solver", "inline"});
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  EXPECT_EQ(run.summary["solved"], 9) << "every row solved: the save alone fails the run";
  EXPECT_EQ(run.summary["saved"], false);
  EXPECT_TRUE(run.summary.contains("saveError")) << platform::DumpJson(run.summary, 2);
  EXPECT_EQ(run.summary["backup"], study.string() + ".bak");
  EXPECT_EQ(ReadAll(study.string() + ".bak"), before);
  EXPECT_EQ(ReadAll(study), before);
  EXPECT_NE(run.errors.find("the study file could not be saved: "), std::string::npos) << run.errors;
}

TEST_F(StudyBatch, TheBackupReplacesALinkAtItsNameAndLeavesTheFileItNamesAlone) {
  const fs::path study = Study("doe-3x3.qjps");
  const std::string before = ReadAll(study);
  const fs::path outside = dir / "elsewhere.txt";
  std::ofstream(outside) << "not the study's";
  fs::create_symlink(outside, study.string() + ".bak");
  const BatchRun run = Batch({"--study", study.string(), "--save"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(ReadAll(outside), "not the study's");
  const fs::path backup = study.string() + ".bak";
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(backup)));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(backup)));
  EXPECT_EQ(ReadAll(backup), before);
}

// A run's private temporary folder goes with the run; one that a kill left behind goes with
// the next run.
TEST_F(StudyBatch, AKilledRunsTemporaryFolderIsSweptByTheNextRun) {
  EditDocument([](Json& d) {
    d["solver"]["msPerIteration"] = 20;
    d["solver"]["iterations"] = 40;
  });
  const fs::path tmp = dir / "tmp";
  fs::create_directories(tmp);
  childEnvironment = {{"TMPDIR", tmp.string()}};
  const auto study = Study("doe-3x3.qjps");
  const pid_t pid = Start({"--study", study.string(), "--solver", "inline"});
  // Killed once its folder is there: nothing of the program runs after that.
  const auto workFolders = [&] {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(tmp))
      if (e.path().filename().string().rfind("study-batch-", 0) == 0) found.push_back(e.path());
    return found;
  };
  for (int i = 0; i < 2000 && ReadAll(dir / "err.txt").find("row ") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  const auto left = workFolders();
  ASSERT_EQ(left.size(), 1u) << "the killed run had its folder";
  const BatchRun next = Batch({"--study", Study("fault-diverges.qjps").string(), "--solver", "inline"});
  EXPECT_EQ(next.exitCode, 1) << next.errors;
  EXPECT_FALSE(fs::exists(left.front())) << "the dead run's folder is swept";
  EXPECT_TRUE(workFolders().empty()) << "the run's own folder went with it";
}

double FinHeightOf(const fs::path& projectFile) {
  const Json project = platform::ParseJson<Json>(ReadAll(projectFile), false);
  if (!project.is_object()) return -1;
  for (const auto& d : project.value("dimensions", Json::array()))
    if (d.value("name", std::string()) == "FinHeight") return d.value("value", -1.0);
  return -1;
}

// A run killed while a row's values are applied to the document's own project: the user's
// project file keeps the user's value, then and after the next run.
TEST_F(StudyBatch, AKillWhileARowsValuesAreAppliedLeavesTheUsersProjectAlone) {
  // The solvers wait for a file that never comes: the run is held with its first rows made.
  EditDocument([](Json& d) { d["solver"]["startAfterFile"] = "go"; });
  const fs::path users = dir / "doc/heatsink/heatsink.sproj";
  ownGroup = true;
  const auto study = Study("doe-3x3.qjps");
  const pid_t pid = Start({"--study", study.string(), "--max-solvers", "1"});
  const fs::path firstRow = dir / "doc/heatsink/study/heatsink_1/heatsink.sproj";
  ASSERT_TRUE(AwaitBatchFile(firstRow)) << ReadAll(dir / "err.txt");
  // The row's value (0.015) is in the row's project, never in the user's.
  EXPECT_EQ(FinHeightOf(firstRow), 0.015);
  EXPECT_EQ(FinHeightOf(users), 0.02);
  ::kill(-pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(FinHeightOf(users), 0.02);
  // The user lets the solvers go at once; the next run starts from the user's value.
  ownGroup = false;
  Json project = platform::ParseJson<Json>(ReadAll(users));
  project["solver"].erase("startAfterFile");
  std::ofstream(users, std::ios::trunc) << platform::DumpJson(project, 2);
  const BatchRun next = Batch({"--study", study.string(), "--solver", "inline"});
  EXPECT_EQ(next.exitCode, 0) << next.errors;
  EXPECT_EQ(FinHeightOf(users), 0.02);
  EXPECT_EQ(next.summary["rows"][0]["parameters"]["FinHeight"], "0.015") << platform::DumpJson(next.summary, 2);
}

std::set<std::string> FoldersIn(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_directory()) names.insert(e.path().filename().string());
  return names;
}

std::set<std::string> RowFolders(int first, int last) {
  std::set<std::string> names;
  for (int k = first; k <= last; ++k) names.insert("heatsink_" + std::to_string(k));
  return names;
}

// A document whose standin.json nests 100,000 objects is refused as a set-up error, not a crash.
TEST_F(StudyBatch, ADeeplyNestedDocumentIsASetUpError) {
  {
    std::ofstream out(dir / "doc/standin.json", std::ios::trunc);
    for (int i = 0; i < 100000; ++i) out << "{\"a\":";
    out << "1";
    for (int i = 0; i < 100000; ++i) out << "}";
  }
  const BatchRun run = Batch({"--study", Study("doe-3x3.qjps").string(), "--solver", "inline"});
  EXPECT_EQ(run.exitCode, 2) << run.errors;
  EXPECT_NE(run.errors.find("the document cannot be opened"), std::string::npos) << run.errors;
}

// The report is written as the run goes into a file of its own: a link planted at its name is
// replaced, and the file it named stays as it was.
TEST_F(StudyBatch, AReportReplacesALinkAtItsNameAndLeavesTheFileItNamesAlone) {
  std::ofstream(dir / "outside.txt") << "not the report\n";
  fs::create_symlink(dir / "outside.txt", dir / "run.txt");
  const BatchRun run = Batch({"--study", Study("doe-3x3.qjps").string(), "--solver", "inline", "--report",
                              (dir / "run.txt").string()});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(ReadAll(dir / "outside.txt"), "not the report\n");
  EXPECT_FALSE(fs::is_symlink(dir / "run.txt"));
  EXPECT_EQ(ReadAll(dir / "run.txt").rfind("input params:\n", 0), 0u);
}

// A stored folder name is appended to the project folder: with or without a leading separator
// it names a folder below it, "." the project folder itself, a nested name runs when its parent
// exists; only ".." is refused, and a missing parent once, before any row.
TEST_F(StudyBatch, StoredFolderNamesNameFoldersBelowTheProjectFolder) {
  const fs::path project = dir / "doc/heatsink";
  struct Case {
    const char* stored;
    const char* as;
    std::optional<fs::path> rows;  // where the rows' folders go; none: refused
    const char* reason;
  };
  const Case cases[] = {
      {"/heatsink_whatif", "lead.qjps", project / "heatsink_whatif", nullptr},
      {"plain", "plain.qjps", project / "plain", nullptr},
      {".", "dot.qjps", project, nullptr},
      {"sub/dir", "nested.qjps", project / "sub/dir", nullptr},
      {"/tmp/elsewhere", "tmp.qjps", project / "tmp/elsewhere", nullptr},
      {"nosub/dir", "nested-missing.qjps", std::nullopt, "names a folder in"},
      {"../x", "up.qjps", std::nullopt, "(FolderName) holds \"..\""},
      {"/..", "root-up.qjps", std::nullopt, "(FolderName) holds \"..\""},
  };
  fs::create_directories(project / "sub");
  fs::create_directories(project / "tmp");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const fs::path study =
        EditedStudy("doe-3x3.qjps", std::string("-u '/settings/FolderName/@value' -v '") + c.stored + "'", c.as);
    const BatchRun run = Batch({"--study", study.string(), "--solver", "inline"});
    if (!c.rows) {
      EXPECT_EQ(run.exitCode, 2) << run.errors;
      EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
      if (std::string(c.stored) == "nosub/dir") {
        EXPECT_NE(run.errors.find((project / "nosub").string()), std::string::npos) << run.errors;
      }
      EXPECT_EQ(run.errors.find("row 1 of"), std::string::npos) << "nothing ran: " << run.errors;
      continue;
    }
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.summary.value("solved", 0), 9) << run.errors;
    const auto folders = FoldersIn(*c.rows);
    for (const auto& row : RowFolders(1, 9)) EXPECT_EQ(folders.count(row), 1u) << row;
  }
  EXPECT_FALSE(fs::exists(project / "nosub"));
  EXPECT_FALSE(fs::exists(dir / "doc/x"));
}

// A stored study mode the load does not know is read as a what-if study, as stored files
// expect; the run says so and runs the stored rows.
TEST_F(StudyBatch, AnUnknownStoredStudyModeRunsAsWhatIf) {
  for (const char* mode : {"9", "-1", "many"}) {
    SCOPED_TRACE(mode);
    const fs::path study = EditedStudy(
        "doe-3x3.qjps", std::string("-u '/settings/Globals/StudyMode/@value' -v '") + mode + "'",
        (std::string("mode-") + mode + ".qjps").c_str());
    const BatchRun run = Batch({"--study", study.string(), "--solver", "inline"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.errors.find(std::string("the study mode \"") + mode +
                              "\" (Globals/StudyMode) is none of 0 to 6; it is loaded as 0 (what-if)"),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(run.summary.value("solved", 0), 9) << run.errors;
  }
}

// Runs that are not saved leave their rows' folders to the next run, which takes their place:
// the folders do not pile up.
TEST_F(StudyBatch, RowFoldersOfUnsavedRunsGoWithTheNextRun) {
  const auto study = Study("doe-3x3.qjps");
  const fs::path folder = dir / "doc/heatsink/study";
  for (int run = 0; run < 2; ++run) {
    const BatchRun done = Batch({"--study", study.string(), "--solver", "inline"});
    ASSERT_EQ(done.exitCode, 0) << done.errors;
    EXPECT_EQ(FoldersIn(folder), RowFolders(1, 9)) << "run " << run + 1;
  }
}

// What the study file names, what another live run uses and what is no row's project stays; a
// killed run's row folder goes.
TEST_F(StudyBatch, OnlyRowFoldersNoStudyNamesAndNoLiveRunHoldsAreRemoved) {
  const auto study = Study("doe-3x3.qjps");
  const fs::path folder = dir / "doc/heatsink/study";
  BatchRun saved = Batch({"--study", study.string(), "--solver", "inline", "--save"});
  ASSERT_EQ(saved.exitCode, 0) << saved.errors;
  ASSERT_EQ(FoldersIn(folder), RowFolders(1, 9));
  const auto strays = [&] {
    fs::create_directories(folder / "heatsink_20");
    std::ofstream(folder / "heatsink_20/ps.info") << "index:1\r\nstatus:1\r\npareto:-1\r\n";
    std::ofstream(folder / "heatsink_20/heatsink.sproj") << "{}";
    // What the solver of a killed row wrote beside them.
    std::ofstream(folder / "heatsink_20/Goals.DAT") << "1";
    std::ofstream(folder / "heatsink_20/calculation_status.log") << "running";
    // A folder the kill came to before the project was in it.
    fs::create_directories(folder / "heatsink_22");
    std::ofstream(folder / "heatsink_22/.heatsink.sproj.tmp-1") << "{";
    // A kill in the middle of copying the project: only its geometry came.
    fs::create_directories(folder / "heatsink_23");
    std::ofstream(folder / "heatsink_23/heatsink.geom") << "solid";
    fs::create_directories(folder / "heatsink_21");
    std::ofstream(folder / "heatsink_21/notes.txt") << "mine";
    fs::create_directories(folder / "results_1");
  };
  strays();
  {
    // Another live run holds the study folder: nothing is removed.
    const int claim = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(claim, 0);
    ASSERT_EQ(::flock(claim, LOCK_SH), 0);
    const BatchRun held = Batch({"--study", study.string(), "--solver", "inline"});
    ::close(claim);
    EXPECT_EQ(held.exitCode, 0) << held.errors;
    EXPECT_TRUE(fs::exists(folder / "heatsink_20"));
  }
  const BatchRun alone = Batch({"--study", study.string(), "--solver", "inline"});
  EXPECT_EQ(alone.exitCode, 0) << alone.errors;
  std::set<std::string> expected = RowFolders(1, 9);
  expected.insert({"heatsink_21", "results_1"});
  EXPECT_EQ(FoldersIn(folder), expected);
  EXPECT_EQ(ReadAll(folder / "heatsink_21/notes.txt"), "mine");
}

// A study file edited by hand: its variations list values its stored rows do not hold. The
// stored rows run, and the run says which differ and how to have the rows made again.
TEST_F(StudyBatch, StoredRowsThatDifferFromTheVariationsAreNamed) {
  struct Case {
    const char* as;
    const char* edits;
    std::vector<std::string> said;
  };
  const std::string powers = "-u '/settings/Parameters/Parameter[Context/@value=\"0\"][1]/Variation/Values' -v ' 5 10 20 '";
  const Case cases[] = {
      {"design.qjps", "",
       {"the stored rows differ from the variations", "Heat Power: row(s) 7, 8, 9 hold 15, which its variation does not list",
        "Heat Power: its variation lists 20, which no row holds", "make the rows again in the study panel"}},
      {"what-if.qjps", "-u '/settings/Globals/StudyMode/@value' -v 0 ",
       {"Heat Power: row(s) 7, 8, 9 hold 15", "remove the file's Scenarios/Scenario entries"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.as);
    const fs::path study = EditedStudy("doe-3x3.qjps", c.edits + powers, c.as);
    const BatchRun run = Batch({"--study", study.string(), "--solver", "inline"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    for (const auto& text : c.said) EXPECT_NE(run.errors.find(text), std::string::npos) << run.errors;
    // The stored rows are what ran.
    ASSERT_EQ(run.summary["rows"].size(), 9u);
    EXPECT_EQ(run.summary["rows"][8]["parameters"]["Heat Power"], "15");
  }
  // The example as it is says nothing of the kind.
  const BatchRun plain = Batch({"--study", Study("doe-3x3.qjps").string(), "--solver", "inline"});
  EXPECT_EQ(plain.exitCode, 0) << plain.errors;
  EXPECT_EQ(plain.errors.find("differ from the variations"), std::string::npos) << plain.errors;
}

TEST_F(StudyBatch, LoadedRunningStoppingAndUnknownStatusesEndTheRun) {
  const fs::path study = EditedStudy("doe-3x3.qjps",
                                     "-u '/settings/Scenarios/Scenario[1]/Status/@value' -v 1 "
                                     "-u '/settings/Scenarios/Scenario[2]/Status/@value' -v 3 "
                                     "-u '/settings/Scenarios/Scenario[3]/Status/@value' -v 99",
                                     "odd-statuses.qjps");
  const BatchRun run = Batch({"--study", study.string(), "--timeout", "120"});
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  EXPECT_FALSE(run.summary.contains("timedOut"));
  const Json& rows = run.summary["rows"];
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0]["status"], 2);
  EXPECT_EQ(rows[1]["status"], 2);
  EXPECT_EQ(rows[2]["status"], 9);
  EXPECT_EQ(run.summary["solved"], 8);
  EXPECT_EQ(run.summary["failed"], 1);
}

TEST_F(StudyBatch, RowsFollowTheStudyAfterTheLoadAndNoRowsIsASetUpError) {
  // A what-if study saved before its table was built: the table is built as the panel builds it.
  const fs::path unbuilt = EditedStudy("doe-3x3.qjps",
                                       "-u '/settings/Globals/StudyMode/@value' -v 0 "
                                       "-d '/settings/Scenarios/Scenario' "
                                       "-d '/settings/Parameters/Parameter[Context/@value=\"1\"]' "
                                       "-d '/settings/Goals/Goal[Context/@value=\"1\"]'",
                                       "unbuilt.qjps");
  const BatchRun built = Batch({"--study", unbuilt.string()});
  EXPECT_EQ(built.exitCode, 0) << built.errors;
  EXPECT_EQ(built.summary["rows"].size(), 9u);
  EXPECT_EQ(built.summary["solved"], 9);
  // A design without experiments has nothing to run: a set-up error that says so.
  const fs::path empty = EditedStudy("doe-3x3.qjps", "-d '/settings/Scenarios/Scenario'", "empty.qjps");
  const BatchRun none = Batch({"--study", empty.string()});
  EXPECT_EQ(none.exitCode, 2) << none.errors;
  EXPECT_NE(none.errors.find("the study has no rows to run"), std::string::npos) << none.errors;
}

TEST_F(StudyBatch, ARowTheLoadCannotReadIsNamedAndFailsTheRun) {
  // The second row loses a goal value: the load leaves it out.
  const fs::path study =
      EditedStudy("doe-3x3.qjps", "-d '/settings/Scenarios/Scenario[2]/Goal[1]'", "damaged-row.qjps");
  const BatchRun run = Batch({"--study", study.string()});
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  EXPECT_EQ(run.summary["rowsNotLoaded"], 1);
  EXPECT_EQ(run.summary["rows"].size(), 8u);
  EXPECT_NE(run.errors.find("could not be read and were left out:"), std::string::npos) << run.errors;
}

TEST_F(StudyBatch, ServeWithoutADocumentIsASetUpError) {
  const std::string command = (kBatchBin / "study-batch").string() + " serve --document x 2>/dev/null";
  EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 2);
}

}  // namespace
