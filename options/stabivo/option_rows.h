// How the options record gets into the tree-dialog container and back, which rows a project
// shows, which criteria units are offered, the collapse states of the fifteen row groups, and
// the checks and reset the dialog runs over the container.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "options/record/convergence_options.h"
#include "options/tree_dialogs/tree_dialogs.h"
#include "platform/core/calculation_control.h"
#include "platform/znq/znq_shared_array.h"

namespace stabivo {

class SCoreData;
using Container = std::shared_ptr<znq_tree_dialogs::IZNQ_DlgDataContainer>;

/// The record's bytes as the converter's text; false when the converter refuses them.
bool ConvertOptionsToText(const SConvergenceOptions& record, CZNQString& text);
/// The text applied on top of the record's current values, all or nothing: false leaves the
/// record as it was (a text or bytes that do not read completely change nothing).
bool ConvertTextToOptions(const CZNQString& text, SConvergenceOptions& record);
/// Record to container: the values, then (when they went in) the goal rows; false when the
/// container refused the values (it then shows what it showed before).
bool WriteOptionsToContainer(const Container& container, const SConvergenceOptions& record);
/// Container to record: the values, then (when they came back) the goal rows; false when the
/// record was left as it was.
bool ReadOptionsFromContainer(const Container& container, SConvergenceOptions& record);

/// The goal group as rows of the goal table (items 23 to 26).
void WriteGoalRows(const Container& container, const SConvergenceOptions::GoalGroup& goals);
/// The goal group rebuilt from the table. Fields without a column (`extra`, and a type or unit
/// whose text is not a decimal integer) keep the value of the previous row of the same
/// identifier, 0 for a new one.
void ReadGoalRows(const Container& container, SConvergenceOptions::GoalGroup& goals);

/// 0 "volumes", 1 "iterations", 2 "phys_time", 3 "wall_clock", 4 "percentage"; others empty.
std::wstring GetCriteriaUnitName(int code);
/// Steady analysis: "phys_time" leaves the twelve unit lists.
void RemovePhysicalTimeUnit(const Container& container, platform::core::IZNQAnalysis& analysis);
/// Hides the rows the project does not use (the visibility rules, in their order).
void ApplyRowVisibility(const Container& container, const SCoreData& core);

/// The fifteen row groups.
inline constexpr int kGroupCount = 15;
/// The stored name of group `index` (0..14); empty beyond.
std::wstring GetGroupName(int index);
/// The settings key of the collapse states.
inline constexpr const wchar_t* kCollapseKey = L"\\DialogsAppearance\\CCO\\CollapseGroups";
/// The fifteen defaults (GoalsCriteria, Notification, RefinementType, SavingExport collapsed).
znq_shared_array<bool> DefaultCollapseStates();
/// Replaces the defaults by stored values; true when at least one was found.
bool LoadGroupCollapseStates(platform::core::IZNQSettingsService& settings, std::vector<bool>& flags);
/// Stores the fifteen values; false at the first write that fails (the rest are not written).
bool StoreGroupCollapseStates(platform::core::IZNQSettingsService& settings, const std::vector<bool>& flags);
void ApplyGroupCollapseStates(const Container& container, const SCoreData& core, bool skipRead);
void SaveGroupCollapseStates(const Container& container, const SCoreData& core);

/// The check run when the user presses OK: false (with a message saying why) when the refinement
/// starts after its period, when refinement cells are asked for but none chosen, or when saving
/// of selected parameters is on without any parameter.
bool ValidateOptionsOnOk(const Container& container);

/// The reset to defaults for a result resolution level (0..7) with its own copy of the record
/// as loaded: resets the copy's numerics, puts it into the container and gives every group its
/// default collapse state. Nothing reaches the project.
class OptionsReset {
 public:
  OptionsReset(SConvergenceOptions loaded, Container container);
  void operator()(int level, int flag) const;

 private:
  SConvergenceOptions loaded_;
  Container container_;
};

}  // namespace stabivo
