// The grid control object: window, drawing, input, the in-cell editor, events and the dual
// interface. Everything runs on the thread that made the grid; dispatch calls from other threads
// are carried there by the COM layer, and C++ calls from other threads are carried the same way.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/text.h"
#include "platform/com/atl.h"
#include "platform/com/com.h"
#include "platform/com/control.h"
#include "platform/com/font.h"
#include "platform/comctl/comctl.h"
#include "platform/flexgrid/grid.h"
#include "platform/gdi/gdi.h"
#include "platform/winapi/winapi.h"

using namespace platform::com;

namespace gridkit {
namespace {

constexpr int kPad = 2;             // pixels between a cell's edge and its text
constexpr int kOutlineIndent = 12;  // pixels per outline level in the outline column
// The outline box is drawn at exactly this size, 9 pixels square. A check box adds 4 and comes out
// 13; PaintCell and TextInsets both add that 4, so the two must change together.
constexpr int kBoxSize = 9;         // the outline bar's +/- box and check boxes are this many pixels
// Taken off the right of the in-cell editor in BeginEdit, painted by PaintCell one pixel inside
// the cell's right edge, and tested with that same extra pixel when the mouse goes down. The uses
// have to agree, or clicks miss the button that is seen.
constexpr int kButtonWidth = 14;
constexpr WPARAM kKeyF4 = 0x73;
constexpr UINT kRepaintLater = WM_USER + 0x3A1;  // a painting stopped half-way asks again
constexpr UINT kSettleLayout = WM_USER + 0x3A2;   // a deferred layout is done when nobody asked for it

// A COLORREF keeps red in its low byte: Rgb(10, 36, 106) gives 0x6A240A. The parts are not masked,
// so each has to be 0 to 255 or it spills into the next one.
COLORREF Rgb(int r, int g, int b) { return static_cast<COLORREF>(r | (g << 8) | (b << 16)); }

// Goes through COM's own conversion, so a Boolean true arrives as -1 and numeric text as its
// number. On failure *out keeps what it held, which lets a caller leave a default there. A VT_I4
// result holds no allocation, so nothing has to be cleared.
bool ToLong(const VARIANT* v, long* out) {
  if (!v) return false;
  VARIANT x;
  VariantInit(&x);
  if (FAILED(VariantChangeType(&x, v, 0, VT_I4))) return false;
  *out = x.lVal;
  return true;
}
// The length comes from the BSTR and not from a terminator, so characters after an embedded null
// survive. A null BSTR counts as an empty text. The converted string belongs to this function and
// is freed once it has been copied out.
bool ToText(const VARIANT* v, std::wstring* out) {
  if (!v) return false;
  VARIANT x;
  VariantInit(&x);
  if (FAILED(VariantChangeType(&x, v, 0, VT_BSTR))) return false;
  out->assign(x.bstrVal ? x.bstrVal : L"", x.bstrVal ? SysStringLen(x.bstrVal) : 0);
  VariantClear(&x);
  return true;
}
// Wraps the address of a flag or key code so that an event handler can write its answer there; the
// firing code reads *p after the event returns. The variable has to outlive the call, and the
// variant owns nothing, so it is never cleared.
VARIANT RefI2(SHORT* p) {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_I2 | VT_BYREF;
  x.piVal = p;
  return x;
}

// Declared ahead because WindowClass stores its address, while its body needs the finished
// GridControl class.
LRESULT CALLBACK GridProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
// The shift state events carry: 1 Shift, 2 Ctrl, 4 Alt.
long ShiftState() {
  return (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
         (GetKeyState(VK_MENU) < 0 ? 4 : 0);
}
// One pair of hooks for the whole process, set by SetGridWindowHooks and called from WM_CREATE and
// WM_DESTROY with the control and its window. Null means that nobody listens.
GridWindowHook g_grid_created = nullptr;
GridWindowHook g_grid_destroyed = nullptr;
LRESULT CALLBACK EditorProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// Registers the grid's window class when the first window is wanted. The flag stays false after a
// failure, so the next MakeWindow tries again instead of building on a class that does not exist.
struct WindowClass {
  bool registered = false;
  void Ensure() {
    if (registered) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Without this style Windows sends two plain presses instead of WM_LBUTTONDBLCLK, and the
    // DblClick event would never fire.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &GridProc;
    // Room for one pointer in each window: the GridControl, written at offset 0 during
    // WM_NCCREATE, read back by FromWindow and zeroed when object and window part.
    wc.cbWndExtra = sizeof(void*);
    // The arrow, which a cursor set in a mouse event replaces until the next move.
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kGridWindowClass;
    registered = RegisterClassExW(&wc) != 0;
  }
} g_class;

// The model m_ holds the cells and the counts; this class adds pixels, scroll position, editing
// and events. A change goes to the model first and then through Changed, ChangedSize or
// ChangedCells, which see to the layout, an editor whose cell is gone, and repainting. generation_
// rises with changes of structure, so code that has just fired an event can tell that its row and
// column numbers may be stale.
class GridControl : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<GridControl, &kGridClsid>,
                    public IDispatchImpl<GridControl, IGridControl>,
                    public IConnectionPointContainerImpl<GridControl>,
                    public IOleObject,
                    public IOleInPlaceObject,
                    public IPersistPropertyBag,
                    public IPersistStreamInit,
                    public IProvideClassInfo2 {
 public:
  // COM_INTERFACE_ENTRY2 names the derived interface that answers for a base: IDispatch is reached
  // through IGridControl and IOleWindow through IOleInPlaceObject.
  BEGIN_COM_MAP(GridControl)
  COM_INTERFACE_ENTRY(IGridControl)
  COM_INTERFACE_ENTRY2(IDispatch, IGridControl)
  COM_INTERFACE_ENTRY(IConnectionPointContainer)
  COM_INTERFACE_ENTRY(IOleObject)
  COM_INTERFACE_ENTRY(IOleInPlaceObject)
  COM_INTERFACE_ENTRY2(IOleWindow, IOleInPlaceObject)
  COM_INTERFACE_ENTRY(IPersistPropertyBag)
  COM_INTERFACE_ENTRY(IPersistStreamInit)
  COM_INTERFACE_ENTRY(IProvideClassInfo2)
  COM_INTERFACE_ENTRY2(IProvideClassInfo, IProvideClassInfo2)
  END_COM_MAP()

  GridControl() {
    // The events interface that sinks can connect to; Fire raises its events on this same
    // identifier, so the two have to stay equal.
    InitConnectionPoints({kGridEventsIid});
    // A default cell measures 64 by 18 pixels at whatever resolution the screen has. Kept in twips
    // that is 960 by 270 at 96 pixels per inch, where a pixel is 15 twips.
    dpi_ = platform::winapi::LogPixels();
    default_col_tw_ = PixelsToTwips(64, dpi_);
    default_row_tw_ = PixelsToTwips(18, dpi_);
  }
  // The order of the teardown matters. Sinks are disconnected first, then the editor and the
  // window lose their pointers to this object, and only then does Close destroy the window. The
  // messages of that destruction find no object, so none of them can take a reference on one whose
  // count has already reached zero.
  void FinalRelease() {
    CloseConnectionPoints();
    // The count is zero now: the window's messages must no longer reach this object.
    if (editor_) DetachEditor(editor_);
    if (hwnd_) SetWindowLongPtrW(hwnd_, 0, 0);
    editor_ = nullptr;
    Close(OLECLOSE_NOSAVE);
  }

  static const DispatchTable& DispatchMembers();

  // ---- the window --------------------------------------------------------------------------
  HRESULT MakeWindow(HWND parent, int id, const RECT& r) {
    // A grid has one window at a time, so asking again changes nothing, and a container may repeat
    // its activation verb. After Close hwnd_ is null and a later call makes a new window.
    if (hwnd_) return S_OK;
    // The in-cell editor is the common edit control: its library must be loaded.
    static const bool controls = [] {
      const INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
      return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)controls;
    g_class.Ensure();
    // `this` travels as the creation parameter: GridProc stores it during WM_NCCREATE, so messages
    // sent while the window is still being made already reach Proc. WM_CREATE is one of them and
    // comes before hwnd_ is assigned here, which is why the created hook is given the handle from
    // the message.
    hwnd_ = CreateWindowExW(0, kGridWindowClass, L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, this);
    if (!hwnd_) return E_FAIL;
    // Messages that arrived during creation found hwnd_ still null, and UpdateScrollBars does
    // nothing then. The bars get their first fit here.
    UpdateScrollBars();
    return S_OK;
  }
  LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT EditorMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  // The edit control's own procedure, saved when BeginEdit puts EditorProc in its place.
  // EditorMessage passes on to it what it does not use up itself, and DetachEditor puts it back.
  WNDPROC editor_proc_ = nullptr;

  // ---- IGridControl ------------------------------------------------------------------------
#define GRID_ON_OWNER(call)                                                             \
  if (!OnOwnerThread()) return CallInApartment(OwnerApartment(), [&] { return call; }); \
  do {                                                                                  \
  } while (0)

  HRESULT get_Rows(long* v) override { return Out(v, m_.rows()); }
  HRESULT put_Rows(long v) override {
    // On another thread GRID_ON_OWNER repeats this same call in the owner's apartment and returns
    // its result; on the owner's thread it falls through. It stands before the change, so the
    // model is written on the thread that owns it.
    GRID_ON_OWNER(put_Rows(v));
    // `true` says the structure changed: generation_ rises and the scroll position is fitted to
    // the new counts. When the model refuses the number, its error passes through Changed without
    // any of that.
    return Changed(m_.SetRows(v), true);
  }
  HRESULT get_Cols(long* v) override { return Out(v, m_.cols()); }
  HRESULT put_Cols(long v) override {
    GRID_ON_OWNER(put_Cols(v));
    return Changed(m_.SetCols(v), true);
  }
  HRESULT get_FixedRows(long* v) override { return Out(v, m_.fixed_rows); }
  HRESULT put_FixedRows(long v) override {
    GRID_ON_OWNER(put_FixedRows(v));
    // A new count of fixed rows scrolls back to the first scrollable row.
    const HRESULT hr = m_.SetFixedRows(v);
    if (SUCCEEDED(hr)) top_row_ = FirstScrollRow();
    return Changed(hr, true);
  }
  HRESULT get_FixedCols(long* v) override { return Out(v, m_.fixed_cols); }
  HRESULT put_FixedCols(long v) override {
    GRID_ON_OWNER(put_FixedCols(v));
    const HRESULT hr = m_.SetFixedCols(v);
    if (SUCCEEDED(hr)) left_col_ = FirstScrollCol();
    return Changed(hr, true);
  }
  HRESULT AddItem(BSTR text, long row) override {
    GRID_ON_OWNER(AddItem(text, row));
    return Changed(m_.AddItem(std::wstring_view(text ? text : L"", text ? SysStringLen(text) : 0), row),
                   true);
  }
  HRESULT RemoveItem(long row) override {
    GRID_ON_OWNER(RemoveItem(row));
    return Changed(m_.RemoveItem(row), true);
  }
  HRESULT Clear(long where, long what) override {
    GRID_ON_OWNER(Clear(where, what));
    // Clearing goes through as no change of structure, so generation_ and the scroll position stay
    // as they are and the window is only painted again.
    return Changed(m_.Clear(where, what), false);
  }
  HRESULT get_TextMatrix(long r, long c, BSTR* v) override {
    // The result is nulled before anything else can fail, so a caller that frees the string after
    // an error frees nothing.
    if (!v) return E_POINTER;
    *v = nullptr;
    GRID_ON_OWNER(get_TextMatrix(r, c, v));
    if (!m_.RowOk(r) || !m_.ColOk(c)) return E_INVALIDARG;
    *v = SysAllocStringLen(m_.Text(r, c).data(), static_cast<UINT>(m_.Text(r, c).size()));
    return S_OK;
  }
  HRESULT put_TextMatrix(long r, long c, BSTR v) override {
    GRID_ON_OWNER(put_TextMatrix(r, c, v));
    // A new text alters no row height or column width, so only this cell is invalidated and no
    // layout follows.
    return ChangedCells(m_.SetText(r, c, std::wstring_view(v ? v : L"", v ? SysStringLen(v) : 0)), r, c, r, c);
  }
  HRESULT get_Cell(long setting, long r1, long c1, long r2, long c2, VARIANT* v) override;
  HRESULT put_Cell(long setting, long r1, long c1, long r2, long c2, const VARIANT& v) override;
  HRESULT get_Row(long* v) override { return Out(v, m_.row); }
  HRESULT put_Row(long v) override {
    GRID_ON_OWNER(put_Row(v));
    if (!m_.RowOk(v)) return E_INVALIDARG;
    // Both ends of the selection move, so a wider selection shrinks to the one cell. A handler may
    // cancel the move inside MoveCursor; the cursor then stays where it was and S_OK is returned
    // all the same.
    MoveCursor(v, m_.col, v, m_.col);
    return S_OK;
  }
  HRESULT get_Col(long* v) override { return Out(v, m_.col); }
  HRESULT put_Col(long v) override {
    GRID_ON_OWNER(put_Col(v));
    if (!m_.ColOk(v)) return E_INVALIDARG;
    MoveCursor(m_.row, v, m_.row, v);
    return S_OK;
  }
  HRESULT Select(long r1, long c1, long r2, long c2) override {
    GRID_ON_OWNER(Select(r1, c1, r2, c2));
    // A negative second corner means the same as the first: Select(3, 1, -1, -1) selects the
    // single cell (3, 1). The cursor goes to the first corner and the end of the range to the
    // second.
    if (r2 < 0) r2 = r1;
    if (c2 < 0) c2 = c1;
    if (!m_.RangeOk(r1, c1, r2, c2)) return E_INVALIDARG;
    MoveCursor(r1, c1, r2, c2);
    return S_OK;
  }
  HRESULT CellBorder(std::uint32_t color, long left, long top, long right, long bottom, long vertical,
                     long horizontal) {
    GRID_ON_OWNER(CellBorder(color, left, top, right, bottom, vertical, horizontal));
    long r1, c1, r2, c2;
    m_.SelectedRange(&r1, &c1, &r2, &c2);
    return ChangedCells(m_.SetBorders(r1, c1, r2, c2, color, left, top, right, bottom, vertical, horizontal), r1,
                        c1, r2, c2);
  }
  HRESULT get_ColWidth(long c, long* v) override {
    if (!m_.ColOk(c)) return E_INVALIDARG;
    return Out(v, ColTw(c));
  }
  HRESULT put_ColWidth(long c, long v) override {
    GRID_ON_OWNER(put_ColWidth(c, v));
    // -1 gives the column back its default width, which get_ColWidth then reports, 960 twips at 96
    // pixels per inch. The upper limit of 1,000,000 twips is about 66,667 pixels there.
    if (!m_.ColOk(c) || v < -1 || v > 1'000'000) return E_INVALIDARG;
    m_.Col(c).width = v;
    return ChangedSize();
  }
  HRESULT get_RowHeight(long r, long* v) override {
    if (!m_.RowOk(r)) return E_INVALIDARG;
    return Out(v, RowTw(r));
  }
  HRESULT put_RowHeight(long r, long v) override {
    GRID_ON_OWNER(put_RowHeight(r, v));
    if (!m_.RowOk(r) || v < -1 || v > 1'000'000) return E_INVALIDARG;
    m_.Row(r).height = v;
    return ChangedSize();
  }
  HRESULT get_Clip(BSTR* v) override {
    if (!v) return E_POINTER;
    GRID_ON_OWNER(get_Clip(v));
    const std::wstring s = m_.GetClip();
    *v = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
    return S_OK;
  }
  HRESULT put_Clip(BSTR v) override {
    GRID_ON_OWNER(put_Clip(v));
    m_.PutClip(std::wstring_view(v ? v : L"", v ? SysStringLen(v) : 0));
    // How far the pasted text reaches is the model's affair, so the whole window is painted again
    // instead of a range of cells.
    return Changed(S_OK, false);
  }
  HRESULT EditCell() override {
    GRID_ON_OWNER(EditCell());
    // The 0 means no typed character: the editor opens with its whole text selected and nothing
    // entered into it yet.
    BeginEdit(m_.row, m_.col, 0);
    return S_OK;
  }
  HRESULT FinishEditing(VARIANT_BOOL cancel) override {
    GRID_ON_OWNER(FinishEditing(cancel));
    if (cancel)
      CancelEdit();
    else
      CommitEdit();
    return S_OK;
  }
  HRESULT get_EditWindow(HWND* v) override {
    if (!v) return E_POINTER;
    *v = editor_;
    return S_OK;
  }
  HRESULT AutoSize(long c1, long c2, VARIANT_BOOL equal, long extra) override;
  HRESULT FitRowHeights(long c1, long c2, bool equal, long extra);
  HRESULT put_Sort(long order) override;
  HRESULT get_hWnd(HWND* v) override {
    if (!v) return E_POINTER;
    *v = hwnd_;
    return S_OK;
  }
  // The sink is kept as a bare pointer with no reference taken, so whoever sets it keeps it alive
  // until it sets another one or null. Fire calls it after the sinks of the connection point.
  HRESULT SetDirectSink(IGridEventSink* sink) override {
    direct_ = sink;
    return S_OK;
  }
  long PaintCount() override { return paint_count_; }
  HRESULT SetVirtualCells(long firstCol, VirtualCellProvider provider) override;

  // ---- IOleObject and in-place activation --------------------------------------------------
  HRESULT SetClientSite(IOleClientSite* site) override {
    // The new site gains its reference before the old one loses its own, so setting the same site
    // again cannot drop the last reference in between.
    if (site) site->AddRef();
    if (site_) site_->Release();
    site_ = site;
    return S_OK;
  }
  HRESULT GetClientSite(IOleClientSite** site) override {
    if (!site) return E_POINTER;
    if (site_) site_->AddRef();
    *site = site_;
    return S_OK;
  }
  HRESULT Close(DWORD) override {
    // DestroyWindow runs WM_DESTROY before it returns, and that already detaches the editor and
    // nulls hwnd_. In FinalRelease the window no longer knows this object, so the assignment after
    // it is what clears the handle. A second Close finds nothing left to do.
    if (hwnd_) DestroyWindow(hwnd_);
    hwnd_ = nullptr;
    if (site_) site_->Release();
    site_ = nullptr;
    return S_OK;
  }
  HRESULT DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND parent, LPCRECT pos) override {
    // The three verbs accepted here come to the same thing: the window is made under `parent`, 320
    // by 200 pixels when no position is given. Any other verb is refused.
    if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_SHOW && verb != OLEIVERB_PRIMARY)
      return E_NOTIMPL;
    return MakeWindow(parent, 0, pos ? *pos : RECT{0, 0, 320, 200});
  }
  HRESULT GetUserClassID(CLSID* clsid) override { return GetClassID(clsid); }
  HRESULT SetExtent(DWORD, SIZEL*) override { return S_OK; }
  HRESULT GetExtent(DWORD, SIZEL* s) override {
    // In hundredths of a millimetre: 320 * 2540 / 96 = 8467 and 200 * 2540 / 96 = 5292, the same
    // 320 by 200 pixels that DoVerb falls back to.
    if (s) *s = SIZE{8467, 5292};
    return S_OK;
  }
  HRESULT GetMiscStatus(DWORD, DWORD* status) override {
    if (!status) return E_POINTER;
    *status = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
              OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;
    return S_OK;
  }
  HRESULT GetWindow(HWND* h) override {
    if (!h) return E_POINTER;
    *h = hwnd_;
    return hwnd_ ? S_OK : E_FAIL;
  }
  HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT InPlaceDeactivate() override { return Close(OLECLOSE_NOSAVE); }
  HRESULT UIDeactivate() override { return S_OK; }
  HRESULT SetObjectRects(LPCRECT pos, LPCRECT) override {
    // Only the position rectangle is used, not the clipping one. If the size differs, MoveWindow
    // brings a WM_SIZE, and the handling of that fits the scroll position and the bars.
    if (hwnd_ && pos)
      MoveWindow(hwnd_, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top, TRUE);
    return S_OK;
  }
  HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }

