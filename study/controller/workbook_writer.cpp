// The scenario-table workbook and its ".xlsx" writer.
#include "study/controller/workbook_writer.h"

#include <algorithm>

#include "office/excel_xml.h"
#include "platform/base/text.h"
#include "study/controller/controller_strings.h"
#include "study/model/group.h"
#include "study/model/module_strings.h"
#include "study/model/numeric_parameter.h"
#include "study/model/rsm_parameter.h"
#include "study/run/scenario_table.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCornerColour = 14474460;
constexpr int kParameterColour = 15724510;
constexpr int kGoalColour = 14611956;

std::wstring ModeLabel(int mode) {
  return mode >= 3 && mode <= 5
             ? ControllerTextOr(controller_strings::kExperimentLabelId, L"Experiment").str()
             : ControllerTextOr(controller_strings::kScenarioLabelId, L"Scenario").str();
}

}  // namespace

bool CXlsxWorkbookWriter::Write(const WorkbookSheet& sheet, const fs::path& path, std::wstring& why) {
  // The static core's writer, built as the library's factory builds it (the factory itself
  // lives in the shared library only).
  const boost::shared_ptr<IZNQExcelOfficeManager> book(new tabulon::CExcelXml());
  if (!book->CreateWorkbook(nullptr, platform::WidePath(path).c_str())) {
    why = book->LastError();
    return false;
  }
  book->AddSheet();
  book->SetSheetName(sheet.name.empty() ? L"Sheet1" : sheet.name.c_str());
  int top = 2;
  for (const auto& [at, cell] : sheet.cells) {
    const auto [row, column] = at;
    if (cell.number)
      book->SetCellValue(column, row, *cell.number);
    else if (!cell.text.empty())
      book->SetCellValue(column, row, cell.text);
    if (cell.fill) {
      book->SetCurrentCell(row, column);
      book->SetFillColor(row, column, *cell.fill, true);
    }
    top = std::max(top, row + 2);
  }
  for (std::size_t i = 0; i < sheet.charts.size(); ++i) {
    const WorkbookChart& chart = sheet.charts[i];
    const int c = book->AddChart();
    book->SetChartType(c, chart_type::kClusteredColumns);
    book->SetChartName(c, chart.name.c_str());
    book->SetChartTitle(c, chart.name.c_str());
    book->SetAxisTitle(c, true, chart.categoryTitle.c_str());
    book->SetAxisTitle(c, false, chart.valueTitle.c_str());
    book->SetAxisMajorGridlines(c, true, false);
    book->SetAxisMajorGridlines(c, false, false);
    book->HideChartLegend(c);
    book->AddSeries(c);
    // Cells in the normal orientation; a transposed sheet swaps rows and columns.
    auto at = [&](int row, int column) {
      return chart.transposed ? SExcelCellPos{row, column} : SExcelCellPos{column, row};
    };
    book->SetCurrentRange(at(2, chart.firstColumn), at(2, chart.lastColumn));
    book->SetSeriesRange(true);
    book->SetCurrentRange(at(chart.row, chart.firstColumn), at(chart.row, chart.lastColumn));
    book->SetSeriesRange(false);
    // Below the table, one chart under the other.
    const int first = top + 16 * static_cast<int>(i);
    book->EmbedChart(c, {2, first + 1}, {10, first + 16});
  }
  if (!book->SaveWorkbook(nullptr, nullptr, false, nullptr)) {
    why = book->LastError();
    return false;
  }
  return true;
}

