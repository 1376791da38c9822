// The FMU export end to end: the package read back with libzip, the model description checked
// against the FMI 1.0 schema, the C sources compiled with -Wall -Werror (and with AddressSanitizer
// into a small C harness), the exported functions listed by nm, and the outputs of the compiled
// model compared with the viewer's evaluation of the same model texts.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "study/rsm/fmu_c_sources.h"
#include "study/rsm/fmu_export.h"
#include "study/rsm/fmu_model_description.h"
#include "study/rsm/tests/fmu_check.h"
#include "study/rsm/tests/fmu_fixture.h"
#include "viewer/core/compact_model.h"

namespace fs = std::filesystem;
using rsm_test::Component;
using rsm_test::ScratchDir;
using namespace rsm_test::fmu_check;

namespace {

// Reference values of every output at the inputs x, from the viewer's reading of the model texts.
std::vector<double> Expected(const Component& c, const std::vector<double>& x) {
  // The values come out in the order of the model's outputs, which is the order in which the test
  // reads the compiled model, so index k means the same output on both sides.
  std::vector<double> y;
  // Both pressure drops sit in one model text, so a single evaluation serves them. ViewerValues
  // returns an empty map when the text does not load or the number of inputs differs, and at()
  // then throws instead of letting a default 0 pass as a reference value.
  auto dp = ViewerValues(c.surface.pressureDropText, x);
  for (const auto& o : c.model.outputs) {
    const std::string name = UTF8Encode(o.displayName);
    if (o.kind == 2) y.push_back(dp.at(name));
    if (o.kind == 3) {
      // An enthalpy surface is fitted on some of the inputs only, so its own positions pick them
      // out of x. For arm A they are 0, 1 and 3, and x = {0.3, -0.2, 0.7, 0.1} becomes {0.3, -0.2,
      // 0.1}. An output that matches no definition adds nothing, and the caller's size check then
      // fails.
      for (const auto& d : c.surface.enthalpyDefinitions)
        if (d.name == o.plainName) {
          std::vector<double> sub;
          for (auto p : d.inputPositions) sub.push_back(x[p]);
          y.push_back(ViewerValues(d.modelText, sub).at(name));
        }
    }
    if (o.kind == 4) y.push_back(ViewerValues(c.surface.netHeatFlowText, x).at(name));
  }
  return y;
}

// One exported component with its package read back and unpacked. The constructor only stores the
// outcome in ok and error, because GoogleTest's fatal assertions cannot be used in a constructor;
// the test asserts on them first.
struct Exported {
  ScratchDir dir;
  Component component;
  fs::path fmu, unpacked;
  std::vector<Entry> entries;
  std::string error;
  bool ok = false;
  explicit Exported(bool thermal) : component(rsm_test::MakeComponent(thermal)) {
    fmu = dir.path / "component.fmu";
    unpacked = dir.path / "unpacked";
    fmu::CharacterisationMetadata metadata;
    metadata.modelName = component.model.name;
    ok = fmu::ExportRsmFmu(fmu.wstring(), component.model, metadata, component.rows, nullptr, &error);
    entries = ReadZip(fmu);
    Extract(entries, unpacked);
  }
};

}  // namespace

// The parameter is the thermal flag of the fixture: false gives two inputs and two outputs, true
// gives four inputs and five outputs.
class FmuExport : public ::testing::TestWithParam<bool> {};

