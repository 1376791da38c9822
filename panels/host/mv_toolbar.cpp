/*
 * Builds and runs the toolbars of the panels: tips, pictures, system buttons at the right edge and
 * the commands of the refresh and parameters bars. CToolBarEx owns the tip window and answers its
 * text requests through the virtual GetButtonText. CMVToolBarEx adds the image list, the system
 * buttons and the progress control, and lays them out again on each WM_SIZE. CreateEx calls the
 * virtual InitButtons once the window exists, and the derived bars add their own buttons there.
 * Handlers that may run a command copy the window handle first and check it afterwards, since the
 * command can delete the bar.
 */
#include "panels/host/mv_toolbar.h"

#include <algorithm>

#include "common/services/product_settings.h"

#include "panels/host/parameters_plot.h"
#include "panels/host/tabrix_app.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"

// Cuts at the first line feed, and later ones stay in the body: "Copy\nCopies the table" gives the
// title "Copy" and the body "Copies the table". Text without a line feed is all body.
TooltipParts SplitTooltipText(const std::wstring& text) {
  const std::size_t lf = text.find(L'\n');
  if (lf == std::wstring::npos) return {L"", text};
  return {text.substr(0, lf), text.substr(lf + 1)};
}

int GetComCtl32Version() {
  // A module already loaded is preferred, so the version is that of the library in use. Failure at
  // any step gives 0, which counts as older than 6.
  HMODULE module = ::GetModuleHandleW(L"ComCtl32.dll");
  if (!module) module = ::LoadLibraryW(L"ComCtl32.dll");
  if (!module) return 0;
  auto get = reinterpret_cast<DLLGETVERSIONPROC>(::GetProcAddress(module, "DllGetVersion"));
  if (!get) return 0;
  DLLVERSIONINFO info;
  if (get(&info) != S_OK) return 0;
  // The major version sits in the high word: 6.0 gives 0x60000 and 5.82 gives 0x50052, so versions
  // compare as plain integers.
  return static_cast<int>((info.dwMajorVersion << 16) | (info.dwMinorVersion & 0xFFFF));
}

bool CommonControlsSixOrLater() {
  // 0x5FFFF is the highest value a major version of 5 can give. The answer is worked out once and
  // kept for the life of the module.
  static const bool six = GetComCtl32Version() > 0x5FFFF;
  return six;
}

// Before version 6 the title moves into the body: "Copy" and "Copies the table" become
// "Copy\n\nCopies the table" with an empty title. A tip without a title comes back unchanged.
TooltipParts TipForVersion(const TooltipParts& parts, bool sixOrLater) {
  if (sixOrLater || parts.title.empty()) return parts;
  return {L"", parts.title + L"\n\n" + parts.body};
}

namespace {
// Whether the toolbar still owns the window it was handling a message for. A click's command may
// close the panel: the frame then deletes its toolbar inside the message, and the handler must
// touch nothing of it after that (the window layer asks the same after each handler).
bool ToolbarStillAttached(const mfc::CWnd* bar, HWND window) {
  // Compares pointers without reading through bar, so it may be called with a deleted toolbar. The
  // caller has to copy the handle before the message runs, as m_hWnd cannot be read afterwards.
  return window && mfc::CWnd::FromHandlePermanent(window) == bar;
}

// The shown tip text, shared by every toolbar of the module.
std::wstring& SharedTipText() {
  // Static because the tip control reads the text through a pointer after the handler has
  // returned. The text holds until the next request from any toolbar replaces it.
  static std::wstring text;
  return text;
}
}  // namespace

