// Frames, bars, views, documents and archives.
#include "platform/mfc/frame.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/base/message_box.h"
#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/mfc/app.h"
#include "platform/mfc/commdlg.h"

namespace mfc {

// ---- Files and archives ----
BOOL CFile::Open(const wchar_t* path, unsigned flags) {
  Close();
  const std::string p = platform::ToUtf8(path ? path : L"");
  f_ = std::fopen(p.c_str(), (flags & modeWrite) ? ((flags & modeCreate) ? "wb" : "r+b") : "rb");
  path_ = path;
  return f_ != nullptr;
}

void CFile::Close() {
  if (f_) std::fclose(f_);
  f_ = nullptr;
}

UINT CFile::Read(void* buf, UINT n) { return f_ ? static_cast<UINT>(std::fread(buf, 1, n, f_)) : 0; }

void CFile::Write(const void* buf, UINT n) {
  if (!f_ || std::fwrite(buf, 1, n, f_) != n) throw CFileException("cannot write " + platform::ToUtf8(path_.str()));
}

void CFile::Flush() {
  if (!f_ || std::fflush(f_) != 0 || ::fsync(::fileno(f_)) != 0)
    throw CFileException("cannot flush " + platform::ToUtf8(path_.str()));
}

CArchive& CArchive::Put(const void* p, UINT n) {
  if (mode_ != store) throw CArchiveException(CArchiveException::readOnly);
  file_->Write(p, n);
  return *this;
}

CArchive& CArchive::Get(void* p, UINT n) {
  if (mode_ != load) throw CArchiveException(CArchiveException::writeOnly);
  if (file_->Read(p, n) != n) throw CArchiveException(CArchiveException::endOfFile);
  return *this;
}

CArchive& CArchive::operator<<(const CString& s) {
  const std::string u = platform::ToUtf8(s.str());
  *this << static_cast<std::uint32_t>(u.size());
  if (!u.empty()) Put(u.data(), static_cast<UINT>(u.size()));
  return *this;
}

CArchive& CArchive::operator>>(CString& s) {
  std::uint32_t n = 0;
  *this >> n;
  std::string u;
  // Read in pieces: a damaged length must end at the end of the file, not in one huge block.
  char buf[65536];
  while (n > 0) {
    const UINT chunk = std::min<std::uint32_t>(n, sizeof buf);
    Get(buf, chunk);
    u.append(buf, chunk);
    n -= chunk;
  }
  if (!platform::IsValidUtf8(u)) throw CArchiveException(CArchiveException::badIndex);
  s = CString(platform::FromUtf8(u));
  return *this;
}

// ---- Objects in archives ----
namespace {
constexpr std::uint16_t kNullTag = 0;
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
constexpr std::uint16_t kBigObjectTag = 0x7FFF;
constexpr std::uint32_t kMaxIndex = 0x3FFFFFFF;
}  // namespace

void CArchive::WriteObject(const CObject* obj) {
  if (!obj) {
    *this << kNullTag;
    return;
  }
  auto index_of = [this](const void* p) -> std::uint32_t {
    for (std::size_t i = 0; i < stored_.size(); ++i)
      if (stored_[i] == p) return static_cast<std::uint32_t>(i + 1);
    return 0;
  };
  if (const std::uint32_t i = index_of(obj)) {  // written before: a reference
    if (i < kBigObjectTag) {
      *this << static_cast<std::uint16_t>(i);
    } else {
      *this << kBigObjectTag << i;
    }
    return;
  }
  CRuntimeClass* cls = obj->GetRuntimeClass();
  if (const std::uint32_t ci = index_of(cls); ci && ci < kBigObjectTag) {
    *this << static_cast<std::uint16_t>(kClassTag | ci);
  } else {
    const std::string name = cls->m_lpszClassName;
    *this << kNewClassTag << static_cast<std::uint16_t>(cls->m_wSchema) << static_cast<std::uint16_t>(name.size());
    Put(name.data(), static_cast<UINT>(name.size()));
    if (!ci) stored_.push_back(cls);
  }
  stored_.push_back(obj);
  const_cast<CObject*>(obj)->Serialize(*this);
}

CObject* CArchive::ReadObject(const CRuntimeClass* expected) {
  std::uint16_t tag = 0;
  *this >> tag;
  if (tag == kNullTag) return nullptr;
  CRuntimeClass* cls = nullptr;
  if (tag == kNewClassTag) {
    std::uint16_t schema = 0, length = 0;
    *this >> schema >> length;
    std::string name(length, '\0');
    if (length) Get(name.data(), length);
    cls = CRuntimeClass::FromName(name.c_str());
    if (!cls) throw CArchiveException(CArchiveException::badClass);
    if (cls->m_wSchema != schema) throw CArchiveException(CArchiveException::badSchema);
    loaded_.emplace_back(true, cls);
  } else if (tag & kClassTag) {
    const std::size_t i = tag & ~kClassTag;
    if (i == 0 || i > loaded_.size() || !loaded_[i - 1].first) throw CArchiveException(CArchiveException::badIndex);
    cls = static_cast<CRuntimeClass*>(const_cast<void*>(loaded_[i - 1].second));
  } else {
    std::uint32_t i = tag;
    if (tag == kBigObjectTag) *this >> i;
    if (i == 0 || i > kMaxIndex || i > loaded_.size() || loaded_[i - 1].first)
      throw CArchiveException(CArchiveException::badIndex);
    auto* obj = static_cast<CObject*>(const_cast<void*>(loaded_[i - 1].second));
    if (!obj) throw CArchiveException(CArchiveException::badIndex);
    if (expected && !obj->IsKindOf(expected)) throw CArchiveException(CArchiveException::badClass);
    return obj;
  }
  if (expected && !cls->IsDerivedFrom(expected)) throw CArchiveException(CArchiveException::badClass);
  CObject* obj = cls->CreateObject();
  if (!obj) throw CArchiveException(CArchiveException::badClass);
  loaded_.emplace_back(false, obj);
  const std::size_t at = loaded_.size() - 1;
  try {
    obj->Serialize(*this);
  } catch (...) {
    // obj goes, and with it whatever was read inside it (the entries after its own).
    DiscardObjectsSince(at);
    throw;
  }
  return obj;
}

void CArchive::DiscardObjectsSince(std::size_t mark) {
  // Each entry is one object made once (a reference adds none), so each is freed once. The
  // oldest first: a destructor still finds alive what its object holds (and does not free).
  for (std::size_t i = mark; i < loaded_.size(); ++i) {
    auto& [is_class, p] = loaded_[i];
    if (is_class || !p) continue;
    delete static_cast<const CObject*>(p);
    p = nullptr;
  }
}

IMPLEMENT_SERIAL(CObList, CObject, 1)

void CObList::DeleteAll() {
  std::vector<CObject*> unique;
  for (CObject* o : items_)
    if (o && std::find(unique.begin(), unique.end(), o) == unique.end()) unique.push_back(o);
  items_.clear();
  for (CObject* o : unique) delete o;
}

void CObList::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << static_cast<std::uint32_t>(items_.size());
    for (CObject* o : items_) ar.WriteObject(o);
    return;
  }
  std::uint32_t n = 0;
  ar >> n;
  const std::size_t before = items_.size();
  const std::size_t mark = ar.LoadMark();
  try {
    for (std::uint32_t i = 0; i < n; ++i) items_.push_back(ar.ReadObject(RUNTIME_CLASS(CObject)));
  } catch (...) {
    items_.resize(before);
    ar.DiscardObjectsSince(mark);
    throw;
  }
}

