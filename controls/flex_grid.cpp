// CFlexGrid: the grid wrapper over one grid control. Most operations forward to one member of
// the grid; set-up defaults, cell helpers, sizing, column layout and the background gradient
// are the wrapper's own. Events come back through its sink (the reactions are in
// flex_grid_sink.cpp).
#include "controls/internal/flex_grid_impl.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "controls/internal/dpi.h"
#include "platform/com/control.h"
#include "platform/com/picture.h"
#include "platform/gdi/gdi.h"
#include "platform/winapi/winapi.h"

using platform::com::InvokeByDispid;
namespace m = gridkit::member;

namespace widgora {
namespace {

// Carries a handle to the grid as a plain 64-bit integer. The variant owns nothing, so whoever
// passes a bitmap this way must keep that bitmap alive for as long as the grid draws it; pictures_
// and wallpaper_ do that here.
VARIANT VHandle(const void* h) {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_I8;
  x.llVal = reinterpret_cast<std::intptr_t>(h);
  return x;
}
/// A BSTR variant that frees itself.
struct VText {
  VARIANT v;
  explicit VText(const wchar_t* s) {
    VariantInit(&v);
    v.vt = VT_BSTR;
    // A null pointer becomes an empty string, so callers such as SetEditText and SetComboList can
    // be given null to blank the value.
    v.bstrVal = SysAllocString(s ? s : L"");
  }
  ~VText() { VariantClear(&v); }
  // Copying is off because two objects would hold the same BSTR and both destructors would free
  // it. Passing t.v into an argument list copies only the VARIANT struct, so the string still
  // belongs to the VText and must outlive the call.
  VText(const VText&) = delete;
  VText& operator=(const VText&) = delete;
};
// Leaves v untouched, so the caller still has to clear it. The local x ends up as a VT_I4 or empty
// and needs no clearing.
long AsLong(const VARIANT& v, long def) {
  VARIANT x;
  VariantInit(&x);
  // 64-bit values are read directly because the conversion below goes to a 32-bit VT_I4 and would
  // fail on anything larger, giving def instead of the value.
  if (v.vt == VT_I8 || v.vt == VT_UI8) return static_cast<long>(v.llVal);
  if (FAILED(VariantChangeType(&x, &v, 0, VT_I4))) return def;
  return x.lVal;
}
// Takes the variant over: v is cleared before returning, which is why GetTextOf does not clear its
// own result. Text is copied by its stored length, so embedded null characters survive. A value
// that cannot be turned into a string gives an empty result.
CZNQString AsText(VARIANT& v) {
  CZNQString out;
  if (v.vt == VT_BSTR && v.bstrVal)
    out = CZNQString(v.bstrVal, SysStringLen(v.bstrVal));
  else {
    VARIANT x;
    VariantInit(&x);
    if (SUCCEEDED(VariantChangeType(&x, &v, 0, VT_BSTR)) && x.bstrVal)
      out = CZNQString(x.bstrVal, SysStringLen(x.bstrVal));
    VariantClear(&x);
  }
  VariantClear(&v);
  return out;
}

// Selectors for the first argument of get_Cell and put_Cell. The numbers belong to the grid
// control's interface, so they cannot be renumbered here.
constexpr long kCellPictureSetting = 2;
constexpr long kCellPictureAlignmentSetting = 3;
constexpr long kCellCheckedSetting = 4;
constexpr long kCellBackColorSetting = 5;
constexpr long kCellForeColorSetting = 6;
constexpr long kCellLeftSetting = 9;
constexpr long kCellTopSetting = 10;
constexpr long kCellWidthSetting = 11;
constexpr long kCellHeightSetting = 12;
// COLORREF is laid out as 0x00BBGGRR, so red sits in the lowest byte and 0x0000FF below is pure
// red, not blue.
constexpr COLORREF kGreyText = 0xB4B4B4;
constexpr COLORREF kRedText = 0x0000FF;

}  // namespace

// ---- dispatch helpers -------------------------------------------------------------------------

HRESULT CFlexGrid::Call(DISPID id, WORD flags, std::initializer_list<VARIANT> args, VARIANT* out) const {
  // The one null check for everything that goes through a dispatch id. GetLong, Put, PutAt and
  // GetTextOf rely on it, so their callers may run before a control is attached.
  if (!grid_) return E_POINTER;
  return InvokeByDispid(grid_, id, flags, args.begin(), static_cast<UINT>(args.size()), out);
}
// def is returned both when the call fails and when the result does not convert to a number, so a
// caller that must tell failure from a real value needs a def the property cannot hold, as
// GetOutlineCol does with -1.
long CFlexGrid::GetLong(DISPID id, std::initializer_list<VARIANT> index, long def) const {
  VARIANT r;
  VariantInit(&r);
  if (FAILED(Call(id, DISPATCH_PROPERTYGET, index, &r))) return def;
  const long v = AsLong(r, def);
  VariantClear(&r);
  return v;
}
// The HRESULT is dropped, so a property the grid refuses keeps its old value without any signal to
// the caller.
void CFlexGrid::Put(DISPID id, const VARIANT& value) const {
  Call(id, DISPATCH_PROPERTYPUT, {value}, nullptr);
}
// Writes an indexed property: the index goes first and the new value last.
void CFlexGrid::PutAt(DISPID id, long index, const VARIANT& value) const {
  Call(id, DISPATCH_PROPERTYPUT, {platform::com::VariantOfI4(index), value}, nullptr);
}
CZNQString CFlexGrid::GetTextOf(DISPID id, std::initializer_list<VARIANT> index) const {
  VARIANT r;
  VariantInit(&r);
  if (FAILED(Call(id, DISPATCH_PROPERTYGET, index, &r))) return CZNQString();
  return AsText(r);
}
// The out variant is initialised before anything can fail, so callers may pass an uninitialised
// one. The row and column are given twice because get_Cell works on a range, and a single cell is
// a range whose corners are equal.
HRESULT CFlexGrid::GetCell(long setting, long row, long col, VARIANT* out) const {
  VariantInit(out);
  if (!grid_) return E_POINTER;
  return grid_->get_Cell(setting, row, col, row, col, out);
}
void CFlexGrid::PutCell(long setting, long row, long col, const VARIANT& v) const {
  if (grid_) grid_->put_Cell(setting, row, col, row, col, v);
}
// Follows the same pattern as GetLong, but for a cell setting: def covers a missing grid, a failed
// read and a value that is not numeric.
long CFlexGrid::CellLong(long setting, long row, long col, long def) const {
  VARIANT r;
  if (FAILED(GetCell(setting, row, col, &r))) return def;
  const long v = AsLong(r, def);
  VariantClear(&r);
  return v;
}
long CFlexGrid::Rows() const {
  long n = 0;
  return grid_ && SUCCEEDED(grid_->get_Rows(&n)) ? n : 0;
}
long CFlexGrid::Cols() const {
  long n = 0;
  return grid_ && SUCCEEDED(grid_->get_Cols(&n)) ? n : 0;
}
// The grid returns the four corners through by-reference arguments. All outputs are zeroed first,
// so they are defined even without a grid, and they stay zero if the call fails without writing.
void CFlexGrid::Selection(long* r1, long* c1, long* r2, long* c2) const {
  *r1 = *c1 = *r2 = *c2 = 0;
  if (!grid_) return;
  VARIANT args[4];
  // A VT_I4 by-reference slot is 32 bits wide, while long can be wider on some platforms. The grid
  // therefore writes into LONG buffers, which are copied to the outputs after the call.
  LONG values[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    VariantInit(&args[i]);
    args[i].vt = VT_I4 | VT_BYREF;
    args[i].plVal = &values[i];
  }
  InvokeByDispid(grid_, m::kGetSelection, DISPATCH_METHOD, args, 4, nullptr);
  *r1 = values[0];
  *c1 = values[1];
  *r2 = values[2];
  *c2 = values[3];
}

// ---- life ---------------------------------------------------------------------------------------

CFlexGrid::CFlexGrid() : sink_(this) {}

CFlexGrid::~CFlexGrid() {
  // Events are detached first, while grid_ is still valid, so the sink is not called into an
  // object that is half torn down.
  if (grid_) AttachGridEvents(grid_, nullptr);
  if (tooltip_) tooltip_->Hide();
  wallpaper_.reset();
  if (font_) DeleteObject(font_);
  font_ = nullptr;
  // Handlers are dropped after the events are detached and before the control goes, so whatever
  // they captured is released while this object's other members still exist.
  ClearCallbacks();
  tip_text_ = CZNQString();
  tooltip_.reset();
  pictures_.clear();
  // The window registrations end before control_owner_ is reset below, because that reset can
  // destroy the window they refer to.
  editor_registration_.reset();
  grid_registration_.reset();
  // grid_ and control_ are raw pointers without a reference of their own. They are nulled before
  // the owners are reset, so nothing that runs during the release can reach the control through
  // them.
  grid_ = nullptr;
  control_ = nullptr;
  control_owner_.reset();
  reference_.reset();
}

// A new handler member needs a line here as well as its setter; otherwise its captures live on
// until the members themselves are destroyed.
void CFlexGrid::ClearCallbacks() {
  on_sel_change_.clear();
  on_context_menu_.clear();
  on_change_edit_.clear();
  on_row_col_change_.clear();
  on_after_edit_.clear();
  on_draw_cell_.clear();
  on_combo_draw_item_.clear();
  on_before_sel_change_.clear();
  on_before_row_col_change_.clear();
  on_before_edit_.clear();
  on_start_edit_.clear();
  on_validate_edit_.clear();
  on_mouse_move_.clear();
  on_dbl_click_.clear();
  on_kill_focus_.clear();
  on_set_focus_.clear();
  on_combo_close_up_.clear();
  on_key_press_edit_.clear();
  on_after_collapse_.clear();
  on_mouse_down_.clear();
  on_key_down_.clear();
  on_key_up_.clear();
  on_after_sel_change_.clear();
  on_before_mouse_down_.clear();
  on_cell_button_click_.clear();
  on_resize_.clear();
}

// Wraps a control made elsewhere. No window, font, tooltip or default settings are created, unlike
// in Create. Returns false and leaves the wrapper unchanged when control is null or does not offer
// the grid interface.
bool CFlexGrid::AttachControl(IUnknown* control) {
  gridkit::IGridControl* g = nullptr;
  if (!control ||
      FAILED(control->QueryInterface(gridkit::IGridControl::kIid, reinterpret_cast<void**>(&g))) || !g)
    return false;
  // QueryInterface has already added a reference, and this pointer takes it over. Its deleter only
  // releases; it does not destroy the window, which belongs to whoever made the control.
  reference_ = std::shared_ptr<gridkit::IGridControl>(g, [](gridkit::IGridControl* p) { p->Release(); });
  grid_ = g;
  AttachGridEvents(grid_, &sink_);
  return true;
}

HWND CFlexGrid::GridWindow() const {
  HWND h = nullptr;
  if (grid_) grid_->get_hWnd(&h);
  return h;
}

// ---- the table of operations --------------------------------------------------------------------

int CFlexGrid::GetRows() { return static_cast<int>(Rows()); }
int CFlexGrid::GetFixedRows() {
  long n = 0;
  return grid_ && SUCCEEDED(grid_->get_FixedRows(&n)) ? static_cast<int>(n) : 0;
}
int CFlexGrid::GetFixedCols() {
  long n = 0;
  return grid_ && SUCCEEDED(grid_->get_FixedCols(&n)) ? static_cast<int>(n) : 0;
}
int CFlexGrid::GetCols() { return static_cast<int>(Cols()); }
int CFlexGrid::GetOutlineCol() { return grid_ ? static_cast<int>(GetLong(m::kOutlineCol, {}, -1)) : -1; }
// Translates the grid's selection mode back to the wrapper's style: mode 3 gives 1, mode 0 gives
// 2, and other modes give 0. It is not an exact inverse of Setup: a style of 0 is written there as
// mode 0 and reads back here as 2.
int CFlexGrid::GetSelectionStyle() {
  if (!grid_) return 0;
  const long mode = GetLong(m::kSelectionMode);
  return mode == 3 ? 1 : mode == 0 ? 2 : 0;
}
int CFlexGrid::GetHighLight() { return static_cast<int>(GetLong(m::kHighLight)); }
int CFlexGrid::GetOutlineBar() { return static_cast<int>(GetLong(m::kOutlineBar)); }
bool CFlexGrid::GetAllowSelection() { return GetLong(m::kAllowSelection) != 0; }
bool CFlexGrid::HasOutlineBar() { return GetLong(m::kOutlineBar) != 0; }
bool CFlexGrid::GetExtendLastCol() { return GetLong(m::kExtendLastCol) != 0; }
int CFlexGrid::GetEditable() { return static_cast<int>(GetLong(m::kEditable)); }

// Resets contents, size and selection behaviour of an existing grid. Passing outline as false
// leaves the outline column and bar as they were, and merging is turned off here although Create
// turns it on, so callers that want merging must enable it afterwards.
void CFlexGrid::Setup(int rows, int cols, int selectionStyle, int highLight, bool allowSelection,
                      bool outline) {
  if (!grid_) return;
  grid_->Clear(0, 0);
  grid_->put_Rows(rows);
  grid_->put_Cols(cols);
  Put(m::kHighLight, platform::com::VariantOfI4(highLight));
  Put(m::kAllowSelection, platform::com::VariantOfBool(allowSelection));
  selection_style_ = selectionStyle;
  // Style 1 selects mode 3, the mode in which GetSelectedRows asks each row whether it is
  // selected; every other style becomes mode 0, a range between two corners.
  Put(m::kSelectionMode, platform::com::VariantOfI4(selectionStyle == 1 ? 3 : 0));
  Put(m::kMergeCells, platform::com::VariantOfI4(0));
  if (outline) {
    Put(m::kOutlineCol, platform::com::VariantOfI4(0));
    Put(m::kOutlineBar, platform::com::VariantOfI4(5));
  }
  // The column count is read back from the grid, so the loop covers the columns that really exist
  // even if the grid did not accept the requested number.
  const long n = Cols();
  for (long c = 0; c < n; ++c) PutAt(m::kColAlignment, c, platform::com::VariantOfI4(1));
}

void CFlexGrid::SetFixedRows(int n) {
  if (grid_) grid_->put_FixedRows(n);
}
void CFlexGrid::SetFixedCols(int n) {
  if (grid_) grid_->put_FixedCols(n);
}
void CFlexGrid::SetFrozenCols(int n) { Put(m::kFrozenCols, platform::com::VariantOfI4(n)); }
void CFlexGrid::SetOutlineCol(int col) { Put(m::kOutlineCol, platform::com::VariantOfI4(col)); }
void CFlexGrid::SetEditable(int mode) { Put(m::kEditable, platform::com::VariantOfI4(mode)); }
void CFlexGrid::SetOutlineBar(int mode) { Put(m::kOutlineBar, platform::com::VariantOfI4(mode)); }
void CFlexGrid::SetExtendLastCol(bool on) { Put(m::kExtendLastCol, platform::com::VariantOfBool(on)); }
void CFlexGrid::SetRows(int n) {
  if (grid_) grid_->put_Rows(n);
}
void CFlexGrid::SetCols(int n) {
  if (grid_) grid_->put_Cols(n);
}
void CFlexGrid::SetTextMatrix(int row, int col, const wchar_t* text) {
  if (!grid_) return;
  BSTR b = SysAllocString(text ? text : L"");
  grid_->put_TextMatrix(row, col, b);
  SysFreeString(b);
}
int CFlexGrid::AddItem(const wchar_t* text) {
  if (!grid_) return -1;
  VText t(text);
  Call(m::kAddItem, DISPATCH_METHOD, {t.v}, nullptr);
  // The index is derived from the row count after the call: with 5 rows now present the result is
  // 4.
  return static_cast<int>(Rows() - 1);
}
void CFlexGrid::SetIsSubtotal(int row, bool on) { PutAt(m::kIsSubtotal, row, platform::com::VariantOfBool(on)); }
int CFlexGrid::GetRowOutlineLevel(int row) {
  // Keeps the low 16 bits as a signed number, so 65535 coming from the grid reads as -1.
  return static_cast<short>(GetLong(m::kRowOutlineLevel, {platform::com::VariantOfI4(row)}, 0));
}
void CFlexGrid::SetRowOutlineLevel(int row, int level) { PutAt(m::kRowOutlineLevel, row, platform::com::VariantOfI4(level)); }

// Accepts two kinds of image: a SharedCellPicture, whose bitmap may be shown in many cells, or a
// bare HBITMAP, which this cell then owns. Any other type, a null bitmap or a missing grid leaves
// the cell as it is.
void CFlexGrid::SetCellPicture(int row, int col, boost::any image) {
  // The pointer form of any_cast returns null on a type mismatch instead of throwing, so this test
  // falls through to the HBITMAP case; the value form further down throws, hence the catch.
  if (const auto* shared = boost::any_cast<FlexGrid::SharedCellPicture>(&image)) {
    if (!shared->get() || !grid_) return;
    // Drawn by handle like any cell picture; the cell's reference keeps the bitmap alive.
    pictures_[{row, col}] = shared->keeper();
    PutCell(kCellPictureSetting, row, col, VHandle(shared->get()));
    return;
  }
  HBITMAP bmp = nullptr;
  try {
    bmp = boost::any_cast<HBITMAP>(image);
  } catch (const boost::bad_any_cast&) {
    return;
  }
  if (!bmp || !grid_) return;
  PICTDESC pd{};
  pd.cbSizeofstruct = sizeof pd;
  pd.picType = PICTYPE_BITMAP;
  pd.bmp.hbitmap = bmp;
  IPictureDisp* pic = nullptr;
  // TRUE makes the picture object the owner of the bitmap, so the bitmap is deleted when the last
  // reference to the picture goes. After success the caller must not delete the handle; if
  // creation fails, this code does not take it over.
  if (FAILED(OleCreatePictureIndirect(&pd, IPictureDisp::kIid, TRUE, reinterpret_cast<void**>(&pic))) || !pic)
    return;
  KeepPicture(row, col, pic);
  PutCell(kCellPictureSetting, row, col, VHandle(bmp));
}
void CFlexGrid::KeepPicture(int row, int col, IPictureDisp* pic) {
  // The grid draws the bitmap by handle; the picture that owns it lives while the cell shows it.
  pictures_[{row, col}] = std::shared_ptr<IPictureDisp>(pic, [](IPictureDisp* p) { p->Release(); });
}
void CFlexGrid::ClearCellPicture(int row, int col) {
  if (!grid_) return;
  VARIANT empty;
  VariantInit(&empty);
  // The cell is emptied before the picture is erased. In the other order the grid could still be
  // drawing a bitmap that the erase had just deleted.
  PutCell(kCellPictureSetting, row, col, empty);
  pictures_.erase({row, col});
}
CZNQString CFlexGrid::GetText(int row, int col) {
  if (!grid_) return CZNQString();
  BSTR b = nullptr;
  if (FAILED(grid_->get_TextMatrix(row, col, &b))) return CZNQString();
  CZNQString out = b ? CZNQString(b, SysStringLen(b)) : CZNQString();
  // The string returned by the grid belongs to the caller and is freed here after the copy.
  // SysFreeString accepts null, so an empty result needs no separate branch.
  SysFreeString(b);
  return out;
}
// Maps a small state number to a text colour; states other than 1 to 3 leave the cell untouched.
// The state is not stored anywhere, so GetCellTextState has to recover it from the colour.
void CFlexGrid::SetCellTextState(int row, int col, int state) {
  COLORREF colour;
  switch (state) {
    case 1:
      colour = GetSysColor(COLOR_WINDOWTEXT);
      break;
    case 2:
      colour = kGreyText;
      break;
    case 3:
      colour = kRedText;
      break;
    default:
      return;
  }
  PutCell(kCellForeColorSetting, row, col, platform::com::VariantOfI4(static_cast<long>(colour)));
}
int CFlexGrid::GetCellTextState(int row, int col) {
  if (!grid_) return 0;
  VARIANT r;
  if (FAILED(GetCell(kCellForeColorSetting, row, col, &r))) return 0;
  // A value that does not convert becomes 0xFFFFFFFF, which matches none of the colours below and
  // so reads as state 0. The window text colour is tested first, so a system theme whose window
  // text equals one of the other colours reads as state 1.
  const auto c = static_cast<COLORREF>(AsLong(r, -1));
  VariantClear(&r);
  // The grey the setter writes and the system's grey text both read as state 2.
  if (c == GetSysColor(COLOR_WINDOWTEXT)) return 1;
  if (c == kGreyText || c == GetSysColor(COLOR_GRAYTEXT)) return 2;
  if (c == kRedText) return 3;
  return 0;
}

void CFlexGrid::SetBeforeEditHandler(const FlexGrid::EditCancelHandler& f) { on_before_edit_ = f; }
void CFlexGrid::SetStartEditHandler(const FlexGrid::EditCancelHandler& f) { on_start_edit_ = f; }
void CFlexGrid::SetValidateEditHandler(const FlexGrid::EditCancelHandler& f) { on_validate_edit_ = f; }
void CFlexGrid::SetAfterEditHandler(const FlexGrid::AfterEditHandler& f) { on_after_edit_ = f; }
void CFlexGrid::SetCellButtonClickHandler(const FlexGrid::CellButtonClickHandler& f) {
  on_cell_button_click_ = f;
}
void CFlexGrid::SetAfterSelChangeHandler(const FlexGrid::AfterSelChangeHandler& f) {
  on_after_sel_change_ = f;
}
void CFlexGrid::SetContextMenuHandler(const FlexGrid::ContextMenuHandler& f) { on_context_menu_ = f; }
void CFlexGrid::SetAfterCollapseHandler(const FlexGrid::AfterCollapseHandler& f) { on_after_collapse_ = f; }
void CFlexGrid::SetComboCloseUpHandler(const FlexGrid::ComboCloseUpHandler& f) { on_combo_close_up_ = f; }
void CFlexGrid::SetKeyPressEditHandler(const FlexGrid::KeyPressEditHandler& f) { on_key_press_edit_ = f; }
void CFlexGrid::SetResizeHandler(const FlexGrid::NotifyHandler& f) { on_resize_ = f; }

CZNQString CFlexGrid::GetEditText() { return GetTextOf(m::kEditText); }
void CFlexGrid::SetEditText(const wchar_t* text) {
  VText t(text);
  Put(m::kEditText, t.v);
}
bool CFlexGrid::GetColHidden(int col) { return GetLong(m::kColHidden, {platform::com::VariantOfI4(col)}) != 0; }
void CFlexGrid::SetColHidden(int col, bool hidden) { PutAt(m::kColHidden, col, platform::com::VariantOfBool(hidden)); }
void CFlexGrid::SetColWidth(int col, int twips) {
  if (grid_) grid_->put_ColWidth(col, twips);
}
int CFlexGrid::GetClientWidth() { return static_cast<int>(GetLong(m::kClientWidth)); }
void CFlexGrid::GetSelection(int& row1, int& col1, int& row2, int& col2) {
  row1 = col1 = row2 = col2 = 0;
  if (!grid_) return;
  // These need no initial values because Selection sets all four before doing anything else.
  long r1, c1, r2, c2;
  Selection(&r1, &c1, &r2, &c2);
  row1 = static_cast<int>(r1);
  col1 = static_cast<int>(c1);
  row2 = static_cast<int>(r2);
  col2 = static_cast<int>(c2);
}
void CFlexGrid::ResetRowSel() {
  // With no rows there is no row 0 to point at, so the property is left alone.
  if (Rows() > 0) Put(m::kRowSel, platform::com::VariantOfI4(0));
}
COLORREF CFlexGrid::GetBackColorFixed() { return static_cast<COLORREF>(GetLong(m::kBackColorFixed)); }
void CFlexGrid::SetCellBackColor(int row, int col, COLORREF colour) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_UI4;
  v.ulVal = colour;
  PutCell(kCellBackColorSetting, row, col, v);
}
int CFlexGrid::GetIsCollapsed(int row) { return static_cast<int>(GetLong(m::kIsCollapsed, {platform::com::VariantOfI4(row)})); }
void CFlexGrid::SetIsCollapsed(int row, int state) { PutAt(m::kIsCollapsed, row, platform::com::VariantOfI4(state)); }
CZNQString CFlexGrid::GetColComboList(int col) { return GetTextOf(m::kColComboList, {platform::com::VariantOfI4(col)}); }
void CFlexGrid::SetColComboList(int col, const wchar_t* list) {
  VText t(list);
  PutAt(m::kColComboList, col, t.v);
}
CZNQString CFlexGrid::GetComboList() { return GetTextOf(m::kComboList); }
// The row and column are ignored: the list is set for the grid as a whole, and GetComboList reads
// back that same single value.
void CFlexGrid::SetComboList(int, int, const wchar_t* list) {
  VText t(list);
  Put(m::kComboList, t.v);
}
void CFlexGrid::SetCellChecked(int row, int col, bool checked) {
  // The grid's setting is not a boolean: checked is written as 1 and unchecked as 2, not 0.
  // GetCellCheckState returns these raw numbers.
  PutCell(kCellCheckedSetting, row, col, platform::com::VariantOfI4(checked ? 1 : 2));
}
void CFlexGrid::SetCellCheckState(int row, int col, int state) {
  PutCell(kCellCheckedSetting, row, col, platform::com::VariantOfI4(state));
}
short CFlexGrid::GetCellCheckState(int row, int col) {
  // Without a grid the result is 6, while a failed read gives 0, so the two cases can be told
  // apart.
  if (!grid_) return 6;
  return static_cast<short>(CellLong(kCellCheckedSetting, row, col, 0));
}
bool CFlexGrid::GetRowHidden(int row) { return GetLong(m::kRowHidden, {platform::com::VariantOfI4(row)}) != 0; }
void CFlexGrid::SetRowHidden(int row, bool hidden) { PutAt(m::kRowHidden, row, platform::com::VariantOfBool(hidden)); }
void CFlexGrid::SetMergeCells(int mode) { Put(m::kMergeCells, platform::com::VariantOfI4(mode)); }
void CFlexGrid::SetMergeRow(int row, bool merge) { PutAt(m::kMergeRow, row, platform::com::VariantOfBool(merge)); }
void CFlexGrid::SetColDataType(int col, int type) { PutAt(m::kColDataType, col, platform::com::VariantOfI4(type)); }
void CFlexGrid::SetCellProperty(int setting, int row1, int col1, int row2, int col2, int value) {
  if (grid_) grid_->put_Cell(setting, row1, col1, row2, col2, platform::com::VariantOfI4(value));
}

