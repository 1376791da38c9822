// The study's scenario table as the response-surface code reads it.
#include "study/rsm/adapters/study_tables.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <boost/make_shared.hpp>

#include "study/model/feature.h"
#include "study/model/goal.h"
#include "study/model/numeric_parameter.h"
#include "study/model/variation.h"

namespace rsm::adapters {
namespace {

// Offers one scenario table through three views, each holding a reference to it.
// ScenarioTableAdapter passes on the table's own response-surface data. DesignResponseTable builds
// its parameter list once, inputs before goals, and reads row values live through that index
// order. StudyTableAdapter fixes its columns when made, rebuilds its rows on each read and writes
// new rows back through MakeScenario. The table stores base units; the design view and the
// optimiser's goal values are converted to display units on the way out.
boost::shared_ptr<CNumericParameter> Numeric(const boost::shared_ptr<CParameter>& p) {
  return boost::dynamic_pointer_cast<CNumericParameter>(p);
}

// The name of the model item a parameter belongs to (what its display name shows in brackets).
CZNQString ItemName(const CParameter& p) {
  // The parent's name wins over the feature's; with neither the name is empty.
  return p.Parent ? p.Parent->Name : (p.Feature ? p.Feature->Name : CZNQString());
}

boost::optional<double> NumericValue(const ScenarioPtr& s, int column) {
  if (!s) return boost::none;
  // The cast gives null for a missing value as well as for one that is not numeric, so both end as
  // none.
  auto value = boost::dynamic_pointer_cast<CNumericParamValue>(s->GetParameterValue(column));
  if (!value) return boost::none;
  return value->GetDouble();
}

double ToDisplay(const CNumber& number, double v) {
  number.ToDisplayUnits(v);  // unchanged without a converter
  return v;
}

double ToBase(const CNumber& number, double v) {
  number.ToBaseUnits(v);
  return v;
}

}  // namespace

// --- ScenarioTableAdapter ---------------------------------------------------------------------

ScenarioTableAdapter::ScenarioTableAdapter(CScenarioTable& table) : table_(table) {}

const std::vector<boost::shared_ptr<CRsmParameter>>& ScenarioTableAdapter::RsmParameters() const {
  return table_.GetRsmParameters().parameters;
}

std::size_t ScenarioTableAdapter::ScenarioCount() const {
  return static_cast<std::size_t>(table_.GetScenarioCount());
}

boost::optional<double> ScenarioTableAdapter::RsmValue(std::size_t row, std::size_t index) const {
  // The range check comes before the row is narrowed to int for the table.
  if (row >= ScenarioCount()) return boost::none;
  const ScenarioPtr s = table_.GetScenario(static_cast<int>(row));
  if (!s || !s->rsmValues) return boost::none;
  return s->rsmValues->GetValue(index);
}

// Hands out the table's own surface, so a change made through this reference changes the study's.
fmu::proj::ResponseSurface& ScenarioTableAdapter::Surface() { return table_.GetResponseSurface(); }

// --- DesignResponseTable ----------------------------------------------------------------------

DesignResponseTable::DesignResponseTable(CScenarioTable& table) : table_(table) {
  for (int c = 0; c < table.GetParameterCount(); ++c) {
    auto p = Numeric(table.GetParameter(c));
    if (!p) continue;  // a material has no number to fit over
    auto rsm = boost::make_shared<CRsmParameter>(static_cast<const CNumber&>(*p), p->GetDisplayName(), 0);
    // The range starts inverted, so the first value sets both ends: solved values 10, 30, 20 give
    // 10 to 30. A NaN fails both comparisons and changes nothing.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (int r = 0; r < table.GetScenarioCount(); ++r) {
      if (!IsSolvedRow(static_cast<std::size_t>(r))) continue;
      if (auto v = NumericValue(table.GetScenario(r), c)) {
        lo = std::min(lo, ToDisplay(*p, *v));
        hi = std::max(hi, ToDisplay(*p, *v));
      }
    }
    // Without a solved value the range is still inverted and the parameter keeps the range it was
    // made with. A single value passes, with both ends equal.
    if (lo <= hi) {
      rsm->rangeLow = lo;
      rsm->rangeHigh = hi;
    }
    // The size before the push is the index of the parameter about to be added. With columns
    // power, material, height, inputs_ becomes 0, 1 and columns_ becomes 0, 2, because the
    // material is skipped.
    inputs_.push_back(params_.size());
    columns_.push_back(c);
    params_.push_back(rsm);
  }
  // Goals must follow all inputs: RsmValue tells the two apart by comparing the index with the
  // number of inputs.
  for (int g = 0; g < table.GetGoalCount(); ++g) {
    auto goal = table.GetGoal(g);
    responses_.push_back(params_.size());
    params_.push_back(
        boost::make_shared<CRsmParameter>(static_cast<const CNumber&>(*goal), goal->GetName(), 0));
  }
}

std::size_t DesignResponseTable::ScenarioCount() const {
  return static_cast<std::size_t>(table_.GetScenarioCount());
}

bool DesignResponseTable::IsSolvedRow(std::size_t row) const {
  if (row >= static_cast<std::size_t>(table_.GetScenarioCount())) return false;
  const ScenarioPtr s = table_.GetScenario(static_cast<int>(row));
  return s && s->status == kSolved;
}

