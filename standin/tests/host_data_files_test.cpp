// Host data files: golden files for each request code, and a reader that follows what the
// study's readers take from them (parameters, goals, materials, units).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "fileio/project_settings.h"
#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "standin/host_data_files.h"
#include "standin/solver/safe_files.h"
#include "standin/tests/test_env.h"

namespace standin_test {
namespace {

// The folder comes from a macro set at build time, so the tests do not depend on the directory
// they are started in.
const fs::path kGolden = fs::path(TARNWELL_TEST_DATA_DIR) / "golden";

// ---- the reference reader ----

std::string Decode64(const std::string& text) {
  // The position of a character in this text is its six-bit value.
  static const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned v = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    const auto p = abc.find(c);
    // A character outside the alphabet, a line break included, voids the whole result instead of
    // being skipped.
    if (p == std::string::npos) return {};
    // Bits already written out stay in the upper part of v and are finally shifted out, which is
    // well defined for an unsigned type.
    v = (v << 6) | static_cast<unsigned>(p);
    bits += 6;
    // "TWE=" shows the steps: T and W give 12 bits, of which the upper eight are 'M' and four
    // remain; E makes ten, which gives 'a' and leaves two. The '=' then ends the loop and the two
    // spare bits are dropped.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((v >> bits) & 0xFF);
    }
  }
  return out;
}

// The result of the lookup is dropped, so callers cannot tell a missing key from an empty text.
std::string S(const CZNQProjectSettings& n, const wchar_t* key) {
  std::wstring w;
  n.GetString(key, w);
  return platform::ToUtf8(w);
}
double Dbl(const CZNQProjectSettings& n, const wchar_t* key) {
  double d = 0;
  n.GetDouble(key, d);
  return d;
}
// The default is put in before the lookup, so a caller for whom 0 has a meaning can choose another
// number to stand for a missing key.
int Int(const CZNQProjectSettings& n, const wchar_t* key, int dflt = 0) {
  int i = dflt;
  n.GetInt(key, i);
  return i;
}
std::vector<CZNQProjectSettings> List(const CZNQProjectSettings& n, const wchar_t* key) {
  std::vector<CZNQProjectSettings> out;
  n.GetChildren(key, out);
  return out;
}

// A parameter in the form the checks below use, whether it came from the user's collection or from
// a feature.
struct Param {
  std::string group, feature, name, id;
  // 2 is the kind assumed when the file gives no value type.
  int type = 0, units = 0, value_kind = 2;
  double value = 0;
  std::string material;
  bool main = false;
  // Tells how a limit applies: 0 for none, 1 for a limit that may itself be reached, 2 for one
  // that may not. The limit's number has a meaning only if its mode is not 0.
  int lower_mode = 0, upper_mode = 0;
  double lower = 0, upper = 0;
};

// Feature and user parameters as the parameter-file reader makes them.
std::vector<Param> ReadParameters(const CZNQProjectSettings& root) {
  std::vector<Param> out;
  for (const auto& u : List(root, L"UserParameterCollection")) {
    // IsVisible is a set of flags and only bit 2 counts here: a parameter with 3 is read, one with
    // 1 is skipped.
    if (!(Int(u, L"IsVisible") & 2)) continue;
    // The default of -1 makes a parameter without a type fail the range check; a default of 0
    // would let it pass as kind 0.
    const int type = Int(u, L"Type", -1);
    if (type < 0 || type > 2) continue;
    Param p;
    p.group = "user";
    p.feature = S(u, L"ComponentName");
    p.name = S(u, L"UserParameterName");
    p.id = S(u, L"UserParameterUUID");
    p.value_kind = type;
    p.value = Dbl(u, L"Value");
    p.units = Int(u, L"ExcelParameterUnit");
    out.push_back(p);
  }
  for (const auto& t : List(root, L"FeaturesType"))
    for (const auto& f : List(t, L"Features"))
      for (const auto& e : List(f, L"PS_Parameters")) {
        if (!(Int(e, L"IsVisible") & 2)) continue;
        Param p;
        p.group = S(t, L"FeatureGroupName");
        p.feature = S(f, L"FeatureNAME");
        p.name = S(e, L"Name");
        p.id = S(e, L"ParameterID");
        p.type = Int(e, L"Type");
        int is_main = 0;
        // A parameter is the main one if the lookup of IsMain succeeds; the number stored there is
        // not looked at.
        p.main = e.GetInt(L"IsMain", is_main);
        // For these types Value holds a reference to a material as text and not a number, so
        // units, value and limits keep their defaults.
        if (p.type == 1209 || (p.type >= 1224 && p.type <= 1226)) {
          p.material = S(e, L"Value");
        } else {
          p.units = Int(e, L"Units");
          p.value = Dbl(e, L"Value");
          const int vt = Int(e, L"ValueType", 2);
          // Any value type other than 0 or 1 is treated as 2, so an unexpected 5 also becomes 2.
          p.value_kind = vt == 0 ? 0 : (vt == 1 ? 1 : 2);
          // Value type 0 carries no limits, and both modes stay 0 even if the file has limit keys.
          if (vt != 0) {
            // The inclusive limit wins: ValueGreater is looked up only if ValueGreaterEqual is
            // absent. For the upper side an inclusive limit is the one form read.
            if (e.GetDouble(L"ValueGreaterEqual", p.lower))
              p.lower_mode = 1;
            else if (e.GetDouble(L"ValueGreater", p.lower))
              p.lower_mode = 2;
            if (e.GetDouble(L"ValueLessEqual", p.upper)) p.upper_mode = 1;
          }
        }
        out.push_back(p);
      }
  return out;
}

