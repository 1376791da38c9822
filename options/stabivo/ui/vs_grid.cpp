// The grid wrapper of the options dialogs.
#include "options/stabivo/ui/vs_grid.h"

namespace stabivo {
namespace {

// A failed HRESULT becomes a _com_error that keeps the code, which OutlineBarSymbolsLeaf relies on
// to tell one failure from another. Success codes other than S_OK pass through silently.
void Check(HRESULT hr) {
  if (FAILED(hr)) throw _com_error(hr);
}

}  // namespace

// QueryInterface hands over a counted reference, which the wrapper keeps and the destructor
// releases. A control that answers E_NOINTERFACE leaves the wrapper empty, just like a null
// control, so callers can test it with operator bool; other failures throw.
IVSFlexGrid::IVSFlexGrid(IUnknown* control) {
  if (!control) return;
  void* p = nullptr;
  const HRESULT hr = control->QueryInterface(gridkit::kGridIid, &p);
  if (hr == E_NOINTERFACE) return;
  Check(hr);
  grid_ = static_cast<gridkit::IGridControl*>(p);
}
// Copies share one grid object; each wrapper holds its own reference to it.
IVSFlexGrid::IVSFlexGrid(const IVSFlexGrid& o) : grid_(o.grid_) {
  if (grid_) grid_->AddRef();
}
IVSFlexGrid& IVSFlexGrid::operator=(const IVSFlexGrid& o) {
  // The new grid is referenced before the old one is released. With the order turned round,
  // assigning a wrapper to itself could release the last reference and then keep a dead pointer.
  if (o.grid_) o.grid_->AddRef();
  if (grid_) grid_->Release();
  grid_ = o.grid_;
  return *this;
}
IVSFlexGrid::~IVSFlexGrid() {
  if (grid_) grid_->Release();
}

// Calls to the grid go through here, so an empty wrapper raises an exception instead of
// dereferencing null.
gridkit::IGridControl* IVSFlexGrid::Checked() const {
  if (!grid_) throw _com_error(E_POINTER);
  return grid_;
}

long IVSFlexGrid::Rows() const {
  long v = 0;
  Check(Checked()->get_Rows(&v));
  return v;
}
void IVSFlexGrid::Rows(long v) { Check(Checked()->put_Rows(v)); }
long IVSFlexGrid::Cols() const {
  long v = 0;
  Check(Checked()->get_Cols(&v));
  return v;
}
void IVSFlexGrid::Cols(long v) { Check(Checked()->put_Cols(v)); }
void IVSFlexGrid::FixedRows(long v) { Check(Checked()->put_FixedRows(v)); }
void IVSFlexGrid::FixedCols(long v) { Check(Checked()->put_FixedCols(v)); }
void IVSFlexGrid::AddItem(const std::wstring& text, long row) {
  _bstr_t b(text);
  Check(Checked()->AddItem(b.GetBSTR(), row));
}
void IVSFlexGrid::RemoveItem(long row) { Check(Checked()->RemoveItem(row)); }
std::wstring IVSFlexGrid::TextMatrix(long row, long col) const {
  BSTR b = nullptr;
  Check(Checked()->get_TextMatrix(row, col, &b));
  // The grid may return a null BSTR for an empty cell, and a std::wstring can't be built from
  // null. The BSTR belongs to the caller, hence the free after copying.
  std::wstring s = b ? b : L"";
  SysFreeString(b);
  return s;
}
void IVSFlexGrid::TextMatrix(long row, long col, const std::wstring& text) {
  _bstr_t b(text);
  Check(Checked()->put_TextMatrix(row, col, b.GetBSTR()));
}
long IVSFlexGrid::CellLong(long setting, long r1, long c1) const {
  VARIANT v;
  VariantInit(&v);
  // Passing -1 for the second corner leaves the range end unspecified, so only r1 and c1 are given
  // as a position.
  Check(Checked()->get_Cell(setting, r1, c1, -1, -1, &v));
  VARIANT l;
  VariantInit(&l);
  const HRESULT hr = VariantChangeType(&l, &v, 0, VT_I4);
  // The source variant is cleared before the conversion result is checked; otherwise a throw would
  // leak a string or object it holds. The VT_I4 result owns nothing and needs no clearing.
  VariantClear(&v);
  Check(hr);
  return l.lVal;
}
void IVSFlexGrid::Cell(long setting, long r1, long c1, long r2, long c2, const VARIANT& v) {
  Check(Checked()->put_Cell(setting, r1, c1, r2, c2, v));
}
long IVSFlexGrid::Row() const {
  long v = 0;
  Check(Checked()->get_Row(&v));
  return v;
}
void IVSFlexGrid::Row(long v) { Check(Checked()->put_Row(v)); }
long IVSFlexGrid::Col() const {
  long v = 0;
  Check(Checked()->get_Col(&v));
  return v;
}
void IVSFlexGrid::Col(long v) { Check(Checked()->put_Col(v)); }
void IVSFlexGrid::Select(long r1, long c1, long r2, long c2) { Check(Checked()->Select(r1, c1, r2, c2)); }
long IVSFlexGrid::ColWidth(long col) const {
  long v = 0;
  Check(Checked()->get_ColWidth(col, &v));
  return v;
}
void IVSFlexGrid::ColWidth(long col, long v) { Check(Checked()->put_ColWidth(col, v)); }
void IVSFlexGrid::EditCell() { Check(Checked()->EditCell()); }
void IVSFlexGrid::FinishEditing(bool cancel) { Check(Checked()->FinishEditing(cancel ? VARIANT_TRUE : VARIANT_FALSE)); }
HWND IVSFlexGrid::EditWindow() const {
  HWND h = nullptr;
  Check(Checked()->get_EditWindow(&h));
  return h;
}
void IVSFlexGrid::Sort(long order) { Check(Checked()->put_Sort(order)); }
HWND IVSFlexGrid::hWnd() const {
  HWND h = nullptr;
  Check(Checked()->get_hWnd(&h));
  return h;
}

// The property may come back as another variant type, so it is coerced to VT_I4; a value that
// can't be converted throws instead of reading the wrong union member.
long IVSFlexGrid::GetLong(const wchar_t* name) const {
  VARIANT out;
  VariantInit(&out);
  Check(platform::com::InvokeByName(Checked(), name, DISPATCH_PROPERTYGET, nullptr, 0, &out));
  VARIANT l;
  VariantInit(&l);
  const HRESULT hr = VariantChangeType(&l, &out, 0, VT_I4);
  VariantClear(&out);
  Check(hr);
  return l.lVal;
}
void IVSFlexGrid::PutLong(const wchar_t* name, long v) {
  _variant_t a(v);
  Check(platform::com::InvokeByName(Checked(), name, DISPATCH_PROPERTYPUT, &a, 1, nullptr));
}
long IVSFlexGrid::GetIndexedLong(const wchar_t* name, long index) const {
  _variant_t i(index);
  VARIANT out;
  VariantInit(&out);
  Check(platform::com::InvokeByName(Checked(), name, DISPATCH_PROPERTYGET, &i, 1, &out));
  VARIANT l;
  VariantInit(&l);
  const HRESULT hr = VariantChangeType(&l, &out, 0, VT_I4);
  VariantClear(&out);
  Check(hr);
  return l.lVal;
}
void IVSFlexGrid::PutIndexedLong(const wchar_t* name, long index, long v) {
  // Property puts take the index first and the value last.
  VARIANT args[2];
  VariantInit(&args[0]);
  VariantInit(&args[1]);
  // Integer and boolean variants own no memory, so the array can go out of scope without
  // VariantClear, even when Check throws.
  args[0].vt = VT_I4, args[0].lVal = index;
  args[1].vt = VT_I4, args[1].lVal = v;
  Check(platform::com::InvokeByName(Checked(), name, DISPATCH_PROPERTYPUT, args, 2, nullptr));
}
void IVSFlexGrid::PutIndexedBool(const wchar_t* name, long index, bool v) {
  VARIANT args[2];
  VariantInit(&args[0]);
  VariantInit(&args[1]);
  args[0].vt = VT_I4, args[0].lVal = index;
  // A COM boolean is -1 for true, not 1, so the C++ bool is mapped explicitly.
  args[1].vt = VT_BOOL, args[1].boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
  Check(platform::com::InvokeByName(Checked(), name, DISPATCH_PROPERTYPUT, args, 2, nullptr));
}
// Reading through the long getter works because VARIANT_TRUE converts to -1; the test must
// therefore be against zero, not for equality with 1.
bool IVSFlexGrid::GetIndexedBool(const wchar_t* name, long index) const { return GetIndexedLong(name, index) != 0; }
std::wstring IVSFlexGrid::GetText(const wchar_t* name) const {
  VARIANT out;
  VariantInit(&out);
  Check(platform::com::InvokeByName(Checked(), name, DISPATCH_PROPERTYGET, nullptr, 0, &out));
  // A result that is not a string, or is a null BSTR, reads as empty text. No conversion is tried
  // here, unlike in GetLong.
  std::wstring s = out.vt == VT_BSTR && out.bstrVal ? out.bstrVal : L"";
  VariantClear(&out);
  return s;
}
void IVSFlexGrid::PutText(const wchar_t* name, const std::wstring& v) {
  _variant_t a(v.c_str());
  Check(platform::com::InvokeByName(Checked(), name, DISPATCH_PROPERTYPUT, &a, 1, nullptr));
}

void IVSFlexGrid::OutlineBarSymbolsLeaf() {
  try {
    PutLong(L"OutlineBar", 6);
  } catch (const _com_error& e) {
    // Only E_INVALIDARG, the refusal of the value 6, leads to the second attempt. Other errors are
    // rethrown, and a failure of the fallback itself also reaches the caller.
    if (e.Error() != E_INVALIDARG) throw;
    PutLong(L"OutlineBar", 1);
  }
}

}  // namespace stabivo