bool CToolBarEx::AnswerTipRequest(NMTTDISPINFOW& info) {
  // For the bar's own buttons idFrom is the command id. For a system button, registered as a
  // window, it is the button's handle, and the control id is taken from that.
  UINT id = static_cast<UINT>(info.hdr.idFrom);
  if (info.uFlags & TTF_IDISHWND)
    id = static_cast<UINT>(::GetDlgCtrlID(reinterpret_cast<HWND>(info.hdr.idFrom)));
  if (id == 0) return false;
  mfc::CString text;
  if (!GetButtonText(id, text)) return false;
  const TooltipParts parts = TipForVersion(SplitTooltipText(std::wstring(text.GetString())), CommonControlsSixOrLater());
  last_title_ = parts.title;
  // Sent for an empty title too, so that the heading of the previous tip does not stay on this
  // one.
  if (tip_) ::SendMessageW(tip_, TTM_SETTITLEW, 0, reinterpret_cast<LPARAM>(parts.title.c_str()));
  SharedTipText() = parts.body;
  info.lpszText = SharedTipText().data();
  if (tip_)
    ::SetWindowPos(tip_, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  return true;
}

void CToolBarEx::MakeTipWindow() {
  // Both CreateEx and WM_CREATE come here, and whichever is second finds the tip made and leaves
  // it alone.
  if (tip_ || !m_hWnd) return;
  tip_ = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON, 0, 0, 0, 0, m_hWnd,
                           nullptr, nullptr, nullptr);
  // Setting a maximum width is what makes a tip control break lines at line feeds. This width is
  // so large that wrapping does not add breaks of its own.
  if (tip_) {
    ::SendMessageW(tip_, TTM_SETTIPTEXTCOLOR, RGB(50, 50, 100), 0);
    ::SendMessageW(tip_, TTM_SETTIPBKCOLOR, RGB(250, 250, 250), 0);
    ::SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 0xFFFFFF);
  }
}

BOOL CToolBarEx::CreateEx(mfc::CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id) {
  if (!mfc::CToolBar::CreateEx(parent, ctrlStyle, style, id)) return FALSE;
  // The control's window is taken over once it exists, so its creation message never came
  // here: the tip window is made now, and the control tells it of every button.
  MakeTipWindow();
  if (tip_) SendMessage(TB_SETTOOLTIPS, reinterpret_cast<WPARAM>(tip_));
  return TRUE;
}

LRESULT CToolBarEx::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) {
    const LRESULT r = mfc::CToolBar::WindowProc(msg, wp, lp);
    // -1 means the window refused to be created, so no tip is made for it.
    if (r == -1) return r;
    MakeTipWindow();
    return r;
  }
  if (msg == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(lp);
    if (hdr && hdr->code == TTN_NEEDTEXTW)
      return AnswerTipRequest(*reinterpret_cast<NMTTDISPINFOW*>(lp)) ? 0 : 0;
  }
  if (msg == WM_DESTROY && tip_) {
    // The control lets go of the tip first, so that it does not destroy it a second time.
    mfc::CToolBar::WindowProc(TB_SETTOOLTIPS, 0, 0);
    ::DestroyWindow(tip_);
    tip_ = nullptr;
  }
  // Copied now because the base call may run a command that deletes this object.
  const HWND window = m_hWnd;
  const LRESULT r = mfc::CToolBar::WindowProc(msg, wp, lp);
  // The attachment test comes first and guards the rest. Capture is released only if this window
  // still holds it, so a capture taken by another window during the command is kept.
  if (msg == WM_LBUTTONUP && ToolbarStillAttached(this, window) && ::GetCapture() == window)
    ::ReleaseCapture();
  return r;
}

void CToolBarEx::OnIdleUpdateCmdUI(BOOL disableIfNoHandler) {
  if (!m_hWnd || !IsWindowVisible()) return;
  if (mfc::CFrameWnd* target = UpdateTarget()) OnUpdateCmdUI(target, disableIfNoHandler);
}

// Walks from the target up through its parents, and GetParent also steps from a popup to its
// owner. If one of them is disabled, as under a modal dialog, the buttons are greyed here without
// asking the command handlers.
void CToolBarEx::OnUpdateCmdUI(mfc::CFrameWnd* target, BOOL disableIfNoHandler) {
  bool ownerDisabled = false;
  for (HWND h = target ? target->m_hWnd : nullptr; h && !ownerDisabled; h = ::GetParent(h))
    ownerDisabled = !::IsWindowEnabled(h);
  if (!ownerDisabled) {
    mfc::CToolBar::OnUpdateCmdUI(target, disableIfNoHandler);
    return;
  }
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    TBBUTTON b{};
    if (!SendMessage(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b)) || (b.fsStyle & BTNS_SEP))
      continue;
    // Checked and hidden survive: enabled, pressed and checked together (0x07) become checked
    // alone (0x01). The state is sent only when it differs, which spares the bar a repaint at each
    // idle pass.
    const auto state = static_cast<BYTE>(b.fsState & ~(TBSTATE_ENABLED | TBSTATE_PRESSED));
    if (state != b.fsState) SendMessage(TB_SETSTATE, static_cast<WPARAM>(b.idCommand), MAKELONG(state, 0));
  }
  UpdateDialogControls(target, disableIfNoHandler);
}

