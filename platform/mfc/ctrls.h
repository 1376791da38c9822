// Wrappers of the common controls: each creates its control class and sends its messages.
#pragma once

#include "platform/mfc/wnd.h"

namespace mfc {

#define MFC_CONTROL_CREATE(cls_name)                                                                   \
  MFC_HIDE_WINDOW_CLASS_CREATE                                                                         \
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {                                  \
    return CWnd::CreateEx(0, cls_name, nullptr, style | WS_CHILD, rect, parent, id);                    \
  }

class CStatic : public CWnd {
  MFC_HIDE_WINDOW_CLASS_CREATE
  BOOL Create(const wchar_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF) {
    return CWnd::CreateEx(0, WC_STATICW, text, style | WS_CHILD, rect, parent, id);
  }
  HBITMAP SetBitmap(HBITMAP b) {
    return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(b)));
  }
  HICON SetIcon(HICON i) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(i))); }
};

class CButton : public CWnd {
  MFC_HIDE_WINDOW_CLASS_CREATE
  BOOL Create(const wchar_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::CreateEx(0, WC_BUTTONW, text, style | WS_CHILD, rect, parent, id);
  }
  int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
  void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
  UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
  void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
  /// Owner-drawn buttons draw here (the parent reflects WM_DRAWITEM).
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  BOOL OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    if (msg == WM_DRAWITEM) {
      DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lp));
      *result = TRUE;
      return TRUE;
    }
    return CWnd::OnChildNotify(msg, wp, lp, result);
  }
};

class CEdit : public CWnd {
 public:
  MFC_CONTROL_CREATE(WC_EDITW)
  void SetSel(int start, int end, BOOL no_scroll = FALSE) {
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
    (void)no_scroll;
  }
  void GetSel(int& start, int& end) const {
    DWORD s = 0, e = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = static_cast<int>(s);
    end = static_cast<int>(e);
  }
  void ReplaceSel(const wchar_t* text, BOOL undo = FALSE) { SendMessage(EM_REPLACESEL, undo, reinterpret_cast<LPARAM>(text)); }
  void SetLimitText(UINT n) { SendMessage(EM_LIMITTEXT, n); }
  BOOL SetReadOnly(BOOL ro = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, ro)); }
  int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
};

class CComboBox : public CWnd {
 public:
  MFC_CONTROL_CREATE(WC_COMBOBOXW)
  int AddString(const wchar_t* s) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
  int InsertString(int i, const wchar_t* s) {
    return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s)));
  }
  int DeleteString(UINT i) { return static_cast<int>(SendMessage(CB_DELETESTRING, i)); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
  int SetCurSel(int i) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(i))); }
  int SetItemData(int i, DWORD_PTR d) { return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(d))); }
  DWORD_PTR GetItemData(int i) const { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(i))); }
  void GetLBText(int i, CString& out) const {
    const auto n = SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(i));
    if (n < 0) {
      out.Empty();
      return;
    }
    std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
    SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<std::size_t>(n));
    out = CString(std::move(s));
  }
  int FindStringExact(int after, const wchar_t* s) const {
    return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(after), reinterpret_cast<LPARAM>(s)));
  }
};

class CListBox : public CWnd {
 public:
  MFC_CONTROL_CREATE(WC_LISTBOXW)
  int AddString(const wchar_t* s) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
  int InsertString(int i, const wchar_t* s) {
    return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s)));
  }
  int DeleteString(UINT i) { return static_cast<int>(SendMessage(LB_DELETESTRING, i)); }
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
  int SetCurSel(int i) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(i))); }
  void GetText(int i, CString& out) const {
    const auto n = SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(i));
    if (n < 0) {
      out.Empty();
      return;
    }
    std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
    SendMessage(LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<std::size_t>(n));
    out = CString(std::move(s));
  }
};

