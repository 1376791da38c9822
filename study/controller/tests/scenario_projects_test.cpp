// Projects made from scenario rows on the stand-in core: the scenario's earlier folder carried
// into the new project's folder, the solver's files moved up, the files renamed to the new
// project's stem, the scenario's values applied, and file-system failures reported.
#include <fstream>

#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "standin_host.h"
#include "study/controller/study_runner.h"

using namespace controller_test;
namespace fs = std::filesystem;

namespace {

// The host project as the product core gives it, with the calls made after a run recorded.
class RecordingProject : public platform::core::IZNQGUIProject {
 public:
  explicit RecordingProject(std::shared_ptr<platform::core::IZNQGUIProject> inner)
      : inner(std::move(inner)) {}
  std::shared_ptr<platform::core::IZNQConfiguration> GetConfiguration() override {
    return inner->GetConfiguration();
  }
  std::shared_ptr<platform::core::IZNQCalculationSetup> GetSetup() override { return inner->GetSetup(); }
  std::wstring GetLastError() const override { return inner->GetLastError(); }
  std::shared_ptr<platform::core::IZNQPathObject> GetPathObject() override { return inner->GetPathObject(); }
  // The entry goes into the journal before the call is passed on, so its place is the moment of
  // the call, and it is there even when the inner project refuses the file. Without a journal, as
  // in the plain ScenarioProjects tests, the call is only forwarded.
  bool ApplyParameterFile(const std::wstring& path, const std::wstring& reference, int mode) override {
    if (journal) journal->push_back("66");
    return inner->ApplyParameterFile(path, reference, mode);
  }
  bool WriteDataFile(int code, const std::wstring& path) override { return inner->WriteDataFile(code, path); }
  bool GetModelValue(const std::wstring& document, const std::wstring& name, double& value) override {
    return inner->GetModelValue(document, name, value);
  }
  bool GetDesignTableValue(const std::wstring& name, double& value) override {
    return inner->GetDesignTableValue(name, value);
  }
  std::wstring ScenarioIdentity() const override { return inner->ScenarioIdentity(); }
  // Recorded but not forwarded: the inner project's values stay as they were, and success is
  // reported. A test that later finds the base values in the host therefore knows that they did
  // not arrive by this call.
  bool RestoreFromScratchCopy(const std::shared_ptr<platform::core::IZNQGUIProject>& scratch) override {
    calls.push_back(scratch ? "65" : "65 without copy");
    return true;
  }
  // The expected entry is written only when all six arguments are zero or false. Any other call
  // leaves a different string, so one comparison of the call list checks the arguments along with
  // the order.
  bool PrepareRun(int a, int b, int c, bool d, bool e, bool f) override {
    calls.push_back(a == 0 && b == 0 && c == 0 && !d && !e && !f ? "59" : "59 with other arguments");
    return true;
  }
  std::shared_ptr<platform::core::IZNQGUIProject> inner;
  std::vector<std::string> calls;
  // Not owned, and null until a test attaches one. The vector has to outlive the calls made on
  // this project.
  std::vector<std::string>* journal = nullptr;  // host model operations in order
};

// The product core's document as a CAD host with configurations: new configuration names are
// accepted (the project lies in the stand-in's own configuration), and the dimension notices
// are recorded.
class ConfiguringDocument : public platform::core::IZNQDocument {
 public:
  explicit ConfiguringDocument(std::shared_ptr<platform::core::IZNQDocument> inner)
      : inner(std::move(inner)) {}
  std::wstring GetPath() const override { return inner->GetPath(); }
  // The wrapper is made on the first call and handed out again afterwards, so callers share one
  // call list and ActivateProject can recognise the host by its pointer. The journal is passed on
  // at each call, because a test may attach it to the document after the wrapper exists.
  std::shared_ptr<platform::core::IZNQGUIProject> Project() override {
    if (!host) host = std::make_shared<RecordingProject>(inner->Project());
    host->journal = journal;
    return host;
  }
  // The entry is "document 9" only for the wrapped host with flag 0; another project or flag gives
  // the other text. Nothing is recorded while the host has not yet been asked for, since the list
  // belongs to it.
  bool ActivateProject(const std::shared_ptr<platform::core::IZNQGUIProject>& project, int flag) override {
    if (host) host->calls.push_back(project == host && flag == 0 ? "document 9" : "document 9 otherwise");
    return true;
  }
  // Only declared here, because its body needs the complete ConfigurationManager, which in turn
  // refers to this class.
  std::shared_ptr<platform::core::IZNQConfigurationManager> Manager() override;
  std::shared_ptr<RecordingProject> host;
  std::vector<std::wstring> ConfigurationNames() const override {
    auto names = inner->ConfigurationNames();
    names.insert(names.end(), made.begin(), made.end());
    return names;
  }
  std::shared_ptr<platform::core::IZNQGUIProject> CopyProject(const std::wstring& folder) override {
    if (journal) journal->push_back("23");
    return inner->CopyProject(folder);
  }
  // Notes the configuration that was asked for, then accepts an unknown one once. Asking twice for
  // "Geometry_Variation_1" leaves two entries in projectConfigurations but one in made, which lets
  // the tests tell reuse from creation.
  std::shared_ptr<platform::core::IZNQGUIProject> NewProject(const std::wstring& name,
                                                             const std::wstring& configuration) override {
    if (journal) journal->push_back("50");
    projectConfigurations.push_back(configuration);
    const auto known = inner->ConfigurationNames();
    const bool existing = std::find(known.begin(), known.end(), configuration) != known.end();
    if (!existing && std::find(made.begin(), made.end(), configuration) == made.end())
      made.push_back(configuration);
    auto project = inner->NewProject(name, existing ? configuration : known.front());
    // Only a project that was really made becomes an item; a failed creation must not occupy a
    // name.
    if (project) items.push_back(name);
    return project;
  }

