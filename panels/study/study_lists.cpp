#include "panels/study/study_lists.h"

#include <algorithm>
#include <set>

#include "panels/flyout/flyout_menu.h"
#include "panels/host/tabrix_app.h"
#include "panels/study/panel_strings.h"
#include "platform/com/dispatch.h"
#include "platform/flexgrid/grid.h"

namespace ParametricStudy {

namespace {
constexpr long kListDone = 0, kListNoGrid = 3, kListBadIndex = 11, kListNotOffered = 14;

template <class T>
bool ListInRange(const std::vector<T>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size());
}
}  // namespace

ListGrid::ListGrid(Tab& owner, int hintId, std::vector<std::wstring> headers)
    : m_owner(owner), m_hintId(hintId), m_headers(std::move(headers)) {}

bool ListGrid::Create(HWND parent) {
  m_grid = FlexGrid::CreateNew();
  if (!m_grid->Create(parent, nullptr) || !m_grid->GetGrid()) {
    m_grid.reset();
    return false;
  }
  m_grid->Setup(2, static_cast<int>(m_headers.size()), 1, 1, true, false);
  m_grid->SetFixedRows(1);
  // Columns as wide as their contents (fitted at every fill), the last one reaching the edge;
  // a narrow pane scrolls to the rest rather than cutting every column to an equal share.
  m_grid->SetExtendLastCol(true);
  // No cell is typed into: a double click asks the controller to edit instead.
  m_grid->SetBeforeEditHandler([](int, int, bool& cancel) { cancel = true; });
  m_grid->SetSelChangeHandler([this] {
    if (!m_updating) OnUserSelection();
  });
  m_grid->SetKeyDownHandler([this](short& key, short shift, bool& handled) { OnKey(key, shift, handled); });
  m_grid->SetContextMenuHandler([this](POINT at) { OnMenu(at); });
  m_grid->EnableContextMenuKey(true);
  m_grid->SetDblClickHandler([this] { OnDoubleClick(); });
  m_grid->Show(5);
  AfterCreate();
  Refill();
  return true;
}

void ListGrid::SetStudyMode(int mode) {
  m_mode = mode;
  Refill();
}

void ListGrid::Refill() { Refill(SelectedDataRows()); }

void ListGrid::Refill(const std::vector<int>& selected) {
  if (!m_grid) return;
  const bool was = m_updating;
  m_updating = true;
  const std::vector<std::wstring> rows = Rows();
  m_showsHint = rows.empty();
  // Dropping the rows drops their selection and pictures too; the rows wanted selected are
  // selected anew.
  m_grid->SetRows(1);
  m_grid->SetRows(1 + std::max<int>(1, static_cast<int>(rows.size())));
  for (std::size_t c = 0; c < m_headers.size(); ++c) {
    m_grid->SetTextMatrix(0, static_cast<int>(c), m_headers[c].c_str());
    m_grid->SetColHidden(static_cast<int>(c), c > 0 && (m_showsHint || ColumnHidden(static_cast<int>(c))));
  }
  if (m_showsHint) {
    m_grid->SetTextMatrix(1, 0, PanelText(HintId()).c_str());
    for (std::size_t c = 1; c < m_headers.size(); ++c) m_grid->SetTextMatrix(1, static_cast<int>(c), L"");
    m_grid->SetCellTextState(1, 0, 2);
  } else {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::size_t from = 0;
      for (std::size_t c = 0; c < m_headers.size(); ++c) {
        const std::size_t tab = rows[r].find(L'\t', from);
        const std::wstring cell = rows[r].substr(from, tab == std::wstring::npos ? std::wstring::npos : tab - from);
        m_grid->SetTextMatrix(static_cast<int>(r + 1), static_cast<int>(c), cell.c_str());
        m_grid->SetCellTextState(static_cast<int>(r + 1), static_cast<int>(c), 1);
        from = tab == std::wstring::npos ? rows[r].size() : tab + 1;
      }
      DecorateRow(static_cast<int>(r), static_cast<int>(r + 1));
    }
    znq_shared_array<int> keep;
    for (int s : selected)
      if (s >= 0 && s < static_cast<int>(rows.size())) keep.push_back(s);
    m_grid->SelectRows(keep, true);
  }
  m_grid->AutoSize(true, false);
  if (!m_showsHint) AfterFit();
  m_updating = was;
}