// Materials of a section: (group path, name, UUID), depth first as the tree reader walks it.
void ReadMaterialTree(const CZNQProjectSettings& node, const std::string& path,
                      std::vector<std::tuple<std::string, std::string, std::string>>& out) {
  // The subgroups are walked before the node's own materials, so a material placed directly in the
  // section comes after all those in groups. The path grows by one part per level, from an empty
  // text to "/Metals".
  for (const auto& g : List(node, L"Materials")) ReadMaterialTree(g, path + "/" + S(g, L"Path"), out);
  for (const auto& m : List(node, L"Material")) out.emplace_back(path, S(m, L"Name"), S(m, L"UUID"));
}

// A file that does not load is recorded as a failure and an empty root is returned, so the calling
// test goes on and its own checks fail as well.
CZNQProjectSettings Load(const fs::path& file) {
  CZNQProjectSettings root;
  EXPECT_TRUE(root.LoadFromFile(file.wstring())) << file;
  return root;
}

// GoogleTest builds a new fixture for every test, so each one works on an environment and a
// project of its own.
class HostDataFiles : public ::testing::Test {
 protected:
  Env env_;
  // Writes into the core's private folder, where the project accepts data files. The code is part
  // of the name, so files for different codes can exist side by side in one test.
  fs::path Write(int code) {
    const fs::path p = env_.core->PrivateFolder() / ("PSIN" + std::to_string(code) + ".txt");
    EXPECT_TRUE(env_.doc->HostProject()->WriteDataFile(code, p.wstring())) << code;
    return p;
  }
};

TEST_F(HostDataFiles, EachRequestCodeEqualsItsGoldenFile) {
  // Setting the variable to anything, even an empty text, rewrites the golden files. The
  // comparison then passes by construction, so the changed files have to be looked at by hand.
  const bool update = std::getenv("TARNWELL_UPDATE_GOLDEN") != nullptr;
  // Codes are sums of single requests, and one file answers them all: 2049 is 2048 + 1, 3083 is
  // 2048 + 1024 + 8 + 2 + 1, and 464 is 256 + 128 + 64 + 16.
  for (int code : {1, 2, 4, 8, 16, 32, 64, 128, 256, 1024, 2049, 3083, 464}) {
    SCOPED_TRACE(code);
    std::string written, golden;
    ASSERT_TRUE(standin::ReadWholeFile(Write(code), written));
    const fs::path g = kGolden / ("host_" + std::to_string(code) + ".txt");
    if (update) {
      ASSERT_TRUE(standin::WriteFileAtomic(g, written));
    }
    ASSERT_TRUE(standin::ReadWholeFile(g, golden)) << g;
    EXPECT_EQ(written, golden);
  }
}

TEST_F(HostDataFiles, EveryFileCarriesUnitsAndTheOriginalConfiguration) {
  for (int code : {1, 32, 3083}) {
    const auto root = Load(Write(code));
    // The unit state is JSON packed in Base64 inside a single value. It holds the system, and the
    // symbol and the number of digits by unit kind.
    const Json state = platform::ParseJson<Json>(Decode64(S(root, L"Units")));
    EXPECT_EQ(state["s"], "SI");
    EXPECT_EQ(state["u"]["20"], "°C");
    EXPECT_EQ(state["d"]["20"], 2);
    EXPECT_EQ(S(root, L"OriginalConfig"), "Default");
  }
}