  // ---- persistence ---------------------------------------------------------------------------
  HRESULT GetClassID(CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = kGridClsid;
    return S_OK;
  }
  HRESULT InitNew() override { return S_OK; }
  HRESULT Load(IPropertyBag* bag, IErrorLog*) override {
    PropertyMap props;
    if (FAILED(BagProperties(bag, &props))) return E_INVALIDARG;
    // Loaded values go through the same dispatch table as a script's assignments and meet the same
    // checks. One that is refused is left out, and the load still succeeds.
    ApplyGridProperties(static_cast<IGridControl*>(this), props);
    return S_OK;
  }
  HRESULT Save(IPropertyBag* bag, BOOL, BOOL) override {
    PropertyMap props;
    SaveProps(&props);
    for (const Property& p : props.items()) bag->Write(p.name().c_str(), const_cast<VARIANT*>(&p.value()));
    return S_OK;
  }
  // S_FALSE means unchanged since the last save, and it is the answer at all times, so a container
  // that asks first sees no need to save.
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT Load(IStream* stream) override {
    PropertyMap props;
    const HRESULT hr = LoadPropertyStream(stream, &props, nullptr);
    if (FAILED(hr)) return hr;
    ApplyGridProperties(static_cast<IGridControl*>(this), props);
    return S_OK;
  }
  HRESULT Save(IStream* stream, BOOL) override {
    PropertyMap props;
    SaveProps(&props);
    return SavePropertyStream(props, stream);
  }
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override {
    if (size) size->QuadPart = 4096;
    return S_OK;
  }
  HRESULT GetClassInfo(ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetGUID(DWORD kind, GUID* guid) override {
    if (!guid) return E_POINTER;
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
    *guid = kGridEventsIid;
    return S_OK;
  }

  // ---- state reached by the dispatch table ------------------------------------------------------
  GridModel m_;
  HWND hwnd_ = nullptr;
  // Null between edits, but also during an edit in a grid that has no window. Whether an edit is
  // open is told by editing_, not by this handle.
  HWND editor_ = nullptr;
  // Holds one reference, dropped by Close or when SetClientSite brings another site.
  IOleClientSite* site_ = nullptr;
  IGridEventSink* direct_ = nullptr;
  int dpi_ = 96;
  long default_col_tw_ = 960, default_row_tw_ = 270;
  // Where a deferred layout may be waiting, read these through TopRow() and LeftCol(), which
  // settle it first; otherwise the position can lie beyond the last page of the new sizes.
  long top_row_ = 1, left_col_ = 1;
  // Up while UpdateScrollBars runs. Showing or hiding a bar changes the client area, and the
  // WM_SIZE this sends calls UpdateScrollBars again from inside itself.
  bool updating_bars_ = false;
  bool layout_pending_ = false;  // counts or sizes changed since the last layout
  int editable_ = kEditNone;
  int redraw_ = kRedrawDirect;
  int merge_cells_ = kMergeNever;
  bool outline_bar_ = false, high_light_ = true, allow_selection_ = true, allow_big_selection_ = true;
  bool focus_rect_ = true, extend_last_col_ = false, grid_lines_ = true, enabled_ = true;
  bool word_wrap_ = false, ellipsis_ = false, show_combo_button_ = true, check_click_toggles_ = true;
  int scroll_bars_ = kScrollBoth;
  long long font_size_cy_ = 82500;  // points x 10000: 8.25 pt, 11 px at 96 pixels per inch
  bool font_bold_ = false, font_italic_ = false;
  bool owner_draw_ = false;
  // Text widths (pixels) AutoSize measured, plain and bold, for the font they were measured
  // with: a grid that is refilled after each edit measures only the texts that are new to it.
  struct MeasuredWidths {
    // No real font size equals -1, so the first AutoSize finds a mismatch and starts a new record.
    long long size = -1;
    int dpi = 0;
    bool bold = false, italic = false;
    std::unordered_map<std::wstring, long> widths[2];
  };
  MeasuredWidths measured_;
  // Kept for callers that read them back; row heights are not measured.
  int auto_size_mode_ = 0, allow_user_resizing_ = 0, outline_bar_mode_ = 0;
  // A resize the user is dragging: the column's right or the row's bottom edge, and where the
  // column's left (row's top) is, in client pixels.
  enum class UserResize { kNone, kCol, kRow };
  UserResize user_resize_ = UserResize::kNone;
  long user_resize_index_ = -1;
  int user_resize_origin_ = 0;
  bool auto_resize_ = false, auto_size_mouse_ = false, scroll_track_ = true, tool_tips_ = false;
  COLORREF back_ = Rgb(255, 255, 255), back_bkg_ = Rgb(128, 128, 128), back_fixed_ = Rgb(212, 208, 200);
  COLORREF back_sel_ = Rgb(10, 36, 106), fore_ = Rgb(0, 0, 0), fore_sel_ = Rgb(255, 255, 255);
  COLORREF sheet_border_ = Rgb(0, 0, 0), grid_color_ = Rgb(192, 192, 192),
           grid_color_fixed_ = Rgb(128, 128, 128);
  // Borrowed: this class never deletes the bitmap, so whoever set it keeps it valid for as long as
  // it is set.
  HBITMAP wallpaper_ = nullptr;
  int wallpaper_alignment_ = 9;  // tiled
  // Grown on demand by the MergeRow and MergeCol setters. An index past the end reads as false, so
  // readers compare with the size before they look.
  std::vector<bool> merge_row_, merge_col_;
  // The cell under the mouse, -1 for both when there is none. The mouse messages set them before
  // firing their events, so that a handler reading MouseRow and MouseCol sees the cell the event
  // is about.
  long mouse_row_ = -1, mouse_col_ = -1;
  long paint_count_ = 0;
  std::wstring tooltip_text_;

  // Editing.
  bool editing_ = false;
  platform::Utf16CharJoiner typed_;  // a character beyond the BMP comes as two WM_CHARs
  // Up while the ValidateEdit handlers of a commit run. CommitEdit and CancelEdit do nothing then,
  // so a handler that scrolls the grid or takes the focus away cannot finish the same edit a
  // second time.
  bool finishing_ = false;
  long edit_row_ = -1, edit_col_ = -1;
  std::optional<std::wstring> committed_virtual_text_;  // EditText during a virtual cell's AfterEdit
  std::wstring combo_list_;  // ComboList: set in BeforeEdit, wins for that edit
  bool combo_list_set_ = false;
  ComboList list_;
  // Position in list_.items of the text being edited, or -1 when the text is not one of the items.
  long combo_index_ = -1;
  std::wstring edit_text_;  // the editor's text, also while no window shows it

  // Structure changes, counted so that code running events notices them.
  unsigned long long generation_ = 0;
  bool sorting_ = false;

  HRESULT Out(long* v, long x) {
    if (!v) return E_POINTER;
    *v = x;
    return S_OK;
  }
  // The last step of a change to the model. A failure is handed back with nothing done. On success
  // the layout is fitted if `structure` says that counts or sizes changed, an editor whose cell is
  // gone is closed, and the window is invalidated.
  HRESULT Changed(HRESULT hr, bool structure) {
    if (SUCCEEDED(hr)) {
      if (structure) {
        ++generation_;
        if (hwnd_ && redraw_ == kRedrawNone) {
          // Filling with drawing paused: the scroll position and bars are fitted once, when
          // drawing resumes or the position is asked, not once per added row.
          DeferLayout();
        } else {
          // The layout done here also covers one that was deferred earlier, so the kSettleLayout
          // message that may still be queued finds nothing to do.
          layout_pending_ = false;
          ClampScroll();
          UpdateScrollBars();
        }
      }
      // The edit ends without AfterEdit, because the cell it belonged to no longer exists.
      if (editing_ && (!m_.RowOk(edit_row_) || !m_.ColOk(edit_col_))) CloseEditor();
      Invalidate();
    }
    return hr;
  }
  /// A column's width or a row's height changed: laid out when next drawn or asked.
  HRESULT ChangedSize() {
    // Counted like a change of structure: an owner-draw handler that resizes a row or column makes
    // the positions of the running paint wrong, and Paint stops when it sees a new generation.
    ++generation_;
    DeferLayout();
    Invalidate();
    return S_OK;
  }
  // FALSE asks for no background erase, as Paint fills the area itself. While drawing is paused
  // nothing is recorded here; setting Redraw to another value later invalidates the whole window,
  // so no change is lost to the screen.
  void Invalidate() {
    if (hwnd_ && redraw_ != kRedrawNone) InvalidateRect(hwnd_, nullptr, FALSE);
  }
  /// A change of what cells r1..r2 x c1..c2 show, their sizes kept: only the part of them in
  /// view needs painting again. Merging draws a cell from its neighbours' texts as well, so
  /// while it is on the whole window is painted again.
  void InvalidateCells(long r1, long c1, long r2, long c2) {
    if (!hwnd_ || redraw_ == kRedrawNone) return;
    if (merge_cells_ != kMergeNever) return Invalidate();
    RECT client{};
    GetClientRect(hwnd_, &client);
    RECT area{};
    // ViewSpan expects a <= b, while the corners here may come in either order. The rows give the
    // top and bottom of one rectangle, the columns its left and right; if either span has nothing
    // in view, nothing needs painting.
    if (!ViewSpan(true, std::min(r1, r2), std::max(r1, r2), client.bottom, &area.top, &area.bottom) ||
        !ViewSpan(false, std::min(c1, c2), std::max(c1, c2), client.right, &area.left, &area.right))
      return;  // scrolled out, hidden or beyond the window
    // A stretched last column is painted wider than ColPx says, and ViewSpan does not count that
    // strip. Without this its right part would keep the old look.
    if (extend_last_col_) area.right = std::max<int>(area.right, client.right);
    InvalidateRect(hwnd_, &area, FALSE);
  }
  // The lighter counterpart of Changed, for texts and styles: no layout and no new generation, and
  // only the named cells are painted again.
  HRESULT ChangedCells(HRESULT hr, long r1, long c1, long r2, long c2) {
    if (SUCCEEDED(hr)) {
      if (editing_ && (!m_.RowOk(edit_row_) || !m_.ColOk(edit_col_))) CloseEditor();
      InvalidateCells(r1, c1, r2, c2);
    }
    return hr;
  }

  // A negative stored width stands for the default. A hidden column still reports the width it
  // would have when shown; it is ColPx that turns hidden into 0.
  long ColTw(long c) const { return m_.Col(c).width < 0 ? default_col_tw_ : m_.Col(c).width; }
  long RowTw(long r) const { return m_.Row(r).height < 0 ? default_row_tw_ : m_.Row(r).height; }
  int ColPx(long c) const { return m_.Col(c).hidden ? 0 : static_cast<int>(TwipsToPixels(ColTw(c), dpi_)); }
  /// The columns as a person sees them (ViewGridColumns).
  bool ViewColumns(GridColumnsView& out) const;
  /// The leading columns within the window's width (FitLeadingColumns).
  bool FitLeading();
  /// The widest word of column c's header text, with the cell's margins and grid line, in pixels.
  int HeaderWordPx(HDC dc, long c) const;
  /// The height of a header text wrapped between its words at `width` pixels, in the font
  /// selected into dc; 0 when it fits on one line, holds no space, or a word is wider still.
  static int HeaderLinesHeight(HDC dc, const std::wstring& t, int width);
  int RowPx(long r) const { return m_.RowShown(r) ? static_cast<int>(TwipsToPixels(RowTw(r), dpi_)) : 0; }

  // Events: the connection point, then the direct sink. True while the grid still has its
  // window (or never had one): a handler may destroy it.
  void Fire(DISPID id, VARIANT* args, UINT n) {
    // A handler may drop the last outside reference to the grid. This one keeps the object whole
    // until both deliveries are done; a caller that uses members after Fire needs a reference of
    // its own.
    AddRef();
    FireEvent(kGridEventsIid, id, args, n);
    if (direct_) direct_->OnGridEvent(id, args, n);
    Release();
  }
  void Fire0(DISPID id) { Fire(id, nullptr, 0); }
  /// Fires an event whose last argument is a cancel flag; true when a handler cancelled.
  bool FireCancel(DISPID id, std::initializer_list<long> values) {
    // Eight places, one of them for the cancel flag, so at most seven values may be passed. The
    // count is not checked.
    VARIANT args[8];
    UINT n = 0;
    for (long v : values) args[n++] = platform::com::VariantOfI4(v);
    // The flag starts at 0, so an event that nobody handles is not cancelled. Handlers set it
    // through the reference placed last in the arguments.
    SHORT cancel = 0;
    args[n++] = RefI2(&cancel);
    Fire(id, args, n);
    return cancel != 0;
  }
  void FireValues(DISPID id, std::initializer_list<long> values) {
    VARIANT args[8];
    UINT n = 0;
    for (long v : values) args[n++] = platform::com::VariantOfI4(v);
    Fire(id, args, n);
  }

  // Cursor and selection.
  void MoveCursor(long r, long c, long rs, long cs) {
    // The cursor and the far end of the selection move together here: r, c is the cursor and rs,
    // cs the end. A Shift click on (5, 2) with the cursor at (2, 1) passes 2, 1, 5, 2. An open
    // edit is committed first, then the handlers may refuse, then the members change, and the
    // events that only report come last. A range outside the grid is ignored without an event.
    if (!m_.RangeOk(r, c, rs, cs)) return;
    if (editing_) CommitEdit();
    if (editing_) return;  // the edit was not accepted: the cursor stays
    const long or_ = m_.row, oc = m_.col, ors = m_.row_sel, ocs = m_.col_sel;
    const bool cell_moves = r != or_ || c != oc;
    const unsigned long long gen = generation_;
    if (cell_moves && FireCancel(event::kBeforeRowColChange, {or_, oc, r, c})) return;
    if (FireCancel(event::kBeforeSelChange, {ors, ocs, rs, cs})) return;
    // A handler that changed the structure does not stop the move by itself; the move is dropped
    // only when its target no longer exists.
    if (gen != generation_ && !m_.RangeOk(r, c, rs, cs)) return;
    // The cells of the old selection and of the new one (each holding its cursor) change look.
    long a1, b1, a2, b2;
    // SelectedRange reads the members, so the old range has to be invalidated before they change
    // and the new one after.
    m_.SelectedRange(&a1, &b1, &a2, &b2);
    InvalidateCells(a1, b1, a2, b2);
    m_.row = r;
    m_.col = c;
    m_.row_sel = rs;
    m_.col_sel = cs;
    m_.SelectedRange(&a1, &b1, &a2, &b2);
    InvalidateCells(a1, b1, a2, b2);
    // RowColChange and EnterCell are only for a cursor that has really changed its cell. The
    // selection events fire on every accepted move, even one that leaves the range as it was.
    if (cell_moves) {
      Fire0(event::kRowColChange);
      Fire0(event::kEnterCell);
    }
    FireValues(event::kAfterSelChange, {ors, ocs, rs, cs});
    Fire0(event::kSelChange);
  }
  // Marks a single row for the list-box selection, apart from the cursor's range. A fixed row, or
  // a row already in the wanted state, changes nothing and fires nothing. The index is checked
  // again after the cancel event, since a handler may have removed rows.
  void SetRowSelected(long r, bool on) {
    if (!m_.RowOk(r) || r < m_.fixed_rows) return;
    if (m_.Row(r).selected == on) return;
    // The selection events describe ranges, so for one row the present end of the range goes out
    // as the old selection, and row r with the same column as the new one.
    if (FireCancel(event::kBeforeSelChange, {m_.row_sel, m_.col_sel, r, m_.col_sel})) return;
    if (!m_.RowOk(r)) return;
    m_.Row(r).selected = on;
    InvalidateCells(r, 0, r, m_.cols() - 1);
    FireValues(event::kAfterSelChange, {m_.row_sel, m_.col_sel, r, m_.col_sel});
    Fire0(event::kSelChange);
  }

  // Geometry: where rows and columns sit in the client area.
  long FirstScrollRow() const { return m_.fixed_rows + m_.frozen_rows; }
  long FirstScrollCol() const { return m_.fixed_cols + m_.frozen_cols; }
  // The last page: the largest top row (left column) from which the rows (columns) to the end
  // fill the client area; scrolling further would only show empty space below (right of) them.
  long MaxTopRow() const {
    // The fixed rows are taken off the window's height and the rest is filled from the last row
    // upwards. With 100 pixels, rows of 18, one of them fixed and 20 in all, `room` is 82. Rows
    // 19, 18, 17 and 16 take 72, a fifth would need 90, and so the answer is 16.
    const long first = FirstScrollRow(), last = std::max(first, m_.rows() - 1);
    if (!hwnd_) return last;
    RECT client{};
    GetClientRect(hwnd_, &client);
    int room = client.bottom;
    for (long i = 0; i < first && i < m_.rows(); ++i) room -= RowPx(i);
    // Starting from the last row makes it a valid answer even when it alone is taller than the
    // room.
    long top = last;
    int used = 0;
    for (long i = m_.rows() - 1; i >= first; --i) {
      if (used + RowPx(i) > room) break;
      used += RowPx(i);
      top = i;
    }
    return std::max(first, top);
  }
  // The same walk as MaxTopRow, made across the columns. The two have to stay alike, since
  // ClampScroll and UpdateScrollBars use them side by side.
  long MaxLeftCol() const {
    const long first = FirstScrollCol(), last = std::max(first, m_.cols() - 1);
    if (!hwnd_) return last;
    RECT client{};
    GetClientRect(hwnd_, &client);
    int room = client.right;
    for (long i = 0; i < first && i < m_.cols(); ++i) room -= ColPx(i);
    long left = last;
    int used = 0;
    for (long i = m_.cols() - 1; i >= first; --i) {
      if (used + ColPx(i) > room) break;
      used += ColPx(i);
      left = i;
    }
    return std::max(first, left);
  }
  // std::clamp requires its lower bound not to lie above the upper one. MaxTopRow and MaxLeftCol
  // never return less than the first index that scrolls, which keeps this true even when every row
  // is fixed.
  void ClampScroll() {
    top_row_ = std::clamp(top_row_, FirstScrollRow(), MaxTopRow());
    left_col_ = std::clamp(left_col_, FirstScrollCol(), MaxLeftCol());
  }
  // A change of a column's width or a row's height lays the grid out again (the scroll
  // position kept on its last page, the bars fitted) only when the grid is drawn, asked where
  // its cells are or drawn again after a pause: a caller setting a thousand column widths in a
  // row pays for one layout, not a thousand. A posted message settles a layout that nothing
  // asked for once the caller's work is done.
  void DeferLayout() {
    if (!hwnd_) return ClampScroll();  // without a window the last page is the last row: cheap
    // One posted message is enough, however many sizes change before it is handled.
    if (layout_pending_) return;
    layout_pending_ = true;
    PostMessageW(hwnd_, kSettleLayout, 0, 0);
  }
  // Const, with a cast inside, because readers such as ColX and HitTest are const and still have
  // to see a settled position. The flag is dropped before the work, so that a WM_SIZE caused by
  // the changing bars, which asks for TopRow() again, does not start a second layout.
  void SettleLayout() const {
    if (!layout_pending_) return;
    auto* self = const_cast<GridControl*>(this);
    self->layout_pending_ = false;
    self->ClampScroll();
    self->UpdateScrollBars();
  }
  // The scroll position, laid out first.
  long TopRow() const {
    SettleLayout();
    return top_row_;
  }
  long LeftCol() const {
    SettleLayout();
    return left_col_;
  }
  /// The pixel x of column c's left edge, or false when it is scrolled away.
  bool ColX(long c, int* x) const {
    // Fixed and frozen columns are counted from the window's edge, the others on from the scroll
    // position. With columns of 64 pixels, one fixed, and left column 3, column 4 starts at 64 +
    // 64 = 128, while column 2 is scrolled away. A column past the right edge still gets its x, so
    // callers compare it with the client width.
    int pos = 0;
    for (long i = 0; i < FirstScrollCol() && i < m_.cols(); ++i) {
      if (i == c) return *x = pos, true;
      pos += ColPx(i);
    }
    const long left = LeftCol();
    if (c < left) return false;
    for (long i = left; i < c; ++i) pos += ColPx(i);
    *x = pos;
    return true;
  }
  bool RowY(long r, int* y) const {
    int pos = 0;
    for (long i = 0; i < FirstScrollRow() && i < m_.rows(); ++i) {
      if (i == r) return *y = pos, true;
      pos += RowPx(i);
    }
    const long top = TopRow();
    if (r < top) return false;
    RECT rc{};
    if (hwnd_) GetClientRect(hwnd_, &rc);
    for (long i = top; i < r; ++i) {
      pos += RowPx(i);
      // A row more than 100,000 pixels below the window is reported as out of view instead of
      // being counted to the end, which bounds the walk in a long grid.
      if (hwnd_ && pos > rc.bottom + 100000) return false;
    }
    *y = pos;
    return true;
  }
  /// The pixels [lo, hi) that the rows (or columns) a..b take in view, as painting lays them
  /// out up to limit: fixed and frozen ones, then from the scroll position. False when none of
  /// them shows. Walks only what is in view, whatever the size of the grid.
  bool ViewSpan(bool rows, long a, long b, int limit, int* lo, int* hi) const {
    // With rows of 18 pixels, one fixed, top row 5 and a limit of 100, the rows 2 to 6 give lo =
    // 18 and hi = 54: rows 2, 3 and 4 are scrolled out, and 5 and 6 take the two places below the
    // fixed row.
    const long n = rows ? m_.rows() : m_.cols();
    const long first_scroll = std::min(n, rows ? FirstScrollRow() : FirstScrollCol());
    bool any = false;
    int pos = 0;
    // A hidden row or column has size 0. It moves nothing and does not count as in view, so a
    // range made up of hidden ones returns false.
    auto visit = [&](long i) {
      const int size = rows ? RowPx(i) : ColPx(i);
      if (size > 0 && i >= a && i <= b) {
        if (!any) *lo = pos;
        any = true;
        *hi = pos + size;
      }
      pos += size;
    };
    for (long i = 0; i < first_scroll && pos < limit; ++i) visit(i);
    // A range that ends among the fixed and frozen ones is complete already; the second walk would
    // add nothing.
    if (b >= first_scroll)
      for (long i = rows ? TopRow() : LeftCol(); i < n && i <= b && pos < limit; ++i) visit(i);
    if (any) *hi = std::min(*hi, limit);
    return any && *lo < limit;
  }
  // False when the cell is scrolled out above or to the left. A cell beyond the right or bottom
  // edge can still get a rectangle, which then lies outside the client area, and a hidden one gets
  // an empty rectangle.
  bool CellRect(long r, long c, RECT* out) const {
    int x, y;
    if (!ColX(c, &x) || !RowY(r, &y)) return false;
    *out = RECT{x, y, x + ColPx(c), y + RowPx(r)};
    return true;
  }
  /// The column (in the fixed rows) or row (in the fixed columns) whose far edge is within a few
  /// pixels of a client point, when AllowUserResizing lets the user resize it (1 columns, 2 rows,
  /// 3 both); its left or top in *origin.
  bool UserResizeEdgeAt(int x, int y, UserResize* kind, long* index, int* origin) const {
    // An edge is held from both sides: with one at x = 100, the points 97 to 99 belong to the cell
    // before it and 100 to 102 to the cell after it, and all six resize the column that ends
    // there.
    constexpr int kGrip = 3;
    long r, c;
    if (!HitTest(x, y, &r, &c)) return false;
    RECT rc{};
    if (!CellRect(r, c, &rc)) return false;
    // The edge before the point belongs to the previous shown column or row.
    auto previous = [](long i, auto shown) {
      --i;
      while (i >= 0 && !shown(i)) --i;
      return i;
    };
    if ((allow_user_resizing_ & 1) && r < m_.fixed_rows) {
      long col = -1;
      if (x >= rc.right - kGrip) col = c;
      else if (x < rc.left + kGrip) col = previous(c, [this](long i) { return ColPx(i) > 0; });
      RECT edge{};
      // In a scrolled grid the column before the first one in view may itself be out of view.
      // CellRect fails for it then, and the press counts as an ordinary click.
      if (col >= 0 && CellRect(r, col, &edge)) {
        *kind = UserResize::kCol;
        *index = col;
        *origin = edge.left;
        return true;
      }
    }
    if ((allow_user_resizing_ & 2) && c < m_.fixed_cols) {
      long row = -1;
      if (y >= rc.bottom - kGrip) row = r;
      else if (y < rc.top + kGrip) row = previous(r, [this](long i) { return RowPx(i) > 0; });
      RECT edge{};
      if (row >= 0 && CellRect(row, c, &edge)) {
        *kind = UserResize::kRow;
        *index = row;
        *origin = edge.top;
        return true;
      }
    }
    return false;
  }
  /// The cell under a client point; false outside cells.
  bool HitTest(int px, int py, long* row, long* col) const {
    long hr = -1, hc = -1;
    int pos = 0;
    // `pos` runs on from the fixed rows into the scrolled ones, so the second scan starts at
    // TopRow() but at the pixel where the fixed part ended. With rows of 18 pixels, one fixed, and
    // top row 5, y = 40 falls into row 6, which covers 36 to 53.
    auto scan_rows = [&](long from, long to) {
      for (long i = from; i < to && hr < 0; ++i) {
        const int h = RowPx(i);
        if (py >= pos && py < pos + h) hr = i;
        pos += h;
        if (pos > py) break;
      }
    };
    scan_rows(0, std::min(FirstScrollRow(), m_.rows()));
    // Skipped when the first scan already passed the point. A negative coordinate, which mouse
    // capture can bring, thus matches no row at all.
    if (hr < 0 && pos <= py) scan_rows(TopRow(), m_.rows());
    pos = 0;
    auto scan_cols = [&](long from, long to) {
      for (long i = from; i < to && hc < 0; ++i) {
        const int w = ColPx(i);
        if (px >= pos && px < pos + w) hc = i;
        pos += w;
        if (pos > px) break;
      }
    };
    scan_cols(0, std::min(FirstScrollCol(), m_.cols()));
    if (hc < 0 && pos <= px) scan_cols(LeftCol(), m_.cols());
    *row = hr;
    *col = hc;
    return hr >= 0 && hc >= 0;
  }
  // A bar shows only when its rows (columns) do not all fit: its page is what the last page
  // shows, so its range ends at the last page. Showing or hiding one bar changes the room for
  // the other, which the size change that follows settles.
  void UpdateScrollBars() {
    if (!hwnd_ || updating_bars_) return;
    updating_bars_ = true;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
    si.nMin = 0;
    // The bar counts only rows that scroll, from 0. With 20 rows, one fixed, and a last page that
    // starts at row 16, there are 19: nMax is 18 and nPage 19 - (16 - 1) = 4. The thumb then goes
    // no further than 18 - 4 + 1 = 15, which is row 16. When all rows fit, the page equals the
    // count and the bar goes away.
    const long rows = std::max(0L, m_.rows() - FirstScrollRow());
    si.nMax = static_cast<int>(std::max(0L, rows - 1));
    si.nPage = static_cast<UINT>(std::max(1L, rows - (MaxTopRow() - FirstScrollRow())));
    si.nPos = static_cast<int>(top_row_ - FirstScrollRow());
    // A bar the grid is not to have gets an empty range, so one shown before goes.
    SCROLLINFO none = si;
    none.nMax = 0;
    none.nPage = 1;
    none.nPos = 0;
    SetScrollInfo(hwnd_, SB_VERT, (scroll_bars_ & kScrollVertical) ? &si : &none, TRUE);
    // Worked out after the vertical bar is set, because MaxLeftCol reads the client width, and
    // that bar may just have changed it.
    const long cols = std::max(0L, m_.cols() - FirstScrollCol());
    si.nMax = static_cast<int>(std::max(0L, cols - 1));
    si.nPage = static_cast<UINT>(std::max(1L, cols - (MaxLeftCol() - FirstScrollCol())));
    si.nPos = static_cast<int>(left_col_ - FirstScrollCol());
    SetScrollInfo(hwnd_, SB_HORZ, (scroll_bars_ & kScrollHorizontal) ? &si : &none, TRUE);
    updating_bars_ = false;
  }
  // Rows that fit below the fixed rows from the top row: a page of the vertical bar.
  long PageRows() const {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_PAGE;
    SettleLayout();
    // One row less than a whole page, so that paging down leaves the last row seen as the first
    // one: with a page of 4, rows 5 to 8 are followed by rows 8 to 11. Without a window or a
    // longer page the step is one row.
    if (hwnd_ && GetScrollInfo(hwnd_, SB_VERT, &si) && si.nPage > 1) return static_cast<long>(si.nPage) - 1;
    return 1;
  }

 public:
  /// Scrolls so that the cell is in view (fixed and frozen cells always are).
  void ShowCellNow(long r, long c) {
    if (!hwnd_ || !m_.RowOk(r) || !m_.ColOk(c)) return;
    RECT client{};
    GetClientRect(hwnd_, &client);
    long top = TopRow(), left = LeftCol();
    if (r >= FirstScrollRow()) {
      int fixed_h = 0;
      for (long i = 0; i < FirstScrollRow(); ++i) fixed_h += RowPx(i);
      if (r < top) {
        top = r;
      } else {
        int used = fixed_h;
        long last = top;
        for (long i = top; i < m_.rows(); ++i) {
          // `last` begins at the top row, so a top row too tall for the window still counts as
          // shown and asking for it scrolls nothing.
          if (used + RowPx(i) > client.bottom) break;
          used += RowPx(i);
          last = i;
        }
        if (r > last) {
          // Scrolling down moves no further than needed: rows above r are added while they still
          // fit, so r ends as the last whole row in view. With 100 pixels, rows of 18, one fixed,
          // and r = 10, rows 7 to 10 fit (18 + 72 = 90) and `top` becomes 7. `h` leaves out the
          // height of the row `top` itself, which is why the test adds two rows.
          int h = fixed_h;
          top = r;
          while (top > FirstScrollRow() && h + RowPx(top) + RowPx(top - 1) <= client.bottom)
            h += RowPx(top--);
        }
      }
    }
    if (c >= FirstScrollCol()) {
      if (c < left) {
        left = c;
      } else {
        int fixed_w = 0;
        for (long i = 0; i < FirstScrollCol(); ++i) fixed_w += ColPx(i);
        // Columns leave at the left until column c fits whole. The loop stops at c itself, so a
        // column wider than the window ends at the left edge instead of being scrolled past.
        int used = fixed_w;
        for (long i = left; i <= c; ++i) used += ColPx(i);
        while (used > client.right && left < c) used -= ColPx(left++);
      }
    }
    ScrollTo(top, left);
  }
  // Accepts any position and clamps it, so the scroll messages and the wheel may ask for a row
  // before the first or past the last page. If the clamped position is the old one, no edit is
  // committed and nothing is painted.
  void ScrollTo(long top, long left) {
    SettleLayout();
    const long old_top = top_row_, old_left = left_col_;
    top_row_ = top;
    left_col_ = left;
    ClampScroll();
    if (old_top != top_row_ || old_left != left_col_) {
      // The editor is a child window at fixed pixels and does not move with its cell, so the edit
      // is committed when the cells scroll.
      if (editing_) CommitEdit();
      UpdateScrollBars();
      Invalidate();
    }
  }

  // Drawing.
  /// Draws what lies in box (the area to paint, inside client).
  void Paint(HDC dc, const RECT& client, const RECT& box);
  void PaintCell(HDC dc, long r, long c, RECT rc, HFONT normal, HFONT bold);
  // The pixels before and after a data cell's text in its cell, as PaintCell lays the cell out:
  // the padding, the outline column's indentation, a check box and a picture beside the text.
  void TextInsets(long r, long c, int& left, int& right) const;
  /// The text a cell shows: its own, or its column's list item of that data (in buffer).
  const std::wstring& ShownText(long r, long c, std::wstring& buffer) const {
    // The reference returned may point into the model or into the caller's buffer. The buffer
    // therefore has to live as long as the result is used, and the cell must not be changed
    // meanwhile.
    const std::wstring& own = m_.Text(r, c);
    if (m_.ColOk(c) && ComboListShows(m_.Col(c).combo_list, own, buffer)) return buffer;
    return own;
  }

  // Editing.
  void BeginEdit(long r, long c, wchar_t first);
  void CommitEdit();
  void CancelEdit();
  void CloseEditor();
  void PickCombo(long index);
  /// Shows the edit's list under the cell; a pick there is a drop-down pick.
  void OpenDropDown();
  // The member is cleared before the window is destroyed, so messages set off by its going already
  // find no list open.
  void CloseDropDown() {
    if (HWND l = std::exchange(dropdown_, nullptr)) DestroyWindow(l);
  }
  HWND dropdown_ = nullptr;
  /// Gives the editor back its own procedure (which frees its state when it is destroyed).
  void DetachEditor(HWND e) {
    // From here on the editor's last messages go to the edit control's own procedure. Otherwise
    // the WM_KILLFOCUS of its destruction would reach EditorMessage, which commits on losing the
    // focus.
    if (editor_proc_) SetWindowLongPtrW(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editor_proc_));
    SetWindowLongPtrW(e, GWLP_USERDATA, 0);
  }
  void ToggleCheck(long r, long c);
  void ToggleNode(long r);
  // Compares the whole text and minds upper and lower case. When items repeat, the first one is
  // found.
  long FindComboIndex(const std::wstring& text) const {
    for (std::size_t i = 0; i < list_.items.size(); ++i)
      if (list_.items[i] == text) return static_cast<long>(i);
    return -1;
  }
  // GetWindowTextW writes a terminator, so the buffer is one character longer than the text and is
  // cut back afterwards. With no editor window, edit_text_ is itself the current text and stays as
  // it is.
  void SyncEditText() {
    if (!editor_) return;
    const int n = GetWindowTextLengthW(editor_);
    std::wstring s(static_cast<std::size_t>(std::max(0, n)) + 1, L'\0');
    GetWindowTextW(editor_, s.data(), n + 1);
    s.resize(static_cast<std::size_t>(std::max(0, n)));
    edit_text_ = std::move(s);
  }

