// Pieces of the FMU export without a compiler: the shared C text pieces, the model description's
// names and value references, the model reader, and the export's refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "study/rsm/fmu_c_sources.h"
#include "study/rsm/fmu_export.h"
#include "study/rsm/fmu_metadata.h"
#include "study/rsm/fmu_model_description.h"
#include "study/rsm/fmu_model_reader.h"
#include "study/rsm/tests/fmu_fixture.h"

namespace fs = std::filesystem;
using namespace fmu;

// These text pieces are compared literally, because the generated C sources are built from them.
TEST(FmuPieces, NumbersMatricesGuidsAndIdentifiers) {
  std::ostringstream s;
  // One digit before the point and 17 after it make 18 significant digits, more than the 17 that a
  // double needs to read back unchanged.
  c_src::SetSourceNumberFormat(s) << 0.0 << " " << 0.5;
  EXPECT_EQ(s.str(), "0.00000000000000000e+00 5.00000000000000000e-01");
  std::ostringstream m;
  c_src::SetSourceNumberFormat(m);
  c_src::WriteMatrix(m, {{1, 2, 3}, {4, 5, 6}});
  EXPECT_EQ(m.str().substr(0, 3), "{ \n");
  // The last row closes without a comma and the rows before it with one, as the two searches
  // check.
  EXPECT_NE(m.str().find("6.00000000000000000e+00 }\n}\n"), std::string::npos);
  EXPECT_NE(m.str().find("3.00000000000000000e+00 },\n"), std::string::npos);
  std::array<unsigned char, 16> guid{};
  // The bytes are written in array order, two lower-case digits each, with the first dash after
  // four bytes: byte 0 gives "ab", bytes 1 to 3 give zeros and byte 4 gives "0c".
  guid[0] = 0xAB;
  guid[4] = 0x0C;
  EXPECT_EQ(c_src::GuidText(guid).substr(0, 11), "ab000000-0c");
  // Both name functions share one map. A known name keeps its number, and a new one gets the next
  // number whether it is an input or an output, so b becomes input_1 and not input_0.
  std::map<std::wstring, std::uint64_t> map;
  EXPECT_EQ(c_src::OutputName(map, L"a"), L"output_0");
  EXPECT_EQ(c_src::OutputName(map, L"a"), L"output_0");
  EXPECT_EQ(c_src::InputName(map, L"b"), L"input_1");
  EXPECT_EQ(c_src::CommentSafe(L"p */ q\nr\r\\"), "p * qr");
  // Comparing addresses checks that every call returns the same object and not a fresh copy.
  EXPECT_EQ(&c_src::BannerText(), &c_src::BannerText());
}

TEST(FmuPieces, ModelDescriptionNamesAreUniqueAndReferencesFollowTheModel) {
  // Both output names reduce to Pressure_drop_Outlet_Pa once brackets are dropped and blanks
  // become underscores, so the second one has to get the suffix _2.
  ModelInfo model;
  model.name = L"M";
  model.outputs = {{0, 0, 2, L"Pressure drop (Outlet) [Pa]", L"Outlet", 0, 0},
                   {0, 0, 2, L"Pressure drop Outlet Pa", L"", 0, 0}};
  model.inputs = {{0, 1, L"Mass flow (Inlet) [kg/s] & more", L"Inlet", 0.25, 1}};
  std::ostringstream out;
  WriteModelDescription(out, model);
  // WriteModelDescription also changes the model: it numbers the variables in the order it writes
  // them. Each output takes a value and a derivative, so two outputs use 0 to 3 and the input gets
  // 4, which is also its index in vars.
  EXPECT_EQ(model.outputs[0].valueReference, 0u);
  EXPECT_EQ(model.outputs[0].derivativeValueReference, 1u);
  EXPECT_EQ(model.outputs[1].valueReference, 2u);
  EXPECT_EQ(model.inputs[0].valueReference, 4u);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(out.str().c_str()));
  auto vars = doc.select_nodes("/fmiModelDescription/ModelVariables/ScalarVariable");
  ASSERT_EQ(vars.size(), 5u);
  EXPECT_STREQ(vars[0].node().attribute("name").value(), "Pressure_drop_Outlet_Pa Out");
  EXPECT_STREQ(vars[1].node().attribute("name").value(), "der(Pressure_drop_Outlet_Pa Out)");
  EXPECT_STREQ(vars[2].node().attribute("name").value(), "Pressure_drop_Outlet_Pa_2 Out");
  // The slash and the ampersand vanish, but the blanks around the ampersand both become
  // underscores, hence the double one. The description keeps the full text.
  EXPECT_STREQ(vars[4].node().attribute("name").value(), "Mass_flow_Inlet_kgs__more");
  EXPECT_STREQ(vars[4].node().attribute("description").value(), "Mass flow (Inlet) [kg/s] & more");
  EXPECT_STREQ(vars[4].node().child("Real").attribute("start").value(), "0.250000");
  // Each output counts as one continuous state.
  EXPECT_STREQ(doc.child("fmiModelDescription").attribute("numberOfContinuousStates").value(), "2");
}