std::vector<std::wstring> ListGrid::RowTexts() const {
  std::vector<std::wstring> out;
  if (!m_grid) return out;
  for (int r = 1; r < m_grid->GetRows(); ++r) {
    std::wstring line;
    for (std::size_t c = 0; c < m_headers.size(); ++c) line += (c ? L"\t" : L"") + m_grid->GetText(r, static_cast<int>(c)).str();
    out.push_back(line);
  }
  return out;
}

std::vector<int> ListGrid::SelectedDataRows() const {
  std::vector<int> out;
  if (!m_grid || m_showsHint) return out;
  znq_shared_array<int> rows;
  m_grid->GetSelectedRows(rows, true);
  for (int r : rows)
    if (r >= 0) out.push_back(r);
  std::sort(out.begin(), out.end());
  return out;
}

void ListGrid::SelectDataRows(const std::vector<int>& rows) { Refill(rows); }

void ListGrid::UserSelects(const std::vector<int>& rows) {
  SelectDataRows(rows);
  OnUserSelection();
}

bool ListGrid::SendCommand(int command) const {
  if (!command) return false;
  for (const auto& m : PageCommands(m_owner.ToolbarId()))
    if (m.command == command && m.button != kNoButton && m_owner.IsEnabled(m.button)) return m_owner.OnCommand(command);
  return false;
}

std::vector<int> ListGrid::MenuCommands() const {
  std::vector<int> out;
  for (const ListMenuItem& item : MenuItems())
    if (!item.grayed) out.push_back(item.command);
  return out;
}

void ListGrid::OnKey(short& key, short shift, bool& handled) {
  if (key == 'C' && shift == 2 && !m_showsHint && CopySelection()) {
    handled = true;
    return;
  }
  if (key != VK_DELETE) return;
  // The key is the list's own either way: the grid never deletes a row by itself.
  handled = true;
  key = 0;
  OnDeleteKey();
}

void ListGrid::OnMenu(POINT screen) {
  if (!m_grid || m_showsHint) return;
  // The controller's button states follow the selection the menu acts on.
  OnUserSelection();
  const std::vector<ListMenuItem> menu = MenuItems();
  if (menu.empty()) return;
  std::vector<Flyout::FlyoutMenuItem> items;
  for (const ListMenuItem& item : menu) {
    std::wstring text = PanelText(item.text);
    text = text.substr(0, text.find(L'\n'));
    items.push_back({static_cast<UINT>(item.command), text, item.grayed});
  }
  const UINT chosen = Flyout::RunFlyoutMenu(m_grid->GetHwnd(), screen, items);
  // The chosen command presses its button; no choice presses nothing.
  for (const ListMenuItem& item : menu)
    if (chosen && static_cast<UINT>(item.command) == chosen && !item.grayed)
      if (IZNQParametricStudyEventsHandler* h = m_owner.Handler()) h->OnButton(static_cast<VaristadButton>(item.button));
}

void ListGrid::OnDoubleClick() {
  if (!m_grid) return;
  gridkit::IGridControl* control = m_grid->GetGrid();
  if (!control) return;
  VARIANT row, col;
  VariantInit(&row);
  VariantInit(&col);
  if (FAILED(platform::com::InvokeByDispid(control, gridkit::member::kMouseRow, DISPATCH_PROPERTYGET, nullptr, 0, &row)) ||
      FAILED(platform::com::InvokeByDispid(control, gridkit::member::kMouseCol, DISPATCH_PROPERTYGET, nullptr, 0, &col)))
    return;
  const int r = row.vt == VT_I4 ? static_cast<int>(row.lVal) : -1;
  const int c = col.vt == VT_I4 ? static_cast<int>(col.lVal) : -1;
  OnDoubleClickAt(r, c);
}

// ---- parameter list -------------------------------------------------------------------------

namespace {
// The input page's commands of a double click and of the Delete key.
constexpr int kEditParameterCommand = 6299, kRemoveParametersCommand = 6298;
}  // namespace

ParamList::ParamList(Tab& owner)
    : ListGrid(owner, 7050, {PanelText(6305), PanelText(6306), PanelText(6307), PanelText(6308), PanelText(6309)}) {}

const wchar_t* ParamList::KindBitmap(int kind) {
  switch (kind) {
    case vtDiscrete:
    case vtConst:
      return L"IDB_A_EDIT_PARAM";
    case vtMinMaxStep:
      return L"IDB_A_PS_VT_MINMAXSTEP";
    case vtMinMaxN:
      return L"IDB_A_PS_VT_MINMAXN";
    case vtStepOut:
      return L"IDB_A_PS_VT_STEPOUT";
    case vtMinMax:
    case vtVANTORMinMax:
      return L"IDB_A_PS_VT_MINMAX";
    default:
      return nullptr;
  }
}

