/*
 * Builds and runs a dialog that lists unit systems on the left and the rows of the highlighted one
 * on the right. Both entry points pass a UnitsState as the creation parameter to UnitsProc, which
 * keeps it in GWLP_USERDATA and has MakeControls create the controls on WM_INITDIALOG. A change of
 * selection goes to the CUnitsDlg in that state, after which FillRows rebuilds the rows from it.
 * OK and Cancel both go through End, which closes the window in the way the modal flag calls for.
 */
#include "calculator/view/units_window.h"

#include <memory>

#include "platform/base/text.h"
#include "platform/comctl/comctl.h"
#include "platform/gdi/gdi.h"
#include "platform/winapi/modal.h"

namespace numaro {
namespace {

constexpr int kUnitsSystemsId = 1017;
constexpr int kUnitsRowsId = 1018;
constexpr int kUnitsWidth = 760, kUnitsHeight = 330;

// The window stores this object's address, so it must not move or go away before WM_NCDESTROY has
// been handled.
struct UnitsState {
  explicit UnitsState(CUnitMain& units, bool modal) : dlg(units), modal(modal) {}
  CUnitsDlg dlg;
  bool modal;
};

void FillRows(HWND h, const CUnitsDlg& dlg) {
  HWND list = GetDlgItem(h, kUnitsRowsId);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  int i = 0;
  for (const UnitRow& row : dlg.FillUnitRows()) {
    // Held in named strings because pszText needs a writable pointer that stays valid during the
    // sends below.
    std::wstring texts[3] = {platform::FromUtf8(row.quantity), platform::FromUtf8(row.unit),
                             platform::FromUtf8(row.long_name)};
    LVITEMW item;
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = texts[0].data();
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    for (int column = 1; column < 3; ++column) {
      // Column 0 came with the inserted item. Subitems 1 and 2 go to row i, which is the new row's
      // index because the list has no sort style.
      item.iSubItem = column;
      item.pszText = texts[column].data();
      SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    ++i;
  }
  // Each column as wide as its longest text, the last one also filling what is left: the long
  // unit names ("kilojoule per kilogram kelvin") are never cut at a third of the control.
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE);
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE);
  // Has to come after the other two, since it takes the width they leave.
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 2, LVSCW_AUTOSIZE_USEHEADER);
}

void MakeControls(HWND h, UnitsState& state) {
  SetWindowPos(h, nullptr, 0, 0, kUnitsWidth, kUnitsHeight, SWP_NOMOVE | SWP_NOZORDER);
  HWND systems = CreateWindowExW(0, L"ListBox", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 10,
                                 10, 170, 240, h, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kUnitsSystemsId)), nullptr,
                                 nullptr);
  for (const std::string& name : state.dlg.SystemNames())
    SendMessageW(systems, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(platform::FromUtf8(name).c_str()));
  // The list box has no sort style, so its indices follow SystemNames and can be exchanged with
  // m_nSelected. Setting the selection from code sends no LBN_SELCHANGE, hence the explicit
  // FillRows at the end.
  SendMessageW(systems, LB_SETCURSEL, static_cast<WPARAM>(state.dlg.m_nSelected), 0);
  HWND rows =
      CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER, 190,
                      10, 550, 240,
                      h, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kUnitsRowsId)), nullptr, nullptr);
  // Three left-aligned columns with empty headings, a third of the control's width each until
  // the rows are in (FillRows fits them to their texts); the empty heading strip is not shown.
  RECT area{};
  GetWindowRect(rows, &area);
  for (int c = 0; c < 3; ++c) {
    LVCOLUMNW column;
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = LVCFMT_LEFT;
    // 550 / 3 gives 183 pixels, so the three columns together take 549.
    column.cx = static_cast<int>(area.right - area.left) / 3;
    column.pszText = const_cast<LPWSTR>(L"");
    SendMessageW(rows, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  CreateWindowExW(0, L"Button", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 560, 262, 84,
                  26, h, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), nullptr, nullptr);
  CreateWindowExW(0, L"Button", L"Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 656, 262, 84,
                  26, h, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), nullptr, nullptr);
  FillRows(h, state.dlg);
}

void End(HWND h, const UnitsState& state, int result) {
  // Without a modal loop, DestroyWindow delivers WM_NCDESTROY before it returns and that frees
  // state, so nothing may use state after End.
  if (state.modal)
    EndDialog(h, result);
  else
    DestroyWindow(h);
}

INT_PTR CALLBACK UnitsProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* state = reinterpret_cast<UnitsState*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  switch (msg) {
    case WM_INITDIALOG:
      state = reinterpret_cast<UnitsState*>(lp);
      // Stored before the controls are made, so that a WM_COMMAND they cause already finds the
      // state.
      SetWindowLongPtrW(h, GWLP_USERDATA, lp);
      MakeControls(h, *state);
      return TRUE;
    case WM_COMMAND:
      if (state == nullptr) return FALSE;
      if (LOWORD(wp) == kUnitsSystemsId && HIWORD(wp) == LBN_SELCHANGE) {
        const auto sel = SendMessageW(GetDlgItem(h, kUnitsSystemsId), LB_GETCURSEL, 0, 0);
        // With nothing selected LB_GETCURSEL gives LB_ERR (-1); the dialog then keeps its previous
        // selection.
        if (sel >= 0) state->dlg.OnSelChangeSystems(static_cast<int>(sel));
        FillRows(h, state->dlg);
        return TRUE;
      }
      if (LOWORD(wp) == IDOK) {
        state->dlg.OnOK();
        End(h, *state, IDOK);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        End(h, *state, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    case WM_NCDESTROY:
      // A window without a modal loop owns its state; the modal run keeps its own.
      if (state != nullptr && !state->modal) delete state;
      SetWindowLongPtrW(h, GWLP_USERDATA, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

platform::resources::DialogTemplate UnitsTemplate() {
  platform::resources::DialogTemplate t;
  t.caption = L"Unit systems";
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  // Only a provisional size: MakeControls sets the outer size to 760 by 330 pixels on
  // WM_INITDIALOG.
  t.cx = 380;
  t.cy = 165;
  return t;
}

}  // namespace

INT_PTR RunUnitsDialog(CUnitMain& units) {
  // Registers the common control classes, which the list view in MakeControls needs.
  InitCommonControls();
  // The stack is enough here, because the call below returns only once the dialog has ended.
  UnitsState state(units, true);
  return DialogBoxIndirectParamW(nullptr, UnitsTemplate(), nullptr, &UnitsProc,
                                 reinterpret_cast<LPARAM>(&state));
}

HWND CreateUnitsWindow(HWND owner, CUnitMain& units) {
  InitCommonControls();
  auto* state = new UnitsState(units, false);
  auto t = UnitsTemplate();
  // DialogBoxIndirectParamW shows its window by itself; a modeless dialog needs the visible style.
  t.style |= WS_VISIBLE;
  HWND h = platform::winapi::CreateDialogFromTemplate(nullptr, t, owner, &UnitsProc,
                                                      reinterpret_cast<LPARAM>(state));
  if (h == nullptr) delete state;
  return h;
}

}  // namespace numaro
