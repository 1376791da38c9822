/*
 * Keeps texts and check states in entries_ and mirrors the texts by index into the Windows combo
 * box, which knows nothing of checks; both must change together, or drawing and clicks refer to
 * the wrong entry. Mouse presses arrive in ListProc, a subclass of the drop list, and the space
 * bar in WindowProc; both go through ToggleFromList to ToggleEntry, which ends in UpdateSummary.
 * Drawing is done by OnChildNotify, or by PaintButton for the button look. AttachList comes before
 * any item is added, since it puts the summary at index 0.
 */
#include "panels/host/check_combo.h"

#include <algorithm>

#include "common/services/help_strings.h"
#include "panels/host/tabrix_module.h"
#include "panels/host/window_text.h"
#include "platform/gdi/gdi.h"

namespace {
// Shown while the list is dropped, and visible rows of the list.
constexpr int kVisibleEntries = 10;
// System colour indices the list draws with beyond the common ones.
constexpr int kActiveCaptionColour = 2, kWindowFrameColour = 6;
// The image is the library's shared one (never destroyed by its user).
constexpr UINT kSharedImage = 0x8000;
}  // namespace

// With a 16 pixel small icon and 2 pixel edges this is 20.
int CCheckComboBox::EntryHeight() {
  return ::GetSystemMetrics(SM_CYSMICON) + 2 * ::GetSystemMetrics(SM_CXEDGE);
}

// The stock font stands in while font_ has no handle, so measuring and drawing still have a font
// if creating one failed. Callers must not delete the result.
HFONT CCheckComboBox::Font() const {
  if (font_.m_hObject) return static_cast<HFONT>(font_.m_hObject);
  return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

BOOL CCheckComboBox::Create(DWORD style, const RECT& rect, mfc::CWnd* parent, UINT id) {
  // Made before the window, because the lines below set and measure with Font(). The check keeps a
  // font that is already held from being created over.
  if (!font_.m_hObject) CreateSystemUIFont(font_);
  if (!mfc::CComboBox::Create(style, rect, parent, id)) return FALSE;
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  AttachList();
  return TRUE;
}

bool CCheckComboBox::SetIcon(UINT id) {
  if (!m_hWnd) return false;
  RECT client;
  GetClientRect(&client);
  // A client height of 24 with 2 pixel edges gives 24 - 8 = 16. The floor of 1 matters because
  // LoadImageW takes a size of 0 as the image's own size.
  const int size = std::max<int>(1, client.bottom - client.top - 4 * ::GetSystemMetrics(SM_CXEDGE));
  auto icon = static_cast<HICON>(
      ::LoadImageW(GetUIResourceLibrary(), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, kSharedImage));
  AttachList();
  // A failed load leaves the earlier icon and size in place, though the list has been attached by
  // now.
  if (!icon) return false;
  SetIconHandle(icon, size);
  return true;
}

void CCheckComboBox::SetIconHandle(HICON icon, int size) {
  icon_ = icon;
  iconSize_ = size;
}

void CCheckComboBox::MoveTo(const RECT& rect) {
  if (!m_hWnd) return;
  MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  if (!list_ || !::IsWindow(list_)) return;
  // The list keeps its size and hangs from the combo's new bottom-left corner.
  RECT now;
  ::GetWindowRect(list_, &now);
  // The corner is in the parent's coordinates, so it is mapped to the screen first, and from there
  // to the list's parent only if the list is a child window.
  POINT at{rect.left, rect.bottom};
  ::MapWindowPoints(::GetParent(m_hWnd), nullptr, &at, 1);
  if (::GetWindowLongPtrW(list_, GWL_STYLE) & WS_CHILD) ::MapWindowPoints(nullptr, ::GetParent(list_), &at, 1);
  ::MoveWindow(list_, at.x, at.y, now.right - now.left, now.bottom - now.top, FALSE);
}

bool CCheckComboBox::IsHot() const {
  if (!m_hWnd || !::IsWindowEnabled(m_hWnd)) return false;
  return hover_ || SendMessage(CB_GETDROPPEDSTATE) != 0;
}

void CCheckComboBox::WidenFor(const std::wstring& text) {
  if (!m_hWnd) return;
  HDC dc = ::GetDC(m_hWnd);
  // Measured in the font the entries are drawn with; the old font goes back before the DC is
  // released.
  HGDIOBJ old = ::SelectObject(dc, Font());
  SIZE extent{0, 0};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  // Besides the text there is room for a check box, a scroll bar, the frames and one average
  // character of slack.
  const int needed = extent.cx + tm.tmAveCharWidth + 2 * ::GetSystemMetrics(SM_CXFRAME) +
                     ::GetSystemMetrics(SM_CXMENUCHECK) + ::GetSystemMetrics(SM_CXVSCROLL);
  // The width only grows: a text that already fits changes nothing, and deleting a long one does
  // not narrow the list.
  if (SendMessage(CB_GETDROPPEDWIDTH) >= needed) return;
  SendMessage(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(needed));
  if (!list_ || !::IsWindow(list_)) return;
  RECT dropped{};
  SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  RECT client;
  GetClientRect(&client);
  const int field = static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(-1)));
  const int height = kVisibleEntries * (field + ::GetSystemMetrics(SM_CYMENUCHECK)) +
                     20 * ::GetSystemMetrics(SM_CYFRAME) + (client.bottom - client.top);
  POINT at{dropped.left, dropped.top};
  if (!(::GetWindowLongPtrW(list_, GWL_STYLE) & WS_CHILD)) ::ClientToScreen(::GetParent(m_hWnd), &at);
  ::MoveWindow(list_, at.x, at.y, std::max<int>(needed, dropped.right - dropped.left), height, FALSE);
}

