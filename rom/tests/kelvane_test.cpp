// The wrapper end to end on a rod: generation, save, solves into files, exports and the log.
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <pugixml.hpp>
#include <regex>

#include "platform/base/json_text.h"
#include "platform/files/crash_testing.h"
#include "platform/files/work_folder.h"
#include "rom/tests/rod_fixture.h"

using namespace rodtest;
using kelvane::Kelvane;

namespace {

// Makes a folder the process's working folder for a scope: a solve opens its log there.
class WorkingFolder {
 public:
  // Stores the old folder before changing to the new one. The working folder belongs to the whole
  // process, so code in another thread would see the change too. If the change throws, no object
  // exists and the old folder is still in force.
  explicit WorkingFolder(const fs::path& folder) : saved_(fs::current_path()) { fs::current_path(folder); }
  // Runs on every exit from the scope, including an early return or an exception, so a later test
  // does not start in a folder of this one.
  ~WorkingFolder() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

// Solves with the output folder as the working folder, so that the solve's log lands beside
// its results (`logIn` names another folder for it).
bool Solve(Kelvane& k, const TempFolder& t, const std::string& input, bool transient, std::string out = "out",
           std::vector<kelvane::RomSolverOutputFormat> formats = {kelvane::csv, kelvane::json},
           std::string logIn = "") {
  // The stream is a temporary, destroyed at the end of the statement, so the input is flushed and
  // closed before the solve opens it.
  std::ofstream(t.path / "input.json") << input;
  fs::create_directories(t.path / out);
  const fs::path logFolder = t.path / (logIn.empty() ? out : logIn);
  // The error code keeps a log folder that cannot be made from throwing; the existence test below
  // then falls back to the test's own folder.
  std::error_code ignored;
  fs::create_directories(logFolder, ignored);
  // Stays in force until the solve has returned. The paths built from `t` are used after the
  // change, so they must not be relative to the old working folder.
  WorkingFolder here(fs::exists(logFolder) ? logFolder : t.path);
  // The count comes from the vector itself. For an empty list it is 0 and data() may be null, a
  // case the formats test uses.
  return k.solveModel(t.W("model").c_str(), t.W("input.json").c_str(), t.W(out).c_str(),
                      static_cast<int32_t>(formats.size()), formats.data(), false, transient);
}

// Collects the .log files directly inside `folder` whose names begin with `prefix`. Directory
// order is unspecified, so the result is sorted by path text to make indexes repeatable. A missing
// folder throws from the iterator.
std::vector<fs::path> Logs(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind(prefix, 0) == 0 && e.path().extension() == ".log") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// Checks the solve against the fixture's closed form. In the steady state all the heat put in must
// leave through the one surface, so the reported rate has to equal the rod's power.
TEST(KelvaneTest, StationarySolveOfTheRodMatchesTheSeriesResistance) {
  TempFolder t;
  Rod rod;
  ASSERT_TRUE(rod.Save(t.W("model")));
  Kelvane k;
  ASSERT_TRUE(Solve(k, t, StationaryInput(), false));
  nlohmann::json temps = platform::ParseJson<nlohmann::json>(Read(t.path / "out" / "Temperatures.json"));
  EXPECT_EQ(temps["probes"][0]["name"], "Tip");
  EXPECT_NEAR(temps["probes"][0]["value"].get<double>(), rod.Steady(0), 1e-9);
  EXPECT_EQ(temps["probes"][1]["name"], "Hot spot");
  EXPECT_NEAR(temps["probes"][1]["value"].get<double>(), rod.Steady(0), 1e-9);
  nlohmann::json rates =
      platform::ParseJson<nlohmann::json>(Read(t.path / "out" / "Heat transfer rates.json"));
  EXPECT_NEAR(rates["surfaces"][0]["value"].get<double>(), rod.power, 1e-9);  // energy balance
  // Compares the whole file byte for byte: a quoted header, one row in scientific form with six
  // decimals, and no line break at the end. The rod's power of 20 gives 2.000000e+01.
  EXPECT_EQ(Read(t.path / "out" / "Heat transfer rates.csv"), "\"Fin surface\"\n2.000000e+01");
  // The outside readers take the files as they are.
  const std::string python = PythonWith("csv");
  // A skip returns from the test here, so checks that need no Python have to stand above it.
  if (python.empty()) GTEST_SKIP() << "python3 is not installed";
  // The header must name both probes and then the surface. A failed assert or an unparsable number
  // or file makes Python exit non-zero, which the zero expected from system() catches. The script
  // uses single quotes inside because the shell argument is in double quotes.
  const std::string cmd = "cd '" + (t.path / "out").string() + "' && " + python +
                          " -c \"import csv,json; r=list(csv.reader(open('Temperatures.csv', encoding='utf-8'))); "
                          "assert r[0]==['Tip','Hot spot','Fin surface'], r; float(r[1][0]); "
                          "json.load(open('Temperatures.json')); json.load(open('Heat transfer rates.json'))\"";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

// A link with a zero cell part is stored with three elements, one with a non-zero part with four.
// Solving both against the closed form shows that the loader takes either length, so a change to
// the layout has to keep both readable.
TEST(KelvaneTest, SurfaceLinksWithoutACellPartAreStoredAsBefore) {
  struct Case {
    double rCell;
    size_t stored;
  } cases[] = {{0.0, 3}, {0.1, 4}};
  for (const auto& c : cases) {
    TempFolder t;
    Rod rod;
    rod.rCell = c.rCell;
    ASSERT_TRUE(rod.Save(t.W("model")));
    const auto model = platform::ParseJson<nlohmann::json>(Read(t.path / "model" / "model.rom"));
    EXPECT_EQ(model["surfaceLinks"][0].size(), c.stored) << model["surfaceLinks"];
    Kelvane k;
    ASSERT_TRUE(Solve(k, t, StationaryInput(), false));
    const auto temps = platform::ParseJson<nlohmann::json>(Read(t.path / "out" / "Temperatures.json"));
    EXPECT_NEAR(temps["probes"][0]["value"].get<double>(), rod.Steady(0), 1e-9) << c.rCell;
  }
}

TEST(KelvaneTest, TransientSolveApproachesTheSteadyStateWithTheRodsTimeConstant) {
  TempFolder t;
  Rod rod;
  // With a single cell there is one time constant, so the exact curve is a plain exponential; more
  // cells would add further modes and the formula would not hold.
  rod.n = 1;  // one cell: T = Tss + (T0 - Tss) exp(-t / (C R))
  ASSERT_TRUE(rod.Save(t.W("model")));
  Kelvane k;
  std::string input = R"({"T_initial": 300.0, "time": {"type": "uniform", "range": [0, 2], "step": 0.01},
    "probes": [{"id": 1, "name": "Tip"}],
    "sources": [{"id": 1, "name": "Chip 1", "type": "constant", "value": 20.0}],
    "htcs": [{"id": 1, "name": "Fin surface", "ambient": {"type": "constant", "value": 300.0},
              "value": {"type": "constant", "value": 10.0}}]})";
  // A one-cell rod has the same probe twice and no max probe list entry beyond the id.
  ASSERT_TRUE(Solve(k, t, input, true));
  nlohmann::json temps = platform::ParseJson<nlohmann::json>(Read(t.path / "out" / "Temperatures.json"));
  const auto& times = temps["time"];
  const auto& values = temps["probes"][0]["value"];
  ASSERT_EQ(times.size(), values.size());
  // The resistance in the time constant is the cell part plus the surface part, and the surface
  // part shrinks as the heat transfer coefficient grows: rUnit / h.
  const double tau = rod.c * (rod.rCell + rod.rUnit / rod.h), tss = rod.Steady(0);
  // Samples the curve at indexes 0, 37, 74 and so on, which covers the early rise and the flat end
  // without comparing all the points.
  for (size_t i = 0; i < times.size(); i += 37)
    EXPECT_NEAR(values[i].get<double>(), tss + (rod.initial - tss) * std::exp(-times[i].get<double>() / tau), 1e-4);
  nlohmann::json sources = platform::ParseJson<nlohmann::json>(Read(t.path / "out" / "Sources.json"));
  // In a transient solve even a constant source is written as a series, with one value for each
  // time.
  EXPECT_EQ(sources["sources"][0]["value"].size(), times.size());
}

TEST(KelvaneTest, SaveHandsTheFirstTwoFlagsToTheEngineSwapped) {
  // The host's first flag reaches the engine second (the netlist), its second first (the
  // matrices).
  struct Case {
    // Exactly one flag is set in each case. With both set, or neither, the files would be the same
    // whichever way the flags were passed on, and the test would prove nothing.
    bool first, second;
  } cases[] = {{true, false}, {false, true}};
  for (const auto& c : cases) {
    TempFolder t;
    Kelvane k;
    const Rod rod;
    rod.Set(k);
    const double low = 1, high = 100;
    // The arguments ask for θ = 0.5 and one coefficient range from 1 to 100. The empty last string
    // asks for no engine log.
    ASSERT_TRUE(k.generateModel(4, 0.5, 1, &low, &high, nullptr, L""));
    ASSERT_TRUE(k.saveModel(t.W("m").c_str(), c.first, c.second, false, false, L""));
    EXPECT_EQ(fs::exists(t.path / "m" / "network.cir"), c.first);
    EXPECT_EQ(fs::exists(t.path / "m" / "K.mtx"), c.second);
    EXPECT_TRUE(fs::exists(t.path / "m" / "config.json"));
  }
}

// Covers the setters' argument rules: a positive count needs an array, an array of pointers needs
// its entries, a zero count needs neither, and a negative count is an error of its own.
TEST(KelvaneTest, SettersRefuseMissingDataForPositiveCounts) {
  Kelvane k;
  EXPECT_THROW(k.setCellVolumeData(3, nullptr), std::invalid_argument);
  EXPECT_THROW(k.setSourceNames(1, nullptr), std::invalid_argument);
  // Here the outer array exists but its one entry is null, which is refused like a missing array.
  const wchar_t* names[] = {nullptr};
  EXPECT_THROW(k.setProbeNames(1, names), std::invalid_argument);
  const int32_t counts[] = {2};
  // The inner list is null although its count says two cells.
  const int32_t* cells[] = {nullptr};
  EXPECT_THROW(k.setSourceData(1, counts, cells), std::invalid_argument);
  // Both arguments are bad here. The length error shows that the negative count is reported ahead
  // of the null pointer.
  EXPECT_THROW(k.setHTCValues(-1, nullptr), std::length_error);
  k.setCellVolumeData(0, nullptr);  // an empty list needs no data
  EXPECT_TRUE(k.carrier()->cellVolumes.empty());
  const int32_t zero[] = {0};
  const int32_t* none[] = {nullptr};
  const double* noWeights[] = {nullptr};
  // One probe with zero cells may have null inner arrays, yet it still takes a slot: the list ends
  // with one empty entry, so probe positions do not shift.
  k.setProbeData(1, zero, none, noWeights);
  ASSERT_EQ(k.carrier()->probeCells.size(), 1u);
  EXPECT_TRUE(k.carrier()->probeCells[0].empty());
}

TEST(KelvaneTest, TheSolveLogOpensInTheWorkingFolder) {
  TempFolder t;
  ASSERT_TRUE(Rod().Save(t.W("model")));
  Kelvane k;
  // Results go to "out" while the working folder is "host", which separates the two. Had the log
  // followed the output folder, the first check below would find it there.
  ASSERT_TRUE(Solve(k, t, StationaryInput(), false, "out", {kelvane::csv}, "host"));
  // The log is one object shared by the whole process, so it is finished before its files are
  // examined and does not stay open into the next test.
  kelvane::RomLog::instance().finish();
  EXPECT_TRUE(Logs(t.path / "out", "RomSolver_").empty());
  const auto logs = Logs(t.path / "host", "RomSolver_");
  ASSERT_EQ(logs.size(), 1u);
  // prefix_YY_M_D_h_m[_s].log
  EXPECT_TRUE(std::regex_match(logs[0].filename().string(), std::regex(R"(RomSolver_\d+_\d+_\d+_\d+_\d+_\d+\.log)")))
      << logs[0];
}

TEST(KelvaneTest, EverySolveKeepsItsOwnLog) {
  TempFolder t;
  ASSERT_TRUE(Rod().Save(t.W("model")));
  Kelvane k;
  ASSERT_TRUE(Solve(k, t, StationaryInput(), false, "first"));
  // Log names carry the time only down to the second, so this solve can ask for the same name as
  // the one before. Two files must result, not one overwritten or extended.
  ASSERT_TRUE(Solve(k, t, StationaryInput(), false, "first"));  // same folder, same second
  ASSERT_TRUE(Solve(k, t, StationaryInput(), false, "second"));
  const auto first = Logs(t.path / "first", "RomSolver_");
  const auto second = Logs(t.path / "second", "RomSolver_");
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 1u);
  // The texts are read before finish() is called, so the header and the output line must already
  // have reached the disk by then.
  for (const auto& log : {first[0], first[1], second[0]}) {
    const std::string text = Read(log);
    // Searching backwards from position 0 can match at the very start only, so this checks that
    // the file begins with the header.
    EXPECT_EQ(text.rfind("Qelvar V6.3 log\nStart at ", 0), 0u) << log;
    EXPECT_NE(text.find("writing output to '"), std::string::npos) << log;
  }
  // The run time is looked for only after finish(), which completes the last log.
  kelvane::RomLog::instance().finish();
  EXPECT_NE(Read(second[0]).find("Total run time "), std::string::npos);
}