  HFONT MakeFont(bool bold) const {
    LOGFONTW lf{};
    // Ten-thousandths of a point become pixels, rounded: 82500 * 96 / 72 = 110000, plus 5000,
    // divided by 10000 gives 11. The minus sign asks for that height of the characters themselves,
    // not of the line. The caller owns the font and has to delete it.
    lf.lfHeight = -static_cast<LONG>((font_size_cy_ * dpi_ / 72 + 5000) / 10000);
    lf.lfWeight = bold || font_bold_ ? 700 : 400;
    lf.lfItalic = font_italic_ ? 1 : 0;
    std::wcscpy(lf.lfFaceName, L"DejaVu Sans Condensed");
    return CreateFontIndirectW(&lf);
  }
  static int MulDivRound(int a, int b, int c) { return (a * b + c / 2) / c; }
  // A saved grid holds these settings, each as a 32-bit number, and not its texts, widths or
  // colours. The names have to match the dispatch table, through which they are loaded again.
  void SaveProps(PropertyMap* props) const {
    auto put = [&](const wchar_t* name, long v) {
      VARIANT x = platform::com::VariantOfI4(v);
      props->Set(name, x);
    };
    put(L"Rows", m_.rows());
    put(L"Cols", m_.cols());
    put(L"FixedRows", m_.fixed_rows);
    put(L"FixedCols", m_.fixed_cols);
    put(L"Editable", editable_);
    put(L"SelectionMode", m_.selection_mode);
    put(L"CheckClickToggles", check_click_toggles_ ? 1 : 0);
  }
};

// Null for a grid window that has parted from its object or has not yet had WM_NCCREATE. Meant for
// windows of the grid's class only; another class need not keep a pointer at that place.
GridControl* FromWindow(HWND h) { return reinterpret_cast<GridControl*>(GetWindowLongPtrW(h, 0)); }

}  // namespace

// Hidden columns stay in the lists with width 0, so a position in a list is also the column's
// number. The font is made anew on each call and is handed over to the caller; nothing here
// deletes it.
bool GridControl::ViewColumns(GridColumnsView& out) const {
  out.widths.clear();
  out.headers.clear();
  for (long c = 0; c < m_.cols(); ++c) {
    out.widths.push_back(ColPx(c));
    out.headers.push_back(m_.fixed_rows > 0 && m_.RowOk(0) ? m_.Text(0, c) : std::wstring());
  }
  out.fixed_cols = m_.fixed_cols;
  out.font = MakeFont(false);
  out.cut_pictures.clear();
  // Looks at each shown cell of the grid, whether scrolled into view or not, so the cost grows
  // with the whole grid and not with the window.
  for (long r = 0; r < m_.rows(); ++r) {
    const int height = RowPx(r);
    if (height <= 0) continue;
    for (long c = 0; c < m_.cols(); ++c) {
      const int width = ColPx(c);
      if (width <= 0) continue;
      const HBITMAP picture = m_.Style(r, c).picture;
      BITMAP bm{};
      if (!picture || !GetObjectW(picture, sizeof bm, &bm)) continue;
      const int ph = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
      // The cell's bottom line is the grid's: a picture keeps the pixels above it.
      if (ph > height - 1 || bm.bmWidth > width - 1) out.cut_pictures.push_back({r, c, bm.bmWidth, ph, width, height});
    }
  }
  return true;
}

// Reads row 0 only, however many rows are fixed, and measures it word by word: a header "Unit
// price" counts as the wider of its two words. The result is 0 when there is no header row or no
// word in it. The font has to be selected into dc already.
int GridControl::HeaderWordPx(HDC dc, long c) const {
  if (m_.fixed_rows <= 0 || !m_.RowOk(0)) return 0;
  const std::wstring& text = m_.Text(0, c);
  int widest = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find_first_of(L" \t\r\n", at), text.size());
    if (end > at) {
      SIZE sz{};
      if (GetTextExtentPoint32W(dc, text.c_str() + at, static_cast<int>(end - at), &sz)) widest = std::max<int>(widest, sz.cx);
    }
    at = end + 1;
  }
  // The text keeps 2 pixels from each edge, and the grid line takes one.
  return widest > 0 ? widest + 5 : 0;
}

int GridControl::HeaderLinesHeight(HDC dc, const std::wstring& t, int width) {
  // A header with line breaks of its own is left to the ordinary drawing; only spaces make a
  // header wrap here.
  if (width <= 0 || t.find(L' ') == std::wstring::npos || t.find_first_of(L"\r\n") != std::wstring::npos) return 0;
  SIZE one{};
  if (!GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &one) || one.cx <= width) return 0;
  std::size_t at = 0;
  while (at < t.size()) {
    const std::size_t end = std::min(t.find(L' ', at), t.size());
    SIZE w{};
    // One word wider than the cell would still be cut after wrapping, so the header stays on one
    // line, where PaintCell ends it with an ellipsis.
    if (end > at && GetTextExtentPoint32W(dc, t.c_str() + at, static_cast<int>(end - at), &w) && w.cx > width) return 0;
    at = end + 1;
  }
  RECT box{0, 0, width, 0};
  DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &box, DT_CALCRECT | DT_NOPREFIX | DT_WORDBREAK);
  return static_cast<int>(box.bottom - box.top);
}

// Works on a copy of the widths in pixels and writes back only what differs. First the leading
// scrolling column and then the fixed ones shrink until together they fit the window; then the
// leading one may widen over a sliver of the next; last, header rows grow for the texts that now
// wrap. True means that something was changed.
bool GridControl::FitLeading() {
  if (!hwnd_ || !OnOwnerThread()) return false;
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int width = client.right;
  if (width <= 0) return false;
  const long cols = m_.cols();
  std::vector<int> px(static_cast<std::size_t>(std::max(0L, cols)), 0);
  for (long c = 0; c < cols; ++c) px[static_cast<std::size_t>(c)] = ColPx(c);
  auto at = [&](long c) -> int& { return px[static_cast<std::size_t>(c)]; };
  const long fixedCols = std::min(std::max(0L, m_.fixed_cols), cols);
  // Passes over hidden columns to the first one shown after the fixed ones. If there is none,
  // there is nothing to fit and the grid is left alone.
  long first = fixedCols;
  while (first < cols && at(first) <= 0) ++first;
  if (first >= cols) return false;
  long next = first + 1;
  while (next < cols && at(next) <= 0) ++next;
  std::vector<int> least(px.size(), 0);
  HDC dc = GetDC(hwnd_);
  HFONT font = MakeFont(false);
  HGDIOBJ old = SelectObject(dc, font);
  for (long c = 0; c < cols; ++c) least[static_cast<std::size_t>(c)] = HeaderWordPx(dc, c);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(hwnd_, dc);
  // A floor for columns whose header has no word to measure; without it such a column could shrink
  // to nothing.
  constexpr int kLeastPx = 10;
  auto leastOf = [&](long c) { return std::max(least[static_cast<std::size_t>(c)], kLeastPx); };
  auto fixedPx = [&] {
    int sum = 0;
    for (long c = 0; c < fixedCols; ++c) sum += at(c);
    return sum;
  };
  if (fixedPx() + at(first) > width) {
    // The first scrolling column gives up what lies past the edge, down to its header's word;
    // then the fixed columns, the widest first, each down to its own.
    at(first) = std::max(std::min(at(first), leastOf(first)), width - fixedPx());
    // Take a window of 200, fixed columns of 100 and 80, and a first column of 90 whose header
    // needs 40. The first column drops to max(40, 200 - 180) = 40, and the excess is 180 + 40 -
    // 200 = 20. The 100-pixel column, the widest, then gives those 20 if its own header word
    // allows it.
    int excess = fixedPx() + at(first) - width;
    while (excess > 0) {
      long widest = -1;
      for (long c = 0; c < fixedCols; ++c)
        if (at(c) > leastOf(c) && (widest < 0 || at(c) > at(widest))) widest = c;
      if (widest < 0) break;
      // Each round either uses up the excess or brings one column down to its least width, so the
      // loop ends.
      const int give = std::min(excess, at(widest) - leastOf(widest));
      at(widest) -= give;
      excess -= give;
    }
    // What the fixed columns cannot give the first column does: it ends at the edge.
    if (excess > 0) at(first) = std::max(kLeastPx, at(first) - excess);
  }
  // A column the edge cuts short of its header's word shows a fragment no one reads: the first
  // column reaches the edge instead, and the scroll bar brings the next one whole.
  if (next < cols) {
    // `edge` is the strip left for the next column. With 30 pixels left and a next column of 90
    // whose header word needs 45, 30 is less than 45, and the first column takes the strip over. A
    // strip of 45 or more stays, as the word can be read there, and one under 4 is not worth a
    // change.
    const int edge = width - fixedPx() - at(first);
    if (edge >= 4 && edge < std::min(at(next), least[static_cast<std::size_t>(next)])) at(first) += edge;
  }
  bool changed = false;
  for (long c = 0; c < cols; ++c) {
    // Compared in pixels, so a width in twips that already comes to the same number of pixels
    // stays exactly as its owner set it.
    if (at(c) == ColPx(c)) continue;
    m_.Col(c).width = PixelsToTwips(at(c), dpi_);
    changed = true;
  }
  // A header row grows to the lines its texts wrap to at the new widths (never shrinks: its
  // owner may have made it taller).
  if (!word_wrap_) {
    HDC hdc = GetDC(hwnd_);
    HFONT normalFont = MakeFont(false), boldFont = MakeFont(true);
    HGDIOBJ was = SelectObject(hdc, normalFont);
    for (long r = 0; r < m_.fixed_rows && r < m_.rows(); ++r) {
      if (!m_.RowShown(r)) continue;
      int need = 0;
      for (long c = 0; c < cols; ++c) {
        // The new widths are in the model by now, so ColPx gives what the header will really be
        // drawn at.
        const int w = ColPx(c);
        if (w <= 0) continue;
        SelectObject(hdc, m_.Style(r, c).bold ? boldFont : normalFont);
        need = std::max(need, HeaderLinesHeight(hdc, m_.Text(r, c), w - 2 * kPad - 1));
      }
      // Two lines of 13 pixels need 26 + 4 = 30 pixels, which is 450 twips at 96 pixels per inch.
      // That is more than a default row's 270, so the row grows.
      if (need > 0 && PixelsToTwips(need + 2 * kPad, dpi_) > RowTw(r)) {
        m_.Row(r).height = PixelsToTwips(need + 2 * kPad, dpi_);
        changed = true;
      }
    }
    SelectObject(hdc, was);
    DeleteObject(normalFont);
    DeleteObject(boldFont);
    ReleaseDC(hwnd_, hdc);
  }
  if (changed) Changed(S_OK, true);
  return changed;
}

bool FitLeadingColumns(HWND h) {
  wchar_t cls[32] = {};
  // The class name is compared before the window's extra bytes are taken for a GridControl
  // pointer; a window of another class may hold anything there, or nothing.
  if (!h || !GetClassNameW(h, cls, 32) || std::wcscmp(cls, kGridWindowClass) != 0) return false;
  GridControl* g = FromWindow(h);
  return g && g->FitLeading();
}

bool ViewGridColumns(HWND h, GridColumnsView& out) {
  wchar_t cls[32] = {};
  if (!h || !GetClassNameW(h, cls, 32) || std::wcscmp(cls, kGridWindowClass) != 0) return false;
  const GridControl* g = FromWindow(h);
  return g && g->ViewColumns(out);
}

