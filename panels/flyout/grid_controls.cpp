#include "panels/flyout/grid_controls.h"

#include <algorithm>

#include "common/services/product_settings.h"
#include "panels/flyout/flyout_pictures.h"
#include "platform/comctl/comctl.h"
#include "platform/flexgrid/grid.h"
#include "study/controller/study_interfaces.h"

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
// Compare-feature selector

namespace {
constexpr int kTriChecked = 3, kTriUnchecked = 4, kTriGreyed = 5;
constexpr const wchar_t* kAllFeaturesText = L"All features";
bool ChosenState(int state) { return state == kGridChecked || state == kTriChecked; }
}  // namespace

bool CompareFeatureSelector::Create(Content* content) {
  m_grid = MakeGrid(content);
  if (!m_grid) return false;
  m_grid->Setup(0, 2, 1, 2, false, true);
  if (!m_grid->GetGrid()) return false;
  m_grid->SetColWidth(1, FlexGrid::XPixelsToTwips(kCheckColumnPixels));
  m_grid->SetFixedRows(0);
  m_grid->SetEditable(2);
  m_grid->SetBeforeEditHandler([](int, int col, bool& cancel) { cancel = col != 1; });
  m_grid->SetAfterEditHandler([this](int row, int) { OnFeatureCheckChanged(row); });
  m_grid->Show(SW_SHOW);
  return Control::Create(content);
}

int CompareFeatureSelector::GetHeight() {
  if (!m_grid || !m_grid->GetGrid()) return 0;
  if (m_grid->GetRows() < 1) return kLeastGridHeight;
  return GridHeight(*m_grid, m_grid->GetRows());
}

void CompareFeatureSelector::SetRect(const RECT& r) {
  if (m_grid && m_grid->GetHwnd()) PlaceGrid(*m_grid, r);
}

long CompareFeatureSelector::SetFeatures(const znq_shared_array<Features>& groups) {
  if (!m_grid || !m_grid->GetGrid()) return 3;
  auto append = [&](const CZNQString& text, int state, int level) {
    const int row = m_grid->AddItem((text.str() + L"\t").c_str());
    m_grid->SetCellCheckState(row, 1, state);
    m_grid->SetIsSubtotal(row, true);
    m_grid->SetRowOutlineLevel(row, level);
  };
  append(CZNQString(kAllFeaturesText), kGridUnchecked, 0);
  for (const auto& group : groups) {
    append(group.name, kGridUnchecked, 1);
    for (const auto& feature : group.features) append(feature.name, feature.checked ? kGridChecked : kGridUnchecked, 2);
  }
  for (int row = 1; row < m_grid->GetRows(); ++row)
    if (m_grid->GetRowOutlineLevel(row) == 1) m_grid->SetIsCollapsed(row, kOutlineCollapsed);
  UpdateParentChecks();
  RequestLayout();
  return 0;
}

long CompareFeatureSelector::IsFeatureChecked(const wchar_t* name, bool& checked) {
  if (!m_grid || !m_grid->GetGrid() || !name) return 3;
  for (int row = 0; row < m_grid->GetRows(); ++row)
    if (m_grid->GetText(row, 0) == CZNQString(name)) {
      checked = ChosenState(m_grid->GetCellCheckState(row, 1));
      return 0;
    }
  return 3;
}

void CompareFeatureSelector::UpdateParentChecks() {
  int groups = 0, full = 0;
  int row = m_grid->GetRows() - 1;
  while (row >= 1) {
    if (m_grid->GetRowOutlineLevel(row) != 2) {
      --row;
      continue;
    }
    int count = 0, chosen = 0;
    while (row >= 1 && m_grid->GetRowOutlineLevel(row) == 2) {
      ++count;
      if (ChosenState(m_grid->GetCellCheckState(row, 1))) ++chosen;
      --row;
    }
    if (row < 0) break;
    const int state = chosen == count ? kTriChecked : chosen > 0 ? kTriGreyed : kTriUnchecked;
    m_grid->SetCellCheckState(row, 1, state);
    ++groups;
    if (chosen == count) ++full;
    --row;
  }
  const int root = full > 0 && full < groups ? kTriGreyed : (groups > 0 && full == 0 ? kTriUnchecked : kTriChecked);
  if (m_grid->GetRows() > 0) m_grid->SetCellCheckState(0, 1, root);
}