  void NoteDimension(const std::wstring& name) override { prepared.push_back(name); }
  // The configuration is ignored: each one shows the items of the whole document, so a project
  // name used under one configuration counts as taken under the others too.
  std::vector<std::shared_ptr<platform::core::IZNQItem>> ConfigurationItems(
      const platform::core::IZNQConfiguration&) override {
    return AllItems();
  }
  // Builds new item objects at each call from the stored names. Items can be compared by name but
  // not by pointer between two calls.
  std::vector<std::shared_ptr<platform::core::IZNQItem>> AllItems() override {
    std::vector<std::shared_ptr<platform::core::IZNQItem>> all;
    for (const auto& name : items) all.push_back(std::make_shared<Item>(name));
    return all;
  }
  struct Item : platform::core::IZNQItem {
    explicit Item(std::wstring n) : name(std::move(n)) {}
    std::wstring GetName() const override { return name; }
    std::wstring name;
  };
  std::shared_ptr<platform::core::IZNQDocument> inner;
  // The lists keep the order of the calls. Only made is free of duplicates; projectConfigurations
  // has one entry for each project asked for, including repeats.
  std::vector<std::wstring> made, prepared, projectConfigurations, items;
  std::vector<std::string>* journal = nullptr;
};

// The application object that writes its model-change brackets into the same journal.
class JournalApp : public StandinApp {
 public:
  // Keeps a reference, so the vector belongs to the test and must stay alive while model changes
  // can still be announced.
  explicit JournalApp(std::vector<std::string>& journal) : journal(journal) {}
  // The phase is written into the entry, so opening and closing can be told apart: phase 0 gives
  // "25(0)" and phase 1 gives "25(1)".
  void ModelChange(int phase) override { journal.push_back("25(" + std::to_string(phase) + ")"); }
  std::vector<std::string>& journal;
};

// The configuration manager of the document above.
class ConfigurationManager : public platform::core::IZNQConfigurationManager {
 public:
  // Holds the document by reference and does not keep it alive; a manager must not be used after
  // its document is gone.
  explicit ConfigurationManager(ConfiguringDocument& document) : document(document) {}
  std::wstring FullPath() const override { return document.GetPath(); }
  // Written to the host project's list and not to one of its own, so that a test can check the
  // refresh against the project calls before it in a single sequence.
  long Refresh() override {
    if (document.host) document.host->calls.push_back("manager 34");
    return 0;
  }
  long RefreshAll() override {
    if (document.host) document.host->calls.push_back("manager 58");
    return 0;
  }
  std::vector<std::wstring> ConfigurationNames() const override { return document.ConfigurationNames(); }
  // An unknown name gives null. A known one gives a new object at each call, so two lookups of the
  // same configuration agree in name but not in pointer.
  std::shared_ptr<platform::core::IZNQConfiguration> ConfigurationByName(const std::wstring& name) override {
    const auto names = ConfigurationNames();
    if (std::find(names.begin(), names.end(), name) == names.end()) return nullptr;
    return std::make_shared<standin::StandinConfiguration>(name);
  }
  ConfiguringDocument& document;
};

std::shared_ptr<platform::core::IZNQConfigurationManager> ConfiguringDocument::Manager() {
  return std::make_shared<ConfigurationManager>(*this);
}

// Makes a numeric parameter whose variation holds just its own value. Such a parameter multiplies
// the number of scenarios by one, so a study built only from these has a single row. The owner
// text serves as both the second and the third argument of the feature.
boost::shared_ptr<CNumericParameter> Parameter(GroupContentType group, const wchar_t* owner,
                                               const wchar_t* name, double value) {
  CParameterDefinition def;
  def.Feature = CFeature::Create(CGroup::Create(group, 0, L""), owner, owner);
  def.Parent = def.Feature;
  def.Name = name;
  def.Type = -1;
  auto p = CNumericParameter::Create(
      def, CNumber(10, Units()),
      {CNumericParameter::REAL, CNumericParameter::NONE, 0, CNumericParameter::NONE, 0}, value,
      vtDiscrete);
  // The value given at creation is the base value; the scenario rows come from the variation, so
  // it has to be set as well.
  p->SetVariation(boost::make_shared<CVariationDiscrete>(znq_shared_array<double>({value})));
  return p;
}

boost::shared_ptr<CNumericParameter> Height(double value) {
  return Parameter(GROUP_MODEL_VALUES, L"Heatsink.part", L"FinHeight", value);
}

class ScenarioProjects : public StandinDocumentTest {
 protected:
  void SetUp() override {
    StandinDocumentTest::SetUp();
    // A fatal assertion inside a called function only leaves that function. The macro makes SetUp
    // stop too, so the steps below do not run on a document that was not opened.
    ASSERT_NO_FATAL_FAILURE(OpenHeatsink(standin::SolverMode::kInline, dir / "doc"));
    configuring = std::make_shared<ConfiguringDocument>(document);
    app->document = configuring;
    // Attached before the dialog opens, so that the dialog finds the windowless view when it is
    // placed in the container.
    container->attach = &view;
    ASSERT_EQ(ZNQ_UI::DisplayParametricStudyDlg(app, L"Fins", container), 0);
    // Only an observer: the container's kept pointer owns the dialog, and this one dangles once
    // TearDown has released it.
    study = dynamic_cast<CParametricStudyDlg*>(container->kept.get());
    // One parameter with one value gives exactly one row. Its 0.0234 differs from the 0.02 in the
    // model, so a value that was applied can be told from one that was left alone.
    study->GetStudyDefinition().AddParameter(Height(0.0234));
    study->RebuildScenarioTable(1, 0);
    ASSERT_EQ(study->GetScenarioTable().GetScenarioCount(), 1);
    // The row's earlier calculation folder.
    old = dir / "doc/heatsink/study/old_1";
    // The directories come first because an output stream does not create missing ones; the files
    // would silently not be written.
    fs::create_directories(old / "brp_files/sub");
    fs::create_directories(old / "sub");
    // The names cover the cases of the renaming: "old.geom" and "old_extra.txt" carry the stem
    // with a separator after it, while "oldish.txt" merely begins with the same letters. "sub"
    // exists both at the top and in the solver's folder, which makes the collision that some tests
    // remove and one relies on.
    for (const char* f : {"old.geom", "old_extra.txt", "oldish.txt", "brp_files/solver.log", "sub/a.txt",
                          "brp_files/sub/b.txt"})
      std::ofstream(old / f) << f;
    auto files = boost::make_shared<CProjectFiles>();
    files->folder = old.wstring();
    // The path is relative to the folder and starts with a slash. The stem "old" comes from this
    // file name; the folder itself is called "old_1".
    files->file1 = L"/old.geom";
    study->GetScenarioTable().GetScenario(0)->projectFiles = files;
  }
  void TearDown() override {
    container->kept.reset();
    configuring.reset();
    StandinDocumentTest::TearDown();
  }
  std::shared_ptr<ConfiguringDocument> configuring;
  bool withGeometry = true;
  CHeadlessStudyView view;
  boost::shared_ptr<StandinApp> app = boost::make_shared<StandinApp>();
  boost::shared_ptr<KeepingContainer> container = boost::make_shared<KeepingContainer>();
  CParametricStudyDlg* study = nullptr;
  fs::path old;
};

TEST_F(ScenarioProjects, TheFolderIsCarriedOverRenamedAndTheValuesApplied) {
  fs::remove_all(old / "brp_files/sub");  // nothing that cannot move
  std::vector<std::wstring> problems;
  ASSERT_TRUE(study->Runner().CreateProjectFromScenario(0, &problems));
  EXPECT_TRUE(problems.empty());
  auto made = document->Projects();
  ASSERT_EQ(made.size(), 1u);
  const auto project = made.back().second;
  const fs::path folder = project->folder();
  const std::string stem = project->stem();
  EXPECT_TRUE(fs::exists(folder / (stem + ".geom")));
  EXPECT_TRUE(fs::exists(folder / (stem + "_extra.txt")));
  EXPECT_TRUE(fs::exists(folder / "oldish.txt"));  // the stem is not followed by a separator
  EXPECT_FALSE(fs::exists(folder / "old_extra.txt"));
  EXPECT_TRUE(fs::exists(folder / "solver.log"));  // moved up out of the solver's folder
  EXPECT_FALSE(fs::exists(folder / "brp_files"));
  double value = 0;
  // Read from the new project itself, which shows that the row's value reached it and not just the
  // host project.
  ASSERT_TRUE(project->GetModelValue(L"Heatsink.part", L"FinHeight", value));
  EXPECT_DOUBLE_EQ(value, 0.0234);
}

TEST_F(ScenarioProjects, AFileThatCannotBeMovedIsReportedAndTheRowCountsAsFailed) {
  std::vector<std::wstring> problems;
  // "brp_files/sub" cannot replace the carried-over, non-empty "sub".
  EXPECT_FALSE(study->Runner().CreateProjectFromScenario(0, &problems));
  // The blocked directory yields a single message, although other files were carried over and
  // moved in the same run.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find(L"cannot move"), std::wstring::npos);
}

// Creates two projects from the same row. The first has to make a configuration, and the second
// has to find it again by the row's geometry.
TEST_F(ScenarioProjects, AGeometryRowGetsANewConfigurationThatItsGeometryThenReuses) {
  fs::remove_all(old / "brp_files/sub");
  std::vector<std::wstring> problems;
  ASSERT_TRUE(study->Runner().CreateProjectFromScenario(0, &problems));
  const auto scenario = study->GetScenarioTable().GetScenario(0);
  ASSERT_TRUE(scenario->configuration);
  // The static cast checks nothing at run time, so it relies on the scenario holding exactly this
  // type; the assertion above only rules out null.
  const auto configuration =
      std::static_pointer_cast<platform::core::IZNQConfiguration>(scenario->configuration);
  EXPECT_EQ(configuration->GetName(), L"Geometry_Variation_1");
  EXPECT_EQ(configuring->made, std::vector<std::wstring>{L"Geometry_Variation_1"});
  // The same geometry again: the configuration is reused, none is made.
  ASSERT_TRUE(study->Runner().CreateProjectFromScenario(0, &problems))
      << (problems.empty() ? L"" : problems[0]);
  EXPECT_EQ(configuring->made.size(), 1u);
  // Both projects asked for the same configuration, so the single entry in made comes from reuse
  // and not from a second request that went missing.
  EXPECT_EQ(configuring->projectConfigurations,
            (std::vector<std::wstring>{L"Geometry_Variation_1", L"Geometry_Variation_1"}));
  // The flag is up only during a creation; it has to be down again once the call has returned.
  EXPECT_FALSE(study->Runner().IsCreatingProject());
}

// The same row is used twice as in the reuse test, but with the variant set to 2 the geometry no
// longer leads back to the first configuration, and the numbering goes on from 1 to 2.
TEST_F(ScenarioProjects, ProductVariantTwoGivesEveryProjectAConfigurationOfItsOwn) {
  fs::remove_all(old / "brp_files/sub");
  study->Runner().productVariantOverride = 2;
  std::vector<std::wstring> problems;
  ASSERT_TRUE(study->Runner().CreateProjectFromScenario(0, &problems));
  ASSERT_TRUE(study->Runner().CreateProjectFromScenario(0, &problems))
      << (problems.empty() ? L"" : problems[0]);
  EXPECT_EQ(configuring->made, (std::vector<std::wstring>{L"Geometry_Variation_1", L"Geometry_Variation_2"}));
  // The second project's name is made unique among the document's items.
  const auto made = document->Projects();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_NE(made[0].first, made[1].first);
}

// FinHeight belongs to "Heatsink.part", which does not match the stem "doc", and is skipped. An
// empty owner counts as the host document, and "DOC" matches although its case differs. The names
// are expected in the order in which the parameters were added.
TEST_F(ScenarioProjects, OnlyDimensionsOfTheHostDocumentAreReadiedFirst) {
  // The document folder's stem is "doc"; dimensions of another part are passed over.
  study->GetStudyDefinition().AddParameter(Parameter(GROUP_MODEL_VALUES, L"", L"BaseThickness", 0.004));
  study->GetStudyDefinition().AddParameter(Parameter(GROUP_MODEL_VALUES, L"DOC", L"Other", 1));
  study->RebuildScenarioTable(1, 0);
  // The result is not checked, because the colliding "sub" directories are still in place here;
  // only the notices given on the way matter.
  study->Runner().CreateProjectFromScenario(0);
  EXPECT_EQ(configuring->prepared, (std::vector<std::wstring>{L"BaseThickness", L"Other"}));
}

// Replaces the fixture's model dimension by a heat power of a feature. With no model value left to
// vary there is no geometry to tell rows apart, so the project goes into the existing "Default"
// and no configuration is made.
TEST_F(ScenarioProjects, AStudyWithoutGeometryParametersUsesTheHostConfiguration) {
  CParameterDefinition def;
  def.Feature = CFeature::Create(CGroup::Create(GROUP_FEATURES, 0, L""), L"CPU",
                                 L"3F2E1D0C-9B8A-4766-8554-433221100FED");
  def.Parent = def.Feature;
  def.Name = L"Heat Power";
  def.Type = 300;
  auto power = CNumericParameter::Create(
      def, CNumber(8, Units()),
      {CNumericParameter::REAL, CNumericParameter::NONE, 0, CNumericParameter::NONE, 0}, 12,
      vtDiscrete);
  power->SetVariation(boost::make_shared<CVariationDiscrete>(znq_shared_array<double>({12.0})));
  auto& definition = study->GetStudyDefinition();
  // The fixture's FinHeight is the only parameter at this point, so index 0 is that one. If it
  // stayed, the row would still count as a geometry row.
  definition.RemoveParameter(0);
  definition.AddParameter(power);
  study->RebuildScenarioTable(1, 0);
  study->Runner().CreateProjectFromScenario(0);
  EXPECT_EQ(configuring->projectConfigurations, std::vector<std::wstring>{L"Default"});
  EXPECT_TRUE(configuring->made.empty());
}

TEST_F(ScenarioProjects, TheToolbarCommandAsksWhenTheGeometryDiffersFromTheModel) {
  fs::remove_all(old / "brp_files/sub");
  // The toolbar command works on the rows selected in the panel, unlike the direct calls to the
  // runner in the other tests, which name the row.
  view.table.selectedRows = {0};
  // FinHeight 0.0234 against the model's 0.02: one differing row, answered No.
  view.policy.AnswerAll(4, mbrNo);
  study->OnButton(btnCreateScenarioProjects);
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].options, 4);
  EXPECT_TRUE(document->Projects().empty());

  // A whole new policy replaces the old one, so the earlier No does not remain beside the Yes.
  CMessageBoxPolicy yes;
  yes.AnswerAll(4, mbrYes);
  view.policy = yes;
  study->OnButton(btnCreateScenarioProjects);
  EXPECT_EQ(document->Projects().size(), 1u);
}

