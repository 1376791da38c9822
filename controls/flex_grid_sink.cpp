// The grid wrapper's reactions to the grid's events (callbacks with their out-values, the
// column-0 selection switch, the column layout on resize, the editor's keyboard registration)
// and its clipboard copy, context menu and cell tips.
#include <algorithm>
#include <string>
#include <vector>

#include "controls/internal/dpi.h"
#include "common/services/help_strings.h"
#include "controls/internal/flex_grid_impl.h"
#include "platform/base/product_log.h"
#include "platform/gdi/gdi.h"
#include "platform/winapi/modal.h"
#include "platform/winapi/winapi.h"

namespace m = gridkit::member;

namespace widgora {
namespace {


/// Runs a callback with a local bool (false), then writes -1 or 0 back into the grid's value.
template <class F, class... A>
void WithOutFlag(const F& f, short* out, A... args) {
  if (!f) return;
  bool local = false;
  f(args..., local);
  if (out) *out = local ? -1 : 0;
}

// The items' texts are the product's strings of the same ids.
std::wstring MenuText(UINT id) { return services::LoadUIString(id); }

}  // namespace

using Ev = CFlexGrid::CFlexGridEvent;

void Ev::MouseDown(short button, short shift, float x, float y) {
  if (button == 2) {
    POINT p{};
    GetCursorPos(&p);
    owner_->ShowContextMenu(p);
  } else if (button == 1 && owner_->on_mouse_down_) {
    owner_->on_mouse_down_(button, shift, x, y);
  }
}

void Ev::KeyDown(short* keyCode, short shift) {
  CFlexGrid* g = owner_;
  if (!g->grid_) return;
  short local = keyCode ? *keyCode : 0;
  bool handled = false;
  if (g->on_key_down_) {
    g->on_key_down_(local, shift, handled);
    if (keyCode) *keyCode = local;
  }
  if (handled) return;
  if (local == 0x5D && g->context_menu_key_) {
    g->ContextMenuFromKey();
  } else if (local == 0x43 && shift == 2) {
    g->CopySelection();
  }
}

void Ev::SelChange() {
  CFlexGrid* g = owner_;
  if (g->suppress_sel_change_) return;
  if (g->selection_style_ == 0 && g->grid_) {
    long r1, c1, r2, c2;
    g->Selection(&r1, &c1, &r2, &c2);
    if (c1 != 0 || c2 != 0) {
      if (g->GetLong(m::kSelectionMode) != 0) g->Put(m::kSelectionMode, platform::com::VariantOfI4(0));
    } else if (g->GetLong(m::kSelectionMode) != 3) {
      g->Put(m::kSelectionMode, platform::com::VariantOfI4(3));
    }
  }
  if (g->on_sel_change_) g->on_sel_change_();
}

void Ev::Resize() {
  owner_->SetColumnsLayout(owner_->columns_layout_);
  if (owner_->on_resize_) owner_->on_resize_();
}

void Ev::ChangeEdit() {
  if (owner_->on_change_edit_) owner_->on_change_edit_();
}

void Ev::AfterEdit(int row, int col) {
  owner_->editor_registration_.reset();
  if (owner_->on_after_edit_) owner_->on_after_edit_(row, col);
}

void Ev::BeforeEdit(int row, int col, short* cancel) {
  if (cancel) WithOutFlag(owner_->on_before_edit_, cancel, row, col);
}
void Ev::StartEdit(int row, int col, short* cancel) {
  if (cancel) WithOutFlag(owner_->on_start_edit_, cancel, row, col);
}
void Ev::ValidateEdit(int row, int col, short* cancel) {
  if (cancel) WithOutFlag(owner_->on_validate_edit_, cancel, row, col);
}
void Ev::ComboCloseUp(int row, int col, short* finishEdit) {
  if (finishEdit) WithOutFlag(owner_->on_combo_close_up_, finishEdit, row, col);
}

void Ev::DrawCell(HDC hdc, int row, int col, int left, int top, int right, int bottom, short* done) {
  if (!owner_->on_draw_cell_) return;
  if (done) *done = 0;
  const RECT cell{left, top, right, bottom};
  const bool r = owner_->on_draw_cell_(hdc, row, col, cell);
  if (done) *done = r ? -1 : 0;
}

void Ev::ComboDrawItem(int col, int row, int itemID, int itemAction, int itemState, HDC hdc, int left,
                       int right, int top, int bottom, short* done) {
  if (!owner_->on_combo_draw_item_) return;
  if (done) *done = 0;
  const RECT item{left, top, right, bottom};
  const bool r = owner_->on_combo_draw_item_(hdc, row, col, item, itemID, itemAction, itemState);
  if (done) *done = r ? -1 : 0;
}

void Ev::BeforeSelChange(int a, int b, int c, int d, short* cancel) {
  WithOutFlag(owner_->on_before_sel_change_, cancel, a, b, c, d);
}
void Ev::BeforeRowColChange(int a, int b, int c, int d, short* cancel) {
  WithOutFlag(owner_->on_before_row_col_change_, cancel, a, b, c, d);
}
void Ev::BeforeMouseDown(short button, short shift, float x, float y, short* cancel) {
  WithOutFlag(owner_->on_before_mouse_down_, cancel, button, shift, x, y);
}

void Ev::DblClick() {
  if (owner_->on_dbl_click_) owner_->on_dbl_click_();
}
void Ev::AfterCollapse(int row, short state) {
  if (owner_->on_after_collapse_) owner_->on_after_collapse_(row, state);
}
void Ev::MouseMove(short button, short shift, float x, float y) {
  if (!owner_->grid_) return;
  if (owner_->on_mouse_move_) owner_->on_mouse_move_(button, shift, x, y);
  owner_->CellTips(x, y);
}
void Ev::KillFocus() {
  if (owner_->on_kill_focus_) owner_->on_kill_focus_();
}
void Ev::SetFocus() {
  if (owner_->on_set_focus_) owner_->on_set_focus_();
}
void Ev::SetupEditWindow(int, int, HWND, short) {
  CFlexGrid* g = owner_;
  if (!g->grid_) return;
  HWND editor = nullptr;
  g->grid_->get_EditWindow(&editor);
  g->editor_registration_.reset();
  g->editor_registration_ = RegisterKeyboardInputWindow(editor);
}
void Ev::AfterSelChange(int a, int b, int c, int d) {
  if (owner_->on_after_sel_change_) owner_->on_after_sel_change_(a, b, c, d);
}
void Ev::KeyPressEdit(int row, int col, short* keyAscii) {
  if (!owner_->on_key_press_edit_) return;
  short local = keyAscii ? *keyAscii : 0;
  owner_->on_key_press_edit_(row, col, local);
  if (keyAscii) *keyAscii = local;
}
void Ev::KeyUp(short* keyCode, short shift) {
  if (!owner_->on_key_up_) return;
  short local = keyCode ? *keyCode : 0;
  bool handled = false;
  owner_->on_key_up_(local, shift, handled);
  if (keyCode) *keyCode = local;
}
void Ev::CellButtonClick(int row, int col) {
  if (owner_->on_cell_button_click_) owner_->on_cell_button_click_(row, col);
}

// ---- copy ----------------------------------------------------------------------------------------

void CFlexGrid::CopySelectionExcept(const std::set<int>& excludedRows, const std::set<int>& excludedCols) {
  if (!grid_) return;
  std::set<int> rows, cols;
  const long mode = GetLong(m::kSelectionMode);
  const int ncols = static_cast<int>(Cols());
  switch (mode) {
    case 0: {
      long r1, c1, r2, c2;
      Selection(&r1, &c1, &r2, &c2);
      if (r1 == -1 || c1 == -1 || r2 == -1 || c2 == -1) return;
      for (long r = std::min(r1, r2); r <= std::max(r1, r2); ++r) rows.insert(static_cast<int>(r));
      for (long c = std::min(c1, c2); c <= std::max(c1, c2); ++c) cols.insert(static_cast<int>(c));
      break;
    }
    case 1: {
      const long r = GetLong(m::kRow, {}, -1);
      if (r == -1) return;
      rows.insert(static_cast<int>(r));
      for (long c = GetFixedCols(); c < ncols; ++c) cols.insert(static_cast<int>(c));
      break;
    }
    case 3: {
      const long n = GetLong(m::kSelectedRows);
      if (n <= 0) return;
      for (long i = 0; i < n; ++i) rows.insert(static_cast<int>(GetLong(m::kSelectedRow, {platform::com::VariantOfI4(i)}, -1)));
      for (long c = GetFixedCols(); c < ncols; ++c) cols.insert(static_cast<int>(c));
      break;
    }
    case 2:
      Call(m::kCopy, DISPATCH_METHOD, {}, nullptr);
      return;
    default:
      return;
  }
  CopyCells(rows, cols, excludedRows, excludedCols);
}

void CFlexGrid::CopyCells(const std::set<int>& rows, const std::set<int>& cols,
                          const std::set<int>& excludedRows, const std::set<int>& excludedCols) {
  const long nrows = Rows(), ncols = Cols();
  std::vector<int> use_cols;
  for (int c : cols)
    if (c >= 0 && c < ncols && !GetColHidden(c) && !excludedCols.count(c)) use_cols.push_back(c);
  std::wstring result;
  for (int r : rows) {
    if (r < 0 || r >= nrows || GetRowHidden(r) || excludedRows.count(r)) continue;
    std::wstring line;
    for (int c : use_cols) {
      if (!line.empty()) line += L'\t';
      const CZNQString text = GetText(r, c);
      if (!text.empty()) {
        line += std::wstring(text.c_str());
        continue;
      }
      // An empty cell copies its check box: 1 and 3 checked, 2 and 4 unchecked, else a space.
      const long check = CellLong(4, r, c, 0);
      line += (check == 1 || check == 3) ? L"true" : (check == 2 || check == 4) ? L"false" : L" ";
    }
    if (line.empty()) continue;
    if (!result.empty()) result += L"\r\n";
    result += line;
  }
  // A copy the clipboard did not take is no copy: the log says so.
  if (!result.empty() && !SetClipboardText(result))
    platform::WriteProductLog(platform::kLogProblem, L"CFlexGrid::CopyCells: the clipboard cannot be opened; nothing was copied");
}

void CFlexGrid::CopySelection() { CopySelectionExcept({}, {}); }

void CFlexGrid::CopyAll() {
  if (!grid_) return;
  std::set<int> rows, cols;
  for (int r = 0, n = static_cast<int>(Rows()); r < n; ++r) rows.insert(r);
  for (int c = 0, n = static_cast<int>(Cols()); c < n; ++c) cols.insert(c);
  CopyCells(rows, cols, {}, {});
}

// ---- context menu --------------------------------------------------------------------------------

void CFlexGrid::ShowContextMenu(POINT screen) {
  if (on_context_menu_) {
    on_context_menu_(screen);
    return;
  }
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  if (!AppendMenuW(menu, MF_STRING, kContextMenuCopy, MenuText(kContextMenuCopy).c_str()) ||
      !AppendMenuW(menu, MF_STRING, kContextMenuCopyAll, MenuText(kContextMenuCopyAll).c_str())) {
    DestroyMenu(menu);
    return;
  }
  if (menu_bitmaps_[0]) SetMenuItemBitmaps(menu, kContextMenuCopy, MF_BYCOMMAND, menu_bitmaps_[0], nullptr);
  if (menu_bitmaps_[1])
    SetMenuItemBitmaps(menu, kContextMenuCopyAll, MF_BYCOMMAND, menu_bitmaps_[1], nullptr);
  const UINT cmd = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, GridWindow(), nullptr));
  DestroyMenu(menu);
  if (cmd == kContextMenuCopy)
    CopySelection();
  else if (cmd == kContextMenuCopyAll)
    CopyAll();
}