namespace {

// ---- cells ---------------------------------------------------------------------------------

HRESULT GridControl::get_Cell(long setting, long r1, long c1, long r2, long c2, VARIANT* v) {
  if (!v) return E_POINTER;
  GRID_ON_OWNER(get_Cell(setting, r1, c1, r2, c2, v));
  // The result is empty before the range is checked, so the dispatch getter can clear it after a
  // failure without freeing something that was never set.
  VariantInit(v);
  if (r2 < 0) r2 = r1;
  if (c2 < 0) c2 = c1;
  if (!m_.RangeOk(r1, c1, r2, c2)) return E_INVALIDARG;
  const CellStyle& s = m_.Style(r1, c1);
  RECT rc{};
  // Only the text is gathered from the whole range. The other settings answer for the first corner
  // (r1, c1), whatever the rest of the range holds.
  switch (setting) {
    case kCellText: {
      if (r1 == r2 && c1 == c2) {
        v->vt = VT_BSTR;
        v->bstrVal = SysAllocString(m_.Text(r1, c1).c_str());
        return S_OK;
      }
      std::wstring out;
      // Columns are joined by tabs and rows by CR LF, and the corners may come in either order. A
      // block of two by two reads a, tab, b, line break, c, tab, d, with no line break after the
      // last row.
      for (long r = std::min(r1, r2); r <= std::max(r1, r2); ++r) {
        if (r != std::min(r1, r2)) out += L"\r\n";
        for (long c = std::min(c1, c2); c <= std::max(c1, c2); ++c) {
          if (c != std::min(c1, c2)) out += L'\t';
          out += m_.Text(r, c);
        }
      }
      v->vt = VT_BSTR;
      v->bstrVal = SysAllocStringLen(out.data(), static_cast<UINT>(out.size()));
      return S_OK;
    }
    // An alignment below 0 means that the cell has none of its own, and its column's is reported.
    case kCellAlignment:
      *v = platform::com::VariantOfI4(s.alignment < 0 ? m_.Col(c1).alignment : s.alignment);
      return S_OK;
    case kCellPicture:
      *v = platform::com::VariantOfI4(static_cast<long>(reinterpret_cast<std::intptr_t>(s.picture)));
      return S_OK;
    case kCellPictureAlignment:
      *v = platform::com::VariantOfI4(s.picture_alignment);
      return S_OK;
    case kCellChecked:
      *v = platform::com::VariantOfI4(s.checked);
      return S_OK;
    // A cell without a colour of its own reports the grid's ordinary one, even if it is a fixed or
    // a selected cell and is painted in another.
    case kCellBackColor:
      *v = platform::com::VariantOfI4(static_cast<long>(s.back == kNoColor ? back_ : s.back));
      return S_OK;
    case kCellForeColor:
      *v = platform::com::VariantOfI4(static_cast<long>(s.fore == kNoColor ? fore_ : s.fore));
      return S_OK;
    case kCellFontBold:
      v->vt = VT_BOOL;
      v->boolVal = s.bold ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    case kCellFontItalic:
      v->vt = VT_BOOL;
      v->boolVal = s.italic ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    case kCellLeft:
    case kCellTop:
    case kCellWidth:
    case kCellHeight: {
      // A cell that is scrolled out still has a size: its rectangle is put at the origin, so width
      // and height come out right while left and top are 0.
      if (!CellRect(r1, c1, &rc)) rc = RECT{0, 0, ColPx(c1), RowPx(r1)};
      const long px = setting == kCellLeft    ? rc.left
                      : setting == kCellTop   ? rc.top
                      : setting == kCellWidth ? rc.right - rc.left
                                              : rc.bottom - rc.top;
      *v = platform::com::VariantOfI4(PixelsToTwips(px, dpi_));
      return S_OK;
    }
    default:
      return E_INVALIDARG;
  }
}

HRESULT GridControl::put_Cell(long setting, long r1, long c1, long r2, long c2, const VARIANT& v) {
  GRID_ON_OWNER(put_Cell(setting, r1, c1, r2, c2, v));
  if (r2 < 0) r2 = r1;
  if (c2 < 0) c2 = c1;
  if (!m_.RangeOk(r1, c1, r2, c2)) return E_INVALIDARG;
  if (r1 > r2) std::swap(r1, r2);
  if (c1 > c2) std::swap(c1, c2);
  if (setting == kCellText) {
    std::wstring text;
    if (!ToText(&v, &text)) return DISP_E_TYPEMISMATCH;
    // A text without tabs and line breaks goes into every cell of the range as it is. Any other is
    // handed to SpreadText in one piece, together with the range.
    if (text.find_first_of(L"\t\r\n") == std::wstring::npos) {
      for (long r = r1; r <= r2; ++r)
        for (long c = c1; c <= c2; ++c) m_.SetText(r, c, text);
    } else {
      m_.SpreadText(r1, c1, r2, c2, text);
    }
    return ChangedCells(S_OK, r1, c1, r2, c2);
  }
  if (setting >= kCellLeft) return E_INVALIDARG;  // read-only
  long n = 0;
  if (setting == kCellPicture) {
    // An empty or null value takes the picture away. A 64-bit handle goes round ToLong, whose 32
    // bits may not hold it: the loop below takes v.llVal itself for such a value and does not use
    // n.
    if (v.vt == VT_EMPTY || v.vt == VT_NULL) {
      n = 0;
    } else if (v.vt == VT_I8 || v.vt == VT_UI8) {
      n = static_cast<long>(v.llVal);
    } else if (!ToLong(&v, &n)) {
      return DISP_E_TYPEMISMATCH;
    }
  } else if (!ToLong(&v, &n)) {
    return DISP_E_TYPEMISMATCH;
  }
  if ((setting == kCellAlignment || setting == kCellPictureAlignment) && (n < 0 || n > kAlignGeneral))
    return E_INVALIDARG;
  if (setting == kCellChecked && (n < 0 || n > kDisabledUnchecked)) return E_INVALIDARG;
  if (setting > kCellFontItalic || setting < 0) return E_INVALIDARG;
  // All checks stand before this loop, so a value that is refused has changed no cell.
  for (long r = r1; r <= r2; ++r)
    for (long c = c1; c <= c2; ++c) {
      CellStyle& s = m_.MutableStyle(r, c);
      switch (setting) {
        case kCellAlignment:
          s.alignment = static_cast<int>(n);
          break;
        case kCellPicture:
          s.picture = (v.vt == VT_I8 || v.vt == VT_UI8)
                          ? reinterpret_cast<HBITMAP>(static_cast<std::intptr_t>(v.llVal))
                          : reinterpret_cast<HBITMAP>(static_cast<std::intptr_t>(n));
          break;
        case kCellPictureAlignment:
          s.picture_alignment = static_cast<int>(n);
          break;
        case kCellChecked:
          s.checked = static_cast<int>(n);
          break;
        case kCellBackColor:
          s.back = static_cast<std::uint32_t>(n);
          break;
        case kCellForeColor:
          s.fore = static_cast<std::uint32_t>(n);
          break;
        case kCellFontBold:
          s.bold = n != 0;
          break;
        case kCellFontItalic:
          s.italic = n != 0;
          break;
        default:
          break;
      }
    }
  return ChangedCells(S_OK, r1, c1, r2, c2);
}

// Row heights that fit the text of columns c1..c2 at their widths (wrapped when WordWrap is on,
// every line break counted), never below the default height; `equal` gives every row the
// tallest, `extra` twips are added.
HRESULT GridControl::FitRowHeights(long c1, long c2, bool equal, long extra) {
  // With no window yet, GetDC receives null and gives a context for the whole screen, so fitting
  // also works before MakeWindow.
  HDC dc = GetDC(hwnd_);
  HFONT normal = MakeFont(false), bold = MakeFont(true);
  HGDIOBJ old = SelectObject(dc, normal);
  // -1 marks a row that is not shown; such a row is not measured and keeps the height it has.
  std::vector<long> heights(static_cast<std::size_t>(m_.rows()), -1);
  // A stretched last column wraps at the width it is drawn with, not its own.
  long last_shown = -1;
  int shown_px = 0;
  for (long c = 0; c < m_.cols(); ++c)
    if (const int w = ColPx(c)) {
      last_shown = c;
      shown_px += w;
    }
  RECT client{};
  if (hwnd_) GetClientRect(hwnd_, &client);
  // With 400 pixels of client width and 300 of columns, the last shown column is drawn 100 pixels
  // wider, and its text wraps later than its own width would suggest.
  const int stretch = extend_last_col_ && client.right > shown_px ? client.right - shown_px : 0;
  // Without wrapping, a text of one line is one line high whatever it says: measured once per
  // font.
  int line_px[2] = {-1, -1};
  for (long r = 0; r < m_.rows(); ++r) {
    if (!m_.RowShown(r)) continue;
    int px = 0;
    for (long c = c1; c <= c2; ++c) {
      // Virtual columns (the last ones) are one line each: asking for every cell would cost
      // them all.
      if (m_.IsVirtualCol(c)) break;
      std::wstring listed;
      const std::wstring& t = ShownText(r, c, listed);
      if (t.empty() || m_.Col(c).hidden) continue;
      const bool b = m_.Style(r, c).bold;
      const bool one_line = !word_wrap_ && t.find_first_of(L"\r\n") == std::wstring::npos;
      if (one_line && line_px[b ? 1 : 0] >= 0) {
        px = std::max(px, line_px[b ? 1 : 0]);
        continue;
      }
      SelectObject(dc, b ? bold : normal);
      const int width = ColPx(c) + (c == last_shown ? stretch : 0);
      // The text wraps in what its indentation, check box and picture leave of the cell.
      int before = kPad, after = kPad + 1;
      if (r >= m_.fixed_rows) TextInsets(r, c, before, after);
      RECT box{0, 0, std::max(1, width - before - after), 0};
      DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &box,
                DT_CALCRECT | DT_NOPREFIX | (word_wrap_ ? DT_WORDBREAK : 0u));
      const int h = static_cast<int>(box.bottom - box.top) + 2 * kPad;
      if (one_line) line_px[b ? 1 : 0] = h;
      px = std::max(px, h);
    }
    // One line of 13 pixels makes 13 + 4 = 17, which is 255 twips at 96 pixels per inch. That lies
    // below the default 270, so the row gets 270 plus `extra`. A row without text gets the same.
    heights[static_cast<std::size_t>(r)] = std::max(default_row_tw_, PixelsToTwips(px, dpi_)) + extra;
  }
  SelectObject(dc, old);
  DeleteObject(normal);
  DeleteObject(bold);
  ReleaseDC(hwnd_, dc);
  // Hidden rows hold -1 and so never win against a measured one. If no row is shown the result is
  // -1, but then the loop below writes nothing.
  const long tallest = heights.empty() ? 0 : *std::max_element(heights.begin(), heights.end());
  for (long r = 0; r < m_.rows(); ++r)
    if (heights[static_cast<std::size_t>(r)] >= 0) m_.Row(r).height = equal ? tallest : heights[static_cast<std::size_t>(r)];
  return Changed(S_OK, true);
}

HRESULT GridControl::SetVirtualCells(long firstCol, VirtualCellProvider provider) {
  GRID_ON_OWNER(SetVirtualCells(firstCol, provider));
  if (firstCol < 0) return E_INVALIDARG;
  const HRESULT hr = m_.SetVirtualCols(firstCol, std::move(provider));
  if (SUCCEEDED(hr)) Invalidate();
  return hr;
}

HRESULT GridControl::AutoSize(long c1, long c2, VARIANT_BOOL equal, long extra) {
  GRID_ON_OWNER(AutoSize(c1, c2, equal, extra));
  if (c2 < 0) c2 = c1;
  if (!m_.ColOk(c1) || !m_.ColOk(c2) || extra < 0 || extra > 100000) return E_INVALIDARG;
  if (c1 > c2) std::swap(c1, c2);
  // In mode 1 the same call fits row heights to the texts of these columns and leaves the widths
  // alone.
  if (auto_size_mode_ == 1) return FitRowHeights(c1, c2, equal != VARIANT_FALSE, extra);
  // Texts repeat down columns and across them (states, choices) and from one fill to the
  // next: each is measured once for the font it is drawn with.
  if (measured_.size != font_size_cy_ || measured_.dpi != dpi_ || measured_.bold != font_bold_ ||
      measured_.italic != font_italic_) {
    // The record holds pixels of one font at one resolution. When either changes, all of it is
    // thrown away, as no width in it holds any longer.
    measured_ = MeasuredWidths{font_size_cy_, dpi_, font_bold_, font_italic_, {}};
  }
  // Bounded: a grid whose texts keep changing starts its record afresh.
  constexpr std::size_t kMaxMeasured = 1 << 16;
  for (auto& widths : measured_.widths)
    if (widths.size() > kMaxMeasured) widths.clear();
  auto& measured = measured_.widths;
  // One device context and one pair of fonts for all the texts measured, made when one is.
  HDC dc = nullptr;
  HFONT normal = nullptr, bold = nullptr;
  HGDIOBJ old = nullptr;
  // Tells which of the two fonts dc holds, so the font is switched only where the weight changes
  // from one text to the next.
  bool bold_in = false;
  std::vector<long> widths;
  for (long c = c1; c <= c2; ++c) {
    if (m_.IsVirtualCol(c)) {  // a virtual column keeps its width: its owner sizes it
      widths.push_back(m_.Col(c).width);
      continue;
    }
    long w = 0;
    for (long r = 0; r < m_.rows(); ++r) {
      std::wstring listed;
      const std::wstring& t = ShownText(r, c, listed);
      if (t.empty() || !m_.RowShown(r)) continue;
      const bool b = m_.Style(r, c).bold;
      // `fresh` is true only for a text that has no record yet; a known one costs a look-up and no
      // measuring. Plain and bold texts have separate records, since the same words differ in
      // width between them.
      auto [it, fresh] = measured[b ? 1 : 0].try_emplace(t, 0);
      if (fresh) {
        if (!dc) {
          dc = GetDC(hwnd_);
          normal = MakeFont(false);
          bold = MakeFont(true);
          old = SelectObject(dc, normal);
        }
        if (b != bold_in) SelectObject(dc, b ? bold : normal), bold_in = b;
        SIZE sz{};
        if (GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &sz)) {
          it->second = sz.cx;
        } else {
          measured[b ? 1 : 0].erase(it);  // not kept: the next fill measures it again
          continue;
        }
      }
      w = std::max(w, it->second);
    }
    // A column whose shown cells are all empty comes to `extra` alone.
    widths.push_back(PixelsToTwips(w, dpi_) + extra);
  }
  if (dc) {
    SelectObject(dc, old);
    DeleteObject(normal);
    DeleteObject(bold);
    ReleaseDC(hwnd_, dc);
  }
  long widest = 0;
  for (long c = c1; c <= c2; ++c)
    if (!m_.IsVirtualCol(c)) widest = std::max(widest, widths[static_cast<std::size_t>(c - c1)]);
  // Columns that keep their widths keep the layout: nothing is laid out or painted again then.
  bool resized = false;
  for (long c = c1; c <= c2; ++c) {
    if (m_.IsVirtualCol(c)) continue;
    const long w = equal ? widest : widths[static_cast<std::size_t>(c - c1)];
    resized = resized || m_.Col(c).width != w;
    m_.Col(c).width = w;
  }
  return resized ? Changed(S_OK, true) : S_OK;
}

HRESULT GridControl::put_Sort(long order) {
  GRID_ON_OWNER(put_Sort(order));
  if (sorting_) return E_UNEXPECTED;  // a Compare handler sorting again
  if (editing_) CommitEdit();
  long r1, c1, r2, c2;
  m_.SelectedRange(&r1, &c1, &r2, &c2);
  // Only rows of the selection are sorted, and the fixed ones among them are left out. A selection
  // that lies wholly in the header rows therefore sorts nothing and still succeeds.
  r1 = std::max(r1, m_.fixed_rows);
  if (r1 > r2) return S_OK;
  const unsigned long long gen = generation_;
  sorting_ = true;
  auto compare = [&](long a, long b) -> int {
    if (generation_ != gen) return 0;  // the grid changed under the sort: stop asking
    VARIANT args[3] = {platform::com::VariantOfI4(a), platform::com::VariantOfI4(b), platform::com::VariantOfI4(0)};
    SHORT cmp = 0;
    args[2] = RefI2(&cmp);
    Fire(event::kCompare, args, 3);
    return cmp;
  };
  const HRESULT hr = m_.SortRows(r1, r2, c1, c2, static_cast<int>(order), compare);
  // Lowered before either return below; left up, it would make every later sort fail.
  sorting_ = false;
  if (generation_ != gen) return E_FAIL;
  return Changed(hr, false);
}

// ---- editing ---------------------------------------------------------------------------------

void GridControl::BeginEdit(long r, long c, wchar_t first) {
  // An edit opens in steps: BeforeEdit, where a handler may set ComboList; parsing the list;
  // StartEdit; scrolling the cell into view; making the editor window; SetupEditWindow. After each
  // event that can cancel, the state is checked again, because the handler may have begun another
  // edit or changed the rows. `first` is the character that started the edit, or 0.
  if (editing_ || editable_ == kEditNone || !m_.RowOk(r) || !m_.ColOk(c)) return;
  if (r < m_.fixed_rows || c < m_.fixed_cols) return;  // the fixed cells are never edited
  const int checked = m_.Style(r, c).checked;
  if (checked != kCheckNone) return;  // check cells cycle instead
  // Cleared before BeforeEdit fires, so a list set for an earlier edit does not carry over into
  // this one. An empty list set by the handler still wins over the column's, which is why a flag
  // goes with the text.
  combo_list_.clear();
  combo_list_set_ = false;
  const unsigned long long gen = generation_;
  if (FireCancel(event::kBeforeEdit, {r, c})) return;
  if (editing_ || gen != generation_ || !m_.RowOk(r) || !m_.ColOk(c)) return;
  // Parsed before StartEdit, so that its handlers already find the items of this edit through
  // ComboCount and ComboItem.
  list_ = ParseComboList(combo_list_set_ ? combo_list_ : m_.Col(c).combo_list);
  if (FireCancel(event::kStartEdit, {r, c})) return;
  if (editing_ || gen != generation_ || !m_.RowOk(r) || !m_.ColOk(c)) return;
  // Scrolled into view before the edit begins: a scroll commits an open edit, and would close
  // this one while its editor is being made.
  if (hwnd_) ShowCellNow(r, c);
  // Raised before the window is made, because giving the editor the focus fires the grid's
  // KillFocus event, and a handler of that event has to find the edit open. The cell is recorded
  // at the same time for Changed and the painting to go by.
  editing_ = true;
  edit_row_ = r;
  edit_col_ = c;
  edit_text_ = m_.Text(r, c);
  combo_index_ = FindComboIndex(edit_text_);
  if (hwnd_) {
    RECT rc{};
    if (!CellRect(r, c, &rc)) rc = RECT{0, 0, ColPx(c), RowPx(r)};
    if (list_.button || !list_.items.empty()) rc.right -= kButtonWidth;
    DWORD style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    if (list_.button && !list_.editable) style |= ES_READONLY;  // "...": the text is not typed
    editor_ = CreateWindowExW(0, L"Edit", edit_text_.c_str(), style, rc.left, rc.top, rc.right - rc.left,
                              rc.bottom - rc.top, hwnd_, nullptr, nullptr, nullptr);
    if (editor_) {
      // The pointer goes in before the procedure is exchanged. EditorProc without a pointer would
      // hand its messages to DefWindowProcW instead of to the edit control.
      SetWindowLongPtrW(editor_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      editor_proc_ = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(editor_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditorProc)));
      SendMessageW(editor_, EM_SETSEL, 0, -1);
      SetFocus(editor_);
    }
  }
  // Fired also when the grid has no window or the editor could not be made; the handle is then 0
  // and the edit lives in edit_text_ alone.
  FireValues(event::kSetupEditWindow, {r, c, static_cast<long>(reinterpret_cast<std::intptr_t>(editor_))});
  // Asked again because the SetupEditWindow handler may have finished the edit. The whole text is
  // selected, so the typed character replaces it. It travels through EditorProc like any other
  // key, and KeyPressEdit fires for it too.
  if (first && editing_ && editor_) {
    SendMessageW(editor_, EM_SETSEL, 0, -1);
    SendMessageW(editor_, WM_CHAR, first, 0);
  }
  Invalidate();
}

void GridControl::CloseEditor() {
  // Both editing_ and editor_ are cleared before the window is destroyed. The loss of focus and
  // the other messages this causes would otherwise meet an edit that looks open and commit it.
  editing_ = false;
  CloseDropDown();
  HWND e = std::exchange(editor_, nullptr);
  if (e) {
    // Asked while the editor still exists. The grid takes the keyboard back only if the editor had
    // it, so closing an edit does not pull the focus out of some other window.
    const bool had_focus = GetFocus() == e;
    DetachEditor(e);
    DestroyWindow(e);
    if (had_focus && hwnd_) SetFocus(hwnd_);
  }
  Invalidate();
}

void GridControl::CommitEdit() {
  if (!editing_ || finishing_) return;
  SyncEditText();
  const long r = edit_row_, c = edit_col_;
  finishing_ = true;
  // Held until the last line: the handlers of ValidateEdit and AfterEdit may release the grid, and
  // members are used after both.
  AddRef();
  const bool cancelled = FireCancel(event::kValidateEdit, {r, c});
  finishing_ = false;
  if (cancelled || !editing_) {  // kept open, or closed by the handler
    Release();
    return;
  }
  // Read from the window a second time, because a ValidateEdit handler may have put another text
  // into the editor.
  SyncEditText();
  const std::wstring text = edit_text_;
  // The editor goes before the text is stored and AfterEdit fires, so a handler of that event
  // finds no edit open and may begin the next one. r, c and the text were copied for that reason.
  CloseEditor();
  if (m_.RowOk(r) && m_.ColOk(c)) m_.SetText(r, c, text);
  // A virtual cell keeps nothing: during AfterEdit, EditText still gives what was typed.
  const bool virtual_cell = m_.IsVirtualCol(c);
  if (virtual_cell) committed_virtual_text_ = text;
  FireValues(event::kAfterEdit, {r, c});
  if (virtual_cell) committed_virtual_text_.reset();
  Release();
}

void GridControl::CancelEdit() {
  if (!editing_ || finishing_) return;
  const long r = edit_row_, c = edit_col_;
  AddRef();
  CloseEditor();
  // A cancelled edit reports AfterEdit as well, with the cell's old text still in place.
  FireValues(event::kAfterEdit, {r, c});
  Release();
}

