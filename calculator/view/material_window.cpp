/*
 * Shows the material grid in a window of its own, either as a modal dialog that returns the chosen
 * value or as a modeless window. Both run MaterialProc over a MaterialState, which WM_INITDIALOG
 * stores in the window's user data and WM_NCDESTROY takes down. MakeControls builds the toolbar,
 * the grid, the CDlgMaterial that fills it and the sink that carries grid events to it, in that
 * order. In the modal run the state lives on the stack of RunMaterialDialog; otherwise the window
 * deletes it.
 */
#include "calculator/view/material_window.h"

#include "platform/base/text.h"

#include <algorithm>
#include <memory>

#include "calculator/view/numaro_window.h"
#include "platform/com/comptr.h"
#include "platform/com/dispatch.h"
#include "platform/comctl/comctl.h"
#include "platform/flexgrid/grid.h"
#include "platform/gdi/gdi.h"
#include "platform/winapi/modal.h"

namespace numaro {
namespace {

constexpr int kMaterialGridId = 1000;
// The eight filter boxes take ids 1020 to 1027, five kinds and then three sources; other command
// ids must stay outside that range.
constexpr int kMaterialFirstFilter = 1020;
constexpr int kMaterialToolbarId = 0xE800;
constexpr int kMaterialHelpCommand = 1015;
constexpr const char* kMaterialHelpTopic = "hlp_calculator_from_EDB";
constexpr int kMaterialWidth = 720, kMaterialHeight = 420;

class MaterialSink;

// grid is a counted reference that WM_NCDESTROY releases. In the modal run, result outlives the
// window and is read after the dialog has closed.
struct MaterialState {
  MaterialState(const MaterialRequest& r, bool m) : request(r), modal(m) {}
  MaterialRequest request;
  bool modal;
  gridkit::IGridControl* grid = nullptr;
  std::unique_ptr<CDlgMaterial> dlg;
  std::unique_ptr<MaterialSink> sink;
  std::optional<double> result;
};

// The grid's events: the current cell decides whether it may be typed into, a click starts
// editing there, and a typed temperature recomputes its row.
class MaterialSink final : public gridkit::IGridEventSink {
 public:
  explicit MaterialSink(CDlgMaterial& dlg) : dlg_(dlg) {}
  void OnGridEvent(DISPID id, VARIANT* args, UINT count) override {
    switch (id) {
      case gridkit::event::kRowColChange:
        dlg_.OnGridRowColChange();
        break;
      case gridkit::event::kClick:
        dlg_.OnGridClick();
        break;
      case gridkit::event::kBeforeEdit:
        // The arguments are row, column and a cancel flag passed by reference; writing 1 there
        // stops the edit.
        if (count >= 3 && args[2].vt == (VT_I2 | VT_BYREF) && args[2].piVal != nullptr &&
            dlg_.OnGridBeforeEdit(args[0].lVal, args[1].lVal))
          *args[2].piVal = 1;
        break;
      case gridkit::event::kAfterEdit:
        if (count >= 1 && args[0].vt == VT_I4) dlg_.OnGridAfterEdit(args[0].lVal);
        break;
      default:
        break;
    }
  }

 private:
  CDlgMaterial& dlg_;
};

// Goes up at the end of MakeControls and down in WM_NCDESTROY when there is a grid. MakeControls
// has no early return between the two points, so the count balances.
int g_material_windows_open = 0;

// A modal loop ends through EndDialog, a modeless window through DestroyWindow. The latter runs
// WM_NCDESTROY before it returns and so deletes the state: callers must not touch it afterwards.
void End(HWND h, const MaterialState& state, int result) {
  if (state.modal)
    EndDialog(h, result);
  else
    DestroyWindow(h);
}

// The toolbar on top, with the help button; false when it cannot be made.
bool MakeToolbar(HWND h, int& bottom) {
  HWND toolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST, 0, 0, 0,
                                 0, h, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMaterialToolbarId)), nullptr, nullptr);
  if (toolbar == nullptr) return false;
  // The control must know the structure's size before a button is added.
  SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  TBBUTTON help;
  help.idCommand = kMaterialHelpCommand;
  help.fsState = TBSTATE_ENABLED;
  help.fsStyle = static_cast<BYTE>(BTNS_BUTTON | BTNS_SHOWTEXT);
  help.iBitmap = -2;
  help.iString = reinterpret_cast<INT_PTR>(L"Help");
  SendMessageW(toolbar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&help));
  SendMessageW(toolbar, TB_AUTOSIZE, 0, 0);
  RECT bar{};
  GetWindowRect(toolbar, &bar);
  bottom = static_cast<int>(bar.bottom - bar.top);
  return true;
}

