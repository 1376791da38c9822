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

constexpr long kFlexChecked = 1, kFlexUnchecked = 2;

bool IsAsciiAlnum(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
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


void COptionCellEditor::SetGoalNames(const SConvergenceOptions::GoalGroup& goals) {
  goalNames.clear();
  for (std::size_t i = 0; i < goals.rows.size() && i < goals.ids.size() && i < goals.names.size(); ++i)
    goalNames[goals.ids[i].str()] = goals.names[i].str();
}

std::wstring COptionCellEditor::FormatGoalList(const std::vector<std::wstring>& ids) const {
  if (ids.empty()) return {};
  std::size_t known = 0;
  for (const auto& id : ids) known += goalNames.count(id);
  std::wstring text = L"(";
  if (known == goalNames.size()) {
    text += UiString(6386);
  } else {
    for (const auto& id : ids)
      if (auto it = goalNames.find(id); it != goalNames.end()) {
        if (text.size() > 1) text += L", ";
        text += it->second;
      }
  }
  text += L")";
  return text == L"()" ? std::wstring() : text;
}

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

bool COptionCellEditor::EditIntervalTable(std::vector<double>& values, int unitKind, const std::wstring& kind) {
  int title = 0, mode = 0;
  if (kind == L"refinement_table") title = 45045, mode = 0;
  else if (kind == L"saving_table") title = 45046, mode = 1;
  else if (kind == L"time_averaged_intervals") title = 45127, mode = 2;
  else return false;
  CDitTableDlg dlg(specifics, nullptr);
  if (mode == 2) {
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
    if (e.Error() != E_INVALIDARG) throw;
    if (grid.EditWindow()) grid.FinishEditing(false);
  }
  grid.Row(r);
  grid.Col(c);
}

bool COptionCellEditor::IsPlainText(const std::wstring& text) {
  if (text.empty()) return false;
  for (wchar_t c : text)
    if (!IsAsciiAlnum(c) && !IsAsciiPunct(c)) return false;
  return true;
}

// ---- controller ---------------------------------------------------------------------------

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

void COptionGridController::SetConditions(const std::map<std::wstring, bool>& conditions) {
  std::vector<std::wstring> names;
  std::vector<bool> values;
  for (const auto& [n, v] : conditions) names.push_back(n), values.push_back(v);
  if (dataManager_) dataManager_->SetConditions(names, values);
}

void COptionGridController::Attach(HWND window, mfc::CWnd* dialog, const std::vector<IVSFlexGrid>& grids) {
  grids_ = grids;
  cellEditor_.Attach(window, dialog, dataManager_);
  if (!dataManager_) return;
  for (int i = 0; i < dataManager_->GetPageCount() && i < static_cast<int>(grids_.size()); ++i)
    if (grids_[static_cast<std::size_t>(i)]) FillGrid(grids_[static_cast<std::size_t>(i)], dataManager_->GetPage(i), i);
  ApplyAll();
  RefreshAll();
}

void COptionGridController::FillGrid(IVSFlexGrid& g, const std::shared_ptr<tdl::IZNQ_DlgPage>& page, int index) {
  g.PutLong(L"Redraw", gridkit::kRedrawNone);
  g.PutLong(L"MergeCompare", 3);
  g.Rows(1);
  const int n = page->GetColumnCount();
  g.Cols(n);
  g.FixedCols(0);
  g.OutlineBarSymbolsLeaf();
  g.PutLong(L"MergeCells", gridkit::kMergeFree);
  g.PutIndexedBool(L"MergeRow", 0, true);
  g.PutLong(L"Ellipsis", 1);
  const long w = g.GetLong(L"ClientWidth");
  const auto f = page->GetColumnWidths();
  long sum = 0;
  for (int c = 0; c + 1 < n; ++c) {
    const long cw = static_cast<long>(std::trunc(static_cast<double>(w) * (c < static_cast<int>(f.size()) ? f[static_cast<std::size_t>(c)] : 0.0)));
    g.ColWidth(c, cw);
    sum += cw;
  }
  g.ColWidth(n - 1, w - sum);
  for (long c : {1L, 2L})
    if (c < n) g.PutIndexedLong(L"ColAlignment", c, gridkit::kAlignLeftCenter);
  g.PutLong(L"ScrollTrack", 1);
  // What the template's persisted properties give the option grids: cells are edited in place
  // and a click toggles a check box.
  g.PutLong(L"Editable", gridkit::kEditKeyboardMouse);
  g.PutLong(L"CheckClickToggles", 1);
  g.FixedRows(1);
  auto& map = rowMap_[index];
  for (int j = 0; j < page->GetRowCount(); ++j) {
    auto row = page->GetRow(j);
    if (!row || row->IsExcluded()) continue;
    if (j > 0) g.AddItem(L"");
    const long r = g.Rows() - 1;
    map[static_cast<int>(r)] = j;
    for (int e = 0; e < row->GetElementCount(); ++e) row->GetElement(e)->SetGridRow(static_cast<int>(r));
    if (j == 0) continue;  // the page's column titles fill the fixed row
    g.PutIndexedBool(L"IsSubtotal", r, true);
    g.PutIndexedLong(L"RowOutlineLevel", r, row->GetLevel());
    g.PutIndexedBool(L"MergeRow", r, true);
    auto first = row->GetElement(0);
    if (first && first->GetColumnSpan() == -1) PutColor(g, gridkit::kCellBackColor, r, 0, n - 1, cellEditor_.menuColour);
  }
  g.PutLong(L"Redraw", gridkit::kRedrawBuffered);
}

int COptionGridController::FindRowItem(int grid, int row) const {
  auto it = rowMap_.find(grid);
  if (it == rowMap_.end()) return -1;
  auto r = it->second.find(row);
  return r == it->second.end() ? -1 : r->second;
}

bool COptionGridController::ResolveCell(int grid, int row, int column, ElInfo& out) {
  if (!dataManager_ || grid < 0 || grid >= static_cast<int>(grids_.size())) return false;
  out.gridIndex = grid;
  out.grid = grids_[static_cast<std::size_t>(grid)];
  out.page = dataManager_->GetPage(grid);
  const int j = FindRowItem(grid, row);
  if (!out.page || j < 0) return false;
  out.row = out.page->GetRow(j);
  if (!out.row) return false;
  out.element = out.row->GetElementAt(column);
  return out.element != nullptr;
}

std::wstring COptionGridController::NumberText(tdl::IZNQ_DlgElement& e) const {
  const int unit = e.GetUnit();
  return SCoreData::Instance()->FormatValue(e.GetNumber(), unit, unit != 72 && unit != 0);
}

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
      text = k >= 0 && static_cast<std::size_t>(k) < choices.size() ? choices[static_cast<std::size_t>(k)] : L"";
      break;
    }
    case tdl::SpecialEditor: {
      std::wstring name, value;
      e.GetEditor(name, value);
      if (name == L"table") {
        const auto values = e.GetTableValues();
        if (!values.empty()) {
          text = L"(";
          for (std::size_t i = 0; i < values.size(); ++i)
            text += (i ? L", " : L"") + SCoreData::Instance()->FormatValue(values[i], e.GetUnit(), true);
          text += L")";
        }
      } else if (name == L"goal_table") {
        text = cellEditor_.FormatGoalList(e.GetStrings(L"goals_guids"));
      } else if (name == L"params_dialog") {
        text = cellEditor_.FormatParameterList(e.GetStrings(L"params_guids"));
      } else {
        write = false;
      }
      break;
    }
    case tdl::Number: text = NumberText(e); break;
    case tdl::Text: text = e.GetText(); break;
    default: throw std::invalid_argument("wrong type");
  }
  if (write)
    for (int c = c0; c <= c1; ++c) g.TextMatrix(r, c, text);
  if (e.GetKind() == tdl::CheckBox) {
    _variant_t state(e.GetChecked() ? kFlexChecked : kFlexUnchecked);
    g.Cell(gridkit::kCellChecked, r, c0, r, c1, state);
  }
  PutColor(g, gridkit::kCellForeColor, r, c0, c1, e.IsReadOnly() ? cellEditor_.readOnlyColour : cellEditor_.textColour);
}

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
  if (!first || first->GetGridRow() < 0) return;
  const long r = first->GetGridRow();
  IVSFlexGrid g = info.grid;
  ElInfo with = info;
  with.element = first;
  if (!InCollapsedGroup(with)) g.PutIndexedBool(L"RowHidden", r, info.row->IsHidden());
  if (info.row->GetLevel() == 0 && info.row->GetElementCount() == 1 && !first->GetDisplayText().empty() && r > 0) {
    const bool grid_collapsed = g.GetIndexedLong(L"IsCollapsed", r) == 2;
    if (grid_collapsed != info.row->IsCollapsed()) g.PutIndexedLong(L"IsCollapsed", r, info.row->IsCollapsed() ? 2 : 0);
  }
}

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