TEST(FmuPieces, ANameMadeOnlyOfRemovedCharactersIsNamedByItsPlace) {
  ModelInfo model;
  model.name = L"M";
  // Nothing is left of this name after cleaning, so the variable is named by its place, counted
  // from 1 among the outputs. Inputs are counted on their own: the second and third become input_2
  // and input_3, although the first keeps its name a.
  model.outputs = {{0, 0, 2, L"()[]", L"", 0, 0}};
  model.inputs = {{0, 1, L"a", L"", 0, 1}, {0, 1, L"[/]", L"", 0, 1}, {0, 1, L"", L"", 0, 1}};
  std::ostringstream out;
  WriteModelDescription(out, model);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(out.str().c_str()));
  auto vars = doc.select_nodes("/fmiModelDescription/ModelVariables/ScalarVariable");
  ASSERT_EQ(vars.size(), 5u);
  EXPECT_STREQ(vars[0].node().attribute("name").value(), "output_1 Out");
  EXPECT_STREQ(vars[2].node().attribute("name").value(), "a");
  EXPECT_STREQ(vars[3].node().attribute("name").value(), "input_2");
  EXPECT_STREQ(vars[4].node().attribute("name").value(), "input_3");
  for (const auto& v : vars) EXPECT_STRNE(v.node().attribute("name").value(), "");
}

TEST(FmuPieces, DeclaredStartValuesReadBackAsTheValuesTheSourcesSet) {
  // Six fixed decimals, enough for 0.25, would turn 1.5e-7 into 0.000000 and cut 0.0123456789
  // short. The declared text must therefore carry more digits where the value needs them.
  for (double start : {0.25, 1.5e-7, 0.0123456789, -273.15, 1e300, 123456.5}) {
    ModelInfo model;
    model.name = L"M";
    model.outputs = {{0, 0, 2, L"dp", L"A", 0, 0}};
    model.inputs = {{0, 1, L"m", L"A", start, 1}};
    std::ostringstream out;
    WriteModelDescription(out, model);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(out.str().c_str()));
    const char* text =
        doc.select_node("//ScalarVariable[@causality='input']/Real").node().attribute("start").value();
    // The comparison is exact, because a start value that differs in the last bit would no longer
    // agree with the one in the C sources.
    EXPECT_EQ(std::strtod(text, nullptr), start) << text;
  }
}