// Each bad input must make the solve return false and leave a line naming the cause. The log is
// opened by the test in a folder of its own, because one case has no output folder at all.
TEST(KelvaneTest, FailuresOfTheSolveAreReportedInTheLog) {
  struct Case {
    const char* what;
    bool makeOutput;
    std::string input;
    // A fragment of the expected message. Where it quotes a folder it stops at the opening quote,
    // since the path differs from run to run.
    const char* line;
  } cases[] = {
      {"missing output folder", false, StationaryInput(), "error: output folder '"},
      {"two avg probes too many", true,
       R"({"T_initial": 1, "probes": [{"id": 1, "name": "a"}, {"id": 2, "name": "b"}, {"id": 3, "name": "c"}],
           "sources": [], "htcs": []})",
       "error: entity id 3 name 'c': more 'avg' probes listed than the model has (2)"},
      {"stationary non-constant", true,
       R"({"T_initial": 1, "probes": [], "sources": [{"id": 1, "name": "S", "type": "linear", "baseLineTime": 0,
           "baseLineValue": 0, "gradient": 1}], "htcs": []})",
       "error: source name 'S': non-constant sources are not allowed in stationary mode"},
      {"top level array", true, "[1, 2]", "error: key 'T_initial' not found in input"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder t;
    ASSERT_TRUE(Rod().Save(t.W("model")));
    std::ofstream(t.path / "input.json") << c.input;
    fs::create_directories(t.path / "logs");
    if (c.makeOutput) fs::create_directories(t.path / "out");
    // Must come before the solve, whose messages are then looked for in this log.
    kelvane::RomLog::instance().open(t.W("logs"), L"Case", false);
    Kelvane k;
    const kelvane::RomSolverOutputFormat f = kelvane::csv;
    // Unlike the Solve helper, this passes true before the transient flag, and the messages land
    // in the "Case" log opened above. The last false selects stationary mode, which the
    // non-constant source case depends on.
    EXPECT_FALSE(k.solveModel(t.W("model").c_str(), t.W("input.json").c_str(), t.W("out").c_str(), 1, &f, true, false));
    kelvane::RomLog::instance().finish();
    const auto logs = Logs(t.path / "logs", "Case_");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(Read(logs[0]).find(c.line), std::string::npos) << Read(logs[0]);
  }
}

