// The grid control: a window with cells, an in-cell editor with drop-down lists, outline and
// check cells, and a dual interface (C++ virtuals with HRESULTs, and IDispatch by DISPID and by
// name). Events go to the connection point of IGridEvents, then to the direct sink.
#pragma once

#include <string>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/persist.h"
#include "platform/flexgrid/grid_model.h"

namespace gridkit {

inline constexpr CLSID kGridClsid{
    0x3F6B2A10, 0x9C4D, 0x4E21, {0x8B, 0x57, 0x1D, 0x62, 0x47, 0x72, 0x69, 0x64}};
inline constexpr IID kGridIid{0x3F6B2A11, 0x9C4D, 0x4E21, {0x8B, 0x57, 0x1D, 0x62, 0x47, 0x72, 0x69, 0x64}};
/// The outgoing dispatch interface of the grid's events.
inline constexpr IID kGridEventsIid{
    0x3F6B2A12, 0x9C4D, 0x4E21, {0x8B, 0x57, 0x1D, 0x62, 0x47, 0x72, 0x69, 0x64}};
inline constexpr const wchar_t* kGridProgId = L"Tarnwell.Grid.1";
inline constexpr const wchar_t* kGridWindowClass = L"TarnwellGrid";

/// Event DISPIDs. Out-values are VT_I2 | VT_BYREF where -1 means true; x and y are twips as R4.
namespace event {
inline constexpr DISPID kSelChange = 1;           // ()
inline constexpr DISPID kRowColChange = 2;        // ()
inline constexpr DISPID kEnterCell = 3;           // ()
inline constexpr DISPID kBeforeMouseDown = 5;     // (button, shift, x, y, &cancel)
inline constexpr DISPID kBeforeRowColChange = 6;  // (oldRow, oldCol, newRow, newCol, &cancel)
inline constexpr DISPID kBeforeSelChange = 8;     // (oldRowSel, oldColSel, newRowSel, newColSel, &cancel)
inline constexpr DISPID kAfterSelChange = 9;      // (oldRowSel, oldColSel, newRowSel, newColSel)
// After the user resized a column (row -1) or a row (col -1) by dragging its far edge in the
// fixed area with the left button. The drag itself fires no mouse events and no Click.
inline constexpr DISPID kAfterUserResize = 11;    // (row, col)
inline constexpr DISPID kAfterCollapse = 20;      // (row, state) state: 2 collapsed, 0 expanded
inline constexpr DISPID kBeforeEdit = 21;         // (row, col, &cancel)
inline constexpr DISPID kStartEdit = 22;          // (row, col, &cancel)
inline constexpr DISPID kValidateEdit = 23;       // (row, col, &cancel)
inline constexpr DISPID kAfterEdit = 24;          // (row, col)
inline constexpr DISPID kKeyPressEdit = 25;       // (row, col, &key)
inline constexpr DISPID kChangeEdit = 28;         // ()
inline constexpr DISPID kCompare = 31;            // (row1, row2, &cmp)
inline constexpr DISPID kDrawCell = 32;           // (dc, row, col, left, top, right, bottom, &done)
inline constexpr DISPID kCellButtonClick = 34;    // (row, col)
inline constexpr DISPID kSetupEditWindow = 46;    // (row, col, editWindow)
inline constexpr DISPID kComboCloseUp = 50;       // (row, col, &finishEdit)
inline constexpr DISPID kSetFocus = 83;           // ()
inline constexpr DISPID kKillFocus = 84;          // ()
inline constexpr DISPID kResize = 85;             // ()
inline constexpr DISPID kComboDrawItem = 86;      // (row, col, item, dc, left, top, right, bottom)
inline constexpr DISPID kClick = -600;            // ()
inline constexpr DISPID kDblClick = -601;         // ()
inline constexpr DISPID kKeyDown = -602;          // (&key, shift)
inline constexpr DISPID kKeyUp = -604;            // (&key, shift)
inline constexpr DISPID kMouseDown = -605;        // (button, shift, x, y)
inline constexpr DISPID kMouseMove = -606;        // (button, shift, x, y)
inline constexpr DISPID kMouseUp = -607;          // (button, shift, x, y), before the Click of a left release
}  // namespace event

/// Member DISPIDs of the dispatch side (the names are the members' names).
namespace member {
enum : DISPID {
  kRows = 1,
  kCols,
  kFixedRows,
  kFixedCols,
  kFrozenRows,
  kFrozenCols,
  kAddItem,
  kRemoveItem,
  kClear,
  kOutlineCol,
  kOutlineBar,
  kIsSubtotal,
  kRowOutlineLevel,
  kIsCollapsed,
  kMergeCells,
  kMergeRow,
  kMergeCol,
  kTextMatrix,
  kText,
  kCell,
  kCellPicture,
  kCellPictureAlignment,
  kCellAlignment,
  kCellBorder,
  kEditable,
  kEditText,
  kEditWindow,
  kEditCell,
  kEditSelStart,
  kEditSelLength,
  kColComboList,
  kComboList,
  kComboIndex,
  kComboItem,
  kComboData,
  kComboCount,
  kComboSearch,
  kShowComboButton,
  kFinishEditing,
  kColHidden,
  kRowHidden,
  kColWidth,
  kRowHeight,
  kClientWidth,
  kClientHeight,
  kColDataType,
  kColAlignment,
  kColPosition,
  kRowData,
  kColData,
  kColIsVisible,
  kRowIsVisible,
  kSelectionMode,
  kHighLight,
  kAllowSelection,
  kAllowBigSelection,
  kGetSelection,
  kRow,
  kCol,
  kRowSel,
  kColSel,
  kSelect,
  kIsSelected,
  kSelectedRows,
  kSelectedRow,
  kMouseRow,
  kMouseCol,
  kLeftCol,
  kTopRow,
  kShowCell,
  kAutoSize,
  kAutoSizeMode,
  kAutoResize,
  kAutoSizeMouse,
  kAllowUserResizing,
  kWordWrap,
  kEllipsis,
  kBackColor,
  kBackColorBkg,
  kBackColorFixed,
  kBackColorSel,
  kForeColor,
  kForeColorSel,
  kSheetBorder,
  kGridLines,
  kFocusRect,
  kScrollTrack,
  kScrollBars,
  kRedraw,
  kWallPaper,
  kWallPaperAlignment,
  kExtendLastCol,
  kFont,
  kEnabled,
  kOwnerDraw,
  kToolTips,
  kToolTipText,
  kRefresh,
  kCopy,
  kClip,
  kSort,
  kCheckClickToggles,
  kMergeCompare,
  kHwnd,
};
}  // namespace member

/// The direct sink: every event after the connection point has had it, with the arguments in
/// the caller's order (out-values by reference, as on the connection point).
struct IGridEventSink {
  virtual void OnGridEvent(DISPID id, VARIANT* args, UINT count) = 0;