TEST(FmuPieces, ModelReaderReadsBothSectionsAndRefusesRepeats) {
  rsm_test::ScratchDir dir;
  const fs::path file = dir.path / "m.dat";
  fs::copy_file(fs::path(TARNWELL_SOURCE_DIR) / "examples/models/surface.dat", file);
  // The reader adds to the maps it is given, and both stay filled for the second read at the end
  // of the test.
  PolynomialMap polys;
  KrigingMap krigs;
  ASSERT_TRUE(ReadResponseModelText(file.wstring(), polys, krigs));
  ASSERT_EQ(polys.count("drop"), 1u);
  EXPECT_DOUBLE_EQ(polys["drop"].constant, 1.000000000000001);  // as the sample file writes them
  ASSERT_EQ(polys["drop"].quadratic.size(), 2u);
  EXPECT_DOUBLE_EQ(polys["drop"].quadratic[1][1], 2.999999999999997);
  ASSERT_EQ(krigs.count("wave"), 1u);
  EXPECT_EQ(krigs["wave"].c.size(), 13u);
  EXPECT_EQ(krigs["wave"].p.size(), 2u);
  // The same file is refused now because its names are already in the maps; with two empty maps it
  // would be read again without complaint.
  EXPECT_FALSE(ReadResponseModelText(file.wstring(), polys, krigs));  // "Non unique name"
}

TEST(FmuPieces, MetadataOfAThermalComponent) {
  auto c = rsm_test::MakeComponent(true);
  std::ostringstream ignore;
  // This call is made for what it writes into the model, such as the value references; its text is
  // not used.
  WriteModelDescription(ignore, c.model);
  CharacterisationMetadata m;
  m.modelName = L"Tee & co";
  // The callback supplies the cross-sectional area by arm name. Arm A comes first among the other
  // arms, so its 1.5e-4 is the value expected below, while other names get 0.
  FillCharacterisationMetadata(nullptr, c.model, m,
                               [](const std::wstring& n) { return n == L"A" ? 1.5e-4 : 0.0; });
  std::ostringstream out;
  WriteCharacterisationXml(out, m);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(out.str().c_str()));
  auto root = doc.child("VeynarmMetadata");
  EXPECT_STREQ(root.attribute("name").value(), "Tee & co");
  EXPECT_STREQ(root.attribute("characterizationType").value(), "Thermal");
  // The three arms are the reference arm and the two others.
  EXPECT_STREQ(root.attribute("numberOfArms").value(), "3");
  EXPECT_STREQ(root.attribute("workingFluid").value(), "Unsupported default fluid count: 0");
  auto arm = root.child("Arms").child("OtherArms").child("Arm");
  EXPECT_STREQ(arm.attribute("crossSectionalArea").value(), "1.500000e-04");
  // The order of the child elements is compared, not just their presence: first the arm's inputs,
  // then its outputs, then the geometry.
  std::vector<std::string> order;
  for (auto n : arm.children()) order.push_back(n.name());
  EXPECT_EQ(order,
            (std::vector<std::string>{"DimensionlessMassFlow", "DeltaTotalEnthalpy",
                                      "DimensionlessPressureDrop", "DeltaTotalEnthalpyOut", "Geometry"}));
  EXPECT_STREQ(root.child("Outputs").first_child().name(), "NetHeatFlow");
  EXPECT_STREQ(
      root.child("Arms").child("ReferenceArm").child("ReferencePressure").attribute("constant").value(),
      "0.000000");
  EXPECT_THROW(ParseUuid(L"not-a-uuid"), std::invalid_argument);
  // Upper-case and lower-case digits are both accepted, and the last two digits become the last
  // byte, index 15.
  EXPECT_EQ(ParseUuid(L"0123ABCD-0000-0000-0000-00000000000f")[15], 0x0f);
}