int CCheckComboBox::ButtonLookWidth() const {
  // A pixel of border either side, the arrow, and the icon with an edge either side.
  const int picture = icon_ ? iconSize_ + 2 * ::GetSystemMetrics(SM_CXEDGE) : 0;
  // With a 17 pixel arrow, 2 pixel edges and a 16 pixel icon this is 2 + 17 + 20 = 39. PaintButton
  // then has 20 pixels left of the arrow and, less two edges, draws the icon at its full 16; in a
  // client 30 wide it draws it at 7.
  return 2 + ::GetSystemMetrics(SM_CXHTHUMB) + picture;
}

void CCheckComboBox::PaintButton(HDC dc) {
  RECT r;
  GetClientRect(&r);
  r.left += 1;
  r.right -= 1;
  const bool enabled = ::IsWindowEnabled(m_hWnd) != FALSE;
  const bool dropped = SendMessage(CB_GETDROPPEDSTATE) != 0;
  // The flat face, a hot or pressed frame over it while the mouse is there or the list is down.
  RECT face{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2};
  ::DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_FLAT | (enabled ? 0 : DFCS_INACTIVE));
  if (enabled && IsHot()) {
    RECT hot = r;
    ::DrawFrameControl(dc, &hot, DFC_BUTTON,
                       dropped ? DFCS_BUTTONPUSH | DFCS_FLAT | DFCS_HOT : DFCS_BUTTONPUSH | DFCS_FLAT | DFCS_PUSHED);
  }
  RECT arrow{r.right - ::GetSystemMetrics(SM_CXHTHUMB), r.top, r.right, r.bottom};
  UINT arrowState = DFCS_SCROLLDOWN;
  if (!enabled) arrowState |= DFCS_INACTIVE;
  else if (dropped) arrowState |= DFCS_FLAT | DFCS_PUSHED;
  ::DrawFrameControl(dc, &arrow, DFC_SCROLL, arrowState);
  const int edge = ::GetSystemMetrics(SM_CXEDGE);
  RECT text{r.left, r.top, arrow.left, r.bottom};
  // The picture stays on the face, an edge clear of its border and of the arrow: a box made
  // narrower than its picture shows it smaller rather than over its left border.
  const int picture = std::min(iconSize_, static_cast<int>(arrow.left - r.left) - 2 * edge);
  // When not even one pixel is left for the picture it is dropped, and the text keeps the whole
  // width up to the arrow.
  if (icon_ && picture > 0) {
    ::DrawIconEx(dc, arrow.left - picture - edge, r.top + edge + 1, icon_, picture, picture, 0, nullptr, DI_NORMAL);
    text.right = arrow.left - 2 * edge - picture;
  }
  if (!caption_.IsEmpty() && text.right > text.left) {
    HGDIOBJ old = ::SelectObject(dc, Font());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    ::DrawTextW(dc, caption_, caption_.GetLength(), &text, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    ::SelectObject(dc, old);
  }
}