TEST_F(HostDataFiles, ParametersReadAsTheStudyReadsThem) {
  const auto params = ReadParameters(Load(Write(2049)));  // feature and user parameters
  ASSERT_EQ(params.size(), 3u);
  EXPECT_EQ(params[0].name, "Ambient");
  EXPECT_EQ(params[0].feature, "Enclosure");
  // Values are written in base units, here kelvin, although the file's unit state shows
  // temperatures in °C.
  EXPECT_EQ(params[0].value, 293.15);
  EXPECT_EQ(params[0].units, 20);
  // The same UUID as that of Aluminium in the material tree test; a material parameter refers to
  // its material by this id and not by name.
  EXPECT_EQ(params[1].material, "7E3A9B51-1C2D-4E6F-8A9B-0C1D2E3F4A5B");
  EXPECT_EQ(params[1].type, 1209);
  EXPECT_TRUE(params[1].main);
  EXPECT_EQ(params[2].name, "Heat Power");
  EXPECT_EQ(params[2].id, "HeatPower");
  EXPECT_EQ(params[2].value, 10);
  EXPECT_EQ(params[2].units, 8);
  EXPECT_EQ(params[2].lower_mode, 1);
  EXPECT_EQ(params[2].upper_mode, 1);
  EXPECT_EQ(params[2].upper, 200);
  // Computation domain with the user parameters.
  std::vector<double> domain;
  // Six numbers in three pairs, each with the low end before the high end.
  EXPECT_TRUE(Load(Write(2048)).GetDoubleVector(L"ComputationDomain", domain));
  EXPECT_EQ(domain, (std::vector<double>{-0.05, 0.05, -0.05, 0.05, -0.02, 0.08}));
}

TEST_F(HostDataFiles, DimensionsDesignTableVariablesAndGoals) {
  const auto dims = List(Load(Write(2)), L"Dimensions");
  ASSERT_EQ(dims.size(), 1u);  // only the selected one
  EXPECT_EQ(S(dims[0], L"Name"), "FinHeight");
  EXPECT_EQ(Dbl(dims[0], L"Value"), 0.02);
  EXPECT_EQ(Int(dims[0], L"Units"), 10);
  const auto table = List(Load(Write(4)), L"DesignTable");
  ASSERT_EQ(table.size(), 1u);
  // A design table cell is compared as text, since it is stored the way it was entered and not as
  // a number.
  EXPECT_EQ(S(table[0], L"Value"), "0.003");
  const auto vars = List(Load(Write(1024)), L"Variables");
  ASSERT_EQ(vars.size(), 1u);
  EXPECT_EQ(S(vars[0], L"DocumentName"), "Heatsink.part");
  // The key Variables occurs on two levels: the outer entries stand for documents, the inner ones
  // for the variables of that document.
  ASSERT_EQ(List(vars[0], L"Variables").size(), 1u);
  EXPECT_EQ(Dbl(List(vars[0], L"Variables")[0], L"Value"), 12);
  const auto goals = List(Load(Write(8)), L"Goals");
  ASSERT_EQ(goals.size(), 3u);
  // The angle brackets in this name show that markup characters survive writing and reading.
  EXPECT_EQ(S(goals[2], L"Name"), "Junction <RC>");
  EXPECT_EQ(S(goals[0], L"UUID"), "A1B2C3D4-0001-4000-8000-000000000001");
  EXPECT_EQ(Int(goals[0], L"Units"), 20);
}

TEST_F(HostDataFiles, MaterialTreesOfAllFourSections) {
  const auto root = Load(Write(464));
  std::vector<std::tuple<std::string, std::string, std::string>> solids, surfaces;
  // If a section is missing, at() throws and the test fails there, where an index operator would
  // read past the end of the list.
  ReadMaterialTree(List(root, L"Materials").at(0), "", solids);
  ReadMaterialTree(List(root, L"RadiativeSurfaces").at(0), "", surfaces);
  ASSERT_EQ(solids.size(), 3u);
  EXPECT_EQ(solids[0], std::make_tuple(std::string("/Metals"), std::string("Aluminium"),
                                       std::string("7E3A9B51-1C2D-4E6F-8A9B-0C1D2E3F4A5B")));
  // This material lies directly in the section, outside any group, and therefore comes last.
  EXPECT_EQ(std::get<1>(solids[2]), "Custom alloy");
  ASSERT_EQ(surfaces.size(), 1u);
  EXPECT_EQ(std::get<1>(surfaces[0]), "Black body");
  EXPECT_EQ(List(root, L"ContactConductances").size(), 1u);
  // The configuration-folder prefix resolves against the file's own folder.
  const auto custom = List(List(root, L"Materials")[0], L"Material").at(0);
  const std::string file = S(custom, L"File");
  // The placeholder must have been replaced by a real folder, because a reader of the written file
  // could not resolve it.
  EXPECT_EQ(file.find("${CONFIGDIR}"), std::string::npos) << file;
  EXPECT_NE(file.find("custom.mat"), std::string::npos) << file;
}