void GridControl::OpenDropDown() {
  if (!editing_ || !hwnd_ || list_.items.empty() || dropdown_) return;
  RECT rc{};
  if (!CellRect(edit_row_, edit_col_, &rc)) return;
  const int item_h = RowPx(edit_row_) > 0 ? RowPx(edit_row_) - 2 : 16;
  // At most eight items show and the rest scroll. In a row of 18 pixels an item is 16 high, so
  // twelve items make a list of 8 * 16 + 4 = 132 pixels.
  const int h = static_cast<int>(std::min<std::size_t>(list_.items.size(), 8)) * item_h + 4;
  // LBS_NOTIFY makes the list box report a pick to its parent, where Proc receives it as
  // WM_COMMAND with LBN_SELCHANGE.
  dropdown_ = CreateWindowExW(0, L"ListBox", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY,
                              rc.left, rc.bottom, std::max<int>(rc.right - rc.left, 80), h, hwnd_, nullptr,
                              nullptr, nullptr);
  if (!dropdown_) return;
  for (const std::wstring& item : list_.items)
    SendMessageW(dropdown_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  // An index of -1, for a text that is no list item, leaves the list without a selection.
  // Selecting by message sends no LBN_SELCHANGE, so this does not count as a pick.
  SendMessageW(dropdown_, LB_SETCURSEL, static_cast<WPARAM>(combo_index_), 0);
}

// Both a pick in the list and the Up and Down keys come here. The item's text goes into the
// editor, then ComboCloseUp fires, and its handler can have the edit committed at once by setting
// the last argument. An index outside the list does nothing.
void GridControl::PickCombo(long index) {
  if (!editing_ || index < 0 || index >= static_cast<long>(list_.items.size())) return;
  const long r = edit_row_, c = edit_col_;
  combo_index_ = index;
  edit_text_ = list_.items[static_cast<std::size_t>(index)];
  AddRef();
  if (editor_) {
    SetWindowTextW(editor_, edit_text_.c_str());  // ChangeEdit follows from the editor's notification
    // editor_ is looked at again because SetWindowTextW has already fired ChangeEdit, whose
    // handler may have closed the editor. The caret is put behind the last character.
    if (editor_) SendMessageW(editor_, EM_SETSEL, edit_text_.size(), static_cast<LPARAM>(edit_text_.size()));
  } else {
    // With no editor window there is no notification to bring the event, so it is fired from here.
    Fire0(event::kChangeEdit);
  }
  if (editing_) {
    VARIANT args[3] = {platform::com::VariantOfI4(r), platform::com::VariantOfI4(c), platform::com::VariantOfI4(0)};
    SHORT finish = 0;
    args[2] = RefI2(&finish);
    Fire(event::kComboCloseUp, args, 3);
    if (finish && editing_) CommitEdit();
  }
  Release();
}

void GridControl::ToggleCheck(long r, long c) {
  if (editable_ == kEditNone || !m_.RowOk(r) || !m_.ColOk(c) || r < m_.fixed_rows || c < m_.fixed_cols)
    return;
  const int old = m_.Style(r, c).checked;
  if (old == kCheckNone || NextCheckValue(old) == old) return;  // 6 and 7 never cycle
  AddRef();
  const unsigned long long gen = generation_;
  bool stop = FireCancel(event::kBeforeEdit, {r, c});
  if (!stop) stop = FireCancel(event::kValidateEdit, {r, c});  // the value is still the old one
  // The check has to hold the value read before the events. If a handler has set it meanwhile, the
  // handler's value stands and no AfterEdit follows; a changed structure stops the toggle in the
  // same way.
  if (!stop && gen == generation_ && m_.RowOk(r) && m_.ColOk(c) && m_.Style(r, c).checked == old) {
    m_.MutableStyle(r, c).checked = NextCheckValue(old);
    InvalidateCells(r, c, r, c);
    FireValues(event::kAfterEdit, {r, c});
  }
  Release();
}

void GridControl::ToggleNode(long r) {
  if (!m_.RowOk(r) || !m_.Row(r).subtotal) return;
  const bool collapse = !m_.Row(r).collapsed;
  // Committed first, because collapsing the node may hide the row that is being edited.
  if (editing_) CommitEdit();
  m_.SetCollapsed(r, collapse);
  ++generation_;
  ClampScroll();
  UpdateScrollBars();
  Invalidate();
  // 2 stands for a collapsed node and 0 for an open one, the same values that IsCollapsed gives.
  FireValues(event::kAfterCollapse, {r, collapse ? 2 : 0});
}

// ---- drawing -------------------------------------------------------------------------------------

void GridControl::TextInsets(long r, long c, int& left, int& right) const {
  // Repeats the arithmetic of PaintCell without drawing. The two must change together, or fitted
  // rows come out too high or too low for what is painted. In the outline column with the bar on,
  // a row of level 1 has 2 + 2 * 12 = 26 pixels before its text; a check box adds 9 + 4 + 2 = 15.
  left = kPad;
  right = kPad + 1;
  if (c == m_.outline_col) {
    const int level = std::max(0, m_.Row(r).level);
    left += outline_bar_ ? (level + 1) * kOutlineIndent : level * kOutlineIndent;
  }
  const auto& s = m_.Style(r, c);
  if (s.checked != kCheckNone) left += kBoxSize + 4 + kPad;
  BITMAP bm{};
  if (s.picture && GetObjectW(s.picture, sizeof bm, &bm)) {
    const int al = s.picture_alignment;
    if (al <= kAlignLeftBottom) left += bm.bmWidth + kPad;
    else if (al >= kAlignRightTop && al <= kAlignRightBottom) right = bm.bmWidth + 2 * kPad + 1;
  }
}

void GridControl::PaintCell(HDC dc, long r, long c, RECT rc, HFONT normal, HFONT bold) {
  const bool fixed = r < m_.fixed_rows || c < m_.fixed_cols;
  const CellStyle& s = m_.Style(r, c);
  long r1, c1, r2, c2;
  m_.SelectedRange(&r1, &c1, &r2, &c2);
  // In list-box mode the row's own mark decides, wherever the cursor's range lies. In the other
  // modes the range does, except that a selection of the current cell alone is not highlighted;
  // the focus rectangle shows that one.
  bool selected =
      !fixed && high_light_ &&
      (m_.selection_mode == kSelectListBox ? m_.Row(r).selected
                                           : (r >= r1 && r <= r2 && c >= c1 && c <= c2 &&
                                              !(r == m_.row && c == m_.col && r1 == r2 && c1 == c2)));
  if (editing_ && r == edit_row_ && c == edit_col_) selected = false;
  COLORREF back = fixed ? back_fixed_ : (s.back != kNoColor ? s.back : back_);
  COLORREF fore = s.fore != kNoColor ? s.fore : fore_;
  if (selected) {
    back = back_sel_;
    fore = fore_sel_;
  }
  // The wallpaper is painted before the cells, so a plain cell leaves its background out to let it
  // through. Fixed, selected and coloured cells cover it.
  const bool transparent = wallpaper_ && !fixed && !selected && s.back == kNoColor;
  if (!transparent) {
    HBRUSH b = CreateSolidBrush(back);
    FillRect(dc, &rc, b);
    DeleteObject(b);
  }
  if (grid_lines_) {
    HPEN pen = CreatePen(PS_SOLID, 1, fixed ? grid_color_fixed_ : grid_color_);
    HGDIOBJ old = SelectObject(dc, pen);
    // Each cell draws only its bottom and right line; the other two come from its neighbours above
    // and to the left. LineTo leaves out its last point, which is why the right line aims one
    // pixel above the cell.
    MoveToEx(dc, rc.left, rc.bottom - 1, nullptr);
    LineTo(dc, rc.right - 1, rc.bottom - 1);
    LineTo(dc, rc.right - 1, rc.top - 1);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  if (fixed) {  // a raised look for headers
    HPEN light = CreatePen(PS_SOLID, 1, Rgb(255, 255, 255));
    HGDIOBJ old = SelectObject(dc, light);
    MoveToEx(dc, rc.left, rc.bottom - 2, nullptr);
    LineTo(dc, rc.left, rc.top);
    LineTo(dc, rc.right - 1, rc.top);
    SelectObject(dc, old);
    DeleteObject(light);
  }
  RECT text = rc;
  text.left += kPad;
  text.right -= kPad + 1;
  // The outline bar: indentation by level and a +/- box on nodes.
  if (c == m_.outline_col && !fixed) {
    const int level = std::max(0, m_.Row(r).level);
    const int indent = outline_bar_ ? (level + 1) * kOutlineIndent : level * kOutlineIndent;
    if (outline_bar_ && m_.Row(r).subtotal) {
      // At level 2 the box starts 2 * 12 + 2 = 26 pixels into the cell. The mouse-down code works
      // out the same x to find a click on it, so the two have to match.
      const int bx = rc.left + level * kOutlineIndent + 2, by = (rc.top + rc.bottom - kBoxSize) / 2;
      HBRUSH white = CreateSolidBrush(Rgb(255, 255, 255));
      RECT box{bx, by, bx + kBoxSize, by + kBoxSize};
      FillRect(dc, &box, white);
      DeleteObject(white);
      HBRUSH frame = CreateSolidBrush(Rgb(128, 128, 128));
      FrameRect(dc, &box, frame);
      DeleteObject(frame);
      HPEN pen = CreatePen(PS_SOLID, 1, Rgb(0, 0, 0));
      HGDIOBJ old = SelectObject(dc, pen);
      MoveToEx(dc, bx + 2, by + kBoxSize / 2, nullptr);
      LineTo(dc, bx + kBoxSize - 2, by + kBoxSize / 2);
      // The level stroke is drawn for each node; the upright one added here turns the minus of an
      // open node into the plus of a collapsed one.
      if (m_.Row(r).collapsed) {
        MoveToEx(dc, bx + kBoxSize / 2, by + 2, nullptr);
        LineTo(dc, bx + kBoxSize / 2, by + kBoxSize - 2);
      }
      SelectObject(dc, old);
      DeleteObject(pen);
    }
    text.left += indent;
  }
  // A check box.
  if (s.checked != kCheckNone) {
    const int bx = text.left, by = (rc.top + rc.bottom - kBoxSize - 4) / 2;
    RECT box{bx, by, bx + kBoxSize + 4, by + kBoxSize + 4};
    const bool disabled = s.checked == kDisabledChecked || s.checked == kDisabledUnchecked;
    const bool greyed = s.checked == kTriGreyed;
    HBRUSH fill = CreateSolidBrush(disabled || greyed ? Rgb(212, 208, 200) : Rgb(255, 255, 255));
    FillRect(dc, &box, fill);
    DeleteObject(fill);
    HBRUSH frame = CreateSolidBrush(Rgb(64, 64, 64));
    FrameRect(dc, &box, frame);
    DeleteObject(frame);
    if (s.checked == kChecked || s.checked == kTriChecked || s.checked == kDisabledChecked || greyed) {
      HPEN pen = CreatePen(PS_SOLID, 2, greyed || disabled ? Rgb(128, 128, 128) : Rgb(0, 0, 0));
      HGDIOBJ old = SelectObject(dc, pen);
      POINT pts[3] = {{bx + 3, by + 7}, {bx + 5, by + 10}, {bx + 10, by + 3}};
      Polyline(dc, pts, 3);
      SelectObject(dc, old);
      DeleteObject(pen);
    }
    text.left = box.right + kPad;
  }
  // A picture.
  if (s.picture) {
    BITMAP bm{};
    if (GetObjectW(s.picture, sizeof bm, &bm)) {
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, s.picture);
      // A picture larger than the cell is cut, not scaled: the upper left part that fits is
      // copied.
      const int w = std::min<int>(bm.bmWidth, rc.right - rc.left),
                h = std::min<int>(bm.bmHeight, rc.bottom - rc.top);
      const int al = s.picture_alignment;
      const int x = al >= kAlignRightTop && al <= kAlignRightBottom
                        ? rc.right - w - kPad - 1
                        : (al >= kAlignCenterTop && al <= kAlignCenterBottom ? (rc.left + rc.right - w) / 2
                                                                             : text.left);
      // The remainder of the alignment by 3 gives the vertical place: 0 is the top, 1 the middle,
      // 2 the bottom. The text further down and the wallpaper read their alignments in the same
      // way.
      const int y = al % 3 == 0 ? rc.top : (al % 3 == 2 ? rc.bottom - h - 1 : (rc.top + rc.bottom - h) / 2);
      BitBlt(dc, x, y, w, h, mem, 0, 0, SRCCOPY);
      SelectObject(mem, old);
      DeleteDC(mem);
      // A picture at the left or right narrows the room for the text. A centred one does not, and
      // the text is drawn over it.
      if (al <= kAlignLeftBottom) text.left = x + w + kPad;
      if (al >= kAlignRightTop && al <= kAlignRightBottom) text.right = x - kPad;
    }
  }
  // Drop button of the edited cell, or of the current cell when it has a list.
  const bool editing_here = editing_ && r == edit_row_ && c == edit_col_;
  if (editing_here && (list_.button || !list_.items.empty()) && show_combo_button_) {
    RECT b{rc.right - kButtonWidth - 1, rc.top, rc.right - 1, rc.bottom - 1};
    DrawFrameControl(dc, &b, list_.button ? DFC_BUTTON : DFC_SCROLL,
                     list_.button ? DFCS_BUTTONPUSH : DFCS_SCROLLCOMBOBOX);
    if (list_.button) {
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, Rgb(0, 0, 0));
      DrawTextW(dc, L"...", 3, &b, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }
  std::wstring listed;
  const std::wstring& t = ShownText(r, c, listed);
  // The text of the cell being edited is left to the editor window; drawn here as well, it would
  // show around the editor's edges.
  if (!t.empty() && !editing_here && text.right > text.left) {
    // The cell's own alignment wins. Without one a header stands left and centred, and any other
    // cell follows its column.
    int al = s.alignment >= 0 ? s.alignment : (fixed ? kAlignLeftCenter : m_.Col(c).alignment);
    if (al == kAlignGeneral) {
      wchar_t* end = nullptr;
      // General alignment puts a text to the right only when all of it reads as a number: "12.5"
      // goes right, while "12 kg" leaves characters over and goes left.
      std::wcstod(t.c_str(), &end);
      al = (end && *end == 0) ? kAlignRightCenter : kAlignLeftCenter;
    }
    HGDIOBJ old = SelectObject(dc, s.bold ? bold : normal);
    // A header narrower than its text wraps between its words where its row has the room.
    const int wrapped = !word_wrap_ && r < m_.fixed_rows ? HeaderLinesHeight(dc, t, text.right - text.left) : 0;
    const bool wraps = wrapped > 0 && wrapped <= text.bottom - text.top;
    UINT fmt = DT_NOPREFIX | (word_wrap_ || wraps ? DT_WORDBREAK : DT_SINGLELINE);
    if (ellipsis_ || !word_wrap_) fmt |= DT_END_ELLIPSIS;
    fmt |= al >= kAlignRightTop ? DT_RIGHT : (al >= kAlignCenterTop ? DT_CENTER : DT_LEFT);
    // DT_VCENTER and DT_BOTTOM take effect only together with DT_SINGLELINE, so they are left out
    // for a wrapped text, and the steps below move its top edge down instead.
    if (!word_wrap_ && !wraps) fmt |= al % 3 == 0 ? 0u : (al % 3 == 2 ? DT_BOTTOM : DT_VCENTER);
    if (wraps && al % 3 != 0)
      text.top += al % 3 == 2 ? (text.bottom - text.top) - wrapped : ((text.bottom - text.top) - wrapped) / 2;
    // Wrapped text stands where its alignment puts it too, beside a picture centred in the row.
    if (word_wrap_ && al % 3 != 0) {
      RECT box{0, 0, text.right - text.left, 0};
      DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &box, DT_CALCRECT | DT_NOPREFIX | DT_WORDBREAK);
      // Two lines of 13 pixels in a row of 40 leave 14: centred text starts 7 pixels lower, text
      // at the bottom 14. A text higher than its cell leaves no room and starts at the top, so its
      // first line stays readable.
      const int room = (text.bottom - text.top) - (box.bottom - box.top);
      if (room > 0) text.top += al % 3 == 2 ? room : room / 2;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, fore);
    DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &text, fmt);
    SelectObject(dc, old);
  }
  // Border lines lie inside the cell, over its grid lines, so a neighbour drawn later keeps them.
  if (s.HasBorder()) {
    HBRUSH b = CreateSolidBrush(s.border_color);
    // Each edge has a width of its own, counted inwards from the cell's sides; a width of 0 makes
    // an empty rectangle, which the loop passes over.
    const RECT edges[4] = {{rc.left, rc.top, rc.left + s.border_left, rc.bottom},
                           {rc.left, rc.top, rc.right, rc.top + s.border_top},
                           {rc.right - s.border_right, rc.top, rc.right, rc.bottom},
                           {rc.left, rc.bottom - s.border_bottom, rc.right, rc.bottom}};
    for (const RECT& e : edges)
      if (e.right > e.left && e.bottom > e.top) FillRect(dc, &e, b);
    DeleteObject(b);
  }
}

void GridControl::Paint(HDC dc, const RECT& client, const RECT& box) {
  SettleLayout();
  ++paint_count_;
  HFONT normal = MakeFont(false), bold = MakeFont(true);
  // Background outside the cells: the wallpaper or the background colour.
  HBRUSH bkg = CreateSolidBrush(back_bkg_);
  FillRect(dc, &box, bkg);
  DeleteObject(bkg);
  // The rows and columns in view: fixed and frozen first, then from the scroll position.
  std::vector<long> vis_rows, vis_cols;
  std::vector<int> ys, xs;
  int pos = 0;
  for (long r = 0; r < m_.rows() && pos < client.bottom; ++r) {
    // Rows between the fixed part and the top row are passed over without moving `pos`, so the top
    // row is placed directly below the fixed ones. ColX, RowY and HitTest count in the same way
    // and have to agree with this.
    if (r >= FirstScrollRow() && r < top_row_) continue;
    const int h = RowPx(r);
    if (!h) continue;
    vis_rows.push_back(r);
    ys.push_back(pos);
    pos += h;
  }
  const int bottom = pos;
  pos = 0;
  for (long c = 0; c < m_.cols() && pos < client.right; ++c) {
    if (c >= FirstScrollCol() && c < left_col_) continue;
    const int w = ColPx(c);
    if (!w) continue;
    vis_cols.push_back(c);
    xs.push_back(pos);
    pos += w;
  }
  int right = pos;
  if (extend_last_col_ && !xs.empty() && right < client.right) right = client.right;
  if (wallpaper_) {
    BITMAP bm{};
    if (GetObjectW(wallpaper_, sizeof bm, &bm) && bm.bmWidth > 0 && bm.bmHeight > 0) {
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, wallpaper_);
      if (wallpaper_alignment_ == 9) {
        for (int y = 0; y < bottom; y += bm.bmHeight)
          for (int x = 0; x < right; x += bm.bmWidth)
            BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
      } else {
        const int x = wallpaper_alignment_ >= kAlignRightTop
                          ? right - bm.bmWidth
                          : (wallpaper_alignment_ >= kAlignCenterTop ? (right - bm.bmWidth) / 2 : 0);
        const int y =
            wallpaper_alignment_ % 3 == 0
                ? 0
                : (wallpaper_alignment_ % 3 == 2 ? bottom - bm.bmHeight : (bottom - bm.bmHeight) / 2);
        // A single wallpaper need not cover the whole sheet, and plain cells paint no background
        // while one is set. The grid's colour is therefore laid under it first.
        HBRUSH b = CreateSolidBrush(back_);
        RECT all{0, 0, right, bottom};
        FillRect(dc, &all, b);
        DeleteObject(b);
        BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
      }
      SelectObject(mem, old);
      DeleteDC(mem);
    }
  }
  // Only cells that meet the box are drawn; merged cells are drawn from their neighbours, so
  // while merging is on every cell in view is (the clipping keeps the pixels outside the box).
  const bool whole = merge_cells_ != kMergeNever;
  const auto outside = [&box](const RECT& rc) {
    return rc.right <= box.left || rc.left >= box.right || rc.bottom <= box.top || rc.top >= box.bottom;
  };
  bool painting_stopped = false;
  for (std::size_t i = 0; i < vis_rows.size(); ++i) {
    const long r = vis_rows[i];
    const int h = RowPx(r);
    if (!whole && (ys[i] + h <= box.top || ys[i] >= box.bottom)) continue;
    const bool merge_row =
        merge_cells_ != kMergeNever && r < static_cast<long>(merge_row_.size()) && merge_row_[r];
    for (std::size_t j = 0; j < vis_cols.size(); ++j) {
      const long c = vis_cols[j];
      int w = ColPx(c);
      if (j + 1 == vis_cols.size() && extend_last_col_) w = right - xs[j];
      RECT rc{xs[j], ys[i], xs[j] + w, ys[i] + h};
      if (!whole && outside(rc)) continue;
      // Merged cells: equal neighbours in a merging row draw as one cell.
      std::size_t k = j;
      // `k` runs to the last neighbour in view that shows the same text, and the rectangle grows
      // to its right edge. Empty cells never merge. At the end of the round j = k skips the
      // columns that are covered already.
      if (merge_row && !m_.Text(r, c).empty()) {
        while (k + 1 < vis_cols.size() && m_.Text(r, vis_cols[k + 1]) == m_.Text(r, c)) ++k;
        if (k > j) rc.right = xs[k] + ColPx(vis_cols[k]);
        if (k + 1 == vis_cols.size() && extend_last_col_) rc.right = right;
      }
      const bool merge_col =
          merge_cells_ != kMergeNever && c < static_cast<long>(merge_col_.size()) && merge_col_[c];
      // Only the row directly above counts: where a hidden or scrolled-out row lies between, the
      // two cells stay apart although their texts are equal.
      if (merge_col && !m_.IsVirtualCol(c) && i > 0 && vis_rows[i - 1] == r - 1 && !m_.Text(r, c).empty() &&
          m_.Text(r - 1, c) == m_.Text(r, c)) {
        // The cell continues the one above: paint it without its text, then join them.
        const std::wstring keep = m_.Text(r, c);
        // The text is emptied so that PaintCell draws the cell blank, and put back straight after.
        // PaintCell fires no event, so no handler can run while the text is missing.
        m_.Row(r).text[c].clear();
        PaintCell(dc, r, c, rc, normal, bold);
        m_.Row(r).text[c] = keep;
        HBRUSH b = CreateSolidBrush(r < m_.fixed_rows || c < m_.fixed_cols ? back_fixed_ : back_);
        // Paints over the line between this cell and the one above, one pixel high, and stops
        // short of the line at the right edge.
        RECT join{rc.left, rc.top - 1, rc.right - 1, rc.top};
        FillRect(dc, &join, b);
        DeleteObject(b);
      } else if (owner_draw_) {
        // The owner may draw the cell itself; what its handler changes ends this painting.
        const unsigned long long gen = generation_;
        // The handler receives the device context as a 64-bit number, then row, column and the
        // cell's rectangle in pixels. The last argument is its answer: anything but 0 says it has
        // drawn the cell, and PaintCell is left out.
        VARIANT args[8] = {platform::com::VariantOfI4(0), platform::com::VariantOfI4(r), platform::com::VariantOfI4(c), platform::com::VariantOfI4(rc.left), platform::com::VariantOfI4(rc.top), platform::com::VariantOfI4(rc.right), platform::com::VariantOfI4(rc.bottom), platform::com::VariantOfI4(0)};
        args[0].vt = VT_I8;
        args[0].llVal = reinterpret_cast<std::intptr_t>(dc);
        SHORT done = 0;
        args[7] = RefI2(&done);
        Fire(event::kDrawCell, args, 8);
        if (gen != generation_ || !hwnd_) {
          painting_stopped = true;
          break;
        }
        if (!done) PaintCell(dc, r, c, rc, normal, bold);
      } else {
        PaintCell(dc, r, c, rc, normal, bold);
      }
      j = k;
    }
    if (painting_stopped) break;
  }
  if (painting_stopped) {
    DeleteObject(normal);
    DeleteObject(bold);
    // Painting again once this painting has ended (invalidation inside it would be validated).
    if (hwnd_) PostMessageW(hwnd_, kRepaintLater, 0, 0);
    return;
  }
  // The focus rectangle on the current cell.
  RECT cur{};
  bool cell_focus = false;
  if (focus_rect_ && !editing_ && m_.RowOk(m_.row) && m_.ColOk(m_.col) && m_.row >= m_.fixed_rows &&
      m_.col >= m_.fixed_cols && CellRect(m_.row, m_.col, &cur)) {
    cur.right -= 1;
    cur.bottom -= 1;
    DrawFocusRect(dc, &cur);
    cell_focus = cur.right > cur.left && cur.bottom > cur.top;  // not in a hidden row or column
  }
  if (right > 0 && bottom > 0) {  // the sheet border
    HBRUSH b = CreateSolidBrush(sheet_border_);
    RECT sheet{0, 0, std::min<int>(right, client.right), std::min<int>(bottom, client.bottom)};
    FrameRect(dc, &sheet, b);
    DeleteObject(b);
  }
  // While the grid has the keyboard a person sees it: its current cell framed in the selection
  // colour, or, with no current cell shown, the grid inside its edge (the dotted rectangle alone
  // is lost on the cells' light colours).
  if (!editing_ && hwnd_ && GetFocus() == hwnd_) {
    RECT frame = cell_focus ? cur : RECT{0, 0, client.right, client.bottom};
    // `cur` lost a pixel at the right and bottom for the dotted rectangle; the frame takes in the
    // whole cell again.
    if (cell_focus) {
      frame.right += 1;
      frame.bottom += 1;
    }
    HBRUSH b = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
    // Two frames of one pixel, one inside the other, make a border of two. The size test ends the
    // loop in a cell too small to hold the next frame.
    for (int k = 0; k < 2 && frame.right - frame.left > 2 && frame.bottom - frame.top > 2; ++k) {
      FrameRect(dc, &frame, b);
      InflateRect(&frame, -1, -1);
    }
    DeleteObject(b);
  }
  DeleteObject(normal);
  DeleteObject(bold);
}

