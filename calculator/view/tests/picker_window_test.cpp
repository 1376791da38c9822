// The picker's window: checked kinds reach the hand-over, groups by their kinds.
#include "calculator/view/picker_window.h"

#include <gtest/gtest.h>

#include "calculator/catalogue.h"

namespace numaro {
namespace {

std::vector<std::string> chosen_formulas, chosen_modules;
void Chosen(HWND, const std::vector<std::string>& f, const std::vector<std::string>& m) {
  chosen_formulas = f;
  chosen_modules = m;
}

TEST(PickerWindow, CheckedKindsAreHandedOverOnOk) {
  HWND picker = CreatePickerWindow(nullptr, &Chosen);
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(PickerSetChecked(picker, "Mach number", true));
  EXPECT_TRUE(PickerSetChecked(picker, "Flow rates", true));  // a group: its kinds
  EXPECT_TRUE(PickerSetChecked(picker, module_title, true));
  EXPECT_FALSE(PickerSetChecked(picker, "Enthalpy", true));  // not offered
  SendMessageW(picker, WM_COMMAND, MAKEWPARAM(1, 0), 0);
  EXPECT_EQ(chosen_formulas, (std::vector<std::string>{"Mass flow rate", "Volume flow rate", "Mach number"}));
  EXPECT_EQ(chosen_modules, (std::vector<std::string>{module_title}));
  EXPECT_FALSE(IsWindow(picker));  // not kept open
}

}  // namespace
}  // namespace numaro
