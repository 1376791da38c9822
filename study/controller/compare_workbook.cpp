// The compare of two configurations: two solved rows, each made into a project of its own
// configuration, handed to the compare session and written side by side as a workbook with
// the difference of every number.
#include <boost/pointer_cast.hpp>

#include "platform/base/text.h"
#include "platform/core/core_interfaces.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/study_runner.h"
#include "study/controller/workbook_writer.h"
#include "study/model/goal.h"
#include "study/model/numeric_parameter.h"

namespace fs = std::filesystem;

namespace {

constexpr int kHeaderFill = 0xE0E0E0;

// Numbers are written in the units the user sees, as the scenario table's workbook does.
std::optional<double> NumberOf(const boost::shared_ptr<CParameter>& parameter,
                               const boost::shared_ptr<CParamValue>& value) {
  auto numeric = boost::dynamic_pointer_cast<CNumericParamValue>(value);
  if (!numeric) return std::nullopt;
  double v = numeric->GetDouble();
  if (auto units = boost::dynamic_pointer_cast<CNumericParameter>(parameter)) units->ToDisplayUnits(v);
  return v;
}

}  // namespace

bool CParametricStudyDlg::CompareConfigurationsWorkbook(int first, int second, const fs::path& path,
                                                        std::wstring& why) {
  if (first == second) {
    why = L"two different rows are compared";
    return false;
  }
  ScenarioPtr rows[2] = {m_table.GetScenario(first), m_table.GetScenario(second)};
  const int numbers[2] = {first, second};
  std::wstring names[2];
  for (int k = 0; k < 2; ++k) {
    if (!rows[k]) {
      why = L"the study has no row " + std::to_wstring(numbers[k] + 1);
      return false;
    }
    if (rows[k]->status != kSolved) {
      why = L"row " + std::to_wstring(numbers[k] + 1) + L" is not solved";
      return false;
    }
    // Each row gets a project in a configuration with its own geometry, once.
    if (!rows[k]->configuration) {
      std::vector<std::wstring> problems;
      if (!m_runner->CreateProjectFromScenario(numbers[k], &problems) || !rows[k]->configuration) {
        why = L"row " + std::to_wstring(numbers[k] + 1) + L" could not be made into a project";
        for (const auto& p : problems) why += L"; " + p;
        return false;
      }
    }
    // The runner keeps the host's configuration object there.
    names[k] = std::static_pointer_cast<platform::core::IZNQConfiguration>(rows[k]->configuration)->GetName();
  }
  // The comparer compares what the study holds now, the two projects among it.
  if (GetCompareSession()) UpdateCompareContent();

  WorkbookSheet sheet;
  sheet.name = L"Compare";
  auto header = [&](int row, int column, const std::wstring& text) {
    auto& cell = sheet.At(row, column);
    cell.text = text;
    cell.fill = kHeaderFill;
  };
  header(1, 1, L"");
  for (int k = 0; k < 2; ++k) header(1, 2 + k, names[k] + L" (row " + std::to_wstring(numbers[k] + 1) + L")");
  header(1, 4, L"Difference");
  int line = 2;
  auto put = [&](const std::wstring& label, const std::optional<double> (&values)[2], const std::wstring (&texts)[2]) {
    header(line, 1, label);
    for (int k = 0; k < 2; ++k) {
      auto& cell = sheet.At(line, 2 + k);
      if (values[k])
        cell.number = *values[k];
      else
        cell.text = texts[k];
    }
    if (values[0] && values[1]) sheet.At(line, 4).number = *values[1] - *values[0];
    ++line;
  };
  for (int c = 0; c < m_table.GetParameterCount(); ++c) {
    const auto parameter = m_table.GetParameter(c);
    std::optional<double> values[2];
    std::wstring texts[2];
    for (int k = 0; k < 2; ++k) {
      const auto value = rows[k]->GetParameterValue(c);
      values[k] = NumberOf(parameter, value);
      if (value) texts[k] = value->GetRawText().str();
    }
    put(parameter ? parameter->GetDisplayName().str() : std::wstring(), values, texts);
  }
  for (int g = 0; g < m_table.GetGoalCount(); ++g) {
    const auto goal = m_table.GetGoal(g);
    std::optional<double> values[2];
    std::wstring texts[2];
    for (int k = 0; k < 2; ++k) {
      const auto value = rows[k]->GetGoalValue(g);
      if (value && value->state == 1 && goal) {
        double v = value->value;
        goal->ToDisplayUnits(v);
        values[k] = v;
      }
    }
    put(goal ? goal->GetNameWithUnits().str() : std::wstring(), values, texts);
  }
  CXlsxWorkbookWriter writer;
  return writer.Write(sheet, path, why);
}