// Each bit of the mask asks for one system control, and AddSystemButtons reads it when the window
// is ready.
CMVToolBarEx::CMVToolBarEx(int systemButtonMask) : mask_(systemButtonMask) { tabrix::AddGdiplusUse(); }

CMVToolBarEx::~CMVToolBarEx() {
  // A toolbar control does not destroy the image list it was given, so the list is freed here.
  if (images_) ImageList_Destroy(images_);
  // Finds something only if the window did not go through WM_NCDESTROY, which deletes these
  // bitmaps and empties the map.
  for (auto& [id, bitmap] : system_pictures_) ::DeleteObject(bitmap);
  tabrix::ReleaseGdiplusUse();
}

BOOL CMVToolBarEx::CreateEx(mfc::CWnd* parent, DWORD ctrlStyle, DWORD style, const RECT&, UINT id) {
  const BOOL ok = CToolBarEx::CreateEx(parent, ctrlStyle, style, id);
  if (!ok) return ok;
  if (!pictures_) pictures_ = std::make_unique<CBitmapCache>();
  // The button pictures' size has to be set before InitButtons adds any button, as the control
  // works out button sizes from it.
  const SIZE size = pictures_->ImageSize();
  SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy));
  InitButtons(true);
  return ok;
}

BOOL CMVToolBarEx::GetButtonText(UINT id, mfc::CString& text) {
  UIResourceScope scope;
  UINT string_id = id;
  // One button with two texts: 5074 while the owner shows its panels, 5073 while it does not or
  // when there is no owner. The tip asks each time it is shown, so the text follows the state.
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
  // The height also serves as the width of each square system button. With a largest size of 200
  // by 22, three system buttons and no progress control, cy is 24 and cx is 200 + 72 + 100 = 372.
  size.cy = max.cy + 2;
  size.cx = max.cx + size.cy * SystemButtonCount() + (progress_ ? 300 : 100);
  return size;
}

// Finds the x where the progress control may begin: the largest right edge among the shown buttons
// and the overflow button. Hidden buttons are passed over.
int CMVToolBarEx::ShownButtonsRight() {
  // Buttons behind the overflow button take no room on the bar.
  int left = 0;
  const int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
  bool overflowed = false;
  for (int i = 0; i < count; ++i) {
    TBBUTTON b;
    SendMessage(TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b));
    if (b.fsState & TBSTATE_HIDDEN) continue;
    if (SendMessage(TB_ISOVERFLOWED, static_cast<WPARAM>(b.idCommand))) {
      overflowed = true;
      continue;
    }
    RECT r{};
    SendMessage(TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
    left = std::max<int>(left, r.right);
  }
  RECT chevron{};
  if (SendMessage(TB_GETOVERFLOWRECT, 0, reinterpret_cast<LPARAM>(&chevron))) left = std::max<int>(left, chevron.right);
  // With nothing behind the overflow, the bar's full content width counts as well: a last button
  // ending at 180 and a width of 186 give 186.
  if (CommonControlsSixOrLater() && !overflowed) {
    SIZE max{0, 0};
    SendMessage(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&max));
    left = std::max<int>(left, max.cx);
  }
  return left;
}

int CMVToolBarEx::ProgressMinWidth() const { return progress_ ? services::ScaleForDpi(kProgressMinWidth) : 0; }

