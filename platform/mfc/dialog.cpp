// CDialog and dialog data exchange.
#include "platform/mfc/dialog.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cwchar>

#include "platform/base/message_box.h"
#include "platform/base/product_log.h"
#include "platform/resources/templates.h"
#include "platform/winapi/modal.h"
#include "platform/winapi/module.h"

namespace mfc {

IMPLEMENT_DYNAMIC(CDialog, CWnd)
BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, &CDialog::OnOK)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

INT_PTR CALLBACK CDialog::AfxDlgProc(HWND h, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  auto* dlg = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(h));
  if (!dlg) return TRUE;
  try {
    return dlg->OnInitDialog();
  } catch (const CUserException&) {
  } catch (const std::exception& e) {
    platform::WriteProductLog(platform::kLogProblem, std::string("exception in ") +
                                                         dlg->GetRuntimeClass()->m_lpszClassName +
                                                         " initialising the dialog: " + e.what());
  }
  return TRUE;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result) {
  if (!m_hWnd) return;
  if (modal_) ::EndDialog(m_hWnd, result);
  else ::ShowWindow(m_hWnd, SW_HIDE);
}

void CDialog::GotoDlgCtrl(CWnd* ctl) {
  if (ctl && ctl->m_hWnd) ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(ctl->m_hWnd), TRUE);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (modal_ || !m_hWnd) return FALSE;
  return ::IsDialogMessageW(m_hWnd, msg);
}

INT_PTR CDialog::DoModal() {
  modal_ = true;
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  if (!owner) {
    CWnd* main = AfxGetMainWnd();
    if (main && main->m_hWnd && ::IsWindowVisible(main->m_hWnd)) owner = main->m_hWnd;
  }
  AfxDlgBind(this);
  const INT_PTR r = ::DialogBoxParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIDTemplate), owner,
                                      &CDialog::AfxDlgProc, 0);
  AfxDlgBind(nullptr);
  modal_ = false;
  return r;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* parent) {
  m_nIDTemplate = nIDTemplate;
  if (parent) m_pParentWnd = parent;
  modal_ = false;
  AfxDlgBind(this);
  HWND h = ::CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDTemplate),
                                m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr, &CDialog::AfxDlgProc, 0);
  AfxDlgBind(nullptr);
  return h != nullptr;
}

BOOL CDialog::CreateIndirect(const platform::resources::DialogTemplate& t, CWnd* parent) {
  if (parent) m_pParentWnd = parent;
  modal_ = false;
  AfxDlgBind(this);
  HWND h = platform::winapi::CreateDialogFromTemplate(AfxGetResourceHandle(), t,
                                                      m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr,
                                                      &CDialog::AfxDlgProc, 0);
  AfxDlgBind(nullptr);
  return h != nullptr;
}

BOOL CDialog::CreateChildFromTemplate(UINT nIDTemplate, CWnd* parent, const RECT* where) {
  m_nIDTemplate = nIDTemplate;
  m_pParentWnd = parent;
  modal_ = false;
  return AfxCreateChildDialog(this, nIDTemplate, parent, where, &CDialog::AfxDlgProc);
}

BOOL AfxCreateChildDialog(CWnd* obj, UINT nIDTemplate, CWnd* parent, const RECT* where, DLGPROC proc) {
  HMODULE module = AfxGetResourceHandle();
  HRSRC res = ::FindResourceW(module, MAKEINTRESOURCEW(nIDTemplate), RT_DIALOG);
  if (!res) return FALSE;
  const auto* data = static_cast<const std::uint8_t*>(::LockResource(::LoadResource(module, res)));
  std::string error;
  auto t = platform::resources::ParseDialog({data, ::SizeofResource(module, res)}, &error);
  if (!t) {
    platform::WriteProductLog(platform::kLogFailure, error);
    return FALSE;
  }
  t->style = (t->style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_BORDER)) |
             WS_CHILD | DS_CONTROL;
  t->exstyle = (t->exstyle & ~WS_EX_DLGMODALFRAME) | WS_EX_CONTROLPARENT;
  t->x = t->y = 0;
  AfxDlgBind(obj);
  HWND h = platform::winapi::CreateDialogFromTemplate(module, *t, parent ? parent->m_hWnd : nullptr, proc, 0);
  AfxDlgBind(nullptr);
  if (!h) return FALSE;
  if (where && where->right > where->left)
    ::MoveWindow(h, where->left, where->top, where->right - where->left, where->bottom - where->top, TRUE);
  return TRUE;
}