// ---- window procedures ----------------------------------------------------------------------------

LRESULT GridControl::Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      // BeginPaint and EndPaint run even while drawing is paused. They mark the area as painted,
      // and without them Windows would send WM_PAINT over and over.
      if (redraw_ != kRedrawNone) {
        // Settled before the client area is asked for, since a bar that appears or goes changes
        // its size.
        SettleLayout();
        RECT client;
        GetClientRect(h, &client);
        // Only the area asked for is drawn, and nothing outside it is touched.
        RECT box = ps.rcPaint, clip{};
        const int kind = GetClipBox(dc, &clip);
        if (kind == SIMPLEREGION || kind == COMPLEXREGION) IntersectRect(&box, &box, &clip);
        IntersectRect(&box, &box, &client);
        IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
        Paint(dc, client, box);
      }
      EndPaint(h, &ps);
      return 0;
    }
    case kRepaintLater:
      Invalidate();
      return 0;
    case kSettleLayout:
      SettleLayout();
      return 0;
    case WM_ERASEBKGND:
      // Claims that the background is done. Paint fills the whole area itself, and a separate
      // erase before it would flicker.
      return 1;
    case WM_GETDLGCODE:
      // In a dialog the arrow keys and characters would otherwise serve to move between controls
      // and would not arrive here.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SIZE: {
      // A new size changes the last page: the grid may have to scroll back and its bars to
      // show or go.
      const long top = TopRow(), left = LeftCol();
      ClampScroll();
      UpdateScrollBars();
      if (top != top_row_ || left != left_col_) Invalidate();
      Fire0(event::kResize);
      return 0;
    }
    case WM_SETFOCUS:
      Invalidate();  // the focus shows
      Fire0(event::kSetFocus);
      return 0;
    case WM_KILLFOCUS:
      Invalidate();
      Fire0(event::kKillFocus);
      return 0;
    case WM_COMMAND:
      if (dropdown_ && reinterpret_cast<HWND>(lp) == dropdown_ && HIWORD(wp) == LBN_SELCHANGE) {
        // The index is read before CloseDropDown destroys the list. The focus goes back to the
        // editor before the pick is applied, so further typing lands there if the edit stays open.
        const long index = static_cast<long>(SendMessageW(dropdown_, LB_GETCURSEL, 0, 0));
        CloseDropDown();
        if (editor_) SetFocus(editor_);
        PickCombo(index);
        return 0;
      }
      if (editor_ && reinterpret_cast<HWND>(lp) == editor_ && HIWORD(wp) == EN_CHANGE) {
        SyncEditText();
        // Typing the exact text of an item makes it the chosen one; any other text sets the index
        // to -1. ChangeEdit fires afterwards, so its handlers read an index that fits the text.
        combo_index_ = FindComboIndex(edit_text_);
        Fire0(event::kChangeEdit);
      }
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL: {
      const bool vert = msg == WM_VSCROLL;
      long pos = vert ? TopRow() : LeftCol();
      const long page = vert ? PageRows() : 1;
      switch (LOWORD(wp)) {
        case SB_LINEUP:
          --pos;
          break;
        case SB_LINEDOWN:
          ++pos;
          break;
        case SB_PAGEUP:
          pos -= page;
          break;
        case SB_PAGEDOWN:
          pos += page;
          break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
          // The bar counts from 0 at the first row that scrolls: with one fixed row, a thumb
          // position of 15 is row 16.
          pos = (vert ? FirstScrollRow() : FirstScrollCol()) + HIWORD(wp);
          break;
        default:
          break;
      }
      if (vert)
        ScrollTo(pos, left_col_);
      else
        ScrollTo(top_row_, pos);
      return 0;
    }
    case WM_MOUSEWHEEL:
      // One notch of the wheel is 120, so 120 / 120 * 3 goes three rows up; a negative turn goes
      // down. ScrollTo clamps the result at both ends.
      ScrollTo(TopRow() - GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA * 3, LeftCol());
      return 0;
    case WM_MOUSEMOVE: {
      long r, c;
      if (!HitTest(GET_X_LPARAM(lp), GET_Y_LPARAM(lp), &r, &c)) r = c = -1;
      mouse_row_ = r;
      mouse_col_ = c;
      // Events carry the position in twips as single-precision numbers: 40 pixels are 600 at 96
      // pixels per inch.
      VARIANT args[4] = {platform::com::VariantOfI4((wp & MK_LBUTTON) ? 1 : 0), platform::com::VariantOfI4((wp & MK_SHIFT) ? 1 : 0),
                         platform::com::VariantOfR4(static_cast<float>(PixelsToTwips(GET_X_LPARAM(lp), dpi_))),
                         platform::com::VariantOfR4(static_cast<float>(PixelsToTwips(GET_Y_LPARAM(lp), dpi_)))};
      Fire(event::kMouseMove, args, 4);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
      const long shift = (wp & MK_SHIFT) ? 1 : 0;
      // A resize begins only on a single press while no edit is open. That press is used up here:
      // neither BeforeMouseDown nor MouseDown fires for it, and the cursor stays.
      if (msg == WM_LBUTTONDOWN && !editing_ &&
          UserResizeEdgeAt(x, y, &user_resize_, &user_resize_index_, &user_resize_origin_)) {
        // A press on a resizable edge starts a resize: the release sets the size.
        SetCapture(h);
        return 0;
      }
      long r, c;
      const bool in_cell = HitTest(x, y, &r, &c);
      mouse_row_ = in_cell ? r : -1;
      mouse_col_ = in_cell ? c : -1;
      {
        // The event's shift state names every modifier held (1 Shift, 2 Ctrl, 4 Alt), as the
        // other buttons' does.
        const long modifiers = shift | ((wp & MK_CONTROL) ? 2 : 0) | (GetKeyState(VK_MENU) < 0 ? 4 : 0);
        VARIANT args[5] = {platform::com::VariantOfI4(1), platform::com::VariantOfI4(modifiers), platform::com::VariantOfR4(static_cast<float>(PixelsToTwips(x, dpi_))),
                           platform::com::VariantOfR4(static_cast<float>(PixelsToTwips(y, dpi_))), platform::com::VariantOfI4(0)};
        SHORT cancel = 0;
        args[4] = RefI2(&cancel);
        Fire(event::kBeforeMouseDown, args, 5);
        if (cancel || !hwnd_) return 0;
        // MouseDown gets the same arguments without the cancel flag, as it only reports. hwnd_ is
        // looked at after each of the two events, because a handler may have closed the grid.
        Fire(event::kMouseDown, args, 4);
        if (!hwnd_) return 0;
      }
      // The second press of a double click ends here: it moves no cursor, toggles nothing and
      // opens no editor.
      if (msg == WM_LBUTTONDBLCLK) {
        Fire0(event::kDblClick);
        return 0;
      }
      // Not while an edit is open: taking the focus from the editor would commit it, even on a
      // click on the edited cell's own drop button.
      if (hwnd_ && GetFocus() != h && !editing_) SetFocus(h);
      // r and c were found before the events fired, and a handler may have removed that row or
      // column since.
      if (!in_cell || !m_.RowOk(r) || !m_.ColOk(c)) return 0;
      RECT rc{};
      CellRect(r, c, &rc);
      // The outline bar's box toggles its node.
      if (c == m_.outline_col && outline_bar_ && m_.Row(r).subtotal) {
        const int bx = rc.left + std::max(0, m_.Row(r).level) * kOutlineIndent + 2;
        if (x >= bx && x < bx + kBoxSize + 2) {
          ToggleNode(r);
          return 0;
        }
      }
      if (r < m_.fixed_rows || c < m_.fixed_cols) return 0;
      // The editor covers the rest of its cell and receives the clicks there itself. What arrives
      // here is the strip at the right that BeginEdit left free for the button.
      if (editing_ && r == edit_row_ && c == edit_col_) {
        if (x >= rc.right - kButtonWidth - 1) {  // the drop button
          if (list_.button)
            FireValues(event::kCellButtonClick, {r, c});
          else if (!list_.items.empty())
            OpenDropDown();
        }
        return 0;
      }
      // Taken before the cursor moves. With the mouse an edit opens only on a cell that was
      // current already, so the first click selects and the next one edits.
      const bool was_current = r == m_.row && c == m_.col;
      if (m_.selection_mode == kSelectListBox) {
        // A plain click takes the mark from the other rows and gives it to this one; with Ctrl
        // only this row's mark is turned round. Each change goes through SetRowSelected, so each
        // has its own events and a handler may refuse it.
        const bool ctrl = (wp & MK_CONTROL) != 0;
        if (!ctrl)
          for (long i = m_.fixed_rows; i < m_.rows(); ++i)
            if (i != r && m_.Row(i).selected) SetRowSelected(i, false);
        if (m_.RowOk(r)) SetRowSelected(r, ctrl ? !m_.Row(r).selected : true);
        if (m_.RowOk(r) && m_.ColOk(c)) MoveCursor(r, c, r, c);
      } else if (shift && allow_selection_) {
        MoveCursor(m_.row, m_.col, r, c);
      } else {
        MoveCursor(r, c, r, c);
      }
      if (!hwnd_ || !m_.RowOk(r) || !m_.ColOk(c)) return 0;
      // A click anywhere in a cell that has a check box toggles it, not only a click on the box.
      // Such a cell never opens an editor.
      if (m_.Style(r, c).checked != kCheckNone && check_click_toggles_) {
        ToggleCheck(r, c);
      } else if (was_current && editable_ == kEditKeyboardMouse && m_.row == r && m_.col == c) {
        BeginEdit(r, c, 0);
      }
      return 0;
    }
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      // Only the events: the other buttons neither move the cursor nor edit.
      const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
      long r, c;
      const bool in_cell = HitTest(x, y, &r, &c);
      mouse_row_ = in_cell ? r : -1;
      mouse_col_ = in_cell ? c : -1;
      VARIANT args[5] = {platform::com::VariantOfI4(msg == WM_RBUTTONDOWN ? 2 : 4), platform::com::VariantOfI4(ShiftState()),
                         platform::com::VariantOfR4(static_cast<float>(PixelsToTwips(x, dpi_))),
                         platform::com::VariantOfR4(static_cast<float>(PixelsToTwips(y, dpi_))), platform::com::VariantOfI4(0)};
      SHORT cancel = 0;
      args[4] = RefI2(&cancel);
      Fire(event::kBeforeMouseDown, args, 5);
      if (cancel || !hwnd_) return 0;
      Fire(event::kMouseDown, args, 4);
      return 0;
    }
    case WM_CAPTURECHANGED:
      user_resize_ = UserResize::kNone;  // the resize is abandoned
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      if (msg == WM_LBUTTONUP && user_resize_ != UserResize::kNone) {
        // The held edge goes where the button was released, no closer than the grip allows.
        constexpr int kMinimumPx = 6;
        // Copied out first, because ReleaseCapture sends WM_CAPTURECHANGED, which abandons
        // whatever resize is still recorded.
        const UserResize kind = user_resize_;
        const long index = user_resize_index_;
        const int released_at = kind == UserResize::kCol ? GET_X_LPARAM(lp) : GET_Y_LPARAM(lp);
        // A column that starts at 64 and is released at 150 becomes 86 pixels wide, 1290 twips at
        // 96 pixels per inch. A release to the left of its start gives the least width of 6
        // pixels.
        const long twips = PixelsToTwips(std::max(kMinimumPx, released_at - user_resize_origin_), dpi_);
        user_resize_ = UserResize::kNone;
        if (GetCapture() == h) ReleaseCapture();
        const bool ok = kind == UserResize::kCol ? (m_.ColOk(index) && put_ColWidth(index, twips) == S_OK)
                                                 : (m_.RowOk(index) && put_RowHeight(index, twips) == S_OK);
        // One of the two numbers is the row or column that was resized and the other is -1, which
        // tells the handler which kind it was.
        if (ok) FireValues(event::kAfterUserResize, {kind == UserResize::kRow ? index : -1L, kind == UserResize::kCol ? index : -1L});
        return 0;
      }
      // The release, with MouseRow/MouseCol at the cell under it; a left release is a click too.
      const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
      long r, c;
      const bool in_cell = HitTest(x, y, &r, &c);
      mouse_row_ = in_cell ? r : -1;
      mouse_col_ = in_cell ? c : -1;
      const long button = msg == WM_LBUTTONUP ? 1 : (msg == WM_RBUTTONUP ? 2 : 4);
      VARIANT args[4] = {platform::com::VariantOfI4(button), platform::com::VariantOfI4(ShiftState()), platform::com::VariantOfR4(static_cast<float>(PixelsToTwips(x, dpi_))),
                         platform::com::VariantOfR4(static_cast<float>(PixelsToTwips(y, dpi_)))};
      Fire(event::kMouseUp, args, 4);
      if (msg == WM_LBUTTONUP && hwnd_) Fire0(event::kClick);
      return 0;
    }
    case WM_KEYDOWN: {
      // The key goes out by reference. A handler can set it to 0 to use it up, or to another key,
      // on which the switch below then acts.
      SHORT key = static_cast<SHORT>(wp);
      VARIANT args[2] = {RefI2(&key), platform::com::VariantOfI4(ShiftState())};
      Fire(event::kKeyDown, args, 2);
      if (!key || !hwnd_) return 0;
      long r = m_.row, c = m_.col;
      switch (key) {
        case VK_UP:
          r = std::max(m_.fixed_rows, r - 1);
          while (r > m_.fixed_rows && !m_.RowShown(r)) --r;
          break;
        case VK_DOWN:
          r = std::min(m_.rows() - 1, r + 1);
          while (r < m_.rows() - 1 && !m_.RowShown(r)) ++r;
          break;
        case VK_LEFT:
          c = std::max(m_.fixed_cols, c - 1);
          break;
        case VK_RIGHT:
          c = std::min(m_.cols() - 1, c + 1);
          break;
        case VK_PRIOR:
          // The paging keys move the cursor by ten rows, whatever the window shows, and stop at
          // the first row below the fixed ones and at the last row.
          r = std::max(m_.fixed_rows, r - 10);
          break;
        case VK_NEXT:
          r = std::min(m_.rows() - 1, r + 10);
          break;
        case VK_HOME:
          r = m_.fixed_rows;
          break;
        case VK_END:
          r = m_.rows() - 1;
          break;
        case VK_F2:
          BeginEdit(r, c, 0);
          return 0;
        case VK_SPACE:
          if (m_.RowOk(r) && m_.ColOk(c) && m_.Style(r, c).checked != kCheckNone) ToggleCheck(r, c);
          return 0;
        default:
          return 0;
      }
      if (m_.RowOk(r) && m_.ColOk(c) && (r != m_.row || c != m_.col)) {
        if (GetKeyState(VK_SHIFT) < 0 && allow_selection_ && m_.selection_mode != kSelectListBox)
          MoveCursor(m_.row, m_.col, r, c);
        else
          MoveCursor(r, c, r, c);
        // The end of the selection is brought into view, which without Shift is the cursor's own
        // cell.
        ShowCellNow(m_.row_sel, m_.col_sel);
      }
      return 0;
    }
    case WM_KEYUP: {
      SHORT key = static_cast<SHORT>(wp);
      VARIANT args[2] = {RefI2(&key), platform::com::VariantOfI4(ShiftState())};
      Fire(event::kKeyUp, args, 2);
      return 0;
    }
    // Typing on a cell opens its editor with that character. Control characters below 0x20 and
    // 0x7F do not, and neither does typing on a cell with a check box, where the space bar toggles
    // in WM_KEYDOWN.
    case WM_CHAR:
      if (const wchar_t c = typed_.Take(wp);
          c >= 0x20 && c != 0x7F && !editing_ && m_.Style(m_.row, m_.col).checked == kCheckNone)
        BeginEdit(m_.row, m_.col, c);
      return 0;
    case WM_CREATE:
      if (g_grid_created) g_grid_created(this, h);
      return 0;
    // The object may outlive its window, so every handle that goes with the window is dropped here
    // and later calls work on the model alone. The editor is detached so that its own destruction,
    // which follows, sends nothing back. An edit cut off in this way fires no AfterEdit.
    case WM_DESTROY:
      if (g_grid_destroyed) g_grid_destroyed(this, h);
      dropdown_ = nullptr;  // a child: it goes with the grid
      if (editor_) {
        HWND e = std::exchange(editor_, nullptr);
        DetachEditor(e);
        editing_ = false;
      }
      hwnd_ = nullptr;
      // From now on GridProc finds no object for this window and leaves its remaining messages to
      // DefWindowProcW.
      SetWindowLongPtrW(h, 0, 0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

LRESULT GridControl::EditorMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  const WNDPROC base = editor_proc_;
  switch (msg) {
    case WM_GETDLGCODE:
      // Asks a surrounding dialog for all keys; otherwise Enter, Tab and Escape would work the
      // dialog and never reach the handling below.
      return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      switch (wp) {
        case VK_RETURN:
        case VK_TAB:
          CommitEdit();
          return 0;
        case VK_ESCAPE:
          CancelEdit();
          return 0;
        case VK_UP:
        case VK_DOWN:
          if (!list_.items.empty()) {
            const long n = static_cast<long>(list_.items.size());
            // With no item chosen either arrow picks item 0. Otherwise the index moves by one, and
            // the clamp holds it at the first or last item, so the arrows do not wrap round.
            long i = combo_index_ < 0 ? 0 : combo_index_ + (wp == VK_DOWN ? 1 : -1);
            PickCombo(std::clamp(i, 0L, n - 1));
            return 0;
          }
          // Without a list, Up and Down end the edit and leave the cursor on its cell.
          CommitEdit();
          return 0;
        case kKeyF4:
          if (list_.button)
            FireValues(event::kCellButtonClick, {edit_row_, edit_col_});
          else if (!list_.items.empty())
            OpenDropDown();
          return 0;
        default:
          break;
      }
      break;
    case WM_CHAR: {
      // WM_KEYDOWN has dealt with these keys already; passed on as characters, a single-line edit
      // control would answer them with a beep.
      if (wp == VK_RETURN || wp == VK_ESCAPE || wp == VK_TAB) return 0;
      if (list_.button && !list_.editable) return 0;  // "...": nothing is typed
      SHORT key = static_cast<SHORT>(wp);
      VARIANT args[3] = {platform::com::VariantOfI4(edit_row_), platform::com::VariantOfI4(edit_col_), RefI2(&key)};
      AddRef();
      Fire(event::kKeyPressEdit, args, 3);
      // Compared with h, since the handler may have closed this editor and even opened another. A
      // key meant for the old one must not be typed into a window that is gone.
      const bool open = editing_ && editor_ == h;
      Release();
      if (!key || !open) return 0;
      return CallWindowProcW(base, h, msg, static_cast<WPARAM>(static_cast<unsigned short>(key)), lp);
    }
    case WM_KILLFOCUS:
      // Losing the focus commits the edit, except when it goes to the drop-down list, which is
      // part of the edit. The edit control gets the message before the commit, because the commit
      // may destroy it.
      if (editing_ && !finishing_ && !(dropdown_ && reinterpret_cast<HWND>(wp) == dropdown_)) {
        const LRESULT res = CallWindowProcW(base, h, msg, wp, lp);
        CommitEdit();
        return res;
      }
      break;
    default:
      break;
  }
  return CallWindowProcW(base, h, msg, wp, lp);
}

LRESULT CALLBACK EditorProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* g = reinterpret_cast<GridControl*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (!g) return DefWindowProcW(h, msg, wp, lp);
  // The editor may be destroyed by what its keys set off: the grid outlives this call.
  g->AddRef();
  const LRESULT res = g->EditorMessage(h, msg, wp, lp);
  g->Release();
  return res;
}

LRESULT CALLBACK GridProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // The message that brings the creation data, and with it the object. Messages that come earlier
  // find no pointer and get the default treatment below.
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(h, 0, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    return DefWindowProcW(h, msg, wp, lp);
  }
  GridControl* g = FromWindow(h);
  if (!g) return DefWindowProcW(h, msg, wp, lp);
  // Handlers may destroy the window or release the grid: both outlive this call.
  g->AddRef();
  const LRESULT res = g->Proc(h, msg, wp, lp);
  g->Release();
  return res;
}

}  // namespace

