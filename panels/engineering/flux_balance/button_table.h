// The flux balance panel's button table: 56 button indices (the core's names for the buttons)
// with their command ids and tip texts, and the toolbar's buttons in their order.
#pragma once

#include <vector>

namespace flux_balance {

inline constexpr int kButtonCount = 56;
inline constexpr int kPanelCode = 49;

/// The command of an index; 0 for an index outside 0..55.
int ButtonCommand(int index);
/// The index of a command; -1 for a command that is not in the table.
int ButtonIndex(int command);
/// The string number of an index's tip (the command itself unless the table says otherwise);
/// 0 outside the table.
int ButtonTextId(int index);

/// One place of the toolbar: a button index with its picture, or a separator (index -1).
struct ToolbarPlace {
  int index;
  const wchar_t* bitmap;
};
const std::vector<ToolbarPlace>& ToolbarLayout();

}  // namespace flux_balance
