// The option grid controller and its cell editor.
#include "options/stabivo/ui/option_grid.h"

#include <cmath>
#include <set>

#include "options/stabivo/core_data.h"
#include "options/stabivo/texts.h"
#include "options/stabivo/ui/goal_dlg.h"
#include "options/stabivo/ui/guard.h"
#include "options/stabivo/ui/table_dlg.h"
#include "platform/base/message_box.h"
#include "platform/gdi/gdi.h"

namespace stabivo {
namespace {

// Builds the option grids from the data manager's pages and keeps the two in step. FillGrid
// creates the rows and notes in rowMap_ which page row each grid row shows; ResolveCell uses that
// map to lead from a cell back to its element. ApplyChange runs an element's Apply and redraws
// what the data manager then reports as changed. The cell editor formats and edits values that a
// plain cell cannot hold. SetDescription must come before SetConditions and Attach, because
// without a data manager no conditions are set and no rows are filled.
constexpr long kFlexChecked = 1, kFlexUnchecked = 2;

// Compares ranges directly, so the answer does not depend on the locale and accented letters do
// not count.
bool IsAsciiAlnum(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
// Covers 0x21 to 0x7E without letters and digits; the space (0x20) and the delete character (0x7F)
// stay outside.
bool IsAsciiPunct(wchar_t c) { return c > 0x20 && c < 0x7F && !IsAsciiAlnum(c); }

void PutColor(IVSFlexGrid& g, long setting, long r, long c1, long c2, COLORREF colour) {
  _variant_t v(static_cast<long>(colour));
  g.Cell(setting, r, c1, r, c2, v);
}

}  // namespace

// ---- cell editor --------------------------------------------------------------------------

COptionCellEditor::COptionCellEditor(const CADWindowIntegrationSpecifics& s)
    : menuColour(GetSysColor(COLOR_BTNFACE)),  // the menu colour: the platform draws menus in the face colour
      readOnlyColour(GetSysColor(COLOR_GRAYTEXT)),
      textColour(GetSysColor(COLOR_WINDOWTEXT)),
      specifics(s) {}


// The three lists are parallel, and the loop stops at the shortest: three identifiers with two
// names give two goals. If an identifier occurs twice, the later name stays. The resulting map
// feeds both FormatGoalList and the goal dialog.
void COptionCellEditor::SetGoalNames(const SConvergenceOptions::GoalGroup& goals) {
  goalNames.clear();
  for (std::size_t i = 0; i < goals.rows.size() && i < goals.ids.size() && i < goals.names.size(); ++i)
    goalNames[goals.ids[i].str()] = goals.names[i].str();
}

std::wstring COptionCellEditor::FormatGoalList(const std::vector<std::wstring>& ids) const {
  if (ids.empty()) return {};
  std::size_t known = 0;
  // Counts matches and does not compare sets, so ids should hold no duplicates. EditGoalList meets
  // this, as its result comes from a std::set.
  for (const auto& id : ids) known += goalNames.count(id);
  std::wstring text = L"(";
  // When the list covers the known goals, one general text replaces the names: with three goals
  // known, three identifiers give that text and two give "(A, B)".
  if (known == goalNames.size()) {
    text += UiString(6386);
  } else {
    for (const auto& id : ids)
      if (auto it = goalNames.find(id); it != goalNames.end()) {
        // A size above 1 means that a name already follows the opening bracket.
        if (text.size() > 1) text += L", ";
        text += it->second;
      }
  }
  text += L")";
  // If none of the identifiers is known, only the brackets remain, and the cell is shown empty
  // instead.
  return text == L"()" ? std::wstring() : text;
}

// Leaves ids untouched unless the user confirms. Afterwards they are in identifier order, not in
// the order of the names shown, and identifiers without a known goal are gone.
bool COptionCellEditor::EditGoalList(std::vector<std::wstring>& ids) {
  sel_goals::CSelectGoalDlg dlg(specifics, nullptr);
  dlg.SetGoals(goalNames);
  znq_shared_array<CZNQString> current;
  for (const auto& id : ids) current.push_back(CZNQString(id));
  dlg.SetSelection(current);
  dlg.SetTitle(UiString(16012));
  if (dlg.DoModal() != IDOK) return false;
  znq_shared_array<CZNQString> chosen;
  dlg.GetSelection(chosen);
  ids.clear();
  for (const auto& id : std::as_const(chosen)) ids.push_back(id.str());
  return true;
}

// Edits a list of numbers in the table dialog; kind selects the title and the mode, and an unknown
// kind returns false before a dialog is made. The caller should store values only on true.
bool COptionCellEditor::EditIntervalTable(std::vector<double>& values, int unitKind, const std::wstring& kind) {
  int title = 0, mode = 0;
  if (kind == L"refinement_table") title = 45045, mode = 0;
  else if (kind == L"saving_table") title = 45046, mode = 1;
  else if (kind == L"time_averaged_intervals") title = 45127, mode = 2;
  else return false;
  CDitTableDlg dlg(specifics, nullptr);
  if (mode == 2) {
    // Mode 2 keeps the starts in the first half and the ends in the second: {0, 10, 5, 20} means 0
    // to 5 and 10 to 20. An odd count cannot be split that way.
    if (values.size() % 2) return false;
    dlg.m_values.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2));
    dlg.m_endValues.assign(values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  } else {
    dlg.m_values = values;
  }
  dlg.m_labelKind = unitKind == 42 ? 0 : unitKind == 72 ? 1 : unitKind == 22 ? 2 : unitKind == 29 ? 3 : unitKind == 112 ? 4 : 5;
  dlg.m_unitKind = unitKind;
  dlg.m_title = UiString(title);
  dlg.m_tableMode = mode;
  if (dlg.DoModal() != IDOK) return false;
  values = dlg.m_values;
  if (mode == 2) {
    // Starts and ends of different number cannot be joined into halves again, so the result is
    // refused even though the user pressed OK.
    if (dlg.m_endValues.size() != dlg.m_values.size()) {
      values.clear();
      return false;
    }
    values.insert(values.end(), dlg.m_endValues.begin(), dlg.m_endValues.end());
  }
  return true;
}

void COptionCellEditor::ReselectCurrentCell(IVSFlexGrid& grid) {
  // Moving the cursor away and back ends an edit in progress; a kit that refuses the cursor
  // outside the grid is asked to finish the edit directly.
  const long r = grid.Row(), c = grid.Col();
  try {
    grid.Row(-1);
    grid.Col(-1);
  } catch (const _com_error& e) {
    // Only E_INVALIDARG is taken as the grid refusing position -1; other errors go on to the
    // caller's guard.
    if (e.Error() != E_INVALIDARG) throw;
    if (grid.EditWindow()) grid.FinishEditing(false);
  }
  // Both coordinates are restored, since the row may already have moved when setting the column
  // failed.
  grid.Row(r);
  grid.Col(c);
}

// Accepts "a_b=1" and refuses "a b", an empty text and accented letters.
bool COptionCellEditor::IsPlainText(const std::wstring& text) {
  if (text.empty()) return false;
  for (wchar_t c : text)
    if (!IsAsciiAlnum(c) && !IsAsciiPunct(c)) return false;
  return true;
}

// ---- controller ---------------------------------------------------------------------------

std::vector<long> ColumnWidths(long w, const std::vector<double>& f, int n) {
  std::vector<long> out;
  // No columns give an empty list, so callers must not index the result without checking the
  // count.
  if (n <= 0) return out;
  long sum = 0;
  for (int c = 0; c + 1 < n; ++c) {
    // A page with fewer fractions than columns gives the columns without one no width.
    const double share = c < static_cast<int>(f.size()) ? f[static_cast<std::size_t>(c)] : 0.0;
    out.push_back(static_cast<long>(std::trunc(static_cast<double>(w) * share)));
    sum += out.back();
  }
  // The last column takes what truncation left over, so the widths add up to w exactly: w = 100
  // with shares 0.333 and 0.333 gives 33, 33 and 34. A fraction given for the last column is not
  // used.
  out.push_back(w - sum);
  return out;
}

COptionGridController::COptionGridController(const CADWindowIntegrationSpecifics& s)
    : cellEditor_(s), specifics_(s) {}

COptionGridController::~COptionGridController() {
  reset_ = nullptr;
  closeCheck_ = nullptr;
  rowMap_.clear();
}

bool COptionGridController::SetDescription(const std::shared_ptr<tdl::IZNQ_DlgDataContainer>& container) {
  return tdl::CreateDataManager(dataManager_, container);
}

// Splits the map into two lists in which the same position belongs to the same condition. Without
// a data manager the conditions are dropped, not kept for later.
void COptionGridController::SetConditions(const std::map<std::wstring, bool>& conditions) {
  std::vector<std::wstring> names;
  std::vector<bool> values;
  for (const auto& [n, v] : conditions) names.push_back(n), values.push_back(v);
  if (dataManager_) dataManager_->SetConditions(names, values);
}

// Grid i shows page i; surplus grids or pages are passed over, and so is an empty grid pointer.
// Filling comes first because ShowValue needs the grid rows handed out there.
void COptionGridController::Attach(HWND window, mfc::CWnd* dialog, const std::vector<IVSFlexGrid>& grids) {
  grids_ = grids;
  cellEditor_.Attach(window, dialog, dataManager_);
  if (!grids_.empty()) {
    IVSFlexGrid first = grids_.front();
    // The pictures are made before RefreshAll, which puts them into the drop-down and button
    // cells.
    cellEditor_.MakePictures(first);
  }
  if (!dataManager_) return;
  for (int i = 0; i < dataManager_->GetPageCount() && i < static_cast<int>(grids_.size()); ++i)
    if (grids_[static_cast<std::size_t>(i)]) FillGrid(grids_[static_cast<std::size_t>(i)], dataManager_->GetPage(i), i);
  // Applied before drawing, so that the first display already shows the effects the elements have
  // on one another.
  ApplyAll();
  RefreshAll();
}

void COptionGridController::FillGrid(IVSFlexGrid& g, const std::shared_ptr<tdl::IZNQ_DlgPage>& page, int index) {
  g.PutLong(L"Redraw", gridkit::kRedrawNone);
  g.PutLong(L"MergeCompare", 3);
  // Leaves one row, number 0, which becomes the fixed title row and is filled by page row 0.
  g.Rows(1);
  const int n = page->GetColumnCount();
  g.Cols(n);
  g.FixedCols(0);
  g.OutlineBarSymbolsLeaf();
  // The group headers' +/- boxes sit in the first column (the kit's own default leaves the
  // outline without a column, so groups could not be opened or closed with the mouse).
  g.PutLong(L"OutlineCol", 0);
  g.PutLong(L"MergeCells", gridkit::kMergeFree);
  g.PutIndexedBool(L"MergeRow", 0, true);
  g.PutLong(L"Ellipsis", 1);
  const auto widths = ColumnWidths(g.GetLong(L"ClientWidth"), page->GetColumnWidths(), n);
  for (int c = 0; c < n; ++c) g.ColWidth(c, widths[static_cast<std::size_t>(c)]);
  for (long c : {1L, 2L})
    if (c < n) g.PutIndexedLong(L"ColAlignment", c, gridkit::kAlignLeftCenter);
  // The column titles sit centred (the kit keeps the fixed row's alignment per cell).
  if (n > 0) {
    _variant_t centre(static_cast<long>(gridkit::kAlignCenterCenter));
    g.Cell(gridkit::kCellAlignment, 0, 0, 0, n - 1, centre);
  }
  g.PutLong(L"ScrollTrack", 1);
  // What the template's persisted properties give the option grids: cells are edited in place
  // and a click toggles a check box.
  g.PutLong(L"Editable", gridkit::kEditKeyboardMouse);
  g.PutLong(L"CheckClickToggles", 1);
  g.FixedRows(1);
  auto& map = rowMap_[index];
  for (int j = 0; j < page->GetRowCount(); ++j) {
    auto row = page->GetRow(j);
    // Excluded rows get neither a grid row nor a map entry, so the two numberings drift apart.
    // With page row 1 of 0 to 3 excluded, grid rows 0, 1 and 2 stand for page rows 0, 2 and 3.
    if (!row || row->IsExcluded()) continue;
    auto first = row->GetElement(0);
    if (first && first->IsMultiRow()) {
      // One grid row per sub-row; each element hands its sub-element of that row the grid row.
      for (int k = 0; k < first->GetSubRowCount(); ++k) {
        g.AddItem(L"");
        const long r = g.Rows() - 1;
        // The sub-rows share one page row. They must stay adjacent, because ResolveCell works out
        // the sub-row from the distance to the first.
        map[static_cast<int>(r)] = j;
        for (int e = 0; e < row->GetElementCount(); ++e)
          if (auto el = row->GetElement(e))
            if (auto sub = el->GetSubElement(k)) sub->SetGridRow(static_cast<int>(r));
        MarkRow(g, r, row->GetLevel());
      }
      continue;
    }
    // Page row 0 uses the row that already exists; later ones add their own.
    if (j > 0) g.AddItem(L"");
    const long r = g.Rows() - 1;
    map[static_cast<int>(r)] = j;
    for (int e = 0; e < row->GetElementCount(); ++e) row->GetElement(e)->SetGridRow(static_cast<int>(r));
    if (r == 0) continue;  // the page's column titles fill the fixed row
    MarkRow(g, r, row->GetLevel());
    if (first && first->GetColumnSpan() == -1) PutColor(g, gridkit::kCellBackColor, r, 0, n - 1, cellEditor_.menuColour);
  }
  // Outline nodes are the rows that others nest under: only they get a +/- box (the kit draws
  // one on every node, so a leaf marked as one would offer a box that opens nothing).
  const long rows = g.Rows();
  for (long r = 1; r < rows; ++r) {
    // Looks one row ahead, so it can run only once the levels of the rows are set. Levels 0, 1, 1
    // make the first row a node and the other two leaves; the last row has no successor and is
    // never a node.
    const bool parent = r + 1 < rows && g.GetIndexedLong(L"RowOutlineLevel", r + 1) > g.GetIndexedLong(L"RowOutlineLevel", r);
    g.PutIndexedBool(L"IsSubtotal", r, parent);
  }
  g.PutLong(L"Redraw", gridkit::kRedrawBuffered);
}

// Merging joins neighbouring cells with equal text, which makes an element that spans several
// columns look like one cell.
void COptionGridController::MarkRow(IVSFlexGrid& g, long r, int level) {
  g.PutIndexedLong(L"RowOutlineLevel", r, level);
  g.PutIndexedBool(L"MergeRow", r, true);
}

// Looks up with find, so asking about an unknown grid or row adds no empty entry to the map; the
// answer is then -1.
int COptionGridController::FindRowItem(int grid, int row) const {
  auto it = rowMap_.find(grid);
  if (it == rowMap_.end()) return -1;
  auto r = it->second.find(row);
  return r == it->second.end() ? -1 : r->second;
}

// Fills out step by step and may stop halfway, so out can be used only after true. A row without a
// map entry, such as one beyond the filled rows, ends in false.
bool COptionGridController::ResolveCell(int grid, int row, int column, ElInfo& out) {
  if (!dataManager_ || grid < 0 || grid >= static_cast<int>(grids_.size())) return false;
  out.gridIndex = grid;
  out.grid = grids_[static_cast<std::size_t>(grid)];
  out.page = dataManager_->GetPage(grid);
  const int j = FindRowItem(grid, row);
  if (!out.page || j < 0) return false;
  out.row = out.page->GetRow(j);
  if (!out.row) return false;
  int sub = -1;
  auto first = out.row->GetElement(0);
  if (first && first->IsMultiRow()) {
    auto zero = first->GetSubElement(0);
    if (!zero) {
      sub = -1;  // no sub-rows
    } else {
      // A negative grid row means the sub-rows were never placed in the grid, so no distance can
      // be taken.
      if (zero->GetGridRow() < 0) return false;
      // With the first sub-row in grid row 5, a cell in row 6 belongs to sub-row 1.
      sub = row - zero->GetGridRow();
    }
  }
  out.element = out.row->GetElementInSubRow(column, sub);
  return out.element != nullptr;
}

std::wstring COptionGridController::NumberText(tdl::IZNQ_DlgElement& e) const {
  const int unit = e.GetUnit();
  if (e.IsDifference()) return SCoreData::Instance()->FormatDifference(e.GetNumber(), unit);
  return SCoreData::Instance()->FormatValue(e.GetNumber(), unit, unit != 72 && unit != 0);
}

// The result tells ShowValue whether to write at all: true with an empty text clears the cell,
// false leaves its present text alone.
bool COptionGridController::SpecialText(tdl::IZNQ_DlgElement& e, std::wstring& text) {
  std::wstring name, value;
  e.GetEditor(name, value);
  SCoreData& core = *SCoreData::Instance();
  if (name == L"table") {
    const auto values = e.GetTableValues();
    text.clear();
    if (values.empty()) return true;
    if (value == L"time_averaged_intervals") {
      // Starts then ends: "(start .. end, ...)"; an odd count is no list of intervals.
      if (values.size() % 2) return false;
      // The first half holds the starts and the second the ends: {1, 3, 2, 4} reads as "(1 .. 2, 3
      // .. 4)", units aside.
      const std::size_t half = values.size() / 2;
      text = L"(";
      for (std::size_t k = 0; k < half; ++k)
        text += (k ? L", " : L"") + core.FormatValue(values[k], e.GetUnit(), true) + L" .. " +
                core.FormatValue(values[half + k], e.GetUnit(), true);
      text += L")";
      return true;
    }
    text = L"(";
    for (std::size_t i = 0; i < values.size(); ++i)
      text += (i ? L", " : L"") + core.FormatValue(values[i], e.GetUnit(), true);
    text += L")";
    return true;
  }
  if (name == L"dependency") {
    bool registered = false;
    auto dependency = DependencyOf(e, registered);
    if (!registered || !dependency) return false;  // nothing to show: the cell keeps its text
    cellEditor_.FormatDependencyValue(dependency.get(), text);
    return true;
  }
  if (name == L"params_dialog") {
    text = cellEditor_.FormatParameterList(e.GetStrings(L"params_guids"));
    return true;
  }
  if (name == L"goal_table") {
    text = cellEditor_.FormatGoalList(e.GetStrings(L"goals_guids"));
    return true;
  }
  if (name == L"znq_controls::custom_table_dlg") {
    // Name/value pairs: "((a, 1), (b, 2))"; none: the text for no options; an odd count: empty.
    const auto pairs = e.GetStrings(L"adv_solver_options");
    text.clear();
    if (pairs.empty()) {
      text = UiString(50977);
    } else if (pairs.size() % 2 == 0) {
      text = L"(";
      for (std::size_t k = 0; k + 1 < pairs.size(); k += 2)
        text += (k ? L", " : L"") + std::wstring(L"(") + pairs[k] + L", " + pairs[k + 1] + L")";
      text += L")";
    }
    return true;
  }
  return false;
}

// A null result has two meanings, and registered tells them apart: false for an id without an
// entry, true for an entry that holds no object. Callers must therefore look at registered before
// the pointer. An editor value that is not a number makes std::stoi throw, which the event
// handlers' guards report.
std::shared_ptr<platform::core::IZNQDependency> COptionGridController::DependencyOf(tdl::IZNQ_DlgElement& e,
                                                                                    bool& registered) {
  std::wstring name, value;
  e.GetEditor(name, value);
  const int id = std::stoi(value);  // an id that does not read is a fault of the item definitions
  auto it = dependencies_.find(id);
  registered = it != dependencies_.end();
  return registered ? it->second : nullptr;
}

// Redraws one element from its stored state: text, picture, check mark and colour. Hidden elements
// and those without a grid row are skipped.
void COptionGridController::ShowValue(const ElInfo& info) {
  auto& e = *info.element;
  const long r = e.GetGridRow();
  if (e.IsHidden() || r < 0) return;
  IVSFlexGrid g = info.grid;
  const int c0 = e.GetFirstColumn(), c1 = e.GetLastColumn(info.page->GetColumnCount());
  std::wstring text;
  bool write = true;
  switch (e.GetKind()) {
    case tdl::Caption: text = (e.IsIndented() ? L"     " : L"") + e.GetDisplayText(); break;
    case tdl::CheckBox: text = e.GetDisplayText(); break;
    case tdl::ChoiceList: {
      const auto choices = e.GetChoices();
      const int k = e.GetChoiceIndex();
      // An index outside the list, such as -1, gives an empty cell.
      text = k >= 0 && static_cast<std::size_t>(k) < choices.size() ? choices[static_cast<std::size_t>(k)] : L"";
      break;
    }
    case tdl::SpecialEditor: write = SpecialText(e, text); break;
    case tdl::Number: text = NumberText(e); break;
    case tdl::Text: text = e.GetText(); break;
    default: throw std::invalid_argument("wrong type");
  }
  // The same text goes into each column of the element, because only equal neighbours merge into
  // one cell.
  if (write)
    for (int c = c0; c <= c1; ++c) g.TextMatrix(r, c, text);
  switch (e.GetKind()) {
    case tdl::ChoiceList: cellEditor_.ShowDropDownPicture(g, r, c1); break;
    case tdl::SpecialEditor: cellEditor_.ShowEllipsisPicture(g, r, c1); break;
    default: cellEditor_.ClearCellPicture(g, r, c1); break;
  }
  if (e.GetKind() == tdl::CheckBox) {
    _variant_t state(e.GetChecked() ? kFlexChecked : kFlexUnchecked);
    g.Cell(gridkit::kCellChecked, r, c0, r, c1, state);
  }
  // Set on each call, so an element that has become read-only or editable changes colour with its
  // next redraw.
  PutColor(g, gridkit::kCellForeColor, r, c0, c1, e.IsReadOnly() ? cellEditor_.readOnlyColour : cellEditor_.textColour);
}

// Walks up from the element's row to the nearest row of level 0 and returns that row's collapsed
// flag. With levels 0, 1, 2 and the first row collapsed, the third row gives true. A level 0 row
// itself gives false, so a header's own hidden flag can still be updated.
bool COptionGridController::InCollapsedGroup(const ElInfo& info) {
  const int a = FindRowItem(info.gridIndex, info.element->GetGridRow());
  for (int j = a; j >= 0; --j) {
    auto row = info.page->GetRow(j);
    if (!row || row->IsExcluded() || row->GetLevel() != 0) continue;
    return j == a ? false : row->IsCollapsed();
  }
  return false;
}

void COptionGridController::UpdateRowState(const ElInfo& info) {
  auto first = info.row->GetElement(0);
  if (!first || first->IsMultiRow() || first->GetGridRow() < 0) return;
  const long r = first->GetGridRow();
  IVSFlexGrid g = info.grid;
  // Callers may pass an info without an element, but InCollapsedGroup reads the element's grid
  // row, so the copy carries the first one.
  ElInfo with = info;
  with.element = first;
  // Under a closed header the flag is left alone, because writing false would bring the row back
  // into view. RefreshGroup catches up when the group opens.
  if (!InCollapsedGroup(with)) g.PutIndexedBool(L"RowHidden", r, info.row->IsHidden());
  // Only a level 0 row below the titles with a single, non-empty element counts as a group header.
  if (info.row->GetLevel() == 0 && info.row->GetElementCount() == 1 && !first->GetDisplayText().empty() && r > 0) {
    const bool grid_collapsed = g.GetIndexedLong(L"IsCollapsed", r) == 2;
    if (grid_collapsed != info.row->IsCollapsed()) g.PutIndexedLong(L"IsCollapsed", r, info.row->IsCollapsed() ? 2 : 0);
  }
}

// Apply can alter other elements and rows, on other pages too, and the data manager collects them.
// Taking both lists here redraws just those. The page number of an entry is also its grid index,
// so each reported page needs an attached grid.
void COptionGridController::ApplyChange(const ElInfo& info) {
  info.element->Apply(*dataManager_);
  ShowValue(info);
  for (const auto& c : dataManager_->TakeChangedValues()) {
    ElInfo e{c.page, grids_[static_cast<std::size_t>(c.page)], dataManager_->GetPage(c.page), nullptr, c.element};
    e.row = e.page->GetRow(c.row);
    ShowValue(e);
  }
  for (const auto& c : dataManager_->TakeChangedStates()) {
    ElInfo e{c.page, grids_[static_cast<std::size_t>(c.page)], dataManager_->GetPage(c.page), nullptr, nullptr};
    e.row = e.page->GetRow(c.row);
    if (e.row) UpdateRowState(e);
  }
}

// Calls fn for each placed or unplaced element of the rows that are not excluded. One info object
// is reused for a whole page, so fn must copy it to keep it. Redrawing is off for the grid while
// its page is walked.
void COptionGridController::ForEachElement(const std::function<void(const ElInfo&)>& fn) {
  if (!dataManager_) return;
  for (int i = 0; i < dataManager_->GetPageCount() && i < static_cast<int>(grids_.size()); ++i) {
    ElInfo info{i, grids_[static_cast<std::size_t>(i)], dataManager_->GetPage(i), nullptr, nullptr};
    if (!info.grid) continue;
    info.grid.PutLong(L"Redraw", gridkit::kRedrawNone);
    for (int j = 0; j < info.page->GetRowCount(); ++j) {
      info.row = info.page->GetRow(j);
      if (!info.row || info.row->IsExcluded()) continue;
      for (int e = 0; e < info.row->GetElementCount(); ++e)
        ForEachOf(info.row->GetElement(e), [&](const std::shared_ptr<tdl::IZNQ_DlgElement>& el) {
          info.element = el;
          fn(info);
        });
    }
    info.grid.PutLong(L"Redraw", gridkit::kRedrawBuffered);
  }
}

// Hides the difference between plain and multi-row elements: a plain one is passed on itself, a
// multi-row one through its sub-elements up to the first missing one.
void COptionGridController::ForEachOf(const std::shared_ptr<tdl::IZNQ_DlgElement>& e,
                                      const std::function<void(const std::shared_ptr<tdl::IZNQ_DlgElement>&)>& fn) {
  if (!e) return;
  if (!e->IsMultiRow()) {
    fn(e);
    return;
  }
  for (int k = 0; k < e->GetSubRowCount(); ++k) {
    auto sub = e->GetSubElement(k);
    if (!sub) break;
    fn(sub);
  }
}

// Brings a group up to date after it opens, from the header down to the next row of level 0. With
// levels 0, 1, 2, 0 the first three rows are handled and the fourth ends the walk.
void COptionGridController::RefreshGroup(const ElInfo& header) {
  if (!header.element || header.element->GetGridRow() < 0 || !header.grid) return;
  const int a = FindRowItem(header.gridIndex, header.element->GetGridRow());
  if (a < 0) return;
  IVSFlexGrid g = header.grid;
  g.PutLong(L"Redraw", gridkit::kRedrawNone);
  for (int j = a; j < header.page->GetRowCount(); ++j) {
    auto r = header.page->GetRow(j);
    if (!r || r->IsExcluded()) continue;
    // The test on j keeps the header, itself of level 0, from ending the loop at once.
    if (j > a && r->GetLevel() == 0) break;
    ElInfo e = header;
    e.row = r;
    for (int k = 0; k < r->GetElementCount(); ++k)
      ForEachOf(r->GetElement(k), [&](const std::shared_ptr<tdl::IZNQ_DlgElement>& el) {
        e.element = el;
        ApplyChange(e);
      });
    // The rows come back with their own hidden flags now that the group is open.
    e.element = nullptr;
    UpdateRowState(e);
  }
  g.PutLong(L"Redraw", gridkit::kRedrawBuffered);
}

// The info passed on has no element, so fn must fetch the one it needs from the row, as
// UpdateRowState does.
void COptionGridController::ForEachRow(const std::function<void(const ElInfo&)>& fn) {
  if (!dataManager_) return;
  for (int i = 0; i < dataManager_->GetPageCount() && i < static_cast<int>(grids_.size()); ++i) {
    ElInfo info{i, grids_[static_cast<std::size_t>(i)], dataManager_->GetPage(i), nullptr, nullptr};
    if (!info.grid) continue;
    for (int j = 0; j < info.page->GetRowCount(); ++j) {
      info.row = info.page->GetRow(j);
      if (info.row && !info.row->IsExcluded()) fn(info);
    }
  }
}

void COptionGridController::RefreshAll() {
  ForEachElement([this](const ElInfo& e) { ShowValue(e); });
  ForEachRow([this](const ElInfo& e) { UpdateRowState(e); });
}

// Lets each element apply its value, then empties both change lists. Otherwise the next
// ApplyChange would redraw everything reported here; the callers run RefreshAll afterwards anyway.
void COptionGridController::ApplyAll() {
  ForEachElement([this](const ElInfo& e) { e.element->Apply(*dataManager_); });
  dataManager_->TakeChangedValues();
  dataManager_->TakeChangedStates();
}

// The callback changes the values first, then the effects are applied and the grids redrawn. If it
// throws, the error is reported and the other two steps do not run.
void COptionGridController::Reset(int index, int flag) {
  if (!reset_) return;
  GuardedVoid(L"Reset", [&] {
    reset_(index, flag);
    ApplyAll();
    RefreshAll();
  });
}

// A missing check and an exception inside the check both count as a refusal, each with a message.
bool COptionGridController::CheckClose() {
  if (!closeCheck_) {
    ReportUiError(L"OK", L"no check of the options is set");
    return false;
  }
  return Guarded(L"OK", [&] { return closeCheck_(dataManager_, cellEditor_.dialog); }, false);
}

}  // namespace stabivo
