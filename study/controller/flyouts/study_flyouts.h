// The study controller's flyouts: the add flyouts of parameters, goals, summary items,
// compare features and computers, and the options flyout of the optimisation modes. Each
// fills its pane when it is constructed, follows its controls while open, and on OK hands
// what the user chose to the controller. The factory makes the flyout of a request.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "study/controller/flyouts/flyout_controls.h"
#include "study/controller/flyouts/flyout_dlg.h"
#include "study/controller/flyouts/spin_edit_bindings.h"
#include "study/controller/parametric_study_dlg.h"

class CParametricStudyDlg;
class CParameter;
class CNumericParameter;
class CGoal;
class CResultSummaryItem;
class IZNQCompareSession;
class IZNQCompareFeature;
struct FlyoutRequest;

/// Ids of the add flyouts' own buttons and texts.
namespace flyout_ids {
inline constexpr int kShowSimilarButton = 41510;
inline constexpr wchar_t kShowSimilarBitmap[] = L"IDB_A_PS_SHOW_SIMILAR";
/// The view's button the study options disable while they are shown.
inline constexpr int kOptionsLockedButton = 22;
}  // namespace flyout_ids

/// Picks host parameters to add, as a checkable tree of groups, features and parameters.
class CAddParamFlyoutDlg : public CFlyoutDlg {
 public:
  CAddParamFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title,
                     const std::vector<boost::shared_ptr<CParameter>>& candidates,
                     const std::set<boost::shared_ptr<CParameter>>& preChecked, bool collapse, bool several);
  ~CAddParamFlyoutDlg() override;
  bool Apply(CZNQString& message) override;

  void OnShowSimilar();
  void OnCheckChanged(std::uint32_t item);
  void OnSelectionChanged(std::uint32_t item);

  /// The parameter items in id order (tests read them).
  const std::map<std::uint32_t, boost::shared_ptr<CParameter>>& Items() const { return m_items; }
  bool SimilarShown() const { return m_similarShown; }

 private:
  void FillSelector(const std::vector<boost::shared_ptr<CParameter>>& candidates,
                    const std::set<boost::shared_ptr<CParameter>>& preChecked);
  bool IsChecked(std::uint32_t item) const;

  CParametricStudyDlg* m_controller;
  boost::shared_ptr<IZNQParametricStudyFlyoutParamSelector> m_selector;
  std::map<std::uint32_t, boost::shared_ptr<CParameter>> m_items;
  bool m_several;
  std::map<std::uint32_t, std::set<std::uint32_t>> m_similar;
  std::int64_t m_current = -1;
  bool m_similarShown = false;
};

/// Follows the host's selection: the new parameters of each selection are listed in a box the
/// user can prune; OK adds what is listed.
class CAddDimensionFlyoutDlg : public CFlyoutDlg {
 public:
  CAddDimensionFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title, bool several);
  ~CAddDimensionFlyoutDlg() override;
  bool Apply(CZNQString& message) override;
  void OnHostSelectionChanged();
  void OnItemsChanged();

 private:
  CParametricStudyDlg* m_controller;
  boost::shared_ptr<IZNQParametricStudyFlyoutSelectionBox> m_box;
  std::map<int, boost::shared_ptr<CParameter>> m_entries;
  bool m_several;
};

/// The host's design-table parameters as a flat checkable list.
class CAddDesignTableParamFlyoutDlg : public CFlyoutDlg {
 public:
  CAddDesignTableParamFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title,
                                const std::vector<boost::shared_ptr<CParameter>>& candidates, bool several);
  ~CAddDesignTableParamFlyoutDlg() override;
  bool Apply(CZNQString& message) override;
  void OnCheckChanged(std::uint32_t item);

 private:
  CParametricStudyDlg* m_controller;
  boost::shared_ptr<IZNQParametricStudyFlyoutParamSelector> m_selector;
  std::map<std::uint32_t, boost::shared_ptr<CParameter>> m_entries;
  bool m_several;
};

/// Picks host goals: any number for the output tab (target 1), the one criterion goal for the
/// criteria tab (target 3).
class CAddGoalFlyoutDlg : public CFlyoutDlg {
 public:
  CAddGoalFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title,
                    const std::vector<boost::shared_ptr<CGoal>>& candidates, bool several, int target);
  ~CAddGoalFlyoutDlg() override;
  bool Apply(CZNQString& message) override;
  void FillSelector(const std::vector<boost::shared_ptr<CGoal>>& candidates);
  void OnCheckChanged(int row);
  const std::vector<boost::shared_ptr<CGoal>>& Goals() const { return m_goals; }

 private:
  CParametricStudyDlg* m_controller;
  boost::shared_ptr<IZNQParametricStudyFlyoutGoalSelector> m_selector;
  std::vector<boost::shared_ptr<CGoal>> m_goals;
  bool m_several;
  int m_target;
};