namespace {

// ---- the dispatch side ------------------------------------------------------------------------

COLORREF ColorArg(long v) {
  // The top bit marks a system colour with its index in the low byte: 0x80000005 means
  // GetSysColor(5). Any other value is the colour itself. The look-up happens once, when the
  // property is set, so a later change of the system's colours does not reach the grid.
  return (static_cast<unsigned long>(v) & 0x80000000u) ? GetSysColor(static_cast<int>(v & 0xFF))
                                                       : static_cast<COLORREF>(v);
}
// i counts from the caller's first argument, although the array holds them in reverse. On failure
// *out keeps its value; the optional arguments below depend on that for their defaults.
bool ArgLong(DISPPARAMS* p, UINT i, long* out) {
  VARIANT v;
  VariantInit(&v);
  if (FAILED(GetDispatchArg(p, i, VT_I4, &v))) return false;
  *out = v.lVal;
  return true;
}
bool ArgText(DISPPARAMS* p, UINT i, std::wstring* out) {
  VARIANT v;
  VariantInit(&v);
  if (FAILED(GetDispatchArg(p, i, VT_BSTR, &v))) return false;
  out->assign(v.bstrVal ? v.bstrVal : L"", v.bstrVal ? SysStringLen(v.bstrVal) : 0);
  VariantClear(&v);
  return true;
}
// A property assignment passes its new value as a named argument. This leaves that one out and
// counts only the indices or the arguments of a method.
UINT Positional(DISPPARAMS* p) { return p->cArgs - p->cNamedArgs; }

constexpr WORD kGet = DISPATCH_PROPERTYGET;
constexpr WORD kGetPut = DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT;
constexpr WORD kMethod = DISPATCH_METHOD;

// A long property: get_expr reads it, set_stmt (with v) writes it and yields an HRESULT.
#define LONG_PROP(id, name, get_expr, set_stmt)                                            \
  {                                                                                        \
    member::id, name, kGetPut, [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) -> HRESULT { \
      auto* g = static_cast<GridControl*>(s);                                              \
      (void)g;                                                                             \
      if (f & DISPATCH_PROPERTYGET) {                                                      \
        if (r) *r = platform::com::VariantOfI4(static_cast<long>(get_expr));                                       \
        return S_OK;                                                                       \
      }                                                                                    \
      long v = 0;                                                                          \
      if (!ToLong(PutValue(p), &v)) return DISP_E_TYPEMISMATCH;                            \
      set_stmt;                                                                            \
    }                                                                                      \
  }
// A Boolean kept in one field: any number but 0 counts as true, and a change paints the whole
// window again. It is for settings that move nothing, since no layout follows.
#define BOOL_PROP(id, name, field)                                                         \
  {                                                                                        \
    member::id, name, kGetPut, [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) -> HRESULT { \
      auto* g = static_cast<GridControl*>(s);                                              \
      if (f & DISPATCH_PROPERTYGET) {                                                      \
        if (r) *r = platform::com::VariantOfBool(g->field);                                                        \
        return S_OK;                                                                       \
      }                                                                                    \
      long v = 0;                                                                          \
      if (!ToLong(PutValue(p), &v)) return DISP_E_TYPEMISMATCH;                            \
      g->field = v != 0;                                                                   \
      g->Invalidate();                                                                     \
      return S_OK;                                                                         \
    }                                                                                      \
  }
// Built on LONG_PROP with the value passed through ColorArg, so system colours can be assigned.
// Reading gives back the colour they stood for at that moment, not the index.
#define COLOR_PROP(id, name, field) \
  LONG_PROP(id, name, g->field, {   \
    g->field = ColorArg(v);         \
    g->Invalidate();                \
    return S_OK;                    \
  })
// A property with one index: check(i) validates it, get_expr(i) and set_stmt(i, v).
#define INDEXED_PROP(id, name, flags, check, get_expr, set_stmt)                         \
  {                                                                                      \
    member::id, name, flags, [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) -> HRESULT { \
      auto* g = static_cast<GridControl*>(s);                                            \
      long i = 0;                                                                        \
      if (!ArgLong(p, 0, &i)) return DISP_E_BADPARAMCOUNT;                               \
      if (!(check)) return E_INVALIDARG;                                                 \
      if (f & DISPATCH_PROPERTYGET) {                                                    \
        if (r) *r = get_expr;                                                            \
        return S_OK;                                                                     \
      }                                                                                  \
      const VARIANT* in = PutValue(p);                                                   \
      long v = 0;                                                                        \
      std::wstring t;                                                                    \
      if (!in) return DISP_E_BADPARAMCOUNT;                                              \
      if (in->vt == VT_BSTR) ToText(in, &t);                                             \
      if (in->vt != VT_BSTR && !ToLong(in, &v)) return DISP_E_TYPEMISMATCH;              \
      if (in->vt == VT_BSTR && !ToLong(in, &v)) v = 0;                                   \
      (void)t;                                                                           \
      set_stmt;                                                                          \
    }                                                                                    \
  }
// These two work only inside INDEXED_PROP, whose lambda supplies the names g and i.
#define ROW_OK g->m_.RowOk(i)
#define COL_OK g->m_.ColOk(i)

}  // namespace

