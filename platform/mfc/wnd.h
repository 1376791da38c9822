// CWnd: a C++ object bound to a window through the module's handle map, whose messages run
// through the class's message map, with reflection of child notifications and the command
// routing of the frame classes. Also the thin device-context and menu wrappers.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/winapi/modal.h"
#include "platform/mfc/cmdtarget.h"
#include "platform/mfc/module_state.h"

struct VARIANT;

namespace mfc {

class CDataExchange;
class CFrameWnd;
class CWnd;
struct CCreateContext;
namespace internal {
struct ThreadState;
LRESULT CallWndProc(ThreadState& t, CWnd* w, HWND h, UINT msg, WPARAM wp, LPARAM lp);
}  // namespace internal

/// A device context held by handle (not owned).
class CDC {
 public:
  CDC() = default;
  explicit CDC(HDC h) : m_hDC(h) {}
  virtual ~CDC() { DeleteDC(); }
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  HDC m_hDC = nullptr;
  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }
  void FillSolidRect(const RECT& r, COLORREF c);
  int DrawText(const CString& s, RECT* r, UINT format) { return ::DrawTextW(m_hDC, s, s.GetLength(), r, format); }
  BOOL TextOut(int x, int y, const CString& s) { return ::TextOutW(m_hDC, x, y, s, s.GetLength()); }
  COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
  COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  HGDIOBJ SelectObject(HGDIOBJ o) { return ::SelectObject(m_hDC, o); }
  HGDIOBJ SelectStockObject(int index) { return ::SelectObject(m_hDC, ::GetStockObject(index)); }
  void Attach(HDC h) { m_hDC = h; }
  HDC Detach() {
    HDC h = m_hDC;
    m_hDC = nullptr;
    return h;
  }

  // Lines and shapes in the selected pen and brush.
  POINT MoveTo(int x, int y);
  POINT MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
  BOOL Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
  BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  BOOL Rectangle(const RECT& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
  BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
  BOOL Ellipse(const RECT& r) { return Ellipse(r.left, r.top, r.right, r.bottom); }
  COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }

  // Rectangles in a brush or a colour, and the 3D frames of buttons and panes.
  void FillRect(const RECT& r, HBRUSH brush) { ::FillRect(m_hDC, &r, brush); }
  void FrameRect(const RECT& r, HBRUSH brush) { ::FrameRect(m_hDC, &r, brush); }
  /// A one-pixel frame: top and left in topLeft, bottom and right in bottomRight.
  void Draw3dRect(const RECT& r, COLORREF topLeft, COLORREF bottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
  BOOL DrawEdge(RECT* r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
  BOOL DrawFocusRect(const RECT& r) { return ::DrawFocusRect(m_hDC, &r); }
  BOOL DrawFrameControl(RECT* r, UINT type, UINT state) { return ::DrawFrameControl(m_hDC, r, type, state); }

  // Bitmaps: a memory context compatible with this one, and copies between contexts.
  BOOL CreateCompatibleDC(CDC* other);
  BOOL DeleteDC();
  BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
  }
  BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, rop);
  }
  /// Draws a whole bitmap with its top-left corner at (x, y).
  BOOL DrawBitmap(HBITMAP bitmap, int x, int y);
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIconEx(m_hDC, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }
  int SaveDC() { return ::SaveDC(m_hDC); }
  BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }

 private:
  bool owned_ = false;  // made by CreateCompatibleDC: deleted with the wrapper
};

/// WM_PAINT's device context: BeginPaint in the constructor, EndPaint in the destructor.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* w);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps;

 private:
  HWND h_;
};

/// A client-area device context released in the destructor.
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* w);
  ~CClientDC() override;

 private:
  HWND h_;
};