void CMVToolBarEx::RepositionControls() {
  if (!m_hWnd) return;
  RECT client;
  GetClientRect(&client);
  const int h = client.bottom - client.top;
  int right = client.right;
  // The buttons keep clear of the system buttons and leave the progress control room for its
  // text; what does not fit goes behind the overflow.
  SendMessage(TB_SETENDMARGIN, static_cast<WPARAM>(h * SystemButtonCount() + ProgressMinWidth()));
  // The order here is the order on screen from the right edge, and a missing button leaves no gap.
  // In a client area 400 wide and 24 high with 5091 and 5132, the first takes 376 to 400 and the
  // second 352 to 376.
  for (int id : {5091, 5090, 5503, 5132, 5502, 31220}) {
    auto it = buttons_.find(id);
    if (it == buttons_.end()) continue;
    ::MoveWindow(it->second, right - h, 0, h, h, TRUE);
    right -= h;
  }
  if (progress_) {
    // The control starts past the buttons the bar shows and its overflow button.
    const int left = ShownButtonsRight();
    // Leaves two pixels free on both sides. With a width of 400, a height of 24, two system
    // buttons and left at 150, the right limit is 352 and the control runs from 152 to 350. A bar
    // too narrow gives width 0, not a negative one.
    const int progress_right = client.right - h * SystemButtonCount();
    ::MoveWindow(progress_, left + 2, 2, std::max(0, progress_right - left - 4), std::max(0, h - 4), TRUE);
  }
}

