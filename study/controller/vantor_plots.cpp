// The optimisation engine's charts and their dependency axes.
#include "study/controller/vantor_plots.h"

#include <string>
#include <vector>

#include "study/controller/controller_strings.h"
#include "study/controller/study_types.h"
#include "study/model/entity.h"
#include "study/model/feature.h"
#include "study/model/goal.h"
#include "study/model/param_value.h"
#include "study/model/parameter.h"
#include "study/model/study_context.h"
#include "study/rsm/rsm_strings.h"
#include "study/run/scenario_table.h"

using namespace controller_strings;
using namespace rsm_strings;

namespace {

constexpr int kPlotDesignNumberUnitKind = 42;
// Indexed by the result of PointCategory, like the names below: 0 Pareto, 1 feasible, 2 outside
// the bounds. The order of both arrays and those return values must change together.
constexpr std::uint32_t kPlotCategoryColours[3] = {0x00FF00, 0xFF0000, 0x0000FF};
constexpr int kPlotCategoryNames[3] = {kSeriesPareto, kSeriesFeasible, kSeriesOutsideBounds};
// These keys are written into saved projects. With a changed key, LoadAxis would no longer read
// the axes stored under the old one.
const wchar_t* const kPlotAxisKeys[] = {L"AxisType", L"AxisIndex", L"AxisEntity"};

using PlotEntityList = std::vector<boost::shared_ptr<IEntity>>;

// Keeps an entry for every column, null ones too, so that a position in the list is also the
// goal's index in the table. ResolveAxis relies on this when it stores the index.
PlotEntityList PlotGoalColumns(const CScenarioTable& table) {
  PlotEntityList out;
  for (int i = 0; i < table.GetGoalCount(); ++i) out.push_back(table.GetGoal(i));
  return out;
}

PlotEntityList PlotParameterColumns(const CScenarioTable& table) {
  PlotEntityList out;
  for (int i = 0; i < table.GetParameterCount(); ++i) out.push_back(table.GetParameter(i));
  return out;
}

// Finds the axis's entity among the columns: at its index, else anywhere, else the first column.
bool ResolveAxis(AxisSelection& axis, const PlotEntityList& list) {
  // The stored index is only a hint, since columns can move. A goal saved at index 1 that now
  // stands at 2 fails the first test, is found by the search, and has its index corrected to 2.
  if (axis.entity) {
    if (axis.index >= 0 && axis.index < static_cast<int>(list.size()) && list[axis.index] &&
        list[axis.index]->IsSame(axis.entity))
      return true;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i] && list[i]->IsSame(axis.entity)) {
        axis.index = static_cast<int>(i);
        return true;
      }
  }
  // The only failure: no columns at all. The axis is then left as it was.
  if (list.empty()) return false;
  axis.entity = list.front();
  axis.index = 0;
  return true;
}

// Gives 0.0 for a goal without a value or with state 0, so that every plotted row still has a
// number for each goal. The scenario must not be null.
double PlotGoalValue(const ScenarioPtr& scenario, int goal) {
  const auto value = scenario->GetGoalValue(goal);
  return value && value->state != 0 ? value->value : 0.0;
}

// Reads one saved axis; false when a required key or the entity is missing (what was read stays).
bool LoadAxis(CStudyLoader& loader, const CZNQProjectSettings& entry, AxisSelection& axis) {
  int kind = 0;
  if (!entry.GetInt(kPlotAxisKeys[0], kind)) return false;
  axis.kind = kind;
  std::int64_t index = 0;
  if (!entry.GetInt64(kPlotAxisKeys[1], index)) return false;
  axis.index = static_cast<int>(index);
  std::vector<CZNQProjectSettings> entity;
  if (!entry.GetChildren(kPlotAxisKeys[2], entity) || entity.empty()) return false;
  if (kind == 1) {
    axis.entity = LoadGoal(loader, entity.front());
    return static_cast<bool>(axis.entity);
  }
  if (kind == 0) {
    axis.entity = LoadStudyParameter(loader, entity.front());
    return static_cast<bool>(axis.entity);
  }
  // Any other kind stands for no column: the axis goes back to its default and the read counts as
  // successful.
  axis = AxisSelection{};
  return true;
}