TEST(KelvaneTest, VhdlExportGivesEveryPortItsOwnValidNameAndRestoresTheModelsNames) {
  TempFolder t;
  Rod rod;
  ASSERT_TRUE(rod.Save(t.W("model")));
  // Names that sanitise alike or to reserved words.
  {
    Kelvane k;
    int32_t p = 0, f = 0;
    ASSERT_TRUE(k.loadModel(t.W("model").c_str(), p, f));
    // Both names reduce to heat_sink_1, so the second must come out as heat_sink_1_2. "Signal_"
    // cannot keep its trailing underscore in VHDL, and what remains is a reserved word, hence the
    // expected source_signal.
    k.model()->setProbeNames({L"Heat Sink 1", L"heat-sink-1"});
    k.model()->setSourceNames({L"Signal_"});
    // Saves over the model in place, so the fresh wrapper below reads the awkward names from disk.
    ASSERT_TRUE(k.model()->save(t.W("model"), false, false, false, true));
  }
  Kelvane k;
  ASSERT_TRUE(k.exportBCIVHDL(t.W("model").c_str(), L"My Project", t.W("out.vhd").c_str()));
  const std::string vhdl = Read(t.path / "out.vhd");
  EXPECT_NE(vhdl.find("entity my_project is"), std::string::npos) << vhdl;
  EXPECT_NE(vhdl.find("terminal source_signal : thermal"), std::string::npos) << vhdl;
  EXPECT_NE(vhdl.find("terminal heat_sink_1 : thermal"), std::string::npos) << vhdl;
  EXPECT_NE(vhdl.find("terminal heat_sink_1_2 : thermal"), std::string::npos) << vhdl;
  std::vector<std::wstring> names;
  // The model must hold its original names again after the export. If the port names stayed, a
  // later save would write them into the model.
  k.model()->getProbeNames(names);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Heat Sink 1", L"heat-sink-1"}));
  const std::string guid = k.getModelGuid();
  // This overload takes no model folder and exports the model already loaded by the call above.
  ASSERT_TRUE(k.exportBCIVHDL(L"p", t.W("again.vhd").c_str()));
  EXPECT_NE(k.getModelGuid(), guid);  // a new carrier each export
  // A version-4 UUID in its lower-case text form.
  const std::regex uuid4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  EXPECT_TRUE(std::regex_match(guid, uuid4)) << guid;
  EXPECT_TRUE(std::regex_match(k.getModelGuid(), uuid4)) << k.getModelGuid();
}

TEST(KelvaneTest, NetlistExportsNameThePortsAndRestoreTheNames) {
  TempFolder t;
  ASSERT_TRUE(Rod().Save(t.W("model")));
  Kelvane k;
  int32_t p = 0, f = 0;
  ASSERT_TRUE(k.loadModel(t.W("model").c_str(), p, f));
  EXPECT_EQ(p, 3);
  EXPECT_EQ(f, 1);
  const double h = 10.0;
  // Passes one coefficient for the rod's one surface.
  ASSERT_TRUE(k.saveNetlistWithTwoVariablesPerPort(t.W("two.cir").c_str(), 1, &h));
  const std::string cir = Read(t.path / "two.cir");
  // Port names are the lower-case forms with a prefix for the kind: "Tip" gives P_tip and "Chip 1"
  // gives S_chip_1. The prefix keeps a probe and a source of the same name apart.
  EXPECT_NE(cir.find("* port P_tip temperature n1"), std::string::npos) << cir;
  EXPECT_NE(cir.find("* port S_chip_1 heat n1"), std::string::npos) << cir;
  std::vector<std::wstring> names;
  k.model()->getSourceNames(names);
  // The source is "Chip 1" again, not S_chip_1, once the netlist is written.
  EXPECT_EQ(names, std::vector<std::wstring>{L"Chip 1"});
  EXPECT_THROW(k.saveNetlistVHDL(L"x", t.W("n.vhd").c_str(), -1, nullptr), std::length_error);
}

class FmuExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The export's private working folders go below this test's own folder.
    fs::create_directories(t.path / "tmp");
    ::setenv("TMPDIR", (t.path / "tmp").c_str(), 1);
    ASSERT_TRUE(Rod().Save(t.W("model"), true, false));
    // This file is absent from the expected package listing, which shows that logs lying in the
    // model folder are left out.
    std::ofstream(t.path / "model" / "notes.log") << "not packed";
    fs::create_directories(t.path / "search" / "bundle32" / "deep");
    fs::create_directories(t.path / "search" / "bundle64");
    // Plain files come in 32-bit and 64-bit forms for both platforms, and the bundle folders add
    // further libraries. The nested a.so must arrive directly in binaries/linux32, without its
    // "deep" folder.
    for (const char* f : {"fmuInterface32.dll", "fmuInterface.dll", "libfmuInterfaceProxy32.so", "libfmuInterfaceProxy.so",
                          "libfmuInterface32.so", "libfmuInterface.so", "bundle32/deep/a.so", "bundle64/b.so"})
      std::ofstream(t.path / "search" / f) << f;
    fs::create_directories(t.path / "out");
  }
  // Uses a new wrapper for each call, so one export cannot lean on a model loaded by another.
  bool Export(const char* name, const std::string& out = "out") {
    Kelvane k;
    return k.exportFMU(t.W("model").c_str(), name, t.W(out).c_str(), t.W("search").c_str());
  }
  // The variable is process-wide and names a folder inside `t`. It is cleared while `t` still
  // exists, as members are destroyed after TearDown.
  void TearDown() override { ::unsetenv("TMPDIR"); }
  TempFolder t;
};

TEST_F(FmuExportTest, PackageHoldsExactlyTheTreeAndAValidModelDescription) {
  ASSERT_TRUE(Export("My ROM"));
  const fs::path fmu = t.path / "out" / "My ROM.fmu";
  ASSERT_TRUE(fs::exists(fmu));
  int err = 0;
  zip_t* z = zip_open(fmu.c_str(), ZIP_RDONLY, &err);
  ASSERT_NE(z, nullptr);
  std::vector<std::string> entries;
  // Indexes run over folders as well as files; folder entries end in a slash. The order inside an
  // archive is not part of the check, so the names are sorted before comparing.
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) entries.push_back(zip_get_name(z, i, 0));
  zip_close(z);
  std::sort(entries.begin(), entries.end());
  // The list must stay in byte order to match the sorted entries; upper case comes before lower
  // case, so C.mtx stands ahead of model.rom. The comparison is exact, so an extra file fails as
  // surely as a missing one.
  const std::vector<std::string> expected = {
      "binaries/", "binaries/linux32/", "binaries/linux32/a.so", "binaries/linux32/libfmuInterface.so",
      "binaries/linux32/my_rom.so", "binaries/linux64/", "binaries/linux64/b.so", "binaries/linux64/libfmuInterface.so",
      "binaries/linux64/my_rom.so", "binaries/win32/", "binaries/win32/my_rom.dll", "binaries/win64/",
      "binaries/win64/my_rom.dll", "modelDescription.xml", "resources/", "resources/model/", "resources/model/C.mtx",
      "resources/model/K.mtx", "resources/model/model.rom"};
  EXPECT_EQ(entries, expected);
  // Lets an outside tool read the whole archive and verify the checksums.
  EXPECT_EQ(std::system(("unzip -tq '" + fmu.string() + "' >/dev/null 2>&1").c_str()), 0);
  const std::string schemas = TARNWELL_FMI_SCHEMA_DIR;
  if (schemas.empty() || !fs::exists(fs::path(schemas) / "fmi2" / "fmi2ModelDescription.xsd"))
    GTEST_SKIP() << "the FMI 2.0 schemas are not beside the source tree (set TARNWELL_FMI_SCHEMA_DIR)";
  // Extracts the description to md.xml, which the parser below reads again, and validates it
  // against the schema. The outer quotes are needed because the package name contains a space.
  const std::string cmd = "cd '" + t.path.string() + "' && unzip -p 'out/My ROM.fmu' modelDescription.xml > md.xml && " +
                          "xmllint --noout --schema '" + schemas + "/fmi2/fmi2ModelDescription.xsd' md.xml >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((t.path / "md.xml").c_str()));
  // FMI importers use this identifier to find the library, so it must equal the base name of the
  // packed files: "My ROM" gives my_rom.so, while the package file keeps the name as given.
  EXPECT_STREQ(doc.child("fmiModelDescription").child("CoSimulation").attribute("modelIdentifier").value(), "my_rom");
}

TEST_F(FmuExportTest, RefusesNamesThatLeaveTheOutputFolderAndReportsAFailedDelivery) {
  // From "out", the first name would resolve to escape.fmu in the test's own folder, which is the
  // file looked for after the loop. The others are a bare parent reference, a backslash and an
  // empty name.
  for (const char* name : {"x/../../escape", "..", "a\\b", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Export(name));
  }
  EXPECT_FALSE(fs::exists(t.path / "escape.fmu"));
  EXPECT_FALSE(Export("ok", "missing"));  // no output folder: the package cannot be delivered
  // The package the export could not deliver is kept, a file of its own in the temporary folder.
  bool kept = false;
  for (const auto& e : fs::directory_iterator(t.path / "tmp")) {
    const std::string n = e.path().filename().string();
    // Looks for "ok-", then something chosen by the export, then ".fmu". One match anywhere in the
    // folder is enough.
    kept |= n.rfind("ok-", 0) == 0 && n.size() > 4 && n.substr(n.size() - 4) == ".fmu";
  }
  EXPECT_TRUE(kept);
  // Without this folder the 64-bit Linux build lacks its files. The export must then fail as a
  // whole and deliver no package holding just the other builds.
  fs::remove_all(t.path / "search" / "bundle64");
  EXPECT_FALSE(Export("ok"));
  EXPECT_FALSE(fs::exists(t.path / "out" / "ok.fmu"));
  const auto logs = Logs(t.path / "out", "RomFmuExport_");
  ASSERT_FALSE(logs.empty());
  EXPECT_NE(Read(logs.back()).find("error: some files are missing for build type 'linux64' (see errors above)"),
            std::string::npos);
}