// ---- Control bars ----
IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

CFrameWnd* CControlBar::UpdateTarget() const {
  CWnd* owner = GetOwner();
  CWnd* perm = owner ? CWnd::FromHandlePermanent(owner->m_hWnd) : nullptr;
  if (perm && perm->IsFrameWnd()) return static_cast<CFrameWnd*>(perm);
  return GetParentFrame();
}

void CControlBar::OnIdleUpdateCmdUI(BOOL bDisableIfNoHndler) {
  if (!IsWindowVisible()) return;
  CFrameWnd* target = UpdateTarget();
  if (!target || !target->IsWindowEnabled()) return;
  OnUpdateCmdUI(target, bDisableIfNoHndler);
}

namespace {
class CToolCmdUI : public CCmdUI {
 public:
  void Enable(BOOL on) override {
    m_bEnableChanged = TRUE;
    m_pOther->SendMessage(TB_ENABLEBUTTON, m_nID, MAKELONG(on ? TRUE : FALSE, 0));
  }
  void SetCheck(int check) override {
    m_pOther->SendMessage(TB_CHECKBUTTON, m_nID, MAKELONG(check == 1, 0));
    m_pOther->SendMessage(TB_INDETERMINATE, m_nID, MAKELONG(check == 2, 0));
  }
  void SetText(const wchar_t*) override {}
};

class CStatusCmdUI : public CCmdUI {
 public:
  CStatusBar* bar = nullptr;
  CString own_text;
  void Enable(BOOL on) override {
    m_bEnableChanged = TRUE;
    // A disabled indicator shows no text.
    bar->SetPaneText(static_cast<int>(m_nIndex), on ? own_text.GetString() : L"");
  }
  void SetCheck(int) override {}
  void SetText(const wchar_t* text) override { bar->SetPaneText(static_cast<int>(m_nIndex), text); }
};
}  // namespace

BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrl_style, DWORD style, UINT id) {
  if (!CWnd::CreateEx(0, TOOLBARCLASSNAMEW, nullptr, style | ctrl_style | WS_CHILD, CRect(0, 0, 100, 28), parent, id))
    return FALSE;
  SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
  SetOwner(parent);
  return TRUE;
}

BOOL CToolBar::SetButtons(const UINT* ids, int count) {
  while (GetCount() > 0) SendMessage(TB_DELETEBUTTON, 0);
  std::vector<TBBUTTON> buttons(static_cast<std::size_t>(count));
  int image = 0;
  for (int i = 0; i < count; ++i) {
    TBBUTTON& b = buttons[static_cast<std::size_t>(i)];
    b.idCommand = static_cast<int>(ids[i]);
    if (ids[i] == ID_SEPARATOR) {
      b.fsStyle = BTNS_SEP;
      b.iBitmap = 0;
    } else {
      b.fsState = TBSTATE_ENABLED;
      b.iBitmap = image++;
    }
  }
  const BOOL ok = static_cast<BOOL>(SendMessage(TB_ADDBUTTONSW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buttons.data())));
  SendMessage(TB_AUTOSIZE);
  return ok;
}

BOOL CToolBar::SetButtonText(int index, const wchar_t* text) {
  TBBUTTONINFOW info;
  info.dwMask = TBIF_TEXT | TBIF_STYLE | TBIF_BYINDEX;
  TBBUTTON b;
  if (!SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b))) return FALSE;
  info.fsStyle = static_cast<BYTE>(b.fsStyle | BTNS_AUTOSIZE | BTNS_SHOWTEXT);
  std::wstring t = text ? text : L"";
  info.pszText = t.data();
  const BOOL ok = static_cast<BOOL>(SendMessage(TB_SETBUTTONINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info)));
  SendMessage(TB_AUTOSIZE);
  return ok;
}

UINT CToolBar::GetItemID(int index) const {
  TBBUTTON b;
  if (!SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b))) return 0;
  return (b.fsStyle & BTNS_SEP) ? ID_SEPARATOR : static_cast<UINT>(b.idCommand);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL bDisableIfNoHndler) {
  CToolCmdUI state;
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(GetCount());
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    const UINT id = GetItemID(static_cast<int>(state.m_nIndex));
    if (id == ID_SEPARATOR) continue;
    state.m_nID = id;
    state.DoUpdate(target, bDisableIfNoHndler);
  }
  UpdateDialogControls(target, bDisableIfNoHndler);
}

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
  if (!CWnd::CreateEx(0, STATUSCLASSNAMEW, nullptr, style | WS_CHILD, CRect(0, 0, 100, 22), parent, id)) return FALSE;
  SetOwner(parent);
  return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  ids_.assign(ids, ids + count);
  texts_.clear();
  widths_.clear();
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
  for (UINT id : ids_) {
    CString t;
    if (id != ID_SEPARATOR) {
      t.LoadString(id);
      const int nl = t.Find(L'\n');
      if (nl >= 0) t = t.Left(nl);
    }
    SIZE ext{0, 0};
    if (!t.IsEmpty()) ::GetTextExtentPoint32W(dc, t, t.GetLength(), &ext);
    texts_.push_back(t);
    widths_.push_back(id == ID_SEPARATOR ? 0 : ext.cx + 12);
  }
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  Layout();
  for (std::size_t i = 0; i < texts_.size(); ++i) SetPaneText(static_cast<int>(i), texts_[i]);
  return TRUE;
}