CZNQProjectSettings SaveAxis(CStudySaver& saver, const AxisSelection& axis) {
  CZNQProjectSettings node;
  node.SetValue(kPlotAxisKeys[0], static_cast<std::int32_t>(axis.kind));
  node.SetInt64(kPlotAxisKeys[1], static_cast<std::int64_t>(axis.index));
  // The entity node is written even when the axis has no entity, because LoadAxis rejects an entry
  // whose entity list is empty.
  CZNQProjectSettings entity;
  if (axis.entity) axis.entity->Save(saver, entity);
  node.SetChildren(kPlotAxisKeys[2], std::vector<CZNQProjectSettings>{entity});
  return node;
}

}  // namespace

CVantorPlots::CVantorPlots(CScenarioTable& table) : m_table(table) {}

// Gives null for a number outside 0 to 3, so callers have to test the result.
AxisSelection* CVantorPlots::AxisRef(int which) {
  switch (which) {
    case 0:
      return &m_axis0;
    case 1:
      return &m_axis1;
    case 2:
      return &m_axis2;
    case 3:
      return &m_axis3;
    default:
      return nullptr;
  }
}

const AxisSelection* CVantorPlots::AxisRef(int which) const {
  // The cast only shares the switch: the other overload changes nothing, and the result is const
  // again for the caller.
  return const_cast<CVantorPlots*>(this)->AxisRef(which);
}

// Numbers the choices as goals, then parameters, then the design number. With 2 goals and 3
// parameters, goals are 0 and 1, parameters 2 to 4, the design number 5, and the count 6. The
// limits are cached, so this must run again after the table's columns change, before MakeAxis or
// ChoiceOf use them.
void CVantorPlots::UpdateChoices() {
  const int goals = m_table.GetGoalCount();
  const int parameters = m_table.GetParameterCount();
  m_firstGoalChoice = 0;
  m_firstParameterChoice = goals;
  m_designNumberChoice = goals + parameters;
  m_choiceCount = goals + parameters + 1;
}

// Turns a choice back into a column: with 2 goals and 3 parameters, choice 3 is parameter index 1,
// kind 0. Any choice outside both ranges, the design number included, gives the default axis.
AxisSelection CVantorPlots::MakeAxis(int choice) const {
  if (choice >= m_firstGoalChoice && choice < m_firstParameterChoice) {
    const int index = choice - m_firstGoalChoice;
    return {m_table.GetGoal(index), index, 1};
  }
  if (choice >= m_firstParameterChoice && choice < m_designNumberChoice) {
    const int index = choice - m_firstParameterChoice;
    return {m_table.GetParameter(index), index, 0};
  }
  return {};
}

void CVantorPlots::SetAxis(int choice, int which) {
  if (AxisSelection* axis = AxisRef(which)) *axis = MakeAxis(choice);
}

// The inverse of MakeAxis, but it also repairs the axis: ResolveAxis may correct its index or put
// the first column in its place, and an axis that cannot be resolved becomes the design number.
int CVantorPlots::ChoiceOf(AxisSelection& axis) const {
  if (axis.kind == 1 && ResolveAxis(axis, PlotGoalColumns(m_table))) return axis.index + m_firstGoalChoice;
  if (axis.kind == 0 && ResolveAxis(axis, PlotParameterColumns(m_table)))
    return axis.index + m_firstParameterChoice;
  axis = AxisSelection{};
  return m_designNumberChoice;
}

std::array<int, 4> CVantorPlots::GetAxes() {
  // The order is axis 3 down to axis 0, the reverse of the saved order. The limits are not
  // refreshed here, so they must already fit the table.
  return {ChoiceOf(m_axis3), ChoiceOf(m_axis2), ChoiceOf(m_axis1), ChoiceOf(m_axis0)};
}

void CVantorPlots::ResetAxes() {
  UpdateChoices();
  // Axis 0 takes the first parameter, axes 1 to 3 the first three goals. With fewer goals the
  // choices run on into what follows: with one goal and one parameter, axis 2 gets choice 1, the
  // parameter, and axis 3 gets choice 2, the design number.
  SetAxis(m_firstParameterChoice, 0);
  SetAxis(m_firstGoalChoice, 1);
  SetAxis(m_firstGoalChoice + 1, 2);
  SetAxis(m_firstGoalChoice + 2, 3);
}