// The export's work folder goes on every way out, delivered or not; one a killed export left
// (its owner file held by nobody) is swept by the next export, a live one's stays.
TEST_F(FmuExportTest, WorkFoldersGoOnEveryWayOutAndAKilledExportsIsSwept) {
  // Lists the folder anew at each call, so the same check serves before and after the later
  // exports.
  const auto work_folders = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(t.path / "tmp"))
      if (e.path().filename().string().rfind("brantleFmu_", 0) == 0) names.push_back(e.path().filename().string());
    return names;
  };
  fs::create_directories(t.path / "tmp" / "brantleFmu_killed");
  // Writing the file and closing it imitates a dead owner: the owner file exists but no process
  // holds it.
  std::ofstream(t.path / "tmp" / "brantleFmu_killed" / ".owner") << "1\n";
  std::ofstream(t.path / "tmp" / "brantleFmu_killed" / "modelDescription.xml") << "<left/>";
  // Held by this process during the next export, so that export has to tell it apart from the
  // abandoned folder, although both carry the same prefix.
  auto live = platform::files::WorkFolder::Make("brantleFmu_", t.path / "tmp");
  ASSERT_TRUE(live);
  ASSERT_TRUE(Export("first"));
  // Three folders had the prefix during the export: the abandoned one, the live one and the
  // export's own. Just the live one may remain.
  EXPECT_EQ(work_folders(), std::vector<std::string>{live->path().filename().string()});
  // Gives up the live folder, so that the final check can ask for none at all.
  live.reset();
  fs::remove_all(t.path / "search" / "bundle64");
  EXPECT_FALSE(Export("second"));  // a build type without its files
  EXPECT_FALSE(Export("third", "missing"));
  EXPECT_TRUE(work_folders().empty());
}

TEST(KelvaneTest, ResistanceSettersTakeFourArraysInTheirOrder) {
  Kelvane k;
  // The values differ across all four arrays, so two arrays passed in the wrong order would show.
  // Entry 1 must read 4, 2, 1.5, 3.5.
  const int32_t first[] = {0, 4}, second[] = {1, 2};
  const double a[] = {0.5, 1.5}, b[] = {2.5, 3.5};
  using Setter = void (Kelvane::*)(int32_t, const int32_t*, const int32_t*, const double*, const double*);
  // Pairs a setter with the list it fills through member pointers, so the internal and external
  // resistances go through identical checks.
  struct Case {
    Setter set;
    std::vector<kelvane::ResistanceEntry> kelvane::WrapperDiscrete::*list;
  } cases[] = {{&Kelvane::setInternalResistanceData, &kelvane::WrapperDiscrete::internalResistances},
               {&Kelvane::setExternalResistanceData, &kelvane::WrapperDiscrete::externalResistances}};
  for (const auto& c : cases) {
    (k.*c.set)(2, first, second, a, b);
    const auto& list = k.carrier()->*c.list;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].firstIndex, 4);
    EXPECT_EQ(list[1].secondIndex, 2);
    EXPECT_EQ(list[1].firstValue, 1.5);
    EXPECT_EQ(list[1].secondValue, 3.5);
    EXPECT_THROW((k.*c.set)(1, first, second, a, nullptr), std::invalid_argument);
    (k.*c.set)(2, first, second, a, b);
    // The list was filled again just above, so finding it empty afterwards proves that this call
    // emptied it, not the refused one before.
    EXPECT_THROW((k.*c.set)(-1, nullptr, nullptr, nullptr, nullptr), std::length_error);
    EXPECT_TRUE((k.carrier()->*c.list).empty());  // emptied before the count is refused
  }
}

TEST(KelvaneTest, CarrierHandsTheEngineCopiesAndReleasesItsLists) {
  kelvane::WrapperDiscrete d;
  // The calls go through the interface, as the engine makes them, while the lists are filled and
  // compared on the object itself.
  rom_engine::IDiscrete& engineView = d;
  d.sourceNames = {L"a", L"b"};
  d.htcValues = {1, 2};
  d.htcRanges = {{1, 2}, {3, 4}, {5, 6}};
  d.auxTexts2 = {"x"};
  // Starts with old content on purpose: a copy must replace what the target holds and not append
  // to it.
  std::vector<std::wstring> names{L"stale"};
  engineView.copySourceNames(names);
  EXPECT_EQ(names, d.sourceNames);
  // The target is the source list itself. A copy that cleared its target first would lose both
  // names here.
  engineView.copySourceNames(d.sourceNames);  // the member itself stays as it is
  EXPECT_EQ(d.sourceNames, (std::vector<std::wstring>{L"a", L"b"}));
  std::vector<double> values{9, 9, 9};
  // The call returns the caller's own vector. Three old values shrink to the two stored ones.
  EXPECT_EQ(&engineView.copyHtcValues(values), &values);
  EXPECT_EQ(values, (std::vector<double>{1, 2}));
  std::vector<std::string> texts{"stale"};
  // auxTexts1 was not set, so copying it has to empty the target.
  engineView.copyAuxTexts1(texts);
  EXPECT_TRUE(texts.empty());
  engineView.copyAuxTexts2(texts);
  EXPECT_EQ(texts, std::vector<std::string>{"x"});
  EXPECT_EQ(engineView.getHtcRangeCount(), 3u);

  Kelvane k;
  Rod().Set(k);
  // A reference into the carrier `k` holds now. It would not outlast a call that gives `k` a new
  // carrier, as an export does.
  kelvane::WrapperDiscrete& c = *k.carrier();
  c.releaseNetworkData();
  EXPECT_TRUE(c.htcData.empty() && c.externalResistances.empty() && c.internalResistances.empty() &&
              c.cellThermalMasses.empty());
  // clear() alone would keep the memory, so the capacity is checked as well as the size.
  EXPECT_EQ(c.cellThermalMasses.capacity(), 0u);  // freed, not only emptied
  EXPECT_FALSE(c.cellVolumes.empty() || c.probeWeights.empty() || c.probeCells.empty());
  c.releaseVolumeData();
  EXPECT_TRUE(c.cellVolumes.empty() && c.probeWeights.empty());
  // The probe cell lists outlive both releases, whereas the probe weights go with the volumes.
  EXPECT_FALSE(c.probeCells.empty());
}

