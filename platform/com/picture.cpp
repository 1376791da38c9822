// Pictures over bitmaps and icons.
#include "platform/com/picture.h"

#include <QBuffer>
#include <QImage>
#include <vector>

#include "platform/com/atl.h"
#include "platform/gdi/gdi.h"
#include "platform/winapi/winapi.h"

namespace platform::com {

namespace {

LONG ToHimetric(LONG px) { return MulDiv(px, 2540, platform::winapi::LogPixels()); }

class Picture : public CComObjectRootEx<CComMultiThreadModel>,
                public IDispatchImpl<Picture, IPictureDisp>,
                public IPicture {
 public:
  BEGIN_COM_MAP(Picture)
  COM_INTERFACE_ENTRY(IPicture)
  COM_INTERFACE_ENTRY(IPictureDisp)
  COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()

  static const DispatchTable& DispatchMembers() {
    static const DispatchTable table{
        {DISPID_PICT_HANDLE, L"Handle", DISPATCH_PROPERTYGET,
         [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           if (!r) return S_OK;
           r->vt = VT_UI8;
           return static_cast<Picture*>(s)->get_Handle(reinterpret_cast<OLE_HANDLE*>(&r->ullVal));
         }},
        {DISPID_PICT_HPAL, L"hPal", DISPATCH_PROPERTYGET,
         [](void*, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           if (r) {
             r->vt = VT_UI8;
             r->ullVal = 0;
           }
           return S_OK;
         }},
        {DISPID_PICT_TYPE, L"Type", DISPATCH_PROPERTYGET,
         [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           if (!r) return S_OK;
           r->vt = VT_I2;
           return static_cast<Picture*>(s)->get_Type(&r->iVal);
         }},
        {DISPID_PICT_WIDTH, L"Width", DISPATCH_PROPERTYGET,
         [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           if (!r) return S_OK;
           r->vt = VT_I4;
           return static_cast<Picture*>(s)->get_Width(&r->lVal);
         }},
        {DISPID_PICT_HEIGHT, L"Height", DISPATCH_PROPERTYGET,
         [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           if (!r) return S_OK;
           r->vt = VT_I4;
           return static_cast<Picture*>(s)->get_Height(&r->lVal);
         }},
    };
    return table;
  }

  void Init(SHORT type, HBITMAP bmp, HICON icon, bool own) {
    type_ = type;
    bmp_ = bmp;
    icon_ = icon;
    own_ = own;
    if (bmp_) {
      BITMAP b{};
      GetObjectW(bmp_, sizeof b, &b);
      size_ = SIZE{b.bmWidth, b.bmHeight};
    } else if (icon_) {
      size_ = gdi::IconSize(icon_);
    }
  }
  void FinalRelease() {
    if (!own_) return;
    if (bmp_) DeleteObject(bmp_);
    if (icon_) DestroyIcon(icon_);
  }

  HRESULT get_Handle(OLE_HANDLE* h) override {
    if (!h) return E_POINTER;
    *h = bmp_ ? reinterpret_cast<OLE_HANDLE>(bmp_) : reinterpret_cast<OLE_HANDLE>(icon_);
    return S_OK;
  }
  HRESULT get_hPal(OLE_HANDLE* p) override {
    if (!p) return E_POINTER;
    *p = 0;
    return S_OK;
  }
  HRESULT get_Type(SHORT* t) override {
    if (!t) return E_POINTER;
    *t = type_;
    return S_OK;
  }
  HRESULT get_Width(OLE_XSIZE_HIMETRIC* w) override {
    if (!w) return E_POINTER;
    *w = ToHimetric(size_.cx);
    return S_OK;
  }
  HRESULT get_Height(OLE_YSIZE_HIMETRIC* h) override {
    if (!h) return E_POINTER;
    *h = ToHimetric(size_.cy);
    return S_OK;
  }
  HRESULT Render(HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC sx, OLE_YPOS_HIMETRIC sy,
                 OLE_XSIZE_HIMETRIC scx, OLE_YSIZE_HIMETRIC scy, LPCRECT) override {
    if (!dc) return E_INVALIDARG;
    if (icon_) return DrawIconEx(dc, x, y, icon_, cx, cy, 0, nullptr, 3) ? S_OK : E_FAIL;
    if (!bmp_) return S_OK;
    const int lp = platform::winapi::LogPixels();
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bmp_);
    // Source rectangles in HIMETRIC run bottom-up (a negative height).
    const int px = MulDiv(sx, lp, 2540), pw = MulDiv(scx, lp, 2540);
    int py = MulDiv(sy, lp, 2540), ph = MulDiv(scy, lp, 2540);
    if (ph < 0) {
      py += ph;
      ph = -ph;
    }
    const BOOL ok = StretchBlt(dc, x, y, cx, cy, mem, px, py, pw, ph, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    return ok ? S_OK : E_FAIL;
  }
  HRESULT set_hPal(OLE_HANDLE) override { return E_NOTIMPL; }
  HRESULT get_CurDC(HDC* dc) override {
    if (dc) *dc = nullptr;
    return S_OK;
  }
  HRESULT SelectPicture(HDC, HDC* out, OLE_HANDLE* bmp) override {
    if (out) *out = nullptr;
    if (bmp) *bmp = 0;
    return E_NOTIMPL;
  }
  HRESULT get_KeepOriginalFormat(BOOL* keep) override {
    if (!keep) return E_POINTER;
    *keep = keep_;
    return S_OK;
  }
  HRESULT put_KeepOriginalFormat(BOOL keep) override {
    keep_ = keep;
    return S_OK;
  }
  HRESULT PictureChanged() override { return S_OK; }
  HRESULT SaveAsFile(IStream* stream, BOOL, LONG* size) override {
    if (!stream) return E_POINTER;
    if (!bmp_) return E_NOTIMPL;
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    if (!gdi::ImageOf(bmp_).save(&buf, "PNG")) return E_FAIL;
    ULONG w = 0;
    const HRESULT hr = stream->Write(png.constData(), static_cast<ULONG>(png.size()), &w);
    if (size) *size = static_cast<LONG>(w);
    return hr;
  }
  HRESULT get_Attributes(DWORD* a) override {
    if (!a) return E_POINTER;
    *a = 0;
    return S_OK;
  }

 private:
  SHORT type_ = PICTYPE_NONE;
  HBITMAP bmp_ = nullptr;
  HICON icon_ = nullptr;
  bool own_ = false;
  BOOL keep_ = TRUE;
  SIZE size_{0, 0};
};

HRESULT MakePicture(SHORT type, HBITMAP bmp, HICON icon, bool own, REFIID riid, void** ppv) {
  CComObject<Picture>* p = nullptr;
  HRESULT hr = CComObject<Picture>::CreateInstance(&p);
  if (FAILED(hr)) return hr;
  p->Init(type, bmp, icon, own);
  p->AddRef();
  hr = p->QueryInterface(riid, ppv);
  p->Release();
  return hr;
}

}  // namespace

}  // namespace platform::com