std::wstring ParamList::KindText(int kind) {
  switch (kind) {
    case vtDiscrete: return PanelText(6310);
    case vtMinMaxStep: return PanelText(6311);
    case vtMinMaxN: return PanelText(6312);
    case vtStepOut: return PanelText(6313);
    case vtMinMax:
    case vtVANTORMinMax: return PanelText(6415);
    case vtConst: return PanelText(45149);
    default: return std::to_wstring(kind);
  }
}

std::wstring ParamList::KindList() {
  std::wstring list;
  for (const int kind : {vtDiscrete, vtMinMaxStep, vtMinMaxN, vtStepOut,
                         vtMinMax, vtVANTORMinMax, vtConst})
    list += (list.empty() ? L"#" : L"|#") + std::to_wstring(kind) + L";" + KindText(kind);
  return list;
}

void ParamList::AfterCreate() {
  // The kind column holds the kind's number; its value list shows the kind's name.
  if (Grid()) Grid()->SetColComboList(2, KindList().c_str());
}

std::vector<std::wstring> ParamList::Rows() const {
  std::vector<std::wstring> out;
  for (const auto& r : m_rows) {
    // A member of a combined group carries the group's number in front of its name.
    std::wstring name = r.position != 0 ? L"<" + std::to_wstring(r.position) + L"> " + r.name.str() : r.name.str();
    const std::wstring count = r.valueCount != 0 ? std::to_wstring(r.valueCount) : std::wstring();
    out.push_back(name + L"\t" + r.value.str() + L"\t" + std::to_wstring(r.variationKind) + L"\t" + count + L"\t" +
                  r.values.str());
  }
  return out;
}

void ParamList::DecorateRow(int index, int gridRow) {
  FlexGrid::IFlexGrid* g = Grid();
  const VaristadParameterRow& row = m_rows[static_cast<std::size_t>(index)];
  if (StudyMode() == modeCalibration && row.marked) {
    if (HBITMAP picture = LoadNamedBitmap(L"IDB_DB_CALIBRATION", true)) g->SetCellPicture(gridRow, 0, picture);
  }
  if (const wchar_t* name = KindBitmap(row.variationKind))
    if (HBITMAP picture = LoadNamedBitmap(name, true)) g->SetCellPicture(gridRow, 2, picture);
  if (!row.present)
    for (int c = 0; c < 5; ++c) g->SetCellTextState(gridRow, c, 2);
  g->SetRowOutlineLevel(gridRow, row.member ? 1 : 0);
}

void ParamList::AfterFit() {
  // The kind's picture stands left of its name: the column is widened by the picture's room.
  gridkit::IGridControl* control = Grid() ? Grid()->GetGrid() : nullptr;
  long width = 0;
  if (!control || FAILED(control->get_ColWidth(2, &width))) return;
  control->put_ColWidth(2, width + FlexGrid::XPixelsToTwips(22));
}

bool ParamList::ColumnHidden(int col) const {
  // The number of values means nothing where the study makes its own values.
  const int mode = StudyMode();
  return col == 3 && (mode == modeGoalOptimization || mode == modeDesignOfExperiments ||
                      mode == modeCharacterization || mode == modeCalibration);
}

int ParamList::HintId() const { return StudyMode() == modeGoalOptimization ? 7120 : 7050; }

std::vector<ListMenuItem> ParamList::MenuItems() const {
  const ListMenuItem offered[] = {{251, 7063, btnEditParameter},
                                  {244, 6318, btnRemoveParameters},
                                  {7118, 7118, btnCombineParameters},
                                  {7119, 7119, btnSeparateParameters}};
  bool any = false;
  for (const ListMenuItem& item : offered) {
    if (!m_owner.MapsButton(item.button)) return {};
    any = any || m_owner.IsEnabled(item.button);
  }
  if (!any) return {};
  std::vector<ListMenuItem> out;
  for (const ListMenuItem& item : offered)
    if (m_owner.IsEnabled(item.button)) out.push_back(item);
  if (StudyMode() == modeCalibration && m_owner.IsEnabled(btnMarkCalibrationParameter))
    out.push_back({6522, 6522, btnMarkCalibrationParameter});
  return out;
}