TEST(KelvaneTest, FailedLoadsLeaveNoModelAndTheCountsAlone) {
  TempFolder t;
  ASSERT_TRUE(Rod().Save(t.W("model")));
  Kelvane k;
  int32_t probes = -1, faces = -1;
  ASSERT_TRUE(k.loadModel(t.W("model").c_str(), probes, faces));
  fs::create_directories(t.path / "broken");
  // The JSON breaks off after its first member, so parsing fails although the file exists.
  std::ofstream(t.path / "broken" / "model.rom") << "{\"format\": 1";
  // Neither number is what a load of this rod reports, so an output written by the failed load
  // would be noticed.
  probes = faces = 7;
  EXPECT_FALSE(k.loadModel(t.W("broken").c_str(), probes, faces));
  EXPECT_EQ(probes, 7);
  EXPECT_EQ(faces, 7);
  // The model loaded successfully before is gone too. A failed load does not fall back to the
  // previous one, and the save below therefore has nothing to write.
  EXPECT_EQ(k.model(), nullptr);
  EXPECT_FALSE(k.saveModel(t.W("again").c_str(), false, false, false, false, L""));
  // A generation with no ranges clears what the setter stored.
  Rod().Set(k);
  const double low = 1, high = 2;
  k.setHTCRanges(1, &low, &high);
  // With a range count of zero the range arrays may be null, and the two remaining pointers may be
  // null as well.
  EXPECT_TRUE(k.generateModel(1, 1.0, 0, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(k.carrier()->htcRanges.empty());
  EXPECT_FALSE(k.generateModel(1, 2.0, 0, nullptr, nullptr, nullptr, nullptr));  // θ outside [0, 1]
  // The previous generation succeeded, so a null here shows that a failed one drops the earlier
  // model.
  EXPECT_EQ(k.model(), nullptr);
}

TEST(KelvaneTest, FormatsAreWrittenInTheOrderAsked) {
  struct Case {
    std::vector<kelvane::RomSolverOutputFormat> formats;
    // An empty format list still solves and writes no results. The value 2 matches no format: it
    // produces no file, does not fail the solve and does not stop the csv after it.
    std::vector<std::string> files;
  } cases[] = {
      {{}, {}},
      {{kelvane::json}, {"Heat transfer rates.json", "Temperatures.json"}},
      {{static_cast<kelvane::RomSolverOutputFormat>(2), kelvane::csv}, {"Heat transfer rates.csv", "Temperatures.csv"}},
  };
  for (const auto& c : cases) {
    TempFolder t;
    ASSERT_TRUE(Rod().Save(t.W("model")));
    Kelvane k;
    ASSERT_TRUE(Solve(k, t, StationaryInput(), false, "out", c.formats));
    std::vector<std::string> files;
    // The helper puts the solve's log in this same folder, so logs are left out of the listing.
    for (const auto& e : fs::directory_iterator(t.path / "out"))
      if (e.path().extension() != ".log") files.push_back(e.path().filename().string());
    // The expected lists are in alphabetical order, which this sort matches.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.files);
  }
}

TEST(KelvaneTest, LogMessagesFormatTheirArgumentsAndRefuseMissingOnes) {
  TempFolder t;
  kelvane::RomLog& log = kelvane::RomLog::instance();
  ASSERT_TRUE(log.open(t.W(), L"Fmt", false));
  log.message("plain text");
  // Covers three argument kinds: a number, a wide string that must come out as UTF-8, and a path.
  // The path is written in quotes with & before each inner quote and each &, so a"b&c becomes
  // a&"b&&c.
  log.message("id %d name '%s' path %s", 3, std::wstring(L"Kühler"), fs::path("a\"b&c"));
  // A wrong number of arguments throws in both directions, and neither call may leave a line
  // behind: the text expected below runs straight on to the end line.
  EXPECT_THROW(log.message("%d", 1, 2), boost::io::too_many_args);
  EXPECT_THROW(log.message("%d %d", 1), boost::io::too_few_args);
  log.finish();
  const auto logs = Logs(t.path, "Fmt_");
  ASSERT_EQ(logs.size(), 1u);
  const std::string text = Read(logs[0]);
  EXPECT_NE(text.find("\nplain text\nid 3 name 'K\xc3\xbchler' path \"a&\"b&&c\"\nEnd at "), std::string::npos) << text;
}

TEST(KelvaneTest, TransientSourcesOfEveryKindDriveTheRod) {
  const char* sources[] = {
      R"({"id": 1, "name": "Chip 1", "type": "PID", "targetValue": 320, "kp": 5, "ki": 1, "kd": 0, "maxPower": 50, "probeID": 1})",
      R"({"id": 1, "name": "Chip 1", "type": "pulse", "baseLineTime": 0, "baseLineValue": 0, "amplitude": 20, "riseTime": 1, "highTime": 5, "fallTime": 1, "period": 10})",
      R"({"id": 1, "name": "Chip 1", "type": "sinusoidal", "baseLineTime": 0, "baseLineValue": 10, "amplitude": 5, "period": 20})",
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    TempFolder t;
    ASSERT_TRUE(Rod().Save(t.W("model")));
    // Steps of 1 over the range 0 to 100 give 100 stored values. The coefficient rises from 10 to
    // 20 meanwhile, so a time-dependent surface is exercised along with each source.
    const std::string input = std::string(R"({"T_initial": 300, "time": {"type": "uniform", "range": [0, 100], "step": 1},
      "probes": [{"id": 1, "name": "Tip"}], "sources": [)") + source + R"(],
      "htcs": [{"id": 1, "name": "Fin surface", "ambient": {"type": "constant", "value": 300},
                "value": {"type": "curve", "times": [0, 100], "values": [10, 20]}}]})";
    Kelvane k;
    ASSERT_TRUE(Solve(k, t, input, true));
    const auto temps = platform::ParseJson<nlohmann::json>(Read(t.path / "out" / "Temperatures.json"));
    ASSERT_EQ(temps["probes"][0]["value"].size(), 100u);
    for (const auto& v : temps["probes"][0]["value"]) {
      // The rod starts at the ambient 300. The pulse runs between 0 and 20 and the sine between 5
      // and 15, so neither takes heat out; the small margin allows for rounding.
      EXPECT_GT(v.get<double>(), 299.999);
      EXPECT_LT(v.get<double>(), 400.0);
    }
  }
}

namespace {

// Every file the model's saves and exports write, in the order WriteOutputs writes them.
const char* const kOutputs[] = {"model.rom",   "K.mtx",     "C.mtx",   "network.cir",
                                "summary.txt", "ports.cir", "net.vhd", "bci.vhd"};

// Generates a model of `rod` (its source named `source`) and writes every output into "out".
bool WriteOutputs(const Rod& rod, const TempFolder& t, const wchar_t* source) {
  // Set comes first, then the name that overrides the rod's, then the generation, which builds the
  // model from what the setters stored.
  Kelvane k;
  rod.Set(k);
  k.setSourceNames(1, &source);
  const double low = 1, high = 100, h = 10;
  if (!k.generateModel(4, 0.5, 1, &low, &high, nullptr, L"")) return false;
  // Must run first, because it creates the "out" folder that the later exports write into. The
  // chain stops at the first failure.
  return k.saveModel(t.W("out").c_str(), true, true, true, false, L"") &&
         k.saveNetlistWithTwoVariablesPerPort(t.W("out/ports.cir").c_str(), 1, &h) &&
         k.saveNetlistVHDL(L"board", t.W("out/net.vhd").c_str(), 1, &h) &&
         k.exportBCIVHDL(L"board", t.W("out/bci.vhd").c_str());
}

}  // namespace

TEST(KelvaneTest, AKilledSaveLeavesEveryOutputComplete) {
  Rod older, newer;
  newer.n = 25;
  newer.power = 30;
  for (const char* file : kOutputs) {
    // Stops once with the file partly written and once just before it takes its final name. In
    // both cases the old file must still be in place.
    for (const std::string point : {"rom_engine_mid_write:", "rom_engine_before_rename:"}) {
      SCOPED_TRACE(point + file);
      TempFolder t;
      ASSERT_TRUE(WriteOutputs(older, t, L"Chip 1"));
      std::map<std::string, std::string> before;
      for (const char* f : kOutputs) before[f] = Read(t.path / "out" / f);
      // The child process runs the save and dies at the named point, while this process goes on to
      // inspect what it left.
      const int status = platform::files::RunInChildStoppedAt((point + file).c_str(), [&] {
        WriteOutputs(newer, t, L"Chip 2");
      });
      // Without this check a misspelt point would let the child finish normally, and the
      // comparisons would say nothing about a killed save.
      ASSERT_TRUE(platform::files::StoppedAtCrashPoint(status)) << status;
      // Just the file being written is compared with its old content. Files ahead of it in the
      // order are already new: with a stop at network.cir, model.rom and both matrices come from
      // the newer rod. The others must merely be non-empty.
      EXPECT_EQ(Read(t.path / "out" / file), before[file]);
      for (const char* f : kOutputs) EXPECT_FALSE(Read(t.path / "out" / f).empty()) << f;
      Kelvane k;
      int32_t probes = 0, faces = 0;
      // Even with such a mixture of old and new files the folder has to load.
      EXPECT_TRUE(k.loadModel(t.W("out").c_str(), probes, faces));
    }
  }
  // The next save replaces every file and leaves no temporary behind.
  TempFolder t;
  ASSERT_TRUE(WriteOutputs(older, t, L"Chip 1"));
  const int status = platform::files::RunInChildStoppedAt("rom_engine_mid_write:summary.txt",
                                                          [&] { WriteOutputs(newer, t, L"Chip 2"); });
  ASSERT_TRUE(platform::files::StoppedAtCrashPoint(status)) << status;
  ASSERT_TRUE(WriteOutputs(newer, t, L"Chip 2"));
  // The newer rod has 25 cells, so this line cannot come from the older model.
  EXPECT_NE(Read(t.path / "out" / "summary.txt").find("cells 25\n"), std::string::npos);
  EXPECT_NE(Read(t.path / "out" / "bci.vhd").find("chip_2"), std::string::npos);
  for (const char* f : kOutputs) EXPECT_TRUE(platform::files::TemporariesOf(t.path / "out" / f).empty()) << f;
}

TEST(KelvaneTest, OutputsReplaceAPlantedLinkAndNeverWriteThroughIt) {
  TempFolder t;
  fs::create_directories(t.path / "out");
  fs::create_directories(t.path / "elsewhere");
  for (const char* f : kOutputs) {
    std::ofstream(t.path / "elsewhere" / f) << "not to be touched";
    // Each output name is a link to an existing file elsewhere. Opening it for writing in the
    // ordinary way would follow the link and overwrite that file.
    fs::create_symlink(t.path / "elsewhere" / f, t.path / "out" / f);
  }
  ASSERT_TRUE(WriteOutputs(Rod(), t, L"Chip 1"));
  for (const char* f : kOutputs) {
    SCOPED_TRACE(f);
    EXPECT_EQ(Read(t.path / "elsewhere" / f), "not to be touched");
    // Replacing by rename acts on the link itself and not on its target, so a regular file must
    // now stand where the link was.
    EXPECT_FALSE(fs::is_symlink(t.path / "out" / f));
    EXPECT_TRUE(fs::is_regular_file(t.path / "out" / f));
    EXPECT_FALSE(Read(t.path / "out" / f).empty());
  }
}

TEST(KelvaneTest, ModelsAskingThousandsOfSubStepsSolve) {
  // One cell: T = Tss + (T0 - Tss) exp(-t / (C R)), whatever the sub-steps.
  Rod rod;
  rod.n = 1;
  const std::string input = R"({"T_initial": 300.0, "time": {"type": "uniform", "range": [0, 2], "step": 0.25},
    "probes": [{"id": 1, "name": "Tip"}],
    "sources": [{"id": 1, "name": "Chip 1", "type": "constant", "value": 20.0}],
    "htcs": [{"id": 1, "name": "Fin surface", "ambient": {"type": "constant", "value": 300.0},
              "value": {"type": "constant", "value": 10.0}}]})";
  for (const int order : {1000, 2000, 8000}) {
    SCOPED_TRACE(order);
    TempFolder t;
    Kelvane k;
    rod.Set(k);
    const double low = 1, high = 100;
    ASSERT_TRUE(k.generateModel(order, 0.5, 1, &low, &high, nullptr, L""));
    ASSERT_TRUE(k.saveModel(t.W("model").c_str(), false, false, false, false, L""));
    // A second wrapper solves from the saved files, so nothing kept in memory by the generation
    // can help it.
    Kelvane solver;
    ASSERT_TRUE(Solve(solver, t, input, true));
    const auto temps = platform::ParseJson<nlohmann::json>(Read(t.path / "out" / "Temperatures.json"));
    const auto& times = temps["time"];
    const auto& values = temps["probes"][0]["value"];
    // A range of 0 to 2 in steps of 0.25 gives 8 stored times, however many sub-steps lie between
    // them.
    ASSERT_EQ(times.size(), 8u);
    const double tau = rod.c * (rod.rCell + rod.rUnit / rod.h), tss = rod.Steady(0);
    // All points are compared, and more tightly than in the one-cell test above, so error that
    // builds up over thousands of sub-steps would show.
    for (size_t i = 0; i < times.size(); ++i)
      EXPECT_NEAR(values[i].get<double>(), tss + (rod.initial - tss) * std::exp(-times[i].get<double>() / tau), 1e-6);
  }
}

