// Tree dialog 0: the calculation-control options as numbered items. The ids are the ones the
// options dialog's rules address; labels are this system's own.
#include "options/tree_dialogs/tree_dialogs.h"

namespace znq_tree_dialogs {
namespace {

// The order is the index order of every unit list, and the texts are what the container stores, so
// renaming one orphans values already saved under it. The list is built at program start, so
// DialogItems must not be called before this file's statics exist.
const std::vector<std::wstring> kCriteriaUnits = {L"volumes", L"iterations", L"phys_time", L"wall_clock",
                                                  L"percentage"};

// The braces fill ItemDefinition by position: id, kind, label, group, unit kind, choices, strings
// key. A field added in the middle would shift the values in all these helpers. Groups do not
// nest, so their own group is 0.
ItemDefinition Group(int id, const wchar_t* label) { return {id, ItemKind::Group, label, 0, 0, {}, {}}; }
ItemDefinition Check(int id, int group, const wchar_t* label) { return {id, ItemKind::Check, label, group, 0, {}, {}}; }
// Integers all share unit kind 72, the same number the data manager gives their elements.
ItemDefinition Int(int id, int group, const wchar_t* label) { return {id, ItemKind::Integer, label, group, 72, {}, {}}; }
ItemDefinition Num(int id, int group, const wchar_t* label, int unit) {
  return {id, ItemKind::Number, label, group, unit, {}, {}};
}
// Each item gets its own copy of the unit texts.
ItemDefinition Units(int id, int group, const wchar_t* label) {
  return {id, ItemKind::Choice, label, group, 0, kCriteriaUnits, {}};
}
ItemDefinition Choice(int id, int group, const wchar_t* label, std::vector<std::wstring> choices) {
  return {id, ItemKind::Choice, label, group, 0, std::move(choices), {}};
}
ItemDefinition Table(int id, int group, const wchar_t* label) { return {id, ItemKind::Table, label, group, 0, {}, {}}; }
// `key` is the name the list is kept under in the container. For item 118 it must stay
// "table_values", the key Element::GetTableValues reads.
ItemDefinition Strings(int id, int group, const wchar_t* label, const wchar_t* key) {
  return {id, ItemKind::Strings, label, group, 0, {}, key};
}

// An item belongs to a group by its second argument, not by its place in the list: 76 follows
// group 72 but is shown under group 70. Within a group, list order is row order. Ids have to be
// unique, as the data manager indexes the items by id and a repeated one would replace the earlier
// entry.
std::vector<ItemDefinition> MakeDialog0() {
  std::vector<ItemDefinition> d = {
      Group(1, L"Finishing conditions"),
      Check(2, 1, L"Finish when the goals converge"),
      Check(3, 1, L"Iteration limit"),
      Int(4, 1, L"Maximum iterations"),
      Num(5, 1, L"Maximum physical time", 22),
      Check(6, 1, L"Physical time limit"),
      Check(7, 1, L"Wall-clock limit"),
      Num(8, 1, L"Maximum wall-clock time", 22),
      Int(13, 1, L"Result resolution level"),
      Check(14, 1, L"Analysis interval set by hand"),
      Num(15, 1, L"Analysis interval", 42),
      Units(19, 1, L"Analysis interval unit"),
      Group(16, L"Goals as criteria"),
      Table(23, 16, L"Goals"),
      Table(24, 16, L"Goal criterion kind"),
      Table(25, 16, L"Goal criterion values"),
      Table(26, 16, L"Goal second kind"),
      Group(20, L"Notification"),
      Group(29, L"Local mesh settings"),
      Int(27, 29, L"Refinement cycles"),
      Group(33, L"Refinement settings"),
      Choice(36, 33, L"Refinement strategy", {L"once", L"periodical"}),
      Units(37, 33, L"Refinement unit"),
      Num(39, 33, L"Refinement start", 22),
      Num(43, 33, L"Refinement period", 22),
      Group(128, L"Refinement type"),
      Check(129, 128, L"Refine fluid cells"),
      Check(130, 128, L"Refine solid cells"),
      Group(45, L"Time step settings"),
      Int(46, 45, L"Time step from a dependency"),
      Group(55, L"Additional parameters"),
      Group(59, L"Flow freezing"),
      Units(62, 59, L"Flow freezing unit"),
      Units(66, 59, L"Flow freezing period unit"),
      Int(67, 59, L"Freezing from a dependency"),
      Group(70, L"Radiation"),
      Group(71, L"Radiation (discrete)"),
      Group(72, L"Radiation (Monte Carlo)"),
      Choice(76, 70, L"Radiation direction", {L"rad_forward", L"rad_backward"}),
      Group(83, L"Full results"),
      Units(85, 83, L"Saving unit"),
      Units(89, 83, L"Saving period unit"),
      Units(94, 83, L"Backup unit"),
      Group(117, L"Backup file"),
      Strings(118, 117, L"Saving table", L"table_values"),
      Group(105, L"Selected parameters"),
      Strings(106, 105, L"Parameters", L"params_guids"),
      Check(107, 105, L"Save selected parameters"),
      Units(138, 105, L"Selected parameters unit"),
      Units(158, 105, L"Averaging unit"),
      Units(171, 105, L"Averaging period unit"),
      Group(175, L"Saving and export"),
      Units(190, 175, L"Export unit"),
      Units(195, 175, L"Export period unit"),
      Group(222, L"Batch results processing"),
  };
  return d;
}

}  // namespace

const std::vector<ItemDefinition>& DialogItems(TreeDialogID id) {
  // Built on the first call and then kept until the program ends, so references and pointers into
  // the list stay valid between calls.
  static const std::vector<ItemDefinition> dialog0 = MakeDialog0();
  static const std::vector<ItemDefinition> none;
  // Any id other than 0 gets the shared empty list, so callers can loop over the result without a
  // test.
  return id == 0 ? dialog0 : none;
}

}  // namespace znq_tree_dialogs