// ---- Binding: a call-window hook sees the dialog's first message before its procedure ----
namespace {
thread_local CWnd* t_bind = nullptr;
thread_local std::shared_ptr<platform::winapi::HookRef> t_bind_hook;
}  // namespace

void AfxDlgBind(CWnd* dlg) {
  t_bind = dlg;
  if (!dlg) {
    t_bind_hook.reset();
    return;
  }
  t_bind_hook = platform::winapi::InstallHook(WH_CALLWNDPROC, [](int code, WPARAM wp, LPARAM lp) -> LRESULT {
    const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lp);
    if (code == HC_ACTION && t_bind && cwp && !CWnd::FromHandlePermanent(cwp->hwnd)) {
      wchar_t cls[16] = {};
      ::GetClassNameW(cwp->hwnd, cls, 16);
      if (std::wcscmp(cls, L"#32770") == 0) {
        CWnd* d = t_bind;
        t_bind = nullptr;
        d->SubclassWindow(cwp->hwnd);
      }
    }
    return t_bind_hook ? t_bind_hook->CallNext(code, wp, lp) : 0;
  });
}

// ---- Data exchange ----
HWND CDataExchange::PrepareCtrl(int id) {
  HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
  if (!h) {
    platform::WriteProductLog(platform::kLogProblem, "data exchange: no control " + std::to_string(id));
    throw CUserException();
  }
  m_idLastControl = h;
  m_bEditLastControl = FALSE;
  return h;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
  HWND h = PrepareCtrl(id);
  m_bEditLastControl = TRUE;
  return h;
}

void CDataExchange::Fail() {
  if (m_bSaveAndValidate && m_idLastControl && ::IsWindow(m_idLastControl)) {
    ::SetFocus(m_idLastControl);
    if (m_bEditLastControl) ::SendMessageW(m_idLastControl, EM_SETSEL, 0, -1);
  }
  throw CUserException();
}

namespace {
CString TextOf(HWND h) { return CWnd::FromHandle(h)->GetWindowText(); }

void Tell(CDataExchange* dx, const CString& text) {
  ::MessageBoxW(dx->m_pDlgWnd->m_hWnd, text, L"", MB_OK | MB_ICONWARNING);
}

bool ParseLong(const CString& s, long long& out) {
  CString t = s;
  t.Trim();
  if (t.IsEmpty()) return false;
  wchar_t* end = nullptr;
  errno = 0;
  out = std::wcstoll(t, &end, 10);
  return errno == 0 && end && *end == 0;
}

template <class T>
void ExchangeInteger(CDataExchange* dx, int id, T& value, long long lo, long long hi) {
  HWND h = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    long long v = 0;
    if (!ParseLong(TextOf(h), v) || v < lo || v > hi) {
      Tell(dx, L"Enter an integer.");
      dx->Fail();
    }
    value = static_cast<T>(v);
  } else {
    CString s;
    s.Format(L"%lld", static_cast<long long>(value));
    ::SetWindowTextW(h, s);
  }
}
}  // namespace

void DDX_Text(CDataExchange* dx, int id, int& value) { ExchangeInteger(dx, id, value, INT32_MIN, INT32_MAX); }
void DDX_Text(CDataExchange* dx, int id, UINT& value) { ExchangeInteger(dx, id, value, 0, UINT32_MAX); }
void DDX_Text(CDataExchange* dx, int id, long& value) { ExchangeInteger(dx, id, value, INT64_MIN, INT64_MAX); }