TEST(KelvaneTest, ASolveAskingEndlessWorkIsRefusedWithTheReason) {
  TempFolder t;
  ASSERT_TRUE(Rod().Save(t.W("model")));
  auto model = platform::ParseJson<nlohmann::json>(Read(t.path / "model" / "model.rom"));
  // Changed in the saved file, because the sub-step count is read from there when the solve loads
  // the model.
  model["substeps"] = 2000000000;
  std::ofstream(t.path / "model" / "model.rom") << platform::DumpJson(model);
  const std::string input = R"({"T_initial": 300.0, "time": {"type": "uniform", "range": [0, 10], "step": 1},
    "probes": [{"id": 1, "name": "Tip"}],
    "sources": [{"id": 1, "name": "Chip 1", "type": "constant", "value": 20.0}],
    "htcs": [{"id": 1, "name": "Fin surface", "ambient": {"type": "constant", "value": 300.0},
              "value": {"type": "constant", "value": 10.0}}]})";
  Kelvane k;
  EXPECT_FALSE(Solve(k, t, input, true));
  kelvane::RomLog::instance().finish();
  const auto logs = Logs(t.path / "out", "RomSolver_");
  ASSERT_EQ(logs.size(), 1u);
  // The figures follow from the input: 10 intervals of 2,000,000,000 sub-steps are 2e10 steps, and
  // each costs 20 cells plus 32, so 52 × 2e10 = 1.04e12 against a limit of 1e10. The refusal comes
  // from this estimate, before the steps are run.
  EXPECT_NE(Read(logs[0]).find("2e+10 time steps (2000000000 sub-steps in each of 10 intervals) over 20 cells are "
                               "1.04e+12 cell steps (a step costing 32 cells more), more than the 1e+10 a transient "
                               "solve may take"),
            std::string::npos)
      << Read(logs[0]);
}

