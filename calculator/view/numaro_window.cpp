#include "calculator/view/numaro_window.h"

#include <memory>

#include "calculator/catalogue.h"
#include "platform/flexgrid/grid.h"
#include "platform/gdi/gdi.h"

namespace numaro {
namespace {

constexpr const wchar_t* kFrameClass = L"NumaroFrame";
constexpr int kGridId = 1000;

long ArgLong(const VARIANT& v) {
  switch (v.vt) {
    case VT_I4: return v.lVal;
    case VT_I2: return v.iVal;
    case VT_I4 | VT_BYREF: return v.plVal ? *v.plVal : 0;
    case VT_I2 | VT_BYREF: return v.piVal ? *v.piVal : 0;
    default: return 0;
  }
}

// Routes the grid's events to the view. Arguments come in the caller's order.
class ViewSink : public gridkit::IGridEventSink {
 public:
  ViewSink(CNumaroView& view, gridkit::IGridControl* grid) : view_(view), grid_(grid) {}
  void OnGridEvent(DISPID id, VARIANT* args, UINT count) override {
    switch (id) {
      case gridkit::event::kBeforeEdit: view_.OnGridBeforeEdit(); break;
      case gridkit::event::kAfterEdit:
        if (count >= 2) view_.OnGridAfterEdit(ArgLong(args[0]), ArgLong(args[1]));
        break;
      case gridkit::event::kClick: view_.OnGridClick(view_.Row(), view_.Col()); break;
      case gridkit::event::kKeyDown:
        if (count >= 1 && ArgLong(args[0]) == 46) {  // Delete: the free cell goes
          view_.RemoveCell(view_.Row(), view_.Col());
          view_.PutCellText(view_.Row(), view_.Col(), {});
        }
        break;
      default: break;
    }
    (void)grid_;
  }

 private:
  CNumaroView& view_;
  gridkit::IGridControl* grid_;
};

struct WindowState {
  gridkit::IGridControl* grid = nullptr;
  std::unique_ptr<CNumaroView> view;
  std::unique_ptr<ViewSink> sink;
};

LRESULT CALLBACK FrameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* state = reinterpret_cast<WindowState*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (msg == WM_SIZE && state != nullptr && state->grid != nullptr) {
    HWND grid = GetDlgItem(h, kGridId);
    if (grid != nullptr) MoveWindow(grid, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
  }
  if (msg == WM_NCDESTROY && state != nullptr) {
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    if (state->grid != nullptr) state->grid->SetDirectSink(nullptr);
    state->view.reset();
    state->sink.reset();
    if (state->grid != nullptr) state->grid->Release();
    delete state;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

CalculatorWindow CreateCalculatorWindow(Document& doc, CUnitMain& units, int width, int height) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &FrameProc;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kFrameClass;
  RegisterClassExW(&wc);
  CalculatorWindow out;
  out.frame = CreateWindowExW(0, kFrameClass, L"Numaro", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, width, height,
                              nullptr, nullptr, nullptr, nullptr);
  if (out.frame == nullptr) return out;
  RECT client{};
  GetClientRect(out.frame, &client);
  auto* state = new WindowState;
  SetWindowLongPtrW(out.frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  if (FAILED(gridkit::CreateGridWindow(out.frame, kGridId, RECT{0, 0, client.right, client.bottom}, &state->grid))) {
    DestroyWindow(out.frame);
    return {};
  }
  out.grid_window = GetDlgItem(out.frame, kGridId);
  state->view = std::make_unique<CNumaroView>(doc, units, state->grid);
  state->sink = std::make_unique<ViewSink>(*state->view, state->grid);
  state->grid->SetDirectSink(state->sink.get());
  state->view->SetAsk([frame = out.frame](const std::string& text, bool ok_cancel) {
    const std::wstring wide(text.begin(), text.end());
    return MessageBoxW(frame, wide.c_str(), L"Numaro", ok_cancel ? MB_OKCANCEL : MB_OK) == IDOK;
  });
  state->view->OnInitialUpdate();
  out.view = state->view.get();
  return out;
}

void FillSampleSheet(CNumaroView& view) {
  view.SetCurrent(2, 1);
  view.InsertFormula(*FindKindByClass("CFormulaRe"));
  view.Type(3, 3, "1,2");
  view.Type(3, 4, "15");
  view.Type(3, 5, "0,05");
  view.Type(3, 6, "1,8e-5");
  view.InsertFormula(*FindKindByClass("CFormulaMa"));
  view.StartLink(4, 3);
  view.OnGridClick(2, 4);  // the Mach formula's velocity follows the first one's
  view.Type(5, 4, "340");
  view.InsertFormula(*FindKindByClass("CFormula_Stagnation_Temperature"));
  view.Type(7, 3, "15");
  view.Type(7, 5, "1005");
  view.StartLink(6, 4);
  view.OnGridClick(2, 4);
  view.SetCurrent(8, 1);
  view.Type(9, 1, "Free text and a note");
  view.SetCurrent(2, 1);
}

}  // namespace numaro