// One grid method does both jobs, and the auto-size mode decides which: 0 for column widths, 1 for
// row heights. Widths go first, so heights are measured with the new widths in place. A grid
// without rows or columns is skipped, since cols - 1 would then name no valid column.
void CFlexGrid::AutoSize(bool colWidths, bool rowHeights) {
  if (!grid_) return;
  const long rows = Rows(), cols = Cols();
  if (rows < 1 || cols < 1) return;
  const long mode = GetLong(m::kAutoSizeMode);
  if (colWidths) {
    Put(m::kAutoSizeMode, platform::com::VariantOfI4(0));
    grid_->AutoSize(0, cols - 1, VARIANT_FALSE, 90);
  }
  if (rowHeights) {
    Put(m::kAutoSizeMode, platform::com::VariantOfI4(1));
    grid_->AutoSize(0, cols - 1, VARIANT_FALSE, 90);
  }
  // The mode is a lasting grid property, so the value saved at the start is put back for later
  // automatic sizing.
  Put(m::kAutoSizeMode, platform::com::VariantOfI4(mode));
}

// Stores both colours but sends only the top one to the grid as its flat background. The gradient
// appears when UpdateWallPaper runs, and that method does nothing until the flag set here is true.
void CFlexGrid::SetBackColors(COLORREF top, COLORREF bottom) {
  wall_top_ = top;
  wall_bottom_ = bottom;
  wall_colours_set_ = true;
  Put(m::kBackColor, platform::com::VariantOfI4(static_cast<long>(top)));
}
void CFlexGrid::SetForeColor(COLORREF colour) { Put(m::kForeColor, platform::com::VariantOfI4(static_cast<long>(colour))); }
bool CFlexGrid::AddItemAt(const wchar_t* text, int row) {
  if (!grid_) return false;
  BSTR b = SysAllocString(text ? text : L"");
  const HRESULT hr = grid_->AddItem(b, row);
  SysFreeString(b);
  return SUCCEEDED(hr);
}
bool CFlexGrid::RemoveItem(int row) { return grid_ && SUCCEEDED(grid_->RemoveItem(row)); }
void CFlexGrid::SetColAlignment(int col, int alignment) { PutAt(m::kColAlignment, col, platform::com::VariantOfI4(alignment)); }
int CFlexGrid::GetComboIndex() { return static_cast<int>(GetLong(m::kComboIndex)); }
CZNQString CFlexGrid::GetComboItem(int index) { return GetTextOf(m::kComboItem, {platform::com::VariantOfI4(index)}); }
bool CFlexGrid::FinishEditing(bool cancel) {
  return grid_ && FAILED(grid_->FinishEditing(cancel ? VARIANT_TRUE : VARIANT_FALSE));
}
void CFlexGrid::EnableCellTips(bool on) { cell_tips_ = on; }
void CFlexGrid::SetTipText(const CZNQString& text) { tip_text_ = text; }