TEST(KelvaneTest, ALogNeverWritesThroughALinkPlantedAtItsName) {
  TempFolder t;
  fs::create_directories(t.path / "logs");
  fs::create_directories(t.path / "elsewhere");
  // Links at every name the log may take in the next seconds, dangling into another folder.
  const std::time_t now = std::time(nullptr);
  std::vector<fs::path> targets;
  // Covers the current second and the three after it, in case the clock moves on before the log
  // opens.
  for (int second = 0; second < 4; ++second) {
    const std::time_t at = now + second;
    std::tm tm{};
    ::localtime_r(&at, &tm);
    char stamp[64];
    // Has to match the log's own naming, with unpadded fields, or the links would miss it. tm_year
    // counts from 1900, so 124 gives 24, and tm_mon counts from 0.
    std::snprintf(stamp, sizeof stamp, "Case_%d_%d_%d_%d_%d_%d", tm.tm_year - 100, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    // Also occupies the name with "_2", so that stepping aside from the first name leads to
    // another link.
    for (const std::string suffix : {"", "_2"}) {
      const fs::path target = t.path / "elsewhere" / (std::string(stamp) + suffix + ".log");
      fs::create_symlink(target, t.path / "logs" / (std::string(stamp) + suffix + ".log"));
      targets.push_back(target);
    }
  }
  ASSERT_TRUE(kelvane::RomLog::instance().open(t.W("logs"), L"Case", false));
  kelvane::RomLog::instance().write(std::string("a line"));
  kelvane::RomLog::instance().finish();
  // The targets did not exist, so a log opened through a link would have created one of them.
  for (const auto& target : targets) EXPECT_FALSE(fs::exists(target)) << target;
  const auto logs = Logs(t.path / "logs", "Case_");
  std::size_t regular = 0;
  // The planted links match the prefix too and may still be in the list. symlink_status does not
  // follow them, so just the real log file counts.
  for (const auto& log : logs)
    if (fs::is_regular_file(fs::symlink_status(log))) {
      ++regular;
      EXPECT_NE(Read(log).find("a line"), std::string::npos);
    }
  EXPECT_EQ(regular, 1u);
}

TEST(KelvaneTest, TheEngineLogIsNeverWrittenThroughALinkPlantedAtItsName) {
  TempFolder t;
  std::ofstream(t.path / "outside.txt") << "not to be touched";
  fs::create_symlink(t.path / "outside.txt", t.path / "engine.log");
  // The second link points at nothing. Writing through it would create missing.txt, where the
  // first would change an existing file.
  fs::create_symlink(t.path / "missing.txt", t.path / "dangling.log");
  for (const char* log : {"engine.log", "dangling.log"}) {
    SCOPED_TRACE(log);
    Kelvane k;
    Rod().Set(k);
    const double low = 1, high = 100;
    // The generation must succeed even though its log name is taken by a link.
    ASSERT_TRUE(k.generateModel(4, 0.5, 1, &low, &high, nullptr, t.W(log).c_str()));
  }
  EXPECT_EQ(Read(t.path / "outside.txt"), "not to be touched");
  EXPECT_FALSE(fs::exists(t.path / "missing.txt"));
  // Without a link the log is kept.
  Kelvane k;
  Rod().Set(k);
  const double low = 1, high = 100;
  ASSERT_TRUE(k.generateModel(4, 0.5, 1, &low, &high, nullptr, t.W("plain.log").c_str()));
  // Shows that the log is normally written, so the link checks above do not pass merely because
  // logging is off.
  EXPECT_NE(Read(t.path / "plain.log").find("model generated: 20 cells"), std::string::npos);
}