// Expects a single bit of the mask. 0x1 and any value without a case make the 5091 button.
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
  // A second request for the same button is dropped, so AddSystemButtons can run again without
  // doubling it.
  if (buttons_.count(id)) return;
  // The button shows its picture from the bitmap library; a glyph stands in without one.
  const wchar_t* glyph = id == 5091   ? L"\u00D7"
                         : id == 5090 ? L"\u2013"
                         : id == 5132 ? L"?"
                         : id == 5502 ? L"OK"
                                      : L"\u2022";
  const wchar_t* picture = id == 5091   ? L"IDB_A_CANCEL"
                           : id == 5090 ? L"IDB_A_MINIMIZE"
                           : id == 5132 ? L"IDB_DB_HELP"
                           : id == 5502 ? L"IDB_DB_OK"
                                        : L"IDB_A_PIN";
  HWND b = ::CreateWindowExW(0, L"Button", glyph, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  if (!b) return;
  // Has to be stored before the picture is set, because SetSystemButtonPicture finds the window
  // through this map.
  buttons_[id] = b;
  SetSystemButtonPicture(id, picture, glyph);
  // Its tip names what it does, as the toolbar's buttons' tips do.
  if (tip_) {
    TTTOOLINFOW ti{};
    // The tool is identified by its window, which AnswerTipRequest turns back into the control id.
    // TTF_SUBCLASS lets the tip watch the button's mouse messages itself, and the text callback
    // asks this bar for the text when the tip is due.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = m_hWnd;
    ti.uId = reinterpret_cast<UINT_PTR>(b);
    ti.lpszText = LPSTR_TEXTCALLBACKW;
    ::SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
}

void CMVToolBarEx::SetSystemButtonPicture(int id, const wchar_t* bitmapName, const wchar_t* glyph) {
  HWND b = SystemButton(id);
  if (!b) return;
  const int size = pictures_ ? pictures_->ImageSize().cx : 16;
  // Without a UI style (no product), the library's default look at the bar's size.
  auto style = GetProductUIStyle();
  int look = 0, x = 0, y = 0;
  if (style) style->GetCadLook(look, x, y);
  HBITMAP bitmap = LoadLibraryBitmap(bitmapName, look, size);
  if (!bitmap) {
    // Left unchanged as the bitmap manager leaves it; a button that never had a picture keeps
    // its glyph.
    if (!system_pictures_.count(id)) ::SetWindowTextW(b, glyph);
    return;
  }
  ::SetWindowLongPtrW(b, GWL_STYLE, (::GetWindowLongPtrW(b, GWL_STYLE) & ~static_cast<LONG_PTR>(0xF0)) | BS_BITMAP);
  ::SendMessageW(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  // The old bitmap is deleted after the button has been given the new one, so the button does not
  // refer to a deleted bitmap.
  if (auto it = system_pictures_.find(id); it != system_pictures_.end()) ::DeleteObject(it->second);
  system_pictures_[id] = bitmap;
  ::InvalidateRect(b, nullptr, TRUE);
}

void CMVToolBarEx::AddSystemButtons() {
  // This order affects creation only; the places come from RepositionControls. Bit 0x10 is left
  // out because it stands for the progress control, which is not a button.
  for (int bit : {0x1, 0x2, 0x4, 0x8, 0x20})
    if (mask_ & bit) CreateSystemButton(bit);
  if ((mask_ & 0x10) && !progress_) {
    progressCtrl_ = znq_controls::CreateProgressCtrl(boost::any(m_hWnd));
    if (progressCtrl_) progress_ = host::ProgressWindow(*progressCtrl_);
  }
}

HWND CMVToolBarEx::SystemButton(int id) const {
  auto it = buttons_.find(id);
  return it == buttons_.end() ? nullptr : it->second;
}

void CMVToolBarEx::UpdateMaximizeButton() {
  // A bar without an owner is drawn as if its panels were shown.
  const bool shown = !owner || owner->PanelsShown();
  SetSystemButtonPicture(5090, shown ? L"IDB_A_MINIMIZE" : L"IDB_A_MAXIMIZE", shown ? L"\u2013" : L"+");
}

void CMVToolBarEx::UpdatePinButton(bool pinned) {
  SetSystemButtonPicture(5503, pinned ? L"IDB_A_PIN" : L"IDB_A_UNPIN", pinned ? L"\u2022" : L"\u25E6");
}

// True builds the system controls at creation, while false only brings the 5090 picture up to
// date. Derived bars add their own buttons first and then call this.
void CMVToolBarEx::InitButtons(const bool& withSystemButtons) {
  if (withSystemButtons)
    AddSystemButtons();
  else
    UpdateMaximizeButton();
}

// Returns the picture's index in the image list, or -1 when there is none. The cache key holds
// both names, so the same picture with another overlay gets an image of its own.
int CMVToolBarEx::AddBitmap(const wchar_t* bitmapName, const wchar_t* overlayName) {
  const auto key = std::make_pair(std::wstring(bitmapName ? bitmapName : L""),
                                  std::wstring(overlayName ? overlayName : L""));
  if (auto it = image_cache_.find(key); it != image_cache_.end()) return it->second;
  if (!pictures_) pictures_ = std::make_unique<CBitmapCache>();
  const SIZE size = pictures_->ImageSize();
  // Done before the name is checked, so the control gets its image list even when the first button
  // has no picture.
  if (!images_) {
    images_ = ImageList_Create(size.cx, size.cy, ILC_COLOR24 | ILC_MASK, 4, 0);
    if (m_hWnd) SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_));
  }
  if (!bitmapName || !*bitmapName) return -1;
  // Without a UI style (no product), the library's default look at the bar's size.
  int look = 0, a = 0, b = 0;
  if (auto style = GetProductUIStyle()) style->GetCadLook(look, a, b);
  HBITMAP image = LoadLibraryBitmap(bitmapName, look, size.cx);
  if (!image) return -1;
  // The overlay is half the size of the image: on a 24 by 24 picture it covers 12 by 12 pixels
  // starting at (12, 12). If it cannot be loaded, the plain picture is used.
  if (overlayName && *overlayName) {
    // The overlay's picture at the image's bottom-right corner, white transparent.
    if (HBITMAP overlay = LoadLibraryBitmap(overlayName, look, size.cx / 2)) {
      HDC screen = ::GetDC(nullptr);
      HDC to = ::CreateCompatibleDC(screen), from = ::CreateCompatibleDC(screen);
      // The overlay is drawn straight into the loaded image. Both bitmaps have to leave their
      // device contexts before one goes to the image list and the other is deleted, so the old
      // objects are kept for putting back.
      HGDIOBJ old_to = ::SelectObject(to, image), old_from = ::SelectObject(from, overlay);
      const int w = size.cx / 2, h = size.cy / 2;
      ::TransparentBlt(to, size.cx - w, size.cy - h, w, h, from, 0, 0, w, h, 0xFFFFFF);
      ::SelectObject(to, old_to);
      ::SelectObject(from, old_from);
      ::DeleteDC(to);
      ::DeleteDC(from);
      ::ReleaseDC(nullptr, screen);
      ::DeleteObject(overlay);
    }
  }
  // White becomes the mask colour, so white pixels anywhere in the picture turn transparent.
  const int index = ImageList_AddMasked(images_, image, 0xFFFFFF);
  ::DeleteObject(image);  // the image list keeps its own copy
  if (index < 0) return -1;
  // Only a success is remembered; a picture that failed to load is tried again at the next call.
  image_cache_[key] = index;
  return index;
}

