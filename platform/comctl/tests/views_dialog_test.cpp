// A dialog template holding one of each view control: every control is made from it, takes its
// place and draws.
#include "platform/winapi/modal.h"
#include "views_support.h"

namespace views_test {
namespace {

using ViewsDialog = ViewsTest;

// Returning TRUE for WM_INITDIALOG lets the dialog manager give a control the initial focus. FALSE
// for other messages leaves them to its default handling, so what the test sees comes from the
// template and the controls alone.
INT_PTR CALLBACK Quiet(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

TEST_F(ViewsDialog, EveryControlOfTheTemplateIsMadeAndDraws) {
  // Template 110 is looked up in the running executable, so it must be linked into it. The dialog
  // is modeless: the call returns at once, and the test has to destroy the window itself.
  HWND dlg = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(110), owner_, Quiet, 0);
  ASSERT_NE(dlg, nullptr);
  struct Case {
    int id;
    const wchar_t* cls;
  };
  // These pairs mirror the ids and classes in the template and must change together with it.
  const Case cases[] = {{1100, TOOLBARCLASSNAMEW},
                        {1101, WC_TABCONTROLW},
                        {1102, WC_TREEVIEWW},
                        {1103, TRACKBAR_CLASSW},
                        {1104, STATUSCLASSNAMEW},
                        {1105, WC_LISTVIEWW}};
  for (const auto& c : cases) {
    HWND h = GetDlgItem(dlg, c.id);
    ASSERT_NE(h, nullptr) << c.id;
    wchar_t cls[64] = {};
    GetClassNameW(h, cls, 64);
    EXPECT_STREQ(cls, c.cls);
  }
  HWND tree = GetDlgItem(dlg, 1102);
  TVINSERTSTRUCTW is;
  is.hParent = TVI_ROOT;
  is.hInsertAfter = TVI_LAST;
  is.item.mask = TVIF_TEXT;
  is.item.pszText = const_cast<LPWSTR>(L"Assembly");
  // The insertion returns the new item's handle, so zero means it failed.
  EXPECT_NE(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&is)), 0);
  // A few rows in the report list.
  HWND list = GetDlgItem(dlg, 1105);
  const wchar_t* names[] = {L"Inlet", L"Outlet", L"Wall"};
  const wchar_t* values[] = {L"2.5 m/s", L"0 Pa", L"no slip"};
  LVCOLUMNW col;
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.pszText = const_cast<LPWSTR>(L"Boundary");
  col.cx = 80;
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
  col.pszText = const_cast<LPWSTR>(L"Value");
  SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&col));
  for (int i = 0; i < 3; ++i) {
    LVITEMW it;
    it.mask = LVIF_TEXT;
    it.iItem = i;
    it.pszText = const_cast<LPWSTR>(names[i]);
    // The row must exist before its second column can be filled. The same structure then serves
    // for the value, with iSubItem set to 1.
    ASSERT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)), i);
    it.iSubItem = 1;
    it.pszText = const_cast<LPWSTR>(values[i]);
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
  }
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
  RECT status, client;
  GetWindowRect(GetDlgItem(dlg, 1104), &status);
  GetClientRect(dlg, &client);
  // The status bar's rectangle is in screen coordinates and the client rectangle is not, so the
  // bottom-left corner is converted before the two are compared. Equality means the bar sits flush
  // with the dialog's bottom edge.
  POINT corner{0, client.bottom};
  ClientToScreen(dlg, &corner);
  EXPECT_EQ(status.bottom, corner.y);
  EXPECT_FALSE(gdi::RenderWindow(dlg).isNull());
  DestroyWindow(dlg);
}

}  // namespace
}  // namespace views_test