void CStatusBar::Layout() {
  if (ids_.empty()) return;
  CRect r;
  GetClientRect(r);
  std::vector<int> edges(ids_.size());
  int x = r.Width();
  for (std::size_t i = ids_.size(); i-- > 1;) {
    edges[i] = x;
    x -= widths_[i];
  }
  edges[0] = std::max(x, 0);
  edges.back() = -1;
  SendMessage(SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT, int width) {
  if (index < 0 || index >= static_cast<int>(ids_.size())) return;
  ids_[static_cast<std::size_t>(index)] = id;
  widths_[static_cast<std::size_t>(index)] = width;
  Layout();
}

BOOL CStatusBar::SetPaneText(int index, const wchar_t* text) {
  return static_cast<BOOL>(SendMessage(SB_SETTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}

CString CStatusBar::GetPaneText(int index) const {
  const auto n = LOWORD(SendMessage(SB_GETTEXTLENGTHW, static_cast<WPARAM>(index)));
  std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
  SendMessage(SB_GETTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
  s.resize(n);
  return CString(std::move(s));
}

int CStatusBar::CommandToIndex(UINT id) const {
  for (std::size_t i = 0; i < ids_.size(); ++i)
    if (ids_[i] == id) return static_cast<int>(i);
  return -1;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL bDisableIfNoHndler) {
  CStatusCmdUI state;
  state.bar = this;
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(ids_.size());
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = ids_[state.m_nIndex];
    if (state.m_nID == ID_SEPARATOR) continue;
    state.own_text = texts_[state.m_nIndex];
    // Indicators nobody handles keep their text: they are not commands.
    state.DoUpdate(target, FALSE);
  }
  (void)bDisableIfNoHndler;
}

// ---- Frames ----
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

CFrameWnd::~CFrameWnd() {
  if (m_pTemplateOwner && m_pTemplateOwner->frame_ == this) m_pTemplateOwner->frame_ = nullptr;
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
  if (m_hMenuDefault) ::DestroyMenu(m_hMenuDefault);
}

BOOL CFrameWnd::Create(const wchar_t* cls, const wchar_t* title, DWORD style, const RECT& rect, CWnd* parent,
                       const wchar_t* menu, DWORD exstyle, CCreateContext* context) {
  if (menu && !m_hMenuDefault) m_hMenuDefault = ::LoadMenuW(AfxGetResourceHandle(), menu);
  return CWnd::CreateEx(exstyle, cls, title, style, rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, nullptr, context);
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD style, CWnd* parent, CCreateContext* context) {
  CString title;
  title.LoadString(nIDResource);
  const int nl = title.Find(L'\n');
  if (nl >= 0) title = title.Left(nl);
  m_hMenuDefault = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource));
  return Create(nullptr, title, style, CRect(0, 0, 640, 480), parent, nullptr, 0, context);
}

int CFrameWnd::OnCreate(CREATESTRUCTW* cs) {
  auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
  if (!OnCreateClient(cs, context)) return -1;
  return 0;
}

BOOL CFrameWnd::OnCreateClient(CREATESTRUCTW*, CCreateContext* context) {
  if (context && context->m_pNewViewClass) return CreateView(context) != nullptr;
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  CObject* o = context->m_pNewViewClass->CreateObject();
  auto* view = dynamic_cast<CWnd*>(o);
  if (!view) {
    delete o;
    return nullptr;
  }
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, id, context)) {
    if (!view->m_hWnd) delete view;
    return nullptr;
  }
  if (auto* v = dynamic_cast<CView*>(view); v && !active_view_) active_view_ = v;
  return view;
}