TEST_P(FmuExport, PackageCompilesAndAgreesWithTheViewer) {
  Exported e(GetParam());
  ASSERT_TRUE(e.ok) << e.error;
  ASSERT_FALSE(e.component.surface.pressureDropText.empty());
  std::set<std::string> names;
  for (const auto& entry : e.entries) names.insert(entry.name);
  for (const char* expected :
       {"modelDescription.xml", "sources/", "binaries/", "documentation/", "resources/",
        "resources/geometry/", "resources/rsmresults.dat", "resources/metadata.xml",
        "sources/Veltra_RSMFmu.c", "sources/Veltra_RSMFmu.h", "sources/fmuTemplate.c",
        "sources/designSpace.h", "sources/parameters.h", "sources/modelDescription.h", "sources/output_0.h",
        "sources/output_1.h", "sources/fmiModelFunctions.h"})
    EXPECT_TRUE(names.count(expected)) << expected;
  // There is one output_N.h for each output, so the three thermal outputs add the numbers 2 to 4
  // to the two of a hydraulic component.
  if (GetParam()) {
    for (const char* expected :
         {"sources/output_2.h", "sources/output_3.h", "sources/output_4.h",
          "resources/Delta_Total_Enthalpy_A_rsmresults.dat", "resources/Net_Heat_Flow_rsmresults.dat"})
      EXPECT_TRUE(names.count(expected)) << expected;
  }
  // Nothing but the package is packed; nothing is staged beside the destination.
  EXPECT_EQ(std::distance(fs::directory_iterator(e.dir.path), fs::directory_iterator()), 2);

  // Without a schema xmllint checks only that the file is well-formed, so this step needs no
  // outside data and runs everywhere.
  EXPECT_EQ(Shell("xmllint --noout '" + (e.unpacked / "resources/metadata.xml").string() + "'"), 0);

  const fs::path sources = e.unpacked / "sources";
  // The library, the symbol list and the harness go into the same scratch folder, so they may be
  // written only after the count above, which expects just component.fmu and unpacked.
  const fs::path library = e.dir.path / "model.so";
  // gcc gets a single .c file, which has to pull in the other sources through its includes. The
  // check is fatal because every later step up to the harness needs the library.
  ASSERT_EQ(Shell("gcc -std=c99 -Wall -Wextra -Werror -Wno-unknown-pragmas -Wno-unused-parameter -O2 -shared -fPIC -I'" + sources.string() + "' -o '" +
                  library.string() + "' '" + (sources / "Veltra_RSMFmu.c").string() + "' -lm"),
            0);
  const fs::path symbols = e.dir.path / "symbols.txt";
  ASSERT_EQ(Shell("nm -D --defined-only '" + library.string() + "' > '" + symbols.string() + "'"), 0);
  // In nm's listing " T " marks a global function in the code section. The search includes that
  // mark and the line end, so a local symbol or a longer name with the same beginning does not
  // count as a match.
  const std::string listed = rsm_test::ReadFile(symbols);
  for (const char* f : {"fmiGetModelTypesPlatform",
                        "fmiGetVersion",
                        "fmiInstantiateModel",
                        "fmiFreeModelInstance",
                        "fmiSetDebugLogging",
                        "fmiSetTime",
                        "fmiSetContinuousStates",
                        "fmiCompletedIntegratorStep",
                        "fmiSetReal",
                        "fmiSetInteger",
                        "fmiSetBoolean",
                        "fmiSetString",
                        "fmiInitialize",
                        "fmiGetDerivatives",
                        "fmiGetEventIndicators",
                        "fmiGetReal",
                        "fmiGetInteger",
                        "fmiGetBoolean",
                        "fmiGetString",
                        "fmiEventUpdate",
                        "fmiGetContinuousStates",
                        "fmiGetNominalContinuousStates",
                        "fmiGetStateValueReferences",
                        "fmiTerminate"})
    EXPECT_NE(listed.find(std::string(" T Veltra_RSMFmu_") + f + "\n"), std::string::npos) << f;

  // Linking with -shared accepts undefined symbols. RTLD_NOW resolves all functions at load time,
  // so a missing one fails here with dlerror's text and not in the middle of a later call.
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  using Instantiate = void* (*)(const char*, const char*, Callbacks, char);
  using SetReal = int (*)(void*, const unsigned*, size_t, const double*);
  using GetReal = int (*)(void*, const unsigned*, size_t, double*);
  using Free = void (*)(void*);
  // dlsym knows no types, so the signatures above must match the C functions exactly, including
  // Callbacks being passed by value.
  auto instantiate = reinterpret_cast<Instantiate>(dlsym(handle, "Veltra_RSMFmu_fmiInstantiateModel"));
  auto setReal = reinterpret_cast<SetReal>(dlsym(handle, "Veltra_RSMFmu_fmiSetReal"));
  auto getReal = reinterpret_cast<GetReal>(dlsym(handle, "Veltra_RSMFmu_fmiGetReal"));
  auto freeInstance = reinterpret_cast<Free>(dlsym(handle, "Veltra_RSMFmu_fmiFreeModelInstance"));
  ASSERT_TRUE(instantiate && setReal && getReal && freeInstance);
  // calloc fits as the allocator because it takes a count and a size and returns zeroed memory.
  const Callbacks callbacks{Logger, calloc, free};
  std::ostringstream guid;
  guid << "{" << fmu::c_src::GuidText(e.component.model.guid) << "}";
  EXPECT_EQ(instantiate("wrong", "{00000000-0000-0000-0000-000000000000}", callbacks, 0), nullptr);
  void* instance = instantiate("component", guid.str().c_str(), callbacks, 0);
  ASSERT_NE(instance, nullptr);

  const auto& model = e.component.model;
  // The fixture leaves all value references at 0, so the export has to have written the real ones
  // into the model. Each output takes two, its value and its derivative: a hydraulic component has
  // outputs 0 and 2, and its inputs start at 4.
  std::vector<unsigned> inRefs, outRefs;
  for (const auto& i : model.inputs) inRefs.push_back(static_cast<unsigned>(i.valueReference));
  for (const auto& o : model.outputs) outRefs.push_back(static_cast<unsigned>(o.valueReference));
  // Start values: the inputs' first values, as the model description declares them.
  std::vector<double> starts(inRefs.size());
  // The inputs are read before anything is set or initialized, so instantiation alone must have
  // put the start values in place. They are 0.25, 0.5, 0.75 and 1.0, exact in binary, hence the
  // comparison without a tolerance.
  ASSERT_EQ(getReal(instance, inRefs.data(), inRefs.size(), starts.data()), 0);
  for (std::size_t j = 0; j < starts.size(); ++j) EXPECT_EQ(starts[j], model.inputs[j].firstValue);

  // The kriging responses share the logarithms of the distances of each input to the design table
  // while that input is unchanged: points that change one input at a time, return to an earlier
  // point, and sit on a design row (distance 0) catch a stale or missing share.
  const std::vector<double> designRow = e.component.rows.at(7);
  std::vector<std::vector<double>> points{{0.3, -0.2, 0.7, 0.1}, {-0.9, 0.55, 1.3, -0.6}, {1.0, 0.75, 2.0, 1.0},
                                          {-0.9, 0.55, 1.3, -0.6}, {0.25, 0.55, 1.3, -0.6}, {0.25, -0.35, 1.3, -0.6},
                                          {0.25, -0.35, 1.3, 0.4}, {0.25, -0.35, 0.2, 0.4}, {0.3, -0.2, 0.7, 0.1}};
  std::vector<double> onRow = designRow;
  // This pads a hydraulic row to the length of the other points; a thermal row already has four
  // values and stays as it is.
  onRow.resize(4, 0.5);
  points.push_back(onRow);
  // The step of 0.125 is half the grid spacing of this input, so it leaves the design values while
  // the other inputs keep a distance of 0 to the row.
  onRow[1] += 0.125;
  points.push_back(onRow);
  for (const auto& x : points) {
    // A hydraulic model takes only the first two values. Points that differ in the last two then
    // repeat the same inputs, which also tests setting an unchanged value.
    const std::vector<double> in(x.begin(), x.begin() + static_cast<long>(inRefs.size()));
    ASSERT_EQ(setReal(instance, inRefs.data(), inRefs.size(), in.data()), 0);
    std::vector<double> out(outRefs.size());
    ASSERT_EQ(getReal(instance, outRefs.data(), outRefs.size(), out.data()), 0);
    const std::vector<double> expected = Expected(e.component, in);
    ASSERT_EQ(expected.size(), out.size());
    // The tolerance is relative for values above 1 and absolute below: an expected 20 allows
    // 2e-11, an expected 0.01 allows 1e-12.
    for (std::size_t k = 0; k < out.size(); ++k)
      EXPECT_NEAR(out[k], expected[k], 1e-12 * std::max(1.0, std::fabs(expected[k]))) << "output " << k;
  }
  const unsigned badRef = 1000;
  double value = 0;
  EXPECT_NE(getReal(instance, &badRef, 1, &value), 0);
  // The instance must be freed before dlclose, because the function that frees it lives in the
  // library.
  freeInstance(instance);
  dlclose(handle);

  // The same sources in a small C harness under AddressSanitizer and UndefinedBehaviorSanitizer.
  const fs::path harness = e.dir.path / "harness.c";
  // The harness calls the plain fmi names while the library exports prefixed ones, so the
  // package's headers must map one to the other. Reading all reals covers derivatives and inputs
  // as well as outputs. Each failing call has its own exit code, 2 to 6.
  std::ofstream(harness)
      << "#include <stdio.h>\n#include <stdlib.h>\n#include \"modelDescription.h\"\n"
         "#include \"fmiModelFunctions.h\"\n"
         "static void logger(fmiComponent c, fmiString n, fmiStatus s, fmiString k, fmiString m, ...)"
         " { (void)c; (void)n; (void)s; (void)k; (void)m; }\n"
         "int main(void) {\n  fmiCallbackFunctions f = { logger, calloc, free };\n"
         "  fmiComponent c = fmiInstantiateModel(\"h\", MODEL_GUID, f, fmiFalse);\n"
         "  fmiValueReference vr[NUMBER_OF_REALS]; fmiReal v[NUMBER_OF_REALS]; fmiEventInfo info;\n"
         "  size_t i;\n  if (!c) return 2;\n  for (i = 0; i < NUMBER_OF_REALS; i++) vr[i] = "
         "(fmiValueReference)i;\n"
         "  if (fmiInitialize(c, fmiFalse, 0, &info) != fmiOK) return 3;\n"
         "  if (fmiGetReal(c, vr, NUMBER_OF_REALS, v) != fmiOK) return 4;\n"
         "  if (fmiGetContinuousStates(c, v, NUMBER_OF_STATES) != fmiOK) return 5;\n"
         "  if (fmiGetDerivatives(c, v, NUMBER_OF_STATES) != fmiOK) return 6;\n"
         "  fmiTerminate(c);\n  fmiFreeModelInstance(c);\n  return 0;\n}\n";
  const fs::path asan = e.dir.path / "harness";
  // This is a program of its own because code built with AddressSanitizer needs that runtime in
  // the process from the start. Without -fno-sanitize-recover=all, undefined behaviour would only
  // be printed and the exit code would stay 0.
  ASSERT_EQ(Shell("gcc -std=c99 -Wall -Werror -Wno-unknown-pragmas -g -fsanitize=address,undefined -fno-sanitize-recover=all -I'" +
                  sources.string() + "' -o '" + asan.string() + "' '" + harness.string() + "' '" +
                  (sources / "Veltra_RSMFmu.c").string() + "' -lm"),
            0);
  EXPECT_EQ(Shell("'" + asan.string() + "'"), 0);

  // Last, as it needs outside data: the model description against the FMI 1.0 schema.
  const fs::path schema = FmiSchemaFile();
  // The skip ends the test here, but a failure recorded earlier still counts as a failure.
  if (schema.empty()) GTEST_SKIP() << kNoFmiSchema;
  EXPECT_EQ(CheckModelDescription(schema, e.unpacked / "modelDescription.xml"), 0);
}

INSTANTIATE_TEST_SUITE_P(HydraulicAndThermal, FmuExport, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Thermal" : "Hydraulic"; });
