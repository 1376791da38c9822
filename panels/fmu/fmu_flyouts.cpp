// The export parameters and run options flyout controls.
#include "panels/fmu/fmu_flyouts.h"

#include <algorithm>
#include <cwctype>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "common/services/product_settings.h"
#include "panels/fmu/fmu_strings.h"
#include "panels/host/window_text.h"
#include "platform/com/dispatch.h"
#include "platform/com/font.h"
#include "platform/com/variant.h"
#include "platform/flexgrid/grid.h"
#include "platform/flexgrid/members.h"
#include "platform/flexgrid/grid_model.h"

namespace fmu_panel {
namespace {

using ParametricStudy::Flyout::Content;

// Implements two flyout controls, each a two-column grid inside a child dialog, with captions on
// the left and values on the right. Create builds the dialog from a template in the panel's
// resource library, then the grid, its handlers and its texts; until it has succeeded, the setters
// only store what they can. Edits pass through the grid's handlers, which refuse or correct the
// input and then update the control's state or call its change handler. The two functions at the
// end admit a control to a flyout dialog and widen the pane if needed.
constexpr int kChecked = 1, kUnchecked = 2;

// The panel's library in place of the module's own while a template is read.
class ResourceScope {
 public:
  // The handle is switched only when the library was loaded, and the destructor tests the same
  // condition, so each switch is undone on whichever path the scope is left.
  ResourceScope() : library_(FmuPanelResources()), previous_(mfc::AfxGetResourceHandle()) {
    if (library_) mfc::AfxSetResourceHandle(library_);
  }
  ~ResourceScope() {
    if (library_) mfc::AfxSetResourceHandle(previous_);
  }
  ResourceScope(const ResourceScope&) = delete;
  ResourceScope& operator=(const ResourceScope&) = delete;
  bool Selected() const { return library_ != nullptr; }

 private:
  HINSTANCE library_;
  HINSTANCE previous_;
};

// The grid in the control's dialog, with the system's message font; empty when it cannot be made.
boost::shared_ptr<FlexGrid::IFlexGrid> MakeGrid(FmuFlyoutDialog& dialog, mfc::CFont& font) {
  // Needs an existing dialog window, since the grid is created as its child. Each failed step
  // gives an empty pointer, while a missing system font is no failure: the grid then keeps its own
  // font.
  if (!dialog.m_hWnd) return {};
  auto grid = FlexGrid::CreateNew();
  if (!grid || !grid->Create(dialog.m_hWnd, nullptr) || !grid->GetGrid()) return {};
  if (CreateSystemUIFont(font)) SetGridFont(grid->GetGrid(), static_cast<HFONT>(font.m_hObject));
  return grid;
}

void PutLong(FlexGrid::IFlexGrid& g, DISPID member, LONG value) { gridkit::PutMember(g.GetGrid(), member, value); }

// The look both controls share: no fixed rows or columns, no focus rectangle, edited by keyboard
// and mouse, no merging, the last column stretched, widths sized to the texts, long texts ending
// in an ellipsis.
void CommonLook(FlexGrid::IFlexGrid& g, int rows, int highLight, bool allowSelection) {
  g.Setup(rows, 2, 1, highLight, allowSelection, false);
  g.SetFixedRows(0);
  g.SetFixedCols(0);
  PutLong(g, gridkit::member::kFocusRect, 0);
  g.SetEditable(2);
  g.SetMergeCells(0);
  g.SetExtendLastCol(true);
  PutLong(g, gridkit::member::kAutoSizeMode, 0);
  PutLong(g, gridkit::member::kEllipsis, 1);
}

// Digits only (an empty text counts); false for anything else.
bool Digits(const std::wstring& text) {
  // all_of is true for an empty range, which is why an empty text passes; a sign, a blank or a
  // decimal point fails.
  return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// A decimal text capped at kMaxExportCount (so "2000000000" is no two billion variables).
int CappedCount(const std::wstring& text) {
  // The value is clamped to one above the cap after every digit, so a text of any length cannot
  // overflow, and the return brings it down to the cap. Reading stops at the first other
  // character: "12a" gives 12, and an empty text gives 0.
  long long v = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') break;
    v = std::min<long long>(v * 10 + (c - L'0'), kMaxExportCount + 1LL);
  }
  return static_cast<int>(std::min<long long>(v, kMaxExportCount));
}

// The items of a list text ("a|b|#8;c"): each item's text and its data (after "#", up to ";").
struct ListItem {
  std::wstring text, data;
};
std::vector<ListItem> ParseList(const std::wstring& list) {
  std::vector<ListItem> items;
  std::size_t start = 0;
  // With <= an empty list still yields one empty item, and "a|" yields "a" and an empty item, so
  // positions match the bars in the text.
  while (start <= list.size()) {
    const std::size_t bar = list.find(L'|', start);
    std::wstring item = list.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start);
    ListItem li;
    if (!item.empty() && item[0] == L'#') {
      const std::size_t semi = item.find(L';');
      // For "#8;c" the data is "8" and the text "c"; "#8" without a semicolon gives the data "8"
      // and an empty text.
      li.data = item.substr(1, semi == std::wstring::npos ? std::wstring::npos : semi - 1);
      item = semi == std::wstring::npos ? std::wstring() : item.substr(semi + 1);
    }
    li.text = item;
    items.push_back(li);
    if (bar == std::wstring::npos) break;
    start = bar + 1;
  }
  return items;
}

}  // namespace