void CCheckComboBox::AttachList() {
  // The summary is never erased once it is in, so the rest runs once, however often Create,
  // SetIcon and SetItem call this.
  if (!entries_.empty()) return;
  std::wstring text = LoadModuleString(kCheckComboSummaryStringId).GetString();
  if (text.empty()) text = LoadModuleString(7054).GetString();
  entries_.push_back({L"(" + text + L")", 0, true});
  if (m_hWnd) {
    SendMessage(CB_SETMINVISIBLE, kVisibleEntries);
    InsertString(0, entries_[0].text.c_str());
  }
  // Comes before the font and the width, as both use list_, which is set in here.
  SubclassList();
  if (list_) ::SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), TRUE);
  WidenFor(entries_[0].text);
  // With no items yet this leaves the summary unchecked and disabled.
  UpdateSummary();
}

// The drop list keeps open while its entries are clicked: a press toggles the entry under the
// mouse (after the list has moved its selection there), the release that would pick it and
// close the list is swallowed. A press outside the list still closes it.
void CCheckComboBox::SubclassList() {
  if (list_ || !m_hWnd) return;
  COMBOBOXINFO info{};
  // GetComboBoxInfo fails unless cbSize is set. list_ is stored only once the subclass is in
  // place, so a non-null list_ means that ListProc is active.
  info.cbSize = sizeof info;
  if (!::GetComboBoxInfo(m_hWnd, &info) || !info.hwndList) return;
  if (::SetWindowSubclass(info.hwndList, &CCheckComboBox::ListProc, 1, reinterpret_cast<DWORD_PTR>(this)))
    list_ = info.hwndList;
}

void CCheckComboBox::DetachList() {
  // Removal has to name the same procedure and id, 1, that SubclassList used.
  if (list_ && ::IsWindow(list_)) ::RemoveWindowSubclass(list_, &CCheckComboBox::ListProc, 1);
  list_ = nullptr;
}

void CCheckComboBox::ToggleFromList(int e) {
  if (!ValidEntry(e)) return;
  ToggleEntry(e);
  // The whole list is redrawn because one click can change several boxes: the entry's and the
  // summary's, or all of them when the summary is clicked.
  if (list_) ::InvalidateRect(list_, nullptr, FALSE);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

LRESULT CALLBACK CCheckComboBox::ListProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<CCheckComboBox*>(ref);
  switch (msg) {
    // Windows reports the second of two quick clicks as a double click. It is passed on as a plain
    // press, so two quick clicks toggle twice.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      RECT client;
      ::GetClientRect(h, &client);
      // Signed, because the open list captures the mouse and a press left of or above it has
      // negative coordinates.
      const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (!::PtInRect(&client, pt)) return ::DefSubclassProc(h, WM_LBUTTONDOWN, wp, lp);  // closes the list
      const LRESULT r = ::DefSubclassProc(h, WM_LBUTTONDOWN, wp, lp);
      const LRESULT hit = ::SendMessageW(h, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
      // The high word is non-zero when the point lies outside the list's client area. The default
      // handling above may have hidden the list, and then nothing is toggled; an index past the
      // last entry is dropped by ToggleFromList.
      if (!HIWORD(hit) && ::IsWindowVisible(h)) self->ToggleFromList(static_cast<int>(LOWORD(hit)));
      return r;
    }
    case WM_LBUTTONUP:
      return 0;
    // Clearing list_ keeps later calls from using a window that is gone; the default procedure
    // still gets the message.
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(h, &CCheckComboBox::ListProc, 1);
      if (self->list_ == h) self->list_ = nullptr;
      break;
    default:
      break;
  }
  return ::DefSubclassProc(h, msg, wp, lp);
}