 protected:
  ~IGridEventSink() = default;
};

/// The grid's interface. Out-of-range rows, columns or ranges answer E_INVALIDARG and change
/// nothing; sizes are twips.
struct IGridControl : IDispatch {
  static constexpr IID kIid = kGridIid;
  virtual HRESULT get_Rows(long* v) = 0;
  virtual HRESULT put_Rows(long v) = 0;
  virtual HRESULT get_Cols(long* v) = 0;
  virtual HRESULT put_Cols(long v) = 0;
  virtual HRESULT get_FixedRows(long* v) = 0;
  virtual HRESULT put_FixedRows(long v) = 0;
  virtual HRESULT get_FixedCols(long* v) = 0;
  virtual HRESULT put_FixedCols(long v) = 0;
  virtual HRESULT AddItem(BSTR text, long row) = 0;  ///< row -1: at the end
  virtual HRESULT RemoveItem(long row) = 0;
  virtual HRESULT Clear(long where, long what) = 0;
  virtual HRESULT get_TextMatrix(long row, long col, BSTR* v) = 0;
  virtual HRESULT put_TextMatrix(long row, long col, BSTR v) = 0;
  /// Cell(setting, r1, c1, r2, c2): r2/c2 of -1 mean r1/c1. A get reads the first cell.
  virtual HRESULT get_Cell(long setting, long r1, long c1, long r2, long c2, VARIANT* v) = 0;
  virtual HRESULT put_Cell(long setting, long r1, long c1, long r2, long c2, const VARIANT& v) = 0;
  virtual HRESULT get_Row(long* v) = 0;
  virtual HRESULT put_Row(long v) = 0;
  virtual HRESULT get_Col(long* v) = 0;
  virtual HRESULT put_Col(long v) = 0;
  virtual HRESULT Select(long r1, long c1, long r2, long c2) = 0;
  virtual HRESULT get_ColWidth(long col, long* v) = 0;
  virtual HRESULT put_ColWidth(long col, long v) = 0;
  virtual HRESULT get_RowHeight(long row, long* v) = 0;
  virtual HRESULT put_RowHeight(long row, long v) = 0;
  virtual HRESULT get_Clip(BSTR* v) = 0;
  virtual HRESULT put_Clip(BSTR v) = 0;
  virtual HRESULT EditCell() = 0;
  virtual HRESULT FinishEditing(VARIANT_BOOL cancel) = 0;
  virtual HRESULT get_EditWindow(HWND* v) = 0;
  virtual HRESULT AutoSize(long c1, long c2, VARIANT_BOOL equal, long extra) = 0;
  virtual HRESULT put_Sort(long order) = 0;
  virtual HRESULT get_hWnd(HWND* v) = 0;
  /// Sets the direct sink (not AddRef'd; null removes it).
  virtual HRESULT SetDirectSink(IGridEventSink* sink) = 0;
  /// Times the grid has drawn itself (Redraw 0 draws nothing).
  virtual long PaintCount() = 0;
  /// Makes the columns from firstCol on virtual: no cells are kept for them, the provider
  /// supplies each cell's text and look when it is drawn or read, and writes to them are
  /// dropped. AutoSize keeps their widths and fits row heights to the other columns. An empty
  /// provider ends the virtual columns. The grid is drawn again.
  virtual HRESULT SetVirtualCells(long firstCol, VirtualCellProvider provider) = 0;