// The window's controls and the filled grid; false when the dialog cannot open.
bool MakeControls(HWND h, MaterialState& state) {
  // Sets the size in pixels, like the controls below; the template's 360 by 210 are dialog units.
  SetWindowPos(h, nullptr, 0, 0, kMaterialWidth, kMaterialHeight, SWP_NOMOVE | SWP_NOZORDER);
  int bar = 0;
  if (!MakeToolbar(h, bar)) {
    MessageBoxW(GetParent(h), L"Failed to create toolbar\n", L"Numaro", MB_OK);
    return false;
  }
  const int top = bar + 4;
  // With a toolbar 28 high, top is 32 and the grid's bottom is max(92, 270) = 270, just above the
  // kind boxes at 280.
  if (FAILED(gridkit::CreateGridWindow(h, kMaterialGridId, RECT{10, top, 700, std::max(top + 60, 270)},
                                       &state.grid)))
    return false;
  state.dlg = std::make_unique<CDlgMaterial>(state.request.database, state.request.selector,
                                             state.request.property, state.request.label, state.grid);
  // Must come before OnInitDialog, which writes the temperature unit into the heading and formats
  // the first values.
  state.dlg->SetUnits(state.request.units);
  state.dlg->show_message = [h](const std::string& text) {
    MessageBoxW(h, platform::FromUtf8(text).c_str(), L"Numaro", MB_OK);
  };
  state.sink = std::make_unique<MaterialSink>(*state.dlg);
  state.grid->SetDirectSink(state.sink.get());
  // names holds just a pointer into this string, so it must live until the boxes are made.
  const std::wstring product = platform::FromUtf8(ProductSourceCaption());
  const wchar_t* names[8] = {L"Gases", L"Liquids", L"Solids", L"Non-Newtonian", L"Surfaces",
                             product.c_str(), L"User", L"External"};
  // Box 4 lands at x 530, y 280; box 5, the first source, starts the next line at x 10, y 308.
  for (int i = 0; i < 8; ++i) {
    // Kinds on one line, sources on the next.
    const int x = i < 5 ? 10 + 130 * i : 10 + 130 * (i - 5), y = i < 5 ? 280 : 308;
    HWND box = CreateWindowExW(
        0, L"Button", names[i], WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, x, y, 126, 24, h,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMaterialFirstFilter + i)), nullptr, nullptr);
    // The boxes start checked, in step with the filter defaults in CDlgMaterial, so the first fill
    // lets all kinds and sources through.
    SendMessageW(box, BM_SETCHECK, 1, 0);
  }
  CreateWindowExW(0, L"Button", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 520, 350, 84,
                  26, h, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), nullptr, nullptr);
  CreateWindowExW(0, L"Button", L"Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 616, 350, 84,
                  26, h, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), nullptr, nullptr);
  state.dlg->OnInitDialog();
  _variant_t first(0L);
  platform::com::InvokeByName(state.grid, L"LeftCol", DISPATCH_PROPERTYPUT, &first, 1, nullptr);
  ++g_material_windows_open;  // the help request asks for the dialog's topic from now on
  return true;
}

INT_PTR CALLBACK MaterialProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* state = reinterpret_cast<MaterialState*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  switch (msg) {
    case WM_INITDIALOG:
      state = reinterpret_cast<MaterialState*>(lp);
      SetWindowLongPtrW(h, GWLP_USERDATA, lp);
      if (!MakeControls(h, *state)) End(h, *state, -1);
      return TRUE;
    case WM_COMMAND: {
      // Covers commands that arrive before MakeControls has created dlg.
      if (state == nullptr || !state->dlg) return FALSE;
      const int id = LOWORD(wp);
      if (id == kMaterialHelpCommand) {
        ShowHelpTopic(kMaterialHelpTopic);
        return TRUE;
      }
      if (id >= kMaterialFirstFilter && id < kMaterialFirstFilter + 8) {
        bool kinds[5], sources[3];
        for (int i = 0; i < 8; ++i) {
          const bool on = SendMessageW(GetDlgItem(h, kMaterialFirstFilter + i), BM_GETCHECK, 0, 0) == 1;
          (i < 5 ? kinds[i] : sources[i - 5]) = on;
        }
        state->dlg->OnFilterClicked(kinds, sources);
        return TRUE;
      }
      if (id == IDOK) {
        long current = 0;
        state->grid->get_Row(&current);
        state->dlg->OnOK(current);
        // Stays empty when the current row is a heading or has no value; RunMaterialDialog then
        // returns an empty optional, as it does after Cancel.
        state->result = state->dlg->m_dResult;
        End(h, *state, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        End(h, *state, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
    case WM_HELP:
      ShowHelpTopic(kMaterialHelpTopic);
      return TRUE;
    case WM_NCDESTROY:
      if (state != nullptr) {
        SetWindowLongPtrW(h, GWLP_USERDATA, 0);
        if (state->grid != nullptr) {
          // The sink is detached first, since an event arriving after dlg is gone would use a dead
          // reference. Then the dialog gives up its grid reference, and last the window its own.
          state->grid->SetDirectSink(nullptr);
          state->dlg.reset();
          state->grid->Release();
          state->grid = nullptr;
          --g_material_windows_open;
        }
        // A window without a modal loop owns its state; the modal run keeps its own.
        if (!state->modal) delete state;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

platform::resources::DialogTemplate MaterialTemplate() {
  platform::resources::DialogTemplate t;
  t.caption = L"Material";
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.x = 20;
  t.y = 20;
  t.cx = 360;
  t.cy = 210;
  return t;
}

}  // namespace

bool MaterialWindowOpen() { return g_material_windows_open > 0; }

std::optional<double> RunMaterialDialog(HWND owner, const MaterialRequest& request) {
  InitCommonControls();
  MaterialState state(request, true);
  // Any end but OK, including the -1 of a failed setup, yields no value.
  if (DialogBoxIndirectParamW(nullptr, MaterialTemplate(), owner, &MaterialProc,
                              reinterpret_cast<LPARAM>(&state)) != IDOK)
    return std::nullopt;
  return state.result;
}

HWND CreateMaterialWindow(HWND owner, const MaterialRequest& request) {
  InitCommonControls();
  auto t = MaterialTemplate();
  // Unlike the modal dialog, a modeless one is not shown unless its style asks for it.
  t.style |= WS_VISIBLE;
  return platform::winapi::CreateDialogFromTemplate(
      nullptr, t, owner, &MaterialProc, reinterpret_cast<LPARAM>(new MaterialState(request, false)));
}

// Reads the user data as a MaterialState, so window must be one made here. The result is null
// until MakeControls has created the dialog.
CDlgMaterial* MaterialDialogOf(HWND window) {
  auto* state = reinterpret_cast<MaterialState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return state != nullptr ? state->dlg.get() : nullptr;
}

}  // namespace numaro
