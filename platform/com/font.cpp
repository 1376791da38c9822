// Font objects: attributes kept exactly as put, the drawing font made on demand.
#include "platform/com/font.h"

#include <cmath>
#include <cwchar>
#include <mutex>

#include "platform/com/atl.h"
#include "platform/com/internal/util.h"
#include "platform/gdi/gdi.h"
#include "platform/winapi/winapi.h"

namespace platform::com {

namespace {

// Holds a font's attributes behind IFont and IFontDisp and builds the drawing font from them when
// get_hFont asks. OleCreateFontIndirect is the way in: it creates the object, fills it through
// Init and asks it for the wanted interface. Dispatch puts go through DispatchMembers and Prop to
// the same put methods that direct callers use, so both meet the same range checks. A successful
// put stores its value under mu_ and deletes hfont_, so a handle got earlier is dead even if the
// value did not change.
class Font : public CComObjectRootEx<CComMultiThreadModel>,
             public IDispatchImpl<Font, IFontDisp>,
             public IFont {
 public:
  BEGIN_COM_MAP(Font)
  COM_INTERFACE_ENTRY(IFont)
  COM_INTERFACE_ENTRY(IFontDisp)
  COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()

  // A property of IFontDisp: get converts to vt, put converts from it.
  template <VARTYPE vt, class G, class P>
  static HRESULT Prop(void* s, WORD flags, DISPPARAMS* params, VARIANT* r, G get, P put) {
    // s must have been made from a Font*: a cast from void* adjusts nothing, so a pointer to one
    // of the bases would be misread.
    Font* f = static_cast<Font*>(s);
    if (flags & DISPATCH_PROPERTYGET) {
      if (!r) return S_OK;
      return get(f, r);
    }
    const VARIANT* v = PutValue(params);
    if (!v) return DISP_E_PARAMNOTOPTIONAL;
    VARIANT c;
    VariantInit(&c);
    // Lets callers pass other types: the text "12" for Size becomes CY 120000, 12 points. A Weight
    // of 40000 does not fit a SHORT, and that failure too is reported as DISP_E_TYPEMISMATCH.
    if (FAILED(VariantChangeType(&c, v, 0, vt))) return DISP_E_TYPEMISMATCH;
    const HRESULT hr = put(f, c);
    // c may own a BSTR made by the conversion, so it is cleared only after put has copied what it
    // keeps.
    VariantClear(&c);
    return hr;
  }
  static HRESULT BoolGet(VARIANT* r, BOOL b) {
    r->vt = VT_BOOL;
    // VARIANT_TRUE is -1, not 1, so a BOOL cannot be stored as it is.
    r->boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

  static const DispatchTable& DispatchMembers() {
    constexpr WORD kRW = DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT;
    // Built once and shared by all fonts; the lambdas capture nothing, so the object reaches them
    // only as s.
    static const DispatchTable table{
        {DISPID_FONT_NAME, L"Name", kRW,
         [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) {
           return Prop<VT_BSTR>(
               s, f, p, r,
               [](Font* o, VARIANT* out) {
                 out->vt = VT_BSTR;
                 return o->get_Name(&out->bstrVal);
               },
               [](Font* o, VARIANT& in) { return o->put_Name(in.bstrVal); });
         }},
        {DISPID_FONT_SIZE, L"Size", kRW,
         [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) {
           return Prop<VT_CY>(
               s, f, p, r,
               [](Font* o, VARIANT* out) {
                 out->vt = VT_CY;
                 return o->get_Size(&out->cyVal);
               },
               [](Font* o, VARIANT& in) { return o->put_Size(in.cyVal); });
         }},
        {DISPID_FONT_BOLD, L"Bold", kRW,
         [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) {
           return Prop<VT_BOOL>(
               s, f, p, r,
               [](Font* o, VARIANT* out) {
                 BOOL b;
                 o->get_Bold(&b);
                 return BoolGet(out, b);
               },
               [](Font* o, VARIANT& in) { return o->put_Bold(in.boolVal != 0); });
         }},
        {DISPID_FONT_ITALIC, L"Italic", kRW,
         [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) {
           return Prop<VT_BOOL>(
               s, f, p, r, [](Font* o, VARIANT* out) { return BoolGet(out, o->italic_); },
               [](Font* o, VARIANT& in) { return o->put_Italic(in.boolVal != 0); });
         }},
        {DISPID_FONT_UNDER, L"Underline", kRW,
         [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) {
           return Prop<VT_BOOL>(
               s, f, p, r, [](Font* o, VARIANT* out) { return BoolGet(out, o->underline_); },
               [](Font* o, VARIANT& in) { return o->put_Underline(in.boolVal != 0); });
         }},
        {DISPID_FONT_STRIKE, L"Strikethrough", kRW,
         [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) {
           return Prop<VT_BOOL>(
               s, f, p, r, [](Font* o, VARIANT* out) { return BoolGet(out, o->strike_); },
               [](Font* o, VARIANT& in) { return o->put_Strikethrough(in.boolVal != 0); });
         }},
        {DISPID_FONT_WEIGHT, L"Weight", kRW,
         [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) {
           return Prop<VT_I2>(
               s, f, p, r,
               [](Font* o, VARIANT* out) {
                 out->vt = VT_I2;
                 return o->get_Weight(&out->iVal);
               },
               [](Font* o, VARIANT& in) { return o->put_Weight(in.iVal); });
         }},
        {DISPID_FONT_CHARSET, L"Charset", kRW,
         [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) {
           return Prop<VT_I2>(
               s, f, p, r,
               [](Font* o, VARIANT* out) {
                 out->vt = VT_I2;
                 return o->get_Charset(&out->iVal);
               },
               [](Font* o, VARIANT& in) { return o->put_Charset(in.iVal); });
         }},
    };
    return table;
  }

  // Runs before the object is handed out, so it takes no lock and has no handle to drop. A null
  // name, a size not above zero and a zero weight keep the member defaults; charset and style
  // flags are taken as given, zero included.
  void Init(const FONTDESC* d) {
    if (!d) return;
    if (d->lpstrName) name_ = d->lpstrName;
    if (d->cySize.int64 > 0) size_ = d->cySize;
    if (d->sWeight) weight_ = d->sWeight;
    charset_ = d->sCharset;
    italic_ = d->fItalic != FALSE;
    underline_ = d->fUnderline != FALSE;
    strike_ = d->fStrikethrough != FALSE;
  }
  void FinalRelease() { Drop(); }

  HRESULT get_Name(BSTR* n) override {
    if (!n) return E_POINTER;
    std::lock_guard lock(mu_);
    *n = SysAllocStringLen(name_.data(), static_cast<UINT>(name_.size()));
    return *n ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT put_Name(BSTR n) override {
    if (!n) return E_INVALIDARG;
    std::lock_guard lock(mu_);
    // Takes the BSTR's own length instead of looking for a terminator, so nulls inside the name
    // are kept.
    name_.assign(n, SysStringLen(n));
    // mu_ is already held and is not recursive, so this cannot be Drop, which would lock it again.
    DropLocked();
    return S_OK;
  }
  HRESULT get_Size(CY* s) override {
    if (!s) return E_POINTER;
    std::lock_guard lock(mu_);
    *s = size_;
    return S_OK;
  }
  HRESULT put_Size(CY s) override {
    if (s.int64 <= 0) return CTL_E_INVALIDPROPERTYVALUE;
    std::lock_guard lock(mu_);
    size_ = s;
    DropLocked();
    return S_OK;
  }
  // No bold flag is stored: weight 600 counts as bold, 599 does not. put_Bold(TRUE) on a weight of
  // 900 therefore lowers it to 700.
  HRESULT get_Bold(BOOL* b) override {
    if (!b) return E_POINTER;
    *b = weight_ >= 600;
    return S_OK;
  }
  HRESULT put_Bold(BOOL b) override { return put_Weight(b ? 700 : 400); }
  HRESULT get_Italic(BOOL* v) override { return Get(v, italic_); }
  HRESULT put_Italic(BOOL v) override { return Put(&italic_, v); }
  HRESULT get_Underline(BOOL* v) override { return Get(v, underline_); }
  HRESULT put_Underline(BOOL v) override { return Put(&underline_, v); }
  HRESULT get_Strikethrough(BOOL* v) override { return Get(v, strike_); }
  HRESULT put_Strikethrough(BOOL v) override { return Put(&strike_, v); }
  HRESULT get_Weight(SHORT* w) override {
    if (!w) return E_POINTER;
    *w = weight_;
    return S_OK;
  }
  HRESULT put_Weight(SHORT w) override {
    if (w < 0 || w > 1000) return CTL_E_INVALIDPROPERTYVALUE;
    std::lock_guard lock(mu_);
    weight_ = w;
    DropLocked();
    return S_OK;
  }
  HRESULT get_Charset(SHORT* c) override {
    if (!c) return E_POINTER;
    *c = charset_;
    return S_OK;
  }
  HRESULT put_Charset(SHORT c) override {
    std::lock_guard lock(mu_);
    charset_ = c;
    DropLocked();
    return S_OK;
  }
  HRESULT get_hFont(HFONT* out) override {
    if (!out) return E_POINTER;
    std::lock_guard lock(mu_);
    // Null means no font has been built since the last change, or that building failed; after a
    // failure the next call tries again.
    if (!hfont_) {
      LOGFONTW lf{};
      // Points to pixels at the screen's logical pixels per inch; CY keeps 4 decimals.
      const double points = static_cast<double>(size_.int64) / 10000.0;
      // A negative height asks for character height, not cell height. At 96 pixels per inch the
      // default size gives 8 * 96 / 72 = 10.67, rounded to 11, so lfHeight is -11.
      lf.lfHeight = -static_cast<LONG>(std::lround(points * platform::winapi::LogPixels() / 72.0));
      lf.lfWeight = weight_;
      lf.lfItalic = italic_;
      lf.lfUnderline = underline_;
      lf.lfStrikeOut = strike_;
      lf.lfCharSet = static_cast<BYTE>(charset_);
      // lfFaceName has 32 places and lf starts zeroed, so copying at most 31 leaves a terminator.
      // A longer name is cut only for drawing; name_ stays whole.
      std::wcsncpy(lf.lfFaceName, name_.c_str(), 31);
      hfont_ = CreateFontIndirectW(&lf);
    }
    *out = hfont_;
    return hfont_ ? S_OK : E_FAIL;
  }
  HRESULT Clone(IFont** out) override {
    if (!out) return E_POINTER;
    // The description borrows name_'s buffer. Init copies the text, so the clone shares neither
    // the name nor the handle with this object.
    FONTDESC d = Desc();
    return OleCreateFontIndirect(&d, IFont::kIid, reinterpret_cast<void**>(out));
  }
  HRESULT IsEqual(IFont* other) override {
    if (!other) return E_POINTER;
    // Another implementation of IFont gives S_FALSE whatever its attributes. Sizes must match
    // exactly: 80000 and 80001 differ, though at 96 pixels per inch both draw at 11 pixels.
    auto* o = dynamic_cast<Font*>(other);
    if (!o) return S_FALSE;
    return name_ == o->name_ && size_.int64 == o->size_.int64 && weight_ == o->weight_ &&
                   charset_ == o->charset_ && italic_ == o->italic_ && underline_ == o->underline_ &&
                   strike_ == o->strike_
               ? S_OK
               : S_FALSE;
  }
  HRESULT SetRatio(LONG, LONG) override { return S_OK; }
  HRESULT AddRefHfont(HFONT) override { return S_OK; }
  HRESULT ReleaseHfont(HFONT) override { return S_OK; }
  HRESULT SetHdc(HDC) override { return S_OK; }

 private:
  FONTDESC Desc() {
    FONTDESC d{sizeof(FONTDESC), name_.data(), size_, weight_, charset_, italic_, underline_, strike_};
    return d;
  }
  HRESULT Get(BOOL* out, bool v) {
    if (!out) return E_POINTER;
    *out = v;
    return S_OK;
  }
  HRESULT Put(bool* field, BOOL v) {
    std::lock_guard lock(mu_);
    *field = v != FALSE;
    DropLocked();
    return S_OK;
  }
  void Drop() {
    std::lock_guard lock(mu_);
    DropLocked();
  }
  // The caller holds mu_. Clearing hfont_ makes get_hFont build anew and keeps a later drop from
  // deleting the same handle twice.
  void DropLocked() {
    if (hfont_) DeleteObject(hfont_);
    hfont_ = nullptr;
  }

  std::mutex mu_;
  std::wstring name_ = L"DejaVu Sans Condensed";
  CY size_{{80000, 0}};
  SHORT weight_ = 400;
  SHORT charset_ = 0;
  bool italic_ = false, underline_ = false, strike_ = false;
  HFONT hfont_ = nullptr;
};

}  // namespace

}  // namespace platform::com

PLATFORM_COM_API HRESULT OleCreateFontIndirect(FONTDESC* desc, REFIID riid, void** ppv) {
  using platform::com::Font;
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  CComObject<Font>* f = nullptr;
  HRESULT hr = CComObject<Font>::CreateInstance(&f);
  if (FAILED(hr)) return hr;
  f->Init(desc);
  // This reference holds the object through QueryInterface. After the Release below, the caller's
  // reference is left on success, and none on failure, so the font goes.
  f->AddRef();
  hr = f->QueryInterface(riid, ppv);
  f->Release();
  return hr;
}