void ParamList::OnDoubleClickAt(int gridRow, int) {
  if (ShowsHint() || gridRow < 1 || gridRow >= Grid()->GetRows()) return;
  SendCommand(kEditParameterCommand);
}

void ParamList::OnDeleteKey() {
  if (!ShowsHint() && !SelectedDataRows().empty()) SendCommand(kRemoveParametersCommand);
}

bool ParamList::CopySelection() {
  // The selected rows go to the clipboard without the kind column, whose text only names what
  // the range column already shows.
  if (!Grid()) return false;
  std::set<int> left{2};
  for (int c = 0; c < Grid()->GetCols(); ++c)
    if (Grid()->GetColHidden(c)) left.insert(c);
  Grid()->CopySelectionExcept({}, left);
  return true;
}

void ParamList::OnUserSelection() {
  if (IZNQParametricStudyEventsHandler* h = m_owner.Handler()) h->OnParameterSelectionChanged();
}

long ParamList::AddParameter(const VaristadParameterRow& row) {
  if (!HasGrid()) return kListNoGrid;
  m_rows.push_back(row);
  Refill();
  return kListDone;
}
long ParamList::SetParameter(int index, const VaristadParameterRow& row) {
  if (!HasGrid()) return kListNoGrid;
  if (!ListInRange(m_rows, index)) return kListBadIndex;
  m_rows[static_cast<std::size_t>(index)] = row;
  Refill();
  return kListDone;
}
long ParamList::GetSelectedParameters(znq_shared_array<int>& rows) {
  const auto s = SelectedDataRows();
  rows = znq_shared_array<int>(s.begin(), s.end());
  return kListDone;
}
long ParamList::SelectParameters(const znq_shared_array<int>& rows) {
  if (!HasGrid()) return kListNoGrid;
  for (int r : rows)
    if (!ListInRange(m_rows, r)) return kListBadIndex;
  SelectDataRows(std::vector<int>(rows.begin(), rows.end()));
  // The controller hears of the new selection once, so the page's buttons follow what shows.
  OnUserSelection();
  return kListDone;
}
long ParamList::RemoveParameter(int index) {
  if (!HasGrid()) return kListNoGrid;
  if (!ListInRange(m_rows, index)) return kListBadIndex;
  std::vector<int> selected = SelectedDataRows();
  m_rows.erase(m_rows.begin() + index);
  std::vector<int> shifted;
  for (int s : selected)
    if (s != index) shifted.push_back(s > index ? s - 1 : s);
  Refill(shifted);
  return kListDone;
}
long ParamList::RemoveAllParameters() {
  if (!HasGrid()) return kListNoGrid;
  m_rows.clear();
  Refill();
  return kListDone;
}
long ParamList::EnableList(bool enable) {
  m_enabled = enable;
  if (FlexGrid::IFlexGrid* g = Grid())
    if (HWND w = g->GetHwnd()) ::EnableWindow(w, enable);
  return kListDone;
}

// ---- goal and criteria lists ----------------------------------------------------------------

GoalList::GoalList(Tab& owner, bool criteria)
    : ListGrid(owner, 7051,
               {PanelText(6410), PanelText(6420), PanelText(6421), PanelText(41715), PanelText(41719), PanelText(41707)}),
      m_criteria(criteria) {}

std::wstring GoalList::NameWithUnits(const VaristadCriteriaRow& row) {
  // An empty unit still shows its brackets, so every goal reads alike.
  return row.name.str() + L" [" + (row.units.str().empty() ? std::wstring(L" ") : row.units.str()) + L"]";
}

std::vector<std::wstring> GoalList::Rows() const {
  std::vector<std::wstring> out;
  // Columns 2 and 5 carry the same text under their own headers; a mode shows one of them.
  for (const auto& g : m_goals)
    out.push_back(NameWithUnits(g) + L"\t" + g.target.str() + L"\t" + g.constraints.str() + L"\t" + g.objective.str() +
                  L"\t" + g.weight.str() + L"\t" + g.constraints.str());
  for (const auto& f : m_features) out.push_back(f.name.str());
  for (const auto& s : m_summaries) out.push_back(s.name.str());
  return out;
}

bool GoalList::ColumnHidden(int col) const {
  if (col == 0) return false;
  // The criteria page sets target and constraints; the output page shows objective, weight and
  // bounds where the study optimises several goals at once, and only the goal elsewhere.
  if (m_criteria) return col > 2;
  const int mode = StudyMode();
  const bool several = mode == modeExternalOptimizer || mode == modeVANTOR;
  return several ? col < 3 : true;
}