TEST_F(ScenarioProjects, NoSelectionShowsTheErrorAndMakesNothing) {
  study->OnButton(btnCreateScenarioProjects);
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].options, 16);
  EXPECT_TRUE(document->Projects().empty());
}

// Neighbouring doubles near 0.02 lie about 3.5e-18 apart, so 0.02 + 1e-17 really is another
// number, some three steps away, and still has to count as equal. An offset of 1e-10 is far above
// rounding and has to count as a difference.
TEST_F(ScenarioProjects, DifferencesFromTheModelAreCountedBeyondMachinePrecision) {
  struct Case {
    double value;
    int expected;
  };
  for (const Case& c : {Case{0.02, 0}, Case{0.02 + 1e-10, 1}, Case{0.02 + 1e-17, 0}}) {
    study->GetScenarioTable().GetScenario(0)->GetParameterValue(0);
    auto value = boost::dynamic_pointer_cast<CNumericParamValue>(
        study->GetScenarioTable().GetScenario(0)->GetParameterValue(0));
    ASSERT_TRUE(value);
    // Changes the value in the row only; the study's parameter and the model keep theirs, which is
    // the difference being counted.
    value->SetDouble(c.value);
    znq_shared_array<int> rows({0});
    EXPECT_EQ(study->Runner().CountScenariosDifferingFromModel(rows), c.expected) << c.value;
    // The same row listed three times gives 2 when it differs, not 1 and not 3: repeats are not
    // merged, and the count goes no further than two.
    znq_shared_array<int> twice({0, 0, 0});
    EXPECT_EQ(study->Runner().CountScenariosDifferingFromModel(twice), c.expected ? 2 : 0) << c.value;
  }
}