PLATFORM_COM_API HRESULT OleCreatePictureIndirect(PICTDESC* desc, REFIID riid, BOOL own, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!desc || desc->picType == static_cast<UINT>(static_cast<int>(PICTYPE_UNINITIALIZED)))
    return platform::com::MakePicture(PICTYPE_NONE, nullptr, nullptr, false, riid, ppv);
  switch (desc->picType) {
    case PICTYPE_NONE:
      return platform::com::MakePicture(PICTYPE_NONE, nullptr, nullptr, false, riid, ppv);
    case PICTYPE_BITMAP: {
      BITMAP b{};
      if (!desc->bmp.hbitmap || !GetObjectW(desc->bmp.hbitmap, sizeof b, &b)) return E_INVALIDARG;
      return platform::com::MakePicture(PICTYPE_BITMAP, desc->bmp.hbitmap, nullptr, own != FALSE, riid, ppv);
    }
    case PICTYPE_ICON:
      if (!desc->icon.hicon) return E_INVALIDARG;
      return platform::com::MakePicture(PICTYPE_ICON, nullptr, desc->icon.hicon, own != FALSE, riid, ppv);
    default:
      return E_INVALIDARG;
  }
}

PLATFORM_COM_API HRESULT OleLoadPicture(IStream* stream, LONG size, BOOL, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!stream) return E_POINTER;
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  for (;;) {
    ULONG want = sizeof chunk;
    if (size > 0)
      want = static_cast<ULONG>(std::min<std::size_t>(want, static_cast<std::size_t>(size) - bytes.size()));
    if (want == 0) break;
    ULONG got = 0;
    const HRESULT hr = stream->Read(chunk, want, &got);
    if (FAILED(hr)) return hr;
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  HBITMAP bmp = bytes.empty() ? nullptr : gdi::BitmapFromPng(bytes.data(), bytes.size(), 0);
  if (!bmp) return CTL_E_INVALIDPROPERTYVALUE;
  const HRESULT hr = platform::com::MakePicture(PICTYPE_BITMAP, bmp, nullptr, true, riid, ppv);
  if (FAILED(hr)) DeleteObject(bmp);
  return hr;
}