boost::optional<double> DesignResponseTable::RsmValue(std::size_t row, std::size_t index) const {
  if (row >= ScenarioCount() || index >= params_.size()) return boost::none;
  const ScenarioPtr s = table_.GetScenario(static_cast<int>(row));
  if (!s) return boost::none;
  if (index < inputs_.size()) {
    auto v = NumericValue(s, columns_[index]);
    if (!v || !std::isfinite(*v)) return boost::none;
    return ToDisplay(params_[index]->number, *v);
  }
  // With two inputs, index 3 is goal 1.
  const auto goal = s->GetGoalValue(static_cast<int>(index - inputs_.size()));
  // Stricter than StudyTableAdapter, which takes a goal value in any state but 0.
  if (!goal || goal->state != 1 || !std::isfinite(goal->value)) return boost::none;
  return ToDisplay(params_[index]->number, goal->value);
}

// --- StudyTableAdapter ------------------------------------------------------------------------

StudyTableAdapter::StudyTableAdapter(CScenarioTable& table) : table_(table) {
  for (int c = 0; c < table.GetParameterCount(); ++c) {
    const auto p = table.GetParameter(c);
    StudyParameterColumn column;
    column.name = p->Name.str();
    column.itemName = ItemName(*p).str();
    if (auto n = Numeric(p)) {
      column.variationKind = n->GetVariationKind();
      // Without a variation the list of values stays empty.
      if (auto variation = n->CloneVariation()) {
        const auto& values = variation->GetValues();
        column.listedValues.assign(values.begin(), values.end());
      }
      // Both functions hold the parameter by shared pointer, so it lives as long as the column
      // does.
      column.toDisplay = [n](double v) { return ToDisplay(*n, v); };
      column.toBase = [n](double v) { return ToBase(*n, v); };
    } else {
      column.variationKind = -1;  // a material: no place in the design space, so no row is a run
    }
    columns_.push_back(std::move(column));
  }
}

std::size_t StudyTableAdapter::GoalCount() const { return static_cast<std::size_t>(table_.GetGoalCount()); }

const std::vector<StudyScenario>& StudyTableAdapter::Scenarios() const {
  // The same vector is refilled on each call, so references to rows from an earlier call must not
  // be kept.
  rows_.clear();
  for (int r = 0; r < table_.GetScenarioCount(); ++r) {
    const ScenarioPtr s = table_.GetScenario(r);
    StudyScenario row;
    row.status = s->status;
    row.paretoPoint = s->paretoPoint == 1;
    // A NaN holds the place of a value that is not a number, so position c still matches column c.
    for (std::size_t c = 0; c < columns_.size(); ++c)
      row.parameterValues.push_back(
          NumericValue(s, static_cast<int>(c)).value_or(std::numeric_limits<double>::quiet_NaN()));
    for (int g = 0; g < table_.GetGoalCount(); ++g) {
      const auto value = s->GetGoalValue(g);
      const auto goal = table_.GetGoal(g);
      // Value and state are pushed together in both branches to keep the lists parallel: states 1,
      // 0, 2 give a value, none, a value.
      if (value && value->state != 0) {
        row.goalValues.emplace_back(ToDisplay(*goal, value->value));
        row.goalStates.push_back(value->state);
      } else {
        row.goalValues.emplace_back(std::nullopt);
        row.goalStates.push_back(0);
      }
    }
    rows_.push_back(std::move(row));
  }
  return rows_;
}

double StudyTableAdapter::GoalToBase(std::size_t goal, double display) const {
  const auto g = table_.GetGoal(static_cast<int>(goal));
  // An unknown goal has no units to convert with, so the number comes back unchanged.
  return g ? ToBase(*g, display) : display;
}

ScenarioPtr StudyTableAdapter::MakeScenario(const StudyScenario& s) {
  CScenario::ParameterValues values;
  for (int c = 0; c < table_.GetParameterCount(); ++c) {
    const auto p = table_.GetParameter(c);
    // Each column needs a value for the table to make the row. One that is not numeric, or lies
    // beyond the given list, keeps what CreateValue gave it.
    auto value = p->CreateValue();
    auto numeric = boost::dynamic_pointer_cast<CNumericParamValue>(value);
    if (numeric && static_cast<std::size_t>(c) < s.parameterValues.size())
      numeric->SetDouble(s.parameterValues[static_cast<std::size_t>(c)]);
    values.push_back(value);
  }
  ScenarioPtr scenario = table_.CreateScenario(values);
  // A null result means the table refused the row; the two callers below then add nothing.
  if (!scenario) return scenario;
  // Values are stored without conversion. Scenarios() gives goals in display units, so a goal read
  // there must pass through GoalToBase before it is added again. The shorter of the two lists sets
  // how many are copied.
  for (std::size_t g = 0; g < s.goalValues.size() && g < scenario->goalValues.size(); ++g) {
    if (!s.goalValues[g]) continue;
    scenario->goalValues[g]->value = *s.goalValues[g];
    // A value given without a state gets 2, which DesignResponseTable does not count as a solver
    // result.
    scenario->goalValues[g]->state = g < s.goalStates.size() ? s.goalStates[g] : 2;
  }
  // The status given in s is not carried over; the new row keeps the one the table made it with.
  if (s.paretoPoint) scenario->paretoPoint = 1;
  return scenario;
}

void StudyTableAdapter::InsertScenario(std::size_t row, StudyScenario scenario) {
  if (auto s = MakeScenario(scenario)) table_.InsertScenario(static_cast<int>(row), s);
}

void StudyTableAdapter::AddScenario(StudyScenario scenario) {
  if (auto s = MakeScenario(scenario)) table_.AddScenario(s);
}

}  // namespace rsm::adapters