void CFrameWnd::RecalcLayout(BOOL) {
  CRect r;
  GetClientRect(r);
  HWND tb = ::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_TOOLBAR));
  HWND sb = ::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_STATUS_BAR));
  HWND pane = ::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_PANE_FIRST));
  int top = 0, bottom = r.Height();
  if (tb && (::GetWindowLongPtrW(tb, GWL_STYLE) & WS_VISIBLE)) {
    RECT w;
    ::GetWindowRect(tb, &w);
    const int h = w.bottom - w.top;
    ::MoveWindow(tb, 0, 0, r.Width(), h, TRUE);
    top = h;
  }
  if (sb && (::GetWindowLongPtrW(sb, GWL_STYLE) & WS_VISIBLE)) {
    RECT w;
    ::GetWindowRect(sb, &w);
    const int h = w.bottom - w.top;
    ::MoveWindow(sb, 0, r.Height() - h, r.Width(), h, TRUE);
    bottom -= h;
    if (auto* bar = dynamic_cast<CStatusBar*>(CWnd::FromHandlePermanent(sb))) bar->Layout();
  }
  if (pane) ::MoveWindow(pane, 0, top, r.Width(), std::max(bottom - top, 0), TRUE);
}

void CFrameWnd::OnSize(UINT, int, int) { RecalcLayout(); }

CDocument* CFrameWnd::GetActiveDocument() const { return active_view_ ? active_view_->GetDocument() : nullptr; }

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (active_view_ && active_view_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::OnInitMenuPopup(HMENU popup, UINT, BOOL sys) {
  if (sys) return;
  CCmdUI state;
  state.m_pMenu = popup;
  state.m_nIndexMax = static_cast<UINT>(::GetMenuItemCount(popup));
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = ::GetMenuItemID(popup, static_cast<int>(state.m_nIndex));
    if (state.m_nID == 0) continue;
    if (state.m_nID == static_cast<UINT>(-1)) continue;  // a popup of its own: updated when it opens
    state.m_pSubMenu = nullptr;
    state.DoUpdate(this, state.m_nID < 0xF000);
    // The handler may have removed items (its own or separators): carry on with the item
    // that now follows this one.
    const auto count = static_cast<UINT>(::GetMenuItemCount(popup));
    if (count < state.m_nIndexMax) {
      state.m_nIndex -= (state.m_nIndexMax - count);
      while (state.m_nIndex < count && ::GetMenuItemID(popup, static_cast<int>(state.m_nIndex)) == state.m_nID)
        ++state.m_nIndex;
    }
    state.m_nIndexMax = count;
  }
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL bMakeVisible) {
  if (doc) {
    const std::vector<CView*> views = doc->Views();
    if (!active_view_ && !views.empty()) active_view_ = views.front();
    for (CView* v : views) v->OnInitialUpdate();
  }
  RecalcLayout();
  if (bMakeVisible) {
    ShowWindow(SW_SHOW);
    UpdateWindow();
  }
}

// ---- Views ----
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CFormView, CView)
BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::Create(const wchar_t* cls, const wchar_t* name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                   CCreateContext* context) {
  if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
  return CWnd::Create(cls, name, style, rect, parent, id, context);
}

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(); }

