// Goals: output quantities of the project read from every solved scenario, with what goal
// optimisation and multi-objective optimisation need (constraints, target, deviation,
// objective, weight, bounds), their per-scenario values and their saved record.
#pragma once

#include <utility>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "platform/znq/znq_shared_array.h"
#include "study/model/entity.h"
#include "study/model/number.h"
#include "study/model/solvable_value.h"

class CGoal;
class CParameter;
class CStudyLoader;

/// A goal's value in one scenario.
class CGoalValue : public CSolvableValue<double> {
 public:
  explicit CGoalValue(const boost::shared_ptr<CGoal>& goal) : m_goal(goal) {}
  /// The value without units while the goal exists and a value is present, else "?".
  VaristadGoalValue GetText() const override;
  /// The goal while it exists.
  boost::shared_ptr<CGoal> GetGoal() const { return m_goal.lock(); }

 private:
  boost::weak_ptr<CGoal> m_goal;
};

/// 0 constant, 1 table over a parameter, 2 definition text.
enum VaristadTargetValueType : int { TARGET_CONSTANT = 0, TARGET_TABLE = 1, TARGET_DEFINITION = 2 };
/// 0 none, 1 minimise, 2 maximise.
enum VaristadTargetType : int { OBJECTIVE_NONE = 0, OBJECTIVE_MINIMIZE = 1, OBJECTIVE_MAXIMIZE = 2 };

/// One goal as the goal lists show it: the texts of its columns in order, and whether it is
/// present in the project.
/// A goal's column header in the scenario table.
struct VaristadGoalRow {
  CZNQString name, units, objective;
  bool present = true;
};
/// A goal's row in the output and criteria lists.
struct VaristadCriteriaRow {
  CZNQString name, units, target, constraints, objective, weight;
  bool present = true;
};

/// A study goal; identity is its identity text (saved as "UUID").
class CGoal : public CNumber, public boost::enable_shared_from_this<CGoal>, public IEntityImpl<CGoal> {
 public:
  static boost::shared_ptr<CGoal> Create(const CNumber& number, const wchar_t* identity, const wchar_t* name);
  CGoal(const CNumber& number, const CZNQString& identity, const CZNQString& name);

  /// The same object, or a goal with an equal identity text.
  bool IsSame(const boost::shared_ptr<IEntity>& other) override;
  /// "Units", "UUID", "Name" and, by the saver's study mode, "Optimization" or
  /// "MultiOptimization"; false when a table or text target has no parameter the saver knows.
  bool Save(CStudySaver& saver, CZNQProjectSettings& node) override;
  bool IsSameId(const CGoal& other) const { return m_identity == other.m_identity; }
  static bool LessById(const boost::shared_ptr<CGoal>& a, const boost::shared_ptr<CGoal>& b);

  /// A new value referring weakly to this goal; throws boost::bad_weak_ptr when unowned.
  boost::shared_ptr<CGoalValue> CreateValue();
  void GetGoalRow(VaristadGoalRow& row) const;
  void GetCriteriaRow(VaristadCriteriaRow& row) const;
  CZNQString GetNameWithUnits() const;
  CZNQString GetConstraintsText() const;

  const CZNQString& GetIdentity() const { return m_identity; }
  const CZNQString& GetName() const { return m_name; }
  void SetIdentity(const CZNQString& identity) { m_identity = identity; }
  void SetName(const CZNQString& name) { m_name = name; }

  // Optimisation settings, read and written directly by the study's editors.
  double constraint1 = 0;
  bool constraint1On = false;
  double constraint2 = 0;
  bool constraint2On = false;
  VaristadTargetValueType targetType = TARGET_CONSTANT;
  double targetConstant = 0;
  znq_shared_array<std::pair<double, double>> targetTable;
  CZNQString targetText;
  double deviation = 0;
  boost::shared_ptr<CParameter> targetParameter;
  VaristadTargetType objective = OBJECTIVE_NONE;
  double weight = 1.0;
  double lowerBound = 0;
  bool lowerBoundOn = false;
  double upperBound = 0;
  bool upperBoundOn = false;
  bool present = true;

 private:
  CZNQString m_identity;
  CZNQString m_name;
};

/// Reads a goal; empty only when "Units", "UUID" or "Name" cannot be read. A damaged
/// optimisation part ends reading and the goal keeps what was read so far.
boost::shared_ptr<CGoal> LoadGoal(CStudyLoader& loader, const CZNQProjectSettings& node);
