// The grid wrapper every panel grid, the property grid and the setup program drive: one
// interface over one grid control, with callbacks for the grid's events, clipboard copy, a
// context menu and cell tips. Callers built separately call the operations by their position
// in the virtual table, so the order below is fixed: nothing is added, removed or moved.
//
// The CAD-to-1D panel's grids know some operations by other names; they are these:
//   GetSelectionMode        GetSelectionStyle (5): 1 for the list-box selection it tests for
//   Reset(rows, cols, list selection, highlight, allow selection, outline)
//                           Setup (12): list selection 1 gives the kit's selection mode 3, else
//                           free selection 0; the outline sets outline column 0 and bar style 5
//   GetTextMatrix           GetText (29): empty without a grid
//   SetSelChangeCallback    SetSelChangeHandler (96): an empty function disconnects
//   ClearSelection          ResetRowSel (50): the selection's end row (RowSel) back to 0
//   SetCellRange(property, row1, col1, row2, col2, value)
//                           SetCellProperty (67): property 2 is the alignment, 4 centred
// Every other operation those grids call (GetCols, SetFixedRows, SetFrozenCols, SetCols,
// SetTextMatrix, SetColWidth, GetSelection, SetCellBackColor) has the same name here.
#pragma once

#include <memory>
#include <set>

#include <boost/any.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "controls/export.h"
#include "platform/winapi/types.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"

struct IUnknown;
namespace gridkit {
struct IGridControl;
}

namespace FlexGrid {

/// One bitmap shown by many cells (of any grids) and kept by its maker: it is deleted when the
/// last of them lets it go. Given to SetCellPicture in the any instead of a bare HBITMAP, the
/// cell shares it instead of taking a bitmap of its own over, so a column of rows that show the
/// same icon holds one bitmap.
class WIDGORA_API SharedCellPicture {
 public:
  SharedCellPicture() = default;
  /// Takes `bitmap` over (null: an empty picture, which SetCellPicture ignores).
  explicit SharedCellPicture(HBITMAP bitmap);
  HBITMAP get() const { return static_cast<HBITMAP>(bitmap_.get()); }
  /// The reference that keeps the bitmap alive.
  const std::shared_ptr<void>& keeper() const { return bitmap_; }

