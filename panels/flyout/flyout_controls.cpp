/*
 * Implements the controls of a flyout panel on top of ControlDialog. Each constructor installs
 * callbacks that turn window messages into signals, Create builds the child windows and only then
 * calls the base class, and SetRect moves the dialog and its children. Texts, checks and
 * selections live in the child windows and are read back on request, so most methods need Create
 * to have succeeded and return 3 otherwise; 11 mostly reports a null text. Destructors disconnect
 * the signals before destroying the window, so messages sent during destruction reach no
 * subscriber. The numbering of grid items and the port rule at the end need no window.
 */
#include "panels/flyout/flyout_controls.h"
#include "panels/flyout/flyout_menu.h"

#include <algorithm>
#include <cwchar>
#include <locale>
#include <sstream>
#include <string>

#include "common/services/help_strings.h"
#include "common/services/product_settings.h"
#include "panels/flyout/flyout_pictures.h"
#include "panels/flyout/flyout_tips.h"
#include "platform/comctl/comctl.h"
#include "study/controller/flyouts/flyout_connection.h"

namespace ParametricStudy::Flyout {

namespace {

namespace tpl = templates;

// The buffer has one place more than the length, because GetWindowTextW also writes a terminator,
// and is then cut back. A null window gives an empty text, which ParseFlyoutInt refuses.
std::wstring WindowTextOf(HWND window) {
  if (!window) return {};
  const int length = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

/// The size a window's text needs in its font.
SIZE MeasureChildText(HWND window) {
  HDC dc = ::GetDC(window);
  HFONT font = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
  // A fresh device context holds the system font, so without this selection a label in the
  // dialog's font would be measured with the wrong width. A window that reports no font draws in
  // the system font, and then nothing needs selecting.
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  RECT r{0, 0, 0, 0};
  const std::wstring text = WindowTextOf(window);
  ::DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
  // The first font goes back before the context is released, so that the window's font is not left
  // selected in it.
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// One-row controls

SingleRowControl::SingleRowControl(int innerId, const wchar_t* cls, DWORD style, bool transparentText)
    : m_innerId(innerId), m_cls(cls), m_style(style), m_dialog(*this) {
  // Only a click of the one inner window is taken. Every other command returns false and so still
  // reaches the base dialog.
  m_dialog.onCommand = [this](int id, int code) {
    if (id != m_innerId || code != BN_CLICKED) return false;
    m_clicked();
    return true;
  };
  // The radio button and the text draw without a background; the check box keeps its mode.
  m_dialog.onColor = [this, transparentText](HDC dc, HWND, UINT) {
    if (transparentText) ::SetBkMode(dc, TRANSPARENT);
    return m_dialog.BackgroundBrush();
  };
}

SingleRowControl::~SingleRowControl() { m_clicked.disconnect_all_slots(); }

// A dialog that cannot be made ends the call before Control::Create, so the base class never takes
// on a control without windows.
bool SingleRowControl::Create(Content* content) {
  if (!m_dialog.Make(templates::Child({tpl::Item(m_innerId, m_cls, L"", m_style)}), content)) return false;
  return Control::Create(content);
}

// The last 6 is the gap SetRect leaves above the dialog. With an edge of 2 and a check mark of 15
// the height is 2 * 2 + 15 + 6 = 25, which leaves 19 for the inner window. Before Create only the
// gap is reported.
int SingleRowControl::GetHeight() {
  if (!Inner()) return 6;
  return 2 * ::GetSystemMetrics(SM_CYEDGE) + ::GetSystemMetrics(SM_CYMENUCHECK) + 6;
}

// The dialog is moved first, as the inner window takes its size from the dialog's new client area.
// A rectangle of 200 by 25 at the origin puts the dialog at 7, 6 with a size of 193 by 19.
void SingleRowControl::SetRect(const RECT& r) {
  if (!m_dialog.m_hWnd) return;
  m_dialog.MoveWindow(r.left + 7, r.top + 6, r.right - r.left - 7, r.bottom - r.top - 6);
  RECT client{};
  m_dialog.GetClientRect(&client);
  if (HWND inner = Inner()) ::MoveWindow(inner, 0, 0, client.right, client.bottom, TRUE);
}

// The window is tested before the argument, so a null text before Create gives 3 and not 11. An
// empty text is accepted and clears the caption.
long SingleRowControl::SetInnerText(const wchar_t* text) {
  if (!m_content || !Inner()) return 3;
  if (!text) return 11;
  ::SetWindowTextW(Inner(), text);
  return 0;
}

long SingleRowControl::SetInnerCheck(bool checked) {
  if (!m_content || !Inner()) return 3;
  ::SendMessageW(Inner(), BM_SETCHECK, checked ? 1 : 0, 0);
  return 0;
}

// On a non-zero return *checked has not been written, so the caller must not read it.
long SingleRowControl::GetInnerCheck(bool* checked) {
  if (!m_content || !Inner()) return 3;
  if (!checked) return 11;
  *checked = ::SendMessageW(Inner(), BM_GETCHECK, 0, 0) == BST_CHECKED;
  return 0;
}

// Only the fallback colour is set: ControlDialog::Background lets the owner's background colour
// replace it. Nothing is repainted here, so the colour shows with the next paint.
long SingleRowControl::SetOwnColor(int kind) {
  if (!m_content) return 3;
  m_dialog.SetOwnColor(ColorOfKind(kind));
  return 0;
}

// Before Create the handler is not kept and the connection returned is an empty one, so
// subscribing has to wait until the control is in its content.
FlyoutConnection SingleRowControl::ConnectInnerClicked(const std::function<void()>& handler) {
  if (!m_content) return FlyoutConnection();
  return MakeFlyoutConnection(m_clicked.connect(handler));
}

// The auto styles make the button change its own check before it reports the click, so a handler
// that calls GetInnerCheck already reads the new state.
CheckBox::CheckBox() : SingleRowControl(kButtonId, WC_BUTTONW, BS_AUTOCHECKBOX | WS_TABSTOP, false) {}
RadioBtn::RadioBtn() : SingleRowControl(kButtonId, WC_BUTTONW, BS_AUTORADIOBUTTON | WS_TABSTOP, true) {}
StaticBox::StaticBox() : SingleRowControl(kTextId, WC_STATICW, SS_LEFT, true) {}

// ---------------------------------------------------------------------------------------------
// Study options

StudyOptions::StudyOptions(int mode) : m_mode(mode), m_dialog(*this) {
  m_invalidBrush = ::CreateSolidBrush(kInvalidColor);
  m_dialog.onCommand = [this](int id, int code) { return OnCommand(id, code); };
  m_dialog.onNotify = [this](NMHDR* header, LRESULT* result) {
    if (header->code != UDN_DELTAPOS) return false;
    // Only the sign of iDelta is used. The number itself is kept as text in the edit box, so the
    // position the arrows keep for themselves does not matter.
    const auto* change = reinterpret_cast<const NMUPDOWN*>(header);
    if (header->idFrom == kIterationsSpin) Spin(kIterations, change->iDelta);
    else if (header->idFrom == kParetoSpin) Spin(kPareto, change->iDelta);
    else return false;
    *result = 0;
    return true;
  };
  m_dialog.onColor = [this](HDC dc, HWND child, UINT message) -> HBRUSH {
    // The iterations box is the one field here with an invalid look. All other requests return
    // null and get ControlDialog's default answer.
    if (message == WM_CTLCOLOREDIT && child == Item(kIterations) && m_invalid) {
      ::SetBkMode(dc, TRANSPARENT);
      return m_invalidBrush;
    }
    return nullptr;
  };
}

// The window is destroyed here by hand, while the members its callbacks use are still alive. The
// brush goes last, since the edit box may ask for it until its window is gone.
StudyOptions::~StudyOptions() {
  m_changed.disconnect_all_slots();
  if (m_dialog.m_hWnd) m_dialog.DestroyWindow();
  if (m_invalidBrush) ::DeleteObject(m_invalidBrush);
}

bool StudyOptions::Create(Content* content) {
  const DWORD label = SS_LEFT;
  const DWORD box = BS_AUTOCHECKBOX | WS_TABSTOP;
  const DWORD list = CBS_DROPDOWNLIST | WS_TABSTOP;
  const DWORD edit = ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER;
  const DWORD spin = UDS_ARROWKEYS;
  // All children are created at the same spot with the same small size; Measure and Layout give
  // them their real places. The order of the list is also the tab order.
  auto t = templates::Child({
      tpl::Item(kIterationsLabel, WC_STATICW, L"Iterations:", label),
      tpl::Item(kIterations, WC_EDITW, L"", edit),
      tpl::Item(kIterationsSpin, UPDOWN_CLASSW, L"", spin),
      tpl::Item(kMethodLabel, WC_STATICW, L"Method:", label),
      tpl::Item(kMethod, WC_COMBOBOXW, L"", list),
      tpl::Item(kParetoLabel, WC_STATICW, L"Pareto count:", label),
      tpl::Item(kPareto, WC_EDITW, L"", edit),
      tpl::Item(kParetoSpin, UPDOWN_CLASSW, L"", spin),
      tpl::Item(kComputerLabel, WC_STATICW, L"Computer:", label),
      tpl::Item(kComputer, WC_COMBOBOXW, L"", list),
      tpl::Item(kCoresLabel, WC_STATICW, L"Cores:", label),
      tpl::Item(kCores, WC_COMBOBOXW, L"", list),
      tpl::Item(kReuseLabel, WC_STATICW, L"Reuse previous results", label),
      tpl::Item(kReuse, WC_BUTTONW, L"", box),
      tpl::Item(kSaveLabel, WC_STATICW, L"Save scenario projects", label),
      tpl::Item(kSave, WC_BUTTONW, L"", box),
      tpl::Item(kFinalLabel, WC_STATICW, L"Save only the final project", label),
      tpl::Item(kFinal, WC_BUTTONW, L"", box),
      tpl::Item(kMonitorLabel, WC_STATICW, L"Close the solver monitor", label),
      tpl::Item(kMonitor, WC_BUTTONW, L"", box),
  });
  if (!m_dialog.Make(t, content)) return false;
  // Measuring has to follow Make, which creates the labels and gives them the owner's font; their
  // widths depend on both.
  Measure();
  // Rows by study mode: the external optimiser has no iterations and no final-project row;
  // the engine's method row shows in mode 6 only, its Pareto row with method 1.
  auto hide = [&](int id) { ::ShowWindow(Item(id), SW_HIDE); };
  // The method and Pareto rows start hidden in every mode. The method row is shown again below for
  // its own mode, and the Pareto row appears only from Layout, once the method selection is known.
  for (int id : {int(kMethodLabel), int(kMethod), int(kParetoLabel), int(kPareto), int(kParetoSpin)}) hide(id);
  if (m_mode == modeExternalOptimizer)
    for (int id : {int(kIterationsLabel), int(kIterations), int(kIterationsSpin), int(kFinalLabel), int(kFinal)})
      hide(id);
  if (m_mode == modeVANTOR) {
    hide(kFinalLabel);
    hide(kFinal);
    ::ShowWindow(Item(kMethodLabel), SW_SHOW);
    ::ShowWindow(Item(kMethod), SW_SHOW);
  }
  ::SendMessageW(Item(kIterationsSpin), UDM_SETBUDDY, reinterpret_cast<WPARAM>(Item(kIterations)), 0);
  ::SendMessageW(Item(kParetoSpin), UDM_SETBUDDY, reinterpret_cast<WPARAM>(Item(kPareto)), 0);
  return Control::Create(content);
}

// Collects the sizes Layout works with. Labels of hidden rows are measured too, so the label
// column does not change its width when a row appears later.
void StudyOptions::Measure() {
  int width = 0, height = 0;
  for (int id : {int(kIterationsLabel), int(kComputerLabel), int(kCoresLabel), int(kReuseLabel), int(kSaveLabel),
                 int(kFinalLabel), int(kMonitorLabel), int(kMethodLabel), int(kParetoLabel)}) {
    const SIZE size = MeasureChildText(Item(id));
    width = std::max<int>(width, size.cx);
    height = std::max<int>(height, size.cy);
  }
  m_labelWidth = width;
  RECT list{};
  ::GetWindowRect(Item(kComputer), &list);
  // For a drop-down list the window rectangle is that of the closed box, without its list, which
  // is the height a row has to hold.
  const int listHeight = list.bottom - list.top;
  m_checkWidth = 2 * ::GetSystemMetrics(SM_CXEDGE) + ::GetSystemMetrics(SM_CXMENUCHECK);
  m_checkHeight = 2 * ::GetSystemMetrics(SM_CYEDGE) + ::GetSystemMetrics(SM_CYMENUCHECK);
  m_editHeight = std::max(RowHeight(), height);
  m_listRowHeight = std::max(listHeight, height);
  m_checkRowHeight = std::max(m_checkHeight, height);
  // All rows share the height of the tallest kind, which keeps the distance between them even.
  // With list rows of 21, edit rows of 20 and check rows of 19 every row is 21 high.
  m_rowHeight = std::max({m_listRowHeight, m_editHeight, m_checkRowHeight});
}

// Places the rows from top to bottom for the current mode and records the height they take for
// GetHeight. It runs again whenever the size or the chosen method changes.
void StudyOptions::Layout() {
  if (!m_dialog.m_hWnd) return;
  RECT client{};
  m_dialog.GetClientRect(&client);
  const int x2 = m_labelWidth + 10;
  // The field width stops at 0, so a narrow panel gives empty fields rather than negative sizes.
  // With a client width of 200 and labels of 120 the fields start at 130 and are 70 wide; at a
  // client width of 100 they are 0 wide.
  const int w = std::max<int>(client.right - client.left - m_labelWidth - 10, 0);
  int y = client.top;
  int lastTop = y;
  // Puts a label and its field on the next row, centred in the row's height: a field of 18 in a
  // row of 22 starts 2 lower. For a combo box dropHeight is passed, as the height given to
  // MoveWindow then includes the opened list.
  auto row = [&](int labelId, int fieldId, int height, int fieldWidth, int dropHeight) {
    const int top = y + (m_rowHeight - height) / 2;
    ::MoveWindow(Item(labelId), 0, top, m_labelWidth, height, TRUE);
    ::MoveWindow(Item(fieldId), x2, top, fieldWidth, dropHeight ? dropHeight : height, TRUE);
    // The top is remembered before y moves on, because arrowsOf and the total at the end both need
    // the row just placed.
    lastTop = y;
    y += m_rowHeight + 4;
  };
  // A field with arrows leaves their width at its right end.
  const int arrows = ::GetSystemMetrics(SM_CXVSCROLL);
  // Must be called directly after the row the arrows belong to, since it takes the vertical place
  // from lastTop.
  auto arrowsOf = [&](int spinId) {
    ::MoveWindow(Item(spinId), x2 + std::max(w - arrows, 0), lastTop + (m_rowHeight - m_editHeight) / 2, arrows,
                 m_editHeight, TRUE);
  };
  if (m_mode != modeExternalOptimizer) {
    row(kIterationsLabel, kIterations, m_editHeight, std::max(w - arrows, 0), 0);
    arrowsOf(kIterationsSpin);
  }
  // Rows out of the layout still take the label column's size, so that a row shown later (the
  // Pareto count with the method) never shows its label cut.
  for (int id : {int(kMethodLabel), int(kParetoLabel), int(kIterationsLabel), int(kFinalLabel)})
    if (!::IsWindowVisible(Item(id))) ::MoveWindow(Item(id), 0, y, m_labelWidth, m_editHeight, FALSE);
  if (m_mode == modeVANTOR) {
    row(kMethodLabel, kMethod, m_listRowHeight, w, 200);
    // Index 1 is the Pareto method. With nothing selected the message returns -1, so the Pareto
    // row stays hidden and takes no space.
    const bool pareto = ::SendMessageW(Item(kMethod), CB_GETCURSEL, 0, 0) == 1;
    for (int id : {int(kParetoLabel), int(kPareto), int(kParetoSpin)})
      ::ShowWindow(Item(id), pareto ? SW_SHOW : SW_HIDE);
    if (pareto) {
      row(kParetoLabel, kPareto, m_editHeight, std::max(w - arrows, 0), 0);
      arrowsOf(kParetoSpin);
    }
  }
  row(kComputerLabel, kComputer, m_listRowHeight, w, 200);
  row(kCoresLabel, kCores, m_editHeight, w, 200);
  row(kReuseLabel, kReuse, m_checkRowHeight, m_checkWidth, 0);
  row(kSaveLabel, kSave, m_checkRowHeight, m_checkWidth, 0);
  if (m_mode != modeExternalOptimizer && m_mode != modeVANTOR) row(kFinalLabel, kFinal, m_checkRowHeight, m_checkWidth, 0);
  row(kMonitorLabel, kMonitor, m_checkRowHeight, m_checkWidth, 0);
  // Counted from the top of the last row. With seven rows of 22 and a gap of 4 the last one starts
  // at 6 * 26 = 156, which gives 156 + 22 + 4 = 182.
  m_total = lastTop - client.top + m_rowHeight + 4;
}

// A layout is made on demand when none has been made yet. The 10 covers the margins of 5 that
// SetRect leaves above and below, so a total of 182 asks for 192. Without a window Layout returns
// at once and the result is just 10.
int StudyOptions::GetHeight() {
  if (m_total == 0) Layout();
  return m_total + 10;
}

void StudyOptions::SetRect(const RECT& r) {
  if (!m_dialog.m_hWnd) return;
  m_dialog.MoveWindow(r.left + 5, r.top + 5, r.right - r.left - 10, r.bottom - r.top - 10);
  Layout();
}

long StudyOptions::Enable(bool enable) {
  if (!m_content) return 3;
  // The box for the final project is not in this list, because it also depends on the save box:
  // enabling the whole control must not enable it while saving is off.
  for (int id : {int(kIterations), int(kIterationsSpin), int(kComputer), int(kCores), int(kReuse), int(kSave),
                 int(kMonitor), int(kMethod)})
    ::EnableWindow(Item(id), enable);
  ::EnableWindow(Item(kFinal), enable && ::SendMessageW(Item(kSave), BM_GETCHECK, 0, 0) == BST_CHECKED);
  return 0;
}

// Fills the windows from the record. Writing the iterations text sends EN_CHANGE, which passes
// through OnCommand, clears the invalid mark and raises the changed signal during this call. The
// check and selection messages send no such notification, so what depends on them is updated by
// hand.
long StudyOptions::SetOptions(const znq_shared_array<VaristadComputer>& computers, const StudyOptionsRecord& o) {
  if (!m_content || !m_dialog.m_hWnd) return 3;
  ::SetWindowTextW(Item(kIterations), std::to_wstring(o.MaxIterations).c_str());
  HWND computer = Item(kComputer);
  ::SendMessageW(computer, CB_RESETCONTENT, 0, 0);
  // A computer name that is not in the list leaves the first entry chosen. The largest core count
  // is taken over all computers, not only the chosen one: machines with 8 and 32 cores offer the
  // numbers 1 to 32.
  int chosen = 0, largest = 0;
  for (std::size_t i = 0; i < computers.size(); ++i) {
    ::SendMessageW(computer, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(computers[i].name.c_str()));
    if (o.UseComputer && computers[i].name == o.Computer) chosen = static_cast<int>(i);
    largest = std::max(largest, computers[i].cores);
  }
  ::SendMessageW(computer, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  // The cores choice grows on every call, as the list is not emptied first.
  HWND cores = Item(kCores);
  ::SendMessageW(cores, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(services::LoadUIString(kAllCoresString).c_str()));
  // The entry for all cores comes first, so the number n sits at index n. That is why CPULimit can
  // be used directly as the index to select, and why GetOptions can read the index back as the
  // limit.
  for (int n = 1; n <= largest; ++n)
    ::SendMessageW(cores, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_wstring(n).c_str()));
  ::SendMessageW(cores, CB_SETCURSEL, static_cast<WPARAM>(o.UseCPULimit ? o.CPULimit : 0), 0);
  ::SendMessageW(Item(kReuse), BM_SETCHECK, o.TakePreviousResults ? BST_CHECKED : BST_UNCHECKED, 0);
  ::SendMessageW(Item(kSave), BM_SETCHECK, o.SaveProject ? BST_CHECKED : BST_UNCHECKED, 0);
  ::SendMessageW(Item(kFinal), BM_SETCHECK, o.SaveOnlyFinalProject ? BST_CHECKED : BST_UNCHECKED, 0);
  ::EnableWindow(Item(kFinal), o.SaveProject);
  ::SendMessageW(Item(kMonitor), BM_SETCHECK, o.CloseMonitor ? BST_CHECKED : BST_UNCHECKED, 0);
  // The order of the two texts fixes the meaning of OptimizationMethod: 0 is the single objective
  // and 1 the Pareto front, which Layout tests for.
  if (m_mode == modeVANTOR) {
    HWND method = Item(kMethod);
    for (const unsigned text : {kSingleObjectiveString, kParetoFrontString})
      ::SendMessageW(method, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(services::LoadUIString(text).c_str()));
    ::SendMessageW(method, CB_SETCURSEL, static_cast<WPARAM>(o.OptimizationMethod), 0);
    ::SetWindowTextW(Item(kPareto), std::to_wstring(o.ParetoCount).c_str());
    // Selecting by message raises no CBN_SELCHANGE, so the Pareto row has to be shown or hidden
    // here.
    Layout();
  }
  return 0;
}

// The return value only says whether the control has its windows; whether the record may be used
// is in valid. Iterations that are no integer return 0 with valid still false and the record
// untouched.
long StudyOptions::GetOptions(StudyOptionsRecord& o, bool& valid) {
  valid = false;
  if (!m_content || !m_dialog.m_hWnd) return 3;
  int iterations = 0;
  if (!ParseFlyoutInt(WindowTextOf(Item(kIterations)), iterations)) return 0;
  o.MaxIterations = iterations;
  o.OptimizationMethod = static_cast<int>(::SendMessageW(Item(kMethod), CB_GETCURSEL, 0, 0));
  int pareto = 0;
  // An unreadable Pareto count becomes 0 and does not make the record invalid, unlike the
  // iterations. The box is hidden in most modes and may well be empty.
  o.ParetoCount = ParseFlyoutInt(WindowTextOf(Item(kPareto)), pareto) ? pareto : 0;
  const int cores = static_cast<int>(::SendMessageW(Item(kCores), CB_GETCURSEL, 0, 0));
  // Index 0 is the entry for all cores and therefore means no limit; any number n below it stands
  // at index n.
  o.UseCPULimit = cores != 0;
  o.CPULimit = cores;
  HWND computer = Item(kComputer);
  const int chosen = static_cast<int>(::SendMessageW(computer, CB_GETCURSEL, 0, 0));
  o.UseComputer = chosen != 0;
  o.Computer = CZNQString();
  if (chosen >= 0) {
    const auto length = ::SendMessageW(computer, CB_GETLBTEXTLEN, static_cast<WPARAM>(chosen), 0);
    // CB_GETLBTEXT writes a terminator beyond the reported length, so there is one place more. An
    // error result is negative and is raised to 0 before it becomes a size.
    std::wstring text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
    ::SendMessageW(computer, CB_GETLBTEXT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
    o.Computer = CZNQString(text.c_str());
  }
  auto checked = [&](int id) { return ::SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; };
  o.TakePreviousResults = checked(kReuse);
  o.SaveProject = checked(kSave);
  o.SaveOnlyFinalProject = checked(kFinal);
  o.CloseMonitor = checked(kMonitor);
  valid = true;
  return 0;
}

// The signal carries no values: a handler is expected to call GetOptions and look at valid, since
// it is also raised while the iterations text is half typed.
FlyoutConnection StudyOptions::ConnectChanged(const std::function<void()>& handler) {
  if (!m_content) return FlyoutConnection();
  return MakeFlyoutConnection(m_changed.connect(handler));
}

void StudyOptions::SyncFinalCheck() {
  ::EnableWindow(Item(kFinal), ::SendMessageW(Item(kSave), BM_GETCHECK, 0, 0) == BST_CHECKED);
}

// Steps the number in an edit box and reports the change. Unreadable text counts as 0, so the up
// arrow writes 1.
void StudyOptions::Spin(int edit, int delta) {
  int value = 0;
  if (!ParseFlyoutInt(WindowTextOf(Item(edit)), value)) value = 0;
  // An up-down control without a range of its own runs from 100 at the bottom to 0 at the top, so
  // its up arrow reports a negative iDelta. That is why a delta that is not positive counts up.
  value += delta <= 0 ? 1 : -1;
  // Values below 1 are not written: stepping down from 1 leaves the 1 standing. The changed signal
  // is raised all the same.
  if (value >= 1) ::SetWindowTextW(Item(edit), std::to_wstring(value).c_str());
  m_changed();
}

bool StudyOptions::OnCommand(int id, int code) {
  switch (id) {
    case kIterations:
      // Every edit removes the mark and is reported at once; the text is judged only when the
      // focus leaves, so a number being typed does not turn the box red.
      if (code == EN_CHANGE) {
        m_invalid = false;
        ::InvalidateRect(Item(kIterations), nullptr, TRUE);
        m_changed();
        return true;
      }
      if (code == EN_KILLFOCUS) {
        int value = 0;
        if (!ParseFlyoutInt(WindowTextOf(Item(kIterations)), value)) {
          m_invalid = true;
          ::InvalidateRect(Item(kIterations), nullptr, TRUE);
        }
        return true;
      }
      return false;
    case kMethod:
      if (code != CBN_SELCHANGE) return false;
      if (m_mode == modeVANTOR) {
        // The rows are placed before the panel is asked for a new layout, so that GetHeight
        // already counts the Pareto row that has come or gone.
        Layout();
        RequestLayout();
      }
      m_changed();
      return true;
    case kComputer:
    case kCores:
      if (code != CBN_SELCHANGE) return false;
      SyncFinalCheck();
      m_changed();
      return true;
    case kReuse:
    case kSave:
    case kFinal:
    case kMonitor:
      if (code != BN_CLICKED) return false;
      SyncFinalCheck();
      m_changed();
      return true;
    case kPareto:
      // The Pareto count is reported when the focus leaves its box and not at each keystroke,
      // unlike the iterations.
      if (code != EN_KILLFOCUS) return false;
      SyncFinalCheck();
      m_changed();
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------------------------
// Experiment-count options

namespace {
// The scaled size is worked out at the first call and kept for the rest of the process, so a later
// change of the display scaling does not alter it.
int CountRowHeight() {
  static const int row = services::ScaleForDpi(22);
  return row;
}
int CountButtonHeight() {
  static const int button = services::ScaleForDpi(26);
  return button;
}
// The experiments options' gap between the rows, scaled as the rows are.
int ExperimentsGap() {
  static const int gap = services::ScaleForDpi(4);
  return gap;
}
}  // namespace

// Base of the options with an experiment count: a label, a number with arrows and a column of
// command buttons taken from a table. Derived classes pass the table and answer their own buttons
// in OnButton; the design button and the count are handled here for both.
CountOptionsBase::CountOptionsBase(std::vector<CommandButton> buttons, int minWidth, int gap)
    : m_dialog(*this), m_buttons(std::move(buttons)), m_minWidth(minWidth), m_gap(gap) {
  m_invalidBrush = ::CreateSolidBrush(kInvalidColor);
  m_dialog.onCommand = [this](int id, int code) {
    // Typing only updates the invalid look and the design button. The changed signal waits until
    // the focus leaves the box.
    if (id == kCount && code == EN_CHANGE) {
      UpdateValidity();
      return true;
    }
    if (id == kCount && code == EN_KILLFOCUS) {
      m_changed();
      return true;
    }
    if (code != BN_CLICKED) return false;
    // The design button is caught before the table is searched, so OnButton is never called for
    // it.
    if (id == kDesign) {
      RaiseHandled(m_design);
      return true;
    }
    for (const auto& button : m_buttons)
      if (button.id == id) {
        OnButton(id);
        return true;
      }
    return false;
  };
  m_dialog.onNotify = [this](NMHDR* header, LRESULT* result) {
    if (header->code != UDN_DELTAPOS || header->idFrom != kSpin) return false;
    int value = 0;
    std::wstring text = WindowTextOf(Item(kCount));
    // An empty box counts as 0, so the up arrow starts it at 1.
    if (text.empty()) text = L"0";
    if (ParseFlyoutInt(text, value)) {
      // There is no lower limit: stepping down from 1 writes 0, and UpdateValidity then marks the
      // box and disables the design button. Text that is no integer is left as it is, though the
      // notification still counts as handled.
      value += reinterpret_cast<const NMUPDOWN*>(header)->iDelta <= 0 ? 1 : -1;
      ::SetWindowTextW(Item(kCount), std::to_wstring(value).c_str());
      m_changed();
      UpdateValidity();
    }
    *result = 0;
    return true;
  };
  m_dialog.onColor = [this](HDC dc, HWND child, UINT message) -> HBRUSH {
    if (message == WM_CTLCOLOREDIT && child == Item(kCount) && m_invalid) {
      ::SetBkMode(dc, TRANSPARENT);
      return m_invalidBrush;
    }
    return nullptr;
  };
}

CountOptionsBase::~CountOptionsBase() {
  m_changed.disconnect_all_slots();
  m_design.disconnect_all_slots();
  if (m_tips) ::DestroyWindow(m_tips);
  // The button objects let go of their windows before the dialog destroys them, so no window is
  // left calling into an object that is about to be deleted.
  for (auto& button : m_iconButtons)
    if (button->m_hWnd) button->UnsubclassWindow();
  if (m_dialog.m_hWnd) m_dialog.DestroyWindow();
  if (m_invalidBrush) ::DeleteObject(m_invalidBrush);
}

bool CountOptionsBase::Create(Content* content) {
  std::vector<platform::resources::ControlTemplate> items = {
      tpl::Item(kLabel, WC_STATICW, L"Experiments:", SS_LEFT),
      tpl::Item(kCount, WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER),
      tpl::Item(kSpin, UPDOWN_CLASSW, L"", UDS_ARROWKEYS),
  };
  // The table's order is the tab order here and the order from top to bottom in Layout.
  for (const auto& b : m_buttons) items.push_back(tpl::Item(b.id, WC_BUTTONW, b.caption, BS_PUSHBUTTON | WS_TABSTOP));
  if (!m_dialog.Make(templates::Child(items), content)) return false;
  // The command buttons draw their picture beside their caption and say what they do in a tip.
  for (const auto& b : m_buttons) {
    auto button = std::make_unique<ButtonWithIcon>();
    // A button that cannot be subclassed stays a plain push button with its caption. It is not
    // added to m_iconButtons, so positions there need not match those in m_buttons.
    if (button->SubclassDlgItem(static_cast<UINT>(b.id), &m_dialog)) {
      button->SetIcon(b.icon);
      m_iconButtons.push_back(std::move(button));
    }
    // A tip number of 0 means the button has no tip, as with the Optimize button below.
    if (b.tip) SetFlyoutTip(m_tips, m_dialog.m_hWnd, Item(b.id), services::LoadUIString(b.tip));
  }
  // Measured once after Make has set the font. Layout relies on this width, so the label's text
  // must not change afterwards without measuring again.
  m_labelWidth = MeasureChildText(Item(kLabel)).cx;
  return Control::Create(content);
}

void CountOptionsBase::SetRect(const RECT& r) {
  if (!m_dialog.m_hWnd) return;
  m_dialog.MoveWindow(r.left + 5, r.top + 5, r.right - r.left - 10, r.bottom - r.top - 10);
  Layout();
}

void CountOptionsBase::Layout() {
  RECT client{};
  m_dialog.GetClientRect(&client);
  const int R = CountRowHeight(), B = CountButtonHeight();
  const int L = m_labelWidth;
  // With a client width of 300 and a label of 70 this leaves 220. At 10 or less the count, its
  // arrows and all buttons are hidden and only the label remains.
  const int w = client.right - client.left - L - 10;
  const bool fits = w > 10;
  ::MoveWindow(Item(kLabel), 0, 0, L, R, TRUE);
  const int arrows = ::GetSystemMetrics(SM_CXVSCROLL);
  ::MoveWindow(Item(kCount), L + 10, 0, std::max(w - arrows, 0), R, TRUE);
  ::MoveWindow(Item(kSpin), L + 10 + std::max(w - arrows, 0), 0, arrows, R, TRUE);
  for (int id : {int(kCount), int(kSpin)}) ::ShowWindow(Item(id), fits ? SW_SHOW : SW_HIDE);
  int y = R + m_gap;
  for (const auto& b : m_buttons) {
    ::MoveWindow(Item(b.id), L + 10, y, std::max(w, 0), B, TRUE);
    ::ShowWindow(Item(b.id), fits ? SW_SHOW : SW_HIDE);
    // The step is a row's height plus the gap, not a button's height. Without display scaling and
    // with a gap of 8 that is 30, which leaves 4 between buttons that are 26 high.
    y += R + m_gap;
  }
}

// A null count leaves the text alone and only brings the invalid look up to date.
long CountOptionsBase::ShowCount(const int* count) {
  if (!m_content || !Item(kCount)) return 3;
  if (count) ::SetWindowTextW(Item(kCount), std::to_wstring(*count).c_str());
  UpdateValidity();
  return 0;
}

// Here valid only means that the text could be read: an empty box gives 0 and valid, and negative
// numbers pass too. The lower limit of 1 is checked by UpdateValidity, so a caller that needs a
// positive count must test for it.
long CountOptionsBase::ReadCount(int* count, bool* valid) {
  if (valid) *valid = false;
  if (!m_content || !Item(kCount)) return 3;
  std::wstring text = WindowTextOf(Item(kCount));
  if (text.empty()) text = L"0";
  int value = 0;
  if (!ParseFlyoutInt(text, value)) return 3;
  if (count) *count = value;
  if (valid) *valid = true;
  return 0;
}

void CountOptionsBase::UpdateValidity() {
  std::wstring text = WindowTextOf(Item(kCount));
  if (text.empty()) text = L"0";
  int value = 0;
  const bool invalid = !ParseFlyoutInt(text, value) || value < 1;
  // Nothing happens unless the state flips, which spares the box a repaint and the button an
  // enable call at each keystroke.
  if (invalid == m_invalid) return;
  m_invalid = invalid;
  ::InvalidateRect(Item(kCount), nullptr, TRUE);
  ::EnableWindow(Item(kDesign), !invalid);
}

// A subscriber says through the reference that it dealt with the click. If none is connected, or
// none sets the flag, the focus goes to the count box so that the user can correct the number.
void CountOptionsBase::RaiseHandled(boost::signals2::signal<void(bool&)>& signal) {
  bool handled = false;
  signal(handled);
  if (!handled) ::SetFocus(Item(kCount));
}

ExperimentsOptions::ExperimentsOptions(int)
    : CountOptionsBase({{kDesign, L"Create experiments", L"IDB_DB_TREE_PARAMETRIC_STUDY_DESIGN_OF_EXPERIMENTS", 32448},
                        {kOptimize, L"Optimize", L"IDB_DB_TREE_PARAMETRIC_STUDY_OPTIMIZE", 0}},
                       360, ExperimentsGap()) {}

// Searches by control id, since a button whose subclassing failed has no entry in m_iconButtons.
// Returns null for such a button and for an unknown id.
ButtonWithIcon* CountOptionsBase::IconButton(int id) const {
  for (const auto& button : m_iconButtons)
    if (button->m_hWnd && ::GetDlgCtrlID(button->m_hWnd) == id) return button.get();
  return nullptr;
}

void ExperimentsOptions::OnButton(int id) {
  // The design button never arrives here, as the base class answers it first.
  if (id == kOptimize) RaiseHandled(m_optimize);
}

FlyoutConnection ExperimentsOptions::ConnectChanged(const std::function<void()>& handler) {
  return m_content ? MakeFlyoutConnection(m_changed.connect(handler)) : FlyoutConnection();
}
FlyoutConnection ExperimentsOptions::ConnectDesignClicked(const std::function<void(bool&)>& handler) {
  return m_content ? MakeFlyoutConnection(m_design.connect(handler)) : FlyoutConnection();
}
FlyoutConnection ExperimentsOptions::ConnectOptimizeClicked(const std::function<void(bool&)>& handler) {
  return m_content ? MakeFlyoutConnection(m_optimize.connect(handler)) : FlyoutConnection();
}

CharacterizationOptions::CharacterizationOptions(int)
    : CountOptionsBase({{kDesign, L"Create experiments", L"IDB_DB_TREE_PARAMETRIC_STUDY_DESIGN_OF_EXPERIMENTS", 32448},
                        {kCharacterize, L"Characterize", L"IDB_DB_TREE_PARAMETRIC_STUDY_CHARACTERIZATION", 7145},
                        {kExport, L"Export component", L"IDB_DB_MORVANT_UNITAK", 7147}},
                       300, 8) {}

void CharacterizationOptions::OnButton(int id) {
  // These two signals carry no handled flag, so unlike the design button they never move the focus
  // to the count box.
  if (id == kCharacterize) m_characterize();
  if (id == kExport) m_export();
}

FlyoutConnection CharacterizationOptions::ConnectChanged(const std::function<void()>& handler) {
  return m_content ? MakeFlyoutConnection(m_changed.connect(handler)) : FlyoutConnection();
}
FlyoutConnection CharacterizationOptions::ConnectDesignClicked(const std::function<void(bool&)>& handler) {
  return m_content ? MakeFlyoutConnection(m_design.connect(handler)) : FlyoutConnection();
}
FlyoutConnection CharacterizationOptions::ConnectCharacterizeClicked(const std::function<void()>& handler) {
  return m_content ? MakeFlyoutConnection(m_characterize.connect(handler)) : FlyoutConnection();
}
FlyoutConnection CharacterizationOptions::ConnectExportClicked(const std::function<void()>& handler) {
  return m_content ? MakeFlyoutConnection(m_export.connect(handler)) : FlyoutConnection();
}

// ---------------------------------------------------------------------------------------------
// Spin edit

SpinEdit::SpinEdit() : m_dialog(*this) {
  m_invalidBrush = ::CreateSolidBrush(kInvalidColor);
  m_dialog.onCommand = [this](int id, int code) {
    // The entered text is reported when the focus leaves the box. Whether it is acceptable is for
    // the subscriber to decide, which answers with MarkInvalid if it is not.
    if (id == kEdit && code == EN_KILLFOCUS) {
      m_entered();
      return true;
    }
    if (id == kEdit && code == EN_CHANGE) {
      // The first change after MarkInvalid takes the mark away again; without a mark no repaint is
      // needed.
      if (m_invalid) {
        m_invalid = false;
        m_dialog.Invalidate();
      }
      return true;
    }
    if (id == kFx && code == BN_CLICKED) {
      m_fxClicked();
      return true;
    }
    return false;
  };
  m_dialog.onNotify = [this](NMHDR* header, LRESULT* result) {
    if (header->code != UDN_DELTAPOS || header->idFrom != kSpin) return false;
    // Only the direction is reported and the text is not touched. The subscriber works out the
    // next value and writes it with SetText, so the box can hold expressions or units as well as
    // plain numbers.
    if (reinterpret_cast<const NMUPDOWN*>(header)->iDelta < 1)
      m_up();
    else
      m_down();
    *result = 0;
    return true;
  };
  m_dialog.onColor = [this](HDC dc, HWND child, UINT message) -> HBRUSH {
    if (message == WM_CTLCOLOREDIT && child == Item(kEdit) && m_invalid) {
      ::SetBkMode(dc, TRANSPARENT);
      return m_invalidBrush;
    }
    return nullptr;
  };
}

SpinEdit::~SpinEdit() {
  for (auto* signal : {&m_entered, &m_up, &m_down, &m_fxClicked}) signal->disconnect_all_slots();
  if (m_tips) ::DestroyWindow(m_tips);
  if (m_dialog.m_hWnd) m_dialog.DestroyWindow();
  // A static control does not own a bitmap set through STM_SETIMAGE, so this object has to delete
  // it, and does so after the window that shows it is gone.
  if (m_picture) ::DeleteObject(m_picture);
  if (m_invalidBrush) ::DeleteObject(m_invalidBrush);
}

bool SpinEdit::Create(Content* content) {
  auto t = templates::Child({
      tpl::Item(kPicture, WC_STATICW, L"", SS_BITMAP),
      tpl::Item(kEdit, WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER),
      tpl::Item(kSpin, UPDOWN_CLASSW, L"", UDS_ARROWKEYS),
      tpl::Item(kFx, WC_BUTTONW, L"f(x)", BS_PUSHBUTTON | WS_TABSTOP),
  });
  // The f(x) button always exists but starts hidden; ShowFxButton only switches its visibility and
  // the space Layout keeps for it.
  if (!m_dialog.Make(t, content)) return false;
  ::ShowWindow(Item(kFx), SW_HIDE);
  return Control::Create(content);
}

void SpinEdit::Layout() {
  if (!Item(kEdit) || !Item(kSpin) || !Item(kPicture) || !Item(kFx)) return;
  RECT r{};
  m_dialog.GetClientRect(&r);
  const SIZE picture = FlyoutImageSize();
  const int H = RowHeight();
  const int arrows = ::GetSystemMetrics(SM_CXVSCROLL);
  // With a client width of 200, a picture of 16 and no f(x) button the field gets 200 - 16 - 12 =
  // 172. With the button it gets 151 and ends at 179, while the button starts at 184, which leaves
  // a gap of 5.
  int width = r.right - r.left - picture.cx - 12 - (m_fx ? picture.cx + 5 : 0);
  width = std::max(width, 0);
  ::MoveWindow(Item(kEdit), r.left + picture.cx + 12, r.top, std::max(width - arrows, 0), H, TRUE);
  ::MoveWindow(Item(kSpin), r.left + picture.cx + 12 + std::max(width - arrows, 0), r.top, arrows, H, TRUE);
  ::MoveWindow(Item(kPicture), r.left, r.top + (H - picture.cy) / 2, picture.cx, picture.cy, TRUE);
  if (m_fx) ::MoveWindow(Item(kFx), r.right - picture.cx, r.top, picture.cx, H, TRUE);
}

void SpinEdit::SetRect(const RECT& r) {
  if (!m_dialog.m_hWnd) return;
  // The margins are 7 at the left and right and 6 at the top; there is none at the bottom.
  m_dialog.MoveWindow(r.left + 7, r.top + 6, r.right - r.left - 14, r.bottom - r.top - 6);
  Layout();
}

long SpinEdit::Enable(bool enable) {
  if (!m_content || !m_dialog.m_hWnd) return 3;
  // The wish is kept apart from the lock, so SetLocked can apply it again. A locked control that
  // is enabled refuses typing and stepping, while its f(x) button still works.
  m_enabled = enable;
  ::EnableWindow(Item(kEdit), enable && !m_locked);
  ::EnableWindow(Item(kSpin), enable && !m_locked);
  ::EnableWindow(Item(kPicture), enable);
  ::EnableWindow(Item(kFx), enable);
  return 0;
}

long SpinEdit::SetIcon(int kind) {
  if (!m_content || !Item(kPicture)) return 3;
  const CZNQString name = GetVariationBitmapName(kind);
  HBITMAP picture = name.IsEmpty() ? nullptr : LoadFlyoutPicture(name.c_str());
  // The new picture is loaded before the old one is given up, so an unknown kind or a failed load
  // leaves the current picture in place.
  if (!picture) return 3;
  if (m_picture) ::DeleteObject(m_picture);
  m_picture = picture;
  ::SendMessageW(Item(kPicture), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_picture));
  ::ShowWindow(Item(kPicture), SW_SHOW);
  return 0;
}

// Setting the text sends EN_CHANGE, which clears an invalid mark. To show a text as invalid, call
// this first and MarkInvalid afterwards.
long SpinEdit::SetText(const wchar_t* text) {
  if (!m_content || !Item(kEdit)) return 3;
  if (!text) return 11;
  ::SetWindowTextW(Item(kEdit), text);
  return 0;
}

long SpinEdit::GetText(CZNQString& text) {
  if (!m_content || !Item(kEdit)) return 3;
  text = CZNQString(WindowTextOf(Item(kEdit)).c_str());
  return 0;
}

long SpinEdit::MarkInvalid() {
  if (!m_content || !m_dialog.m_hWnd) return 3;
  m_invalid = true;
  m_dialog.Invalidate();
  ::InvalidateRect(Item(kEdit), nullptr, TRUE);
  return 0;
}

long SpinEdit::ShowFxButton(bool show) {
  if (!m_content || !Item(kFx)) return 3;
  // Layout reads this flag to decide whether to keep room for the button, so it is set before
  // Layout is called.
  m_fx = show;
  ::ShowWindow(Item(kFx), show ? SW_SHOW : SW_HIDE);
  Layout();
  return 0;
}

long SpinEdit::SetLocked(bool locked) {
  if (!m_content) return 3;
  m_locked = locked;
  // Enable combines the remembered state with the new lock, so unlocking does not enable a control
  // that was disabled.
  return Enable(m_enabled);
}

long SpinEdit::SetTooltip(const wchar_t* text) {
  // A null text is taken as an empty one here, whereas SetText refuses it with 11.
  m_tooltip = text ? text : L"";
  if (!m_content || !m_dialog.m_hWnd) return 0;
  // The same words over the whole field: its picture, its edit box and its f(x) button.
  for (HWND tool : {m_dialog.m_hWnd, Item(kPicture), Item(kEdit), Item(kFx)})
    if (tool) SetFlyoutTip(m_tips, m_dialog.m_hWnd, tool, m_tooltip);
  return 0;
}

FlyoutConnection SpinEdit::ConnectEditFinished(const std::function<void()>& handler) {
  return m_content ? MakeFlyoutConnection(m_entered.connect(handler)) : FlyoutConnection();
}
FlyoutConnection SpinEdit::ConnectStepUp(const std::function<void()>& handler) {
  return m_content ? MakeFlyoutConnection(m_up.connect(handler)) : FlyoutConnection();
}
FlyoutConnection SpinEdit::ConnectStepDown(const std::function<void()>& handler) {
  return m_content ? MakeFlyoutConnection(m_down.connect(handler)) : FlyoutConnection();
}
FlyoutConnection SpinEdit::ConnectFxClicked(const std::function<void()>& handler) {
  return m_content ? MakeFlyoutConnection(m_fxClicked.connect(handler)) : FlyoutConnection();
}

// ---------------------------------------------------------------------------------------------
// Combo box

ComboBox::ComboBox() : m_dialog(*this), m_background(::GetSysColor(COLOR_BTNFACE)) {
  m_dialog.onCommand = [this](int id, int code) {
    // CBN_SELCHANGE comes only from the user's choice, so SetCurSel and SetItems do not raise the
    // signal.
    if (id != kList || code != CBN_SELCHANGE) return false;
    m_changed();
    return true;
  };
  // The box asks its pane for its colours: the content's background, else the one kept.
  m_dialog.onColor = [this](HDC, HWND child, UINT) -> HBRUSH {
    if (child != List()) return nullptr;
    COLORREF colour = m_background;
    if (COLORREF content = 0; GetBackgroundColor(content)) colour = content;
    // The brush is remade only when the colour differs from the last one used. m_background serves
    // both as that record and as the fallback when the content names no colour.
    if (!m_brush || colour != m_background) {
      if (m_brush) ::DeleteObject(m_brush);
      m_brush = ::CreateSolidBrush(colour);
      m_background = colour;
    }
    return m_brush;
  };
}

ComboBox::~ComboBox() {
  m_changed.disconnect_all_slots();
  if (m_tips) ::DestroyWindow(m_tips);
  if (m_dialog.m_hWnd) m_dialog.DestroyWindow();
  if (m_brush) ::DeleteObject(m_brush);
}

bool ComboBox::Create(Content* content) {
  if (!m_dialog.Make(templates::Child({tpl::Item(kList, WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_TABSTOP)}), content))
    return false;
  return Control::Create(content);
}

// The closed box plus the gap of 6 that SetRect leaves above it. Before the window exists the
// rectangle is empty and the result is 6.
int ComboBox::GetHeight() {
  RECT box{};
  if (HWND list = List()) ::GetWindowRect(list, &box);
  return static_cast<int>(box.bottom - box.top) + 6;
}

void ComboBox::SetRect(const RECT& r) {
  if (!m_dialog.m_hWnd) return;
  m_dialog.MoveWindow(r.left + 7, r.top + 6, r.right - r.left - 14, r.bottom - r.top - 6);
  // The box fills its pane; its list opens as far as its items ask.
  RECT c{};
  m_dialog.GetClientRect(&c);
  ::MoveWindow(List(), 0, 0, c.right, c.bottom, TRUE);
}

long ComboBox::GetText(CZNQString& text) {
  if (!m_content || !List()) return 3;
  // In a box of this style the window text is the text of the selected item, and it is empty when
  // nothing is selected.
  const int length = ::GetWindowTextLengthW(List());
  std::wstring read(static_cast<std::size_t>(length) + 1, L'\0');
  ::GetWindowTextW(List(), read.data(), length + 1);
  read.resize(static_cast<std::size_t>(length));
  text = CZNQString(read.c_str());
  return 0;
}

long ComboBox::SetTooltip(const wchar_t* text) {
  if (!m_content || !List()) return 3;
  if (!text) return 11;
  m_tipText = text;
  // An empty text removes the tip window altogether. The handle is cleared with it, so that
  // neither a later call nor the destructor uses a destroyed window.
  if (m_tipText.empty()) {
    if (m_tips) ::DestroyWindow(m_tips);
    m_tips = nullptr;
    return 0;
  }
  // One tip over the pane and one over the box, both with the text.
  SetFlyoutTip(m_tips, m_dialog.m_hWnd, m_dialog.m_hWnd, m_tipText);
  SetFlyoutTip(m_tips, m_dialog.m_hWnd, List(), m_tipText);
  return 0;
}

long ComboBox::ResetContent() {
  if (!m_content || !List()) return 3;
  ::SendMessageW(List(), CB_RESETCONTENT, 0, 0);
  return 0;
}

// Replaces the whole list and leaves nothing selected, so a caller that wants a choice shown calls
// SetCurSel afterwards. The box does not sort, so indexes match those of the array.
long ComboBox::SetItems(const znq_shared_array<CZNQString>& items) {
  if (!m_content || !List()) return 3;
  ::SendMessageW(List(), CB_RESETCONTENT, 0, 0);
  for (const auto& item : items) ::SendMessageW(List(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  return 0;
}

// An index of -1 clears the selection.
long ComboBox::SetCurSel(int index) {
  if (!m_content || !List()) return 3;
  ::SendMessageW(List(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  return 0;
}

// With nothing selected the call still returns 0 and index is -1, so the caller has to test the
// index itself.
long ComboBox::GetCurSel(int& index) {
  if (!m_content || !List()) return 3;
  index = static_cast<int>(::SendMessageW(List(), CB_GETCURSEL, 0, 0));
  return 0;
}

FlyoutConnection ComboBox::ConnectSelectionChanged(const std::function<void()>& handler) {
  return m_content ? MakeFlyoutConnection(m_changed.connect(handler)) : FlyoutConnection();
}

// ---------------------------------------------------------------------------------------------
// Optimisation properties

COptimizeProperties::COptimizeProperties()
    : m_dialog(*this), m_warning(LoadFlyoutPicture(L"IDB_A_EXCLAMATION")), m_image(FlyoutImageSize()) {
  m_dialog.onCommand = [this](int id, int code) {
    // Subscribers hear of the click first, then the factor's fields are enabled or disabled for
    // the new choice.
    if ((id == kFirst || id == kSecond || id == kThird) && code == BN_CLICKED) {
      m_changed();
      EnableFactor();
      return true;
    }
    return false;
  };
  m_dialog.onNotify = [this](NMHDR* header, LRESULT* result) {
    if (header->code != UDN_DELTAPOS || header->idFrom != kSpin) return false;
    double value = 1;
    GetValue(value);
    // A step is 0.01 and the result is held between 1 and 2: stepping down from 1.00 stays at
    // 1.00, a typed 5 becomes 2.00, and unreadable text, which reads as 0, becomes 1.00.
    value += reinterpret_cast<const NMUPDOWN*>(header)->iDelta < 1 ? 0.01 : -0.01;
    SetValue(std::clamp(value, 1.0, 2.0));
    m_changed();
    *result = 0;
    return true;
  };
}

COptimizeProperties::~COptimizeProperties() {
  m_changed.disconnect_all_slots();
  if (m_dialog.m_hWnd) m_dialog.DestroyWindow();
  if (m_warning) ::DeleteObject(m_warning);
}

bool COptimizeProperties::Create(Content* content) {
  // Only the first of the three buttons also gets WS_GROUP, which puts them in one group: choosing
  // one by a click clears the other two.
  const DWORD radio = BS_AUTORADIOBUTTON | WS_TABSTOP;
  // The warning picture shows once it holds its bitmap.
  auto picture = tpl::Item(kPicture, WC_STATICW, L"", SS_BITMAP);
  // Item adds WS_VISIBLE to every control, so it has to be taken out again here.
  picture.style &= ~static_cast<DWORD>(WS_VISIBLE);
  auto t = templates::Child({
      tpl::Item(kFirst, WC_BUTTONW, L"", radio | WS_GROUP),
      tpl::Item(kSecond, WC_BUTTONW, L"", radio),
      tpl::Item(kThird, WC_BUTTONW, L"", radio),
      tpl::Item(kFirstLabel, WC_STATICW, services::LoadUIString(41711).c_str(), SS_LEFT),
      tpl::Item(kSecondLabel, WC_STATICW, services::LoadUIString(41712).c_str(), SS_LEFT),
      tpl::Item(kThirdLabel, WC_STATICW, services::LoadUIString(41713).c_str(), SS_LEFT),
      picture,
      tpl::Item(kFactor, WC_EDITW, L"1.00", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER),
      tpl::Item(kSpin, UPDOWN_CLASSW, L"", UDS_ARROWKEYS),
  });
  if (!m_dialog.Make(t, content)) return false;
  // Runs after Make because it needs the created labels with their font; GetHeight and SetRect use
  // the sizes it stores.
  Measure();
  if (HWND picture = Item(kPicture); picture && m_warning) {
    ::SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_warning));
    ::ShowWindow(picture, SW_SHOW);
  }
  return Control::Create(content);
}

void COptimizeProperties::Measure() {
  m_labelWidth = m_labelHeight = 0;
  for (int id : {int(kFirstLabel), int(kSecondLabel), int(kThirdLabel)}) {
    const SIZE size = MeasureChildText(Item(id));
    m_labelWidth = std::max<int>(m_labelWidth, size.cx);
    m_labelHeight = std::max<int>(m_labelHeight, size.cy);
  }
  RECT edit{};
  ::GetWindowRect(Item(kFactor), &edit);
  // The edit box gets at least the common row height, even if it was created smaller.
  m_editHeight = std::max<int>(edit.bottom - edit.top, RowHeight());
}

// With labels 13 high and an edit box of 20 this is 39 + 20 + 122 = 181. SetRect takes 10 off for
// the margins and puts the factor at 4 * 13 + 64 = 116, so the box ends at 136 within the
// remaining 171.
int COptimizeProperties::GetHeight() { return 3 * m_labelHeight + m_editHeight + 122; }

void COptimizeProperties::SetRect(const RECT& r) {
  if (!m_dialog.m_hWnd) return;
  m_dialog.MoveWindow(r.left + 5, r.top + 5, r.right - r.left - 10, r.bottom - r.top - 10);
  RECT c{};
  m_dialog.GetClientRect(&c);
  const int w = m_image.cx, h = m_image.cy, lw = m_labelWidth, lh = m_labelHeight;
  // The rows are a label's height plus 16 apart: labels of 13 give tops of 13, 42 and 71. Changing
  // these numbers means changing the factor's top and GetHeight with them.
  const int rows[] = {c.top + lh, c.top + 2 * lh + 16, c.top + 3 * lh + 32};
  const int radios[] = {kFirst, kSecond, kThird}, labels[] = {kFirstLabel, kSecondLabel, kThirdLabel};
  for (int i = 0; i < 3; ++i) {
    ::MoveWindow(Item(radios[i]), 4, rows[i], w, h, TRUE);
    ::MoveWindow(Item(labels[i]), w + 16, rows[i], lw, lh, TRUE);
  }
  const int factorTop = c.top + 4 * lh + 64;
  ::MoveWindow(Item(kPicture), 0, factorTop, w, h, TRUE);
  ::MoveWindow(Item(kFactor), w + 16, factorTop, std::max<int>(c.right - c.left - w - 16, 0), m_editHeight, TRUE);
  // The arrows follow their buddy.
  ::SendMessageW(Item(kSpin), UDM_SETBUDDY, reinterpret_cast<WPARAM>(Item(kFactor)), 0);
}

void COptimizeProperties::EnableFactor() {
  // The factor belongs to the second and third choices, so its fields are disabled while the first
  // is checked.
  const bool on = ::SendMessageW(Item(kFirst), BM_GETCHECK, 0, 0) != BST_CHECKED;
  for (int id : {int(kPicture), int(kFactor), int(kSpin)}) ::EnableWindow(Item(id), on);
}

long COptimizeProperties::SetMode(int option) {
  const int ids[] = {kFirst, kSecond, kThird};
  if (option >= 0 && option <= 2) ::SendMessageW(Item(ids[option]), BM_SETCHECK, BST_CHECKED, 0);
  // Checking a button by message sends no click, so the factor's fields are switched here, and the
  // changed signal is not raised.
  for (int id : {int(kPicture), int(kFactor), int(kSpin)}) ::EnableWindow(Item(id), option != 0);
  return 0;
}

// The modes 0, 1 and 2 follow the order of the buttons. With none checked the result is 3 and kind
// is left as it was.
long COptimizeProperties::GetMode(int& kind) {
  if (!m_content) return 3;
  const int ids[] = {kFirst, kSecond, kThird};
  for (int i = 0; i < 3; ++i)
    if (::SendMessageW(Item(ids[i]), BM_GETCHECK, 0, 0) == BST_CHECKED) {
      kind = i;
      return 0;
    }
  return 3;
}

// Accepts a comma or a point as the decimal sign, whatever the user's locale: "1,25" gives 1.25,
// "1.5x" gives 1.5 and an empty box gives 0. The range of 1 to 2 is not applied here, so a typed
// value outside it is returned unchanged.
long COptimizeProperties::GetValue(double& importance) {
  std::wstring text = WindowTextOf(Item(kFactor));
  std::replace(text.begin(), text.end(), L',', L'.');
  // The "C" reading: the leading number, 0 without one.
  std::wistringstream in(text);
  in.imbue(std::locale::classic());
  double value = 0;
  if (!(in >> value)) value = 0;
  importance = value;
  return 0;
}

// Two decimals are kept, so 1.256 is shown and read back as 1.26. If the C locale writes a decimal
// comma, GetValue turns it into a point again.
long COptimizeProperties::SetValue(double importance) {
  wchar_t text[64];
  std::swprintf(text, 64, L"%.2f", importance);
  ::SetWindowTextW(Item(kFactor), text);
  return 0;
}

FlyoutConnection COptimizeProperties::ConnectChanged(const std::function<void()>& handler) {
  return m_content ? MakeFlyoutConnection(m_changed.connect(handler)) : FlyoutConnection();
}

// ---------------------------------------------------------------------------------------------
// Selection box

namespace {
// One counter serves all selection boxes, so an item id is not shared by two boxes of the process.
int& SelectionBoxLastId() {
  static int last = 0;
  return last;
}
}  // namespace

SelectionBox::SelectionBox(bool multiple) : m_multiple(multiple), m_dialog(*this) {
  m_dialog.onPaint = [this](HDC dc, const RECT& client) {
    // The icon at the top-left corner, the band right of it around the list.
    RECT bandRect = client;
    // With an icon the whole area is first filled with the face colour, and the band then starts 2
    // pixels right of the icon. White pixels of the icon are left out, so the face colour shows
    // through them.
    if (m_icon) {
      HBRUSH face = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
      ::FillRect(dc, &client, face);
      ::DeleteObject(face);
      HDC memory = ::CreateCompatibleDC(dc);
      HGDIOBJ old = ::SelectObject(memory, m_icon);
      ::TransparentBlt(dc, client.left, client.top, m_iconSize.cx, m_iconSize.cy, memory, 0, 0, m_iconSize.cx,
                       m_iconSize.cy, RGB(255, 255, 255));
      ::SelectObject(memory, old);
      ::DeleteDC(memory);
      bandRect.left += m_iconSize.cx + 2;
    }
    HBRUSH band = ::CreateSolidBrush(BandColor());
    ::FillRect(dc, &bandRect, band);
    ::DeleteObject(band);
    // The header is drawn last, as the band would otherwise cover it.
    PaintHeader(dc);
  };
  m_dialog.onColor = [this](HDC dc, HWND child, UINT message) -> HBRUSH {
    if (message != WM_CTLCOLORLISTBOX || child != List()) return nullptr;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(0, 0, 0));
    // The list colour depends on the active and enabled state, so the brush is made anew for each
    // request. The previous one is kept in a member because the list still needs the returned
    // brush after this callback ends.
    if (m_listBrush) ::DeleteObject(m_listBrush);
    m_listBrush = ::CreateSolidBrush(ListColor());
    return m_listBrush;
  };
  m_dialog.onCommand = [this](int id, int code) {
    // The focus makes the box active once; the flag keeps later focus changes from reporting
    // again. Activate is told not to notify, because the signal is raised here.
    if (id == kList && code == LBN_SETFOCUS && !m_active) {
      Activate(false);
      m_activated();
      return true;
    }
    if (id == kList && code == LBN_SELCHANGE) {
      m_selection();
      return true;
    }
    return false;
  };
  m_dialog.onMessage = [this](UINT msg, WPARAM, LPARAM lp, LRESULT* result) {
    if (msg != WM_CONTEXTMENU) return false;
    // The position is read as signed numbers, since screens left of or above the main one have
    // negative coordinates. A menu asked for from the keyboard arrives as -1, -1, which
    // ShowContextMenu tests for.
    ShowContextMenu(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    *result = 0;
    return true;
  };
}

namespace {
// The list's keys pass through here first: Delete removes the current item, then the list
// handles the key as it always does.
LRESULT CALLBACK SelectionListProc(HWND list, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  // The item is removed before the list sees the key, so the default handling already works on the
  // shorter list.
  if (msg == WM_KEYDOWN && wp == VK_DELETE) reinterpret_cast<SelectionBox*>(ref)->RemoveCurrent();
  return ::DefSubclassProc(list, msg, wp, lp);
}
}  // namespace

SelectionBox::~SelectionBox() {
  m_removed.disconnect_all_slots();
  m_activated.disconnect_all_slots();
  m_selection.disconnect_all_slots();
  m_context.disconnect_all_slots();
  // The subclass holds a raw pointer to this object, so it is taken off before the list's window
  // is destroyed.
  if (HWND list = List()) ::RemoveWindowSubclass(list, &SelectionListProc, 0);
  if (m_dialog.m_hWnd) m_dialog.DestroyWindow();
  if (m_listBrush) ::DeleteObject(m_listBrush);
  if (m_picture) ::DeleteObject(m_picture);
  if (m_icon) ::DeleteObject(m_icon);
  if (m_tips) ::DestroyWindow(m_tips);
}

bool SelectionBox::Create(Content* content) {
  // Sorting means that an item's index can change with each addition, which is why items are known
  // by an id kept in their item data. LBS_NOTIFY is needed for the selection and focus
  // notifications handled above.
  const DWORD style = WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT |
                      (m_multiple ? LBS_EXTENDEDSEL : 0);
  if (!m_dialog.Make(templates::Child({tpl::Item(kList, WC_LISTBOXW, L"", style)}), content)) return false;
  ::SetWindowSubclass(List(), &SelectionListProc, 0, reinterpret_cast<DWORD_PTR>(this));
  return Control::Create(content);
}

COLORREF SelectionBox::ListColor() const {
  // The disabled look wins over the active one, so a disabled box shows the face colour even while
  // it is active.
  if (m_dialog.m_hWnd && !m_dialog.IsWindowEnabled()) return ::GetSysColor(COLOR_BTNFACE);
  return m_active ? kActiveList : ::GetSysColor(COLOR_WINDOW);
}

COLORREF SelectionBox::BandColor() const {
  return m_active ? kActiveBand : ::GetSysColor(COLOR_ACTIVEBORDER);
}

int SelectionBox::GetHeight() {
  HWND list = List();
  if (!list) return services::ScaleForDpi(50) + 10 + HeaderHeight();
  const int itemHeight = static_cast<int>(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  const int count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
  // Grows with the items but not below a minimum. Without display scaling, five items of 16 give
  // 86 and with the margins 96, plus the header; an empty list gives 60 plus the header.
  return services::ScaleForDpi(std::max(itemHeight * count + 6, 50)) + 10 + HeaderHeight();
}

void SelectionBox::SetRect(const RECT& r) {
  if (!m_dialog.m_hWnd) return;
  m_dialog.MoveWindow(r.left + 5, r.top + 5, r.right - r.left - 10, r.bottom - r.top - 10);
  RECT c{};
  m_dialog.GetClientRect(&c);
  // The list sits right of the icon, 3 pixels inside the band; the header line, when the box
  // has one, above it.
  const int icon = m_icon ? m_iconSize.cx + 2 : 0;
  const int top = c.top + 3 + HeaderHeight();
  ::MoveWindow(List(), c.left + icon + 3, top, std::max<int>(c.right - c.left - icon - 6, 0),
               std::max<int>(c.bottom - top - 3, 0), TRUE);
  // The icon, the band and the header are painted by the dialog itself, so a new size needs a full
  // repaint.
  m_dialog.Invalidate();
}

long SelectionBox::Enable(bool enable) {
  if (!m_content) return 3;
  m_dialog.EnableWindow(enable);
  ::InvalidateRect(List(), nullptr, TRUE);
  m_dialog.Invalidate();
  return 0;
}

long SelectionBox::Show(bool show) {
  if (!m_content) return 3;
  m_dialog.ShowWindow(show ? SW_SHOW : SW_HIDE);
  return 0;
}

// Empties the list without raising the removed signal, which is kept for removals made by the
// user.
long SelectionBox::ResetContent() {
  if (!m_content || !List()) return 3;
  ::SendMessageW(List(), LB_RESETCONTENT, 0, 0);
  return 0;
}

long SelectionBox::AddItem(const wchar_t* text, int* id) {
  if (!m_content || !List()) return 3;
  if (!text) return 11;
  // The list is sorted, so the returned index is where the text landed and not the end. Errors are
  // negative, and no id is used up for them.
  const auto index = ::SendMessageW(List(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  if (index < 0) return 3;
  // Ids start at 1, which leaves 0 free for SelectedId to mean that there is no item.
  const int given = ++SelectionBoxLastId();
  if (id) *id = given;
  ::SendMessageW(List(), LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(given));
  // One item more can make the box taller, so the panel is asked to place its controls again.
  RequestLayout();
  return 0;
}

// The ids come in the order of the sorted list, not in the order of the AddItem calls.
long SelectionBox::GetItems(znq_shared_array<int>& ids) {
  if (!m_content || !List()) return 3;
  ids = znq_shared_array<int>();
  const int count = static_cast<int>(::SendMessageW(List(), LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    ids.push_back(static_cast<int>(::SendMessageW(List(), LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
  return 0;
}

// The signals belong to the object and not to its windows, so the Connect methods of this class
// also work before Create.
FlyoutConnection SelectionBox::ConnectItemsRemoved(const std::function<void()>& handler) {
  return MakeFlyoutConnection(m_removed.connect(handler));
}

FlyoutConnection SelectionBox::ConnectActivated(const std::function<void()>& handler) {
  return MakeFlyoutConnection(m_activated.connect(handler));
}

int SelectionBox::SelectedId() const {
  HWND list = List();
  if (!list) return 0;
  const auto index = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (index < 0) return 0;
  return static_cast<int>(::SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

void SelectionBox::ClearListSelection() {
  if (HWND list = List()) ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

int SelectionBox::ItemCount() const {
  HWND list = List();
  return list ? static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0)) : 0;
}

// Raises no signal. Activate of another box calls this, so subscribers hear only of the box that
// became active.
long SelectionBox::Deactivate() {
  if (!m_active) return 0;
  m_active = false;
  ::InvalidateRect(List(), nullptr, TRUE);
  m_dialog.Invalidate();
  return 0;
}

long SelectionBox::GetActive(bool* active) {
  if (active) *active = m_active;
  return 0;
}

long SelectionBox::GetSelected(znq_shared_array<int>& ids) {
  if (!m_content) return 3;
  ids = znq_shared_array<int>();
  if (ItemCount() > 0 && ::SendMessageW(List(), LB_GETCURSEL, 0, 0) >= 0) ids.push_back(SelectedId());
  return 0;
}

long SelectionBox::ClearSelection() {
  if (!m_content) return 3;
  // Index -1 clears every item of a multiple-selection list; a single-selection list keeps its.
  if (ItemCount() > 0) ::SendMessageW(List(), LB_SETSEL, FALSE, static_cast<LPARAM>(-1));
  return 0;
}

long SelectionBox::GetCount(int* count) {
  if (!m_content) return 3;
  if (count) *count = ItemCount();
  return 0;
}

long SelectionBox::SetIcon(int kind) {
  if (!m_content) return 3;
  if (m_icon) ::DeleteObject(m_icon);
  // The old icon is dropped before the new one is looked up, so a kind without a picture leaves
  // the box with no icon, a size of 0 and a result of 11.
  m_icon = nullptr;
  m_iconSize = SIZE{0, 0};
  const CZNQString name = GetVariationBitmapName(kind);
  HBITMAP loaded = name.str().empty() ? nullptr : LoadFlyoutPicture(name.str().c_str());
  if (!loaded) return 11;
  // The screen's kind of bitmap, which keyed drawing takes.
  m_icon = static_cast<HBITMAP>(::CopyImage(loaded, IMAGE_BITMAP, 0, 0, 0));
  ::DeleteObject(loaded);
  // The list's place depends on the icon's width, which is read here; the list itself moves with
  // the next SetRect.
  BITMAP info{};
  ::GetObjectW(m_icon, sizeof(info), &info);
  m_iconSize = SIZE{info.bmWidth, info.bmHeight};
  m_dialog.Invalidate();
  return 0;
}

RECT SelectionBox::IconRect() const {
  if (!m_icon || !m_dialog.m_hWnd) return RECT{0, 0, 0, 0};
  RECT c{};
  ::GetClientRect(m_dialog.m_hWnd, &c);
  return RECT{c.left, c.top, c.left + m_iconSize.cx, c.top + m_iconSize.cy};
}

long SelectionBox::SetTooltip(const wchar_t* text) {
  if (!m_content) return 3;
  if (!text) return 11;
  m_tooltip = text;
  if (m_tooltip.empty()) {
    if (m_tips) ::DestroyWindow(m_tips);
    // The handle is cleared with the window, so the destructor does not destroy it a second time.
    m_tips = nullptr;
    return 0;
  }
  if (!m_dialog.m_hWnd) return 0;
  for (HWND tool : {m_dialog.m_hWnd, List()})
    if (tool) SetFlyoutTip(m_tips, m_dialog.m_hWnd, tool, m_tooltip);
  return 0;
}

long SelectionBox::Activate(bool notify) {
  if (m_active) return 0;
  // The flag is set before anything else, so a handler that calls Activate again returns at once.
  // Without content the flag stays set but no other box is reached, and the result is 3.
  m_active = true;
  if (!m_content) return 3;
  // Keeps at most one active box in a content: every other selection box there is switched off,
  // and controls of other kinds are passed over.
  for (Control* other : m_content->Controls())
    if (auto* box = dynamic_cast<SelectionBox*>(other); box && box != this) box->Deactivate();
  ::InvalidateRect(List(), nullptr, TRUE);
  m_dialog.Invalidate();
  if (notify) m_activated();
  return 0;
}

FlyoutConnection SelectionBox::ConnectSelectionChanged(const std::function<void()>& handler) {
  return MakeFlyoutConnection(m_selection.connect(handler));
}

FlyoutConnection SelectionBox::ConnectContextCommand(const std::function<void()>& handler) {
  return MakeFlyoutConnection(m_context.connect(handler));
}

void SelectionBox::ShowContextMenu(POINT at) {
  HWND list = List();
  if (!list) return;
  const int count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
  // An empty list has nothing to remove, so no menu is shown.
  if (count <= 0) return;
  std::vector<int> selected;
  if (m_multiple) {
    const auto n = ::SendMessageW(list, LB_GETSELCOUNT, 0, 0);
    if (n > 0) {
      selected.resize(static_cast<std::size_t>(n));
      const auto got = ::SendMessageW(list, LB_GETSELITEMS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(selected.data()));
      // The reported number replaces the expected one, and an error result, which is negative,
      // leaves an empty selection.
      selected.resize(static_cast<std::size_t>(std::max<LRESULT>(got, 0)));
      // Removal below relies on ascending indexes.
      std::sort(selected.begin(), selected.end());
    }
  } else if (const auto current = ::SendMessageW(list, LB_GETCURSEL, 0, 0); current >= 0) {
    selected.push_back(static_cast<int>(current));
  }
  std::vector<FlyoutMenuItem> items;
  // The subscriber's own command is offered only when somebody is connected to it and something is
  // selected.
  if (!m_context.empty() && !selected.empty()) {
    items.push_back({kContextCommand, services::LoadUIString(kMenuContextString)});
    items.push_back({0, L""});
  }
  items.push_back({kRemoveAllCommand, services::LoadUIString(kMenuRemoveAllString)});
  if (!selected.empty()) items.push_back({kRemoveSelectedCommand, services::LoadUIString(kMenuRemoveSelectedString)});
  if (at.x == -1 && at.y == -1) {
    // From the keyboard: beside the one selected item, else beside the first.
    RECT item{};
    const int index = selected.size() == 1 ? selected[0] : 0;
    ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    at = POINT{10, (item.top + item.bottom) / 2};
    ::ClientToScreen(list, &at);
  }
  ::SetFocus(list);
  // Giving the list the focus normally activates the box through LBN_SETFOCUS. This covers the
  // list that already had the focus and so sends no notification.
  if (!m_active) {
    Activate(false);
    m_activated();
  }
  switch (RunFlyoutMenu(list, at, items)) {
    case kRemoveAllCommand:
      ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
      m_removed();
      m_selection();
      break;
    case kRemoveSelectedCommand: {
      int deleted = 0;
      // Each deletion moves the later items up by one, so the index is lowered by the number
      // already deleted. With 1, 3 and 4 selected the calls delete 1, 2 and 2.
      for (const int index : selected) ::SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(index - deleted++), 0);
      // The signals come after the deletion and carry no ids, so a handler calls GetItems to see
      // which items are left.
      m_removed();
      m_selection();
      break;
    }
    case kContextCommand:
      m_context();
      break;
    default:
      break;
  }
}

// Called for the Delete key from the list's subclass procedure. Without a current item nothing is
// removed and no signal is raised.
void SelectionBox::RemoveCurrent() {
  HWND list = List();
  if (!list) return;
  const auto current = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (current < 0) return;
  ::SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(current), 0);
  m_removed();
}

// ---------------------------------------------------------------------------------------------
// Rules of the grid-based controls

bool ParseComputerPort(const std::wstring& text, int& port) {
  int value = 0;
  // Ports from 1 to 65535 pass; 0 and 65536 are refused and leave port unchanged. ParseFlyoutInt
  // allows a sign, so "+80" is read as 80.
  if (!ParseFlyoutInt(text, value) || value < 1 || value > 65535) return false;
  port = value;
  return true;
}

namespace {
// All item trees count with this one number, so ids from different trees differ as long as it has
// not gone round.
std::uint32_t& LastItemId() {
  static std::uint32_t last = 0;
  return last;
}
}  // namespace

std::uint32_t ItemTree::NextId() {
  std::uint32_t& last = LastItemId();
  // 0 stands for the top level; a counter that went round the whole range starts at 1 again.
  if (++last == 0) ++last;
  return last;
}

// Sets the counter for all trees: after a call with 41 the next item gets 42. Used with a number
// below ids still in use, it would lead to the same ids being given again.
void ItemTree::ContinueCountingFrom(std::uint32_t last) { LastItemId() = last; }

// An unknown parent gives 0 and takes no id. A row that already has an item is pointed at the new
// one; the earlier item can still be found by its id but no longer by its row.
std::uint32_t ItemTree::Add(std::uint32_t parent, int row) {
  if (parent != 0 && !m_items.count(parent)) return 0;
  const std::uint32_t id = NextId();
  m_items[id] = Item{parent, row};
  m_rows[row] = id;
  return id;
}

const ItemTree::Item* ItemTree::Find(std::uint32_t id) const {
  const auto found = m_items.find(id);
  return found == m_items.end() ? nullptr : &found->second;
}

// Returns 0 for a row without an item, a value NextId never hands out.
std::uint32_t ItemTree::AtRow(int row) const {
  const auto found = m_rows.find(row);
  return found == m_rows.end() ? 0 : found->second;
}

}  // namespace ParametricStudy::Flyout
