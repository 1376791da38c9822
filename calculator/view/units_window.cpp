#include "calculator/view/units_window.h"

#include <memory>

#include "platform/base/text.h"
#include "platform/comctl/comctl.h"
#include "platform/gdi/gdi.h"

namespace numaro {
namespace {

constexpr const wchar_t* kUnitsClass = L"NumaroUnitsDialog";
constexpr int kUnitsSystemsId = 1017;
constexpr int kUnitsRowsId = 1018;
constexpr int kUnitsOkId = 1;
constexpr int kUnitsCancelId = 2;

struct UnitsState {
  std::unique_ptr<CUnitsDlg> dlg;
  HWND owner = nullptr;
  void (*on_ok)(HWND) = nullptr;
};

void FillRows(HWND h, const CUnitsDlg& dlg) {
  HWND list = GetDlgItem(h, kUnitsRowsId);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  int i = 0;
  for (const UnitRow& row : dlg.FillUnitRows()) {
    std::wstring quantity = platform::FromUtf8(row.quantity), unit = platform::FromUtf8(row.unit);
    LVITEMW item;
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = quantity.data();
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    item.iSubItem = 1;
    item.pszText = unit.data();
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    ++i;
  }
}

LRESULT CALLBACK UnitsProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* state = reinterpret_cast<UnitsState*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (msg == WM_COMMAND && state != nullptr) {
    const int id = LOWORD(wp);
    if (id == kUnitsSystemsId && HIWORD(wp) == LBN_SELCHANGE) {
      const auto sel = SendMessageW(GetDlgItem(h, kUnitsSystemsId), LB_GETCURSEL, 0, 0);
      if (sel >= 0) state->dlg->OnSelChangeSystems(static_cast<int>(sel));
      FillRows(h, *state->dlg);
      return 0;
    }
    if (id == kUnitsOkId) {
      state->dlg->OnOK();
      if (state->on_ok != nullptr) state->on_ok(state->owner);
      DestroyWindow(h);
      return 0;
    }
    if (id == kUnitsCancelId) {
      DestroyWindow(h);
      return 0;
    }
  }
  if (msg == WM_NCDESTROY && state != nullptr) {
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    delete state;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

HWND CreateUnitsWindow(HWND owner, CUnitMain& units, void (*on_ok)(HWND owner)) {
  InitCommonControls();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &UnitsProc;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kUnitsClass;
  RegisterClassExW(&wc);
  HWND h = CreateWindowExW(0, kUnitsClass, L"Unit systems", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 80, 80,
                           560, 330, owner, nullptr, nullptr, nullptr);
  if (h == nullptr) return nullptr;
  auto* state = new UnitsState{std::make_unique<CUnitsDlg>(units), owner, on_ok};
  SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  HWND systems = CreateWindowExW(0, L"ListBox", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 10,
                                 10, 190, 240, h, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kUnitsSystemsId)), nullptr,
                                 nullptr);
  for (const std::string& name : state->dlg->SystemNames())
    SendMessageW(systems, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(platform::FromUtf8(name).c_str()));
  SendMessageW(systems, LB_SETCURSEL, static_cast<WPARAM>(state->dlg->m_nSelected), 0);
  HWND rows = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, 210, 10, 330, 240, h,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kUnitsRowsId)), nullptr, nullptr);
  const wchar_t* headings[] = {L"Quantity", L"Unit"};
  for (int c = 0; c < 2; ++c) {
    LVCOLUMNW column;
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = LVCFMT_LEFT;
    column.cx = c == 0 ? 200 : 120;
    column.pszText = const_cast<LPWSTR>(headings[c]);
    SendMessageW(rows, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  CreateWindowExW(0, L"Button", L"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 360, 262, 84, 26, h,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kUnitsOkId)), nullptr, nullptr);
  CreateWindowExW(0, L"Button", L"Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 456, 262, 84, 26, h,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kUnitsCancelId)), nullptr, nullptr);
  FillRows(h, *state->dlg);
  return h;
}

}  // namespace numaro