TEST_F(ScenarioProjects, TheComponentsArmsAreGivenOnlyForACompleteCharacterization) {
  // Both outputs start with old content, so finding them empty proves that the call cleared them
  // and did not just leave them untouched.
  CZNQString reference = L"stale";
  std::vector<CZNQString> names = {L"stale"};
  // The heatsink has no arms and the study no arm parameter: flags, and nothing partial.
  EXPECT_NE(study->Runner().GetCharacterizationArms(reference, names), 0u);
  EXPECT_TRUE(reference.IsEmpty());
  EXPECT_TRUE(names.empty());
}

TEST_F(ScenarioProjects, AfterARunTheHostProjectTakesTheScratchCopyAndIsRefreshed) {
  study->Runner().UpdateResults();
  ASSERT_TRUE(configuring->host);
  // The host project is made the document's active one before the base values go to it.
  EXPECT_EQ(configuring->host->calls, (std::vector<std::string>{"document 9", "65", "document 9", "59",
                                                                 "manager 34", "manager 58"}));
  // The host project carries the study's base values again.
  double value = 0;
  ASSERT_TRUE(configuring->host->GetModelValue(L"Heatsink.part", L"FinHeight", value));
  EXPECT_DOUBLE_EQ(value, 0.0234);
}

// The host model changes of the study are bracketed by the application's op 25.
class ModelChanges : public ScenarioProjects {
 protected:
  // The app is replaced in the constructor because SetUp of the base hands it to the dialog. The
  // constructor body runs after the members are built, so the reference is bound to a vector that
  // already exists.
  ModelChanges() { app = boost::make_shared<JournalApp>(journal); }
  // The journal is attached to the document and the host after the base has opened the dialog, and
  // is emptied at the end. The tests therefore start from a blank list, without the brackets that
  // opening the study may have written.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScenarioProjects::SetUp());
    configuring->journal = &journal;
    // The host may already have been handed out during the base SetUp. Setting its journal here
    // covers a caller that keeps the pointer and does not ask the document for it again.
    if (configuring->host) configuring->host->journal = &journal;
    fs::remove_all(old / "brp_files/sub");
    journal.clear();
  }
  std::vector<std::string> journal;
};

