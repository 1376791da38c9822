// The FMU of a real study: the heatsink design solved on the stand-in core, its goals fitted
// over its parameters and exported with the host project's geometry; the package passes the
// FMI 1.0 schema, its sources compile with warnings as errors, and the compiled model gives the
// viewer core's values of the same model text.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "numerics/cmo_optimizer.h"
#include "study/rsm/adapters/design_surfaces.h"
#include "study/rsm/adapters/tests/solved_study.h"
#include "study/rsm/tests/fmu_check.h"
#include "study/rsm/text_helpers.h"

namespace fs = std::filesystem;
using namespace rsm_test::fmu_check;
using rsm_test::ScratchDir;

TEST(DesignFmu, RealStudyExportsCompilesAndAgreesWithTheViewer) {
  REQUIRE_STUDY();
  rsm::adapters::DesignResponseTable view(study.harness.table);
  ZOR::CMOOptimizer optimizer;
  ScratchDir dir;
  const auto fit = rsm::adapters::FitDesignSurfaces(view, (dir.path / "design.dat").wstring(), optimizer);
  ASSERT_EQ(fit.code, 0);
  rsm::adapters::FmuRecords records;
  rsm::adapters::MakeDesignFmu(view, fit, L"Heatsink <design> & \"fins\"", records);
  ASSERT_EQ(records.model.inputs.size(), 2u);
  ASSERT_EQ(records.model.outputs.size(), 2u);
  ASSERT_EQ(records.rows.size(), 9u);
  EXPECT_EQ(records.rows[4], (std::vector<double>{10, 0.02}));
  EXPECT_EQ(records.model.inputs[0].firstValue, 5);
  EXPECT_EQ(records.model.inputs[0].secondValue, 15);

  std::string error;
  auto host = study.OpenHost(error);
  ASSERT_TRUE(host) << error;
  fmu::CharacterisationMetadata metadata;
  metadata.modelName = records.model.name;
  const fs::path package = dir.path / "heatsink.fmu";
  ASSERT_TRUE(fmu::ExportRsmFmu(package.wstring(), records.model, metadata, records.rows, host.get(), &error))
      << error;

  const auto entries = ReadZip(package);
  std::set<std::string> names;
  for (const auto& e : entries) names.insert(e.name);
  for (const char* expected : {"modelDescription.xml", "resources/rsmresults.dat", "resources/metadata.xml",
                               "resources/geometry/Veltra_RSMFmu.cad_geom", "sources/Veltra_RSMFmu.c",
                               "sources/output_0.h", "sources/output_1.h", "sources/designSpace.h"})
    EXPECT_TRUE(names.count(expected)) << expected;
  for (const auto& e : entries) {
    if (e.name == "resources/geometry/Veltra_RSMFmu.cad_geom") {
      EXPECT_EQ(e.data, rsm_test::ReadFile(host->GeometryPath()));
    }
  }
  const fs::path unpacked = dir.path / "unpacked";
  Extract(entries, unpacked);

  EXPECT_EQ(Shell("xmllint --noout '" + (unpacked / "resources/metadata.xml").string() + "'"), 0);

  CompiledFmu compiled(unpacked / "sources", dir.path / "model.so", records.model);
  ASSERT_TRUE(compiled.ok());
  EXPECT_EQ(compiled.InstantiateWith("{00000000-0000-0000-0000-000000000000}"), nullptr);
  for (const auto& x :
       std::vector<std::vector<double>>{{7.5, 0.0175}, {12.25, 0.0231}, {15, 0.015}, {10, 0.02}}) {
    const std::vector<double> out = compiled.Outputs(x);
    ASSERT_EQ(out.size(), 2u);
    const auto expected = ViewerValues(fit.modelText, x);
    for (std::size_t k = 0; k < out.size(); ++k) {
      const std::string name = ViewerName(UTF8Encode(records.model.outputs[k].displayName));
      ASSERT_TRUE(expected.count(name)) << name;
      EXPECT_NEAR(out[k], expected.at(name), 1e-12 * std::max(1.0, std::fabs(expected.at(name)))) << name;
    }
    // And the compiled temperature is the example's formula, in degrees Celsius.
    EXPECT_NEAR(out[0], rsm::adapters::HeatsinkMaxTemperature(x[0], x[1]) - 273.15, 1e-6);
  }

  // Last, as it needs outside data: the model description against the FMI 1.0 schema.
  const fs::path schema = FmiSchemaFile();
  if (schema.empty()) GTEST_SKIP() << kNoFmiSchema;
  EXPECT_EQ(CheckModelDescription(schema, unpacked / "modelDescription.xml"), 0);
}
