// The setup dialog's window: the grid filled from the settings, the grid's edit events routed
// to the dialog, and the buttons.
#include <gtest/gtest.h>

#include "platform/base/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/flexgrid/grid.h"
#include "platform/winapi/winapi.h"
#include "remote/setup/setup_window.h"
#include "remote/setup/strings.h"
#include "remote/setup/tests/setup_fixture.h"

using namespace remsetta;

namespace {

std::wstring GridText(gridkit::IGridControl* g, long r, long c) {
  BSTR b = nullptr;
  g->get_TextMatrix(r, c, &b);
  std::wstring out = b ? b : L"";
  SysFreeString(b);
  return out;
}

// Fires a grid event with (row, col, &cancel) and gives the cancel flag.
bool Cancelled(setup_window& w, DISPID id, long row, long col) {
  SHORT cancel = 0;
  VARIANT args[3];
  for (auto& a : args) VariantInit(&a);
  args[0].vt = args[1].vt = VT_I4;
  args[0].lVal = row;
  args[1].lVal = col;
  args[2].vt = VT_I2 | VT_BYREF;
  args[2].piVal = &cancel;
  w.OnGridEvent(id, args, 3);
  return cancel != 0;
}

}  // namespace

TEST(SetupWindow, GridEventsAndButtons) {
  remsetta_test::SetupFolders folders;
  setup_window w(remsetta_test::Identity(), std::chrono::milliseconds(300));
  ASSERT_NE(w.window(), nullptr);
  ASSERT_NE(w.grid(), nullptr);
  EXPECT_EQ(GridText(w.grid(), 0, 0), load_string(141));
  EXPECT_EQ(GridText(w.grid(), 2, 0), load_string(131));
  EXPECT_EQ(GridText(w.grid(), 2, 1), L"30951");
  // The header and the labels are never edited; a choice setting gets its list.
  EXPECT_TRUE(Cancelled(w, gridkit::event::kBeforeEdit, 0, 1));
  EXPECT_TRUE(Cancelled(w, gridkit::event::kBeforeEdit, 3, 0));
  EXPECT_FALSE(Cancelled(w, gridkit::event::kBeforeEdit, 5, 1));
  VARIANT list;
  VariantInit(&list);
  platform::com::InvokeByName(w.grid(), L"ComboList", DISPATCH_PROPERTYGET, nullptr, 0, &list);
  ASSERT_EQ(list.vt, VT_BSTR);
  EXPECT_EQ(std::wstring(list.bstrVal), w.dialog().settings().at(4).choices());
  VariantClear(&list);
  // Cancel closes without writing.
  SendMessageW(w.window(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_EQ(w.result(), 2);
  EXPECT_EQ(remsetta_test::Read(L"PortForStandAloneSolver"), L"");
}

namespace {

long GridLong(gridkit::IGridControl* g, const wchar_t* name) {
  VARIANT v;
  VariantInit(&v);
  platform::com::InvokeByName(g, name, DISPATCH_PROPERTYGET, nullptr, 0, &v);
  return v.vt == VT_I4 ? v.lVal : v.vt == VT_I2 ? v.iVal : v.vt == VT_BOOL ? (v.boolVal ? 1 : 0) : -99;
}

// Pixels of the grid's rows shown now, with the sheet border.
int ShownRowsPx(setup_window& w) {
  const int dpi = platform::winapi::LogPixels();
  int px = 2;
  for (long r = 0; r < w.dialog().grid().rows(); ++r) {
    if (r > 0 && w.dialog().grid().Row(r).hidden) continue;
    long tw = 0;
    w.grid()->get_RowHeight(r, &tw);
    px += static_cast<int>(gridkit::TwipsToPixels(tw, dpi));
  }
  return px;
}

int GridWindowHeight(setup_window& w) {
  HWND h = GetDlgItem(w.window(), kSetupGridId);
  RECT r{};
  GetClientRect(h, &r);
  return r.bottom;
}

}  // namespace

// The grid shows no focus frame over a value and the dialog fits the rows that apply, growing
// when a run mode shows more: no empty half, no row behind the button strip.
TEST(SetupWindow, FitsTheRowsThatApplyAndDrawsNoFocusFrame) {
  remsetta_test::SetupFolders folders;
  setup_window w(remsetta_test::Identity(), std::chrono::milliseconds(300));
  ASSERT_NE(w.grid(), nullptr);
  EXPECT_EQ(GridLong(w.grid(), L"FocusRect"), 0);
  EXPECT_EQ(GridLong(w.grid(), L"SelectionMode"), 1);
  const int shown = ShownRowsPx(w);
  EXPECT_GE(GridWindowHeight(w), shown);
  EXPECT_LE(GridWindowHeight(w), shown + 4);
  // The cluster run mode shows its four rows: the dialog grows to keep every row in sight.
  const long run_mode_row = 5;
  ASSERT_TRUE(w.dialog().on_validate_edit(run_mode_row, 1, load_string(137)));
  SHORT cancel = 0;
  VARIANT args[3];
  for (auto& a : args) VariantInit(&a);
  args[0].vt = args[1].vt = VT_I4;
  args[0].lVal = run_mode_row;
  args[1].lVal = 1;
  args[2].vt = VT_I2 | VT_BYREF;
  args[2].piVal = &cancel;
  w.OnGridEvent(gridkit::event::kAfterEdit, args, 3);
  const int more = ShownRowsPx(w);
  EXPECT_GT(more, shown);
  EXPECT_GE(GridWindowHeight(w), more);
}

// The size grip sits in the bottom-right corner, as large as a scroll-bar corner, and stays there
// when the window is resized.
TEST(SetupWindow, HasASizeGripInTheBottomRightCorner) {
  remsetta_test::SetupFolders folders;
  setup_window w(remsetta_test::Identity(), std::chrono::milliseconds(300));
  ASSERT_NE(w.window(), nullptr);
  ASSERT_NE(w.size_grip(), nullptr);
  for (int grow : {0, 120}) {
    SCOPED_TRACE(grow);
    RECT frame{};
    GetWindowRect(w.window(), &frame);
    SetWindowPos(w.window(), nullptr, 0, 0, frame.right - frame.left + grow, frame.bottom - frame.top + grow,
                 SWP_NOMOVE | SWP_NOZORDER);
    RECT client{}, grip{};
    GetClientRect(w.window(), &client);
    GetWindowRect(w.size_grip(), &grip);
    POINT corner{grip.right, grip.bottom};
    ScreenToClient(w.window(), &corner);
    EXPECT_EQ(grip.right - grip.left, GetSystemMetrics(SM_CXHSCROLL));
    EXPECT_EQ(grip.bottom - grip.top, GetSystemMetrics(SM_CYVSCROLL));
    EXPECT_EQ(corner.x, client.right);
    EXPECT_EQ(corner.y, client.bottom);
  }
}
