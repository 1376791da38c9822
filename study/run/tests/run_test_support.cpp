/*
 * Supplies the run tests with model objects, filled tables, temporary files and a table view that
 * records what it is asked to do. Each table operation of RecordingView goes through Answer, which
 * logs the call and returns a scripted code, 0 meaning success. Column counts follow the
 * successful calls, and added or inserted rows are checked against them.
 */
#include "run_test_support.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "platform/base/text.h"
#include "platform/units/units_converter.h"
#include "study/model/feature.h"
#include "study/model/variation.h"

namespace run_test {

// One converter, built on first use, is shared by all parameters and goals made here.
UnitsConverterPtr Units() {
  static UnitsConverterPtr units = znq_units::MakeUnitsConverter();
  return units;
}

// The feature id comes from the name, so L"A" gives {F-A}, while the owner id {P1} is the same for
// all parameters. The vtMinMaxN variation is what AimGoalAtTwo later casts to when it sets the
// range.
boost::shared_ptr<CNumericParameter> Parameter(const wchar_t* name, double value) {
  CParameterDefinition def;
  def.Feature = CFeature::Create(CGroup::Create(GROUP_FEATURES, 175, L"Body"),
                                 std::wstring(L"{F-") + name + L"}", L"Body");
  def.Parent = CFeature::Create(CGroup::Create(GROUP_MODEL_VALUES, 0, L""), L"{P1}", L"Owner");
  def.Name = name;
  def.Type = 7;
  return CNumericParameter::Create(
      def, CNumber(znq_units::kind_length, Units()),
      {CNumericParameter::REAL, CNumericParameter::NONE, 0, CNumericParameter::NONE, 0}, value,
      vtMinMaxN);
}

boost::shared_ptr<CGoal> Goal(const wchar_t* name) {
  return CGoal::Create(CNumber(znq_units::kind_length, Units()), (std::wstring(L"{G-") + name + L"}").c_str(),
                       name);
}

boost::shared_ptr<CResultSummaryItem> SummaryItem(const wchar_t* name, const wchar_t* tag) {
  return CResultSummaryItem::Create(name, L"Summary", tag);
}

// op selects the script and call is the text logged, arguments included. The call is logged before
// the answer is chosen, so refused calls are counted too. Answers are used up from the front and
// then fall back to 0: a script of {5, 0} for "AddRow" fails the first call and lets the later
// ones succeed.
int RecordingView::Answer(const std::string& op, const std::string& call) {
  calls.push_back(call);
  auto it = answers.find(op);
  if (it == answers.end() || it->second.empty()) return 0;
  const int answer = it->second.front();
  it->second.erase(it->second.begin());
  return answer;
}

// The sizes must be equal, not just sufficient: with two parameter columns, a row with one or
// three parameter texts does not match.
bool RecordingView::Matches(const ScenarioRow& row) const {
  return static_cast<int>(row.parameterTexts.size()) == parameterColumns &&
         static_cast<int>(row.goalValues.size()) == goalColumns &&
         static_cast<int>(row.summaryTexts.size()) == summaryColumns;
}

int RecordingView::SetRsmParameters(const znq_shared_array<VaristadScenarioRsmDesc>& descs) {
  return Answer("SetRsmParameters", "SetRsmParameters(" + std::to_string(descs.size()) + ")");
}

int RecordingView::ClearRsmParameters() { return Answer("ClearRsmParameters", "ClearRsmParameters()"); }

int RecordingView::AddParameterColumn(const CZNQString& header) {
  // A refused column leaves the count alone, so Matches goes on expecting rows of the old width.
  const int rc = Answer("AddParameterColumn", "AddParameterColumn(" + platform::ToUtf8(header.str()) + ")");
  if (rc == 0) ++parameterColumns;
  return rc;
}
int RecordingView::UpdateParameterColumn(int index, const CZNQString&) {
  return Answer("UpdateParameterColumn", "UpdateParameterColumn(" + std::to_string(index) + ")");
}
int RecordingView::RemoveParameterColumn(int index) {
  const int rc = Answer("RemoveParameterColumn", "RemoveParameterColumn(" + std::to_string(index) + ")");
  if (rc == 0) --parameterColumns;
  return rc;
}
int RecordingView::AddGoalColumn(const VaristadGoalRow& row) {
  const int rc = Answer("AddGoalColumn", "AddGoalColumn(" + platform::ToUtf8(row.name.str()) + ")");
  if (rc == 0) ++goalColumns;
  return rc;
}
int RecordingView::UpdateGoalColumn(int index, const VaristadGoalRow&) {
  return Answer("UpdateGoalColumn", "UpdateGoalColumn(" + std::to_string(index) + ")");
}
int RecordingView::RemoveGoalColumn(int index) {
  const int rc = Answer("RemoveGoalColumn", "RemoveGoalColumn(" + std::to_string(index) + ")");
  if (rc == 0) --goalColumns;
  return rc;
}
int RecordingView::AddRow(const ScenarioRow& row) {
  int rc = Answer("AddRow", "AddRow");
  // A scripted failure is returned as it is; only a would-be success turns into 11 when the row's
  // width is wrong, and then the row is not stored.
  if (rc == 0 && !Matches(row)) rc = 11;
  if (rc == 0) rows.push_back(row);
  return rc;
}
int RecordingView::InsertRow(int index, const ScenarioRow& row) {
  int rc = Answer("InsertRow", "InsertRow(" + std::to_string(index) + ")");
  if (rc == 0 && !Matches(row)) rc = 11;
  // index may equal the number of rows, which appends; it must not be larger or negative.
  if (rc == 0) rows.insert(rows.begin() + index, row);
  return rc;
}
int RecordingView::UpdateRow(int index, const ScenarioRow& row) {
  const int rc = Answer("UpdateRow", "UpdateRow(" + std::to_string(index) + ")");
  // Here the width is not checked, and an index outside the stored rows changes nothing while the
  // scripted code is still returned.
  if (rc == 0 && index >= 0 && index < static_cast<int>(rows.size())) rows[index] = row;
  return rc;
}
int RecordingView::RemoveRow(int index) {
  const int rc = Answer("RemoveRow", "RemoveRow(" + std::to_string(index) + ")");
  // index must name a stored row when the answer is 0.
  if (rc == 0) rows.erase(rows.begin() + index);
  return rc;
}
int RecordingView::SetParetoPoint(int index, int value) {
  return Answer("SetParetoPoint",
                "SetParetoPoint(" + std::to_string(index) + "," + std::to_string(value) + ")");
}
int RecordingView::SetTargetColumn(const VaristadGoalRow& row) {
  return Answer("SetTargetColumn", "SetTargetColumn(" + platform::ToUtf8(row.name.str()) + ")");
}
int RecordingView::RemoveAllRows() {
  // Rows are cleared before the answer is taken, so they go whatever code is scripted.
  rows.clear();
  return Answer("RemoveAllRows", "RemoveAllRows");
}
int RecordingView::SetCellText(int row, int column, const CZNQString&) {
  return Answer("SetCellText", "SetCellText(" + std::to_string(row) + "," + std::to_string(column) + ")");
}
int RecordingView::AddSummaryColumn(const CZNQString& name, const CZNQString&) {
  const int rc = Answer("AddSummaryColumn", "AddSummaryColumn(" + platform::ToUtf8(name.str()) + ")");
  if (rc == 0) ++summaryColumns;
  return rc;
}
int RecordingView::UpdateSummaryColumn(int index, const CZNQString&, const CZNQString&) {
  return Answer("UpdateSummaryColumn", "UpdateSummaryColumn(" + std::to_string(index) + ")");
}
int RecordingView::RemoveSummaryColumn(int index) {
  const int rc = Answer("RemoveSummaryColumn", "RemoveSummaryColumn(" + std::to_string(index) + ")");
  if (rc == 0) --summaryColumns;
  return rc;
}
int RecordingView::Count(const std::string& prefix) const {
  int n = 0;
  // rfind with position 0 matches only at the start of the call. "UpdateRow(1" therefore counts
  // UpdateRow(12) as well; "UpdateRow(1)" counts row 1 alone.
  for (const auto& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

TempDir::TempDir() {
  // mkdtemp replaces the X's in place, so the pattern has to be a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "study-run-XXXXXX").string();
  m_path = ::mkdtemp(pattern.data());
}
TempDir::~TempDir() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

// Binary mode returns the bytes unchanged; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
  // The temporary stream closes at the end of the statement, so a ReadFile right after it sees the
  // whole text. Earlier content is replaced.
  std::ofstream(file, std::ios::binary) << text;
}

// Values go by parameter column, so there may be no more of them than the table has parameters;
// columns beyond them keep what NewScenario gave. The row is not yet in the table.
ScenarioPtr NewRow(CScenarioTable& table, const std::vector<double>& values) {
  auto s = table.NewScenario();
  for (std::size_t k = 0; k < values.size(); ++k)
    boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[k])->SetDouble(values[k]);
  return s;
}

void AddDesignRow(CScenarioTable& table, const std::vector<double>& values) {
  auto s = NewRow(table, values);
  s->runOptions.CPULimit = 1;
  table.AddScenario(s);
}

// Returns false if p has no min-max variation or refuses the range, but the table and goal are set
// up either way. For a goal of p^3 on [0.5, 2] the ends give 0.125 and 8, which bracket the target
// 2. Tests that need another target change the goal afterwards.
bool AimGoalAtTwo(CScenarioTable& table, const boost::shared_ptr<CNumericParameter>& p,
                  const boost::shared_ptr<CGoal>& goal, double lo, double hi) {
  CZNQString message;
  auto variation = boost::dynamic_pointer_cast<CVariationMinMaxN>(p->GetVariation());
  const bool ranged = variation && variation->SetSettings(lo, hi, 2, message);
  table.AddParameter(p);
  table.AddGoal(goal);
  table.SetTargetGoal(goal);
  goal->targetType = TARGET_CONSTANT;
  goal->targetConstant = 2;
  goal->deviation = 1e-9;
  return ranged;
}

std::vector<double> FalsePositionTrials() {
  std::ifstream in(std::string(TARNWELL_TEST_DATA_DIR) + "/regula_falsi_p3.txt");
  std::vector<double> xs;
  // Reads up to the end or the first text that is not a number. A file that cannot be opened gives
  // an empty list, which the caller's check for 28 trials catches.
  for (double x; in >> x;) xs.push_back(x);
  return xs;
}

}  // namespace run_test
