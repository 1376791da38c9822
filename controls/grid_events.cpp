// The bridge from the grid control's direct sink (events by DISPID with their arguments) to the
// typed operations of IFlexGridDlgEvents.
#include <cstdint>
#include <map>
#include <memory>

#include "controls/flex_grid_events.h"
#include "platform/flexgrid/grid.h"

namespace widgora {
namespace {

long ArgLongOf(const VARIANT* a, UINT n, UINT i) {
  if (i >= n) return 0;
  const VARIANT& v = a[i];
  switch (v.vt) {
    case VT_I2:
      return v.iVal;
    case VT_I4:
      return v.lVal;
    case VT_I8:
    case VT_UI8:
      return static_cast<long>(v.llVal);
    case VT_R4:
      return static_cast<long>(v.fltVal);
    case VT_R8:
      return static_cast<long>(v.dblVal);
    case VT_BOOL:
      return v.boolVal ? -1 : 0;
    default:
      return 0;
  }
}
float ArgFloatOf(const VARIANT* a, UINT n, UINT i) {
  if (i >= n) return 0;
  if (a[i].vt == VT_R4) return a[i].fltVal;
  if (a[i].vt == VT_R8) return static_cast<float>(a[i].dblVal);
  return static_cast<float>(ArgLongOf(a, n, i));
}
std::intptr_t ArgHandleOf(const VARIANT* a, UINT n, UINT i) {
  if (i >= n) return 0;
  if (a[i].vt == VT_I8 || a[i].vt == VT_UI8) return static_cast<std::intptr_t>(a[i].llVal);
  return ArgLongOf(a, n, i);
}
short* ArgRefOf(const VARIANT* a, UINT n, UINT i) {
  if (i >= n) return nullptr;
  return a[i].vt == (VT_I2 | VT_BYREF) ? a[i].piVal : nullptr;
}

class GridEventBridge final : public gridkit::IGridEventSink {
 public:
  explicit GridEventBridge(IFlexGridDlgEvents* target) : target_(target) {}
  void OnGridEvent(DISPID id, VARIANT* a, UINT n) override {
    namespace ev = gridkit::event;
    IFlexGridDlgEvents* t = target_;
    auto L = [&](UINT i) { return static_cast<int>(ArgLongOf(a, n, i)); };
    auto S = [&](UINT i) { return static_cast<short>(ArgLongOf(a, n, i)); };
    auto F = [&](UINT i) { return ArgFloatOf(a, n, i); };
    auto R = [&](UINT i) { return ArgRefOf(a, n, i); };
    switch (id) {
      case ev::kMouseDown:
        t->MouseDown(S(0), S(1), F(2), F(3));
        break;
      case ev::kKeyDown:
        t->KeyDown(R(0), S(1));
        break;
      case ev::kSelChange:
        t->SelChange();
        break;
      case ev::kResize:
        t->Resize();
        break;
      case ev::kRowColChange:
        t->RowColChange();
        break;
      case ev::kChangeEdit:
        t->ChangeEdit();
        break;
      case ev::kAfterEdit:
        t->AfterEdit(L(0), L(1));
        break;
      case ev::kBeforeEdit:
        t->BeforeEdit(L(0), L(1), R(2));
        break;
      case ev::kDrawCell:
        t->DrawCell(reinterpret_cast<HDC>(ArgHandleOf(a, n, 0)), L(1), L(2), L(3), L(4), L(5), L(6), R(7));
        break;
      case ev::kComboDrawItem:
        // The grid passes (row, col, item, dc, left, top, right, bottom[, &done]).
        t->ComboDrawItem(L(1), L(0), L(2), 0, 0, reinterpret_cast<HDC>(ArgHandleOf(a, n, 3)), L(4), L(6),
                         L(5), L(7), R(8));
        break;
      case ev::kBeforeSelChange:
        t->BeforeSelChange(L(0), L(1), L(2), L(3), R(4));
        break;
      case ev::kBeforeRowColChange:
        t->BeforeRowColChange(L(0), L(1), L(2), L(3), R(4));
        break;
      case ev::kStartEdit:
        t->StartEdit(L(0), L(1), R(2));
        break;
      case ev::kDblClick:
        t->DblClick();
        break;
      case ev::kAfterCollapse:
        t->AfterCollapse(L(0), S(1));
        break;
      case ev::kMouseMove:
        t->MouseMove(S(0), S(1), F(2), F(3));
        break;
      case ev::kKillFocus:
        t->KillFocus();
        break;
      case ev::kSetFocus:
        t->SetFocus();
        break;
      case ev::kSetupEditWindow:
        t->SetupEditWindow(L(0), L(1), reinterpret_cast<HWND>(ArgHandleOf(a, n, 2)), 0);
        break;
      case ev::kAfterSelChange:
        t->AfterSelChange(L(0), L(1), L(2), L(3));
        break;
      case ev::kBeforeMouseDown:
        t->BeforeMouseDown(S(0), S(1), F(2), F(3), R(4));
        break;
      case ev::kComboCloseUp:
        t->ComboCloseUp(L(0), L(1), R(2));
        break;
      case ev::kKeyPressEdit:
        t->KeyPressEdit(L(0), L(1), R(2));
        break;
      case ev::kKeyUp:
        t->KeyUp(R(0), S(1));
        break;
      case ev::kValidateEdit:
        t->ValidateEdit(L(0), L(1), R(2));
        break;
      case ev::kCellButtonClick:
        t->CellButtonClick(L(0), L(1));
        break;
      default:
        break;
    }
  }

 private:
  IFlexGridDlgEvents* target_;
};

std::map<gridkit::IGridControl*, std::unique_ptr<GridEventBridge>>& Bridges() {
  // Never destroyed: a grid wrapper held by a static of its caller may go during exit, after
  // this library's own statics.
  static auto* bridges = new std::map<gridkit::IGridControl*, std::unique_ptr<GridEventBridge>>();
  return *bridges;
}

}  // namespace

void AttachGridEvents(gridkit::IGridControl* grid, IFlexGridDlgEvents* events) {
  if (!grid) return;
  auto& bridges = Bridges();
  if (!events) {
    grid->SetDirectSink(nullptr);
    bridges.erase(grid);
    return;
  }
  auto bridge = std::make_unique<GridEventBridge>(events);
  grid->SetDirectSink(bridge.get());
  bridges[grid] = std::move(bridge);
}

}  // namespace widgora