// Replaces any control held so far. The new one is created before the old is touched, so a false
// result leaves the wrapper as it was. True means that a control exists, not that it has a window:
// if window creation fails, the font, defaults and tooltip below are skipped.
bool CFlexGrid::Create(HWND parent, const HBITMAP* menuBitmaps) {
  gridkit::IGridControl* g = nullptr;
  if (FAILED(gridkit::CreateGridControl(&g)) || !g) return false;
  // The old grid is unhooked and its registrations dropped before control_owner_ is assigned,
  // since that assignment can destroy the old window.
  if (grid_) AttachGridEvents(grid_, nullptr);
  editor_registration_.reset();
  grid_registration_.reset();
  reference_.reset();
  control_owner_ = std::shared_ptr<gridkit::IGridControl>(g, [](gridkit::IGridControl* p) {
    // The window goes with the control: the last reference of a window-owning control closes it.
    HWND h = nullptr;
    p->get_hWnd(&h);
    if (h && IsWindow(h)) DestroyWindow(h);
    p->Release();
  });
  control_ = g;
  grid_ = g;
  AttachGridEvents(grid_, &sink_);
  // The window: a visible child with an empty rectangle; the caller places it with Move.
  gridkit::IGridControl* windowed = nullptr;
  (void)windowed;
  if (FAILED(MakeGridWindow(parent))) return true;
  HWND h = GridWindow();
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = 504;
  if (font_) {
    DeleteObject(font_);
    font_ = nullptr;
  }
  // If the metrics cannot be read, font_ stays null, and WM_SETFONT with a null font selects the
  // system font.
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, ncm.cbSize, &ncm, 0))
    font_ = CreateFontIndirectW(&ncm.lfMessageFont);
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  // Starting values for every grid made here. Setup later overrides some of them, among them
  // selection mode and merging, so a change here can be invisible in grids that call Setup.
  grid_->put_FixedCols(0);
  grid_->put_FixedRows(1);
  Put(m::kAllowUserResizing, platform::com::VariantOfI4(1));
  Put(m::kBackColorBkg, platform::com::VariantOfI4(0xFFFFFF));
  Put(m::kBackColor, platform::com::VariantOfI4(0xFFFFFF));
  Put(m::kSheetBorder, platform::com::VariantOfI4(0xFFFFFF));
  Put(m::kEditable, platform::com::VariantOfI4(0));
  Put(m::kGridLines, platform::com::VariantOfI4(1));
  Put(m::kSelectionMode, platform::com::VariantOfI4(3));
  Put(m::kFocusRect, platform::com::VariantOfI4(3));
  Put(m::kMergeCells, platform::com::VariantOfI4(1));
  Put(m::kOutlineBar, platform::com::VariantOfI4(0));
  Put(m::kScrollTrack, platform::com::VariantOfI4(-1));
  Put(m::kAutoResize, platform::com::VariantOfI4(-1));
  Put(m::kAutoSizeMode, platform::com::VariantOfI4(0));
  Put(m::kAutoSizeMouse, platform::com::VariantOfI4(-1));
  Put(m::kCellAlignment, platform::com::VariantOfI4(1));
  Put(m::kRedraw, platform::com::VariantOfI4(2));
  grid_registration_ = RegisterKeyboardInputWindow(h);
  // The old tooltip is destroyed before the new one is built, because it was tied to the previous
  // window.
  tooltip_.reset();
  tooltip_ = std::make_unique<CQJToolTip>(h, L"", false, false, 1500);
  // The array must hold two handles. Only the handles are copied, and the destructor does not
  // delete them, so the bitmaps must stay valid while the grid uses them.
  if (menuBitmaps) {
    menu_bitmaps_[0] = menuBitmaps[0];
    menu_bitmaps_[1] = menuBitmaps[1];
    PremultiplyBitmapAlpha(menu_bitmaps_[0]);
    PremultiplyBitmapAlpha(menu_bitmaps_[1]);
  }
  return true;
}

