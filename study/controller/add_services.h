// What the add flyouts, the host-parameter import and a study load hand to the controller:
// parameters (members joining the group that heads them), goals, the criterion goal and
// summary items; and the five lock counts that keep an add command's button disabled while
// its flyout is open.
#pragma once

#include <array>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "study/controller/study_types.h"

class CGoal;
class CParameter;
class CResultSummaryItem;

/// The lock counts of the five add commands; a button is enabled while its count is 0.
class CAddCommandLocks {
 public:
  enum Kind : int { kImportParameters = 0, kDimensions, kDesignTable, kGoals, kCompareFeatures };
  static constexpr int kKinds = 5;

  /// The button a lock keeps disabled (0, 1, 2, 5 and 35).
  static VaristadButton ButtonOf(Kind kind);
  void Lock(Kind kind) { ++m_counts[kind]; }
  /// Lowers the count; false (count left at 0) for an unlock without a lock.
  bool Unlock(Kind kind);
  int Count(Kind kind) const { return m_counts[kind]; }
  bool IsEnabled(Kind kind) const { return m_counts[kind] == 0; }

 private:
  std::array<int, kKinds> m_counts{};
};

/// What the add services change and refresh. The controller implements it over its study
/// definition, calibration, changed flags, tab rules and view.
class IStudyAddTarget {
 public:
  virtual ~IStudyAddTarget() = default;
  virtual VaristadMode GetStudyMode() const = 0;
  /// The study definition's adds: each puts the item's row into its view list first.
  virtual void AddStudyParameter(const boost::shared_ptr<CParameter>& parameter) = 0;
  virtual void AddStudyGoal(const boost::shared_ptr<CGoal>& goal) = 0;
  /// Makes the goal the criterion goal (replacing an earlier one).
  virtual void AddStudyCriterion(const boost::shared_ptr<CGoal>& goal) = 0;
  virtual void AddStudySummaryItem(const boost::shared_ptr<CResultSummaryItem>& item) = 0;
  /// The calibration finds or adds its calibrated study parameter.
  virtual void EnsureCalibrationParameter() = 0;
  /// The parameter list loses every row and gets one per study parameter, in order.
  virtual void ResendParameterRows() = 0;
  virtual void SetParametersChanged() = 0;
  virtual void SetGoalsChanged() = 0;
  /// The tab rules of the study mode.
  virtual void UpdateTabsForMode() = 0;
  /// Sets a button's enabled state on the view (nothing without a view).
  virtual void SetButtonEnabled(VaristadButton button, bool enabled) = 0;
};

/// The controller's add operations and command locks.
class CAddServices {
 public:
  explicit CAddServices(IStudyAddTarget& target) : m_target(target) {}

  /// Adds the parameters in the given order. A parameter flagged as a group member joins the
  /// group that came last before it (members before any group join none and lose the flag);
  /// every parameter, members included, goes into the study. In a calibration study the
  /// calibrated parameter is made sure of afterwards. When members joined, the rows are re-sent once.
  void AddParameters(const std::vector<boost::shared_ptr<CParameter>>& parameters);
  void AddGoals(const std::vector<boost::shared_ptr<CGoal>>& goals);
  /// Only the first goal counts; an empty vector still refreshes.
  void SetCriterionGoal(const std::vector<boost::shared_ptr<CGoal>>& goals);
  void AddSummaryItems(const std::vector<boost::shared_ptr<CResultSummaryItem>>& items);

  /// Each lock raises its count and refreshes its button; each unlock lowers it and refreshes.
  void Lock(CAddCommandLocks::Kind kind);
  void Unlock(CAddCommandLocks::Kind kind);
  /// Buttons 0 to 2, 5 and 35 from their locks.
  void RefreshAddButtons();
  void RefreshAddGoalButton();
  void RefreshAddCompareFeatureButton();

  const CAddCommandLocks& Locks() const { return m_locks; }

 private:
  void Refresh(CAddCommandLocks::Kind kind);
  void AfterOutputAdd();

  IStudyAddTarget& m_target;
  CAddCommandLocks m_locks;
};
