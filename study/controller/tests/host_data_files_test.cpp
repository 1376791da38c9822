// Host data file readers on hand-written files in the stand-in core's layout and on the
// files the stand-in core writes; the private temporary folder of those files.
#include <sys/stat.h>

#include "study/controller/host_data_files.h"
#include "study/controller/study_settings_file.h"
#include "study/model/feature.h"
#include "study/model/goal.h"
#include "study/model/material.h"
#include "study/model/material_parameter.h"
#include "study/model/numeric_parameter.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

using Parameters = std::vector<boost::shared_ptr<CParameter>>;

// Gives a null pointer when the parameter is of another kind. The tests dereference the result at
// once, so use it just where a numeric parameter is certain.
boost::shared_ptr<CNumericParameter> Numeric(const boost::shared_ptr<CParameter>& p) {
  return boost::dynamic_pointer_cast<CNumericParameter>(p);
}

// The body must be finished markup, because nothing is escaped here. Child("Goals", 1, b) gives an
// opening Goals tag with index="1", then b, then the closing tag, so nested calls build nested
// sections.
std::string Child(const std::string& key, int index, const std::string& body) {
  return "<" + key + " index=\"" + std::to_string(index) + "\">\n" + body + "</" + key + ">\n";
}

// Writes a leaf whose text sits in the value attribute. A quote or an angle bracket in the text
// would break the markup, since it is pasted in as it is.
std::string Value(const std::string& key, const std::string& value) {
  return "<" + key + " value=\"" + value + "\"/>\n";
}

// One material lies directly in the root folder and two lie in the subfolder "Metals", so a lookup
// by UUID has to search both levels. Indices restart at 0 for each key in each parent, which is
// why "Custom alloy" and "Aluminium" both have index 0.
const std::string kMaterialFile = SettingsText(
    Child("Materials", 0,
          Value("Path", "Engineering Database") +
              Child("Material", 0,
                    Value("Name", "Custom alloy") + Value("UUID", "CUSTOM-UUID") +
                        Value("File", "${CONFIGDIR}/custom.mat")) +
              Child("Materials", 0,
                    Value("Path", "Metals") +
                        Child("Material", 0, Value("Name", "Aluminium") + Value("UUID", "AL-UUID")) +
                        Child("Material", 1, Value("Name", "Copper") + Value("UUID", "CU-UUID")))));

}  // namespace

// Plays the host for the readers: a request is recorded and then answered by writing materialText
// to the path the reader chose, or refused. The callback reads hostWrites and materialText at the
// moment of the request, so a test can change them between two calls on the same reader.
class HostDataTest : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    context.requestHostDataFile = [this](int code, const fs::path& file) {
      // Recorded before the refusal below, so a refused request still shows up in requests and
      // requestedFiles.
      requests.push_back(code);
      requestedFiles.push_back(file);
      if (!hostWrites) return false;
      // The stream is a temporary that closes at the end of this statement. The text is therefore
      // on disk before the callback returns true and the reader opens the file.
      std::ofstream(file, std::ios::binary) << materialText;
      return true;
    };
  }

  // The reader works on this very object: tests set fields after building the reader and find its
  // results here, such as originalConfig and materials.
  HostDataContext context;
  std::vector<int> requests;
  std::vector<fs::path> requestedFiles;
  // False makes the callback refuse without creating a file.
  bool hostWrites = true;
  std::string materialText = kMaterialFile;
};