TEST_F(ModelChanges, ParameterFileIsAppliedInsideOneBracket) {
  const auto scenario = study->GetScenarioTable().GetScenario(0);
  ASSERT_TRUE(study->Runner().SendScenarioParameters(scenario, nullptr, false, 1));
  // The first send also makes the scratch copy of the host project, inside the bracket.
  EXPECT_EQ(journal, (std::vector<std::string>{"25(0)", "23", "66", "25(1)"}));
  // Emptied so that the second send is seen alone: the scratch copy exists by now, and "23" must
  // not appear again.
  journal.clear();
  ASSERT_TRUE(study->Runner().SendScenarioParameters(scenario, nullptr, false, 1));
  EXPECT_EQ(journal, (std::vector<std::string>{"25(0)", "66", "25(1)"}));
}

// A calculation the core asks about: its row's values go to the host project, unless they are
// the values sent last.
TEST_F(ModelChanges, AScenarioProjectGetsItsRowsValuesUnlessTheyWereTheLastSent) {
  class Calculation : public platform::core::IZNQCalculationControl {
   public:
    long Stop(int) override { return 0; }
    long Follow() override { return 0; }
    // Writes exactly 16 bytes, each of them 4, to match the identity that the test fills below.
    // The buffer has to have room for all 16.
    long WriteIdentity(std::uint8_t* bytes) const override {
      std::fill(bytes, bytes + 16, std::uint8_t{4});
      return 0;
    }
  };
  auto held = std::make_shared<ScenarioCalculation>();
  held->control = std::make_shared<Calculation>();
  study->GetScenarioTable().GetScenario(0)->runJob = held;
  CalculationIdentity identity{};
  identity.fill(4);
  EXPECT_TRUE(study->IsScenarioProject(identity));
  EXPECT_EQ(journal, (std::vector<std::string>{"25(0)", "23", "66", "25(1)"})) << "the row's values are sent";
  journal.clear();
  EXPECT_TRUE(study->IsScenarioProject(identity));
  EXPECT_TRUE(journal.empty()) << "the host carries them already";
  // An identity that belongs to no row gives false and must not touch the model, so the journal
  // has to stay empty.
  CalculationIdentity other{};
  other.fill(5);
  EXPECT_FALSE(study->IsScenarioProject(other));
  EXPECT_TRUE(journal.empty());
}

TEST_F(ModelChanges, AProjectFromARowBracketsItsCreationAndItsReload) {
  ASSERT_TRUE(study->Runner().CreateProjectFromScenario(0));
  // The project is made (op 50), then the carried-over files are read again (op 98).
  EXPECT_EQ(journal, (std::vector<std::string>{"25(0)", "50", "25(1)", "25(0)", "25(1)"}));
}

TEST_F(ModelChanges, ARowWithoutEarlierFilesIsNotReloaded) {
  // Without an earlier folder nothing is carried over, so the second bracket has to be missing
  // altogether and not merely be empty.
  study->GetScenarioTable().GetScenario(0)->projectFiles.reset();
  ASSERT_TRUE(study->Runner().CreateProjectFromScenario(0));
  EXPECT_EQ(journal, (std::vector<std::string>{"25(0)", "50", "25(1)"}));
}

}  // namespace