/// Picks the mesh summary items the study does not have yet, grouped by type.
class CAddSummaryFlyoutDlg : public CFlyoutDlg {
 public:
  CAddSummaryFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title,
                       const std::vector<boost::shared_ptr<CResultSummaryItem>>& candidates);
  ~CAddSummaryFlyoutDlg() override;
  bool Apply(CZNQString& message) override;

 private:
  CParametricStudyDlg* m_controller;
  boost::shared_ptr<IZNQParametricStudyFlyoutCompareFeatureSelector> m_selector;
  std::vector<boost::shared_ptr<CResultSummaryItem>> m_items;
};

/// The caption string of a compare-feature kind's group (15040 for kinds it does not list).
int GetCompareFeatureCaptionId(int kind);
/// The kinds the add-compare-feature flyout offers, in the order it shows them.
const std::vector<int>& CompareFeatureKindsShown();

/// Includes more result features of the study's compare session.
class CAddCompareFeatureFlyoutDlg : public CFlyoutDlg {
 public:
  CAddCompareFeatureFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title,
                              const boost::shared_ptr<IZNQCompareSession>& session);
  ~CAddCompareFeatureFlyoutDlg() override;
  bool Apply(CZNQString& message) override;

 private:
  CParametricStudyDlg* m_controller;
  boost::shared_ptr<IZNQCompareSession> m_session;
  std::vector<boost::shared_ptr<IZNQCompareFeature>> m_offered;
  boost::shared_ptr<IZNQParametricStudyFlyoutCompareFeatureSelector> m_selector;
};

/// Edits the study's solver computers; OK replaces them.
class CAddComputerFlyoutDlg : public CFlyoutDlg {
 public:
  CAddComputerFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title,
                        const znq_shared_array<VaristadComputer>& computers);
  ~CAddComputerFlyoutDlg() override;
  bool Apply(CZNQString& message) override;

 private:
  CParametricStudyDlg* m_controller;
  boost::shared_ptr<IZNQParametricStudyFlyoutComputerList> m_list;
};

/// The run options of the optimisation modes: every valid change is applied at once, and the
/// pane shows neither OK nor Cancel.
class CEditStudyOptionsFlyoutDlg : public CFlyoutDlg, public IStudyOptionsPane {
 public:
  CEditStudyOptionsFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title,
                             const znq_shared_array<VaristadComputer>& computers,
                             const StudyOptionsRecord& options);
  ~CEditStudyOptionsFlyoutDlg() override;
  bool Apply(CZNQString& message) override;
  void OnValueChanged();
  void EnableOptions(bool enable) override;

 private:
  CParametricStudyDlg* m_controller;
  boost::shared_ptr<IZNQParametricStudyFlyoutStudyOptions> m_options;
};

/// The experiment count of design-of-experiments and calibration studies, with their run and
/// optimise commands. OK and Cancel are hidden: a committed count is applied at once.
class CEditExperimentsOptionsFlyoutDlg : public CFlyoutDlg {
 public:
  CEditExperimentsOptionsFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title, const int* count,
                                   std::function<void()> onGenerated);
  ~CEditExperimentsOptionsFlyoutDlg() override;
  bool Apply(CZNQString& message) override;
  void OnValueChanged();
  void OnRun(bool& started);
  void OnOptimize(bool& handled);

 private:
  CParametricStudyDlg* m_controller;
  boost::shared_ptr<IZNQParametricStudyFlyoutExperimentsOptions> m_control;
  std::function<void()> m_onGenerated;
};

/// The experiment count of characterization studies, with run, build-surfaces and export.
class CEditCharacterizationOptionsFlyoutDlg : public CFlyoutDlg {
 public:
  CEditCharacterizationOptionsFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title, const int* count,
                                        std::function<void()> onGenerated);
  ~CEditCharacterizationOptionsFlyoutDlg() override;
  bool Apply(CZNQString& message) override;
  void OnValueChanged();
  void OnRun(bool& started);
  void OnBuildSurfaces();
  bool CanBuildSurfaces();
  void OnExport();

 private:
  /// The save dialog for the exported component; empty when cancelled.
  std::optional<std::wstring> ChooseExportFile();

  CParametricStudyDlg* m_controller;
  boost::shared_ptr<IZNQParametricStudyFlyoutCharacterizationOptions> m_control;
  std::function<void()> m_onGenerated;
};

/// The objective of the experiment studies: the control edits the study's own record; its
/// optimise command fits the surfaces and adds the optimum as a new scenario.
class CCreateObjectiveFunctionFlyoutDlg : public CFlyoutDlg {
 public:
  CCreateObjectiveFunctionFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title,
                                    const std::shared_ptr<objective_and_constraints>& objective);
  bool Apply(CZNQString&) override { return true; }
  void OnOptimize();

 private:
  CParametricStudyDlg* m_controller;
  std::shared_ptr<objective_and_constraints> m_objective;
  boost::shared_ptr<IZNQParametricStudyFlyoutObjectiveFunction> m_control;
  int m_mode = 0;
};

