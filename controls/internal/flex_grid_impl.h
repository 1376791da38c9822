// CFlexGrid, the implementation of FlexGrid::IFlexGrid, and its event sink. Internal to Widgora.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <utility>

#include <boost/make_shared.hpp>

#include "controls/flex_grid.h"
#include "controls/flex_grid_events.h"
#include "controls/window_helpers.h"
#include "platform/com/dispatch.h"
#include "platform/flexgrid/grid.h"

struct IPictureDisp;

namespace widgora {

class CFlexGrid;

/// Context-menu command ids of the grid's own menu.
inline constexpr UINT kContextMenuCopy = 5062;
inline constexpr UINT kContextMenuCopyAll = 5064;

class CFlexGrid final : public FlexGrid::IFlexGrid {
 public:
  /// The sink the grid calls after its COM clients; it turns events into the wrapper's reactions.
  class CFlexGridEvent final : public IFlexGridDlgEvents {
   public:
    explicit CFlexGridEvent(CFlexGrid* owner) : owner_(owner) {}
    void MouseDown(short button, short shift, float x, float y) override;
    void KeyDown(short* keyCode, short shift) override;
    void SelChange() override;
    void Resize() override;
    void RowColChange() override {}
    void ChangeEdit() override;
    void AfterEdit(int row, int col) override;
    void BeforeEdit(int row, int col, short* cancel) override;
    void DrawCell(HDC hdc, int row, int col, int left, int top, int right, int bottom, short* done) override;
    void ComboDrawItem(int col, int row, int itemID, int itemAction, int itemState, HDC hdc, int left,
                       int right, int top, int bottom, short* done) override;
    void BeforeSelChange(int oldRowSel, int oldColSel, int newRowSel, int newColSel, short* cancel) override;
    void BeforeRowColChange(int oldRow, int oldCol, int newRow, int newCol, short* cancel) override;
    void StartEdit(int row, int col, short* cancel) override;
    void DblClick() override;
    void AfterCollapse(int row, short state) override;
    void MouseMove(short button, short shift, float x, float y) override;
    void KillFocus() override;
    void SetFocus() override;
    void SetupEditWindow(int row, int col, HWND editWindow, short isCombo) override;
    void AfterSelChange(int oldRowSel, int oldColSel, int newRowSel, int newColSel) override;
    void BeforeMouseDown(short button, short shift, float x, float y, short* cancel) override;
    void ComboCloseUp(int row, int col, short* finishEdit) override;
    void KeyPressEdit(int row, int col, short* keyAscii) override;
    void KeyUp(short* keyCode, short shift) override;
    void ValidateEdit(int row, int col, short* cancel) override;
    void CellButtonClick(int row, int col) override;

   private:
    CFlexGrid* owner_;
  };

  CFlexGrid();
  ~CFlexGrid() override;
  CFlexGrid(const CFlexGrid&) = delete;
  CFlexGrid& operator=(const CFlexGrid&) = delete;

  /// Makes the given control the working grid (FromControl); false when it is not a grid.
  bool AttachControl(IUnknown* control);