LRESULT CCheckComboBox::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // Unhooked before the base class handles the message, since ListProc works through a bare
  // pointer to this object.
  if (msg == WM_DESTROY) DetachList();
  if (msg == WM_NCDESTROY) {
    // The font goes with the window that used it (and its list).
    const LRESULT r = mfc::CComboBox::WindowProc(msg, wp, lp);
    font_.DeleteObject();
    return r;
  }
  if (buttonStyle_ && m_hWnd) {
    switch (msg) {
      // The base class does not see WM_PAINT in this style, so BeginPaint has to validate the
      // window here; without it Windows would keep sending the message.
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        PaintButton(dc);
        ::EndPaint(m_hWnd, &ps);
        return 0;
      }
      case WM_MOUSEMOVE:
        // TME_LEAVE is reported once per request, so the first move after each WM_MOUSELEAVE has
        // to ask again. hover_ marks a request as pending and saves repainting on every move.
        if (!hover_) {
          // Hot while the mouse is over the button: its leaving is followed.
          hover_ = true;
          TRACKMOUSEEVENT tme{};
          tme.cbSize = sizeof tme;
          tme.dwFlags = TME_LEAVE;
          tme.hwndTrack = m_hWnd;
          ::TrackMouseEvent(&tme);
          ::InvalidateRect(m_hWnd, nullptr, FALSE);
        }
        break;
      case WM_MOUSELEAVE:
        hover_ = false;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        break;
      default:
        break;
    }
  }
  // The space bar toggles the entry the dropped list has selected.
  if (msg == WM_KEYDOWN && wp == VK_SPACE && m_hWnd && SendMessage(CB_GETDROPPEDSTATE)) {
    // CB_GETCURSEL gives -1 when nothing is selected. The key is swallowed either way and does not
    // reach the base class.
    const int e = static_cast<int>(SendMessage(CB_GETCURSEL));
    if (e >= 0) ToggleFromList(e);
    return 0;
  }
  return mfc::CComboBox::WindowProc(msg, wp, lp);
}

std::wstring CCheckComboBox::EntryText(int e) const {
  return ValidEntry(e) ? entries_[static_cast<std::size_t>(e)].text : L"";
}
int CCheckComboBox::EntryCheck(int e) const {
  return ValidEntry(e) ? entries_[static_cast<std::size_t>(e)].check : 0;
}
bool CCheckComboBox::EntryEnabled(int e) const {
  return ValidEntry(e) && entries_[static_cast<std::size_t>(e)].enabled;
}

void CCheckComboBox::SetItem(int index, const wchar_t* text, bool checked) {
  AttachList();
  const std::wstring t = text ? text : L"";
  const int count = EntryCount();
  int entry;
  // count includes the summary. With two items it is 3: index 2 or more appends, while index 1
  // means entry 2. There an equal text only has its check set, and a different one goes in before
  // it, moving the later entries down by one.
  if (index == -1 || index >= count - 1) {
    entries_.push_back({t, 0, true});
    entry = EntryCount() - 1;
    if (m_hWnd) AddString(t.c_str());
  } else {
    entry = index + 1;
    if (entries_[static_cast<std::size_t>(entry)].text != t) {
      entries_.insert(entries_.begin() + entry, Entry{t, 0, true});
      if (m_hWnd) InsertString(entry, t.c_str());
    }
  }
  entries_[static_cast<std::size_t>(entry)].check = checked ? 1 : 0;
  WidenFor(t);
  // Last, because the summary is worked out from the check just stored.
  UpdateSummary();
}

