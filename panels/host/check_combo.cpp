#include "panels/host/check_combo.h"

#include "common/services/help_strings.h"
#include "panels/host/tabrix_module.h"
#include "platform/gdi/gdi.h"

BOOL CCheckComboBox::Create(DWORD style, const RECT& rect, mfc::CWnd* parent, UINT id) {
  if (!mfc::CComboBox::Create(style, rect, parent, id)) return FALSE;
  AttachList();
  return TRUE;
}

void CCheckComboBox::AttachList() {
  if (!entries_.empty()) return;
  std::wstring text = LoadModuleString(kCheckComboSummaryStringId).GetString();
  if (text.empty()) text = LoadModuleString(7054).GetString();
  entries_.push_back({L"(" + text + L")", 0, true});
  if (m_hWnd) {
    SendMessage(CB_SETMINVISIBLE, 10);
    InsertString(0, entries_[0].text.c_str());
  }
  SubclassList();
  UpdateSummary();
}

// The drop list keeps open while its entries are clicked: a press toggles the entry under the
// mouse (after the list has moved its selection there), the release that would pick it and
// close the list is swallowed. A press outside the list still closes it.
void CCheckComboBox::SubclassList() {
  if (list_ || !m_hWnd) return;
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  if (!::GetComboBoxInfo(m_hWnd, &info) || !info.hwndList) return;
  if (::SetWindowSubclass(info.hwndList, &CCheckComboBox::ListProc, 1, reinterpret_cast<DWORD_PTR>(this)))
    list_ = info.hwndList;
}

void CCheckComboBox::DetachList() {
  if (list_ && ::IsWindow(list_)) ::RemoveWindowSubclass(list_, &CCheckComboBox::ListProc, 1);
  list_ = nullptr;
}

void CCheckComboBox::ToggleFromList(int e) {
  if (!ValidEntry(e)) return;
  ToggleEntry(e);
  if (list_) ::InvalidateRect(list_, nullptr, FALSE);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

LRESULT CALLBACK CCheckComboBox::ListProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<CCheckComboBox*>(ref);
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      RECT client;
      ::GetClientRect(h, &client);
      const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (!::PtInRect(&client, pt)) return ::DefSubclassProc(h, WM_LBUTTONDOWN, wp, lp);  // closes the list
      const LRESULT r = ::DefSubclassProc(h, WM_LBUTTONDOWN, wp, lp);
      const LRESULT hit = ::SendMessageW(h, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
      if (!HIWORD(hit) && ::IsWindowVisible(h)) self->ToggleFromList(static_cast<int>(LOWORD(hit)));
      return r;
    }
    case WM_LBUTTONUP:
      return 0;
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
  if (msg == WM_DESTROY) DetachList();
  // The space bar toggles the entry the dropped list has selected.
  if (msg == WM_KEYDOWN && wp == VK_SPACE && m_hWnd && SendMessage(CB_GETDROPPEDSTATE)) {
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
  UpdateSummary();
}

void CCheckComboBox::SetItemText(int index, const wchar_t* text) {
  const int e = index + 1;
  if (index < 0 || !ValidEntry(e)) return;
  entries_[static_cast<std::size_t>(e)].text = text ? text : L"";
  if (m_hWnd) {
    DeleteString(static_cast<UINT>(e));
    InsertString(e, text ? text : L"");
  }
}

bool CCheckComboBox::DeleteItem(int index) {
  const int e = index + 1;
  if (index < 0 || !ValidEntry(e)) return false;
  const bool was = entries_[static_cast<std::size_t>(e)].check == 1;
  entries_.erase(entries_.begin() + e);
  if (m_hWnd) DeleteString(static_cast<UINT>(e));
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

std::vector<int> CCheckComboBox::GetCheckedItems() const {
  std::vector<int> out;
  for (int e = 1; e < EntryCount(); ++e)
    if (entries_[static_cast<std::size_t>(e)].check == 1) out.push_back(e - 1);
  return out;
}

void CCheckComboBox::ToggleEntry(int e) {
  if (!ValidEntry(e) || !entries_[static_cast<std::size_t>(e)].enabled) return;
  const int old = entries_[static_cast<std::size_t>(e)].check;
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
  const bool first = entries_[1].check == 1;
  for (int e = 2; e < EntryCount(); ++e)
    if ((entries_[static_cast<std::size_t>(e)].check == 1) != first) return Summary::kMixed;
  return first ? Summary::kAll : Summary::kNone;
}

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
  if (handler_ && m_hWnd) handler_();
}

BOOL CCheckComboBox::OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == WM_COMMAND && HIWORD(wp) == CBN_CLOSEUP) {
    OnCloseUp();
    return TRUE;
  }
  if (msg == WM_DRAWITEM && lp) {
    // The closed combo shows the caption (button style) or the summary; the list its entries
    // with their check boxes.
    auto& item = *reinterpret_cast<DRAWITEMSTRUCT*>(lp);
    RECT r = item.rcItem;
    const bool edit = (item.itemState & ODS_COMBOBOXEDIT) || item.itemID == static_cast<UINT>(-1);
    const bool selected = !edit && (item.itemState & ODS_SELECTED);
    ::FillRect(item.hDC, &r, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : (edit && buttonStyle_ ? COLOR_BTNFACE : COLOR_WINDOW)));
    ::SetBkMode(item.hDC, TRANSPARENT);
    ::SetTextColor(item.hDC, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    std::wstring text;
    if (edit) {
      text = buttonStyle_ ? std::wstring(static_cast<const wchar_t*>(caption_)) : EntryText(0);
    } else if (ValidEntry(static_cast<int>(item.itemID))) {
      const int e = static_cast<int>(item.itemID);
      RECT box{r.left + 2, r.top + 1, r.left + 2 + (r.bottom - r.top - 2), r.bottom - 1};
      const int check = EntryCheck(e);
      ::FrameRect(item.hDC, &box, ::GetSysColorBrush(EntryEnabled(e) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
      if (check != 0) {
        RECT mark = box;
        ::DrawTextW(item.hDC, check == 1 ? L"\u2713" : L"\u25AA", 1, &mark, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
      }
      r.left = box.right + 4;
      text = EntryText(e);
    }
    r.left += edit ? 3 : 0;
    ::DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
    if (result) *result = TRUE;
    return TRUE;
  }
  return mfc::CComboBox::OnChildNotify(msg, wp, lp, result);
}