// Returns success only when activation succeeded and a window exists; an activation that succeeds
// without producing a window is reported as E_FAIL.
HRESULT CFlexGrid::MakeGridWindow(HWND parent) {
  // The control makes its window when activated in place with a parent.
  IOleObject* ole = nullptr;
  HRESULT hr = grid_->QueryInterface(IOleObject::kIid, reinterpret_cast<void**>(&ole));
  if (FAILED(hr)) return hr;
  RECT empty{0, 0, 0, 0};
  hr = ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, parent, &empty);
  ole->Release();
  HWND h = GridWindow();
  if (SUCCEEDED(hr) && h) {
    // The clip styles keep the grid from painting over sibling windows and over its own children,
    // such as an in-place editor.
    SetWindowLongPtrW(h, GWL_STYLE, GetWindowLongPtrW(h, GWL_STYLE) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  }
  return h ? hr : E_FAIL;
}

// Rebuilds the gradient at the current client size. The bitmap does not follow the window, so this
// has to be called again after a resize or a change of colours.
void CFlexGrid::UpdateWallPaper() {
  if (!wall_colours_set_ || !grid_) return;
  const RECT rc = GetClientRect();
  // An empty client area is raised to 1 by 1, because a DIB section cannot have a zero dimension.
  const int w = std::max<int>(1, rc.right - rc.left), h = std::max<int>(1, rc.bottom - rc.top);
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = w;
  bmi.bmiHeader.biHeight = -h;  // top-down rows
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 24;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp || !bits) return;
  // DIB rows are padded to a multiple of 4 bytes. A width of 5 takes 15 bytes of pixels: (120 +
  // 31) >> 5 is 4, times 4 gives a stride of 16.
  const int stride = ((w * 24 + 31) >> 5) * 4;
  auto* p = static_cast<unsigned char*>(bits);
  auto chan = [](COLORREF c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
  for (int y = 0; y < h; ++y) {
    // A vertical linear gradient, top colour at the first row, bottom colour at the last.
    const double t = h > 1 ? static_cast<double>(y) / (h - 1) : 0.0;
    // Blends one colour channel; the 0.5 rounds to nearest. With 255 at the top, 0 at the bottom
    // and 3 rows, the middle row has t = 0.5 and gets 127.5 + 0.5 = 128.
    const auto mix = [&](int shift) {
      return static_cast<unsigned char>(chan(wall_top_, shift) +
                                        (chan(wall_bottom_, shift) - chan(wall_top_, shift)) * t + 0.5);
    };
    const unsigned char r = mix(0), g = mix(8), b = mix(16);
    unsigned char* row = p + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < w; ++x) {
      // 24-bit DIB pixels are stored blue, green, red, the reverse of the byte order in a
      // COLORREF.
      row[x * 3] = b;
      row[x * 3 + 1] = g;
      row[x * 3 + 2] = r;
    }
  }
  // The grid receives only the handle, so this pointer keeps the bitmap alive and deletes it when
  // it is replaced or the wrapper goes.
  wallpaper_ = std::shared_ptr<HBITMAP>(new HBITMAP(bmp), [](HBITMAP* cell) {
    DeleteObject(*cell);
    delete cell;
  });
  Put(m::kWallPaperAlignment, platform::com::VariantOfI4(0));
  Put(m::kWallPaper, VHandle(bmp));
}