void CCheckComboBox::SetItemText(int index, const wchar_t* text) {
  const int e = index + 1;
  if (index < 0 || !ValidEntry(e)) return;
  entries_[static_cast<std::size_t>(e)].text = text ? text : L"";
  if (m_hWnd) {
    // A combo box has no message that changes a string, so the old one is removed and the new one
    // put in at the same index, in step with entries_.
    DeleteString(static_cast<UINT>(e));
    InsertString(e, text ? text : L"");
  }
}

bool CCheckComboBox::DeleteItem(int index) {
  const int e = index + 1;
  if (index < 0 || !ValidEntry(e)) return false;
  // Read before the erase, after which the same position holds the next entry or none.
  const bool was = entries_[static_cast<std::size_t>(e)].check == 1;
  entries_.erase(entries_.begin() + e);
  if (m_hWnd) DeleteString(static_cast<UINT>(e));
  // Removing an item can change the summary: with checks 1 and 0, deleting the second turns mixed
  // into all.
  UpdateSummary();
  return was;
}

bool CCheckComboBox::GetCheck(int index) const {
  const int e = index + 1;
  return index >= 0 && ValidEntry(e) && entries_[static_cast<std::size_t>(e)].check == 1;
}

bool CCheckComboBox::IsChecked(int index) const {
  // Item i is list entry i + 1: every item, the first included, and nothing past the last.
  return index >= 0 && index < EntryCount() - 1 && entries_[static_cast<std::size_t>(index + 1)].check == 1;
}

// Entries 1 and 3 checked give {0, 2}: ascending item indices, without the summary.
std::vector<int> CCheckComboBox::GetCheckedItems() const {
  std::vector<int> out;
  for (int e = 1; e < EntryCount(); ++e)
    if (entries_[static_cast<std::size_t>(e)].check == 1) out.push_back(e - 1);
  return out;
}

void CCheckComboBox::ToggleEntry(int e) {
  // The summary is disabled while there are no items, so a click on it then does nothing.
  if (!ValidEntry(e) || !entries_[static_cast<std::size_t>(e)].enabled) return;
  const int old = entries_[static_cast<std::size_t>(e)].check;
  // A mixed summary (2) counts as not checked: clicking it checks everything, and the next click
  // clears everything.
  const int now = old != 1 ? 1 : 0;
  if (e > 0) {
    entries_[static_cast<std::size_t>(e)].check = now;
  } else {
    for (auto& entry : entries_) entry.check = now;
  }
  UpdateSummary();
}

CCheckComboBox::Summary CCheckComboBox::SummaryState() const {
  if (EntryCount() < 2) return Summary::kEmpty;
  // Every later item is compared with the first, so one that differs is enough for mixed: checks
  // 1, 1, 0 end at the third. A single item gives all or none.
  const bool first = entries_[1].check == 1;
  for (int e = 2; e < EntryCount(); ++e)
    if ((entries_[static_cast<std::size_t>(e)].check == 1) != first) return Summary::kMixed;
  return first ? Summary::kAll : Summary::kNone;
}

// Has to follow each change to the checks or to the number of items, as the summary's state is
// stored, not worked out when drawn.
void CCheckComboBox::UpdateSummary() {
  if (entries_.empty()) return;
  Entry& summary = entries_[0];
  switch (SummaryState()) {
    case Summary::kAll:
      summary.check = 1, summary.enabled = true;
      break;
    case Summary::kNone:
      summary.check = 0, summary.enabled = true;
      break;
    case Summary::kMixed:
      summary.check = 2, summary.enabled = true;
      break;
    case Summary::kEmpty:
      summary.check = 0, summary.enabled = false;
      break;
  }
}

void CCheckComboBox::OnCloseUp() {
  // Runs on closing whether or not a check changed; an owner that needs to know has to compare
  // GetCheckedItems with its earlier result.
  if (handler_ && m_hWnd) handler_();
}