void GoalList::DecorateRow(int index, int gridRow) {
  // An absent goal greys its name, target and constraints; an unavailable project goal its row.
  if (index < GoalCount() && !m_goals[static_cast<std::size_t>(index)].present)
    for (int c = 0; c < 3; ++c) Grid()->SetCellTextState(gridRow, c, 2);
  const int feature = index - GoalCount();
  if (feature >= 0 && feature < FeatureCount() && !m_features[static_cast<std::size_t>(feature)].available)
    for (int c = 0; c < Grid()->GetCols(); ++c) Grid()->SetCellTextState(gridRow, c, 2);
}

int GoalList::HintId() const {
  // The criteria list keeps the goal optimisation's mode it was made with.
  return m_criteria || StudyMode() == modeGoalOptimization ? 7121 : 7051;
}

std::vector<ListMenuItem> GoalList::MenuItems() const {
  // The list edits what its columns show: only the remove command where it shows the goals
  // alone. The limits command edits constraints in goal optimisation, bounds elsewhere, and
  // is greyed by the constraints button either way.
  const bool goalOptimization = m_criteria || StudyMode() == modeGoalOptimization;
  std::vector<std::pair<ListMenuItem, int>> present{{{6409, 6318, btnRemoveOutputRows}, btnRemoveOutputRows}};
  if (!ColumnHidden(3)) present.push_back({{6430, 6429, btnEditGoalTarget}, btnEditGoalTarget});
  if (!ColumnHidden(5))
    present.push_back(
        {{6484, 6431, goalOptimization ? btnEditGoalConstraints : btnEditGoalBounds}, btnEditGoalConstraints});
  std::vector<ListMenuItem> out;
  bool any = false;
  for (auto [item, gate] : present) {
    item.grayed = !m_owner.IsEnabled(gate);
    any = any || !item.grayed;
    out.push_back(item);
  }
  return any ? out : std::vector<ListMenuItem>{};
}

void GoalList::Press(VaristadButton button) {
  if (IZNQParametricStudyEventsHandler* h = GetEventsHandler()) h->OnButton(button);
}

void GoalList::PressIfEnabled(VaristadButton button) {
  bool enabled = false;
  if (GetButtonState(button, enabled) && enabled) Press(button);
}

void GoalList::OnDoubleClickAt(int gridRow, int col) {
  if (m_criteria) {
    // The criteria list holds the study's one criterion in its first row; the controller
    // finds nothing to edit while there is none.
    if (gridRow == 1) Press(btnEditCriteriaTarget);
    return;
  }
  // Rows below the header (and below the hint row while it shows).
  if (gridRow < (ShowsHint() ? 2 : 1)) return;
  if (col == 1) PressIfEnabled(btnEditGoalTarget);
  if (col == 2) PressIfEnabled(btnEditGoalConstraints);
}

void GoalList::OnDeleteKey() { PressIfEnabled(btnRemoveOutputRows); }

void GoalList::OnUserSelection() {
  if (IZNQParametricStudyEventsHandler* h = m_owner.Handler()) h->OnGoalSelectionChanged();
}

