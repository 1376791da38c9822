// The check boxes of the compare panel: the definition list of compared features with its
// all-features and group rows, and the two filters of a compare tab (goals and study
// parameters). Each keeps the rows' check states the way the grid shows them and propagates a
// change up and down the way a click does; the grids only draw these rows.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "panels/compare/compare_definition.h"

class IZNQCompareFeature;
class IZNQCompareSession;

namespace compare_panel {

/// Check states of the grid kit's cells.
enum CheckState { kChecked = 1, kUnchecked = 2, kTriChecked = 3, kTriUnchecked = 4, kTriGrayed = 5 };
inline bool IsCheckedState(int state) { return state == kChecked || state == kTriChecked; }

/// The strings of the rows that stand over all others: all features, the projects' root, all
/// goals; and of the definition page's column headers and tab title.
inline constexpr int kAllFeaturesString = 16006, kProjectsString = 5552, kAllGoalsString = 10006;
inline constexpr int kFeaturesHeaderEmbeddedString = 16379, kFeaturesHeaderString = 15098;
inline constexpr int kConfigurationsHeaderString = 15095, kDefinitionTitleString = 15097;

/// One row of the definition list.
struct CompareListRow {
  enum class Kind { kGoals, kAll, kGroup, kFeature };
  Kind kind;
  std::wstring text;
  std::wstring feature;  // feature rows and the goals row
  int featureKind = 0;
  int level = 0;
  int state = kUnchecked;
  int group = -1;  // a feature row's group row
  std::wstring picture{};  // the bitmap name beside the text
  int note = 0;            // string id of the note column, 0 for none
  int textId = 0;          // string id of the row's text, 0 when the text is its own
};

/// The left grid of the definition page: the features the session can compare, with check
/// boxes that choose which take part.
class CCompareFeatureList {
 public:
  /// Rebuilds the rows from the session; `grouping` puts each kind under a group row.
  /// `invalidate` is told the name of every feature that became selected.
  void Fill(IZNQCompareSession& session, bool grouping, const std::function<void(const std::wstring&)>& invalidate);
  /// A row's check box changed to `state` (already stored by the caller through SetState).
  void OnCheck(int row, IZNQCompareSession& session, const std::function<void(const std::wstring&)>& invalidate);
  void SetState(int row, int state) { rows_[static_cast<std::size_t>(row)].state = state; }
  const std::vector<CompareListRow>& rows() const { return rows_; }
  std::wstring GetFeatureNameOfRow(int row) const;
  int AllFeaturesRow() const { return all_; }

 private:
  void AddFeatureRow(IZNQCompareFeature& f, CompareListRow::Kind kind, int featureKind, int level, int group);
  std::vector<CompareListRow> rows_;
  int all_ = -1;
};

/// The projects and configurations the comparer offers (its root object).
using znq_compare::CompareConfigurationNode;
using znq_compare::CompareProjectNode;
using znq_compare::CompareRootNode;

/// One row of the configuration tree.
struct CompareTreeRow {
  enum class Kind { kRoot, kProject, kConfiguration };
  Kind kind;
  std::wstring text;
  int level = 0;
  int state = kUnchecked;
  int project = -1;       // configuration rows: their project's row (sorted tree)
  std::wstring key{};     // configuration rows
  std::wstring entry{};   // the result path the row compares
  bool enabled = true;    // false without result paths
  bool bold = false;      // the active configuration
  bool grey = false;
  int note = 0;           // string id of the note column, 0 for none
  std::wstring picture{};  // the bitmap name beside the text
  int textId = 0;          // string id of the row's text, 0 when the text is its own
};

/// The right grid of the definition page: projects and their configurations with check boxes
/// that choose which take part.
class CCompareConfigTree {
 public:
  /// Rebuilds the rows. `sorted` groups configurations under project rows; `available` tells
  /// whether a configuration's results can be compared; `selected` whether the comparer holds
  /// the configuration's entry (key, path) selected.
  void Fill(const CompareRootNode* root, bool sorted, const std::wstring& active,
            const std::function<bool(const std::wstring&)>& available,
            const std::function<bool(const std::wstring&, const std::wstring&)>& selected);
  /// A row's check box changed to `state`: refused for a disabled configuration; otherwise
  /// propagated down and up.
  void OnCheck(int row, int state);
  /// The keys of the checked configurations, in row order.
  std::vector<std::wstring> CheckedKeys() const;
  const std::vector<CompareTreeRow>& rows() const { return rows_; }