HINSTANCE FmuPanelResources() {
  // Loaded on the first call and kept in the static from then on. A failed load is remembered too,
  // so later calls return null without trying again.
  static HMODULE library = ::LoadLibraryW(L"FmuPanel_res.dll");
  return library;
}


bool FmuFlyoutDialog::MakeFromTemplate(unsigned templateId, mfc::CWnd* content) {
  if (!content || !content->m_hWnd) return false;
  // The scope must last until the template has been read. Without the library the call is refused,
  // so the template number is not looked up in another module.
  ResourceScope scope;
  if (!scope.Selected() || !CreateChildFromTemplate(templateId, content, nullptr) || !m_hWnd) return false;
  return true;
}

BOOL FmuFlyoutDialog::OnInitDialog() {
  const BOOL result = ControlDialog::OnInitDialog();
  ShowWindow(SW_SHOW);
  return result;
}

void FmuFlyoutDialog::Place(const RECT& r, FlexGrid::IFlexGrid* grid) {
  if (!m_hWnd) return;
  // Leaves a margin of 5 pixels on each side: a rectangle 200 wide and 60 high gives a dialog of
  // 190 by 50. The grid is then sized from the dialog's client area, so the dialog has to move
  // first.
  MoveWindow(r.left + 5, r.top + 5, r.right - r.left - 10, r.bottom - r.top - 10, TRUE);
  RECT client{};
  GetClientRect(&client);
  // A dialog of 100 pixels or less keeps the grid where it is.
  if (!grid || !grid->GetHwnd() || client.right - client.left <= 99) return;
  grid->Move(0, 0, client.right - client.left, client.bottom - client.top);
  grid->UpdateWallPaper();
}

// ---- export parameters

FMUExportParameters::~FMUExportParameters() {
  // The destructor body runs before the members are destroyed, so the window goes while grid_ and
  // font_ still exist.
  if (dialog_.m_hWnd) dialog_.DestroyWindow();
}

bool FMUExportParameters::Create(Content* content) {
  Control::Create(content);
  if (!dialog_.MakeFromTemplate(kExportParametersTemplate, content)) return false;
  grid_ = MakeGrid(dialog_, font_);
  if (!grid_) return false;
  // Highlighted only while focused, no selection by the user, every column left-aligned.
  CommonLook(*grid_, 2, 2, false);
  for (int c = 0; c < 2; ++c) grid_->SetColAlignment(c, gridkit::kAlignLeftCenter);
  grid_->SetTextMatrix(0, 0, FmuText(kTextTargetCount).c_str());
  grid_->SetTextMatrix(1, 0, FmuText(kTextSourceCount).c_str());
  grid_->SetCellProperty(gridkit::kCellFontBold, 0, 0, 1, 0, 1);
  // Column 0 holds the captions and cannot be edited.
  grid_->SetBeforeEditHandler([](int, int col, bool& cancel) { cancel = col == 0; });
  grid_->SetValidateEditHandler([this](int row, int col, bool& cancel) { OnValidateEdit(row, col, cancel); });
  grid_->SetAfterEditHandler([this](int row, int col) { OnAfterEdit(row, col); });
  grid_->Show(SW_SHOW);
  // The widths are fitted to the texts, so this comes after the captions are set.
  grid_->AutoSize(true, false);
  return true;
}

void FMUExportParameters::SetRect(const RECT& rect) { dialog_.Place(rect, grid_.get()); }

