// The grid's cells, rows and columns without any window: structure, texts and cell styles,
// outline, selection, text exchange (Clip), column moves and sorting. Every operation checks its
// row, column or range first and changes nothing when it is out of range.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/winapi/types.h"

namespace gridkit {

/// Check-box values of a cell; 6 and 7 are disabled and never cycle.
enum CheckValue : int {
  kCheckNone = 0,
  kChecked = 1,
  kUnchecked = 2,
  kTriChecked = 3,
  kTriUnchecked = 4,
  kTriGreyed = 5,
  kDisabledChecked = 6,
  kDisabledUnchecked = 7,
};

/// Where text or a picture sits in its cell.
enum Alignment : int {
  kAlignLeftTop = 0,
  kAlignLeftCenter = 1,
  kAlignLeftBottom = 2,
  kAlignCenterTop = 3,
  kAlignCenterCenter = 4,
  kAlignCenterBottom = 5,
  kAlignRightTop = 6,
  kAlignRightCenter = 7,
  kAlignRightBottom = 8,
  kAlignGeneral = 9,  ///< numbers right, other text left
};

enum SelectionMode : int { kSelectFree = 0, kSelectByRow = 1, kSelectByColumn = 2, kSelectListBox = 3 };
enum EditableMode : int { kEditNone = 0, kEditKeyboard = 1, kEditKeyboardMouse = 2 };
enum RedrawMode : int { kRedrawNone = 0, kRedrawDirect = 1, kRedrawBuffered = 2 };
enum ScrollBarsMode : int { kScrollNone = 0, kScrollHorizontal = 1, kScrollVertical = 2, kScrollBoth = 3 };
enum MergeMode : int { kMergeNever = 0, kMergeFree = 1, kMergeRestrictRows = 2, kMergeRestrictCols = 3 };
enum SortOrder : int { kSortNone = 0, kSortAscending = 1, kSortDescending = 2, kSortCustom = 9 };
/// What Clear empties: where (0 everything, 1 the scrollable part, 2 the selection) and what
/// (0 texts and styles, 1 styles, 2 texts).
enum ClearWhere : int { kClearEverywhere = 0, kClearScrollable = 1, kClearSelection = 2 };
enum ClearWhat : int { kClearEverything = 0, kClearFormatting = 1, kClearText = 2 };

/// The settings of Cell(setting, r1, c1[, r2, c2]).
enum CellSetting : int {
  kCellText = 0,
  kCellAlignment = 1,
  kCellPicture = 2,
  kCellPictureAlignment = 3,
  kCellChecked = 4,
  kCellBackColor = 5,
  kCellForeColor = 6,
  kCellFontBold = 7,
  kCellFontItalic = 8,
  kCellLeft = 9,  ///< read-only, like the three that follow
  kCellTop = 10,
  kCellWidth = 11,
  kCellHeight = 12,
};

/// No colour set: the grid's own colour is used.
inline constexpr std::uint32_t kNoColor = 0xFFFFFFFFu;

/// Limits of the structure (E_INVALIDARG beyond them).
inline constexpr long kMaxRows = 10'000'000;
inline constexpr long kMaxCols = 16'384;
inline constexpr long long kMaxCells = 50'000'000;

/// A cell's look, kept only for cells that have one.
struct CellStyle {
  int alignment = -1;  ///< -1: the column's
  int picture_alignment = kAlignLeftCenter;
  int checked = kCheckNone;
  std::uint32_t back = kNoColor;
  std::uint32_t fore = kNoColor;
  bool bold = false;
  bool italic = false;
  HBITMAP picture = nullptr;  ///< not owned
  /// The widths in pixels of the lines drawn inside the cell along its left, top, right and
  /// bottom edges, in `border_color`; 0: no line.
  std::uint8_t border_left = 0, border_top = 0, border_right = 0, border_bottom = 0;
  std::uint32_t border_color = 0;
  bool HasBorder() const { return border_left || border_top || border_right || border_bottom; }
  bool Plain() const {
    return alignment < 0 && picture_alignment == kAlignLeftCenter && checked == kCheckNone &&
           back == kNoColor && fore == kNoColor && !bold && !italic && !picture && !HasBorder();
  }
};

/// The widest border line a cell takes, in pixels.
inline constexpr long kMaxBorderWidth = 16;

struct RowInfo {
  std::vector<std::wstring> text;
  std::unique_ptr<std::vector<CellStyle>> styles;  ///< null while every cell is plain
  long height = -1;                                ///< twips; -1: the default
  bool hidden = false;                             ///< hidden by the caller
  bool collapsed_away = false;                     ///< hidden under a collapsed node
  bool subtotal = false;
  bool collapsed = false;
  int level = 0;
  bool selected = false;  ///< list-box selection
  long long data = 0;
};

struct ColInfo {
  long width = -1;  ///< twips; -1: the default
  bool hidden = false;
  int alignment = kAlignGeneral;
  int data_type = 0;
  std::wstring combo_list;
  long long data = 0;
};

/// A cell that its owner supplies on demand (a virtual column's): its text and look.
struct VirtualCell {
  std::wstring text;
  CellStyle style;
};
/// Fills the cell at (row, col) of a virtual column; called while the grid reads it, so it
/// must be quick and must not change the grid.
using VirtualCellProvider = std::function<void(long row, long col, VirtualCell& cell)>;

/// One parsed drop-down list.
struct ComboList {
  std::vector<std::wstring> items;
  std::vector<long> data;  ///< item data ("#n;text"), 0 when not given
  bool editable = false;   ///< a leading "|": text may be typed as well
  bool button = false;     ///< "..." or "|...": a button that fires CellButtonClick
  bool Empty() const { return items.empty() && !button; }
};
/// Parses the drop-down list syntax: entries split on "|" (a trailing one adds nothing), a
/// leading "|" for editable text, "#n;text" for item data, "..." and "|..." for a button.
ComboList ParseComboList(std::wstring_view text);
/// The text a cell of a column with that drop-down list shows: when the list gives item data
/// ("#n;text") and the value is the whole number n of an item, that item's text. True then;
/// false (shown untouched) for any other value or list.
bool ComboListShows(std::wstring_view list, std::wstring_view value, std::wstring& shown);
/// The next value of a check cell on a click: 1 <-> 2, 3 -> 5 -> 4 -> 3; others stay.
int NextCheckValue(int value);

/// Splits text on "\r\n", "\r" or "\n" into lines (a trailing break adds no line), each line
/// on "\t" into fields.
std::vector<std::vector<std::wstring>> SplitClipText(std::wstring_view text);

class GridModel {
 public:
  GridModel();