void CView::OnPaint() {
  CPaintDC dc(this);
  OnDraw(&dc);
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFormView::Create(const wchar_t*, const wchar_t*, DWORD, const RECT& rect, CWnd* parent, UINT id,
                       CCreateContext* context) {
  if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
  if (!AfxCreateChildDialog(this, m_nIDTemplate, parent, &rect, nullptr)) {
    if (m_pDocument) m_pDocument->RemoveView(this);
    return FALSE;
  }
  SetDlgCtrlID(static_cast<int>(id));
  ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CFormView::PreTranslateMessage(MSG* msg) {
  if (!m_hWnd || !msg || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
  if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
  return ::IsDialogMessageW(m_hWnd, msg);
}

// ---- Documents ----
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
  ON_COMMAND(ID_FILE_SAVE, &CDocument::OnFileSave)
  ON_COMMAND(ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::~CDocument() {
  for (CView* v : views_) v->m_pDocument = nullptr;
}

void CDocument::AddView(CView* v) {
  if (std::find(views_.begin(), views_.end(), v) == views_.end()) views_.push_back(v);
  v->m_pDocument = this;
}

void CDocument::RemoveView(CView* v) {
  views_.erase(std::remove(views_.begin(), views_.end(), v), views_.end());
  v->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hint_object) {
  for (CView* v : std::vector<CView*>(views_))
    if (v != sender) v->OnUpdate(sender, hint, hint_object);
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::SetPathName(const wchar_t* path, BOOL bAddToMRU) {
  m_strPathName = path;
  const std::filesystem::path p = platform::PathFromWide(path ? path : L"");
  m_strTitle = CString(platform::WidePath(p.filename()));
  if (bAddToMRU)
    if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(path);
}

namespace {
void TellFailure(const wchar_t* what, const wchar_t* path, const std::string& why) {
  CString text;
  text.Format(L"%ls \"%ls\".", what, path);
  platform::WriteProductLog(platform::kLogProblem, platform::ToUtf8(text.str()) + " " + why);
  ::MessageBoxW(nullptr, text, L"", MB_OK | MB_ICONERROR);
}
}  // namespace

BOOL CDocument::OnOpenDocument(const wchar_t* path) {
  CFile file;
  if (!file.Open(path, CFile::modeRead)) {
    TellFailure(L"Cannot open the document", path, std::strerror(errno));
    return FALSE;
  }
  DeleteContents();
  try {
    CArchive ar(&file, CArchive::load);
    Serialize(ar);
  } catch (const std::exception& e) {
    DeleteContents();
    TellFailure(L"The document is damaged or in an unknown format", path, e.what());
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(const wchar_t* path) {
  const std::filesystem::path target = platform::PathFromWide(path ? path : L"");
  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::string tmp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) {
    TellFailure(L"Cannot save the document", path, std::strerror(errno));
    return FALSE;
  }
  // The new file gets the old one's permissions, or the usual ones for a new file.
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    ::fchmod(fd, st.st_mode & 07777);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  CFile file;
  file.Attach(::fdopen(fd, "wb"), platform::FromUtf8(tmp).c_str());
  try {
    CArchive ar(&file, CArchive::store);
    Serialize(ar);
    file.Flush();
    file.Close();
    if (std::rename(tmp.c_str(), target.c_str()) != 0)
      throw CFileException(std::string("cannot replace the document: ") + std::strerror(errno));
  } catch (const std::exception& e) {
    file.Close();
    ::unlink(tmp.c_str());
    TellFailure(L"Cannot save the document", path, e.what());
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::DoFileSave() {
  if (m_strPathName.IsEmpty()) return DoSave(nullptr);
  return OnSaveDocument(m_strPathName);
}

BOOL CDocument::DoSave(const wchar_t* path, BOOL replace) {
  CString target = path ? CString(path) : CString();
  if (target.IsEmpty()) {
    CFileDialog dlg(FALSE, nullptr, m_strTitle, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                    m_strFilter.IsEmpty() ? nullptr : m_strFilter.GetString());
    if (dlg.DoModal() != IDOK) return FALSE;
    target = dlg.GetPathName();
  }
  if (!OnSaveDocument(target)) return FALSE;
  if (replace) SetPathName(target);
  return TRUE;
}

// ---- Templates ----
CSingleDocTemplate::~CSingleDocTemplate() {
  if (frame_) {
    frame_->m_pTemplateOwner = nullptr;
    CFrameWnd* f = frame_;
    frame_ = nullptr;
    if (f->m_hWnd) f->DestroyWindow();  // deletes itself
    else delete f;
  }
  delete doc_;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const wchar_t* path, BOOL bMakeVisible) {
  if (!doc_) {
    CObject* o = doc_class_->CreateObject();
    doc_ = dynamic_cast<CDocument*>(o);
    if (!doc_) {
      delete o;
      return nullptr;
    }
    doc_->m_pDocTemplate = this;
  }
  if (!frame_) {
    CCreateContext ctx;
    ctx.m_pNewViewClass = view_class_;
    ctx.m_pCurrentDoc = doc_;
    ctx.m_pNewDocTemplate = this;
    CObject* o = frame_class_->CreateObject();
    auto* frame = dynamic_cast<CFrameWnd*>(o);
    if (!frame) {
      delete o;
      return nullptr;
    }
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW, nullptr, &ctx)) {
      if (!frame->m_hWnd) delete frame;
      return nullptr;
    }
    frame_ = frame;
    frame_->m_pTemplateOwner = this;
    if (CWinApp* app = AfxGetApp(); app && !app->m_pMainWnd) app->m_pMainWnd = frame_;
  }
  if (!path || !*path) {
    if (!doc_->OnNewDocument()) return nullptr;
  } else {
    if (!doc_->OnOpenDocument(path)) return nullptr;
    doc_->SetPathName(path);
  }
  frame_->InitialUpdateFrame(doc_, bMakeVisible);
  return doc_;
}

}  // namespace mfc