  int GetRows() override;
  int GetFixedRows() override;
  int GetFixedCols() override;
  int GetCols() override;
  int GetOutlineCol() override;
  int GetSelectionStyle() override;
  int GetHighLight() override;
  int GetOutlineBar() override;
  bool GetAllowSelection() override;
  bool HasOutlineBar() override;
  bool GetExtendLastCol() override;
  int GetEditable() override;
  void Setup(int rows, int cols, int selectionStyle, int highLight, bool allowSelection,
             bool outline) override;
  void SetFixedRows(int n) override;
  void SetFixedCols(int n) override;
  void SetFrozenCols(int n) override;
  void SetOutlineCol(int col) override;
  void SetEditable(int mode) override;
  void SetOutlineBar(int mode) override;
  void SetExtendLastCol(bool on) override;
  void SetRows(int n) override;
  void SetCols(int n) override;
  void SetTextMatrix(int row, int col, const wchar_t* text) override;
  int AddItem(const wchar_t* text) override;
  void SetIsSubtotal(int row, bool on) override;
  int GetRowOutlineLevel(int row) override;
  void SetRowOutlineLevel(int row, int level) override;
  void SetCellPicture(int row, int col, boost::any image) override;
  void ClearCellPicture(int row, int col) override;
  CZNQString GetText(int row, int col) override;
  void SetCellTextState(int row, int col, int state) override;
  int GetCellTextState(int row, int col) override;
  void SetBeforeEditHandler(const FlexGrid::EditCancelHandler& f) override;
  void SetStartEditHandler(const FlexGrid::EditCancelHandler& f) override;
  void SetValidateEditHandler(const FlexGrid::EditCancelHandler& f) override;
  void SetAfterEditHandler(const FlexGrid::AfterEditHandler& f) override;
  void SetCellButtonClickHandler(const FlexGrid::CellButtonClickHandler& f) override;
  void SetAfterSelChangeHandler(const FlexGrid::AfterSelChangeHandler& f) override;
  void SetContextMenuHandler(const FlexGrid::ContextMenuHandler& f) override;
  void SetAfterCollapseHandler(const FlexGrid::AfterCollapseHandler& f) override;
  void SetComboCloseUpHandler(const FlexGrid::ComboCloseUpHandler& f) override;
  void SetKeyPressEditHandler(const FlexGrid::KeyPressEditHandler& f) override;
  void SetResizeHandler(const FlexGrid::NotifyHandler& f) override;
  CZNQString GetEditText() override;
  void SetEditText(const wchar_t* text) override;
  bool GetColHidden(int col) override;
  void SetColHidden(int col, bool hidden) override;
  void SetColWidth(int col, int twips) override;
  int GetClientWidth() override;
  void GetSelection(int& row1, int& col1, int& row2, int& col2) override;
  void ResetRowSel() override;
  COLORREF GetBackColorFixed() override;
  void SetCellBackColor(int row, int col, COLORREF colour) override;
  int GetIsCollapsed(int row) override;
  void SetIsCollapsed(int row, int state) override;
  CZNQString GetColComboList(int col) override;
  void SetColComboList(int col, const wchar_t* list) override;
  CZNQString GetComboList() override;
  void SetComboList(int row, int col, const wchar_t* list) override;
  void SetCellChecked(int row, int col, bool checked) override;
  void SetCellCheckState(int row, int col, int state) override;
  short GetCellCheckState(int row, int col) override;
  bool GetRowHidden(int row) override;
  void SetRowHidden(int row, bool hidden) override;
  void SetMergeCells(int mode) override;
  void SetMergeRow(int row, bool merge) override;
  void SetColDataType(int col, int type) override;
  void SetCellProperty(int setting, int row1, int col1, int row2, int col2, int value) override;
  void AutoSize(bool colWidths, bool rowHeights) override;
  void SetBackColors(COLORREF top, COLORREF bottom) override;
  void SetForeColor(COLORREF colour) override;
  bool AddItemAt(const wchar_t* text, int row) override;
  bool RemoveItem(int row) override;
  void SetColAlignment(int col, int alignment) override;
  int GetComboIndex() override;
  CZNQString GetComboItem(int index) override;
  bool FinishEditing(bool cancel) override;
  void EnableCellTips(bool on) override;
  void SetTipText(const CZNQString& text) override;
  bool Create(HWND parent, const HBITMAP* menuBitmaps) override;
  void UpdateWallPaper() override;
  void SetSubtotalRow(const int& row, const bool& isSubtotal, const short& level) override;
  bool HasSelection() override;
  int GetSelectedRows(znq_shared_array<int>& rows, bool minusOne) override;
  void SelectRow(int row) override;
  void SelectRows(const znq_shared_array<int>& rows, bool plusOne) override;
  void SetColumnsLayout(int mode) override;
  void EnableMergeCells() override;
  void DisableMergeCells() override;
  void CopySelectionExcept(const std::set<int>& rows, const std::set<int>& cols) override;
  void CopySelection() override;
  void CopyAll() override;
  void SetCellComboButton(int row, int col) override;
  bool GetCellRect(int row, int col, RECT& pixels) override;
  void ShowTip(const wchar_t* text) override;
  void HideTip() override;
  void SetSelChangeHandler(const FlexGrid::SelChangeHandler& f) override;
  void SetChangeEditHandler(const FlexGrid::ChangeEditHandler& f) override;
  void SetDrawCellHandler(const FlexGrid::DrawCellHandler& f) override;
  void SetComboDrawItemHandler(const FlexGrid::ComboDrawItemHandler& f) override;
  void SetBeforeSelChangeHandler(const FlexGrid::BeforeSelChangeHandler& f) override;
  void SetBeforeRowColChangeHandler(const FlexGrid::BeforeRowColChangeHandler& f) override;
  void SetDblClickHandler(const FlexGrid::NotifyHandler& f) override;
  void SetSetFocusHandler(const FlexGrid::NotifyHandler& f) override;
  void SetKillFocusHandler(const FlexGrid::NotifyHandler& f) override;
  void SetTipZone(bool enable, int from, int to) override;
  void SetMouseDownHandler(const FlexGrid::MouseHandler& f) override;
  void SetKeyDownHandler(const FlexGrid::KeyHandler& f) override;
  void SetMouseMoveHandler(const FlexGrid::MouseHandler& f) override;
  void SetBeforeMouseDownHandler(const FlexGrid::BeforeMouseDownHandler& f) override;
  void SetKeyUpHandler(const FlexGrid::KeyHandler& f) override;
  void SetSelectionStyle(int style) override;
  gridkit::IGridControl* GetGrid() override;
  void EnableContextMenuKey(bool on) override;
  HWND GetHwnd() override;
  void Show(int showCommand) override;
  RECT GetClientRect() override;
  void Move(int x, int y, int width, int height) override;