void CFlexGrid::SetSubtotalRow(const int& row, const bool& isSubtotal, const short& level) {
  PutAt(m::kIsSubtotal, row, platform::com::VariantOfBool(isSubtotal));
  PutAt(m::kRowOutlineLevel, row, platform::com::VariantOfI4(level));
}

// What counts as a selection depends on the mode: a range needs all four corners different from
// -1, row modes need at least one selected row, and an unlisted mode reports none.
bool CFlexGrid::HasSelection() {
  if (!grid_) return false;
  switch (GetLong(m::kSelectionMode)) {
    case 0: {
      long r1, c1, r2, c2;
      Selection(&r1, &c1, &r2, &c2);
      return r1 != -1 && c1 != -1 && r2 != -1 && c2 != -1;
    }
    case 1:
    case 3:
      return GetLong(m::kSelectedRows) > 0;
    default:
      return false;
  }
}

// Fills rows, discarding earlier contents, and returns their number. With minusOne each index is
// lowered by one, which turns grid rows into data rows when there is one header row: grid row 3 is
// returned as 2.
int CFlexGrid::GetSelectedRows(znq_shared_array<int>& rows, bool minusOne) {
  rows.clear();
  if (!grid_) return 0;
  const int d = minusOne ? 1 : 0;
  switch (GetLong(m::kSelectionMode)) {
    case 0: {
      long r1, c1, r2, c2;
      Selection(&r1, &c1, &r2, &c2);
      const long fixed = GetFixedRows();
      // Fixed rows inside the range are left out. With one fixed row and a range of 0 to 2, rows 1
      // and 2 are returned, or 0 and 1 with minusOne. A corner of -1 is dropped by the same test.
      for (long r = r1; r <= r2; ++r)
        if (r >= fixed) rows.push_back(static_cast<int>(r) - d);
      break;
    }
    case 1:
      rows.push_back(static_cast<int>(GetLong(m::kRow)) - d);
      break;
    case 3: {
      const long n = Rows();
      for (long r = 0; r < n; ++r)
        if (GetLong(m::kIsSelected, {platform::com::VariantOfI4(r)}) != 0) rows.push_back(static_cast<int>(r) - d);
      break;
    }
    default:
      break;
  }
  return static_cast<int>(rows.size());
}