class CSliderCtrl : public CWnd {
 public:
  MFC_CONTROL_CREATE(TRACKBAR_CLASSW)
  int GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
  void SetPos(int p) { SendMessage(TBM_SETPOS, TRUE, p); }
  void SetRange(int lo, int hi, BOOL redraw = FALSE) {
    SendMessage(TBM_SETRANGEMIN, FALSE, lo);
    SendMessage(TBM_SETRANGEMAX, redraw, hi);
  }
};

class CSpinButtonCtrl : public CWnd {
 public:
  MFC_CONTROL_CREATE(UPDOWN_CLASSW)
  int SetPos(int p) { return static_cast<int>(SendMessage(UDM_SETPOS32, 0, p)); }
  int GetPos() const { return static_cast<int>(SendMessage(UDM_GETPOS32)); }
  void SetRange32(int lo, int hi) { SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(lo), hi); }
  CWnd* SetBuddy(CWnd* buddy) {
    return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy->m_hWnd))));
  }
};

class CProgressCtrl : public CWnd {
 public:
  MFC_CONTROL_CREATE(PROGRESS_CLASSW)
  int SetPos(int p) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(p))); }
  int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
  void SetRange32(int lo, int hi) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lo), hi); }
  int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
  int SetStep(int s) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(s))); }
};

class CTabCtrl : public CWnd {
 public:
  MFC_CONTROL_CREATE(WC_TABCONTROLW)
  int InsertItem(int i, const wchar_t* text) {
    TCITEMW item;
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(text);
    return static_cast<int>(SendMessage(TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)));
  }
  BOOL DeleteItem(int i) { return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(i))); }
  int GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
  int SetCurSel(int i) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(i))); }
  void AdjustRect(BOOL larger, LPRECT r) { SendMessage(TCM_ADJUSTRECT, larger, reinterpret_cast<LPARAM>(r)); }
  BOOL GetItemRect(int i, LPRECT r) const {
    return static_cast<BOOL>(SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(r)));
  }
  int HitTest(TCHITTESTINFO* info) const { return static_cast<int>(SendMessage(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
};

class CToolTipCtrl : public CWnd {
  MFC_HIDE_WINDOW_CLASS_CREATE
  BOOL Create(CWnd* parent, DWORD style = 0) {
    return CWnd::CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, parent ? parent->m_hWnd : nullptr, nullptr);
  }
  BOOL AddTool(CWnd* tool, const wchar_t* text, UINT flags = TTF_IDISHWND | TTF_SUBCLASS) {
    TTTOOLINFOW ti;
    ti.uFlags = flags;
    ti.hwnd = ::GetParent(tool->m_hWnd) ? ::GetParent(tool->m_hWnd) : tool->m_hWnd;
    ti.uId = reinterpret_cast<UINT_PTR>(tool->m_hWnd);
    ti.lpszText = const_cast<wchar_t*>(text);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
  }
  void SetTitle(UINT icon, const wchar_t* title) { SendMessage(TTM_SETTITLEW, icon, reinterpret_cast<LPARAM>(title)); }
  void SetMaxTipWidth(int w) { SendMessage(TTM_SETMAXTIPWIDTH, 0, w); }
  void RelayEvent(MSG* m) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(m)); }
  void Activate(BOOL on) { SendMessage(TTM_ACTIVATE, on); }
};

class CStatusBarCtrl : public CWnd {
 public:
  MFC_CONTROL_CREATE(STATUSCLASSNAMEW)
  BOOL SetParts(int n, const int* widths) {
    return static_cast<BOOL>(SendMessage(SB_SETPARTS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(widths)));
  }
  BOOL SetText(const wchar_t* text, int pane, int type = 0) {
    return static_cast<BOOL>(SendMessage(SB_SETTEXTW, static_cast<WPARAM>(pane | type), reinterpret_cast<LPARAM>(text)));
  }
};

class CRichEditCtrl : public CEdit {
 public:
  MFC_CONTROL_CREATE(RICHEDIT_CLASSW)
  DWORD SetEventMask(DWORD mask) { return static_cast<DWORD>(SendMessage(EM_SETEVENTMASK, 0, static_cast<LPARAM>(mask))); }
};

}  // namespace mfc
