// Property sheets and the wizard.
#include "platform/mfc/propsheet.h"

#include <algorithm>

#include "platform/resources/templates.h"
#include "platform/winapi/modal.h"
#include "platform/winapi/module.h"

namespace mfc {

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)
BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
  ON_COMMAND(ID_WIZBACK, &CPropertySheet::OnWizBack)
  ON_COMMAND(ID_WIZNEXT, &CPropertySheet::OnWizNext)
  ON_COMMAND(ID_WIZFINISH, &CPropertySheet::OnWizFinish)
  ON_COMMAND(IDOK, &CPropertySheet::OnSheetOK)
  ON_COMMAND(IDCANCEL, &CPropertySheet::OnSheetCancel)
  ON_COMMAND(ID_APPLY_NOW, &CPropertySheet::OnApplyNow)
  ON_NOTIFY(TCN_SELCHANGING, AFX_IDC_TAB_CONTROL, &CPropertySheet::OnTabChanging)
  ON_NOTIFY(TCN_SELCHANGE, AFX_IDC_TAB_CONTROL, &CPropertySheet::OnTabChange)
END_MESSAGE_MAP()

namespace {
std::optional<platform::resources::DialogTemplate> PageTemplate(UINT id) {
  HMODULE module = AfxGetResourceHandle();
  HRSRC res = ::FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
  if (!res) return std::nullopt;
  const auto* data = static_cast<const std::uint8_t*>(::LockResource(::LoadResource(module, res)));
  std::string error;
  return platform::resources::ParseDialog({data, ::SizeofResource(module, res)}, &error);
}

platform::resources::ControlTemplate Button(int id, const wchar_t* text, int x, int y, DWORD extra = 0) {
  platform::resources::ControlTemplate c;
  c.id = id;
  c.cls = L"Button";
  c.text = text;
  c.x = x;
  c.y = y;
  c.cx = 50;
  c.cy = 14;
  c.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | extra;
  return c;
}

/// The installed modal driver (swapped out and back: the window core offers no reader).
std::shared_ptr<platform::winapi::IModalDriver> CurrentDriver() {
  auto d = platform::winapi::SetModalDriver(nullptr);
  platform::winapi::SetModalDriver(d);
  return d ? d : platform::winapi::HeadlessDriver();
}
}  // namespace

bool CPropertySheet::Pressable(UINT id) const {
  HWND b = ::GetDlgItem(m_hWnd, static_cast<int>(id));
  return b && ::IsWindowEnabled(b) && (::GetWindowLongPtrW(b, GWL_STYLE) & WS_VISIBLE);
}

int CPropertySheet::IndexOfTemplate(UINT id) const {
  for (std::size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i]->m_nIDTemplate == id) return static_cast<int>(i);
  return -1;
}