  long rows() const { return static_cast<long>(rows_.size()); }
  long cols() const { return static_cast<long>(cols_.size()); }
  HRESULT SetRows(long n);
  HRESULT SetCols(long n);
  long fixed_rows = 1, fixed_cols = 1, frozen_rows = 0, frozen_cols = 0;
  HRESULT SetFixedRows(long n);
  HRESULT SetFixedCols(long n);
  HRESULT SetFrozenRows(long n);
  HRESULT SetFrozenCols(long n);

  bool RowOk(long r) const { return r >= 0 && r < rows(); }
  bool ColOk(long c) const { return c >= 0 && c < cols(); }
  bool RangeOk(long r1, long c1, long r2, long c2) const {
    return RowOk(r1) && RowOk(r2) && ColOk(c1) && ColOk(c2);
  }

  /// A virtual column's text is the provider's, valid until a few more virtual cells are read.
  const std::wstring& Text(long r, long c) const { return IsVirtualCol(c) ? Fetch(r, c).text : rows_[r].text[c]; }
  HRESULT SetText(long r, long c, std::wstring_view text);
  /// Style of a cell (a plain default when it has none).
  const CellStyle& Style(long r, long c) const;
  CellStyle& MutableStyle(long r, long c);

  /// Adds a row with the tab-separated texts at row (-1: at the end).
  HRESULT AddItem(std::wstring_view text, long row);
  HRESULT RemoveItem(long row);
  HRESULT Clear(int where, int what);