// Built once, on first use. The entries capture nothing and receive the control as `s`. Entries
// such as Rows and Sort call the interface method itself, so a script meets the same checks and
// repainting as a C++ caller. ApplyGridProperties looks up the names of stored properties in this
// table too.
const DispatchTable& GridControl::DispatchMembers() {
  static const DispatchTable table{
      LONG_PROP(kRows, L"Rows", g->m_.rows(), return g->put_Rows(v)),
      LONG_PROP(kCols, L"Cols", g->m_.cols(), return g->put_Cols(v)),
      LONG_PROP(kFixedRows, L"FixedRows", g->m_.fixed_rows, return g->put_FixedRows(v)),
      LONG_PROP(kFixedCols, L"FixedCols", g->m_.fixed_cols, return g->put_FixedCols(v)),
      LONG_PROP(kFrozenRows, L"FrozenRows", g->m_.frozen_rows, return g->Changed(g->m_.SetFrozenRows(v), true)),
      LONG_PROP(kFrozenCols, L"FrozenCols", g->m_.frozen_cols, return g->Changed(g->m_.SetFrozenCols(v), true)),
      {member::kAddItem, L"AddItem", kMethod,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         std::wstring text;
         if (!ArgText(p, 0, &text)) return DISP_E_BADPARAMCOUNT;
         long row = -1;
         // A row that is missing or cannot be read as a number goes on as -1, and the place of the
         // new row is then left to the model.
         if (Positional(p) > 1 && !ArgLong(p, 1, &row)) row = -1;
         BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
         const HRESULT hr = static_cast<GridControl*>(s)->AddItem(b, row);
         SysFreeString(b);
         return hr;
       }},
      {member::kRemoveItem, L"RemoveItem", kMethod,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         long row = 0;
         if (!ArgLong(p, 0, &row)) return DISP_E_BADPARAMCOUNT;
         return static_cast<GridControl*>(s)->RemoveItem(row);
       }},
      {member::kClear, L"Clear", kMethod,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         long where = 0, what = 0;
         if (Positional(p) > 0) ArgLong(p, 0, &where);
         if (Positional(p) > 1) ArgLong(p, 1, &what);
         return static_cast<GridControl*>(s)->Clear(where, what);
       }},
      LONG_PROP(kOutlineCol, L"OutlineCol", g->m_.outline_col, {
        if (v < -1 || v >= g->m_.cols()) return E_INVALIDARG;
        g->m_.outline_col = v;
        g->Invalidate();
        return S_OK;
      }),
      LONG_PROP(kOutlineBar, L"OutlineBar", g->outline_bar_mode_, {
        if (v < 0 || v > 5) return E_INVALIDARG;
        g->outline_bar_mode_ = static_cast<int>(v);
        g->outline_bar_ = v != 0;
        g->Invalidate();
        return S_OK;
      }),
      INDEXED_PROP(kIsSubtotal, L"IsSubtotal", kGetPut, ROW_OK, platform::com::VariantOfBool(g->m_.Row(i).subtotal), {
        g->m_.Row(i).subtotal = v != 0;
        if (g->m_.AnyCollapsed() || g->m_.Row(i).collapsed) g->m_.RecomputeOutline();
        return g->Changed(S_OK, true);
      }),
      INDEXED_PROP(kRowOutlineLevel, L"RowOutlineLevel", kGetPut, ROW_OK, platform::com::VariantOfI4(g->m_.Row(i).level), {
        if (v < 0 || v > 1000) return E_INVALIDARG;
        g->m_.Row(i).level = static_cast<int>(v);
        if (g->m_.AnyCollapsed() || g->m_.Row(i).collapsed) g->m_.RecomputeOutline();
        return g->Changed(S_OK, true);
      }),
      INDEXED_PROP(kIsCollapsed, L"IsCollapsed", kGetPut, ROW_OK, platform::com::VariantOfI4(g->m_.Row(i).collapsed ? 2 : 0),
                   return g->Changed(g->m_.SetCollapsed(i, v != 0), true)),
      LONG_PROP(kMergeCells, L"MergeCells", g->merge_cells_, {
        if (v < 0 || v > 6) return E_INVALIDARG;
        g->merge_cells_ = static_cast<int>(v);
        g->Invalidate();
        return S_OK;
      }),
      INDEXED_PROP(kMergeRow, L"MergeRow", kGetPut, i >= 0 && i < kMaxRows,
                   platform::com::VariantOfBool(i < static_cast<long>(g->merge_row_.size()) && g->merge_row_[i]), {
                     // The list grows just far enough for index i. The places added in between are
                     // false, the same answer the getter gives for an index past the end.
                     if (i >= static_cast<long>(g->merge_row_.size())) g->merge_row_.resize(i + 1);
                     g->merge_row_[i] = v != 0;
                     g->Invalidate();
                     return S_OK;
                   }),
      INDEXED_PROP(kMergeCol, L"MergeCol", kGetPut, i >= 0 && i < kMaxCols,
                   platform::com::VariantOfBool(i < static_cast<long>(g->merge_col_.size()) && g->merge_col_[i]), {
                     if (i >= static_cast<long>(g->merge_col_.size())) g->merge_col_.resize(i + 1);
                     g->merge_col_[i] = v != 0;
                     g->Invalidate();
                     return S_OK;
                   }),
      {member::kTextMatrix, L"TextMatrix", kGetPut,
       [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         auto* g = static_cast<GridControl*>(s);
         long row = 0, col = 0;
         if (!ArgLong(p, 0, &row) || !ArgLong(p, 1, &col)) return DISP_E_BADPARAMCOUNT;
         if (f & DISPATCH_PROPERTYGET) {
           if (!g->m_.RowOk(row) || !g->m_.ColOk(col)) return E_INVALIDARG;
           if (r) *r = platform::com::VariantOfText(g->m_.Text(row, col));
           return S_OK;
         }
         std::wstring t;
         if (!ToText(PutValue(p), &t)) return DISP_E_TYPEMISMATCH;
         return g->ChangedCells(g->m_.SetText(row, col, t), row, col, row, col);
       }},
      {member::kText, L"Text", kGetPut,
       [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         auto* g = static_cast<GridControl*>(s);
         if (!g->m_.RowOk(g->m_.row) || !g->m_.ColOk(g->m_.col)) return E_INVALIDARG;
         if (f & DISPATCH_PROPERTYGET) {
           if (r) *r = platform::com::VariantOfText(g->m_.Text(g->m_.row, g->m_.col));
           return S_OK;
         }
         std::wstring t;
         if (!ToText(PutValue(p), &t)) return DISP_E_TYPEMISMATCH;
         return g->ChangedCells(g->m_.SetText(g->m_.row, g->m_.col, t), g->m_.row, g->m_.col, g->m_.row, g->m_.col);
       }},
      {member::kCell, L"Cell", kGetPut,
       [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         auto* g = static_cast<GridControl*>(s);
         // With nothing but a setting the cursor's cell is meant. A second corner that is left out
         // stays -1, which get_Cell and put_Cell read as the first corner.
         long setting = 0, r1 = g->m_.row, c1 = g->m_.col, r2 = -1, c2 = -1;
         if (!ArgLong(p, 0, &setting)) return DISP_E_BADPARAMCOUNT;
         const UINT n = Positional(p);
         if (n > 1 && !ArgLong(p, 1, &r1)) return DISP_E_TYPEMISMATCH;
         if (n > 2 && !ArgLong(p, 2, &c1)) return DISP_E_TYPEMISMATCH;
         if (n > 3 && !ArgLong(p, 3, &r2)) return DISP_E_TYPEMISMATCH;
         if (n > 4 && !ArgLong(p, 4, &c2)) return DISP_E_TYPEMISMATCH;
         if (f & DISPATCH_PROPERTYGET) {
           VARIANT tmp;
           const HRESULT hr = g->get_Cell(setting, r1, c1, r2, c2, &tmp);
           // On success the caller takes over tmp with the string it may hold. If the call failed
           // or nobody wants the result, it is cleared here.
           if (r && SUCCEEDED(hr))
             *r = tmp;
           else
             VariantClear(&tmp);
           return hr;
         }
         const VARIANT* in = PutValue(p);
         if (!in) return DISP_E_BADPARAMCOUNT;
         return g->put_Cell(setting, r1, c1, r2, c2, *in);
       }},
      {member::kCellPicture, L"CellPicture", kGetPut,
       [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         auto* g = static_cast<GridControl*>(s);
         // Reading asks the cursor's cell only, while writing sets the picture in all cells of the
         // selection.
         if (f & DISPATCH_PROPERTYGET) return g->get_Cell(kCellPicture, g->m_.row, g->m_.col, -1, -1, r ? r : nullptr);
         return g->put_Cell(kCellPicture, g->m_.row, g->m_.col, g->m_.row_sel, g->m_.col_sel, *PutValue(p));
       }},
      LONG_PROP(kCellPictureAlignment, L"CellPictureAlignment",
                (g->m_.RowOk(g->m_.row) && g->m_.ColOk(g->m_.col) ? g->m_.Style(g->m_.row, g->m_.col).picture_alignment : 0), {
                  return g->put_Cell(kCellPictureAlignment, g->m_.row, g->m_.col, g->m_.row_sel, g->m_.col_sel, platform::com::VariantOfI4(v));
                }),
      LONG_PROP(kCellAlignment, L"CellAlignment",
                (g->m_.RowOk(g->m_.row) && g->m_.ColOk(g->m_.col) ? g->m_.Style(g->m_.row, g->m_.col).alignment : 0), {
                  return g->put_Cell(kCellAlignment, g->m_.row, g->m_.col, g->m_.row_sel, g->m_.col_sel, platform::com::VariantOfI4(v));
                }),
      {member::kCellBorder, L"CellBorder", kMethod,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         // CellBorder(colour, left, top, right, bottom, vertical, horizontal) over the selection.
         long a[7] = {};
         for (UINT i = 0; i < 7; ++i)
           if (!ArgLong(p, i, &a[i])) return DISP_E_BADPARAMCOUNT;
         return static_cast<GridControl*>(s)->CellBorder(static_cast<std::uint32_t>(a[0]), a[1], a[2], a[3], a[4],
                                                         a[5], a[6]);
       }},
      LONG_PROP(kEditable, L"Editable", g->editable_, {
        if (v < kEditNone || v > kEditKeyboardMouse) return E_INVALIDARG;
        g->editable_ = static_cast<int>(v);
        return S_OK;
      }),
      {member::kEditText, L"EditText", kGetPut,
       [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         auto* g = static_cast<GridControl*>(s);
         if (f & DISPATCH_PROPERTYGET) {
           // Brings edit_text_ up to date from the editor's window. With no edit open, a virtual
           // cell's text is still given during its AfterEdit, and at any other time the answer is
           // empty.
           g->SyncEditText();
           if (r)
             *r = platform::com::VariantOfText(g->editing_                   ? g->edit_text_
                                               : g->committed_virtual_text_ ? *g->committed_virtual_text_
                                                                            : std::wstring());
           return S_OK;
         }
         std::wstring t;
         if (!ToText(PutValue(p), &t)) return DISP_E_TYPEMISMATCH;
         // Assigning outside an edit is accepted and has no effect.
         if (!g->editing_) return S_OK;
         g->edit_text_ = t;
         g->combo_index_ = g->FindComboIndex(t);
         if (g->editor_) SetWindowTextW(g->editor_, t.c_str());
         return S_OK;
       }},
      {member::kEditWindow, L"EditWindow", kGet,
       [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
         if (r) {
           VariantInit(r);
           r->vt = VT_I8;
           r->llVal = reinterpret_cast<std::intptr_t>(static_cast<GridControl*>(s)->editor_);
         }
         return S_OK;
       }},
      {member::kEditCell, L"EditCell", kMethod,
       [](void* s, WORD, DISPPARAMS*, VARIANT*) -> HRESULT { return static_cast<GridControl*>(s)->EditCell(); }},
      LONG_PROP(kEditSelStart, L"EditSelStart",
                (g->editor_ ? LOWORD(SendMessageW(g->editor_, EM_GETSEL, 0, 0)) : 0), {
                  if (g->editor_) {
                    // EM_GETSEL returns the start in the low word and the end in the high word.
                    // Moving the start keeps the length: with 2 to 5 selected, a new start of 4
                    // selects 4 to 7.
                    const long len = HIWORD(SendMessageW(g->editor_, EM_GETSEL, 0, 0)) - LOWORD(SendMessageW(g->editor_, EM_GETSEL, 0, 0));
                    SendMessageW(g->editor_, EM_SETSEL, v, v + len);
                  }
                  return S_OK;
                }),
      LONG_PROP(kEditSelLength, L"EditSelLength",
                (g->editor_ ? HIWORD(SendMessageW(g->editor_, EM_GETSEL, 0, 0)) - LOWORD(SendMessageW(g->editor_, EM_GETSEL, 0, 0)) : 0), {
                  if (g->editor_) {
                    const long start = LOWORD(SendMessageW(g->editor_, EM_GETSEL, 0, 0));
                    SendMessageW(g->editor_, EM_SETSEL, start, start + v);
                  }
                  return S_OK;
                }),
      INDEXED_PROP(kColComboList, L"ColComboList", kGetPut, COL_OK, platform::com::VariantOfText(g->m_.Col(i).combo_list), {
        g->m_.Col(i).combo_list = t;
        return S_OK;
      }),
      {member::kComboList, L"ComboList", kGetPut,
       [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         auto* g = static_cast<GridControl*>(s);
         if (f & DISPATCH_PROPERTYGET) {
           if (r) *r = platform::com::VariantOfText(g->combo_list_);
           return S_OK;
         }
         std::wstring t;
         if (!ToText(PutValue(p), &t)) return DISP_E_TYPEMISMATCH;
         g->combo_list_ = t;
         g->combo_list_set_ = true;
         // During an edit the new list counts at once. Set earlier it would be cleared when
         // BeginEdit starts, so a handler of BeforeEdit is the place to set it for that edit.
         if (g->editing_) g->list_ = ParseComboList(t);
         return S_OK;
       }},
      LONG_PROP(kComboIndex, L"ComboIndex", g->combo_index_, {
        if (v < -1 || v >= static_cast<long>(g->list_.items.size())) return E_INVALIDARG;
        g->combo_index_ = v;
        if (v >= 0 && g->editing_) {
          g->edit_text_ = g->list_.items[static_cast<std::size_t>(v)];
          if (g->editor_) SetWindowTextW(g->editor_, g->edit_text_.c_str());
        }
        return S_OK;
      }),
      INDEXED_PROP(kComboItem, L"ComboItem", kGet, i >= 0 && i < static_cast<long>(g->list_.items.size()),
                   platform::com::VariantOfText(g->list_.items[static_cast<std::size_t>(i)]), return E_INVALIDARG),
      {member::kComboData, L"ComboData", kGet,
       [](void* s, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         auto* g = static_cast<GridControl*>(s);
         long i = g->combo_index_;
         if (Positional(p) > 0 && !ArgLong(p, 0, &i)) return DISP_E_TYPEMISMATCH;
         // -1, no item chosen, is allowed and yields 0; other negative numbers and those past the
         // list are refused.
         if (i < -1 || i >= static_cast<long>(g->list_.data.size())) return E_INVALIDARG;
         if (r) *r = platform::com::VariantOfI4(i < 0 ? 0 : g->list_.data[static_cast<std::size_t>(i)]);
         return S_OK;
       }},
      {member::kComboCount, L"ComboCount", kGet,
       [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
         if (r) *r = platform::com::VariantOfI4(static_cast<long>(static_cast<GridControl*>(s)->list_.items.size()));
         return S_OK;
       }},
      LONG_PROP(kComboSearch, L"ComboSearch", 0, return S_OK),
      BOOL_PROP(kShowComboButton, L"ShowComboButton", show_combo_button_),
      {member::kFinishEditing, L"FinishEditing", kMethod,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         long cancel = 0;
         if (Positional(p) > 0) ArgLong(p, 0, &cancel);
         return static_cast<GridControl*>(s)->FinishEditing(cancel ? VARIANT_TRUE : VARIANT_FALSE);
       }},
      INDEXED_PROP(kColHidden, L"ColHidden", kGetPut, COL_OK, platform::com::VariantOfBool(g->m_.Col(i).hidden), {
        g->m_.Col(i).hidden = v != 0;
        return g->Changed(S_OK, true);
      }),
      INDEXED_PROP(kRowHidden, L"RowHidden", kGetPut, ROW_OK, platform::com::VariantOfBool(g->m_.Row(i).hidden), {
        g->m_.Row(i).hidden = v != 0;
        return g->Changed(S_OK, true);
      }),
      INDEXED_PROP(kColWidth, L"ColWidth", kGetPut, COL_OK, platform::com::VariantOfI4(g->ColTw(i)), return g->put_ColWidth(i, v)),
      INDEXED_PROP(kRowHeight, L"RowHeight", kGetPut, ROW_OK, platform::com::VariantOfI4(g->RowTw(i)), return g->put_RowHeight(i, v)),
      {member::kClientWidth, L"ClientWidth", kGet,
       [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
         auto* g = static_cast<GridControl*>(s);
         RECT rc{};
         if (g->hwnd_) GetClientRect(g->hwnd_, &rc);
         if (r) *r = platform::com::VariantOfI4(PixelsToTwips(rc.right, g->dpi_));
         return S_OK;
       }},
      {member::kClientHeight, L"ClientHeight", kGet,
       [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
         auto* g = static_cast<GridControl*>(s);
         RECT rc{};
         if (g->hwnd_) GetClientRect(g->hwnd_, &rc);
         if (r) *r = platform::com::VariantOfI4(PixelsToTwips(rc.bottom, g->dpi_));
         return S_OK;
       }},
      INDEXED_PROP(kColDataType, L"ColDataType", kGetPut, COL_OK, platform::com::VariantOfI4(g->m_.Col(i).data_type), {
        g->m_.Col(i).data_type = static_cast<int>(v);
        return S_OK;
      }),
      INDEXED_PROP(kColAlignment, L"ColAlignment", kGetPut, COL_OK, platform::com::VariantOfI4(g->m_.Col(i).alignment), {
        if (v < 0 || v > kAlignGeneral) return E_INVALIDARG;
        g->m_.Col(i).alignment = static_cast<int>(v);
        return g->Changed(S_OK, false);
      }),
      INDEXED_PROP(kColPosition, L"ColPosition", kGetPut, COL_OK, platform::com::VariantOfI4(i), return g->Changed(g->m_.MoveCol(i, v), true)),
      INDEXED_PROP(kRowData, L"RowData", kGetPut, ROW_OK, platform::com::VariantOfI4(static_cast<long>(g->m_.Row(i).data)), {
        g->m_.Row(i).data = v;
        return S_OK;
      }),
      INDEXED_PROP(kColData, L"ColData", kGetPut, COL_OK, platform::com::VariantOfI4(static_cast<long>(g->m_.Col(i).data)), {
        g->m_.Col(i).data = v;
        return S_OK;
      }),
      INDEXED_PROP(kColIsVisible, L"ColIsVisible", kGet, COL_OK, [&] {
        RECT client{};
        if (g->hwnd_) GetClientRect(g->hwnd_, &client);
        int x = 0;
        // The left edge decides, so a column cut off by the window's right side still counts as
        // visible. Without a window the client area is empty and the answer is false.
        return platform::com::VariantOfBool(g->ColPx(i) > 0 && g->ColX(i, &x) && x < client.right);
      }(), return E_INVALIDARG),
      INDEXED_PROP(kRowIsVisible, L"RowIsVisible", kGet, ROW_OK, [&] {
        RECT client{};
        if (g->hwnd_) GetClientRect(g->hwnd_, &client);
        int y = 0;
        return platform::com::VariantOfBool(g->RowPx(i) > 0 && g->RowY(i, &y) && y < client.bottom);
      }(), return E_INVALIDARG),
      LONG_PROP(kSelectionMode, L"SelectionMode", g->m_.selection_mode, {
        if (v < kSelectFree || v > kSelectListBox) return E_INVALIDARG;
        g->m_.selection_mode = static_cast<int>(v);
        g->Invalidate();
        return S_OK;
      }),
      LONG_PROP(kHighLight, L"HighLight", g->high_light_ ? 1 : 0, {
        g->high_light_ = v != 0;
        g->Invalidate();
        return S_OK;
      }),
      BOOL_PROP(kAllowSelection, L"AllowSelection", allow_selection_),
      BOOL_PROP(kAllowBigSelection, L"AllowBigSelection", allow_big_selection_),
      {member::kGetSelection, L"GetSelection", kMethod,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         auto* g = static_cast<GridControl*>(s);
         long v[4];
         g->m_.SelectedRange(&v[0], &v[1], &v[2], &v[3]);
         const UINT n = std::min<UINT>(Positional(p), 4);
         for (UINT i = 0; i < n; ++i) {
           // The array holds the arguments in reverse, so the caller's first one is its last
           // element. The results, in the order first row, first column, last row, last column, go
           // back through the caller's own variables of 32 or 16 bits. With fewer than four
           // arguments only the leading ones are filled.
           VARIANT& a = p->rgvarg[p->cArgs - 1 - i];
           if (a.vt == (VT_I4 | VT_BYREF) && a.plVal) *a.plVal = v[i];
           else if (a.vt == (VT_I2 | VT_BYREF) && a.piVal) *a.piVal = static_cast<SHORT>(v[i]);
           else return DISP_E_TYPEMISMATCH;
         }
         return S_OK;
       }},
      LONG_PROP(kRow, L"Row", g->m_.row, return g->put_Row(v)),
      LONG_PROP(kCol, L"Col", g->m_.col, return g->put_Col(v)),
      LONG_PROP(kRowSel, L"RowSel", g->m_.row_sel, {
        if (!g->m_.RowOk(v)) return E_INVALIDARG;
        g->MoveCursor(g->m_.row, g->m_.col, v, g->m_.col_sel);
        return S_OK;
      }),
      LONG_PROP(kColSel, L"ColSel", g->m_.col_sel, {
        if (!g->m_.ColOk(v)) return E_INVALIDARG;
        g->MoveCursor(g->m_.row, g->m_.col, g->m_.row_sel, v);
        return S_OK;
      }),
      {member::kSelect, L"Select", kMethod,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         long r1 = 0, c1 = 0, r2 = -1, c2 = -1;
         if (!ArgLong(p, 0, &r1) || !ArgLong(p, 1, &c1)) return DISP_E_BADPARAMCOUNT;
         if (Positional(p) > 2) ArgLong(p, 2, &r2);
         if (Positional(p) > 3) ArgLong(p, 3, &c2);
         return static_cast<GridControl*>(s)->Select(r1, c1, r2, c2);
       }},
      INDEXED_PROP(kIsSelected, L"IsSelected", kGetPut, ROW_OK, platform::com::VariantOfBool(g->m_.Row(i).selected), {
        if (i < g->m_.fixed_rows) return E_INVALIDARG;  // the fixed rows are never selected
        g->SetRowSelected(i, v != 0);
        return S_OK;
      }),
      {member::kSelectedRows, L"SelectedRows", kGet,
       [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
         if (r) *r = platform::com::VariantOfI4(static_cast<long>(static_cast<GridControl*>(s)->m_.SelectedRows().size()));
         return S_OK;
       }},
      {member::kSelectedRow, L"SelectedRow", kGet,
       [](void* s, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         long i = 0;
         if (!ArgLong(p, 0, &i)) return DISP_E_BADPARAMCOUNT;
         const auto rows = static_cast<GridControl*>(s)->m_.SelectedRows();
         if (i < 0 || i >= static_cast<long>(rows.size())) return E_INVALIDARG;
         if (r) *r = platform::com::VariantOfI4(rows[static_cast<std::size_t>(i)]);
         return S_OK;
       }},
      {member::kMouseRow, L"MouseRow", kGet,
       [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
         if (r) *r = platform::com::VariantOfI4(static_cast<GridControl*>(s)->mouse_row_);
         return S_OK;
       }},
      {member::kMouseCol, L"MouseCol", kGet,
       [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
         if (r) *r = platform::com::VariantOfI4(static_cast<GridControl*>(s)->mouse_col_);
         return S_OK;
       }},
      LONG_PROP(kLeftCol, L"LeftCol", g->LeftCol(), {
        if (!g->m_.ColOk(v)) return E_INVALIDARG;
        g->ScrollTo(g->TopRow(), v);
        return S_OK;
      }),
      LONG_PROP(kTopRow, L"TopRow", g->TopRow(), {
        if (!g->m_.RowOk(v)) return E_INVALIDARG;
        g->ScrollTo(v, g->LeftCol());
        return S_OK;
      }),
      {member::kShowCell, L"ShowCell", kMethod,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         auto* g = static_cast<GridControl*>(s);
         long r = 0, c = 0;
         if (!ArgLong(p, 0, &r) || !ArgLong(p, 1, &c)) return DISP_E_BADPARAMCOUNT;
         if (!g->m_.RowOk(r) || !g->m_.ColOk(c)) return E_INVALIDARG;
         g->ShowCellNow(r, c);
         return S_OK;
       }},
      {member::kAutoSize, L"AutoSize", kMethod,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         long c1 = 0, c2 = -1, equal = 0, extra = 0;
         if (!ArgLong(p, 0, &c1)) return DISP_E_BADPARAMCOUNT;
         if (Positional(p) > 1) ArgLong(p, 1, &c2);
         if (Positional(p) > 2) ArgLong(p, 2, &equal);
         if (Positional(p) > 3) ArgLong(p, 3, &extra);
         return static_cast<GridControl*>(s)->AutoSize(c1, c2, equal ? VARIANT_TRUE : VARIANT_FALSE, extra);
       }},
      LONG_PROP(kAutoSizeMode, L"AutoSizeMode", g->auto_size_mode_, {
        if (v < 0 || v > 1) return E_INVALIDARG;
        g->auto_size_mode_ = static_cast<int>(v);
        return S_OK;
      }),
      LONG_PROP(kAutoResize, L"AutoResize", g->auto_resize_ ? -1 : 0, {
        g->auto_resize_ = v != 0;
        return S_OK;
      }),
      LONG_PROP(kAutoSizeMouse, L"AutoSizeMouse", g->auto_size_mouse_ ? -1 : 0, {
        g->auto_size_mouse_ = v != 0;
        return S_OK;
      }),
      LONG_PROP(kAllowUserResizing, L"AllowUserResizing", g->allow_user_resizing_, {
        if (v < 0 || v > 3) return E_INVALIDARG;
        g->allow_user_resizing_ = static_cast<int>(v);
        return S_OK;
      }),
      BOOL_PROP(kWordWrap, L"WordWrap", word_wrap_),
      LONG_PROP(kEllipsis, L"Ellipsis", g->ellipsis_ ? 1 : 0, {
        g->ellipsis_ = v != 0;
        g->Invalidate();
        return S_OK;
      }),
      COLOR_PROP(kBackColor, L"BackColor", back_),
      COLOR_PROP(kBackColorBkg, L"BackColorBkg", back_bkg_),
      COLOR_PROP(kBackColorFixed, L"BackColorFixed", back_fixed_),
      COLOR_PROP(kBackColorSel, L"BackColorSel", back_sel_),
      COLOR_PROP(kForeColor, L"ForeColor", fore_),
      COLOR_PROP(kForeColorSel, L"ForeColorSel", fore_sel_),
      COLOR_PROP(kSheetBorder, L"SheetBorder", sheet_border_),
      LONG_PROP(kGridLines, L"GridLines", g->grid_lines_ ? 1 : 0, {
        g->grid_lines_ = v != 0;
        g->Invalidate();
        return S_OK;
      }),
      LONG_PROP(kFocusRect, L"FocusRect", g->focus_rect_ ? 1 : 0, {
        g->focus_rect_ = v != 0;
        g->Invalidate();
        return S_OK;
      }),
      LONG_PROP(kScrollTrack, L"ScrollTrack", g->scroll_track_ ? -1 : 0, {
        g->scroll_track_ = v != 0;
        return S_OK;
      }),
      LONG_PROP(kScrollBars, L"ScrollBars", g->scroll_bars_, {
        if (v < kScrollNone || v > kScrollBoth) return E_INVALIDARG;
        g->scroll_bars_ = static_cast<int>(v);
        g->UpdateScrollBars();
        return S_OK;
      }),
      LONG_PROP(kRedraw, L"Redraw", g->redraw_, {
        if (v < kRedrawNone || v > kRedrawBuffered) return E_INVALIDARG;
        g->redraw_ = static_cast<int>(v);
        if (g->redraw_ != kRedrawNone) g->SettleLayout();
        g->Invalidate();
        return S_OK;
      }),
      {member::kWallPaper, L"WallPaper", kGetPut,
       [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         auto* g = static_cast<GridControl*>(s);
         if (f & DISPATCH_PROPERTYGET) {
           if (r) {
             VariantInit(r);
             r->vt = VT_I8;
             r->llVal = reinterpret_cast<std::intptr_t>(g->wallpaper_);
           }
           return S_OK;
         }
         const VARIANT* in = PutValue(p);
         if (!in) return DISP_E_BADPARAMCOUNT;
         VARIANT x;
         VariantInit(&x);
         if (FAILED(VariantChangeType(&x, in, 0, VT_I8))) return DISP_E_TYPEMISMATCH;
         g->wallpaper_ = reinterpret_cast<HBITMAP>(static_cast<std::intptr_t>(x.llVal));
         g->Invalidate();
         return S_OK;
       }},
      LONG_PROP(kWallPaperAlignment, L"WallPaperAlignment", g->wallpaper_alignment_, {
        if (v < 0 || v > 9) return E_INVALIDARG;
        g->wallpaper_alignment_ = static_cast<int>(v);
        g->Invalidate();
        return S_OK;
      }),
      BOOL_PROP(kExtendLastCol, L"ExtendLastCol", extend_last_col_),
      BOOL_PROP(kEnabled, L"Enabled", enabled_),
      {member::kFont, L"Font", kGetPut | DISPATCH_PROPERTYPUTREF,
       [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         auto* g = static_cast<GridControl*>(s);
         if (f & DISPATCH_PROPERTYGET) {
           FONTDESC fd{sizeof(FONTDESC), const_cast<LPOLESTR>(L"DejaVu Sans Condensed"), {}, 400, 0, FALSE, FALSE,
                       FALSE};
           fd.cySize.int64 = g->font_size_cy_;
           fd.sWeight = g->font_bold_ ? 700 : 400;
           fd.fItalic = g->font_italic_;
           IDispatch* font = nullptr;
           const HRESULT hr = OleCreateFontIndirect(&fd, IFontDisp::kIid, reinterpret_cast<void**>(&font));
           if (FAILED(hr)) return hr;
           // The new font object comes with one reference: it passes to the caller in the result,
           // or is released here when no result is wanted.
           if (r) {
             VariantInit(r);
             r->vt = VT_DISPATCH;
             r->pdispVal = font;
           } else {
             font->Release();
           }
           return S_OK;
         }
         const VARIANT* in = PutValue(p);
         if (!in || (in->vt != VT_DISPATCH && in->vt != VT_UNKNOWN) || !in->punkVal) return DISP_E_TYPEMISMATCH;
         IFont* font = nullptr;
         if (FAILED(in->punkVal->QueryInterface(IFont::kIid, reinterpret_cast<void**>(&font)))) return E_INVALIDARG;
         CY size{};
         BOOL bold = FALSE, italic = FALSE;
         // Only size, weight and slant are taken over; the face stays the one that MakeFont names.
         // The object is released at once, as nothing of it is kept.
         font->get_Size(&size);
         font->get_Bold(&bold);
         font->get_Italic(&italic);
         font->Release();
         if (size.int64 <= 0 || size.int64 > 720000) return E_INVALIDARG;  // up to 72 pt
         g->font_size_cy_ = size.int64;
         g->font_bold_ = bold != FALSE;
         g->font_italic_ = italic != FALSE;
         // Widths and heights do not follow the font, so this is no change of structure. The
         // widths recorded by AutoSize need no clearing here: it compares their font with the
         // present one before using them.
         return g->Changed(S_OK, false);
       }},
      LONG_PROP(kOwnerDraw, L"OwnerDraw", g->owner_draw_, {
        g->owner_draw_ = v != 0;
        g->Invalidate();
        return S_OK;
      }),
      LONG_PROP(kToolTips, L"ToolTips", g->tool_tips_ ? -1 : 0, {
        g->tool_tips_ = v != 0;
        return S_OK;
      }),
      {member::kToolTipText, L"ToolTipText", kGetPut,
       [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         auto* g = static_cast<GridControl*>(s);
         if (f & DISPATCH_PROPERTYGET) {
           if (r) *r = platform::com::VariantOfText(g->tooltip_text_);
           return S_OK;
         }
         return ToText(PutValue(p), &g->tooltip_text_) ? S_OK : DISP_E_TYPEMISMATCH;
       }},
      {member::kRefresh, L"Refresh", kMethod,
       [](void* s, WORD, DISPPARAMS*, VARIANT*) -> HRESULT {
         auto* g = static_cast<GridControl*>(s);
         g->Invalidate();
         // Has WM_PAINT handled now, before this call returns, instead of when the message queue
         // is empty.
         if (g->hwnd_) UpdateWindow(g->hwnd_);
         return S_OK;
       }},
      {member::kCopy, L"Copy", kMethod,
       [](void* s, WORD, DISPPARAMS*, VARIANT*) -> HRESULT {
         auto* g = static_cast<GridControl*>(s);
         const std::wstring text = g->m_.GetClip();
         if (!OpenClipboard(g->hwnd_)) return E_FAIL;
         EmptyClipboard();
         // One character more than the text, for the terminating null by which readers of
         // CF_UNICODETEXT find its end.
         HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
         if (mem) {
           auto* dst = static_cast<wchar_t*>(GlobalLock(mem));
           std::memcpy(dst, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
           GlobalUnlock(mem);
           // Once handed over, the memory belongs to the clipboard and must not be freed here.
           SetClipboardData(CF_UNICODETEXT, mem);
         }
         CloseClipboard();
         return mem ? S_OK : E_OUTOFMEMORY;
       }},
      {member::kClip, L"Clip", kGetPut,
       [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         auto* g = static_cast<GridControl*>(s);
         if (f & DISPATCH_PROPERTYGET) {
           if (r) *r = platform::com::VariantOfText(g->m_.GetClip());
           return S_OK;
         }
         std::wstring t;
         if (!ToText(PutValue(p), &t)) return DISP_E_TYPEMISMATCH;
         g->m_.PutClip(t);
         return g->Changed(S_OK, false);
       }},
      LONG_PROP(kSort, L"Sort", 0, return g->put_Sort(v)),
      BOOL_PROP(kCheckClickToggles, L"CheckClickToggles", check_click_toggles_),
      LONG_PROP(kMergeCompare, L"MergeCompare", 0, return S_OK),
      {member::kHwnd, L"hWnd", kGet,
       [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
         if (r) {
           VariantInit(r);
           r->vt = VT_I8;
           r->llVal = reinterpret_cast<std::intptr_t>(static_cast<GridControl*>(s)->hwnd_);
         }
         return S_OK;
       }},
  };
  return table;
}

HRESULT CreateGridControl(IGridControl** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  CComObject<GridControl>* g = nullptr;
  // CreateInstance gives an object whose count is still zero; the AddRef after it makes the caller
  // the first owner, and his Release ends the grid.
  const HRESULT hr = CComObject<GridControl>::CreateInstance(&g);
  if (FAILED(hr)) return hr;
  g->AddRef();
  *out = g;
  return S_OK;
}

HRESULT CreateGridWindow(HWND parent, int id, const RECT& rect, IGridControl** out) {
  IGridControl* g = nullptr;
  HRESULT hr = CreateGridControl(&g);
  if (FAILED(hr)) return hr;
  // The cast down to the class holds because CreateGridControl makes nothing but GridControl
  // objects. If no window can be made, the Release below gives up the only reference and *out is
  // left untouched.
  hr = static_cast<GridControl*>(g)->MakeWindow(parent, id, rect);
  if (FAILED(hr)) {
    g->Release();
    return hr;
  }
  *out = g;
  return S_OK;
}

void SetGridWindowHooks(GridWindowHook created, GridWindowHook destroyed) {
  g_grid_created = created;
  g_grid_destroyed = destroyed;
}

HRESULT RegisterGridClass(DWORD* cookie) {
  IClassFactory* factory = nullptr;
  // COM takes its own reference to the factory when it is registered, so the one from here is
  // released whether or not that worked. The caller keeps the cookie, which is what ends the
  // registration later.
  HRESULT hr = CreateClassFactory(&GridControl::CreateInstance, &ModuleLockCount(), &factory);
  if (FAILED(hr)) return hr;
  hr = CoRegisterClassObject(kGridClsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, cookie);
  factory->Release();
  return hr;
}

int ApplyGridProperties(IDispatch* grid, const PropertyMap& props) {
  if (!grid) return 0;
  // A name means what the dispatch table finds for it (in any case), so the order and the limits
  // below go by the member found, never by the spelling.
  struct Item {
    const Property* p;
    const DispatchEntry* e;
  };
  std::vector<Item> items;
  for (const Property& p : props.items()) {
    // Only properties: a persisted name never calls a method.
    const DispatchEntry* e = GridControl::DispatchMembers().Find(std::wstring_view(p.name()));
    if (!e || !(e->flags & DISPATCH_PROPERTYPUT) || (e->flags & DISPATCH_METHOD)) continue;
    // Indexed properties and handles are not persisted.
    if (e->id == member::kWallPaper || e->id == member::kCell || e->id == member::kTextMatrix ||
        e->id == member::kCellPicture)
      continue;
    // The item only points into `props` and the static table, both of which outlive the list.
    items.push_back({&p, e});
  }
  // The structure first, whatever order the template gives: the fixed and frozen counts are
  // checked against the rows and columns.
  static const DISPID kFirst[] = {member::kCols,      member::kRows,       member::kFixedRows,
                                  member::kFixedCols, member::kFrozenRows, member::kFrozenCols};
  auto rank = [](const Item& item) {
    // Names in kFirst rank 0 to 5 by their place; all others rank 6 and come after them. The sort
    // is stable, so those keep the order in which they were given.
    return std::find(std::begin(kFirst), std::end(kFirst), item.e->id) - std::begin(kFirst);
  };
  std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) { return rank(a) < rank(b); });
  int applied = 0;
  for (const Item& item : items) {
    const Property& p = *item.p;
    const DISPID id = item.e->id;
    if ((id == member::kRows || id == member::kCols) && p.value().vt != VT_EMPTY) {
      // Stored counts have limits of their own: up to 100,000 rows and 1,000 columns. A count
      // beyond them, below zero or not numeric is skipped, and the grid keeps the one it has.
      long n = 0;
      if (!ToLong(&p.value(), &n) || n < 0 || n > (id == member::kRows ? 100'000 : 1'000)) continue;
    }
    // A plain copy, because the call takes a variant it may write to. A string in it still belongs
    // to the property, so the copy is not cleared. A value the grid refuses is not counted, and
    // the rest are still applied.
    VARIANT v = p.value();
    if (SUCCEEDED(InvokeByDispid(grid, id, DISPATCH_PROPERTYPUT, &v, 1, nullptr))) ++applied;
  }
  return applied;
}

}  // namespace gridkit
