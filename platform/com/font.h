// Fonts as objects: face, size in CY points (points x 10000), weight, charset and the style
// flags behind IFont/IFontDisp, with the drawing font made on demand.
#pragma once

#include "platform/com/dispatch.h"

// DISPIDs of IFontDisp.
inline constexpr DISPID DISPID_FONT_NAME = 0;
inline constexpr DISPID DISPID_FONT_SIZE = 2;
inline constexpr DISPID DISPID_FONT_BOLD = 3;
inline constexpr DISPID DISPID_FONT_ITALIC = 4;
inline constexpr DISPID DISPID_FONT_UNDER = 5;
inline constexpr DISPID DISPID_FONT_STRIKE = 6;
inline constexpr DISPID DISPID_FONT_WEIGHT = 7;
inline constexpr DISPID DISPID_FONT_CHARSET = 8;

struct FONTDESC {
  UINT cbSizeofstruct;
  LPOLESTR lpstrName;
  CY cySize;
  SHORT sWeight;
  SHORT sCharset;
  BOOL fItalic;
  BOOL fUnderline;
  BOOL fStrikethrough;
};

struct IFont : IUnknown {
  static constexpr IID kIid{0xBEF6E002, 0xA874, 0x101A, {0x8B, 0xBA, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};
  virtual HRESULT get_Name(BSTR* name) = 0;
  virtual HRESULT put_Name(BSTR name) = 0;
  /// The size exactly as last put (CY points).
  virtual HRESULT get_Size(CY* size) = 0;
  /// CTL_E_INVALIDPROPERTYVALUE for a size not above zero.
  virtual HRESULT put_Size(CY size) = 0;
  virtual HRESULT get_Bold(BOOL* bold) = 0;
  /// Bold sets the weight to 700, not bold to 400.
  virtual HRESULT put_Bold(BOOL bold) = 0;
  virtual HRESULT get_Italic(BOOL* italic) = 0;
  virtual HRESULT put_Italic(BOOL italic) = 0;
  virtual HRESULT get_Underline(BOOL* underline) = 0;
  virtual HRESULT put_Underline(BOOL underline) = 0;
  virtual HRESULT get_Strikethrough(BOOL* strike) = 0;
  virtual HRESULT put_Strikethrough(BOOL strike) = 0;
  virtual HRESULT get_Weight(SHORT* weight) = 0;
  virtual HRESULT put_Weight(SHORT weight) = 0;
  virtual HRESULT get_Charset(SHORT* charset) = 0;
  virtual HRESULT put_Charset(SHORT charset) = 0;
  /// The drawing font for the current attributes (owned by the font object; valid until its
  /// attributes change or it goes).
  virtual HRESULT get_hFont(HFONT* font) = 0;
  virtual HRESULT Clone(IFont** out) = 0;
  /// S_OK when the attributes are equal, S_FALSE when not.
  virtual HRESULT IsEqual(IFont* other) = 0;
  virtual HRESULT SetRatio(LONG logical, LONG himetric) = 0;
  virtual HRESULT AddRefHfont(HFONT font) = 0;
  virtual HRESULT ReleaseHfont(HFONT font) = 0;
  virtual HRESULT SetHdc(HDC dc) = 0;

 protected:
  ~IFont() = default;
};
inline constexpr const IID& IID_IFont = IFont::kIid;

struct IFontDisp : IDispatch {
  static constexpr IID kIid{0xBEF6E003, 0xA874, 0x101A, {0x8B, 0xBA, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

 protected:
  ~IFontDisp() = default;
};
inline constexpr const IID& IID_IFontDisp = IFontDisp::kIid;

/// A font object from a description (null: DejaVu Sans Condensed, 8 points, weight 400).
PLATFORM_COM_API HRESULT OleCreateFontIndirect(FONTDESC* desc, REFIID riid, void** ppv);