/// A menu held by handle; owns it only when made by CreatePopupMenu/LoadMenu and not detached.
class CMenu {
 public:
  CMenu() = default;
  ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;
  HMENU m_hMenu = nullptr;
  operator HMENU() const { return m_hMenu; }
  BOOL CreatePopupMenu();
  BOOL LoadMenu(UINT id);
  BOOL Attach(HMENU h);
  HMENU Detach();
  BOOL DestroyMenu();
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const wchar_t* text = nullptr) {
    return ::AppendMenuW(m_hMenu, flags, id, text);
  }
  BOOL RemoveMenu(UINT item, UINT flags) { return ::RemoveMenu(m_hMenu, item, flags); }
  BOOL DeleteMenu(UINT item, UINT flags) { return ::DeleteMenu(m_hMenu, item, flags); }
  UINT EnableMenuItem(UINT item, UINT flags) { return ::EnableMenuItem(m_hMenu, item, flags); }
  UINT CheckMenuItem(UINT item, UINT flags) { return ::CheckMenuItem(m_hMenu, item, flags); }
  int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
  UINT GetMenuItemID(int pos) const { return ::GetMenuItemID(m_hMenu, pos); }
  UINT GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
  HMENU GetSubMenu(int pos) const { return ::GetSubMenu(m_hMenu, pos); }
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner);
};