void CFlexGrid::SelectRow(int row) {
  if (grid_) grid_->Select(row, 0, row, Cols() - 1);
}

// The counterpart of GetSelectedRows: plusOne undoes minusOne, so data row 2 selects grid row 3.
// It switches the grid to mode 3 and only turns rows on; it never deselects one itself.
void CFlexGrid::SelectRows(const znq_shared_array<int>& rows, bool plusOne) {
  if (!grid_) return;
  const unsigned char previous = suppress_sel_change_;
  suppress_sel_change_ = 1;
  // Restores the flag on every way out, exceptions included. It puts back the previous value
  // instead of 0, so a call made while notifications were already suppressed does not switch them
  // on early.
  struct Restore {
    unsigned char& flag;
    unsigned char value;
    ~Restore() { flag = value; }
  } restore{suppress_sel_change_, previous};
  Put(m::kSelectionMode, platform::com::VariantOfI4(3));
  for (std::size_t i = 0; i < rows.size(); ++i)
    PutAt(m::kIsSelected, rows[i] + (plusOne ? 1 : 0), platform::com::VariantOfBool(true));
}

// Mode 1 fits the columns to the client width, mode 0 only makes sure that the scroll bar setting
// is 3, and other values are merely remembered. The widths are computed once, so the call must be
// repeated when the client width or the column count changes.
void CFlexGrid::SetColumnsLayout(int mode) {
  columns_layout_ = mode;
  if (!grid_) return;
  const long cols = Cols();
  if (cols == 0) return;
  if (mode == 0) {
    if (GetLong(m::kScrollBars) != 3) Put(m::kScrollBars, platform::com::VariantOfI4(3));
  } else if (mode == 1) {
    const long width = GetLong(m::kClientWidth) / cols;
    // The last column is skipped and stretched by the grid instead, so it absorbs the division
    // remainder: a width of 1000 over 3 columns sets two to 333 and leaves 334 for the third.
    for (long c = 0; c + 1 < cols; ++c) grid_->put_ColWidth(c, width);
    Put(m::kScrollBars, platform::com::VariantOfI4(2));
    if (GetLong(m::kExtendLastCol) == 0) Put(m::kExtendLastCol, platform::com::VariantOfBool(true));
  }
}

