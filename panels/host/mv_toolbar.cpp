#include "panels/host/mv_toolbar.h"

#include "panels/host/tabrix_app.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"

TooltipParts SplitTooltipText(const std::wstring& text) {
  const std::size_t lf = text.find(L'\n');
  if (lf == std::wstring::npos) return {L"", text};
  return {text.substr(0, lf), text.substr(lf + 1)};
}

namespace {
// The shown tip text, shared by every toolbar of the module.
std::wstring& SharedTipText() {
  static std::wstring text;
  return text;
}
}  // namespace

bool CToolBarEx::AnswerTipRequest(NMTTDISPINFOW& info) {
  UINT id = static_cast<UINT>(info.hdr.idFrom);
  if (info.uFlags & TTF_IDISHWND)
    id = static_cast<UINT>(::GetDlgCtrlID(reinterpret_cast<HWND>(info.hdr.idFrom)));
  if (id == 0) return false;
  mfc::CString text;
  if (!GetButtonText(id, text)) return false;
  const TooltipParts parts = SplitTooltipText(std::wstring(text.GetString()));
  last_title_ = parts.title;
  if (tip_) ::SendMessageW(tip_, TTM_SETTITLEW, 0, reinterpret_cast<LPARAM>(parts.title.c_str()));
  SharedTipText() = parts.body;
  info.lpszText = SharedTipText().data();
  if (tip_)
    ::SetWindowPos(tip_, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  return true;
}

LRESULT CToolBarEx::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) {
    const LRESULT r = mfc::CToolBar::WindowProc(msg, wp, lp);
    if (r == -1) return r;
    tip_ = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON, 0, 0, 0,
                             0, m_hWnd, nullptr, nullptr, nullptr);
    if (tip_) {
      ::SendMessageW(tip_, TTM_SETTIPTEXTCOLOR, RGB(50, 50, 100), 0);
      ::SendMessageW(tip_, TTM_SETTIPBKCOLOR, RGB(250, 250, 250), 0);
      ::SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 0xFFFFFF);
    }
    return r;
  }
  if (msg == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(lp);
    if (hdr && hdr->code == TTN_NEEDTEXTW)
      return AnswerTipRequest(*reinterpret_cast<NMTTDISPINFOW*>(lp)) ? 0 : 0;
  }
  if (msg == WM_DESTROY && tip_) {
    ::DestroyWindow(tip_);
    tip_ = nullptr;
  }
  const LRESULT r = mfc::CToolBar::WindowProc(msg, wp, lp);
  if (msg == WM_LBUTTONUP && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  return r;
}

CMVToolBarEx::CMVToolBarEx(int systemButtonMask) : mask_(systemButtonMask) { tabrix::AddGdiplusUse(); }

CMVToolBarEx::~CMVToolBarEx() { tabrix::ReleaseGdiplusUse(); }

BOOL CMVToolBarEx::CreateEx(mfc::CWnd* parent, DWORD ctrlStyle, DWORD style, const RECT&, UINT id) {
  const BOOL ok = mfc::CToolBar::CreateEx(parent, ctrlStyle, style, id);
  if (ok) InitButtons(true);
  return ok;
}

BOOL CMVToolBarEx::GetButtonText(UINT id, mfc::CString& text) {
  UIResourceScope scope;
  UINT string_id = id;
  if (id == 5090) string_id = owner && owner->PanelsShown() ? 5074 : 5073;
  text = LoadModuleString(string_id);
  return TRUE;
}

bool CMVToolBarEx::OwnsWindow(const HWND& window) {
  if (window && window == m_hWnd) return true;
  for (const auto& [id, button] : buttons_)
    if (button == window && window) return true;
  return false;
}

SIZE& CMVToolBarEx::GetRequiredSize(SIZE& size) {
  SIZE max{0, 0};
  SendMessage(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&max));
  size.cy = max.cy + 2;
  size.cx = max.cx + size.cy * SystemButtonCount() + (progress_ ? 300 : 100);
  return size;
}

void CMVToolBarEx::RepositionControls() {
  if (!m_hWnd) return;
  RECT client;
  GetClientRect(&client);
  const int h = client.bottom - client.top;
  int right = client.right;
  for (int id : {5091, 5090, 5503, 5132, 5502, 31220}) {
    auto it = buttons_.find(id);
    if (it == buttons_.end()) continue;
    ::MoveWindow(it->second, right - h, 0, h, h, TRUE);
    right -= h;
  }
  if (progress_) {
    int left = 0;
    const int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
    for (int i = 0; i < count; ++i) {
      TBBUTTON b;
      SendMessage(TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b));
      if (b.fsState & TBSTATE_HIDDEN) continue;
      RECT r{};
      SendMessage(TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
      left += r.right - r.left;
    }
    SIZE max{0, 0};
    SendMessage(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&max));
    left = std::max<int>(left, max.cx);
    const int progress_right = client.right - h * SystemButtonCount();
    ::MoveWindow(progress_, left + 2, 2, std::max(0, progress_right - left - 4), std::max(0, h - 4), TRUE);
  }
}