 protected:
  ~IGridControl() = default;
};

/// Creates a grid object (no window until it is activated or Create is called).
HRESULT CreateGridControl(IGridControl** out);
/// Makes a grid with its window as a child of parent, at rect (pixels), with id.
HRESULT CreateGridWindow(HWND parent, int id, const RECT& rect, IGridControl** out);
/// Makes the grid's class known to this process (CoCreateInstance by CLSID and ProgID);
/// the cookie revokes it.
HRESULT RegisterGridClass(DWORD* cookie);
/// Called on the grid window's thread when a grid window is created (WM_CREATE, before the
/// grid's own work) and destroyed (WM_DESTROY, before its clean-up). Null: nothing.
using GridWindowHook = void (*)(IGridControl* grid, HWND window);
/// Installs both hooks for the process (the module that hosts the grid decides what they do).
void SetGridWindowHooks(GridWindowHook created, GridWindowHook destroyed);

/// What a person sees of a grid window's columns, for layout checks: each column's width in
/// pixels (0 when hidden) and the text of its first fixed row (empty without fixed rows).
struct GridColumnsView {
  std::vector<int> widths;
  std::vector<std::wstring> headers;
  long fixed_cols = 0;   ///< the columns that stay when the grid scrolls
  HFONT font = nullptr;  ///< the grid's font for its fixed cells (owned by the caller)
  /// A cell's picture larger than its cell, which the grid draws cut.
  struct CutPicture {
    long row = 0, col = 0;
    int width = 0, height = 0;          ///< the picture's
    int cell_width = 0, cell_height = 0;  ///< the cell's
  };
  std::vector<CutPicture> cut_pictures;  ///< of the shown rows and columns
};
/// False when h is no grid window.
bool ViewGridColumns(HWND h, GridColumnsView& out);
/// Keeps a grid window's leading columns readable in a width narrower than they are: the first
/// column past the fixed ones gives up what lies past the edge (down to its header's widest
/// word), then the fixed columns, the widest first (each down to its own); and a next column the
/// edge would cut short of its header's widest word is left wholly to the scroll bar, the first
/// column reaching the edge. Widths that fit stay. Call it after the columns are sized for the
/// window's width, on the grid's own thread. True when a width changed.
bool FitLeadingColumns(HWND h);
/// Loads persisted properties into a grid: each one a member put by name; unknown names and
/// refused values are skipped. The count applied.
int ApplyGridProperties(IDispatch* grid, const platform::com::PropertyMap& props);

/// Twips at the given pixels per inch.
inline long PixelsToTwips(long px, int dpi) {
  return static_cast<long>((static_cast<long long>(px) * 1440 + dpi / 2) / dpi);
}
inline long TwipsToPixels(long tw, int dpi) {
  return static_cast<long>((static_cast<long long>(tw) * dpi + 720) / 1440);
}

}  // namespace gridkit
