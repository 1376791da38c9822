// The setup dialog's window: the grid filled from the settings, the grid's edit events routed
// to the dialog, and the buttons.
#include <gtest/gtest.h>

#include "platform/base/bstr.h"
#include "platform/com/dispatch.h"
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