void CMVToolBarEx::ShowTextOf(int id) {
  // A button without a picture shows its whole caption: the tip's title, else its text.
  mfc::CString text;
  if (!GetButtonText(static_cast<UINT>(id), text)) return;
  TooltipParts parts = SplitTooltipText(std::wstring(text.GetString()));
  const std::wstring caption = parts.title.empty() ? parts.body : parts.title;
  if (caption.empty()) return;
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_STYLE | TBIF_TEXT;
  // Reads the present style and gives the button's index, or a negative number when no button has
  // this id.
  const LRESULT at = SendMessage(TB_GETBUTTONINFOW, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&info));
  if (at < 0) return;
  info.dwMask = TBIF_STYLE | TBIF_TEXT;
  // Added to the style just read, so that bits such as a drop-down or check style are kept.
  info.fsStyle = static_cast<BYTE>(info.fsStyle | BTNS_SHOWTEXT);
  info.pszText = const_cast<wchar_t*>(caption.c_str());
  SendMessage(TB_SETBUTTONINFOW, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&info));
}

void CMVToolBarEx::AddButton(int id, int style, const wchar_t* bitmapName, const wchar_t* overlayName) {
  TBBUTTON b;
  b.fsState = TBSTATE_ENABLED;
  b.iString = -1;
  // Style 1 is BTNS_SEP. The id passed in is ignored for a separator, and callers give -1.
  if (style == 1) {
    const int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
    // Separators are numbered from 1 so that each has a command id by which UpdateSeparators can
    // hide it. The map key is the index of the button before it: after three buttons, the first
    // separator gets id 1 under key 2.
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
  // Has to follow TB_ADDBUTTONS, since ShowTextOf looks the button up by its id.
  if (style != 1 && b.iBitmap < 0) ShowTextOf(id);
}

// Appends at the end of the bar, whatever buttons are there. A button gets image index 0 and loads
// no picture, and a separator goes through AddButton so that it is numbered like the others.
void CMVToolBarEx::InsertButton(int id, int style) {
  if (!m_hWnd) return;
  // A control without an image list gets an empty one of 16 by 16, which takes the place of any
  // list the object held.
  if (!SendMessage(TB_GETIMAGELIST)) {
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 0);
    if (images_ && images_ != list) ImageList_Destroy(images_);
    images_ = list;
    SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list));
  }
  if (style == 1) {
    AddButton(id, 1, nullptr, nullptr);
    return;
  }
  TBBUTTON b{};
  b.fsState = TBSTATE_ENABLED;
  b.iString = -1;
  b.idCommand = id;
  b.fsStyle = static_cast<BYTE>(style | BTNS_AUTOSIZE);
  b.iBitmap = 0;
  SendMessage(TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&b));
}

void CMVToolBarEx::AddTextButton(int id, int style) {
  if (!m_hWnd) return;
  TBBUTTON b{};
  b.fsState = TBSTATE_ENABLED;
  b.iString = -1;
  b.idCommand = id;
  b.fsStyle = static_cast<BYTE>(style | BTNS_AUTOSIZE);
  // Tells the control that there is no picture, so no room is kept for one beside the text.
  b.iBitmap = I_IMAGENONE;
  SendMessage(TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&b));
}

void CMVToolBarEx::SetButtonBitmap(int id, const wchar_t* bitmapName) {
  // An id that is not on the bar is ignored before any bitmap is loaded.
  if (!m_hWnd || SendMessage(TB_COMMANDTOINDEX, static_cast<WPARAM>(id)) < 0) return;
  SendMessage(TB_CHANGEBITMAP, static_cast<WPARAM>(id), AddBitmap(bitmapName, nullptr));
}