 private:
  void Recompute();
  std::vector<CompareTreeRow> rows_;
  bool sorted_ = false;
};

/// A filter's check-box grid: column 0 the text, column 1 the check box.
struct FilterRow {
  std::wstring text;
  int level = 0;
  int state = kUnchecked;
  int parameter = -1;  // parameter filter: the parameter of a value row; -1 on a parameter row
  int textId = 0;      // string id of the row's text, 0 when the text is its own
};

/// A flyout content of a compare tab's filter pane.
class CFlyoutContent {
 public:
  virtual ~CFlyoutContent() = default;
  virtual void Build() = 0;
  /// Only the check boxes may change.
  static bool OnBeforeEdit(int column) { return column == 0; }
  virtual void OnCellChanged(int row, int column) = 0;
  virtual void OnOK() = 0;
  virtual void OnCancel() = 0;
  void SetState(int row, int state) { rows_[static_cast<std::size_t>(row)].state = state; }
  const std::vector<FilterRow>& rows() const { return rows_; }
  bool IsOpen() const { return open_; }
  void SetOpen(bool open) { open_ = open; }

 protected:
  std::vector<FilterRow> rows_;
  bool open_ = false;
};

/// The goals filter: which goals the goal plot shows.
class CGoalsFilter : public CFlyoutContent {
 public:
  /// The goal plot's names and selection, and the tab's repaint.
  struct GoalPlot {
    std::function<std::vector<std::wstring>()> names;
    std::function<std::vector<std::wstring>()> selection;
    std::function<void(const std::vector<std::wstring>&)> select;
  };
  CGoalsFilter(GoalPlot plot, std::function<void()> invalidate)
      : plot_(std::move(plot)), invalidate_(std::move(invalidate)) {}
  void Build() override;
  void OnCellChanged(int row, int column) override;
  void OnOK() override { open_ = false; }
  void OnCancel() override;

 private:
  GoalPlot plot_;
  std::function<void()> invalidate_;
  std::vector<std::wstring> saved_;
};

/// The parameter filter: which values of each study parameter stay, and so which scenarios of
/// the tab's feature are shown.
class CParamsFilter : public CFlyoutContent {
 public:
  /// `definition` gives the frame's compare definition; `entries` the feature's scenario
  /// entries (empty when the feature is gone); `invalidate` repaints the tab.
  CParamsFilter(std::function<ComparePSDefinition()> definition,
                std::function<std::vector<CompareScenarioEntry>()> entries, std::function<void()> invalidate)
      : definition_(std::move(definition)), entries_(std::move(entries)), invalidate_(std::move(invalidate)) {}
  void Build() override;
  void OnCellChanged(int row, int column) override;
  void OnOK() override;
  void OnCancel() override;
  /// The option box: OK copies the visibility to the other features.
  bool copyToAll = false;
  /// Called by OK with the option set: the visible flags by scenario name.
  std::function<void(const std::vector<std::pair<std::wstring, bool>>&)> copyVisibility;

  /// The current parameters: the grid's check boxes while open, the working copy otherwise.
  ComparePSDefinition CurrentParameters() const;
  std::wstring GetFixedParametersText() const;
  int CountFixedParameters() const;
  ComparePSDefinition GetFilteredParameters() const;

 private:
  void ReadBack();
  /// The frame's definition with a value selected when one of its scenarios is shown; the
  /// scenarios' visibility as read goes to `saved` when given.
  ComparePSDefinition SelectionShown(std::vector<std::pair<std::shared_ptr<IZNQScenarioVisibility>, bool>>* saved) const;
  std::function<ComparePSDefinition()> definition_;
  std::function<std::vector<CompareScenarioEntry>()> entries_;
  std::function<void()> invalidate_;
  ComparePSDefinition working_, built_;
  std::vector<std::pair<std::shared_ptr<IZNQScenarioVisibility>, bool>> saved_;
};

/// The fixed-parameter text of a set of parameters: "label = value" for each parameter with
/// exactly one selected value, joined by new lines.
std::wstring FixedParametersText(const ComparePSDefinition& parameters);

}  // namespace compare_panel
