#include "calculator/view/material_window.h"

#include <algorithm>
#include <memory>

#include "calculator/view/numaro_window.h"
#include "platform/com/comptr.h"
#include "platform/com/dispatch.h"
#include "platform/comctl/comctl.h"
#include "platform/flexgrid/grid.h"
#include "platform/gdi/gdi.h"

namespace numaro {
namespace {

constexpr const wchar_t* kMaterialClass = L"NumaroMaterialDialog";
constexpr int kMaterialGridId = 1000;
constexpr int kMaterialFirstFilter = 1020;
constexpr int kMaterialOkId = 1;
constexpr int kMaterialToolbarId = 0xE800;
constexpr int kMaterialHelpCommand = 1015;
constexpr const char* kMaterialHelpTopic = "hlp_calculator_from_EDB";

struct MaterialState {
  HWND owner = nullptr;
  long row = 0, col = 0;
  MaterialChosen on_chosen = nullptr;
  gridkit::IGridControl* grid = nullptr;
  std::unique_ptr<CDlgMaterial> dlg;
};

// Typed temperatures recompute their row.
class MaterialSink final : public gridkit::IGridEventSink {
 public:
  explicit MaterialSink(MaterialState& state) : state_(state) {}
  virtual ~MaterialSink() = default;
  void OnGridEvent(DISPID id, VARIANT* args, UINT count) override {
    if (id == gridkit::event::kAfterEdit && count >= 1 && args[0].vt == VT_I4) state_.dlg->OnGridAfterEdit(args[0].lVal);
  }

 private:
  MaterialState& state_;
};

int g_material_windows_open = 0;

LRESULT CALLBACK MaterialProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* state = reinterpret_cast<MaterialState*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (msg == WM_COMMAND && state != nullptr) {
    const int id = LOWORD(wp);
    if (id == kMaterialHelpCommand) {
      ShowHelpTopic(kMaterialHelpTopic);
      return 0;
    }
    if (id >= kMaterialFirstFilter && id < kMaterialFirstFilter + 8) {
      bool kinds[5], sources[3];
      for (int i = 0; i < 8; ++i) {
        const bool on = SendMessageW(GetDlgItem(h, kMaterialFirstFilter + i), BM_GETCHECK, 0, 0) == 1;
        (i < 5 ? kinds[i] : sources[i - 5]) = on;
      }
      state->dlg->OnFilterClicked(kinds, sources);
      return 0;
    }
    if (id == kMaterialOkId) {
      long current = 0;
      state->grid->get_Row(&current);
      state->dlg->OnOK(current);
      if (state->dlg->m_dResult && state->on_chosen != nullptr)
        state->on_chosen(state->owner, state->row, state->col, *state->dlg->m_dResult);
      DestroyWindow(h);
      return 0;
    }
    if (id == 2) {
      DestroyWindow(h);
      return 0;
    }
  }
  if (msg == WM_HELP && state != nullptr) {
    ShowHelpTopic(kMaterialHelpTopic);
    return TRUE;
  }
  if (msg == WM_NCDESTROY && state != nullptr) {
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    state->grid->SetDirectSink(nullptr);
    state->dlg.reset();
    state->grid->Release();
    delete static_cast<MaterialSink*>(GetPropW(h, L"NumaroMaterialSink"));
    RemovePropW(h, L"NumaroMaterialSink");
    delete state;
    --g_material_windows_open;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

bool MaterialWindowOpen() { return g_material_windows_open > 0; }

HWND CreateMaterialWindow(HWND owner, const MaterialDatabase& database, std::int32_t property,
                          const std::string& label, long row, long col, MaterialChosen on_chosen) {
  InitCommonControls();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &MaterialProc;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kMaterialClass;
  RegisterClassExW(&wc);
  HWND h = CreateWindowExW(0, kMaterialClass, L"Material", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 90, 70, 720,
                           420, owner, nullptr, nullptr, nullptr);
  if (h == nullptr) return nullptr;
  // The toolbar on top, with the help button; without it the dialog does not open.
  HWND toolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST, 0, 0, 0,
                                 0, h, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMaterialToolbarId)), nullptr, nullptr);
  if (toolbar == nullptr) {
    MessageBoxW(owner, L"Failed to create toolbar\n", L"Numaro", MB_OK);
    DestroyWindow(h);
    return nullptr;
  }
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
  const int top = static_cast<int>(bar.bottom - bar.top) + 4;
  auto* state = new MaterialState{owner, row, col, on_chosen, nullptr, nullptr};
  if (FAILED(gridkit::CreateGridWindow(h, kMaterialGridId, RECT{10, top, 700, std::max(top + 60, 270)}, &state->grid))) {
    delete state;
    DestroyWindow(h);
    return nullptr;
  }
  SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  ++g_material_windows_open;
  state->dlg = std::make_unique<CDlgMaterial>(&database, property, label, state->grid);
  auto* sink = new MaterialSink(*state);
  SetPropW(h, L"NumaroMaterialSink", sink);
  state->grid->SetDirectSink(sink);
  const wchar_t* names[8] = {L"Gases", L"Liquids", L"Solids", L"Non-Newtonian", L"Surfaces",
                             L"Product", L"User", L"External"};
  for (int i = 0; i < 8; ++i) {
    // Kinds on one line, sources on the next.
    const int x = i < 5 ? 10 + 130 * i : 10 + 130 * (i - 5), y = i < 5 ? 280 : 308;
    HWND box = CreateWindowExW(0, L"Button", names[i], WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, x, y, 126, 24,
                               h, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMaterialFirstFilter + i)), nullptr,
                               nullptr);
    SendMessageW(box, BM_SETCHECK, 1, 0);
  }
  CreateWindowExW(0, L"Button", L"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 520, 350, 84, 26, h,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMaterialOkId)), nullptr, nullptr);
  CreateWindowExW(0, L"Button", L"Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 616, 350, 84, 26, h,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(2)), nullptr, nullptr);
  state->dlg->OnInitDialog();
  _variant_t first(0L);
  platform::com::InvokeByName(state->grid, L"LeftCol", DISPATCH_PROPERTYPUT, &first, 1, nullptr);
  return h;
}

CDlgMaterial* MaterialDialogOf(HWND window) {
  auto* state = reinterpret_cast<MaterialState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return state != nullptr ? state->dlg.get() : nullptr;
}

}  // namespace numaro