  // Reactions shared with the sink.
  void ShowContextMenu(POINT screen);
  void ContextMenuFromKey();
  void CellTips(float x, float y);
  /// The copy text of the cells (ascending, hidden and excluded ones left out) to the clipboard.
  void CopyCells(const std::set<int>& rows, const std::set<int>& cols, const std::set<int>& excludedRows,
                 const std::set<int>& excludedCols);

 private:
  friend class CFlexGridEvent;
  HRESULT Call(DISPID id, WORD flags, std::initializer_list<VARIANT> args, VARIANT* out) const;
  long GetLong(DISPID id, std::initializer_list<VARIANT> index = {}, long def = 0) const;
  void Put(DISPID id, const VARIANT& value) const;
  void PutAt(DISPID id, long index, const VARIANT& value) const;
  CZNQString GetTextOf(DISPID id, std::initializer_list<VARIANT> index = {}) const;
  HRESULT GetCell(long setting, long row, long col, VARIANT* out) const;
  void PutCell(long setting, long row, long col, const VARIANT& v) const;
  long CellLong(long setting, long row, long col, long def) const;
  long Rows() const;
  long Cols() const;
  void Selection(long* r1, long* c1, long* r2, long* c2) const;
  HWND GridWindow() const;
  HRESULT MakeGridWindow(HWND parent);
  void KeepPicture(int row, int col, IPictureDisp* pic);
  void ClearCallbacks();

  // 1-3: the control, its ownership, the working grid (and the reference FromControl holds).
  gridkit::IGridControl* control_ = nullptr;
  std::shared_ptr<gridkit::IGridControl> control_owner_;
  gridkit::IGridControl* grid_ = nullptr;
  std::shared_ptr<gridkit::IGridControl> reference_;
  // 4-5: keyboard registrations of the grid window and the open editor.
  boost::shared_ptr<KeyboardInputRegistration> grid_registration_;
  boost::shared_ptr<KeyboardInputRegistration> editor_registration_;
  int columns_layout_ = 0;
  int selection_style_ = -1;
  unsigned char context_menu_key_ = 0;
  unsigned char suppress_sel_change_ = 0;
  // 10: callbacks.
  FlexGrid::SelChangeHandler on_sel_change_;
  FlexGrid::ContextMenuHandler on_context_menu_;
  FlexGrid::ChangeEditHandler on_change_edit_;
  FlexGrid::NotifyHandler on_row_col_change_;
  FlexGrid::AfterEditHandler on_after_edit_;
  FlexGrid::DrawCellHandler on_draw_cell_;
  FlexGrid::ComboDrawItemHandler on_combo_draw_item_;
  FlexGrid::BeforeSelChangeHandler on_before_sel_change_;
  FlexGrid::BeforeRowColChangeHandler on_before_row_col_change_;
  FlexGrid::EditCancelHandler on_before_edit_;
  FlexGrid::EditCancelHandler on_start_edit_;
  FlexGrid::EditCancelHandler on_validate_edit_;
  FlexGrid::MouseHandler on_mouse_move_;
  FlexGrid::NotifyHandler on_dbl_click_;
  FlexGrid::NotifyHandler on_kill_focus_;
  FlexGrid::NotifyHandler on_set_focus_;
  FlexGrid::ComboCloseUpHandler on_combo_close_up_;
  FlexGrid::KeyPressEditHandler on_key_press_edit_;
  // 11-16: tips.
  std::unique_ptr<CQJToolTip> tooltip_;
  int last_tip_row_ = 0, last_tip_col_ = 0;
  float last_mouse_x_ = 0, last_mouse_y_ = 0;
  bool cell_tips_ = false;
  CZNQString tip_text_;
  bool tip_zone_ = false;
  int tip_zone_from_ = 0, tip_zone_to_ = 0;
  // 17: more callbacks.
  FlexGrid::AfterCollapseHandler on_after_collapse_;
  FlexGrid::MouseHandler on_mouse_down_;
  FlexGrid::KeyHandler on_key_down_;
  FlexGrid::KeyHandler on_key_up_;
  FlexGrid::AfterSelChangeHandler on_after_sel_change_;
  FlexGrid::BeforeMouseDownHandler on_before_mouse_down_;
  FlexGrid::CellButtonClickHandler on_cell_button_click_;
  FlexGrid::NotifyHandler on_resize_;
  // 18-21: menu bitmaps (not owned), font, background.
  HBITMAP menu_bitmaps_[2] = {nullptr, nullptr};
  HFONT font_ = nullptr;
  bool wall_colours_set_ = false;
  COLORREF wall_top_ = 0xFFFFFF, wall_bottom_ = 0xFFFFFF;
  std::shared_ptr<HBITMAP> wallpaper_;
  // Pictures the cells show, alive while shown: the picture owning a bitmap taken over, or the
  // reference of a shared one.
  std::map<std::pair<int, int>, std::shared_ptr<void>> pictures_;
  // 22: the sink.
  CFlexGridEvent sink_;
};

}  // namespace widgora