WorkbookSheet LayOutScenarioTable(CScenarioTable& table, int studyMode,
                                  const WorkbookLayoutOptions& options) {
  WorkbookSheet sheet;
  sheet.name = ControllerTextOr(14002, L"Parametric Study").str();
  const int parameters = table.GetParameterCount(), goals = table.GetGoalCount();
  const int summaries = table.GetSummaryCount();
  const int scenarios = table.GetScenarioCount();
  const auto rsmParameters = table.GetRsmParameters().GetShownParameters();
  const bool withErrors = !options.fitErrors.empty();
  const int firstScenarioColumn = withErrors ? 4 : 3;
  // Too many scenarios for the sheet's columns: scenarios go down, labels across.
  const bool transposed = scenarios + 3 > options.columnCapacity;
  auto cell = [&](int row, int column) -> WorkbookCell& {
    return transposed ? sheet.At(column, row) : sheet.At(row, column);
  };
  cell(2, 2).fill = kCornerColour;
  const int lastColumn = 2 + scenarios + (withErrors ? 1 : 0);
  int labelRow = 3;
  auto label = [&](const std::wstring& text, int colour) {
    cell(labelRow, 2).text = text;
    for (int c = 2; c <= lastColumn; ++c) cell(labelRow, c).fill = colour;
    ++labelRow;
  };
  for (int p = 0; p < parameters; ++p)
    label(table.GetParameter(p)->GetNameWithUnits().str(), kParameterColour);
  for (int g = 0; g < goals; ++g) label(table.GetGoal(g)->GetNameWithUnits().str(), kGoalColour);
  for (int i = 0; i < summaries; ++i) label(table.GetSummaryItem(i)->GetName().str(), kGoalColour);
  int kind1 = 0;
  for (const auto& rsmParameter : rsmParameters) {
    const VaristadScenarioRsmDesc desc = rsmParameter->GetRsmDesc();
    std::wstring text = desc.featureName ? desc.featureName(desc.featureKind).str() : std::wstring();
    if (!desc.name.IsEmpty()) text += L" (" + desc.name.str() + L")";
    text += desc.units.IsEmpty() ? std::wstring(L" [ ]") : L" [" + desc.units.str() + L"]";
    static const std::map<int, int> kindColours = {
        {1, 15136230}, {2, 16115430}, {3, 15132405}, {4, 15136255}};
    const auto colour = kindColours.find(desc.featureKind);
    label(text, colour == kindColours.end() ? kCornerColour : colour->second);
    if (desc.featureKind == 1) ++kind1;
  }
  if (withErrors) {
    auto& header = cell(2, 3);
    header.text = ControllerTextOr(7124, L"Fit error [%]").str();
    header.fill = kCornerColour;
    int row = 3 + parameters;
    if (studyMode == 4) row += goals + summaries + kind1;
    for (const auto& error : options.fitErrors) {
      if (error) cell(row, 3).number = *error * 100;
      ++row;
    }
  }
  const std::wstring modeLabel = ModeLabel(studyMode);
  int column = firstScenarioColumn;
  for (int r = 0; r < scenarios; ++r) {
    const auto s = table.GetScenario(r);
    if (!s || (options.hideNonOptimal && !s->externalPoint)) continue;
    auto& header = cell(2, column);
    header.text = (s->externalPoint ? ControllerTextOr(46021, L"Design point").str() : modeLabel) + L" " +
                  std::to_wstring(r + 1);
    header.fill = kCornerColour;
    int row = 3;
    for (int p = 0; p < parameters; ++p, ++row) {
      const auto value = s->GetParameterValue(p);
      const auto numeric = boost::dynamic_pointer_cast<CNumericParamValue>(value);
      const auto parameter = boost::dynamic_pointer_cast<CNumericParameter>(table.GetParameter(p));
      if (numeric && parameter) {
        double v = numeric->GetDouble();
        parameter->ToDisplayUnits(v);
        cell(row, column).number = v;
      } else if (value) {
        cell(row, column).text = value->GetText(false).str();
      }
    }
    for (int g = 0; g < goals; ++g, ++row) {
      const auto value = s->GetGoalValue(g);
      if (!value || value->state != 1) continue;
      double v = value->value;
      table.GetGoal(g)->ToDisplayUnits(v);
      cell(row, column).number = v;
    }
    for (int i = 0; i < summaries; ++i, ++row) {
      const auto value = s->GetSummaryValue(i);
      if (value && value->state == 1) cell(row, column).text = value->value.str();
    }
    for (std::size_t k = 0; k < rsmParameters.size(); ++k, ++row) {
      const auto value = s->rsmValues ? s->rsmValues->GetValue(k) : boost::none;
      if (value) cell(row, column).number = *value;
    }
    ++column;
  }
  for (int g = 0; g < goals && scenarios > 0; ++g) {
    WorkbookChart chart;
    chart.name = table.GetGoal(g)->GetName().str();
    chart.categoryTitle = modeLabel;
    chart.valueTitle = table.GetGoal(g)->GetNameWithUnits().str();
    chart.row = 3 + parameters + g;
    chart.firstColumn = firstScenarioColumn;
    chart.lastColumn = firstScenarioColumn + scenarios - 1;
    chart.transposed = transposed;
    sheet.charts.push_back(chart);
  }
  return sheet;
}