void CFlexGrid::EnableMergeCells() { Put(m::kMergeCells, platform::com::VariantOfI4(1)); }
void CFlexGrid::DisableMergeCells() { Put(m::kMergeCells, platform::com::VariantOfI4(0)); }

void CFlexGrid::SetCellComboButton(int row, int col) {
  // The button is drawn only when the grid has a combo list, so SetComboList must come before this
  // call.
  if (!grid_ || GetComboList().empty()) return;
  const int h = TwipsToPixels(static_cast<double>(CellLong(kCellHeightSetting, row, col, 0)));
  IPictureDisp* pic = CreateComboButtonPicture(GridWindow(), h, h - 1);
  if (!pic) return;
  IPicture* p = nullptr;
  OLE_HANDLE handle = 0;
  if (SUCCEEDED(pic->QueryInterface(IPicture::kIid, reinterpret_cast<void**>(&p))) && p) {
    p->get_Handle(&handle);
    p->Release();
  }
  // Hands over the reference that came with the new picture. The handle read above belongs to that
  // picture, so the picture must stay in pictures_ while the cell shows it.
  KeepPicture(row, col, pic);
  PutCell(kCellPictureAlignmentSetting, row, col, platform::com::VariantOfI4(7));
  PutCell(kCellPictureSetting, row, col,
          VHandle(reinterpret_cast<void*>(static_cast<std::uintptr_t>(handle))));
}

bool CFlexGrid::GetCellRect(int row, int col, RECT& pixels) {
  if (!grid_) return false;
  // Row and column are checked here because a failed cell read gives 0 and would otherwise pass as
  // a rectangle at the origin.
  if (row < 0 || row >= Rows() || col < 0 || col >= Cols()) return false;
  const long l = CellLong(kCellLeftSetting, row, col, 0), t = CellLong(kCellTopSetting, row, col, 0);
  const long w = CellLong(kCellWidthSetting, row, col, 0), hh = CellLong(kCellHeightSetting, row, col, 0);
  // Twips per pixel are held at 1 or more, so the divisions below cannot divide by zero.
  const int tx = std::max(1, FlexGrid::XPixelsToTwips(1)), ty = std::max(1, FlexGrid::YPixelsToTwips(1));
  pixels.left = l / tx;
  pixels.top = t / ty;
  // The far edge is divided as a sum, not as a separately rounded width, so neighbouring cells
  // meet without gaps. At 15 twips per pixel, left 20 and width 40 give edges 1 and 4, while
  // rounding the width alone would give 1 + 2 = 3.
  pixels.right = (l + w) / tx;
  pixels.bottom = (t + hh) / ty;
  return true;
}