void CMVToolBarEx::CreateSystemButton(int type) {
  int id = 5091;
  switch (type) {
    case 0x2:
      id = 5090;
      break;
    case 0x4:
      id = 5132;
      break;
    case 0x8:
      id = 5502;
      break;
    case 0x20:
      id = 5503;
      break;
    default:
      break;
  }
  if (buttons_.count(id)) return;
  // The product's bitmap library is outside the system: each button shows a glyph instead.
  const wchar_t* glyph = id == 5091   ? L"\u00D7"
                         : id == 5090 ? L"\u2013"
                         : id == 5132 ? L"?"
                         : id == 5502 ? L"OK"
                                      : L"\u2022";
  HWND b = ::CreateWindowExW(0, L"Button", glyph, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  if (b) buttons_[id] = b;
}

void CMVToolBarEx::AddSystemButtons() {
  for (int bit : {0x1, 0x2, 0x4, 0x8, 0x20})
    if (mask_ & bit) CreateSystemButton(bit);
  if ((mask_ & 0x10) && !progress_)
    progress_ = ::CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hWnd,
                                  nullptr, nullptr, nullptr);
}

HWND CMVToolBarEx::SystemButton(int id) const {
  auto it = buttons_.find(id);
  return it == buttons_.end() ? nullptr : it->second;
}

void CMVToolBarEx::UpdateMaximizeButton() {
  if (HWND b = SystemButton(5090)) ::SetWindowTextW(b, owner && !owner->PanelsShown() ? L"+" : L"\u2013");
}

void CMVToolBarEx::UpdatePinButton(bool pinned) {
  if (HWND b = SystemButton(5503)) ::SetWindowTextW(b, pinned ? L"\u2022" : L"\u25E6");
}

void CMVToolBarEx::InitButtons(const bool& withSystemButtons) {
  if (withSystemButtons)
    AddSystemButtons();
  else
    UpdateMaximizeButton();
}

int CMVToolBarEx::AddBitmap(const wchar_t* bitmapName, const wchar_t* overlayName) {
  const auto key = std::make_pair(std::wstring(bitmapName ? bitmapName : L""),
                                  std::wstring(overlayName ? overlayName : L""));
  if (auto it = image_cache_.find(key); it != image_cache_.end()) return it->second;
  // The product's bitmap library is not part of this system: every named image is the blank
  // image of its slot, so buttons keep their places and texts.
  const int index = static_cast<int>(image_cache_.size());
  image_cache_[key] = index;
  return index;
}

void CMVToolBarEx::AddButton(int id, int style, const wchar_t* bitmapName, const wchar_t* overlayName) {
  TBBUTTON b;
  b.fsState = TBSTATE_ENABLED;
  b.iString = -1;
  if (style == 1) {
    const int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
    const int sep_id = static_cast<int>(separators_.size()) + 1;
    separators_[count - 1] = sep_id;
    b.idCommand = sep_id;
    b.fsStyle = BTNS_SEP;
    b.iBitmap = 0;
  } else {
    b.idCommand = id;
    b.fsStyle = static_cast<BYTE>(style | BTNS_AUTOSIZE);
    b.iBitmap = AddBitmap(bitmapName, overlayName);
  }
  SendMessage(TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&b));
}

void CMVToolBarEx::UpdateSeparators() {
  const int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
  bool first = true, visible_since = false;
  for (int i = 0; i < count; ++i) {
    TBBUTTON b;
    SendMessage(TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b));
    if (b.fsStyle & BTNS_SEP) {
      SendMessage(TB_HIDEBUTTON, b.idCommand, (first || visible_since) ? FALSE : TRUE);
      first = false;
      visible_since = false;
    } else if (!(b.fsState & TBSTATE_HIDDEN)) {
      visible_since = true;
    }
  }
}