void COptionGridController::ForEachElement(const std::function<void(const ElInfo&)>& fn) {
  if (!dataManager_) return;
  for (int i = 0; i < dataManager_->GetPageCount() && i < static_cast<int>(grids_.size()); ++i) {
    ElInfo info{i, grids_[static_cast<std::size_t>(i)], dataManager_->GetPage(i), nullptr, nullptr};
    if (!info.grid) continue;
    info.grid.PutLong(L"Redraw", gridkit::kRedrawNone);
    for (int j = 0; j < info.page->GetRowCount(); ++j) {
      info.row = info.page->GetRow(j);
      if (!info.row || info.row->IsExcluded()) continue;
      for (int e = 0; e < info.row->GetElementCount(); ++e) {
        info.element = info.row->GetElement(e);
        fn(info);
      }
    }
    info.grid.PutLong(L"Redraw", gridkit::kRedrawBuffered);
  }
}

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

void COptionGridController::ApplyAll() {
  ForEachElement([this](const ElInfo& e) { e.element->Apply(*dataManager_); });
  dataManager_->TakeChangedValues();
  dataManager_->TakeChangedStates();
}

void COptionGridController::Reset(int index, int flag) {
  if (!reset_) return;
  GuardedVoid(L"Reset", [&] {
    reset_(index, flag);
    ApplyAll();
    RefreshAll();
  });
}