TEST(FmuExportRefusals, EveryFaultFailsTheExportAndLeavesUserFoldersAlone) {
  const auto base = rsm_test::MakeComponent(false);
  rsm_test::ScratchDir dir;
  // A user's folders and file of the package's names beside the destination survive every export.
  for (const char* f : {"sources", "binaries", "documentation", "resources"}) {
    fs::create_directories(dir.path / f);
    std::ofstream(dir.path / f / "mine.txt") << "keep";
  }
  std::ofstream(dir.path / "modelDescription.xml") << "mine";
  // The failing exports below aim at this existing file, so its content shows whether a refused
  // export touched its destination.
  std::ofstream(dir.path / "old.fmu") << "previous";

  // Each case spoils one thing in a fresh copy of a valid component. A row gets a third value
  // where the others have two, for instance, or 29 rows remain for a model text fitted on 30.
  struct Case {
    const char* what;
    std::function<void(rsm_test::Component&)> spoil;
  } cases[] = {
      {"no input", [](auto& c) { c.model.inputs.clear(); }},
      {"identifier", [](auto& c) { c.model.identifier = L"bad name"; }},
      {"row length", [](auto& c) { c.rows[3].push_back(1); }},
      {"no rows", [](auto& c) { c.rows.clear(); }},
      {"foreign text", [](auto& c) { c.surface.pressureDropText = "Something else\n"; }},
      {"empty text", [](auto& c) { c.surface.pressureDropText.clear(); }},
      {"rows beyond the model", [](auto& c) { c.rows.pop_back(); }},
  };
  for (auto& k : cases) {
    auto c = base;
    // The copied pointer still leads to base's surface. Without this line the two cases that spoil
    // the model text would change a surface the export does not read, and the export would
    // succeed.
    c.model.surface = &c.surface;
    k.spoil(c);
    CharacterisationMetadata m;
    std::string error;
    EXPECT_FALSE(ExportRsmFmu((dir.path / "old.fmu").wstring(), c.model, m, c.rows, nullptr, &error))
        << k.what;
    EXPECT_FALSE(error.empty()) << k.what;
    EXPECT_EQ(rsm_test::ReadFile(dir.path / "old.fmu"), "previous") << k.what;
  }
  auto c = base;
  c.model.surface = &c.surface;
  CharacterisationMetadata m;
  std::string error;
  // The unspoiled component exports into the same folder, which shows that the refusals come from
  // the spoiled data and not from the files lying beside the destination.
  ASSERT_TRUE(ExportRsmFmu((dir.path / "new.fmu").wstring(), c.model, m, c.rows, nullptr, &error)) << error;
  for (const char* f : {"sources", "binaries", "documentation", "resources"})
    EXPECT_EQ(rsm_test::ReadFile(dir.path / f / "mine.txt"), "keep");
  EXPECT_EQ(rsm_test::ReadFile(dir.path / "modelDescription.xml"), "mine");
  EXPECT_FALSE(fs::exists(dir.path / "missing" / "x.fmu"));
  // The export does not create a missing destination folder but fails.
  EXPECT_FALSE(ExportRsmFmu((dir.path / "missing" / "x.fmu").wstring(), c.model, m, c.rows, nullptr, &error));
}

TEST(FmuExportRefusals, EnthalpyIndexesOutsideTheDesignSpaceFail) {
  const auto base = rsm_test::MakeComponent(true);
  rsm_test::ScratchDir dir;
  // Valid positions are 0 to 3 and valid rows 0 to 29. Replacing the last entry with 9 or 999
  // keeps the list lengths the same, so only a check of the index itself can notice it.
  for (int which = 0; which < 2; ++which) {
    auto c = base;
    c.model.surface = &c.surface;
    if (which == 0)
      c.surface.enthalpyDefinitions[0].inputPositions.back() = 9;
    else
      c.surface.enthalpyDefinitions[1].scenarioRows.back() = 999;
    CharacterisationMetadata m;
    std::string error;
    EXPECT_FALSE(ExportRsmFmu((dir.path / "t.fmu").wstring(), c.model, m, c.rows, nullptr, &error)) << which;
    // The message is checked too, so that a refusal for some other reason does not pass.
    EXPECT_NE(error.find("outside the design space"), std::string::npos) << error;
  }
}