  RowInfo& Row(long r) { return rows_[r]; }
  const RowInfo& Row(long r) const { return rows_[r]; }
  ColInfo& Col(long c) { return cols_[c]; }
  const ColInfo& Col(long c) const { return cols_[c]; }
  bool RowShown(long r) const { return !rows_[r].hidden && !rows_[r].collapsed_away; }

  // Virtual columns.
  /// Columns from `first` on keep no cells: their texts and looks come from the provider when
  /// they are read, and writes to them are dropped (the owner's data is the truth), so a large
  /// sparse block costs nothing per cell. An empty provider ends the virtual columns (their
  /// cells start empty); E_INVALIDARG, with nothing changed, when the cells it would store
  /// then exceed the limit.
  HRESULT SetVirtualCols(long first, VirtualCellProvider provider);
  bool IsVirtualCol(long c) const { return static_cast<bool>(provider_) && c >= virtual_first_; }
  /// The columns whose cells each row stores.
  long StoredCols() const { return provider_ ? std::min(cols(), std::max(0L, virtual_first_)) : cols(); }

  /// Moves column c to position to, with its texts, styles and properties.
  HRESULT MoveCol(long c, long to);

  // Outline.
  long outline_col = -1;
  /// Collapses or expands a node row; rows beneath it (higher levels, up to the next node of
  /// its level or above) are hidden or shown again (keeping what collapsed nodes inside hide).
  HRESULT SetCollapsed(long r, bool collapsed);
  void RecomputeOutline();
  /// Whether some row was collapsed at the last outline pass or since: while none is, no row
  /// is hidden under a node, and a change of levels or nodes hides none (filling a grid row by
  /// row then costs no pass over all its rows per change).
  bool AnyCollapsed() const { return any_collapsed_; }

  // Cursor and selection (normalised: row/col the cursor, row_sel/col_sel the other corner).
  long row = 1, col = 1, row_sel = 1, col_sel = 1;
  int selection_mode = kSelectFree;
  void SelectedRange(long* r1, long* c1, long* r2, long* c2) const;
  /// Rows selected in list-box mode, ascending; otherwise the rows of the selected range.
  std::vector<long> SelectedRows() const;

  /// The selection's texts: cells joined by "\t", rows by "\r\n", no final break.
  std::wstring GetClip() const;
  /// Writes text over the selection from its top-left cell; text beyond it is ignored.
  void PutClip(std::wstring_view text);
  /// Frames the range r1..r2, c1..c2 (any corner order): the outer edges get lines of the
  /// widths left, top, right and bottom, the lines between its columns `vertical` and between
  /// its rows `horizontal` (each drawn once, along the right or bottom edge of the cell before
  /// it). A width of 0 takes a line away, a negative one leaves it as it was; the colour goes
  /// to every cell of the range. E_INVALIDARG, with nothing changed, for a range out of bounds
  /// or a width above kMaxBorderWidth.
  HRESULT SetBorders(long r1, long c1, long r2, long c2, std::uint32_t color, long left, long top, long right,
                     long bottom, long vertical, long horizontal);
  /// Spreads text over the range as PutClip does over the selection.
  void SpreadText(long r1, long c1, long r2, long c2, std::wstring_view text);

  /// Sorts the rows r1..r2 on the columns c1..c2. compare(a, b) for kSortCustom gives <0, 0, >0.
  HRESULT SortRows(long r1, long r2, long c1, long c2, int order,
                   const std::function<int(long, long)>& compare);

 private:
  const VirtualCell& Fetch(long r, long c) const;
  std::vector<RowInfo> rows_;
  std::vector<ColInfo> cols_;
  long virtual_first_ = 0;
  VirtualCellProvider provider_;
  /// The last virtual cells read: a reader may hold a few at once (comparing neighbours).
  mutable VirtualCell scratch_[8];
  mutable std::size_t scratch_next_ = 0;
  CellStyle discarded_;  ///< what a write to a virtual cell's look goes into
  bool any_collapsed_ = false;
};

}  // namespace gridkit