bool COptionGridController::CheckClose() {
  if (!closeCheck_) {
    ReportUiError(L"OK", L"no check of the options is set");
    return false;
  }
  return Guarded(L"OK", [&] { return closeCheck_(dataManager_, cellEditor_.dialog); }, false);
}

bool COptionGridController::OnBeforeEdit(int index, int row, int col) {
  return Guarded(L"BeforeEdit", [&] {
    ElInfo info;
    if (!ResolveCell(index, row, col, info)) return false;
    auto& e = *info.element;
    switch (e.GetKind()) {
      case tdl::CheckBox: info.grid.PutText(L"ComboList", L""); return true;
      case tdl::ChoiceList: {
        if (e.IsReadOnly()) return false;
        std::wstring list;
        for (const auto& c : e.GetChoices()) list += (list.empty() ? L"" : L"|") + c;
        info.grid.PutText(L"ComboList", list);
        return true;
      }
      case tdl::SpecialEditor: {
        std::wstring name, value;
        e.GetEditor(name, value);
        if (name == L"table" || name == L"params_dialog" || name == L"goal_table" ||
            name == L"znq_controls::custom_table_dlg") {
          info.grid.PutText(L"ComboList", L"...");
          return true;
        }
        return false;
      }
      case tdl::Number:
        if (e.IsReadOnly()) return false;
        info.grid.PutText(L"ComboList", L"");
        return true;
      case tdl::Text: info.grid.PutText(L"ComboList", L""); return true;
      default: return false;
    }
  }, false);
}

bool COptionGridController::OnValidateEdit(int index, int row, int col) {
  return Guarded(L"ValidateEdit", [&] {
    ElInfo info;
    if (!ResolveCell(index, row, col, info) || info.element->GetGridRow() < 0) return false;
    auto& e = *info.element;
    const std::wstring text = info.grid.GetText(L"EditText");
    switch (e.GetKind()) {
      case tdl::CheckBox:
      case tdl::ChoiceList:
      case tdl::Text:
      case tdl::SpecialEditor: return true;
      case tdl::Number: {
        double v = 0;
        if (!SCoreData::Instance()->ParseValue(text, e.GetUnit(), v)) return false;
        return v >= 0;
      }
      default: return false;
    }
  }, false);
}

