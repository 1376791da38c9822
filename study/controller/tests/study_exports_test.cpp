// The study's own files and checks: the task file read back by pugixml, the experiment export's
// decisions over the scenarios' arm results, and the characterization's empty ranges and
// problem texts.
#include <gtest/gtest.h>

#include <fstream>
#include <pugixml.hpp>
#include <boost/make_shared.hpp>

#include "controller_fixture.h"
#include "platform/base/text.h"
#include "study/controller/controller_strings.h"
#include "study/model/material.h"
#include "study/model/material_parameter.h"
#include "study/rsm/experiment_xml.h"
#include "test_support.h"

using namespace controller_test;
using namespace controller_strings;
namespace fs = std::filesystem;

namespace {

// Builds small studies on a headless view and checks what they export and report. The task file
// and the experiment file are written into the scratch folder and parsed again with pugixml, so
// escaping and structure are tested along with the values. Arm results are made by hand, so no
// solver runs. The remaining tests read the messages left on the view, or the text chosen for an
// error code.
class StudyExports : public ScratchFolderTest {
 protected:
  StudyOnHeadlessView s;
  // Opened as binary so the carriage returns that the task file test looks for arrive unchanged. A
  // file that cannot be opened gives an empty string.
  std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// The first arm carries plus flow and the others minus flow, so two arms balance to zero. With
// arms 0 the result is an object with an empty arm map, not a null pointer, which is how a case
// tells results without arms from no results.
boost::shared_ptr<MorVANT::Data> ArmResults(int arms, double flow) {
  auto data = boost::make_shared<MorVANT::Data>();
  for (int a = 0; a < arms; ++a) {
    auto arm = boost::make_shared<MorVANT::Arm>();
    arm->Name = a == 0 ? L"Inlet" : L"Outlet";
    arm->ID = a + 1;
    arm->Area = 0.01;
    auto point = boost::make_shared<MorVANT::DataPoint>();
    point->M = a == 0 ? flow : -flow;
    data->arms[arm] = point;
  }
  data->ContactArea = 0.02;
  return data;
}

}  // namespace

TEST_F(StudyExports, TheTaskFileListsPresentParametersAndGoalsWellFormed) {
  // The ampersand and the quotes must be escaped in the file, or the name would not read back the
  // same.
  s.view.studyName = L"Fins & \"tall\"";
  auto a = Discrete(L"A", {3, 1, 2});
  auto gone = Discrete(L"Gone", {1});
  gone->SetPresent(false);
  auto range = Discrete(L"Range", {1});
  range->ChangeVariationKind(vtMinMax);
  // The bounds are given in falling order on purpose: the file must keep 5 as lower and 0.5 as
  // upper bound, without sorting them.
  range->SetVariation(boost::make_shared<CVariationMinMax>(5.0, 0.5));
  auto empty = Discrete(L"Empty", {1});
  empty->SetVariation(boost::make_shared<CVariationDiscrete>(znq_shared_array<double>()));
  for (const auto& p : {a, gone, range, empty}) s.definition().AddParameter(p);
  auto minimise = Goal(L"Tmax");
  minimise->objective = OBJECTIVE_MINIMIZE;
  minimise->lowerBoundOn = true;
  // So small a bound would turn into 0 if it were written with a fixed number of decimals.
  minimise->lowerBound = 1e-20;
  minimise->weight = 0.25;
  auto plain = Goal(L"Drop");
  s.definition().AddGoal(minimise);
  s.definition().AddGoal(plain);
  const fs::path file = dir / "task.xml";
  ASSERT_TRUE(s.study->WriteTaskFile(platform::WidePath(file)));

  const std::string text = ReadAll(file);
  // Searching backwards from position 0 can match only at the very start, so nothing may precede
  // the declaration.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n", 0), 0u);
  EXPECT_NE(text.find("version=\"2\"  product_key=\"\">"), std::string::npos);
  EXPECT_NE(text.find("\t<values>\r\n\t</values>"), std::string::npos);  // no values, no lines
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(text.c_str())) << text;
  const auto project = xml.child("Project");
  EXPECT_STREQ(project.attribute("name").value(), "Fins & \"tall\"");
  std::vector<std::string> names;
  int expected = 0;
  for (auto p : project.child("ProjectInputParameters").children("ProjectInputParameter")) {
    // Gone was added second but is not present, so Range takes index 1 and Empty index 2.
    EXPECT_EQ(p.attribute("index").as_int(), expected++);  // the missing one leaves no gap
    names.push_back(p.attribute("name").value());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A (Owner)", "Range (Owner)", "Empty (Owner)"}));
  auto values = project.child("ProjectInputParameters").first_child().child("values");
  std::vector<double> listed;
  for (auto v : values.children("value")) listed.push_back(v.text().as_double());
  // The values keep the order in which they were given, not an ascending one.
  EXPECT_EQ(listed, (std::vector<double>{3, 1, 2}));
  const auto rangeNode = project.child("ProjectInputParameters").find_child_by_attribute("name", "Range (Owner)");
  EXPECT_DOUBLE_EQ(rangeNode.attribute("lowerbound").as_double(), 5.0);  // first, whatever the order
  EXPECT_DOUBLE_EQ(rangeNode.attribute("upperbound").as_double(), 0.5);
  const auto goals = project.child("ProjectOutputParameters");
  const auto tmax = goals.find_child_by_attribute("name", "Tmax");
  EXPECT_STREQ(tmax.attribute("objective").value(), "Minimize");
  EXPECT_STREQ(tmax.attribute("lowerbound").value(), "1e-20");
  EXPECT_STREQ(tmax.attribute("weight").value(), "0.25");
  // A missing pugixml attribute converts to false; only the lower bound was switched on for this
  // goal.
  EXPECT_FALSE(tmax.attribute("upperbound"));
  const auto drop = goals.find_child_by_attribute("name", "Drop");
  EXPECT_FALSE(drop.attribute("objective"));
  EXPECT_STREQ(drop.attribute("weight").value(), "1");
  EXPECT_TRUE(project.child("ProjectResultFiles"));
  // The folder does not exist, so the failed write has to be reported by the return value.
  EXPECT_FALSE(s.study->WriteTaskFile(platform::WidePath(dir / "no-such-folder/task.xml")));
}

TEST_F(StudyExports, ExperimentsNeedTwoArmsInEveryScenarioWithResults) {
  struct Case {
    const char* what;
    std::vector<int> arms;  // per row; -1: no results
    bool written;
    std::vector<int> messages;
  };
  // A row with results but without two arms refuses the export even when the others fit. The
  // second message joins when no row is usable: {1, 1, -1} gives both, {2, 1, 2} only the first.
  // Without results in any row, a single different message stands alone.
  const std::vector<Case> cases = {
      {"every row with two arms", {2, 2, 2}, true, {}},
      {"one row of one arm among them", {2, 1, 2}, false, {kExperimentsDoNotFit}},
      {"only rows of one arm", {1, 1, -1}, false, {kExperimentsDoNotFit, kNoUsableExperiment}},
      {"no row with results", {-1, -1, -1}, false, {kNoExperimentResults}},
      // Results without any arm are results all the same: unusable, not passed over.
      {"one row of results without arms among them", {2, 0, 2}, false, {kExperimentsDoNotFit}},
      {"only results without arms", {0, 0, -1}, false, {kExperimentsDoNotFit, kNoUsableExperiment}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own study, so arm results of an earlier case cannot reach the next.
    StudyOnHeadlessView study;
    study.definition().AddParameter(Discrete(L"A", {1, 2, 3}));
    study.study->RebuildScenarioTable(1, 0);
    // Three values of one parameter give three scenarios, which the loop below indexes as rows 0
    // to 2.
    ASSERT_EQ(study.table().GetScenarioCount(), 3);
    for (int r = 0; r < 3; ++r)
      if (c.arms[r] >= 0) study.table().GetScenario(r)->SetArmResults(ArmResults(c.arms[r], 0.01 * (r + 1)));
    ExperimentData data;
    std::wstring problem;
    EXPECT_EQ(study.study->CollectExperiments(data, problem), c.written);
    std::wstring expected;
    // Messages are joined by a line break with none before the first, so a case without messages
    // expects an empty problem text.
    for (int id : c.messages) expected += (expected.empty() ? L"" : L"\n") + ControllerText(id).str();
    EXPECT_EQ(problem, expected);
    if (c.written) {
      const fs::path file = dir / "experiments.xml";
      ASSERT_TRUE(study.study->WriteExperimentFile(data, file));
      pugi::xml_document xml;
      ASSERT_TRUE(xml.load_file(file.c_str()));
      // Every scenario brought its own arm objects, yet the file must hold two arms, each
      // gathering the points of three scenarios: 2 x 3 = 6.
      EXPECT_EQ(xml.select_nodes("//FlowData/Arm").size(), 2u);
      EXPECT_EQ(xml.select_nodes("//FlowData/Arm/DataPoint").size(), 6u);
    }
  }
}

TEST_F(StudyExports, EmptyRangesAreToldOnceListingEveryParameter) {
  auto wide = Discrete(L"Wide", {1});
  wide->SetVariation(boost::make_shared<CVariationMinMax>(1.0, 2.0));
  auto equal = Discrete(L"Equal", {1});
  equal->SetVariation(boost::make_shared<CVariationMinMax>(1.0, 1.0));
  auto tiny = Discrete(L"Tiny", {1});
  tiny->SetVariation(boost::make_shared<CVariationMinMax>(0.0, 2.220446049250313e-16));
  auto narrow = Discrete(L"Narrow", {1});
  // Doubles near 5 lie about 8.9e-16 apart, so adding 1e-17 rounds back to 5.0 and this range is
  // empty too.
  narrow->SetVariation(boost::make_shared<CVariationMinMax>(5.0, 5.0 + 1e-17));
  for (const auto& p : {wide, equal, tiny, narrow}) s.definition().AddParameter(p);
  EXPECT_TRUE(s.study->CheckEmptyRanges());
  // Two ranges are empty, but the user gets one message naming both.
  ASSERT_EQ(s.view.messages.size(), 1u);
  const std::wstring& text = s.view.messages[0].text;
  EXPECT_NE(text.find(L"\n " + equal->GetDisplayName().str()), std::wstring::npos) << platform::ToUtf8(text);
  EXPECT_NE(text.find(L"\n " + narrow->GetDisplayName().str()), std::wstring::npos);
  // A difference of exactly 2^-52 is no empty range; a wide one neither.
  EXPECT_EQ(text.find(tiny->GetDisplayName().str()), std::wstring::npos);
  EXPECT_EQ(text.find(wide->GetDisplayName().str()), std::wstring::npos);

  // A second study is needed because the first view already holds a message.
  StudyOnHeadlessView fine;
  fine.definition().AddParameter(Discrete(L"A", {1, 2}));
  EXPECT_FALSE(fine.study->CheckEmptyRanges());
  EXPECT_TRUE(fine.view.messages.empty());
}

// Bit 0x100 gives no message by itself but changes the one for other bits: 0x001 gives 6478 and
// 0x101 gives 6486. When bits combine, 0x008 goes before 0x002, so 0x00A gives 6477 and not 6463.
TEST(CharacterizationErrorText, TheCodeChoosesTheMessage) {
  const struct {
    unsigned code;
    int id;  // 0: no message
  } cases[] = {
      {0x000, 0},       {0x100, 0},    {0x001, 6478},   {0x004, 6478},   {0x020, 6478}, {0x040, 6478},
      {0x008, 6477},    {0x00A, 6477}, {0x002, 6463},   {0x080, 6463},   {0x101, 6486}, {0x108, 6485},
      {0x102, 6487},    {0x010, 0},
  };
  for (const auto& c : cases) {
    const CZNQString text = CParametricStudyDlg::GetCharacterizationErrorText(c.code);
    if (c.id == 0)
      EXPECT_TRUE(text.IsEmpty()) << c.code;
    else
      EXPECT_EQ(text, ControllerText(c.id)) << c.code;
  }
}