void CMVToolBarEx::SetButtonText(int id, const wchar_t* text) {
  if (!m_hWnd) return;
  // From here on id is a command id and index its place; the control's messages below take one or
  // the other, so the two must not be mixed up.
  const int index = static_cast<int>(SendMessage(TB_COMMANDTOINDEX, static_cast<WPARAM>(id)));
  // Callers of the control bar's own form pass a button index: a number that names no command
  // but a button place gets that form's plain text change.
  if (index < 0 && id >= 0 && id < GetCount()) {
    mfc::CToolBar::SetButtonText(id, text ? text : L"");
    return;
  }
  TBBUTTON b{};
  if (index < 0 || !SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b))) return;
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  // Asks for the style alone, so that writing it back changes nothing else of the button.
  info.dwMask = TBIF_STYLE;
  SendMessage(TB_GETBUTTONINFOW, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&info));
  info.fsStyle = static_cast<BYTE>(info.fsStyle | BTNS_SHOWTEXT);
  SendMessage(TB_SETBUTTONINFOW, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&info));
  mfc::CToolBar::SetButtonText(index, text ? text : L"");
  // The new text can change the button's width, so the progress control has to move to the new end
  // of the buttons.
  RepositionControls();
  Redraw();
}

void CMVToolBarEx::Redraw() {
  // RDW_UPDATENOW paints before the call returns, without waiting for the message loop.
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Call it after buttons were hidden or shown. The first separator is shown, and a later one only
// if a visible button stands between it and the separator before. With A, separator, hidden B,
// separator, C, the second separator is hidden, so two do not stand side by side.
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
  if (msg == WM_NCDESTROY) {
    // The system buttons are gone with the window: their pictures go with them, not with the
    // object, so a toolbar whose window closes leaves no drawing objects behind.
    for (auto& [id, bitmap] : system_pictures_) ::DeleteObject(bitmap);
    // Emptied so that the destructor, which walks the same map, does not delete the bitmaps a
    // second time.
    system_pictures_.clear();
    buttons_.clear();
  }
  if (msg == WM_LBUTTONDOWN) {
    // Stays false while a button is held and is set again on release, or below for the overflow
    // button.
    buttonUp = false;
    // A press on the overflow button drops its menu at once, and the menu takes the button's
    // release: once it is gone no button of the bar is held, so the idle update of the buttons'
    // states (a mode's check in that menu too) goes on.
    RECT chevron{};
    const POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    const bool overflow =
        SendMessage(TB_GETOVERFLOWRECT, 0, reinterpret_cast<LPARAM>(&chevron)) && ::PtInRect(&chevron, at);
    if (!overflow) return CToolBarEx::WindowProc(msg, wp, lp);
    const HWND window = m_hWnd;
    const LRESULT r = CToolBarEx::WindowProc(msg, wp, lp);
    if (ToolbarStillAttached(this, window)) buttonUp = true;
    return r;
  }
  if (msg == WM_LBUTTONUP) {
    const HWND window = m_hWnd;
    const LRESULT r = CToolBarEx::WindowProc(msg, wp, lp);
    // The click's command has run inside the call above, so the buttons are read only if the bar
    // outlived it.
    if (!ToolbarStillAttached(this, window)) return r;
    // The casts through short keep the sign: a release left of the bar arrives as 0xFFFB, for
    // example, and has to be read as -5, not 65531.
    const POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    const int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
    for (int i = 0; i < count; ++i) {
      TBBUTTON b;
      SendMessage(TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b));
      // Buttons that are a drop-down as a whole open their menu on release here, with their own
      // rectangle handed to OnDropDown as the place for it.
      if (!(b.fsStyle & BTNS_WHOLEDROPDOWN)) continue;
      RECT rect{};
      SendMessage(TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rect));
      if (::PtInRect(&rect, pt)) {
        NMTOOLBARW nm{};
        nm.iItem = b.idCommand;
        nm.rcButton = rect;
        OnDropDown(nm);
        // A command chosen from the menu can close the panel too, and then buttonUp must not be
        // written.
        if (!ToolbarStillAttached(this, window)) return r;
        break;
      }
    }
    buttonUp = true;
    return r;
  }
  if (msg == WM_SIZE) {
    const LRESULT r = CToolBarEx::WindowProc(msg, wp, lp);
    // After the base call, so that the control has its new size when the buttons are measured.
    RepositionControls();
    return r;
  }
  // A system button's click is a command of the panel: it goes where the toolbar's own buttons
  // send theirs, the frame that holds the bar.
  if (msg == WM_COMMAND && lp && HIWORD(wp) == BN_CLICKED &&
      SystemButton(LOWORD(wp)) == reinterpret_cast<HWND>(lp)) {
    // Sent, not posted, so the command is finished on return and may have deleted this bar;
    // nothing of it is used afterwards.
    if (HWND frame = ::GetParent(m_hWnd)) return ::SendMessageW(frame, WM_COMMAND, wp, lp);
    return 0;
  }
  return CToolBarEx::WindowProc(msg, wp, lp);
}