// A single comma is taken as the decimal separator, so "1,5" reads as 1.5, but the whole text must
// be a number: "1.5 mm" and "1,5,0" are refused. A refused entry is left out without failing the
// file, so the eight rows give four parameters: 1.5, 1.5, -2000 and 7.
TEST_F(HostDataTest, DesignTableValuesWithCommaOrTrailingTextTable) {
  const struct {
    std::string value;
    bool accepted;
    double expected;
  } table[] = {{"1,5", true, 1.5}, {"1.5", true, 1.5}, {"-2e3", true, -2000}, {"1.5 mm", false, 0},
               {"abc", false, 0},  {"", false, 0},     {"1,5,0", false, 0},   {"7", true, 7}};
  std::string body;
  int i = 0;
  for (const auto& row : table) {
    body += Child("DesignTable", i,
                  Value("Name", "D" + std::to_string(i)) + Value("Value", row.value) + Value("Units", "10"));
    ++i;
  }
  const auto file = Write("PSIN_dt", SettingsText(body));
  CHostDataReader reader(context);
  Parameters out;
  ASSERT_TRUE(reader.ReadHostDesignTable(file, out));
  // Keeps the accepted rows in file order, so that position k here matches position k in out.
  std::vector<double> expected;
  for (const auto& row : table)
    if (row.accepted) expected.push_back(row.expected);
  // Must stop the test on a mismatch, because the loop below indexes expected by the size of out.
  ASSERT_EQ(out.size(), expected.size());
  for (std::size_t k = 0; k < out.size(); ++k) {
    EXPECT_DOUBLE_EQ(Numeric(out[k])->GetCurrentValue(), expected[k]);
    EXPECT_EQ(Numeric(out[k])->GetUnitsType(), 10);
  }
}

// Entries with visibility 2 or 3 are read. Visibility 1, a missing visibility and the type 3 each
// drop the entry, while the call as a whole still succeeds.
TEST_F(HostDataTest, UserParametersVisibilityTypeAndSharedComponents) {
  auto entry = [](int index, const std::string& visible, const std::string& type, const std::string& name,
                  const std::string& component, const std::string& componentName) {
    std::string body = Value("UserParameterName", name) + Value("UserParameterUUID", name + "-id") +
                       Value("Type", type) + Value("Value", "3") + Value("ExcelParameterUnit", "20");
    // An empty argument leaves the element out altogether, which tests a missing value and not an
    // empty one.
    if (!visible.empty()) body += Value("IsVisible", visible);
    if (!component.empty()) body += Value("ComponentUUID", component) + Value("ComponentName", componentName);
    return Child("UserParameterCollection", index, body);
  };
  // Three of the six entries survive: "hidden" has visibility 1, "type3" has a type that makes no
  // parameter, and "novisible" has no visibility at all. "shown2" and "shown3" name the same
  // component UUID under different component names.
  const std::string body =
      entry(0, "1", "2", "hidden", "", "") + entry(1, "2", "2", "shown2", "C1", "First") +
      entry(2, "3", "1", "shown3", "C1", "Second") + entry(3, "3", "3", "type3", "", "") +
      entry(4, "", "2", "novisible", "", "") + entry(5, "2", "0", "flag", "", "");
  const auto file = Write("PSIN_user", SettingsText(body));
  CHostDataReader reader(context);
  Parameters out;
  std::set<boost::shared_ptr<CParameter>> mains;
  ASSERT_TRUE(reader.ReadHostParameterFile(file, out, mains));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0]->Name, CZNQString(L"shown2"));
  EXPECT_EQ(out[1]->Name, CZNQString(L"shown3"));
  EXPECT_EQ(out[2]->Name, CZNQString(L"flag"));
  EXPECT_EQ(out[0]->Parent, out[1]->Parent);  // one feature per component
  // The entry read first names the shared feature; "Second", from the later entry with the same
  // component UUID, does not rename it.
  EXPECT_EQ(out[0]->Parent->Name, CZNQString(L"First"));
  EXPECT_EQ(out[2]->Parent, out[2]->Feature);  // no component: the root feature
  EXPECT_EQ(out[2]->Feature->UUID, CZNQString(L"0D959255-D948-4BB0-A09E-47F68ADFA05D"));
  // The kind of value follows the entry's Type: 1 gives INTEGER here, and 0 gives BOOLEAN in the
  // next check.
  EXPECT_EQ(Numeric(out[1])->GetLimits().valueKind, CNumericParameter::INTEGER);
  EXPECT_EQ(Numeric(out[2])->GetLimits().valueKind, CNumericParameter::BOOLEAN);
  // No entry carries an IsMain value, so none is reported as a main parameter.
  EXPECT_TRUE(mains.empty());
}

