/*
 * Translates between the index by which the core knows a button and the command id that the
 * toolbar sends, through one constant array read in both directions. The frame turns a pressed
 * command into an index for the manipulator, while the toolbar walks the layout and turns indices
 * back into commands and tips.
 */
#include "panels/engineering/flux_balance/button_table.h"

#include <array>

namespace flux_balance {

namespace {

struct Button {
  int command;
  int text;  // 0: the command's own string
};

// The position in this list is the index, so inserting or moving an entry renumbers buttons for
// the core and for ToolbarLayout alike.
constexpr std::array<Button, kButtonCount> kButtons{{
    {5502, 0},      {5091, 0},      {16861, 183},   {12611, 16847}, {16848, 11009}, {16857, 45120},
    {16045, 16849}, {16111, 0},     {16059, 16850}, {16851, 0},     {16852, 0},     {16804, 0},
    {16853, 0},     {16854, 0},     {18247, 0},     {18248, 0},     {16855, 0},     {18251, 0},
    {18250, 0},     {16860, 0},     {16866, 0},     {16878, 0},     {16915, 0},     {24017, 0},
    {5143, 0},      {16876, 16875}, {16980, 0},     {18301, 0},     {16896, 0},     {12104, 0},
    {12063, 0},     {16856, 0},     {15104, 0},     {16394, 0},     {16393, 0},     {16227, 0},
    {16405, 0},     {16422, 16879}, {132, 0},       {192, 0},       {16806, 0},     {16807, 0},
    {16858, 0},     {18439, 0},     {16880, 0},     {18252, 0},     {18253, 0},     {18254, 0},
    {18255, 0},     {18256, 0},     {18257, 0},     {18258, 0},     {18440, 0},     {18259, 0},
    {16913, 0},     {23016, 0},
}};

}  // namespace

int ButtonCommand(int index) {
  if (index < 0 || index >= kButtonCount) return 0;
  return kButtons[static_cast<std::size_t>(index)].command;
}

int ButtonIndex(int command) {
  // The commands in the table are distinct, so the first match is the only one. Index 0 is a valid
  // result; callers test for a negative one.
  for (int i = 0; i < kButtonCount; ++i)
    if (kButtons[static_cast<std::size_t>(i)].command == command) return i;
  return -1;
}

int ButtonTextId(int index) {
  if (index < 0 || index >= kButtonCount) return 0;
  const Button& b = kButtons[static_cast<std::size_t>(index)];
  // Index 3 gives string 16847 in place of its command 12611; index 7 holds 0 and falls back to
  // its command, 16111.
  return b.text ? b.text : b.command;
}

const std::vector<ToolbarPlace>& ToolbarLayout() {
  // Built on the first call and kept, so the returned reference stays valid. Indices 0, 1 and
  // those from 29 up have no place here.
  static const std::vector<ToolbarPlace> layout{
      {2, L"IDB_DB_COMPCONTR"},
      {3, L"IDB_A_PART"},
      {-1, nullptr},
      {12, L"IDB_A_TABLE"},
      {5, L"IDB_A_EDIT_PARAM"},
      {13, L"IDB_PM_NODE_FLUID"},
      {14, L"IDB_DB_COMP_DOM"},
      {15, L"IDB_DB_OPEN"},
      {16, L"IDB_A_THERMAL_RADIATION"},
      {17, L"IDB_DB_SUN"},
      {18, L"IDB_PM_RADDIRECTIONAL"},
      {19, L"IDB_PM_NODE_VOID"},
      {20, L"IDB_DB_SURF_SOURCE"},
      {21, L"IDB_DB_VOLSOURCE"},
      {22, L"IDB_DB_ELECTRICAL_CONTACT"},
      {23, L"IDB_DB_ELECTRICAL_SOURCE"},
      {4, L"IDB_DB_APPEARANCE"},
      {-1, nullptr},
      {26, L"IDB_A_TOTAL_ENERGY_BALANCE"},
      {27, L"IDB_A_SUMM"},
      {28, L"IDB_A_UNSUMM"},
      {-1, nullptr},
      {11, L"IDB_A_PIE_CHART"},
      {-1, nullptr},
      {7, L"IDB_A_SAVE_IMAGE_SETTINGS"},
      {8, L"IDB_DB_SAVE_IMAGES"},
      {9, L"IDB_A_EXCEL_TABLE"},
      {10, L"IDB_A_EXCEL_PIE_CHART"},
      {24, L"IDB_A_OPEN_FOLDER"},
      {-1, nullptr},
      {25, L"IDB_A_ZOOM_TO_FIT"},
      {6, L"IDB_A_REFRESH"},
  };
  return layout;
}

}  // namespace flux_balance
