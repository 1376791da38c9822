// The reset dialog driven by synthesised clicks, and the resizable layout helpers.
#include <gtest/gtest.h>

#include "options/stabivo/ui/reset_dlg.h"
#include "options/stabivo/ui/resize_dlg.h"
#include "platform/comctl/comctl.h"
#include "platform/uitest/uitest.h"
#include "stabivo_ui_tests_res.h"

namespace stabivo {
namespace {

class ResetDialog : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    InitCommonControls();
  }
};

bool Enabled(const ui::test::DialogDriver& d, int id) { return ::IsWindowEnabled(d.Item(id)); }
void ClickItem(const ui::test::DialogDriver& d, int id) {
  RECT r{};
  ::GetClientRect(d.Item(id), &r);
  ui::test::Input::Click(ui::test::Input::At(d.Item(id), 4, (r.bottom - r.top) / 2));
}

TEST_F(ResetDialog, OpensKeepingTheOptionsWithTheSliderDisabledAtOne) {
  CDlgReset dlg(CADWindowIntegrationSpecifics{}, nullptr);
  dlg.level = 0;
  ui::test::Modal().ExpectDialog(IDD_CCO_RESET).Do([](ui::test::DialogDriver& d) {
    EXPECT_EQ(IsDlgButtonChecked(d.hwnd(), 1012), BST_CHECKED);
    EXPECT_EQ(SendDlgItemMessageW(d.hwnd(), 1014, TBM_GETPOS, 0, 0), 1) << "0 clamps to 1";
    for (int id : {1014, 1016, 1017, 1018}) EXPECT_FALSE(Enabled(d, id)) << id;
    ClickItem(d, 1013);
    for (int id : {1014, 1016, 1017, 1018}) EXPECT_TRUE(Enabled(d, id)) << id;
    ClickItem(d, 1012);
    for (int id : {1014, 1016, 1017, 1018}) EXPECT_FALSE(Enabled(d, id)) << id;
    d.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(dlg.resetToLevel);
}

TEST_F(ResetDialog, BothEndsOfTheSlider) {
  for (int want : {1, 8}) {
    CDlgReset dlg(CADWindowIntegrationSpecifics{}, nullptr);
    ui::test::Modal().ExpectDialog(IDD_CCO_RESET).Do([want](ui::test::DialogDriver& d) {
      ClickItem(d, 1013);
      // Keys move the slider as the user would: End to 8, Home to 1.
      ::SetFocus(d.Item(1014));
      ui::test::Input::Key(want == 8 ? VK_END : VK_HOME);
      EXPECT_EQ(SendDlgItemMessageW(d.hwnd(), 1014, TBM_GETPOS, 0, 0), want);
      d.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.resetToLevel);
    EXPECT_EQ(dlg.level, want);
  }
}

TEST_F(ResetDialog, AMovedSliderWithTheFirstButtonResetsNothing) {
  CDlgReset dlg(CADWindowIntegrationSpecifics{}, nullptr);
  ui::test::Modal().ExpectDialog(IDD_CCO_RESET).Do([](ui::test::DialogDriver& d) {
    ClickItem(d, 1013);
    ::SetFocus(d.Item(1014));
    ui::test::Input::Key(VK_END);
    ClickItem(d, 1012);
    d.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(dlg.resetToLevel);
  EXPECT_EQ(dlg.level, 8);
}

}  // namespace
}  // namespace stabivo