class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)

 public:
  CWnd() = default;
  explicit CWnd(HWND h) : m_hWnd(h) {}
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;
  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }

  // ---- The handle map ----
  /// The permanent object of the window, else a temporary wrapper (freed at idle time).
  static CWnd* FromHandle(HWND h);
  /// The object a module made or attached for the window; null otherwise.
  static CWnd* FromHandlePermanent(HWND h);
  BOOL Attach(HWND h);
  HWND Detach();
  /// Routes the window's messages through this object (the previous procedure stays the default).
  BOOL SubclassWindow(HWND h);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  /// Called when this object takes over an existing window (SubclassWindow, SubclassDlgItem),
  /// before its messages come here: a control adjusts the window's style.
  virtual void PreSubclassWindow() {}
  HWND UnsubclassWindow();

  // ---- Creation and destruction ----
  virtual BOOL PreCreateWindow(CREATESTRUCTW& cs);
  virtual BOOL Create(const wchar_t* cls, const wchar_t* name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                      CCreateContext* context = nullptr);
  BOOL CreateEx(DWORD exstyle, const wchar_t* cls, const wchar_t* name, DWORD style, int x, int y, int w, int h,
                HWND parent, HMENU id_or_menu, LPVOID param = nullptr);
  BOOL CreateEx(DWORD exstyle, const wchar_t* cls, const wchar_t* name, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, LPVOID param = nullptr);
  virtual BOOL DestroyWindow();
  /// Called after WM_NCDESTROY, when the window is gone; self-deleting classes delete here.
  virtual void PostNcDestroy() {}

  // ---- Messages ----
  virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
  virtual BOOL OnWndMsg(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
  virtual LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp);
  virtual BOOL OnCommand(WPARAM wp, LPARAM lp);
  virtual BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result);
  /// A child's notification, reflected: the default looks it up in this map as
  /// WM_REFLECT_BASE + msg. TRUE: handled, and the parent does nothing more.
  virtual BOOL OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
  BOOL ReflectChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
  /// Hands a notification from child to it when it is a permanent object of this module.
  static BOOL ReflectLastMsg(HWND child, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageW(m_hWnd, msg, wp, lp); }
  BOOL PostMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::PostMessageW(m_hWnd, msg, wp, lp); }
  /// Sends to every descendant, depth first in z-order; bOnlyPerm: only to permanent objects
  /// (through their procedures), which is what idle command updates use.
  void SendMessageToDescendants(UINT msg, WPARAM wp = 0, LPARAM lp = 0, BOOL bDeep = TRUE, BOOL bOnlyPerm = FALSE);
  /// Updates the command state of this window's child controls against target.
  void UpdateDialogControls(CCmdTarget* target, BOOL bDisableIfNoHndler);

  // ---- Data exchange ----
  virtual void DoDataExchange(CDataExchange* dx);
  /// TRUE: controls to members (after validation); FALSE: members to controls.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  // ---- Relations ----
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  CWnd* GetOwner() const;
  void SetOwner(CWnd* owner) { m_hWndOwner = owner ? owner->m_hWnd : nullptr; }
  CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
  CFrameWnd* GetParentFrame() const;
  CWnd* GetTopLevelParent() const;
  virtual BOOL IsFrameWnd() const { return FALSE; }

  // ---- Window operations ----
  BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, w, h, repaint); }
  void MoveWindow(const RECT& r, BOOL repaint = TRUE) {
    ::MoveWindow(m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, repaint);
  }
  BOOL SetWindowPos(const CWnd* after, int x, int y, int w, int h, UINT flags) {
    return ::SetWindowPos(m_hWnd, after ? after->m_hWnd : nullptr, x, y, w, h, flags);
  }
  void GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
  void GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
  void ScreenToClient(LPRECT r) const;
  void ClientToScreen(LPRECT r) const;
  void ScreenToClient(POINT* p) const { ::ScreenToClient(m_hWnd, p); }
  void ClientToScreen(POINT* p) const { ::ClientToScreen(m_hWnd, p); }
  void SetWindowText(const wchar_t* text) { ::SetWindowTextW(m_hWnd, text); }
  void GetWindowText(CString& out) const;
  CString GetWindowText() const;
  int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
  void SetFont(HFONT font, BOOL redraw = TRUE) { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }
  HFONT GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(LPCRECT r, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, r, erase); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
  static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  int SetDlgCtrlID(int id) { return static_cast<int>(::SetWindowLongPtrW(m_hWnd, GWLP_ID, id)); }
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  UINT_PTR SetTimer(UINT_PTR id, UINT ms, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, ms, proc); }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
  void SetDlgItemText(int id, const wchar_t* text) { ::SetDlgItemTextW(m_hWnd, id, text); }
  int GetDlgItemText(int id, CString& out) const;
  void SetDlgItemInt(int id, UINT value, BOOL is_signed = TRUE) { ::SetDlgItemInt(m_hWnd, id, value, is_signed); }
  UINT GetDlgItemInt(int id, BOOL* ok = nullptr, BOOL is_signed = TRUE) const {
    return ::GetDlgItemInt(m_hWnd, id, ok, is_signed);
  }
  void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
  UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
  void CheckRadioButton(int first, int last, int check) { ::CheckRadioButton(m_hWnd, first, last, check); }
  BOOL IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }
  void CenterWindow(CWnd* alternate = nullptr);
  /// A message box owned by this window; without a caption it carries the application's name.
  int MessageBox(const wchar_t* text, const wchar_t* caption = nullptr, UINT type = MB_OK);

  // ---- Hosting an ActiveX control (the module's control container must be enabled) ----
  /// Makes the control named by cls (a ProgID, "progid:..." or "clsid:{...}") as a child of
  /// parent and binds this object to its site window.
  BOOL CreateControl(const wchar_t* cls, const wchar_t* name, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  /// Calls the hosted control by DISPID (args in the caller's order); result may be null.
  long InvokeHelper(long dispid, WORD flags, VARIANT* result, const VARIANT* args = nullptr, UINT count = 0);

 protected:
  /// The window procedure that was in place before this object subclassed the window (the
  /// default procedure for messages the map leaves).
  WNDPROC m_pfnSuper = nullptr;
  HWND m_hWndOwner = nullptr;

  // Default handlers the derived maps name.
  int OnCreate(CREATESTRUCTW*) { return static_cast<int>(Default()); }
  void OnDestroy() { Default(); }
  void OnClose() { Default(); }
  void OnSize(UINT, int, int) { Default(); }
  void OnPaint() { Default(); }
  BOOL OnEraseBkgnd(HDC) { return static_cast<BOOL>(Default()); }
  void OnTimer(UINT_PTR) { Default(); }
  void OnLButtonDown(UINT, CPoint) { Default(); }
  void OnLButtonUp(UINT, CPoint) { Default(); }
  void OnLButtonDblClk(UINT, CPoint) { Default(); }
  void OnRButtonDown(UINT, CPoint) { Default(); }
  void OnRButtonUp(UINT, CPoint) { Default(); }
  void OnMouseMove(UINT, CPoint) { Default(); }
  void OnSetFocus(HWND) { Default(); }
  void OnKillFocus(HWND) { Default(); }
  void OnKeyDown(UINT, UINT, UINT) { Default(); }
  void OnChar(UINT, UINT, UINT) { Default(); }
  void OnHScroll(UINT, UINT, HWND) { Default(); }
  void OnVScroll(UINT, UINT, HWND) { Default(); }
  void OnContextMenu(HWND, CPoint) { Default(); }
  BOOL OnSetCursor(HWND, UINT, UINT) { return static_cast<BOOL>(Default()); }
  void OnShowWindow(BOOL, UINT) { Default(); }
  void OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
  HBRUSH OnCtlColor(HDC, HWND, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
  BOOL OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
  void OnKeyUp(UINT, UINT, UINT) { Default(); }
  void OnSysCommand(UINT, LPARAM) { Default(); }
  BOOL OnHelpInfo(HELPINFO*) { return static_cast<BOOL>(Default()); }
  void OnActivate(UINT, CWnd*, BOOL) { Default(); }
  /// The default procedure for the message being handled.
  LRESULT Default();
  /// WM_IDLEUPDATECMDUI: update the state of this window's commands (control bars override).
  virtual void OnIdleUpdateCmdUI(BOOL bDisableIfNoHndler) { (void)bDisableIfNoHndler; }
  void OnNcDestroy();

  friend LRESULT AfxCallWndProc(CWnd* w, HWND h, UINT msg, WPARAM wp, LPARAM lp);
  friend LRESULT internal::CallWndProc(internal::ThreadState& t, CWnd* w, HWND h, UINT msg, WPARAM wp, LPARAM lp);
  friend class CDialog;
  friend class CFormView;

  DECLARE_MESSAGE_MAP()
};

// A class whose own Create takes other arguments (a control wrapper, a dialog, a frame) keeps
// CWnd's form, which names a window class, out of its interface on purpose (protected), so no
// outside call picks it by an overload. Leaves the class body public.
#define MFC_HIDE_WINDOW_CLASS_CREATE \
 protected:                          \
  using CWnd::Create;                \
                                     \
 public:

/// The procedure of every window of this module's classes; it finds the object in the module's
/// handle map, runs its WindowProc, and turns an exception that escapes a handler into a
/// level-1 product-log line and the default answer.
LRESULT CALLBACK AfxWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT AfxCallWndProc(CWnd* w, HWND h, UINT msg, WPARAM wp, LPARAM lp);
/// A message box owned by the active window of the application (its main window when none is
/// active), captioned with the application's name.
int AfxMessageBox(const wchar_t* text, UINT type = MB_OK, UINT helpId = 0);
/// The same with the text of a string resource of the current resource module.
int AfxMessageBox(UINT textId, UINT type = MB_OK, UINT helpId = UINT(-1));

/// Registers (once per module) and returns the class name for windows made by CWnd::Create
/// without a class: "TarnwellAfxWnd:<module>" with the given class style.
const wchar_t* AfxRegisterWndClass(UINT cls_style, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                   HICON icon = nullptr);
/// The next window this thread creates is bound to w (used by Create and the dialog classes).
void AfxHookWindowCreate(CWnd* w);
void AfxUnhookWindowCreate();
/// Frees the temporary wrappers made by FromHandle (the idle loop calls it).
void AfxDeleteTempMap();

// Command ids and window ids the frame classes share.
inline constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
inline constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
inline constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
inline constexpr UINT AFX_IDW_PANE_LAST = 0xE9FF;
inline constexpr UINT ID_SEPARATOR = 0;
inline constexpr UINT ID_FILE_NEW = 0xE100;
inline constexpr UINT ID_FILE_OPEN = 0xE101;
inline constexpr UINT ID_FILE_CLOSE = 0xE102;
inline constexpr UINT ID_FILE_SAVE = 0xE103;
inline constexpr UINT ID_FILE_SAVE_AS = 0xE104;
inline constexpr UINT ID_FILE_MRU_FILE1 = 0xE110;
inline constexpr UINT ID_APP_EXIT = 0xE141;
inline constexpr UINT ID_EDIT_COPY = 0xE122;
inline constexpr UINT ID_EDIT_PASTE = 0xE125;
inline constexpr UINT ID_INDICATOR_CAPS = 0xE112;
inline constexpr UINT ID_INDICATOR_NUM = 0xE113;
inline constexpr UINT ID_WIZBACK = 0x3023;
inline constexpr UINT ID_WIZNEXT = 0x3024;
inline constexpr UINT ID_WIZFINISH = 0x3025;
inline constexpr UINT ID_APPLY_NOW = 0x3021;
inline constexpr UINT AFX_IDC_TAB_CONTROL = 0x3020;

}  // namespace mfc
