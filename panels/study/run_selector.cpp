/*
 * Shows a label and a drop-down list for choosing how many runs go at once, from 1 up to a given
 * count and optionally "All". A plain static window holds both controls, and its subclass
 * procedure turns the list's selection message into the m_changed signal. Create comes first, then
 * SetRunCount fills the list. The item order carries the meaning: index i stands for i + 1 runs,
 * and the index equal to m_runCount stands for "All".
 */
#include "panels/study/run_selector.h"

#include <algorithm>
#include <string>

#include "common/services/product_settings.h"
#include "panels/study/panel_strings.h"
#include "platform/comctl/comctl_basic.h"
#include "platform/gdi/gdi.h"

namespace ParametricStudy {

namespace {
constexpr long kSelectorDone = 0, kSelectorNoWindow = 3, kSelectorBadArgument = 11;
// The list's width and its gap to the label, scaled once.
const int kSelectorComboWidth = services::ScaleForDpi(46);
const int kSelectorGap = services::ScaleForDpi(4);
constexpr int kSelectorDropHeight = 100;
}  // namespace

MaxRunSelector::~MaxRunSelector() {
  if (m_window && IsWindow(m_window)) {
    // The subclass goes first, so that destroying the window sends no more messages to this
    // object; the font goes after the controls that use it.
    RemoveWindowSubclass(m_window, &SelectorProc, 0);
    DestroyWindow(m_window);
  }
  if (m_font) DeleteObject(m_font);
  m_changed.disconnect_all_slots();
}

bool MaxRunSelector::Create(HWND parent) {
  if (m_window) return true;
  m_window = CreateWindowExW(WS_EX_CONTROLPARENT, L"Static", L"", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr,
                             nullptr);
  if (!m_window) return false;
  m_label = CreateWindowExW(0, L"Static", PanelText(kLabelId).c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, m_window,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLabelId)), nullptr, nullptr);
  m_combo = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0,
                            0, kSelectorComboWidth, kSelectorDropHeight, m_window,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kComboId)), nullptr, nullptr);
  if (!m_label || !m_combo) return false;
  // The procedure gets this object's address, so the object must stay at that address while the
  // subclass is installed.
  SetWindowSubclass(m_window, &SelectorProc, 0, reinterpret_cast<DWORD_PTR>(this));
  // The system's message font on both children.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    m_font = CreateFontIndirectW(&metrics.lfMessageFont);
  // The font is set before anything is measured, because the list's closed height follows its
  // font.
  if (m_font)
    for (HWND child : {m_label, m_combo}) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
  // The label's measured text decides the selector's width; the taller child its height.
  RECT text{0, 0, GetSystemMetrics(SM_CXSCREEN), 0};
  HDC dc = GetDC(m_label);
  // A device context does not take over the control's font, so it is selected here for the
  // measurement and the old one put back before release.
  HGDIOBJ old = m_font ? SelectObject(dc, m_font) : nullptr;
  const std::wstring label = PanelText(kLabelId);
  DrawTextW(dc, label.c_str(), -1, &text, DT_CALCRECT | DT_SINGLELINE);
  if (old) SelectObject(dc, old);
  ReleaseDC(m_label, dc);
  const int lw = text.right - text.left, lh = text.bottom - text.top;
  RECT combo{};
  GetWindowRect(m_combo, &combo);
  // For a drop-down list the window rectangle covers the closed box, while the height given to
  // MoveWindow below includes the opened list. With a text height of 13 and a box height of 21,
  // the label goes to y 4 and the list to y 0.
  const int ch = combo.bottom - combo.top;
  const int h = std::max(lh, ch);
  SetWindowPos(m_window, nullptr, 0, 0, lw + kSelectorGap + kSelectorComboWidth, h,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  MoveWindow(m_label, 0, (h - lh) / 2, lw, lh, TRUE);
  MoveWindow(m_combo, lw + kSelectorGap, (h - ch) / 2, kSelectorComboWidth, kSelectorDropHeight, TRUE);
  // The window is created hidden; this applies a Show call made before Create.
  Show(m_shown);
  return true;
}