HWND CPropertySheet::Build() {
  if (pages_.empty()) return nullptr;
  int cx = 0, cy = 0;
  for (CPropertyPage* p : pages_) {
    auto t = PageTemplate(p->m_nIDTemplate);
    if (!t) return nullptr;
    cx = std::max(cx, t->cx);
    cy = std::max(cy, t->cy);
    p->sheet_ = this;
  }
  platform::resources::DialogTemplate t;
  t.caption = m_strCaption.str();
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE;
  t.exstyle = WS_EX_CONTROLPARENT;
  t.font_face = L"MS Shell Dlg";
  t.font_size = 8;
  int page_x = 0, page_y = 0, buttons_y = 0;
  if (wizard_) {
    buttons_y = cy + 8;
    t.cx = std::max(cx, (help_ ? 5 : 4) * 54 + 7);
    const int right = t.cx - 7 - (help_ ? 54 : 0);
    t.controls.push_back(Button(static_cast<int>(ID_WIZBACK), L"< &Back", right - 4 * 54 + 4, buttons_y));
    t.controls.push_back(Button(static_cast<int>(ID_WIZNEXT), L"&Next >", right - 3 * 54 + 4, buttons_y));
    t.controls.push_back(Button(static_cast<int>(ID_WIZFINISH), L"Finish", right - 3 * 54 + 4, buttons_y));
    t.controls.back().style &= ~WS_VISIBLE;
    t.controls.push_back(Button(IDCANCEL, L"Cancel", right - 2 * 54 + 8, buttons_y));
    if (help_) t.controls.push_back(Button(IDHELP, L"&Help", right - 54 + 12, buttons_y));
  } else {
    page_x = 11;
    page_y = 21;
    t.cx = cx + 22;
    buttons_y = cy + 21 + 11;
    platform::resources::ControlTemplate tab;
    tab.id = static_cast<int>(AFX_IDC_TAB_CONTROL);
    tab.cls = L"SysTabControl32";
    tab.x = 7;
    tab.y = 7;
    tab.cx = cx + 8;
    tab.cy = cy + 20;
    tab.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    t.controls.push_back(tab);
    const int right = t.cx - 7;
    t.controls.push_back(Button(IDOK, L"OK", right - 3 * 54 + 4, buttons_y, BS_DEFPUSHBUTTON));
    t.controls.push_back(Button(IDCANCEL, L"Cancel", right - 2 * 54 + 4, buttons_y));
    t.controls.push_back(Button(static_cast<int>(ID_APPLY_NOW), L"&Apply", right - 54 + 4, buttons_y));
    t.controls.back().style |= WS_DISABLED;
  }
  t.cy = buttons_y + 14 + 7;
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  HMODULE module = AfxGetResourceHandle();
  AfxDlgBind(this);
  HWND h = platform::winapi::CreateDialogFromTemplate(module, t, owner, &CPropertySheet::SheetProc, 0);
  AfxDlgBind(nullptr);
  if (!h) return nullptr;
  caption_ = t.caption;
  RECT pr{page_x, page_y, page_x + cx, page_y + cy};
  ::MapDialogRect(h, &pr);
  page_rect_ = pr;
  if (!wizard_) {
    HWND tab = ::GetDlgItem(h, static_cast<int>(AFX_IDC_TAB_CONTROL));
    for (std::size_t i = 0; i < pages_.size(); ++i) {
      auto pt = PageTemplate(pages_[i]->m_nIDTemplate);
      TCITEMW item;
      item.mask = TCIF_TEXT;
      item.pszText = pt->caption.data();
      ::SendMessageW(tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
  }
  active_ = -1;
  const int start = std::clamp(static_cast<int>(start_), 0, GetPageCount() - 1);
  if (wizard_) SetWizardButtons(PSWIZB_NEXT);
  SetActivePage(start);
  return h;
}

BOOL CPropertySheet::Create(CWnd* parent) {
  if (m_hWnd) return FALSE;
  if (parent) m_pParentWnd = parent;
  return Build() ? TRUE : FALSE;
}

INT_PTR CPropertySheet::DoModal() {
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  HWND h = Build();
  if (!h) return -1;
  const bool owner_enabled = owner && ::IsWindowEnabled(owner);
  if (owner_enabled) ::EnableWindow(owner, FALSE);
  platform::winapi::DialogRequest req;
  req.dialog = h;
  req.owner = owner;
  req.caption = caption_;
  CurrentDriver()->Dialog(req);
  INT_PTR result = IDCANCEL;
  if (!platform::winapi::DialogEnded(h, &result)) result = IDCANCEL;
  if (owner_enabled && ::IsWindow(owner)) ::EnableWindow(owner, TRUE);
  if (::IsWindow(h)) ::DestroyWindow(h);
  active_ = -1;
  return result;
}

BOOL CPropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= GetPageCount() || !m_hWnd) return FALSE;
  CPropertyPage* next = pages_[static_cast<std::size_t>(index)];
  if (!next->m_hWnd) {
    CWnd parent(m_hWnd);
    const BOOL ok = next->CreateChildFromTemplate(next->m_nIDTemplate, this, &page_rect_);
    parent.m_hWnd = nullptr;
    if (!ok) return FALSE;
  }
  if (!next->OnSetActive()) return FALSE;
  if (active_ >= 0 && active_ != index) pages_[static_cast<std::size_t>(active_)]->ShowWindow(SW_HIDE);
  active_ = index;
  next->ShowWindow(SW_SHOW);
  if (!wizard_) ::SendDlgItemMessageW(m_hWnd, static_cast<int>(AFX_IDC_TAB_CONTROL), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  return TRUE;
}

void CPropertySheet::SetWizardButtons(DWORD flags) {
  wizard_buttons_ = flags;
  if (!m_hWnd) return;
  HWND back = ::GetDlgItem(m_hWnd, static_cast<int>(ID_WIZBACK));
  HWND next = ::GetDlgItem(m_hWnd, static_cast<int>(ID_WIZNEXT));
  HWND finish = ::GetDlgItem(m_hWnd, static_cast<int>(ID_WIZFINISH));
  ::EnableWindow(back, (flags & PSWIZB_BACK) != 0);
  const bool show_finish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
  ::ShowWindow(finish, show_finish ? SW_SHOW : SW_HIDE);
  ::ShowWindow(next, show_finish ? SW_HIDE : SW_SHOW);
  ::EnableWindow(next, (flags & PSWIZB_NEXT) != 0);
  ::EnableWindow(finish, (flags & PSWIZB_FINISH) != 0);
}

void CPropertySheet::OnWizNext() {
  if (!Pressable(ID_WIZNEXT) || active_ < 0) return;
  CPropertyPage* p = GetActivePage();
  if (!p->OnKillActive()) return;
  const LRESULT r = p->OnWizardNext();
  if (r == -1) return;
  const int to = r == 0 ? active_ + 1 : IndexOfTemplate(static_cast<UINT>(r));
  SetActivePage(to);
}

void CPropertySheet::OnWizBack() {
  if (!Pressable(ID_WIZBACK) || active_ < 0) return;
  CPropertyPage* p = GetActivePage();
  const LRESULT r = p->OnWizardBack();
  if (r == -1) return;
  const int to = r == 0 ? active_ - 1 : IndexOfTemplate(static_cast<UINT>(r));
  SetActivePage(to);
}

void CPropertySheet::OnWizFinish() {
  if (!Pressable(ID_WIZFINISH) || active_ < 0) return;
  CPropertyPage* p = GetActivePage();
  if (!p->OnKillActive() || !p->OnWizardFinish()) return;
  ::EndDialog(m_hWnd, ID_WIZFINISH);
}

void CPropertySheet::OnSheetOK() {
  if (wizard_ || active_ < 0) return;
  if (!GetActivePage()->OnKillActive()) return;
  for (CPropertyPage* p : pages_)
    if (p->m_hWnd && !p->OnApply()) return;
  ::EndDialog(m_hWnd, IDOK);
}

void CPropertySheet::OnSheetCancel() {
  CPropertyPage* p = GetActivePage();
  if (p && !p->OnQueryCancel()) return;
  ::EndDialog(m_hWnd, IDCANCEL);
}

void CPropertySheet::OnApplyNow() {
  if (!Pressable(ID_APPLY_NOW) || active_ < 0 || !GetActivePage()->OnKillActive()) return;
  for (CPropertyPage* p : pages_)
    if (p->m_hWnd) p->OnApply();
}

void CPropertySheet::OnTabChanging(NMHDR*, LRESULT* result) {
  // The current page must accept its data before another is shown.
  *result = (active_ >= 0 && !GetActivePage()->OnKillActive()) ? TRUE : FALSE;
}

void CPropertySheet::OnTabChange(NMHDR*, LRESULT*) {
  const int sel = static_cast<int>(::SendDlgItemMessageW(m_hWnd, static_cast<int>(AFX_IDC_TAB_CONTROL), TCM_GETCURSEL, 0, 0));
  SetActivePage(sel);
}

}  // namespace mfc