void FMUExportParameters::SetValues(int first, int second, int minFirst, int minSecond) {
  // The minimums are kept even without a grid; OnValidateEdit applies them to later edits, while
  // the values written here are not checked against them.
  minFirst_ = minFirst;
  minSecond_ = minSecond;
  if (!grid_) return;
  grid_->SetTextMatrix(0, 1, std::to_wstring(first).c_str());
  grid_->SetTextMatrix(1, 1, std::to_wstring(second).c_str());
}

void FMUExportParameters::OnValidateEdit(int row, int col, bool& cancel) {
  // Refusal is the default, and only a text that passes every check clears it.
  cancel = true;
  if (col == 0 || !grid_) return;
  const std::wstring text = grid_->GetEditText().str();
  if (!Digits(text)) return;
  // The count is capped, and never below what the links already use.
  const int lowest = row == 1 ? minSecond_ : minFirst_;
  // With a minimum of 3, typing 1 puts 3 into the editor. An empty text counts as 0, and "007" is
  // rewritten as "7".
  const int value = std::max(CappedCount(text), lowest);
  if (std::to_wstring(value) != text) grid_->SetEditText(std::to_wstring(value).c_str());
  cancel = false;
}

void FMUExportParameters::OnAfterEdit(int, int) {
  if (!grid_ || !changeHandler_) return;
  // Both counts are read back from the grid, so the handler gets the complete pair whichever row
  // was edited.
  changeHandler_(CappedCount(grid_->GetText(0, 1).str()), CappedCount(grid_->GetText(1, 1).str()));
}

// ---- run options

std::wstring FMURunOptions::ThreadList(int maximum) {
  // A maximum of 3 gives the automatic entry followed by 1, 2 and 3. The entry 1 is present even
  // for a maximum of 0.
  std::wstring list = L"|" + FmuText(kTextAutomatic) + L"|1";
  for (int n = 2; n <= maximum; ++n) list += L"|" + std::to_wstring(n);
  return list;
}

FMURunOptions::~FMURunOptions() {
  if (dialog_.m_hWnd) dialog_.DestroyWindow();
}