 private:
  std::shared_ptr<void> bitmap_;
};

/// Callback types (the grid's out-values reach them as bool or short references).
using SelChangeHandler = boost::function<void()>;
using ContextMenuHandler = boost::function<void(POINT screen)>;
using ChangeEditHandler = boost::function<void()>;
using AfterEditHandler = boost::function<void(int row, int col)>;
using DrawCellHandler = boost::function<bool(HDC dc, int row, int col, const RECT& cell)>;
using ComboDrawItemHandler = boost::function<bool(HDC dc, int row, int col, const RECT& item, int itemID,
                                                  int itemAction, int itemState)>;
using BeforeSelChangeHandler =
    boost::function<void(int oldRowSel, int oldColSel, int newRowSel, int newColSel, bool& cancel)>;
using BeforeRowColChangeHandler =
    boost::function<void(int oldRow, int oldCol, int newRow, int newCol, bool& cancel)>;
using EditCancelHandler = boost::function<void(int row, int col, bool& cancel)>;
using MouseHandler = boost::function<void(short button, short shift, float x, float y)>;
using NotifyHandler = boost::function<void()>;
using ComboCloseUpHandler = boost::function<void(int row, int col, bool& finishEdit)>;
using KeyPressEditHandler = boost::function<void(int row, int col, short& keyAscii)>;
using AfterCollapseHandler = boost::function<void(int row, int state)>;
using KeyHandler = boost::function<void(short& keyCode, short shift, bool& handled)>;
using AfterSelChangeHandler =
    boost::function<void(int oldRowSel, int oldColSel, int newRowSel, int newColSel)>;
using BeforeMouseDownHandler =
    boost::function<void(short button, short shift, float x, float y, bool& cancel)>;
using CellButtonClickHandler = boost::function<void(int row, int col)>;

/// The wrapper. Without a grid control (before Create) operations do nothing and getters give
/// their defaults (0, false, empty; GetOutlineCol -1, AddItem -1, GetCellCheckState 6).
class IFlexGrid {
 public:
  virtual int GetRows() = 0;        // 0
  virtual int GetFixedRows() = 0;   // 1
  virtual int GetFixedCols() = 0;   // 2
  virtual int GetCols() = 0;        // 3
  virtual int GetOutlineCol() = 0;  // 4
  /// The grid's selection mode: list box 1, free 2, by row or by column 0.
  virtual int GetSelectionStyle() = 0;   // 5
  virtual int GetHighLight() = 0;        // 6
  virtual int GetOutlineBar() = 0;       // 7
  virtual bool GetAllowSelection() = 0;  // 8
  virtual bool HasOutlineBar() = 0;      // 9
  virtual bool GetExtendLastCol() = 0;   // 10
  virtual int GetEditable() = 0;         // 11
  /// Clears the grid and sets its shape; selectionStyle 1 selects whole rows, 0 cell ranges
  /// with the column-0 switch.
  virtual void Setup(int rows, int cols, int selectionStyle, int highLight, bool allowSelection,
                     bool outline) = 0;                                   // 12
  virtual void SetFixedRows(int n) = 0;                                   // 13
  virtual void SetFixedCols(int n) = 0;                                   // 14
  virtual void SetFrozenCols(int n) = 0;                                  // 15
  virtual void SetOutlineCol(int col) = 0;                                // 16
  virtual void SetEditable(int mode) = 0;                                 // 17
  virtual void SetOutlineBar(int mode) = 0;                               // 18
  virtual void SetExtendLastCol(bool on) = 0;                             // 19
  virtual void SetRows(int n) = 0;                                        // 20
  virtual void SetCols(int n) = 0;                                        // 21
  virtual void SetTextMatrix(int row, int col, const wchar_t* text) = 0;  // 22
  /// Appends a row (columns separated by tabs); its index, -1 without a grid.
  virtual int AddItem(const wchar_t* text) = 0;             // 23
  virtual void SetIsSubtotal(int row, bool on) = 0;         // 24
  virtual int GetRowOutlineLevel(int row) = 0;              // 25
  virtual void SetRowOutlineLevel(int row, int level) = 0;  // 26
  /// The any must hold an HBITMAP (the grid takes it over) or a SharedCellPicture (the cell
  /// shares it); anything else is ignored.
  virtual void SetCellPicture(int row, int col, boost::any image) = 0;  // 27
  virtual void ClearCellPicture(int row, int col) = 0;                  // 28
  virtual CZNQString GetText(int row, int col) = 0;                     // 29
  /// 1 window text, 2 grey, 3 red; the getter gives the state set, 0 for other colours.
  virtual void SetCellTextState(int row, int col, int state) = 0;               // 30
  virtual int GetCellTextState(int row, int col) = 0;                           // 31
  virtual void SetBeforeEditHandler(const EditCancelHandler& f) = 0;            // 32
  virtual void SetStartEditHandler(const EditCancelHandler& f) = 0;             // 33
  virtual void SetValidateEditHandler(const EditCancelHandler& f) = 0;          // 34
  virtual void SetAfterEditHandler(const AfterEditHandler& f) = 0;              // 35
  virtual void SetCellButtonClickHandler(const CellButtonClickHandler& f) = 0;  // 36
  virtual void SetAfterSelChangeHandler(const AfterSelChangeHandler& f) = 0;    // 37
  /// Takes over the context menu: the handler gets the menu position, no menu is shown.
  virtual void SetContextMenuHandler(const ContextMenuHandler& f) = 0;        // 38
  virtual void SetAfterCollapseHandler(const AfterCollapseHandler& f) = 0;    // 39
  virtual void SetComboCloseUpHandler(const ComboCloseUpHandler& f) = 0;      // 40
  virtual void SetKeyPressEditHandler(const KeyPressEditHandler& f) = 0;      // 41
  virtual void SetResizeHandler(const NotifyHandler& f) = 0;                  // 42
  virtual CZNQString GetEditText() = 0;                                       // 43
  virtual void SetEditText(const wchar_t* text) = 0;                          // 44
  virtual bool GetColHidden(int col) = 0;                                     // 45
  virtual void SetColHidden(int col, bool hidden) = 0;                        // 46
  virtual void SetColWidth(int col, int twips) = 0;                           // 47
  virtual int GetClientWidth() = 0;                                           // 48
  virtual void GetSelection(int& row1, int& col1, int& row2, int& col2) = 0;  // 49
  virtual void ResetRowSel() = 0;                                             // 50
  virtual COLORREF GetBackColorFixed() = 0;                                   // 51
  virtual void SetCellBackColor(int row, int col, COLORREF colour) = 0;       // 52
  virtual int GetIsCollapsed(int row) = 0;                                    // 53
  virtual void SetIsCollapsed(int row, int state) = 0;                        // 54
  virtual CZNQString GetColComboList(int col) = 0;                            // 55
  virtual void SetColComboList(int col, const wchar_t* list) = 0;             // 56
  virtual CZNQString GetComboList() = 0;                                      // 57
  /// The list of the editor about to open (row and col are not used).
  virtual void SetComboList(int row, int col, const wchar_t* list) = 0;                              // 58
  virtual void SetCellChecked(int row, int col, bool checked) = 0;                                   // 59
  virtual void SetCellCheckState(int row, int col, int state) = 0;                                   // 60
  virtual short GetCellCheckState(int row, int col) = 0;                                             // 61
  virtual bool GetRowHidden(int row) = 0;                                                            // 62
  virtual void SetRowHidden(int row, bool hidden) = 0;                                               // 63
  virtual void SetMergeCells(int mode) = 0;                                                          // 64
  virtual void SetMergeRow(int row, bool merge) = 0;                                                 // 65
  virtual void SetColDataType(int col, int type) = 0;                                                // 66
  virtual void SetCellProperty(int setting, int row1, int col1, int row2, int col2, int value) = 0;  // 67
  /// Widths and/or heights to the content, the grid's own sizing mode kept.
  virtual void AutoSize(bool colWidths, bool rowHeights) = 0;  // 68
  /// The background: top colour now, the gradient to bottom with UpdateWallPaper.
  virtual void SetBackColors(COLORREF top, COLORREF bottom) = 0;  // 69
  virtual void SetForeColor(COLORREF colour) = 0;                 // 70
  virtual bool AddItemAt(const wchar_t* text, int row) = 0;       // 71
  virtual bool RemoveItem(int row) = 0;                           // 72
  virtual void SetColAlignment(int col, int alignment) = 0;       // 73
  virtual int GetComboIndex() = 0;                                // 74
  virtual CZNQString GetComboItem(int index) = 0;                 // 75
  /// True when the grid refused to finish the edit.
  virtual bool FinishEditing(bool cancel) = 0;          // 76
  virtual void EnableCellTips(bool on) = 0;             // 77
  virtual void SetTipText(const CZNQString& text) = 0;  // 78
  /// Makes the grid control and its window (a visible child of parent, empty rectangle);
  /// menuBitmaps, when not null, points to the copy and copy-all items' bitmaps.
  virtual bool Create(HWND parent, const HBITMAP* menuBitmaps) = 0;                             // 79
  virtual void UpdateWallPaper() = 0;                                                           // 80
  virtual void SetSubtotalRow(const int& row, const bool& isSubtotal, const short& level) = 0;  // 81
  virtual bool HasSelection() = 0;                                                              // 82
  /// The selected data rows (row - 1 each with minusOne); their count.
  virtual int GetSelectedRows(znq_shared_array<int>& rows, bool minusOne) = 0;  // 83
  virtual void SelectRow(int row) = 0;                                          // 84
  /// Selects the rows (each + 1 with plusOne) with no SelChange callback meanwhile.
  virtual void SelectRows(const znq_shared_array<int>& rows, bool plusOne) = 0;  // 85
  /// 0 both scroll bars; 1 equal widths over the client width and the last column extended.
  virtual void SetColumnsLayout(int mode) = 0;  // 86
  virtual void EnableMergeCells() = 0;          // 87
  virtual void DisableMergeCells() = 0;         // 88
  /// Tab-separated text of the selection without the given rows and columns, to the clipboard.
  virtual void CopySelectionExcept(const std::set<int>& rows, const std::set<int>& cols) = 0;  // 89
  virtual void CopySelection() = 0;                                                            // 90
  virtual void CopyAll() = 0;                                                                  // 91
  virtual void SetCellComboButton(int row, int col) = 0;                                       // 92
  /// The cell's rectangle in pixels; false (rectangle untouched) outside the grid.
  virtual bool GetCellRect(int row, int col, RECT& pixels) = 0;                       // 93
  virtual void ShowTip(const wchar_t* text) = 0;                                      // 94
  virtual void HideTip() = 0;                                                         // 95
  virtual void SetSelChangeHandler(const SelChangeHandler& f) = 0;                    // 96
  virtual void SetChangeEditHandler(const ChangeEditHandler& f) = 0;                  // 97
  virtual void SetDrawCellHandler(const DrawCellHandler& f) = 0;                      // 98
  virtual void SetComboDrawItemHandler(const ComboDrawItemHandler& f) = 0;            // 99
  virtual void SetBeforeSelChangeHandler(const BeforeSelChangeHandler& f) = 0;        // 100
  virtual void SetBeforeRowColChangeHandler(const BeforeRowColChangeHandler& f) = 0;  // 101
  virtual void SetDblClickHandler(const NotifyHandler& f) = 0;                        // 102
  virtual void SetSetFocusHandler(const NotifyHandler& f) = 0;                        // 103
  virtual void SetKillFocusHandler(const NotifyHandler& f) = 0;                       // 104
  /// A tip over the part of every cell between its left edge + from and + to (twips).
  virtual void SetTipZone(bool enable, int from, int to) = 0;                   // 105
  virtual void SetMouseDownHandler(const MouseHandler& f) = 0;                  // 106
  virtual void SetKeyDownHandler(const KeyHandler& f) = 0;                      // 107
  virtual void SetMouseMoveHandler(const MouseHandler& f) = 0;                  // 108
  virtual void SetBeforeMouseDownHandler(const BeforeMouseDownHandler& f) = 0;  // 109
  virtual void SetKeyUpHandler(const KeyHandler& f) = 0;                        // 110
  /// Stores the style only; the grid's mode follows at the next selection change.
  virtual void SetSelectionStyle(int style) = 0;  // 111
  /// The grid control (no reference added: keep the wrapper alive while using it).
  virtual gridkit::IGridControl* GetGrid() = 0;  // 112
  /// Lets the keyboard's context-menu key open the menu.
  virtual void EnableContextMenuKey(bool on) = 0;              // 113
  virtual HWND GetHwnd() = 0;                                  // 114
  virtual void Show(int showCommand) = 0;                      // 115
  virtual RECT GetClientRect() = 0;                            // 116
  virtual void Move(int x, int y, int width, int height) = 0;  // 117
  virtual ~IFlexGrid() = default;                              // 118
};

/// A wrapper with no grid control yet: call Create.
WIDGORA_API boost::shared_ptr<IFlexGrid> CreateNew();
/// A wrapper over a grid control a dialog already hosts; empty for null or a control that is
/// not a grid. It never owns the control's window and has no tooltip.
WIDGORA_API boost::shared_ptr<IFlexGrid> FromControl(IUnknown* control);
/// Pixels (in 96-per-inch units when the process is DPI-aware) to twips of the real screen.
WIDGORA_API int XPixelsToTwips(int pixels);
WIDGORA_API int YPixelsToTwips(int pixels);

}  // namespace FlexGrid