void CompareFeatureSelector::OnFeatureCheckChanged(int row) {
  const int level = m_grid->GetRowOutlineLevel(row);
  if (level == 0 || level == 1) {
    int state = m_grid->GetCellCheckState(row, 1);
    if (state == kTriGreyed) {
      state = kGridUnchecked;
      m_grid->SetCellCheckState(row, 1, state);
    }
    if (level == 0) {
      for (int r = 1; r < m_grid->GetRows(); ++r) m_grid->SetCellCheckState(r, 1, state);
    } else {
      for (int r = row + 1; r < m_grid->GetRows() && m_grid->GetRowOutlineLevel(r) == 2; ++r)
        m_grid->SetCellCheckState(r, 1, state);
    }
  }
  UpdateParentChecks();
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

// ---------------------------------------------------------------------------------------------
// Computer list

namespace ParametricStudy::Flyout {

namespace {

constexpr int kDeleteKey = 46;
constexpr const wchar_t* kNamePlaceholder = L"Computer name";

std::wstring TextOfWindow(HWND window) {
  if (!window) return {};
  const int length = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::wstring ReplaceFirst(std::wstring text, const std::wstring& value) {
  const auto at = text.find(L"%s");
  if (at != std::wstring::npos) text.replace(at, 2, value);
  return text;
}

}  // namespace

const wchar_t* const ComputerList::kPortInvalidText = L"The port must be a number from 1 to 65535.";
const wchar_t* const ComputerList::kListedText = L"This computer is in the list already.";
const wchar_t* const ComputerList::kUnreachableText = L"The computer cannot be reached by %s.";
const wchar_t* const ComputerList::kRefusedText = L"The computer answered %s with an error.";
const wchar_t* const ComputerList::kLimitNotNumberText = L"The number of cores must be a whole number.";
const wchar_t* const ComputerList::kLimitRangeText = L"The number of cores must lie between %s and %s.";

ComputerList::ComputerList() : m_dialog(*this) {
  m_dialog.onCommand = [this](int id, int code) { return OnCommand(id, code); };
  m_dialog.onColor = [this](HDC dc, HWND child, UINT message) -> HBRUSH {
    if (message == WM_CTLCOLOREDIT && child == Item(kName))
      ::SetTextColor(dc, m_placeholder ? RGB(128, 128, 128) : RGB(0, 0, 0));
    return nullptr;
  };
}

ComputerList::~ComputerList() {
  m_grid.reset();
  if (m_dialog.m_hWnd) m_dialog.DestroyWindow();
}

bool ComputerList::Create(Content* content) {
  namespace tpl = templates;
  auto t = tpl::Child({
      tpl::Item(kBrowse, WC_BUTTONW, L"...", BS_PUSHBUTTON | WS_TABSTOP),
      tpl::Item(kName, WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER),
      tpl::Item(kPortLabel, WC_STATICW, L"Port:", SS_LEFT),
      tpl::Item(kPort, WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER),
      tpl::Item(kAdd, WC_BUTTONW, L"+", BS_PUSHBUTTON | WS_TABSTOP),
  });
  if (!m_dialog.Make(t, content)) return false;
  HDC dc = ::GetDC(Item(kPortLabel));
  RECT r{0, 0, 0, 0};
  ::DrawTextW(dc, L"Port:", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  ::ReleaseDC(Item(kPortLabel), dc);
  m_labelWidth = static_cast<int>((r.right - r.left) * 1.1);
  m_grid = FlexGrid::CreateNew();
  if (!m_grid || !m_grid->Create(m_dialog.m_hWnd, nullptr)) return false;
  if (m_grid->GetGrid()) {
    m_grid->Setup(1, 4, 1, 1, true, false);
    m_grid->SetFixedRows(1);
    m_grid->SetEditable(2);
    const wchar_t* headers[] = {L"Computer", L"Cores per run", L"Memory", L"Port"};
    for (int c = 0; c < 4; ++c) m_grid->SetTextMatrix(0, c, headers[c]);
    m_grid->SetBeforeEditHandler([this](int row, int col, bool& cancel) {
      cancel = !(col == 1 && row >= 1 && row - 1 < static_cast<int>(m_records.size()));
    });
    m_grid->SetStartEditHandler([this](int row, int col, bool&) { m_savedCell = m_grid->GetText(row, col).str(); });
    m_grid->SetAfterEditHandler([this](int row, int col) {
      if (col != 1 || row < 1 || row - 1 >= static_cast<int>(m_records.size())) return;
      VaristadComputer& record = m_records[static_cast<std::size_t>(row - 1)];
      int limit = 0;
      if (!ParseFlyoutInt(m_grid->GetText(row, col).str(), limit)) {
        Message(kLimitNotNumberText);
        m_grid->SetTextMatrix(row, col, m_savedCell.c_str());
        return;
      }
      if (limit < 1 || limit > record.cores) {
        Message(ReplaceFirst(ReplaceFirst(kLimitRangeText, L"1"), std::to_wstring(record.cores)));
        m_grid->SetTextMatrix(row, col, m_savedCell.c_str());
        return;
      }
      record.cpuLimit = limit;
    });
    m_grid->SetKeyDownHandler([this](short& key, short, bool& handled) {
      if (key != kDeleteKey) return;
      RemoveSelected();
      handled = true;
    });
    m_grid->Show(SW_SHOW);
  }
  ShowPlaceholder();
  return Control::Create(content);
}

void ComputerList::ShowPlaceholder() {
  HWND name = Item(kName);
  if (!name || !TextOfWindow(name).empty()) return;
  m_placeholder = true;
  ::SetWindowTextW(name, kNamePlaceholder);
}

bool ComputerList::OnCommand(int id, int code) {
  switch (id) {
    case kAdd:
      if (code != BN_CLICKED) return false;
      if (!m_placeholder) AddComputer(TextOfWindow(Item(kName)));
      return true;
    case kBrowse:
      return code == BN_CLICKED;
    case kName:
      if (code == EN_SETFOCUS && m_placeholder) {
        m_placeholder = false;
        ::SetWindowTextW(Item(kName), L"");
        return true;
      }
      if (code == EN_KILLFOCUS) {
        ShowPlaceholder();
        return true;
      }
      return false;
    case kPort:
      if (code == EN_SETFOCUS) {
        m_savedPort = TextOfWindow(Item(kPort));
        return true;
      }
      if (code == EN_KILLFOCUS) {
        int port = 0;
        if (!ReadPort(port)) ::SetWindowTextW(Item(kPort), m_savedPort.c_str());
        return true;
      }
      return false;
    default:
      return false;
  }
}

void ComputerList::Message(const std::wstring& text) {
  if (IZNQParametricStudyEventsHandler* handler = GetEventsHandler())
    handler->ShowMessage(text.c_str(), static_cast<ZNQMessageBoxOptions_e>(0));
}

bool ComputerList::ReadPort(int& port) {
  // A port beyond the TCP range would reach no dispatcher: it is refused like letters.
  if (ParseComputerPort(TextOfWindow(Item(kPort)), port)) return true;
  Message(kPortInvalidText);
  return false;
}

void ComputerList::AddComputer(const std::wstring& name) {
  if (name.empty()) return;
  int port = 0;
  if (!ReadPort(port) || !m_tester) return;
  for (const auto& record : m_records)
    if (record.name == CZNQString(name.c_str())) {
      Message(kListedText);
      return;
    }
  VaristadComputer record;
  switch (m_tester(CZNQString(name.c_str()), port, record)) {
    case kComputerNoAnswer:
      Message(ReplaceFirst(kUnreachableText, L"this product"));
      return;
    case kComputerRefused:
      Message(ReplaceFirst(kRefusedText, L"this product"));
      return;
    default:
      break;
  }
  for (const auto& known : m_records)
    if (known.name == record.name) return;
  AddRow(record);
  RequestLayout();
}

void ComputerList::AddRow(const VaristadComputer& record) {
  const std::wstring text = record.name.str() + L" (cores = " + std::to_wstring(record.cores) + L")\t" +
                            std::to_wstring(record.cpuLimit) + L"\t" + std::to_wstring(record.memory) + L" GB\t" +
                            std::to_wstring(record.port);
  const int row = m_grid->AddItem(text.c_str());
  if (row >= 0) m_grid->SetRowHidden(row, record.cpuLimit == 0 && record.port == 0);
  m_grid->AutoSize(true, false);
  m_records.push_back(record);
}

void ComputerList::RemoveSelected() {
  znq_shared_array<int> rows;
  const int rounds = m_grid->GetSelectedRows(rows, false);
  for (int round = 0; round < rounds; ++round) {
    if (m_grid->GetSelectedRows(rows, false) == 0) break;
    const int row = rows[0];
    if (row < 1 || row - 1 >= static_cast<int>(m_records.size())) break;
    m_grid->RemoveItem(row);
    m_records.erase(m_records.begin() + (row - 1));
  }
  RequestLayout();
}

long ComputerList::SetConnectionTester(const ComputerTester& tester) {
  if (!m_content) return 3;
  m_tester = tester;
  return 0;
}

long ComputerList::GetComputers(znq_shared_array<VaristadComputer>& computers) {
  if (!m_content) return 3;
  computers = znq_shared_array<VaristadComputer>();
  for (const auto& record : m_records) computers.push_back(record);
  return 0;
}

long ComputerList::SetComputers(const znq_shared_array<VaristadComputer>& computers) {
  if (!m_content) return 3;
  if (m_grid->GetGrid()) m_grid->SetRows(1);
  m_records.clear();
  for (const auto& record : computers) {
    bool known = false;
    for (const auto& added : m_records) known = known || added.name == record.name;
    if (!known) AddRow(record);
  }
  RequestLayout();
  return 0;
}

long ComputerList::SetDefaultPort(int port) {
  if (!m_content || !Item(kPort)) return 3;
  ::SetWindowTextW(Item(kPort), std::to_wstring(port).c_str());
  return 0;
}

int ComputerList::GetHeight() {
  const SIZE image = FlyoutImageSize();
  int gridPart = 7;
  if (m_grid && m_grid->GetGrid()) {
    int d = 0;
    if (m_grid->GetRows() >= 1) {
      long twips = 0;
      m_grid->GetGrid()->get_RowHeight(0, &twips);
      d = static_cast<int>(twips) / std::max(FlexGrid::YPixelsToTwips(1), 1) * m_grid->GetRows() +
          2 * ::GetSystemMetrics(SM_CYBORDER);
    }
    gridPart = std::max(d, 30) + 7;
  }
  return 2 * ::GetSystemMetrics(SM_CYEDGE) + image.cy + gridPart + 10;
}

void ComputerList::SetRect(const RECT& r) {
  if (!m_dialog.m_hWnd) return;
  m_dialog.MoveWindow(r.left + 5, r.top + 5, r.right - r.left - 10, r.bottom - r.top - 10);
  Layout();
}

void ComputerList::Layout() {
  RECT c{};
  m_dialog.GetClientRect(&c);
  const SIZE image = FlyoutImageSize();
  const int bw = image.cx + 2 * ::GetSystemMetrics(SM_CXEDGE) + 4;
  const int bh = image.cy + 2 * ::GetSystemMetrics(SM_CYEDGE) + 2;
  static const int pw = services::ScaleForDpi(40);
  ::MoveWindow(Item(kBrowse), c.left, c.top, bw, bh, TRUE);
  ::MoveWindow(Item(kAdd), c.right - bw, c.top, bw, bh, TRUE);
  const int portX = c.right - bw - pw - 5;
  ::MoveWindow(Item(kPort), portX, c.top, pw, bh, TRUE);
  const int labelX = portX - m_labelWidth - 5;
  ::MoveWindow(Item(kPortLabel), labelX, c.top, m_labelWidth, bh, TRUE);
  ::MoveWindow(Item(kName), c.left + bw + 5, c.top, std::max(labelX - 10 - (c.left + bw + 5), 0), bh, TRUE);
  if (m_grid && m_grid->GetHwnd()) {
    m_grid->Move(c.left, c.top + bh + 5, c.right - c.left, std::max(c.bottom - c.top - bh - 5, 0));
  }
}

}  // namespace ParametricStudy::Flyout