// Each row adds its own limits to an otherwise equal parameter. With both lower limits present the
// inclusive one wins: greater than 0 and at least 1 gives INCLUSIVE 1. A BOOLEAN drops its limits,
// so the 3 in the fourth row vanishes. A missing ValueType and the unknown 7 both give REAL.
TEST_F(HostDataTest, FeatureParameterLimitsAndMainFlagTable) {
  const struct {
    std::string extra;
    CNumericParameter::Type kind;
    CNumericParameter::Bound lower;
    double lowerLimit;
    CNumericParameter::Bound upper;
    double upperLimit;
    // Depends on IsMain holding a readable number, not on which number it is: "0" and "1" both
    // make the parameter main, while "x" or no value does not.
    bool main;
  } table[] = {
      {Value("ValueType", "1") + Value("ValueGreater", "0") + Value("ValueLessEqual", "10"),
       CNumericParameter::INTEGER, CNumericParameter::EXCLUSIVE, 0, CNumericParameter::INCLUSIVE, 10, false},
      {Value("ValueType", "1") + Value("ValueGreater", "0") + Value("ValueGreaterEqual", "1") +
           Value("ValueLessEqual", "10") + Value("IsMain", "0"),
       CNumericParameter::INTEGER, CNumericParameter::INCLUSIVE, 1, CNumericParameter::INCLUSIVE, 10, true},
      {Value("ValueGreaterEqual", "-5"), CNumericParameter::REAL, CNumericParameter::INCLUSIVE, -5,
       CNumericParameter::NONE, 0, false},
      {Value("ValueType", "0") + Value("ValueGreater", "3") + Value("IsMain", "1"),
       CNumericParameter::BOOLEAN, CNumericParameter::NONE, 0, CNumericParameter::NONE, 0, true},
      {Value("ValueType", "7") + Value("IsMain", "x"), CNumericParameter::REAL, CNumericParameter::NONE, 0,
       CNumericParameter::NONE, 0, false},
  };
  std::string parameters;
  int i = 0;
  for (const auto& row : table) {
    // The shared part keeps every row visible and numeric, so that a difference in the result can
    // come from row.extra alone.
    parameters +=
        Child("PS_Parameters", i,
              Value("IsVisible", "3") + Value("Name", "P" + std::to_string(i)) + Value("Type", "300") +
                  Value("ParameterID", "id") + Value("Value", "2") + Value("Units", "8") + row.extra);
    ++i;
  }
  const std::string body =
      Child("FeaturesType", 0,
            Value("FeatureType", "300") + Value("FeatureGroupName", "Heat Sources") +
                Child("Features", 0, Value("FeatureUUID", "F1") + Value("FeatureNAME", "CPU") + parameters));
  const auto file = Write("PSIN_features", SettingsText(body));
  CHostDataReader reader(context);
  Parameters out;
  std::set<boost::shared_ptr<CParameter>> mains;
  ASSERT_TRUE(reader.ReadHostParameterFile(file, out, mains));
  // A row that was dropped would shift the later ones against the table, so the count has to hold
  // before rows are compared by position.
  ASSERT_EQ(out.size(), std::size(table));
  for (std::size_t k = 0; k < out.size(); ++k) {
    const auto& limits = Numeric(out[k])->GetLimits();
    EXPECT_EQ(limits.valueKind, table[k].kind) << k;
    EXPECT_EQ(limits.lowerBound, table[k].lower) << k;
    EXPECT_EQ(limits.lowerLimit, table[k].lowerLimit) << k;
    EXPECT_EQ(limits.upperBound, table[k].upper) << k;
    EXPECT_EQ(limits.upperLimit, table[k].upperLimit) << k;
    // The set holds the same objects as out and compares them by pointer, so an equal copy of a
    // parameter would not be found.
    EXPECT_EQ(mains.count(out[k]) != 0, table[k].main) << k;
    EXPECT_EQ(out[k]->Feature->Name, CZNQString(L"CPU"));
  }
}