void DDX_Text(CDataExchange* dx, int id, double& value) {
  HWND h = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    CString t = TextOf(h);
    t.Trim();
    wchar_t* end = nullptr;
    errno = 0;
    const double v = t.IsEmpty() ? 0 : std::wcstod(t, &end);
    if (t.IsEmpty() || errno != 0 || !end || *end != 0 || !std::isfinite(v)) {
      Tell(dx, L"Enter a number.");
      dx->Fail();
    }
    value = v;
  } else {
    CString s;
    s.Format(L"%.*g", 15, value);
    ::SetWindowTextW(h, s);
  }
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND h = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) value = TextOf(h);
  else ::SetWindowTextW(h, value);
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) value = static_cast<int>(::SendMessageW(h, BM_GETCHECK, 0, 0));
  else ::SendMessageW(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
  HWND first = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) value = -1;
  int index = 0;
  for (HWND h = first; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (h != first && (::GetWindowLongPtrW(h, GWL_STYLE) & WS_GROUP)) break;
    if (!(::SendMessageW(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
    if (dx->m_bSaveAndValidate) {
      if (::SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      ::SendMessageW(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) index = static_cast<int>(::SendMessageW(h, CB_GETCURSEL, 0, 0));
  else ::SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(CDataExchange* dx, int id, CString& value) {
  HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    const auto sel = ::SendMessageW(h, CB_GETCURSEL, 0, 0);
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(h, GWL_STYLE)) & 0x3;
    if (style == CBS_DROPDOWNLIST && sel >= 0) {
      const auto n = ::SendMessageW(h, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0);
      std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
      ::SendMessageW(h, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(s.data()));
      s.resize(static_cast<std::size_t>(n));
      value = CString(std::move(s));
    } else {
      value = TextOf(h);
    }
  } else {
    const auto i = ::SendMessageW(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
    if (i >= 0) ::SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    else ::SetWindowTextW(h, value);
  }
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
  HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) index = static_cast<int>(::SendMessageW(h, LB_GETCURSEL, 0, 0));
  else ::SendMessageW(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_Slider(CDataExchange* dx, int id, int& value) {
  HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) value = static_cast<int>(::SendMessageW(h, TBM_GETPOS, 0, 0));
  else ::SendMessageW(h, TBM_SETPOS, TRUE, value);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  if (control.m_hWnd) return;
  HWND h = dx->PrepareCtrl(id);
  control.SubclassWindow(h);
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max) {
  if (!dx->m_bSaveAndValidate || (value >= min && value <= max)) return;
  CString s;
  s.Format(L"Enter an integer between %d and %d.", min, max);
  Tell(dx, s);
  dx->Fail();
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT min, UINT max) {
  if (!dx->m_bSaveAndValidate || (value >= min && value <= max)) return;
  CString s;
  s.Format(L"Enter an integer between %u and %u.", min, max);
  Tell(dx, s);
  dx->Fail();
}

void DDV_MinMaxDouble(CDataExchange* dx, double value, double min, double max) {
  if (!dx->m_bSaveAndValidate || (value >= min && value <= max)) return;
  CString s;
  s.Format(L"Enter a number between %g and %g.", min, max);
  Tell(dx, s);
  dx->Fail();
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int max) {
  if (dx->m_bSaveAndValidate) {
    if (value.GetLength() <= max) return;
    CString s;
    s.Format(L"Enter no more than %d characters.", max);
    Tell(dx, s);
    dx->Fail();
  } else if (dx->m_idLastControl && dx->m_bEditLastControl) {
    ::SendMessageW(dx->m_idLastControl, EM_LIMITTEXT, static_cast<WPARAM>(max), 0);
  }
}

}  // namespace mfc