bool FMURunOptions::Create(Content* content) {
  Control::Create(content);
  if (!dialog_.MakeFromTemplate(kRunOptionsTemplate, content)) return false;
  grid_ = MakeGrid(dialog_, font_);
  if (!grid_) return false;
  // The row numbers are fixed and used throughout the class: 0 exclude results, 1 second choice, 2
  // choice, 3 threads, 4 add model.
  CommonLook(*grid_, 5, 1, true);
  grid_->SetBeforeEditHandler([this](int row, int col, bool& cancel) { OnBeforeEdit(row, col, cancel); });
  grid_->SetValidateEditHandler([this](int row, int col, bool& cancel) { OnValidateEdit(row, col, cancel); });
  grid_->SetAfterEditHandler([this](int row, int col) { OnAfterEdit(row, col); });
  const int captions[] = {kTextExcludeResults, kTextSecondChoice, kTextChoice, kTextThreads};
  for (int row = 0; row < 4; ++row) grid_->SetTextMatrix(row, 0, FmuText(captions[row]).c_str());
  grid_->SetTextMatrix(4, 0, L"Add model to fmu");
  grid_->SetCellCheckState(0, 1, kUnchecked);
  grid_->SetCellCheckState(4, 1, kUnchecked);
  grid_->SetTextMatrix(1, 1, FmuText(kTextSecondChoiceValue).c_str());
  // The row is hidden, not left out, so the rows after it keep their numbers.
  grid_->SetRowHidden(1, true);
  grid_->SetTextMatrix(2, 1, FmuText(kTextChoiceValue).c_str());
  grid_->SetTextMatrix(3, 1, FmuText(kTextAutomatic).c_str());
  for (int row = 1; row <= 3; ++row) grid_->SetCellComboButton(row, 1);
  grid_->SetCellProperty(gridkit::kCellFontBold, 0, 0, 4, 0, 1);
  // hardware_concurrency may return 0 when the number is unknown; at least one thread is then
  // offered.
  threadChoices_ = ThreadList(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
  grid_->Show(SW_SHOW);
  grid_->AutoSize(true, false);
  return true;
}

int FMURunOptions::GetHeight() { return 50; }

void FMURunOptions::SetRect(const RECT& rect) { dialog_.Place(rect, grid_.get()); }

void FMURunOptions::set_options(const fmu_run_settings& s) {
  choices_ = s.choices.str();
  secondChoices_ = s.second_choices.str();
  // A forced exclusion shows row 0 as checked whatever exclude_results says, and makes
  // OnBeforeEdit refuse rows 0 and 1.
  locked_ = s.exclude_results_forced;
  if (!grid_) return;
  grid_->SetCellCheckState(0, 1, s.exclude_results_forced || s.exclude_results ? kChecked : kUnchecked);
  grid_->SetCellCheckState(4, 1, s.add_model ? kChecked : kUnchecked);
  // A negative index leaves the present choice and its text as they are.
  if (s.choice_index >= 0) {
    grid_->SetTextMatrix(2, 1, s.choice_text.c_str());
    choiceIndex_ = s.choice_index;
  }
  if (s.thread_count > 0) {
    threadCount_ = s.thread_count;
    grid_->SetTextMatrix(3, 1, std::to_wstring(s.thread_count).c_str());
  } else {
    threadCount_ = 0;
    grid_->SetTextMatrix(3, 1, FmuText(kTextAutomatic).c_str());
  }
}

bool FMURunOptions::get_exclude_results() { return grid_ && grid_->GetCellCheckState(0, 1) == kChecked; }
bool FMURunOptions::get_add_model() { return grid_ && grid_->GetCellCheckState(4, 1) == kChecked; }

void FMURunOptions::OnBeforeEdit(int row, int col, bool& cancel) {
  if (col == 0 || (locked_ && (row == 0 || row == 1))) {
    cancel = true;
    return;
  }
  // The list is set anew before each edit, because row 3's entries can change after a choice in
  // row 2.
  const std::wstring list = row == 1 ? secondChoices_ : row == 2 ? choices_ : row == 3 ? threadChoices_ : L"";
  grid_->SetComboList(row, col, list.c_str());
}

void FMURunOptions::OnValidateEdit(int row, int, bool& cancel) {
  // A row 2 text that is no item of its list is refused.
  if (row == 2 && grid_->GetComboIndex() < 0) cancel = true;
}

void FMURunOptions::OnAfterEdit(int row, int) {
  const int index = grid_->GetComboIndex();
  if (row == 1) secondIndex_ = index;
  if (row == 2) {
    choiceIndex_ = index;
    const auto items = ParseList(choices_);
    // The data of the chosen item, when it has some, sets the highest thread count on offer:
    // choosing "#8;c" rebuilds row 3's list up to 8.
    if (index >= 0 && index < static_cast<int>(items.size()) && !items[static_cast<std::size_t>(index)].data.empty()) {
      int n = 0;
      for (wchar_t c : items[static_cast<std::size_t>(index)].data) {
        if (c < L'0' || c > L'9') break;
        // Clamping at each digit keeps n * 10 far from overflow and limits the list to 4096
        // numbered entries.
        n = std::min(n * 10 + (c - L'0'), 4096);
      }
      threadChoices_ = ThreadList(n);
    }
  }
  // The index itself is stored as the thread count. This depends on the order in ThreadList, where
  // the automatic entry is 0 and the number n stands at index n; a negative index becomes 0,
  // meaning automatic.
  if (row == 3) threadCount_ = std::max(0, index);
}

long AddFMUExportParameters(ParametricStudy::Flyout::Dialog& dialog, boost::shared_ptr<FMUExportParameters>& out) {
  auto control = boost::make_shared<FMUExportParameters>();
  boost::shared_ptr<FMUExportParameters> admitted;
  const long result = dialog.Admit(control, admitted);
  // The caller's pointer is replaced only on success, marked by 0. The pane is widened to the
  // control's minimum but never narrowed: with a minimum of 200, a pane of 150 becomes 200 and one
  // of 300 stays.
  if (result == 0) {
    out = admitted;
    if (dialog.Pane() && dialog.Pane()->GetFlyoutPaneWidth() < control->GetMinPaneWidth())
      dialog.Pane()->SetFlyoutPaneWidth(control->GetMinPaneWidth());
  }
  return result;
}

long AddFMURunOptions(ParametricStudy::Flyout::Dialog& dialog, boost::shared_ptr<FMURunOptions>& out) {
  auto control = boost::make_shared<FMURunOptions>();
  boost::shared_ptr<FMURunOptions> admitted;
  const long result = dialog.Admit(control, admitted);
  // As with the export parameters, out keeps its former value when the dialog does not admit the
  // control, and the result code is passed on unchanged.
  if (result == 0) {
    out = admitted;
    if (dialog.Pane() && dialog.Pane()->GetFlyoutPaneWidth() < control->GetMinPaneWidth())
      dialog.Pane()->SetFlyoutPaneWidth(control->GetMinPaneWidth());
  }
  return result;
}

}  // namespace fmu_panel
