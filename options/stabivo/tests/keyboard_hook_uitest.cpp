// The options dialogs join the module's keyboard hook when their placement asks for it, and
// the hook goes with the last of them; a joined dialog forwards Shift+key to the focused cell.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "options/stabivo/ui/goal_dlg.h"
#include "options/stabivo/ui/options_dlg.h"
#include "options/stabivo/ui/reset_dlg.h"
#include "options/stabivo/ui/table_dlg.h"
#include "platform/comctl/comctl.h"
#include "platform/uitest/uitest.h"
#include "stabivo_ui_tests_res.h"

namespace stabivo {
namespace {

class KeyboardHook : public ui::test::Desktop {};

using Make = std::function<std::shared_ptr<void>(const CADWindowIntegrationSpecifics&)>;

TEST_F(KeyboardHook, EachDialogJoinsWhenThePlacementAsksAndTheHookLeavesWithTheLast) {
  const std::pair<const char*, Make> dialogs[] = {
      {"options", [](const auto& s) { return std::make_shared<Dlg>(s, nullptr); }},
      {"table", [](const auto& s) { return std::make_shared<CDitTableDlg>(s, nullptr); }},
      {"goals", [](const auto& s) { return std::make_shared<sel_goals::CSelectGoalDlg>(s, nullptr); }},
      {"reset", [](const auto& s) { return std::make_shared<CDlgReset>(s, nullptr); }},
  };
  for (const auto& [what, make] : dialogs) {
    SCOPED_TRACE(what);
    ASSERT_FALSE(tabrix::CGlobalWindowHook<2>::Installed());
    {
      CADWindowIntegrationSpecifics outside;
      outside.value = 0x100;  // only the first byte counts
      auto dialog = make(outside);
      EXPECT_FALSE(tabrix::CGlobalWindowHook<2>::Installed()) << "a placement whose first byte is 0 does not join";
    }
    {
      CADWindowIntegrationSpecifics inside;
      inside.value = 1;
      auto first = make(inside);
      EXPECT_TRUE(tabrix::CGlobalWindowHook<2>::Installed());
      {
        auto second = make(inside);
        EXPECT_EQ(tabrix::CHookedWindowBase<2>::Registered().size(), 2u);
      }
      EXPECT_TRUE(tabrix::CGlobalWindowHook<2>::Installed()) << "one dialog still takes part";
    }
    EXPECT_FALSE(tabrix::CGlobalWindowHook<2>::Installed()) << "the last dialog's going removes the hook";
  }
}

// Shift+Home typed while a joined dialog is open reaches the focused slider once, through the
// hook, and moves it as the key alone would.
TEST_F(KeyboardHook, AJoinedDialogForwardsShiftedKeysToTheFocusedControl) {
  InitCommonControls();
  CADWindowIntegrationSpecifics inside;
  inside.value = 1;
  CDlgReset dlg(inside, nullptr);
  ASSERT_TRUE(tabrix::CGlobalWindowHook<2>::Installed());
  ui::test::Modal().ExpectDialog(IDD_CCO_RESET).Do([](ui::test::DialogDriver& d) {
    RECT r{};
    ::GetClientRect(d.Item(1013), &r);
    ui::test::Input::Click(ui::test::Input::At(d.Item(1013), 4, (r.bottom - r.top) / 2));
    ::SetFocus(d.Item(1014));
    ui::test::Input::Key(VK_END);
    ASSERT_EQ(SendDlgItemMessageW(d.hwnd(), 1014, TBM_GETPOS, 0, 0), 8);
    platform::winapi::InjectKey(VK_SHIFT, true);
    platform::winapi::InjectKey(VK_HOME, true);
    platform::winapi::InjectKey(VK_HOME, false);
    platform::winapi::InjectKey(VK_SHIFT, false);
    ui::test::Pump();
    EXPECT_EQ(SendDlgItemMessageW(d.hwnd(), 1014, TBM_GETPOS, 0, 0), 1);
    d.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.level, 1);
}

}  // namespace
}  // namespace stabivo