/// A goal's two optimisation constraints, each a check box and a value; committed on OK.
class CEditGoalConstraintsFlyoutDlg : public CFlyoutDlg {
 public:
  CEditGoalConstraintsFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title,
                                const boost::shared_ptr<CGoal>& goal, int pane);
  ~CEditGoalConstraintsFlyoutDlg() override;
  bool Apply(CZNQString& message) override;
  void OnCheckChanged();

 private:
  struct Row {
    boost::shared_ptr<IZNQParametricStudyFlyoutCheckBox> check;
    std::unique_ptr<CSpinEdit_AbsoluteParam> field;
  };
  bool AddConstraintRow(IZNQParametricStudyFlyout* pane, int icon, int textId, int tooltipId, Row& row);
  void LoadConstraintRow(double value, bool enabled, Row& row);
  bool ReadConstraintRow(Row& row, double& value, bool& enabled);
  void UpdateRowEnabled(Row& row);

  CParametricStudyDlg* m_controller;
  boost::shared_ptr<CGoal> m_goal;
  Row m_lower, m_upper;
};

/// A goal's target value (a constant; tables and definitions come from the wizard) and its
/// allowed deviation; committed on OK.
class CEditGoalTargetValueFlyoutDlg : public CFlyoutDlg {
 public:
  CEditGoalTargetValueFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title,
                                const boost::shared_ptr<CGoal>& goal, int pane);
  ~CEditGoalTargetValueFlyoutDlg() override;
  bool Apply(CZNQString& message) override;
  /// The fx button: the view's wizard edits the target, which OK then stores.
  void OnTargetWizard();
  /// The goal's target parameter, else the study's only real parameter (kept once found).
  boost::shared_ptr<CNumericParameter> GetTargetParameter();
  /// The target as edited so far (not yet the goal's).
  const VaristadTargetValue& EditedTarget() const { return m_edited; }

 private:
  void UpdateTargetField();
  bool ReadTargetField();

  CParametricStudyDlg* m_controller;
  boost::shared_ptr<CGoal> m_goal;
  boost::shared_ptr<CParameter> m_parameter;
  std::unique_ptr<CSpinEdit_AbsoluteParam> m_target;
  std::unique_ptr<CSpinEdit_RelativeParam> m_deviation;
  VaristadTargetValue m_edited;
  bool m_targetMade = false, m_deviationMade = false;
};

/// An optimisation parameter's bounds, applied at once and undone unless OK closed the flyout.
class CEditOptimizationParameterBoundsFlyoutDlg : public CFlyoutDlg {
 public:
  CEditOptimizationParameterBoundsFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title,
                                            const boost::shared_ptr<CGoal>& goal);
  ~CEditOptimizationParameterBoundsFlyoutDlg() override;
  bool Apply(CZNQString& message) override;
  void OnValueChanged();
  void OnStep(IZNQParametricStudyFlyoutSpinEdit* edit, int step);

 private:
  CParametricStudyDlg* m_controller;
  boost::shared_ptr<CGoal> m_goal;
  boost::shared_ptr<IZNQParametricStudyFlyoutComboBox> m_list;
  boost::shared_ptr<IZNQParametricStudyFlyoutSpinEdit> m_upperEdit, m_lowerEdit;
  double m_lower = 0, m_upper = 0;
  bool m_lowerOn = false, m_upperOn = false;
};

/// An optimisation parameter's objective kind and importance, applied at once and undone
/// unless OK closed the flyout.
class CEditOptimizationParameterTargetValueFlyoutDlg : public CFlyoutDlg {
 public:
  CEditOptimizationParameterTargetValueFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title,
                                                 const boost::shared_ptr<CGoal>& goal);
  ~CEditOptimizationParameterTargetValueFlyoutDlg() override;
  bool Apply(CZNQString& message) override;
  void OnValueChanged();

 private:
  CParametricStudyDlg* m_controller;
  boost::shared_ptr<CGoal> m_goal;
  boost::shared_ptr<IZNQParametricStudyFlyoutOptimizeProperties> m_control;
  int m_kind = 0;
  double m_importance = 1.0;
};

/// The texts of the options flyouts' messages (our own where the product's table has none).
namespace options_text {
inline constexpr int kInvalidValue = 14067;
inline constexpr int kExperimentsField = 32338;
inline constexpr int kManyExperiments = 32337;
inline constexpr int kRunning = 6473;
inline constexpr int kNotSolved = 6467;
inline constexpr int kNoSurfaces = 6470;
inline constexpr int kExportFilter = 14112;
}  // namespace options_text

/// The controller's run options as the options control shows them, and back.
StudyOptionsRecord StudyOptionsOf(CParametricStudyDlg& controller);
void ApplyStudyOptions(CParametricStudyDlg& controller, const StudyOptionsRecord& options);

/// Makes the flyout of a request: the command (or the options kind) picks the class. Empty for
/// a request no flyout of this folder answers.
std::unique_ptr<CFlyoutDlg> MakeStudyFlyout(CParametricStudyDlg& controller, const FlyoutRequest& request);