int CVantorPlots::PointCategory(int row) const {
  const auto s = m_table.GetScenario(row);
  // Rows that are missing or not solved have no category, and BuildCharts leaves them out.
  if (!s || s->status != kSolved) return -1;
  int category = s->paretoPoint == -1 ? 1 : 0;
  // Bounded by both counts, as a scenario may hold fewer goals than the table has columns.
  for (int j = 0; j < m_table.GetGoalCount() && j < static_cast<int>(s->GoalCount()); ++j) {
    const auto goal = m_table.GetGoal(j);
    const double v = PlotGoalValue(s, j);
    // One broken bound is enough and outranks Pareto: a Pareto row with 301 against an upper bound
    // of 300 is category 2. A value equal to a bound is still inside.
    if (goal && ((goal->upperBoundOn && v > goal->upperBound) || (goal->lowerBoundOn && v < goal->lowerBound))) {
      category = 2;
      break;
    }
  }
  return category;
}

// Collects the values row by row, then hands them to the axes at the end. The result is all or
// nothing: an empty array when there are no rows, a chart cannot be created or a parameter value
// is not numeric.
znq_shared_array<znq_controls::ChartDataPtr> CVantorPlots::BuildCharts() {
  using namespace znq_controls;
  znq_shared_array<ChartDataPtr> none;
  if (m_table.GetScenarioCount() == 0) return none;
  const ChartDataPtr designs = CreateChartData(RsmString(kChartDesigns).c_str());
  const ChartDataPtr dependency = CreateChartData(RsmString(kChartDependency).c_str());
  const ChartDataPtr points = CreateChartData(RsmString(kChartAllPoints).c_str());
  if (!designs || !dependency || !points) return none;
  std::array<ChartSeriesPtr, 3> series;
  for (int c = 0; c < 3; ++c)
    series[c] = dependency->CreateSeries(RsmString(kPlotCategoryNames[c]), kPlotCategoryColours[c]);
  const ChartSeriesPtr pointSet = points->PointSet(RsmString(kChartAllPoints));

  // Must come before the arrays are sized and before any index is computed from the choice limits.
  UpdateChoices();
  const auto count = static_cast<std::size_t>(m_choiceCount);
  // Indexed by category, then choice. Each plotted row adds one value to every choice of its
  // category, so the same position on all axes of a series belongs to the same design.
  std::array<std::vector<znq_shared_array<AXIS_VALUE>>, 3> categoryValues;
  for (auto& lists : categoryValues) lists.resize(count);
  std::vector<znq_shared_array<AXIS_VALUE>> pointValues(count);

  // The axes of every choice, in choice order; parameters and goals are also the designs
  // chart's axes, which its curves name by caption.
  std::vector<std::wstring> captions(count);
  std::vector<int> unitKinds(count);
  for (int k = 0; k < m_choiceCount; ++k) {
    if (k >= m_firstGoalChoice && k < m_firstParameterChoice) {
      const auto goal = m_table.GetGoal(k - m_firstGoalChoice);
      captions[k] = goal ? goal->GetName().str() : std::wstring();
      unitKinds[k] = goal ? static_cast<int>(goal->GetUnitKind()) : 0;
    } else if (k >= m_firstParameterChoice && k < m_designNumberChoice) {
      const auto parameter = m_table.GetParameter(k - m_firstParameterChoice);
      // The feature in brackets tells apart parameters of the same name, for example D1(Boss1) and
      // D1(Boss2). That matters because the curves find their axes by caption.
      if (parameter)
        captions[k] = parameter->Name.str() + L"(" + (parameter->Feature ? parameter->Feature->Name.str() : L"") + L")";
      unitKinds[k] = parameter ? parameter->GetUnitsType() : 0;
    } else {
      captions[k] = ControllerText(kDesignLabel).str();
      unitKinds[k] = kPlotDesignNumberUnitKind;
    }
    // The design number gets no axis here, since each curve of this chart is itself one design.
    if (k != m_designNumberChoice) designs->AddAxis(captions[k], unitKinds[k]);
  }
  std::array<std::vector<ChartAxisPtr>, 3> seriesAxes;
  std::vector<ChartAxisPtr> pointAxes;
  // Created in choice order, so that index k means the same choice in the axes and in the
  // collected values.
  for (int k = 0; k < m_choiceCount; ++k) {
    for (int c = 0; c < 3; ++c) seriesAxes[c].push_back(series[c]->CreateAxis(captions[k], unitKinds[k]));
    pointAxes.push_back(pointSet->CreateAxis(captions[k], unitKinds[k]));
  }

  for (int r = 0; r < m_table.GetScenarioCount(); ++r) {
    const int category = PointCategory(r);
    if (category < 0) continue;
    const ScenarioPtr s = m_table.GetScenario(r);
    // One string shared by all points of the row. The number is the table row, so skipped rows
    // leave gaps instead of renumbering: row index 4 is labelled 5 whatever came before it.
    const auto label = std::make_shared<const std::wstring>(
        ControllerText(category == 0 ? kParetoPointLabel : kDesignLabel).str() + L" " + std::to_wstring(r + 1));
    const ChartCurvePtr curve = designs->CreateCurve(*label);
    const auto append = [&](int choice, double value) {
      categoryValues[category][choice].push_back({value, false, false, label});
      pointValues[choice].push_back({value, false, false, label});
    };
    for (int j = 0; j < m_table.GetParameterCount(); ++j) {
      // The cast gives null for a missing value as well as for another type, and either one drops
      // all three charts. The stored axes are untouched at this point.
      const auto number = boost::dynamic_pointer_cast<CNumericParamValue>(s->GetParameterValue(j));
      if (!number) return none;  // a material or other value that no axis can hold
      const double value = number->GetDouble();
      curve->AddPoint(captions[m_firstParameterChoice + j], value);
      append(m_firstParameterChoice + j, value);
    }
    for (int n = 0; n < m_table.GetGoalCount(); ++n) {
      // A goal column the scenario does not have yet is filled with 0.0, which keeps the axes
      // equally long.
      const double value = n < static_cast<int>(s->GoalCount()) ? PlotGoalValue(s, n) : 0.0;
      curve->AddPoint(captions[m_firstGoalChoice + n], value);
      append(m_firstGoalChoice + n, value);
    }
    append(m_designNumberChoice, r + 1);
    curve->SetColour(kPlotCategoryColours[category]);
    designs->AddCurve(curve);
  }

  if (!m_axis0.entity || !m_axis1.entity || !m_axis2.entity || !m_axis3.entity) ResetAxes();
  // Done after the row loop, when the value lists are complete. A category without designs still
  // gives a series with empty axes, so the dependency chart always has three.
  for (int c = 0; c < 3; ++c) {
    for (std::size_t k = 0; k < count; ++k) {
      seriesAxes[c][k]->SetValues(categoryValues[c][k]);
      series[c]->AddAxis(seriesAxes[c][k]);
    }
    dependency->AddSeries(series[c]);
  }
  for (std::size_t k = 0; k < count; ++k) {
    pointAxes[k]->SetValues(pointValues[k]);
    pointSet->AddAxis(pointAxes[k]);
  }
  pointSet->SetSettings(3, 100);
  // The charts are told apart by position, so this order is part of the result.
  return znq_shared_array<ChartDataPtr>{dependency, designs, points};
}

void CVantorPlots::SaveDependencyAxes(CStudySaver& saver, CZNQProjectSettings& node) const {
  std::vector<CZNQProjectSettings> axes;
  // Saved in the order 0 to 3 with no number stored, as LoadDependencyAxes assigns the entries by
  // position.
  for (const AxisSelection* axis : {&m_axis0, &m_axis1, &m_axis2, &m_axis3}) axes.push_back(SaveAxis(saver, *axis));
  node.SetChildren(L"DependencyAxes", std::move(axes));
}

void CVantorPlots::LoadDependencyAxes(CStudyLoader& loader, const CZNQProjectSettings& node) {
  std::vector<CZNQProjectSettings> entries;
  // Without the key the current axes stay as they are.
  if (!node.GetChildren(L"DependencyAxes", entries)) return;
  if (entries.size() > 0) LoadAxis(loader, entries[0], m_axis0);
  if (entries.size() > 1) LoadAxis(loader, entries[1], m_axis1);
  // Axes 2 and 3 are read only as a pair: with three entries both keep their present values.
  if (entries.size() > 3) {
    LoadAxis(loader, entries[2], m_axis2);
    LoadAxis(loader, entries[3], m_axis3);
  }
}