LRESULT CMVToolBarEx::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_LBUTTONDOWN) buttonUp = false;
  if (msg == WM_LBUTTONUP) {
    const LRESULT r = CToolBarEx::WindowProc(msg, wp, lp);
    const POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    const int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
    for (int i = 0; i < count; ++i) {
      TBBUTTON b;
      SendMessage(TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b));
      if (!(b.fsStyle & BTNS_WHOLEDROPDOWN)) continue;
      RECT rect{};
      SendMessage(TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rect));
      if (::PtInRect(&rect, pt)) {
        NMTOOLBARW nm{};
        nm.iItem = b.idCommand;
        nm.rcButton = rect;
        OnDropDown(nm);
        break;
      }
    }
    buttonUp = true;
    return r;
  }
  if (msg == WM_SIZE) {
    const LRESULT r = CToolBarEx::WindowProc(msg, wp, lp);
    RepositionControls();
    return r;
  }
  return CToolBarEx::WindowProc(msg, wp, lp);
}

BOOL CMVToolBarRefresh::GetButtonText(UINT id, mfc::CString& text) {
  if (id == 5058 || id == 16045) {
    text = LoadModuleString(5058);
    return TRUE;
  }
  return CMVToolBarEx::GetButtonText(id, text);
}

void CMVToolBarRefresh::OnCommand(const int& id) {
  if (id != 5058 && id != 16045) return;
  if (!owner) return;
  auto source = owner->GetInitializeData().dataSource;
  if (!source) return;
  EnableWindow(FALSE);
  const bool done = source->Refresh();
  EnableWindow(TRUE);
  if (done) refreshNeeded = false;
}

void CMVToolBarRefresh::UpdateCommandUI(mfc::CCmdUI* ui) {
  if (ui && (ui->m_nID == 5058 || ui->m_nID == 16045)) ui->Enable(refreshNeeded);
}

void CMVToolBarRefresh::InitButtons(const bool& withSystemButtons) {
  if (withSystemButtons) AddButton(16045, 0, L"IDB_A_REFRESH", nullptr);
  CMVToolBarEx::InitButtons(withSystemButtons);
}

BOOL CMVParamsToolBar::GetButtonText(UINT id, mfc::CString& text) {
  if (id == 5059) {
    text = LoadModuleString(5059);
    return TRUE;
  }
  return CMVToolBarRefresh::GetButtonText(id, text);
}

void CMVParamsToolBar::OnCommand(const int& id) {
  if ((id == 5059 || id == 5060) && owner && owner->Stack()) {
    owner->Stack()->ShowView(id == 5059 ? 0 : 1);
    return;
  }
  CMVToolBarRefresh::OnCommand(id);
}

void CMVParamsToolBar::UpdateCommandUI(mfc::CCmdUI* ui) {
  if (ui && (ui->m_nID == 5059 || ui->m_nID == 5060)) {
    ui->Enable(TRUE);
    const int index = ui->m_nID == 5059 ? 0 : 1;
    ui->SetCheck(owner && owner->Stack() && owner->Stack()->IsPanelVisible(index) ? 1 : 0);
    return;
  }
  CMVToolBarRefresh::UpdateCommandUI(ui);
}

void CMVParamsToolBar::InitButtons(const bool& withSystemButtons) {
  if (!withSystemButtons) {
    CMVToolBarRefresh::InitButtons(false);
    return;
  }
  bool extra = false;
  if (owner && owner->GetViewService()) owner->GetViewService()->GetExtraTimeFrames(extra);
  if (extra) {
    AddButton(5059, 0, L"IDB_A_TIME", nullptr);
    AddButton(5060, 0, L"IDB_A_TIME_MOMENT", nullptr);
    AddButton(-1, 1, nullptr, nullptr);
  }
  AddButton(16045, 0, L"IDB_A_REFRESH", nullptr);
  AddButton(-1, 1, nullptr, nullptr);
  AddButton(5044, 0, L"IDB_A_COPY", nullptr);
  AddButton(5045, 0, L"IDB_A_COPY_ALL", nullptr);
  CMVToolBarEx::InitButtons(true);
}

CBitmapCache::CBitmapCache() {
  tabrix::AddGdiplusUse();
  if (auto style = GetProductUIStyle()) {
    int w = 0, h = 0;
    style->GetIconSize(w, h);
    if (w > 0 && h > 0) size_ = SIZE{w, h};
  }
}

CBitmapCache::~CBitmapCache() {
  bitmaps_.clear();
  tabrix::ReleaseGdiplusUse();
}

HBITMAP CBitmapCache::Load(const wchar_t* bitmapName) {
  HBITMAP bitmap = LoadNamedBitmap(bitmapName, true);
  if (!bitmap) return nullptr;
  bitmaps_.emplace_back(bitmap, [](void* b) { ::DeleteObject(static_cast<HBITMAP>(b)); });
  return bitmap;
}