long GoalList::AddGoal(const VaristadCriteriaRow& row) {
  if (!HasGrid()) return kListNoGrid;
  m_goals.push_back(row);
  Refill();
  return kListDone;
}
long GoalList::SetGoal(int index, const VaristadCriteriaRow& row) {
  if (!HasGrid()) return kListNoGrid;
  if (!ListInRange(m_goals, index)) return kListBadIndex;
  m_goals[static_cast<std::size_t>(index)] = row;
  Refill();
  return kListDone;
}
long GoalList::GetSelectedGoals(znq_shared_array<int>& rows) {
  rows.clear();
  for (int r : SelectedDataRows())
    if (r < GoalCount()) rows.push_back(r);
  return kListDone;
}
long GoalList::SelectGoals(const znq_shared_array<int>& rows) {
  if (!HasGrid()) return kListNoGrid;
  for (int r : rows)
    if (!ListInRange(m_goals, r)) return kListBadIndex;
  SelectDataRows(std::vector<int>(rows.begin(), rows.end()));
  OnUserSelection();
  return kListDone;
}
long GoalList::RemoveGoal(int index) {
  if (!HasGrid()) return kListNoGrid;
  if (!ListInRange(m_goals, index)) return kListBadIndex;
  m_goals.erase(m_goals.begin() + index);
  Refill();
  return kListDone;
}
long GoalList::RemoveAllGoals() {
  if (!HasGrid()) return kListNoGrid;
  m_goals.clear();
  Refill();
  return kListDone;
}
long GoalList::AddProjectGoal(const VaristadCompareFeature& feature) {
  if (!HasGrid()) return kListNoGrid;
  m_features.push_back(feature);
  Refill();
  return kListNotOffered;
}
long GoalList::AddProjectGoals(const znq_shared_array<VaristadCompareFeature>& features) {
  if (features.empty()) return kListBadIndex;
  if (!HasGrid()) return kListNoGrid;
  m_features.insert(m_features.end(), features.begin(), features.end());
  Refill();
  return kListDone;
}
long GoalList::GetSelectedProjectGoals(znq_shared_array<CZNQString>& names) {
  names.clear();
  for (int r : SelectedDataRows())
    if (r >= GoalCount() && r < GoalCount() + FeatureCount()) names.push_back(m_features[static_cast<std::size_t>(r - GoalCount())].name);
  return kListDone;
}
long GoalList::SelectProjectGoals(const znq_shared_array<CZNQString>& names) {
  if (!HasGrid()) return kListNoGrid;
  std::vector<int> rows;
  for (int i = 0; i < FeatureCount(); ++i)
    for (const auto& n : names)
      if (n.str() == m_features[static_cast<std::size_t>(i)].name.str()) rows.push_back(GoalCount() + i);
  SelectDataRows(rows);
  OnUserSelection();
  return kListDone;
}
long GoalList::RemoveProjectGoals(const znq_shared_array<CZNQString>& names) {
  if (!HasGrid()) return kListNoGrid;
  std::set<std::wstring> gone;
  for (const auto& n : names) gone.insert(n.str());
  m_features.erase(std::remove_if(m_features.begin(), m_features.end(),
                                  [&](const VaristadCompareFeature& f) { return gone.count(f.name.str()) != 0; }),
                   m_features.end());
  Refill();
  return kListNotOffered;
}
long GoalList::RemoveAllProjectGoals() {
  if (!HasGrid()) return kListNoGrid;
  m_features.clear();
  Refill();
  return kListNotOffered;
}
long GoalList::AddSummaryItem(const VaristadSummaryRow& row) {
  if (!HasGrid()) return kListNoGrid;
  m_summaries.push_back(row);
  Refill();
  return kListDone;
}
long GoalList::SetSummaryItem(int index, const VaristadSummaryRow& row) {
  if (!HasGrid()) return kListNoGrid;
  if (!ListInRange(m_summaries, index)) return kListBadIndex;
  m_summaries[static_cast<std::size_t>(index)] = row;
  Refill();
  return kListDone;
}
long GoalList::GetSelectedSummaryItems(znq_shared_array<int>& rows) {
  rows.clear();
  const int first = GoalCount() + FeatureCount();
  for (int r : SelectedDataRows())
    if (r >= first) rows.push_back(r - first);
  return kListDone;
}
long GoalList::SelectSummaryItems(const znq_shared_array<int>& rows) {
  if (!HasGrid()) return kListNoGrid;
  std::vector<int> out;
  for (int r : rows) {
    if (!ListInRange(m_summaries, r)) return kListBadIndex;
    out.push_back(GoalCount() + FeatureCount() + r);
  }
  SelectDataRows(out);
  OnUserSelection();
  return kListDone;
}
long GoalList::RemoveSummaryItem(int index) {
  if (!HasGrid()) return kListNoGrid;
  if (!ListInRange(m_summaries, index)) return kListBadIndex;
  m_summaries.erase(m_summaries.begin() + index);
  Refill();
  return kListDone;
}
long GoalList::RemoveAllSummaryItems() {
  if (!HasGrid()) return kListNoGrid;
  m_summaries.clear();
  Refill();
  return kListDone;
}
bool GoalList::Create(mfc::CWnd* pane, int studyMode) {
  if (!pane || !Create(pane->GetSafeHwnd())) return false;
  SetStudyMode(studyMode);
  return true;
}
IZNQParametricStudyEventsHandler* GoalList::GetEventsHandler() { return m_owner.Handler(); }
bool GoalList::GetButtonState(int button, bool& enabled) {
  const auto mapped = static_cast<VaristadButton>(button);
  if (!m_owner.MapsButton(mapped)) return false;
  enabled = m_owner.IsEnabled(mapped);
  return true;
}

}  // namespace ParametricStudy