BOOL CMVToolBarRefresh::GetButtonText(UINT id, mfc::CString& text) {
  // Both ids mean the same refresh and share one string.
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
  const HWND window = m_hWnd;
  // Disabled during the refresh so that a second click cannot start another one while messages are
  // dispatched.
  EnableWindow(FALSE);
  const bool done = source->Refresh();
  // A refresh that dispatches messages may see the panel closed and this bar deleted.
  if (window && !ToolbarStillAttached(this, window)) return;
  EnableWindow(TRUE);
  // A failed refresh leaves the flag set, so UpdateCommandUI keeps the button enabled for another
  // try.
  if (done) refreshNeeded = false;
}

void CMVToolBarRefresh::UpdateCommandUI(mfc::CCmdUI* ui) {
  if (ui && (ui->m_nID == 5058 || ui->m_nID == 16045)) ui->Enable(refreshNeeded);
}

void CMVToolBarRefresh::InitButtons(const bool& withSystemButtons) {
  // Added before the base class call, and only at creation; a later call with false must not add
  // it again.
  if (withSystemButtons) AddButton(16045, 0, L"IDB_A_REFRESH", nullptr);
  CMVToolBarEx::InitButtons(withSystemButtons);
}

BOOL CMVParamsToolBar::GetButtonText(UINT id, mfc::CString& text) {
  if (id == 5059) {
    text = LoadModuleString(5059);
    // Over a parameters plot the button also says where the plot's cursor stands: the plot's
    // value text follows the string as it is.
    if (owner) {
      if (auto plot = QueryZNQInterface<IZNQParametersPlot>(owner->GetInitializeData().hostObject)) {
        CZNQString unit, value;
        // Appended to the end of the string, so when that has a title line the value lands in the
        // tip's body.
        plot->FormatValue(plot->GetCurrentValue(), 1, unit, value);
        text += value.str().c_str();
      }
    }
    return TRUE;
  }
  return CMVToolBarRefresh::GetButtonText(id, text);
}

void CMVParamsToolBar::OnCommand(const int& id) {
  // 5059 switches to view 0 and 5060 to view 1. Without an owner or a stack the id goes on to the
  // refresh bar, which ignores it.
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
    // The check shows which view is visible, so it follows the stack even when something other
    // than these buttons changed the view.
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
  // Stays false without a view service, and the two time buttons and their separator are then left
  // out.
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
  // Skips CMVToolBarRefresh on purpose: its InitButtons would add the 16045 button a second time.
  CMVToolBarEx::InitButtons(true);
}

CBitmapCache::CBitmapCache() {
  tabrix::AddGdiplusUse();
  if (auto style = GetProductUIStyle()) {
    int w = 0, h = 0;
    style->GetIconSize(w, h);
    // Taken only when both sides are positive; otherwise size_ keeps its initial value.
    if (w > 0 && h > 0) size_ = SIZE{w, h};
  }
}

CBitmapCache::~CBitmapCache() {
  // The bitmaps are deleted while this object still holds its GDI+ use, and the use is given up
  // after that.
  bitmaps_.clear();
  tabrix::ReleaseGdiplusUse();
}

HBITMAP CBitmapCache::Load(const wchar_t* bitmapName) {
  HBITMAP bitmap = LoadNamedBitmap(bitmapName, true);
  if (!bitmap) return nullptr;
  // The cache owns the bitmap and deletes it with itself, so callers must not delete the handle or
  // keep it longer than the cache. Each call loads again and adds an entry, even for a name loaded
  // before.
  bitmaps_.emplace_back(bitmap, [](void* b) { ::DeleteObject(static_cast<HBITMAP>(b)); });
  return bitmap;
}