// Keeps the selector's size and centres it in the row. With right 400 and width 120 it starts at x
// 280; a row too narrow for it puts it at x 0.
void MaxRunSelector::PlaceAtRowEnd(int right, int rowTop, int rowHeight) {
  if (!m_window) return;
  RECT r{};
  GetWindowRect(m_window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Over the toolbar that shares the row.
  SetWindowPos(m_window, HWND_TOP, std::max(0, right - w), rowTop + (rowHeight - h) / 2, w, h, SWP_NOACTIVATE);
}

int MaxRunSelector::Width() const {
  RECT r{};
  if (!m_window || !GetWindowRect(m_window, &r)) return 0;
  return r.right - r.left;
}

void MaxRunSelector::Show(bool show) {
  m_shown = show;
  if (m_window) ShowWindow(m_window, show ? SW_SHOW : SW_HIDE);
}

LRESULT CALLBACK MaxRunSelector::SelectorProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<MaxRunSelector*>(ref);
  if (msg == WM_COMMAND && LOWORD(wp) == kComboId && HIWORD(wp) == CBN_SELCHANGE) {
    self->m_changed();
    return 0;
  }
  // Also comes when the parent destroys the window. Clearing the handles makes later calls see
  // that there is no window.
  if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(h, &SelectorProc, 0);
    self->m_window = self->m_label = self->m_combo = nullptr;
  }
  return DefSubclassProc(h, msg, wp, lp);
}

int MaxRunSelector::ItemCount() const {
  return m_combo ? static_cast<int>(SendMessageW(m_combo, CB_GETCOUNT, 0, 0)) : 0;
}

// The list is unsorted, so the item is appended after the numbers, at index m_runCount.
void MaxRunSelector::AddAllItem() {
  SendMessageW(m_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(PanelText(31193).c_str()));
}

// Refills the list and selects 1, without raising m_changed, since CB_SETCURSEL sends no
// CBN_SELCHANGE. A count below 1 is refused before the old list is touched.
long MaxRunSelector::SetRunCount(int count) {
  if (!m_combo) return kSelectorNoWindow;
  if (count < 1) return kSelectorBadArgument;
  m_runCount = count;
  SendMessageW(m_combo, CB_RESETCONTENT, 0, 0);
  for (int i = 1; i <= count; ++i)
    SendMessageW(m_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_wstring(i).c_str()));
  if (m_allowAll) AddAllItem();
  SendMessageW(m_combo, CB_SETCURSEL, 0, 0);
  return kSelectorDone;
}

long MaxRunSelector::GetMaxRuns(int& count) {
  if (!m_combo) return kSelectorNoWindow;
  const int index = static_cast<int>(SendMessageW(m_combo, CB_GETCURSEL, 0, 0));
  // With nothing selected the index is CB_ERR, which is -1, and count is left as it was.
  if (index < 0) return kSelectorNoWindow;
  // With m_runCount 4, index 2 gives 3 and index 4 gives kAllRuns.
  count = index == m_runCount ? kAllRuns : index + 1;
  return kSelectorDone;
}

long MaxRunSelector::SetMaxRuns(int count) {
  if (!m_combo) return kSelectorNoWindow;
  const int items = ItemCount();
  if (count == kAllRuns) count = items;  // the last item, whichever it is
  // An empty list refuses kAllRuns too, as the line above turns it into 0.
  if (count < 1 || count > items) return kSelectorBadArgument;
  SendMessageW(m_combo, CB_SETCURSEL, static_cast<WPARAM>(count - 1), 0);
  return kSelectorDone;
}

boost::signals2::connection MaxRunSelector::ConnectChanged(const std::function<void()>& slot) {
  return m_changed.connect(slot);
}

// Without a list only the flag is kept, and SetRunCount applies it later. Comparing the item count
// with m_runCount keeps a repeated call from adding or removing an item twice.
long MaxRunSelector::SetAllowAll(bool allow) {
  m_allowAll = allow;
  if (!m_combo) return kSelectorDone;
  const int items = ItemCount();
  if (allow && items == m_runCount)
    AddAllItem();
  else if (!allow && items > m_runCount)
    SendMessageW(m_combo, CB_DELETESTRING, static_cast<WPARAM>(items - 1), 0);
  return kSelectorDone;
}

// Acts like a user's choice: it sends the selection message itself, so the m_changed slots run
// before it returns. Unlike SetMaxRuns, it accepts kAllRuns only while "All" is listed.
bool MaxRunSelector::Choose(int count) {
  if (!m_combo) return false;
  const std::vector<int> entries = Entries();
  const auto at = std::find(entries.begin(), entries.end(), count);
  if (at == entries.end()) return false;
  SendMessageW(m_combo, CB_SETCURSEL, static_cast<WPARAM>(at - entries.begin()), 0);
  SendMessageW(m_window, WM_COMMAND, MAKEWPARAM(kComboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(m_combo));
  return true;
}

std::vector<int> MaxRunSelector::Entries() const {
  std::vector<int> out;
  const int items = ItemCount();
  // Must agree with the index rule in GetMaxRuns: a count of 3 with "All" gives 1, 2, 3, kAllRuns.
  for (int i = 0; i < items; ++i) out.push_back(i < m_runCount ? i + 1 : kAllRuns);
  return out;
}

}  // namespace ParametricStudy
