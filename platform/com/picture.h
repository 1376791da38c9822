// Pictures: a bitmap or icon behind IPicture/IPictureDisp. A picture made with ownership
// deletes its handle when its last reference goes.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/stream.h"

inline constexpr SHORT PICTYPE_UNINITIALIZED = -1;
inline constexpr SHORT PICTYPE_NONE = 0;
inline constexpr SHORT PICTYPE_BITMAP = 1;
inline constexpr SHORT PICTYPE_METAFILE = 2;
inline constexpr SHORT PICTYPE_ICON = 3;
inline constexpr SHORT PICTYPE_ENHMETAFILE = 4;

// DISPIDs of IPictureDisp.
inline constexpr DISPID DISPID_PICT_HANDLE = 0;
inline constexpr DISPID DISPID_PICT_HPAL = 2;
inline constexpr DISPID DISPID_PICT_TYPE = 3;
inline constexpr DISPID DISPID_PICT_WIDTH = 4;
inline constexpr DISPID DISPID_PICT_HEIGHT = 5;
inline constexpr DISPID DISPID_PICT_RENDER = 6;

struct PICTDESC {
  UINT cbSizeofstruct;
  UINT picType;
  union {
    struct {
      HBITMAP hbitmap;
      HPALETTE hpal;
    } bmp;
    struct {
      HICON hicon;
    } icon;
  };
};

struct IPicture : IUnknown {
  static constexpr IID kIid{0x7BF80980, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};
  virtual HRESULT get_Handle(OLE_HANDLE* handle) = 0;
  virtual HRESULT get_hPal(OLE_HANDLE* palette) = 0;
  virtual HRESULT get_Type(SHORT* type) = 0;
  /// Size in HIMETRIC (0.01 mm) at the screen's logical pixels per inch.
  virtual HRESULT get_Width(OLE_XSIZE_HIMETRIC* width) = 0;
  virtual HRESULT get_Height(OLE_YSIZE_HIMETRIC* height) = 0;
  /// Draws (x, y, cx, cy in device units) the source rectangle given in HIMETRIC.
  virtual HRESULT Render(HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC src_x,
                         OLE_YPOS_HIMETRIC src_y, OLE_XSIZE_HIMETRIC src_cx, OLE_YSIZE_HIMETRIC src_cy,
                         LPCRECT bounds) = 0;
  virtual HRESULT set_hPal(OLE_HANDLE palette) = 0;
  virtual HRESULT get_CurDC(HDC* dc) = 0;
  virtual HRESULT SelectPicture(HDC dc_in, HDC* dc_out, OLE_HANDLE* bitmap_out) = 0;
  virtual HRESULT get_KeepOriginalFormat(BOOL* keep) = 0;
  virtual HRESULT put_KeepOriginalFormat(BOOL keep) = 0;
  virtual HRESULT PictureChanged() = 0;
  /// Writes the picture as PNG.
  virtual HRESULT SaveAsFile(IStream* stream, BOOL save_copy, LONG* size) = 0;
  virtual HRESULT get_Attributes(DWORD* attributes) = 0;

 protected:
  ~IPicture() = default;
};
inline constexpr const IID& IID_IPicture = IPicture::kIid;

struct IPictureDisp : IDispatch {
  static constexpr IID kIid{0x7BF80981, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

 protected:
  ~IPictureDisp() = default;
};
inline constexpr const IID& IID_IPictureDisp = IPictureDisp::kIid;

/// A picture over a bitmap or icon handle; own: the picture deletes the handle with itself.
/// PICTYPE_UNINITIALIZED makes an empty picture.
PLATFORM_COM_API HRESULT OleCreatePictureIndirect(PICTDESC* desc, REFIID riid, BOOL own, void** ppv);
/// Reads a picture (PNG, BMP, JPEG or GIF) from a stream; the picture owns the bitmap it makes.
/// size 0: read to the end.
PLATFORM_COM_API HRESULT OleLoadPicture(IStream* stream, LONG size, BOOL runmode, REFIID riid, void** ppv);