void CFlexGrid::ShowTip(const wchar_t* text) {
  // The tooltip is made in Create once the window exists, so on a wrapper without one this does
  // nothing.
  if (!tooltip_) return;
  tooltip_->SetText(text);
  tooltip_->ShowAt();
}
void CFlexGrid::HideTip() {
  if (tooltip_) tooltip_->Hide();
}
void CFlexGrid::SetSelChangeHandler(const FlexGrid::SelChangeHandler& f) { on_sel_change_ = f; }
void CFlexGrid::SetChangeEditHandler(const FlexGrid::ChangeEditHandler& f) { on_change_edit_ = f; }
void CFlexGrid::SetDrawCellHandler(const FlexGrid::DrawCellHandler& f) { on_draw_cell_ = f; }
void CFlexGrid::SetComboDrawItemHandler(const FlexGrid::ComboDrawItemHandler& f) { on_combo_draw_item_ = f; }
void CFlexGrid::SetBeforeSelChangeHandler(const FlexGrid::BeforeSelChangeHandler& f) {
  on_before_sel_change_ = f;
}
void CFlexGrid::SetBeforeRowColChangeHandler(const FlexGrid::BeforeRowColChangeHandler& f) {
  on_before_row_col_change_ = f;
}
void CFlexGrid::SetDblClickHandler(const FlexGrid::NotifyHandler& f) { on_dbl_click_ = f; }
void CFlexGrid::SetSetFocusHandler(const FlexGrid::NotifyHandler& f) { on_set_focus_ = f; }
void CFlexGrid::SetKillFocusHandler(const FlexGrid::NotifyHandler& f) { on_kill_focus_ = f; }
void CFlexGrid::SetTipZone(bool enable, int from, int to) {
  tip_zone_ = enable;
  tip_zone_from_ = from;
  tip_zone_to_ = to;
}
void CFlexGrid::SetMouseDownHandler(const FlexGrid::MouseHandler& f) { on_mouse_down_ = f; }
void CFlexGrid::SetKeyDownHandler(const FlexGrid::KeyHandler& f) { on_key_down_ = f; }
void CFlexGrid::SetMouseMoveHandler(const FlexGrid::MouseHandler& f) { on_mouse_move_ = f; }
void CFlexGrid::SetBeforeMouseDownHandler(const FlexGrid::BeforeMouseDownHandler& f) {
  on_before_mouse_down_ = f;
}
void CFlexGrid::SetKeyUpHandler(const FlexGrid::KeyHandler& f) { on_key_up_ = f; }
// Only remembers the style. The grid's selection mode is not changed, and GetSelectionStyle, which
// asks the grid, does not reflect it.
void CFlexGrid::SetSelectionStyle(int style) { selection_style_ = style; }
gridkit::IGridControl* CFlexGrid::GetGrid() { return grid_; }
void CFlexGrid::EnableContextMenuKey(bool on) { context_menu_key_ = on ? 1 : 0; }
HWND CFlexGrid::GetHwnd() { return grid_ ? GridWindow() : nullptr; }
void CFlexGrid::Show(int showCommand) {
  if (HWND h = GetHwnd()) ShowWindow(h, showCommand);
}
RECT CFlexGrid::GetClientRect() {
  RECT r{0, 0, 0, 0};
  if (!grid_) return r;
  if (HWND h = GridWindow()) {
    ::GetClientRect(h, &r);
    return r;
  }
  // Without a window the size comes from the control's stored extent, in units of 0.01 mm, 2540 to
  // the inch: an extent of 5080 at 96 dots per inch gives 192 pixels. If that fails too, the
  // rectangle stays empty.
  IOleObject* ole = nullptr;
  if (SUCCEEDED(grid_->QueryInterface(IOleObject::kIid, reinterpret_cast<void**>(&ole))) && ole) {
    SIZEL ext{};
    if (SUCCEEDED(ole->GetExtent(DVASPECT_CONTENT, &ext))) {
      HDC dc = GetDC(nullptr);
      // 96 dots per inch is assumed when no screen device context can be had.
      const int lx = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96, ly = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
      if (dc) ReleaseDC(nullptr, dc);
      r.right = MulDiv(lx, ext.cx, 2540);
      r.bottom = MulDiv(ly, ext.cy, 2540);
    }
    ole->Release();
  }
  return r;
}
void CFlexGrid::Move(int x, int y, int width, int height) {
  if (HWND h = GetHwnd()) MoveWindow(h, x, y, width, height, TRUE);
}

}  // namespace widgora

// ---- exports ------------------------------------------------------------------------------------

namespace FlexGrid {

// Takes ownership of the bitmap, which is deleted when the last copy goes, including references
// held for cells by SetCellPicture. A null bitmap gives an empty pointer, so DeleteObject is not
// called for it.
SharedCellPicture::SharedCellPicture(HBITMAP bitmap)
    : bitmap_(bitmap ? std::shared_ptr<void>(bitmap, [](void* b) { ::DeleteObject(static_cast<HBITMAP>(b)); })
                     : nullptr) {}

// The wrapper starts without a control; until Create succeeds, its getters return their defaults
// and its setters do nothing to a grid.
boost::shared_ptr<IFlexGrid> CreateNew() { return boost::make_shared<widgora::CFlexGrid>(); }

// Returns an empty pointer for a null control or one without the grid interface, so the caller has
// to test the result.
boost::shared_ptr<IFlexGrid> FromControl(IUnknown* control) {
  if (!control) return {};
  auto wrapper = boost::make_shared<widgora::CFlexGrid>();
  if (!wrapper->AttachControl(control)) return {};
  return wrapper;
}

// The pixel count is scaled for the display first and then converted, so the argument is a design
// size rather than a physical one. If 10 scales to 15 and a pixel is 10 twips, the result is 150.
int XPixelsToTwips(int pixels) { return widgora::ScaleForDpi(pixels) * widgora::TwipsPerPixelX(); }
int YPixelsToTwips(int pixels) { return widgora::ScaleForDpi(pixels) * widgora::TwipsPerPixelY(); }

}  // namespace FlexGrid
