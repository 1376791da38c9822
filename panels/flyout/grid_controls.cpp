#include "panels/flyout/grid_controls.h"

#include <algorithm>

#include "platform/flexgrid/grid.h"

namespace ParametricStudy::Flyout {

namespace {

constexpr int kCheckColumnPixels = 18;
constexpr int kLeastGridHeight = 50;
constexpr int kOutlineCollapsed = 2, kOutlineExpanded = 0;
constexpr int kFontBoldSetting = 7;
constexpr const wchar_t* kAllGoalsText = L"All goals";

boost::shared_ptr<FlexGrid::IFlexGrid> MakeGrid(Content* content) {
  auto grid = FlexGrid::CreateNew();
  if (!grid || !content || !grid->Create(content->m_hWnd, nullptr)) return nullptr;
  return grid;
}

/// The grid window inside the control's rectangle (5 left and right, 3 top and bottom), and
/// column 0 over what the check column leaves.
void PlaceGrid(FlexGrid::IFlexGrid& grid, const RECT& r) {
  grid.Move(r.left + 5, r.top + 3, r.right - r.left - 10, r.bottom - r.top - 6);
  const int width = grid.GetClientWidth() - FlexGrid::XPixelsToTwips(kCheckColumnPixels);
  if (width > 0) grid.SetColWidth(0, width);
}

/// Rows visible in the grid times its row height, + 6, at least 50 pixels.
int GridHeight(FlexGrid::IFlexGrid& grid, int visibleRows) {
  long twips = 0;
  if (gridkit::IGridControl* kit = grid.GetGrid()) kit->get_RowHeight(0, &twips);
  const int perPixel = std::max(FlexGrid::YPixelsToTwips(1), 1);
  const int rowHeight = static_cast<int>(twips) / perPixel;
  return std::max(rowHeight * visibleRows + 6, kLeastGridHeight);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Goal selector

GoalSelector::GoalSelector() = default;

GoalSelector::~GoalSelector() { m_clicked.disconnect_all_slots(); }

bool GoalSelector::Create(Content* content) {
  m_grid = MakeGrid(content);
  if (!m_grid) return false;
  m_grid->Setup(0, 2, 1, 0, false, false);
  if (!m_grid->GetGrid()) return false;
  m_grid->SetFixedRows(0);
  m_grid->SetColWidth(1, FlexGrid::XPixelsToTwips(kCheckColumnPixels));
  m_grid->SetEditable(2);
  m_grid->AddItem((std::wstring(kAllGoalsText) + L"\t").c_str());
  m_grid->SetCellCheckState(0, 1, kGridUnchecked);
  m_grid->SetBeforeEditHandler([this](int row, int col, bool& cancel) { OnBeforeEdit(row, col, cancel); });
  m_grid->SetAfterEditHandler([this](int row, int col) { OnAfterEdit(row, col); });
  m_grid->Show(SW_SHOW);
  return Control::Create(content);
}

int GoalSelector::GetHeight() {
  if (!m_grid) return kLeastGridHeight;
  int visible = 0;
  for (int row = 0; row < m_grid->GetRows(); ++row)
    if (!m_grid->GetRowHidden(row)) ++visible;
  return GridHeight(*m_grid, visible);
}

void GoalSelector::SetRect(const RECT& r) {
  if (m_grid && m_grid->GetHwnd()) PlaceGrid(*m_grid, r);
}

long GoalSelector::AddGoal(const wchar_t* text) {
  if (!HasWindow()) return 3;
  if (!text) return 11;
  const int row = m_grid->AddItem((std::wstring(text) + L"\t").c_str());
  m_grid->SetCellCheckState(row, 1, kGridUnchecked);
  RequestLayout();
  return 0;
}

long GoalSelector::ClearGoals() {
  if (!HasWindow()) return 3;
  m_grid->SetRows(1);
  RequestLayout();
  return 0;
}

long GoalSelector::GetCheck(int index, bool& checked) {
  if (!HasWindow()) return 3;
  if (index + 1 < 1 || index + 1 >= m_grid->GetRows()) return 11;
  checked = m_grid->GetCellCheckState(index + 1, 1) == kGridChecked;
  return 0;
}

long GoalSelector::SetCheck(int index, bool checked) {
  if (!HasWindow()) return 3;
  if (index + 1 < 1 || index + 1 >= m_grid->GetRows()) return 11;
  m_grid->SetCellCheckState(index + 1, 1, checked ? kGridChecked : kGridUnchecked);
  UpdateAllRow();
  return 0;
}

FlyoutConnection GoalSelector::ConnectCheckChanged(const std::function<void(int)>& handler) {
  return MakeFlyoutConnection(m_clicked.connect(handler));
}

long GoalSelector::SetMultipleChoice(bool multiple) {
  if (!HasWindow() || m_grid->GetRows() < 2) return 3;
  // One goal at a time: the all-goals row would check them all.
  m_grid->SetRowHidden(0, !multiple);
  RequestLayout();
  return 0;
}

void GoalSelector::OnBeforeEdit(int, int col, bool& cancel) { cancel = col != 1; }

void GoalSelector::OnAfterEdit(int row, int) {
  if (row == 0) {
    ApplyAllRow();
    return;
  }
  UpdateAllRow();
  m_clicked(row - 1);
}

void GoalSelector::UpdateAllRow() {
  const int rows = m_grid->GetRows();
  int checked = 0;
  for (int row = 1; row < rows; ++row)
    if (m_grid->GetCellCheckState(row, 1) == kGridChecked) ++checked;
  const int goals = rows - 1;
  const int state = goals <= 0 || checked == 0 ? kGridUnchecked : checked == goals ? kGridChecked : kGridGreyed;
  m_grid->SetCellCheckState(0, 1, state);
}

void GoalSelector::ApplyAllRow() {
  const int state = m_grid->GetCellCheckState(0, 1);
  const int value = state == kGridUnchecked || state == kGridTriUnchecked ? kGridUnchecked : kGridChecked;
  for (int row = 0; row < m_grid->GetRows(); ++row) m_grid->SetCellCheckState(row, 1, value);
}

// ---------------------------------------------------------------------------------------------
// Parameter selector

std::map<std::wstring, bool>& ParamSelector::SavedExpansionState() {
  static std::map<std::wstring, bool> saved;
  return saved;
}

ParamSelector::ParamSelector(bool topLevelChecks) : m_topLevelChecks(topLevelChecks) {}

ParamSelector::~ParamSelector() {
  auto& saved = SavedExpansionState();
  if (m_grid && m_grid->GetGrid()) {
    for (int row = 0; row < m_grid->GetRows(); ++row)
      saved[m_grid->GetText(row, 0).str()] = m_grid->GetIsCollapsed(row) == kOutlineExpanded;
  } else {
    saved.clear();
  }
  m_checkChanged.disconnect_all_slots();
  m_selectionChanged.disconnect_all_slots();
}

bool ParamSelector::Create(Content* content) {
  m_grid = MakeGrid(content);
  if (!m_grid) return false;
  m_grid->Setup(0, 2, 1, 1, false, true);
  m_grid->SetFixedRows(0);
  m_grid->SetColWidth(1, FlexGrid::XPixelsToTwips(kCheckColumnPixels));
  m_grid->SetEditable(2);
  m_grid->SetExtendLastCol(true);
  m_grid->SetBeforeEditHandler([this](int row, int col, bool& cancel) {
    cancel = !(col == 1 && m_grid->GetCellCheckState(row, 1) != kNoCheck);
  });
  m_grid->SetAfterEditHandler([this](int row, int) {
    if (const std::uint32_t id = IdOfRow(row)) m_checkChanged(id);
  });
  m_grid->SetContextMenuHandler([](POINT) {});
  m_grid->SetAfterCollapseHandler([this](int, int) { RequestLayout(); });
  m_grid->SetSelChangeHandler([this] {
    znq_shared_array<int> rows;
    if (m_grid->GetSelectedRows(rows, false) > 0)
      if (const std::uint32_t id = IdOfRow(rows[0])) m_selectionChanged(id);
  });
  m_grid->Show(SW_SHOW);
  return Control::Create(content);
}

int ParamSelector::RowOf(std::uint32_t id) const {
  const auto found = m_rowOfItem.find(id);
  return found == m_rowOfItem.end() ? -1 : found->second;
}

std::uint32_t ParamSelector::IdOfRow(int row) const {
  for (const auto& [id, r] : m_rowOfItem)
    if (r == row) return id;
  return 0;
}

int ParamSelector::LastRowOfSubtree(std::uint32_t id) const {
  int last = RowOf(id);
  const auto children = m_children.find(id);
  if (children != m_children.end())
    for (const std::uint32_t child : children->second) last = std::max(last, LastRowOfSubtree(child));
  return last;
}

long ParamSelector::AddItem(const wchar_t* text, std::uint32_t parent, std::uint32_t& id) {
  if (!HasWindow()) return 3;
  if (!text || (parent != 0 && !m_rowOfItem.count(parent))) return 11;
  int row = m_grid->GetRows();
  int level = 0;
  if (parent != 0) {
    const int parentRow = RowOf(parent);
    level = m_grid->GetRowOutlineLevel(parentRow) + 1;
    m_grid->SetCellCheckState(parentRow, 1, kNoCheck);
    m_grid->SetIsSubtotal(parentRow, true);
    if (level == 1) m_grid->SetCellProperty(kFontBoldSetting, parentRow, 0, parentRow, 0, 1);
    row = LastRowOfSubtree(parent) + 1;
  }
  id = ItemTree::NextId();
  const std::wstring line = std::wstring(text) + L"\t";
  if (row >= m_grid->GetRows())
    m_grid->AddItem(line.c_str());
  else
    m_grid->AddItemAt(line.c_str(), row);
  m_grid->SetRowOutlineLevel(row, level);
  m_grid->SetIsSubtotal(row, true);
  if (level > 0 || m_topLevelChecks) {
    m_grid->SetCellCheckState(row, 1, kGridUnchecked);
  } else {
    m_grid->SetCellCheckState(row, 1, kNoCheck);
    m_grid->SetCellProperty(kFontBoldSetting, row, 0, row, 0, 1);
  }
  // Rows at or after the new one move down.
  for (auto& [item, r] : m_rowOfItem)
    if (r >= row) ++r;
  m_rowOfItem[id] = row;
  m_order.push_back(id);
  if (parent != 0) {
    m_parent[id] = parent;
    m_children[parent].push_back(id);
  }
  return 0;
}

long ParamSelector::GetCheck(std::uint32_t id, bool& checked) {
  if (!HasWindow()) return 3;
  const int row = RowOf(id);
  if (row < 0) return 3;
  const int state = m_grid->GetCellCheckState(row, 1);
  if (state == kNoCheck) return 3;
  checked = state == kGridChecked;
  return 0;
}

void ParamSelector::Expand(int row) {
  m_grid->SetIsCollapsed(row, kOutlineExpanded);
  int lowest = m_grid->GetRowOutlineLevel(row);
  for (int r = row - 1; r >= 0; --r) {
    const int level = m_grid->GetRowOutlineLevel(r);
    if (level < lowest) {
      m_grid->SetIsCollapsed(r, kOutlineExpanded);
      lowest = level;
    }
  }
}

long ParamSelector::SetCheck(std::uint32_t id, bool checked) {
  if (!HasWindow()) return 3;
  const int row = RowOf(id);
  if (row < 0 || m_grid->GetCellCheckState(row, 1) == kNoCheck) return 3;
  m_grid->SetCellCheckState(row, 1, checked ? kGridChecked : kGridUnchecked);
  if (checked) Expand(row);
  return 0;
}

FlyoutConnection ParamSelector::ConnectCheckChanged(const std::function<void(std::uint32_t)>& handler) {
  return MakeFlyoutConnection(m_checkChanged.connect(handler));
}

FlyoutConnection ParamSelector::ConnectSelectionChanged(const std::function<void(std::uint32_t)>& handler) {
  return MakeFlyoutConnection(m_selectionChanged.connect(handler));
}

long ParamSelector::CollapseAll() {
  if (!HasWindow()) return 3;
  for (const auto& [id, children] : m_children)
    if (!children.empty()) m_grid->SetIsCollapsed(RowOf(id), kOutlineCollapsed);
  auto& saved = SavedExpansionState();
  if (!saved.empty()) {
    for (int row = 0; row < m_grid->GetRows(); ++row) {
      const auto found = saved.find(m_grid->GetText(row, 0).str());
      if (found != saved.end() && found->second) m_grid->SetIsCollapsed(row, kOutlineExpanded);
    }
    saved.clear();
  }
  RequestLayout();
  return 0;
}

long ParamSelector::UpdateLayout() {
  RequestLayout();
  return 0;
}

int ParamSelector::VisibleCount(std::uint32_t id) const {
  int count = 1;
  const auto children = m_children.find(id);
  if (children == m_children.end() || children->second.empty()) return count;
  if (m_grid->GetIsCollapsed(RowOf(id)) == kOutlineCollapsed) return count;
  for (const std::uint32_t child : children->second) count += VisibleCount(child);
  return count;
}

int ParamSelector::GetHeight() {
  if (!m_grid || !m_grid->GetGrid()) return 0;
  if (m_grid->GetRows() < 1) return kLeastGridHeight;
  int visible = 0;
  for (const std::uint32_t id : m_order)
    if (!m_parent.count(id)) visible += m_children.count(id) ? VisibleCount(id) : (m_topLevelChecks ? 1 : 0);
  return GridHeight(*m_grid, visible);
}

void ParamSelector::SetRect(const RECT& r) {
  if (m_grid && m_grid->GetHwnd()) PlaceGrid(*m_grid, r);
}

}  // namespace ParametricStudy::Flyout