TEST_F(HostDataFiles, UnknownCodesAndOutsidePathsAreRefused) {
  auto project = env_.doc->HostProject();
  // Code 0 asks for nothing, and 1 << 20 is a bit that stands for no request; neither may produce
  // a file.
  EXPECT_FALSE(project->WriteDataFile(0, (env_.core->PrivateFolder() / "a.txt").wstring()));
  EXPECT_FALSE(project->WriteDataFile(1 << 20, (env_.core->PrivateFolder() / "b.txt").wstring()));
  EXPECT_FALSE(project->WriteDataFile(8, L"/etc/standin-should-not-exist.txt"));
  // This path begins with the private folder as text but leaves it through "..", so comparing the
  // beginning of the path would not be enough to refuse it.
  EXPECT_FALSE(project->WriteDataFile(8, (env_.core->PrivateFolder() / ".." / "escape.txt").wstring()));
  // A refusal must also leave nothing behind at the place the path leads to.
  EXPECT_FALSE(fs::exists(env_.core->PrivateFolder().parent_path() / "escape.txt"));
  EXPECT_FALSE(project->GetLastError().empty());
  // A folder that cannot take the file: reported, not a success.
  EXPECT_FALSE(project->WriteDataFile(8, (env_.core->PrivateFolder() / "missing" / "c.txt").wstring()));
}

}  // namespace
}  // namespace standin_test

namespace {

// The core's private folder is a work folder with an owner: gone when the core goes, and one a
// killed core left (its owner file held by nobody) is swept by the next core; a live core's stays.
TEST(CorePrivateFolder, GoesWithTheCoreAndAKilledCoresIsSweptByTheNext) {
  // The process id keeps test runs that happen at the same time out of each other's folder.
  const fs::path tmp = fs::temp_directory_path() / ("core_private_" + std::to_string(::getpid()));
  // Process ids are reused, so an earlier run may have left a folder of this name.
  fs::remove_all(tmp);
  fs::create_directories(tmp / "standin-core-killed");
  // The temporary stream closes the file at the end of the statement, so no process holds it, as
  // after a core that was killed.
  std::ofstream(tmp / "standin-core-killed" / ".owner") << "1\n";
  std::ofstream(tmp / "standin-core-killed" / "left.txt") << "x";
  const char* was = std::getenv("TMPDIR");
  // The text is copied because setenv may invalidate the pointer that getenv returned; after that,
  // was is only compared with null.
  const std::string kept = was ? was : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  fs::path first, second;
  {
    platform::runtime::Executor executor;
    standin::CoreOptions options;
    options.runtime_dir = tmp / "runtime";
    standin::StandinCore core(options, executor);
    // The private folder is placed under TMPDIR, so the variable must be set before the core is
    // created.
    first = core.PrivateFolder();
    EXPECT_EQ(first.parent_path(), tmp);
    // The abandoned folder is already gone by now, although it still held a file besides its owner
    // file.
    EXPECT_FALSE(fs::exists(tmp / "standin-core-killed"));
    {
      // This second core starts while the first is alive, so its sweep comes across a folder whose
      // owner file is held.
      standin::StandinCore other(options, executor);
      second = other.PrivateFolder();
      EXPECT_TRUE(fs::is_directory(first)) << "a live core's folder stays";
    }
    EXPECT_FALSE(fs::exists(second));
  }
  // A variable that was not set before is removed again, since an empty TMPDIR is not the same as
  // none.
  if (was) ::setenv("TMPDIR", kept.c_str(), 1);
  else ::unsetenv("TMPDIR");
  EXPECT_FALSE(fs::exists(first));
  fs::remove_all(tmp);
}

}  // namespace
