// The interfaces between a control and its container (subset): the client site, in-place
// activation into a parent window, ambient-property changes, event freezing, and the class
// info through which a container finds the control's event interface.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/typelib.h"

struct IOleClientSite;

using SIZEL = SIZE;

inline constexpr LONG OLEIVERB_PRIMARY = 0;
inline constexpr LONG OLEIVERB_SHOW = -1;
inline constexpr LONG OLEIVERB_OPEN = -2;
inline constexpr LONG OLEIVERB_HIDE = -3;
inline constexpr LONG OLEIVERB_UIACTIVATE = -4;
inline constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
inline constexpr LONG OLEIVERB_PROPERTIES = -7;

inline constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
inline constexpr DWORD OLECLOSE_NOSAVE = 1;
inline constexpr DWORD OLECLOSE_PROMPTSAVE = 2;
inline constexpr DWORD DVASPECT_CONTENT = 1;

inline constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 0x1;
inline constexpr DWORD OLEMISC_CANTLINKINSIDE = 0x10;
inline constexpr DWORD OLEMISC_INSIDEOUT = 0x80;
inline constexpr DWORD OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
inline constexpr DWORD OLEMISC_SIMPLEFRAME = 0x10000;
inline constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x20000;

inline constexpr DWORD GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;

/// Notifications a hosted control's window sends its parent (the container's site) come back to
/// the control's window as OCM__BASE + the message, so the control handles its own
/// notifications wherever it is hosted.
inline constexpr UINT OCM__BASE = 0x0400 + 0x1C00;
inline constexpr UINT OCM_COMMAND = OCM__BASE + 0x0111;
inline constexpr UINT OCM_CTLCOLORBTN = OCM__BASE + 0x0135;
inline constexpr UINT OCM_CTLCOLOREDIT = OCM__BASE + 0x0133;
inline constexpr UINT OCM_CTLCOLORDLG = OCM__BASE + 0x0136;
inline constexpr UINT OCM_CTLCOLORLISTBOX = OCM__BASE + 0x0134;
inline constexpr UINT OCM_CTLCOLORMSGBOX = OCM__BASE + 0x0132;
inline constexpr UINT OCM_CTLCOLORSCROLLBAR = OCM__BASE + 0x0137;
inline constexpr UINT OCM_CTLCOLORSTATIC = OCM__BASE + 0x0138;
inline constexpr UINT OCM_DRAWITEM = OCM__BASE + 0x002B;
inline constexpr UINT OCM_MEASUREITEM = OCM__BASE + 0x002C;
inline constexpr UINT OCM_DELETEITEM = OCM__BASE + 0x002D;
inline constexpr UINT OCM_VKEYTOITEM = OCM__BASE + 0x002E;
inline constexpr UINT OCM_CHARTOITEM = OCM__BASE + 0x002F;
inline constexpr UINT OCM_COMPAREITEM = OCM__BASE + 0x0039;
inline constexpr UINT OCM_HSCROLL = OCM__BASE + 0x0114;
inline constexpr UINT OCM_VSCROLL = OCM__BASE + 0x0115;
inline constexpr UINT OCM_PARENTNOTIFY = OCM__BASE + 0x0210;
inline constexpr UINT OCM_NOTIFY = OCM__BASE + 0x004E;
/// The window message a reflected OCM_ message stands for; 0 when it is none.
constexpr UINT OcmToMessage(UINT ocm) {
  switch (ocm) {
    case OCM_COMMAND: case OCM_CTLCOLORBTN: case OCM_CTLCOLOREDIT: case OCM_CTLCOLORDLG:
    case OCM_CTLCOLORLISTBOX: case OCM_CTLCOLORMSGBOX: case OCM_CTLCOLORSCROLLBAR: case OCM_CTLCOLORSTATIC:
    case OCM_DRAWITEM: case OCM_MEASUREITEM: case OCM_DELETEITEM: case OCM_VKEYTOITEM: case OCM_CHARTOITEM:
    case OCM_COMPAREITEM: case OCM_HSCROLL: case OCM_VSCROLL: case OCM_PARENTNOTIFY: case OCM_NOTIFY:
      return ocm - OCM__BASE;
    default:
      return 0;
  }
}

/// What a control knows of its container.
struct IOleClientSite : IUnknown {
  static constexpr IID kIid{0x00000118, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  virtual HRESULT SaveObject() = 0;
  virtual HRESULT ShowObject() = 0;
  virtual HRESULT OnShowWindow(BOOL show) = 0;
  virtual HRESULT RequestNewObjectLayout() = 0;

 protected:
  ~IOleClientSite() = default;
};

struct IOleWindow : IUnknown {
  static constexpr IID kIid{0x00000114, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  /// The object's window; E_FAIL while it has none.
  virtual HRESULT GetWindow(HWND* hwnd) = 0;
  virtual HRESULT ContextSensitiveHelp(BOOL enter) = 0;

 protected:
  ~IOleWindow() = default;
};

struct IOleInPlaceObject : IOleWindow {
  static constexpr IID kIid{0x00000113, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  virtual HRESULT InPlaceDeactivate() = 0;
  virtual HRESULT UIDeactivate() = 0;
  /// Moves the control's window (position in the parent's client coordinates).
  virtual HRESULT SetObjectRects(LPCRECT position, LPCRECT clip) = 0;
  virtual HRESULT ReactivateAndUndo() = 0;

 protected:
  ~IOleInPlaceObject() = default;
};

/// The embedding side of a control.
struct IOleObject : IUnknown {
  static constexpr IID kIid{0x00000112, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
  virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
  /// Ends the control's activation and destroys its window (the object stays until released).
  virtual HRESULT Close(DWORD save_option) = 0;
  /// OLEIVERB_INPLACEACTIVATE / SHOW / PRIMARY: makes the control's window as a child of
  /// parent at position.
  virtual HRESULT DoVerb(LONG verb, LPMSG msg, IOleClientSite* site, LONG index, HWND parent,
                         LPCRECT position) = 0;
  virtual HRESULT GetUserClassID(CLSID* clsid) = 0;
  /// Extent in HIMETRIC.
  virtual HRESULT SetExtent(DWORD aspect, SIZEL* size) = 0;
  virtual HRESULT GetExtent(DWORD aspect, SIZEL* size) = 0;
  virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;

 protected:
  ~IOleObject() = default;
};

struct IOleControl : IUnknown {
  static constexpr IID kIid{0xB196B288, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
  /// DISPID_UNKNOWN: several may have changed.
  virtual HRESULT OnAmbientPropertyChange(DISPID id) = 0;
  /// While frozen (count above zero) the control holds its events back.
  virtual HRESULT FreezeEvents(BOOL freeze) = 0;

 protected:
  ~IOleControl() = default;
};

struct IProvideClassInfo : IUnknown {
  static constexpr IID kIid{0xB196B283, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
  virtual HRESULT GetClassInfo(ITypeInfo** info) = 0;

 protected:
  ~IProvideClassInfo() = default;
};

struct IProvideClassInfo2 : IProvideClassInfo {
  static constexpr IID kIid{0xA6BC3AC0, 0xDBAA, 0x11CE, {0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
  /// GUIDKIND_DEFAULT_SOURCE_DISP_IID: the IID of the control's event interface.
  virtual HRESULT GetGUID(DWORD kind, GUID* guid) = 0;

 protected:
  ~IProvideClassInfo2() = default;
};