void CFlexGrid::ContextMenuFromKey() {
  RECT wr{};
  GetWindowRect(GridWindow(), &wr);
  POINT p{wr.left, wr.top};
  if (Rows() >= 1 && Cols() >= 1) {
    long row = -1, col = -1;
    if (GetLong(m::kSelectionMode) == 0) {
      row = GetLong(m::kRow, {}, -1);
      col = GetLong(m::kCol, {}, -1);
    } else {
      if (GetLong(m::kSelectedRows) >= 1) row = GetLong(m::kSelectedRow, {platform::com::VariantOfI4(0)}, -1);
      col = GetLong(m::kLeftCol, {}, -1);
    }
    if (row != -1 && col != -1) {
      Call(m::kShowCell, DISPATCH_METHOD, {platform::com::VariantOfI4(row), platform::com::VariantOfI4(col)}, nullptr);
      RECT cell{};
      // The cell's left edge plus 10 pixels, and its vertical middle.
      if (GetCellRect(static_cast<int>(row), static_cast<int>(col), cell)) {
        p.x += cell.left + 10;
        p.y += cell.top + (cell.bottom - cell.top) / 2;
      }
    }
  }
  ShowContextMenu(p);
}

// ---- tips ----------------------------------------------------------------------------------------

void CFlexGrid::CellTips(float x, float y) {
  if (!cell_tips_ && !tip_zone_) return;
  const long row = GetLong(m::kMouseRow, {}, -1), col = GetLong(m::kMouseCol, {}, -1);
  if (row == -1 || col == -1) {
    HideTip();
    return;
  }
  if (tip_zone_) {
    if (tooltip_ && (x != last_mouse_x_ || y != last_mouse_y_)) {
      last_mouse_x_ = x;
      last_mouse_y_ = y;
      const long left = CellLong(9, row, col, 0);
      if (left + tip_zone_from_ < x && x < left + tip_zone_to_) {
        tooltip_->Hide();
        tooltip_->SetText(tip_text_.c_str());
        tooltip_->ShowAt();
      }
    }
    return;
  }
  if (row == last_tip_row_ && col == last_tip_col_) return;
  Call(m::kRefresh, DISPATCH_METHOD, {}, nullptr);
  last_tip_row_ = static_cast<int>(row);
  last_tip_col_ = static_cast<int>(col);
  HideTip();
  if (row <= 0) return;
  const CZNQString text = GetText(static_cast<int>(row), static_cast<int>(col));
  HWND h = GridWindow();
  SIZE extent{};
  if (HDC dc = GetDC(h)) {
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    ReleaseDC(h, dc);
  }
  const int width = FlexGrid::XPixelsToTwips(extent.cx);
  long col_width = 0;
  grid_->get_ColWidth(col, &col_width);
  if (col_width >= width) return;
  if (!tooltip_) return;
  tooltip_->SetText(text.empty() ? tip_text_.c_str() : text.c_str());
  tooltip_->ShowAt();
}

}  // namespace widgora