// The parameters carry a material's UUID as their value, so reading them needs the material
// database, which is requested from the host on first need and kept in the context. "CU-UUID" lies
// in the subfolder and "CUSTOM-UUID" in the root folder.
TEST_F(HostDataTest, MaterialsAreFoundByUuidAfterOneImport) {
  auto material = [](int index, const std::string& uuid) {
    return Child(
        "PS_Parameters", index,
        Value("IsVisible", "2") + Value("Name", "Material") + Value("Type", "1209") + Value("Value", uuid));
  };
  const std::string body =
      Child("FeaturesType", 0,
            Value("FeatureType", "1209") + Value("FeatureGroupName", "Solid Materials") +
                Child("Features", 0,
                      Value("FeatureUUID", "F1") + Value("FeatureNAME", "Fins") + material(0, "CU-UUID") +
                          material(1, "UNKNOWN") + material(2, "CUSTOM-UUID")));
  const auto file = Write("PSIN_mat", SettingsText(body));
  CHostDataReader reader(context);
  Parameters out;
  std::set<boost::shared_ptr<CParameter>> mains;
  ASSERT_TRUE(reader.ReadHostParameterFile(file, out, mains));
  ASSERT_EQ(out.size(), 2u);  // the unknown material makes no parameter
  const auto copper = boost::dynamic_pointer_cast<CMaterialParameter>(out[0]);
  ASSERT_TRUE(copper);
  EXPECT_EQ(copper->GetCurrentMaterial()->Name, CZNQString(L"Copper"));
  // The display name adds the folder that directly holds the material, "Metals", and not the root
  // folder "Engineering Database".
  EXPECT_EQ(GetMaterialDisplayName(copper->GetCurrentMaterial()), CZNQString(L"Copper [Metals]"));
  ASSERT_TRUE(context.materials);
  // One request: the unknown UUID finds the kind loaded already and asks no more.
  EXPECT_EQ(requests, (std::vector<int>{host_request::kMaterials}));
  for (const auto& f : requestedFiles) {
    EXPECT_FALSE(fs::exists(f));  // deleted after reading
    EXPECT_EQ(f.parent_path(), reader.TempFolder().Folder());
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(f.filename().string().rfind("PSIN", 0), 0u);
  }
  struct stat st {};
  ASSERT_EQ(::stat(reader.TempFolder().Folder().c_str(), &st), 0);
  // The mask strips the file type bits from st_mode. What remains, 0700, gives access to the owner
  // and to nobody else.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Runs three failures on one reader and one database pointer: a host that refuses, folders nested
// too deeply, and a file cut off within a value. The kind -1 asks the host for all kinds through
// its own request code.
TEST_F(HostDataTest, MaterialImportFailuresAreReported) {
  CHostDataReader reader(context);
  boost::shared_ptr<CMaterialGroup> database;
  hostWrites = false;
  EXPECT_FALSE(reader.ImportMaterialsAndParameters(database, -1));
  EXPECT_FALSE(reader.LastError().empty());
  EXPECT_EQ(requests, (std::vector<int>{host_request::kAllMaterials}));
  // The reader had already chosen a path when the host refused, and no file may remain there.
  EXPECT_FALSE(fs::exists(requestedFiles.back()));

  // Folders nested deeper than the bound: refused, nothing added.
  hostWrites = true;
  std::string nested = Value("Path", "leaf");
  // Each pass wraps one more folder around the text. Two more than the constant puts the file past
  // the bound whether or not the outermost folder counts as a level.
  for (int d = 0; d < kMaxMaterialDepth + 2; ++d) nested = Child("Materials", 0, Value("Path", "d") + nested);
  materialText = SettingsText(nested);
  EXPECT_FALSE(reader.ImportMaterialsAndParameters(database, material_kind::kMaterial));
  // The group object exists after the failed import; it is its list for this kind that has to stay
  // empty.
  ASSERT_TRUE(database);
  EXPECT_TRUE(database->GetSubGroups(material_kind::kMaterial).empty());
  // Ties the failure to the depth check, since a parse error would also return false.
  EXPECT_NE(reader.LastError().find(L"deep"), std::wstring::npos);

  // The value's quote and the Materials element are never closed, so the text is no longer
  // well-formed.
  materialText = SettingsText("<Materials index=\"0\">\n<Path value=\"cut");
  EXPECT_FALSE(reader.ImportMaterialsAndParameters(database, material_kind::kMaterial));
  EXPECT_TRUE(database->GetSubGroups(material_kind::kMaterial).empty());
}

// Goals T1 and T2 share the unit type 20 while R has 51, so R is passed over and T2, the later of
// the two, becomes the measured goal. The mode must be set before the goals are read.
TEST_F(HostDataTest, GoalsInACalibrationStudyLastTemperatureGoalIsMeasured) {
  context.mode = modeCalibration;
  std::vector<CZNQString> measured;
  // Collects every name reported. The test looks at the last one, so it still holds if T1 is
  // reported before T2.
  context.setMeasuredGoalName = [&](const CZNQString& name) { measured.push_back(name); };
  const std::string body =
      Child("Goals", 0, Value("UUID", "G1") + Value("Name", "T1") + Value("Units", "20")) +
      Child("Goals", 1, Value("UUID", "G2") + Value("Name", "R") + Value("Units", "51")) +
      Child("Goals", 2, Value("UUID", "G3") + Value("Name", "T2") + Value("Units", "20"));
  const auto file = Write("PSIN_goals", SettingsText(body));
  CHostDataReader reader(context);
  std::vector<boost::shared_ptr<CGoal>> goals;
  ASSERT_TRUE(reader.ReadHostGoals(file, goals));
  ASSERT_EQ(goals.size(), 3u);
  EXPECT_EQ(goals[1]->GetIdentity(), CZNQString(L"G2"));
  ASSERT_FALSE(measured.empty());
  EXPECT_EQ(measured.back(), CZNQString(L"T2"));
}

// The caller's lists must come back untouched when a file cannot be opened or parsed, so that a
// failure never leaves a half-read result.
TEST_F(HostDataTest, UnreadableOrDamagedFilesAppendNothing) {
  CHostDataReader reader(context);
  Parameters out;
  std::vector<boost::shared_ptr<CGoal>> goals;
  EXPECT_FALSE(reader.ReadHostDimensions(dir / "missing", out));
  // Keeps the first 110 characters, which drops the end of the document. The count is fixed, so a
  // change in the length of what SettingsText adds moves the break or removes it.
  const auto damaged = Write("damaged", SettingsText(Child("Goals", 0, Value("Name", "x"))).substr(0, 110));
  EXPECT_FALSE(reader.ReadHostGoals(damaged, goals));
  EXPECT_FALSE(reader.LastError().empty());
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(goals.empty());
}

// One file feeds two readers: ReadHostVariables takes the configuration, the units state and the
// variables, and ReadComputationDomain later takes the domain from the same text.
TEST_F(HostDataTest, VariablesDimensionsUnitsAndDomain) {
  std::vector<std::size_t> appliedStates;
  context.applyUnitsState = [&](const znq_shared_array<unsigned char>& s) {
    appliedStates.push_back(s.size());
  };
  // Variables appears on two levels: the outer one stands for a document and names the feature,
  // the inner ones are its entries. "NoValue" has neither a value nor units.
  const std::string body =
      Value("OriginalConfig", "Default") + Value("Units", "eyJ2IjoxfQ==") +
      Child(
          "Variables", 0,
          Value("DocumentName", "Part1") +
              Child("Variables", 0, Value("Name", "Width") + Value("Value", "0.02") + Value("Units", "10")) +
              Child("Variables", 1, Value("Name", "NoValue"))) +
      "<ComputationDomain size=\"6\"> 0 0 0 1 2 3 </ComputationDomain>\n";
  const auto file = Write("PSIN_vars", SettingsText(body));
  CHostDataReader reader(context);
  Parameters out;
  ASSERT_TRUE(reader.ReadHostVariables(file, out));
  EXPECT_EQ(context.originalConfig, CZNQString(L"Default"));
  EXPECT_EQ(appliedStates, (std::vector<std::size_t>{7}));  // {"v":1}
  // The entry without a value is kept and reads as 0 with unit type 0, unlike a design-table entry
  // with an empty value, which is left out.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]->Feature->Name, CZNQString(L"Part1"));
  EXPECT_DOUBLE_EQ(Numeric(out[0])->GetCurrentValue(), 0.02);
  EXPECT_DOUBLE_EQ(Numeric(out[1])->GetCurrentValue(), 0);
  EXPECT_EQ(Numeric(out[1])->GetUnitsType(), 0);

  // Filled with 9.0 beforehand, so the 3.0 checked below can have come from the file alone.
  context.computationDomain = znq_shared_array<double>(std::vector<double>(6, 9.0));
  const double* storage = context.computationDomain.data();
  ASSERT_TRUE(reader.ReadComputationDomain(file));
  EXPECT_EQ(context.computationDomain.data(), storage);  // same length, own storage: in place
  EXPECT_EQ(context.computationDomain[5], 3.0);
  // A file without the domain element makes the call fail, although the file itself can be read.
  const auto noDomain = Write("PSIN_nodomain", SettingsText(Value("Units", "")));
  EXPECT_FALSE(reader.ReadComputationDomain(noDomain));
}

// The asterisk is outside the base64 alphabet, and one such character empties the whole result;
// the valid part before it is not returned. The valid text has 12 characters, which is 4 groups of
// 3 bytes less 2 for the padding, and so gives 7 bytes.
TEST_F(HostDataTest, UnitsStateThatIsNotBase64IsEmpty) {
  CZNQProjectSettings tree;
  tree.SetStringValue(L"Units", L"not*base64");
  EXPECT_TRUE(CHostDataReader::ReadUnitsState(tree).empty());
  tree.SetStringValue(L"Units", L"eyJ2IjoxfQ==");
  EXPECT_EQ(CHostDataReader::ReadUnitsState(tree).size(), 7u);
}

TEST_F(HostDataTest, FilesTheStandInCoreWrites) {
  const fs::path golden = fs::path(TARNWELL_SOURCE_DIR) / "standin/tests/data/golden";
  // Leaves the test at once. The check covers one file of the folder, and the others read below
  // are expected to lie beside it.
  if (!fs::exists(golden / "host_2049.txt")) GTEST_SKIP() << "stand-in core files not present";
  // The material request answers with the stand-in's own material file, read from its folder.
  materialText = Read(golden / "host_16.txt");
  CHostDataReader reader(context);
  Parameters out;
  std::set<boost::shared_ptr<CParameter>> mains;
  ASSERT_TRUE(reader.ReadHostParameterFile(golden / "host_2049.txt", out, mains));
  ASSERT_GE(out.size(), 3u);
  EXPECT_FALSE(mains.empty());
  bool sawMaterial = false;
  // Every material found must be Aluminium. A loop that met no material would pass as well, which
  // is why sawMaterial is checked afterwards.
  for (const auto& p : out)
    if (const auto m = boost::dynamic_pointer_cast<CMaterialParameter>(p)) {
      sawMaterial = true;
      EXPECT_EQ(m->GetCurrentMaterial()->Name, CZNQString(L"Aluminium"));
    }
  EXPECT_TRUE(sawMaterial);

  std::vector<boost::shared_ptr<CGoal>> goals;
  ASSERT_TRUE(reader.ReadHostGoals(golden / "host_8.txt", goals));
  ASSERT_EQ(goals.size(), 3u);
  // Angle brackets in a goal's name must come through the markup unchanged.
  EXPECT_EQ(goals[2]->GetName(), CZNQString(L"Junction <RC>"));

  // The "${CONFIGDIR}" entry of the stand-in's material file names a file in the folder read from.
  CZNQProjectSettings tree;
  std::wstring why;
  // Read from a copy in the scratch folder, so the placeholder has to expand to that folder and
  // not to the one the golden files lie in.
  const auto copy = Write("materials.txt", Read(golden / "host_16.txt"));
  ASSERT_TRUE(ReadSettingsTreeFile(tree, copy, why));
  CZNQProjectSettings section, material;
  ASSERT_TRUE(tree.GetChild(L"Materials", section));
  ASSERT_TRUE(section.GetChild(L"Material", material));
  std::wstring file;
  material.GetString(L"File", file);
  EXPECT_EQ(file, dir.wstring() + L"/custom.mat");
}