BOOL CCheckComboBox::OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == WM_COMMAND && HIWORD(wp) == CBN_CLOSEUP) {
    OnCloseUp();
    if (buttonStyle_ && m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return TRUE;
  }
  // Opening only repaints the button and goes on to the base class, while closing ends above.
  if (msg == WM_COMMAND && HIWORD(wp) == CBN_DROPDOWN && buttonStyle_ && m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  if (msg == WM_MEASUREITEM && lp) {
    reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = static_cast<UINT>(EntryHeight());
    if (result) *result = TRUE;
    return TRUE;
  }
  if (msg == WM_DRAWITEM && lp) {
    // The closed combo shows the caption (button style) or the summary; the list its entries
    // with their check boxes.
    auto& item = *reinterpret_cast<DRAWITEMSTRUCT*>(lp);
    RECT r = item.rcItem;
    // The closed field is drawn through the same message, flagged ODS_COMBOBOXEDIT or with the id
    // -1 when nothing is selected. Its id is not used as an entry index, so the field looks the
    // same whichever entry is selected.
    const bool edit = (item.itemState & ODS_COMBOBOXEDIT) || item.itemID == static_cast<UINT>(-1);
    if (edit && icon_ && !buttonStyle_) {
      // The closed combo shows its icon alone.
      const int e = ::GetSystemMetrics(SM_CXEDGE);
      ::FillRect(item.hDC, &r, ::GetSysColorBrush(COLOR_WINDOW));
      ::DrawIconEx(item.hDC, r.left + e, r.top + e, icon_, iconSize_, iconSize_, 0, nullptr, DI_NORMAL);
      if (result) *result = TRUE;
      return TRUE;
    }
    // An index that entries_ does not hold is reported as drawn and left untouched.
    if (!edit && static_cast<int>(item.itemID) >= EntryCount()) {
      if (result) *result = TRUE;
      return TRUE;
    }
    const bool selected = !edit && (item.itemState & ODS_SELECTED);
    const bool disabled = !edit && !EntryEnabled(static_cast<int>(item.itemID));
    // A disabled entry grey on the window colour, the selected one in the caption colours.
    const int back = edit && buttonStyle_ ? COLOR_BTNFACE : (selected && !disabled ? kActiveCaptionColour : COLOR_WINDOW);
    const int fore = disabled ? COLOR_GRAYTEXT : (selected ? COLOR_WINDOW : (edit ? COLOR_WINDOWTEXT : kWindowFrameColour));
    ::FillRect(item.hDC, &r, ::GetSysColorBrush(back));
    ::SetBkMode(item.hDC, TRANSPARENT);
    ::SetTextColor(item.hDC, ::GetSysColor(fore));
    HGDIOBJ oldFont = ::SelectObject(item.hDC, Font());
    std::wstring text;
    if (edit) {
      text = buttonStyle_ ? std::wstring(static_cast<const wchar_t*>(caption_)) : EntryText(0);
    } else if (ValidEntry(static_cast<int>(item.itemID))) {
      const int e = static_cast<int>(item.itemID);
      // A square as high as the row less a pixel above and below. In a row 20 high starting at 0
      // it spans 2 to 20 across and 1 to 19 down, and the text starts at 24.
      RECT box{r.left + 2, r.top + 1, r.left + 2 + (r.bottom - r.top - 2), r.bottom - 1};
      const int check = EntryCheck(e);
      ::FrameRect(item.hDC, &box, ::GetSysColorBrush(EntryEnabled(e) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
      // A tick stands for checked and a small square for 2, the summary's mixed state.
      if (check != 0) {
        RECT mark = box;
        ::DrawTextW(item.hDC, check == 1 ? L"\u2713" : L"\u25AA", 1, &mark, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
      }
      r.left = box.right + 4;
      text = EntryText(e);
    }
    r.left += edit ? 3 : 0;
    ::DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
    ::SelectObject(item.hDC, oldFont);
    if (result) *result = TRUE;
    return TRUE;
  }
  return mfc::CComboBox::OnChildNotify(msg, wp, lp, result);
}
