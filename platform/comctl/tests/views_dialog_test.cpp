// A dialog template holding one of each view control: every control is made from it, takes its
// place and draws.
#include "platform/winapi/modal.h"
#include "views_support.h"

namespace views_test {
namespace {

using ViewsDialog = ViewsTest;

INT_PTR CALLBACK Quiet(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

TEST_F(ViewsDialog, EveryControlOfTheTemplateIsMadeAndDraws) {
  HWND dlg = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(110), owner_, Quiet, 0);
  ASSERT_NE(dlg, nullptr);
  struct Case {
    int id;
    const wchar_t* cls;
  };
  const Case cases[] = {{1100, TOOLBARCLASSNAMEW},
                        {1101, WC_TABCONTROLW},
                        {1102, WC_TREEVIEWW},
                        {1103, TRACKBAR_CLASSW},
                        {1104, STATUSCLASSNAMEW}};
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
  EXPECT_NE(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&is)), 0);
  RECT status, client;
  GetWindowRect(GetDlgItem(dlg, 1104), &status);
  GetClientRect(dlg, &client);
  POINT corner{0, client.bottom};
  ClientToScreen(dlg, &corner);
  EXPECT_EQ(status.bottom, corner.y);
  EXPECT_FALSE(gdi::RenderWindow(dlg).isNull());
  DestroyWindow(dlg);
}

}  // namespace
}  // namespace views_test