void COptionGridController::OnAfterEdit(int index, int row, int col) {
  GuardedVoid(L"AfterEdit", [&] {
    ElInfo info;
    if (!ResolveCell(index, row, col, info) || info.element->GetGridRow() < 0) return;
    auto& e = *info.element;
    // The kit has closed its editor by now: the committed text is the cell's.
    const std::wstring text = info.grid.TextMatrix(row, col);
    switch (e.GetKind()) {
      case tdl::CheckBox:
        e.SetChecked(info.grid.CellLong(gridkit::kCellChecked, e.GetGridRow(), e.GetFirstColumn()) == kFlexChecked);
        break;
      case tdl::ChoiceList: {
        const auto choices = e.GetChoices();
        bool found = false;
        for (std::size_t k = 0; k < choices.size() && !found; ++k)
          if (choices[k] == text) e.SetChoiceIndex(static_cast<int>(k)), found = true;
        if (!found) return;
        break;
      }
      case tdl::Number: {
        double v = 0;
        if (!SCoreData::Instance()->ParseValue(text, e.GetUnit(), v)) return;
        e.SetNumber(v);
        break;
      }
      case tdl::Text: e.SetText(text); break;
      default: break;
    }
    ApplyChange(info);
  });
}

void COptionGridController::OnChangeEdit(int index) {
  GuardedVoid(L"ChangeEdit", [&] {
    if (index < 0 || index >= static_cast<int>(grids_.size())) return;
    IVSFlexGrid g = grids_[static_cast<std::size_t>(index)];
    ElInfo info;
    if (ResolveCell(index, g.Row(), g.Col(), info) && info.element->GetKind() == tdl::ChoiceList)
      cellEditor_.ReselectCurrentCell(g);
  });
}

void COptionGridController::OnAfterCollapse(int index, int row, bool collapsed) {
  GuardedVoid(L"AfterCollapse", [&] {
    ElInfo info;
    if (!ResolveCell(index, row, 0, info)) return;
    info.row->SetCollapsed(collapsed);
    if (collapsed) return;
    // Expanded: the group's rows take up their states again.
    const int a = FindRowItem(index, row);
    for (int j = a; j < info.page->GetRowCount(); ++j) {
      auto r = info.page->GetRow(j);
      if (!r || r->IsExcluded()) continue;
      if (j > a && r->GetLevel() == 0) break;
      ElInfo e = info;
      e.row = r;
      for (int k = 0; k < r->GetElementCount(); ++k) {
        e.element = r->GetElement(k);
        ApplyChange(e);
      }
      UpdateRowState(e);
    }
  });
}

void COptionGridController::OnCellButtonClick(int index, int row, int col) {
  GuardedVoid(L"CellButtonClick", [&] {
    ElInfo info;
    if (!ResolveCell(index, row, col, info) || info.element->GetKind() != tdl::SpecialEditor) return;
    auto& e = *info.element;
    std::wstring name, value;
    e.GetEditor(name, value);
    if (name == L"table") {
      auto values = e.GetTableValues();
      if (cellEditor_.EditIntervalTable(values, e.GetUnit(), value)) {
        e.SetTableValues(values);
        ApplyChange(info);
      }
    } else if (name == L"goal_table") {
      auto ids = e.GetStrings(L"goals_guids");
      if (cellEditor_.EditGoalList(ids)) {
        e.SetStrings(L"goals_guids", ids);
        ApplyChange(info);
      }
    } else if (name == L"params_dialog") {
      auto ids = e.GetStrings(L"params_guids");
      auto substances = e.GetStrings(L"substances_guids");
      if (cellEditor_.EditParameterList(ids, substances)) {
        e.SetStrings(L"params_guids", ids);
        e.SetStrings(L"substances_guids", substances);
        ApplyChange(info);
      }
    }
  });
}

bool COptionGridController::OnBeforeMouseDown(int, int x, int y) {
  cellEditor_.SetMouseDownPoint(x, y);
  return true;
}

}  // namespace stabivo
