// The explorer logic: construction, loading and saving content, grid set-up, column and row
// visibility and the information grid.
#include "panels/explorer/explorer_logic_impl.h"

#include <boost/make_shared.hpp>

#include "common/services/shared_constants.h"
#include "controls/flex_grid.h"
#include "platform/com/dispatch.h"
#include "platform/flexgrid/grid.h"
#include "panels/explorer/handlers/handlers.h"
#include "platform/units/units_converter.h"

namespace component_explorer_logic {

namespace {
// Text ids in the order of enum Caption in explorer_commands.cpp, because the menus look up
// captions_ by that enum.
constexpr unsigned kCaptionIds[9] = {6444, 5065, 6521, 5062, 5064, 5057, 5053, 5054, 5066};
struct FeatureSection {
  const wchar_t* collection;
  const wchar_t* item;
};
// The index is the feature kind passed to MakeFeatureHandler and used as the key of
// featureColumns_. SetProperties picks out kinds 0, 3, 4 and 5 by number, so the entries must keep
// their places.
constexpr FeatureSection kFeatureSections[6] = {
    {L"solid_material_conditions", L"solid_material_condition"},
    {L"volume_sources", L"volume_source"},
    {L"surface_sources", L"surface_source"},
    {L"pcbs", L"pcb"},
    {L"two_resistor_features", L"two_resistor_feature"},
    {L"led_features", L"led"}};

// The work units of a load: component and body nodes, then the feature items.
int CountWork(const wptree& node) {
  int count = 0;
  const wptree* first = ComponentChild(node, L"component");
  if (!first) first = ComponentChild(node, L"body");
  if (first)
    for (const auto& [key, child] : *first)
      if (IsComponentKey(key)) ++count;
  for (const auto& [key, child] : node)
    if (IsComponentKey(key)) count += CountWork(child);
  return count;
}
}  // namespace

// Only the outermost scope writes an action, as the count is above zero for the scopes inside it.
// An Undo that calls itself for a marker is thus journaled once.
JournalScope::JournalScope(CComponentExplorerLogic& logic, const wchar_t* name, const wptree* data) : logic_(logic) {
  if (logic_.nesting_++ == 0) {
    wptree action;
    action.put(L"action_name", name);
    if (data) action.add_child(L"data", *data);
    logic_.journal_.add_child(L"action", action);
  }
}

namespace {
void PutRedraw(FlexGrid::IFlexGrid* grid, long mode) {
  gridkit::IGridControl* control = grid ? grid->GetGrid() : nullptr;
  if (!control) return;
  VARIANT v = platform::com::VariantOfI4(mode);
  platform::com::InvokeByDispid(control, gridkit::member::kRedraw, DISPATCH_PROPERTYPUT, &v, 1, nullptr);
}
}  // namespace

// Pauses nest by a count: only the first turns drawing off, so a method can pause on its own and
// also be called within a paused one.
RedrawPause::RedrawPause(CComponentExplorerLogic& logic) : logic_(logic) {
  if (logic_.redrawPauses_++ == 0) PutRedraw(logic_.GetLeftGrid(), gridkit::kRedrawNone);
}

RedrawPause::~RedrawPause() {
  if (--logic_.redrawPauses_ == 0) {
    // The grid is fetched again, since the client may have gone during the pause. The whole window
    // is then marked for repainting to show what changed while drawing was off.
    FlexGrid::IFlexGrid* left = logic_.GetLeftGrid();
    PutRedraw(left, gridkit::kRedrawDirect);
    if (left && left->GetHwnd()) InvalidateRect(left->GetHwnd(), nullptr, FALSE);
  }
}

boost::shared_ptr<IComponentExplorerLogic> CreateComponentExplorerLogic(
    const boost::weak_ptr<IComponentExplorerClientUI>& weak) {
  auto ui = weak.lock();
  if (!ui || !ui->GetLeftGrid() || !ui->GetRightGrid()) return {};
  return boost::make_shared<CComponentExplorerLogic>(weak);
}

CComponentExplorerLogic::CComponentExplorerLogic(const boost::weak_ptr<IComponentExplorerClientUI>& ui) : ui_(ui) {
  std::wstring folder;
  if (auto client = ui_.lock()) {
    client->GetResourceFolder(folder);
    // The mesh kinds must be known before the component tree is built from them below. Without a
    // client none are read, and SetProperties then adds no mesh columns.
    client->GetMeshKinds(meshKinds_);
  }
  units_ = ZNQUNITSCONV::Instance(folder.c_str());
  for (int i = 0; i < 9; ++i) captions_[i] = ExplorerText(kCaptionIds[i]);
  components_ = std::make_unique<ComponentTree>(meshKinds_);
}

CComponentExplorerLogic::~CComponentExplorerLogic() {
  // The undo records and the provider belong to the handlers: drop them first.
  undo_.clear();
  provider_ = nullptr;
  handlers_.clear();
}

long CComponentExplorerLogic::QueryInterface(boost::any& request) {
  return AnswerQuery<IComponentExplorerLogic, IZNQUnknown>(request);
}

// Runs the body of a grid event and turns an exception into an error report, so that none passes
// into the grid that raised the event. Out arguments keep what they held at the throw, which is
// why callers preset cancel.
template <class F>
void CComponentExplorerLogic::Guarded(const wchar_t* what, F&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    if (auto ui = ui_.lock()) {
      std::string m = e.what();
      ui->ReportError(std::wstring(what) + L": " + std::wstring(m.begin(), m.end()));
    }
  } catch (...) {
    if (auto ui = ui_.lock()) ui->ReportError(what);
  }
}

void CComponentExplorerLogic::CreateContent() {
  JournalScope journal(*this, L"CreateContent");
  auto ui = ui_.lock();
  if (!ui) return;
  FlexGrid::IFlexGrid* left = ui->GetLeftGrid();
  FlexGrid::IFlexGrid* right = ui->GetRightGrid();
  if (left) {
    left->Setup(1, 0, 2, 1, true, false);
    left->SetFixedRows(1);
    left->SetEditable(2);
    left->SetOutlineCol(0);
    left->SetOutlineBar(5);
    left->SetExtendLastCol(true);
    // Cancel is true before the guarded call, so a handler that throws refuses the edit. The
    // lambdas hold a plain this: the grids must not raise events once the logic is gone.
    left->SetBeforeEditHandler([this](int r, int c, bool& cancel) {
      cancel = true;
      Guarded(L"before edit", [&] { OnLeftBeforeEdit(r, c, cancel); });
    });
    left->SetStartEditHandler([this](int r, int c, bool& cancel) { Guarded(L"start edit", [&] { OnLeftStartEdit(r, c, cancel); }); });
    left->SetValidateEditHandler([this](int r, int c, bool& cancel) {
      cancel = true;
      Guarded(L"validate edit", [&] { OnLeftValidateEdit(r, c, cancel); });
    });
    left->SetAfterEditHandler([this](int r, int c) { Guarded(L"after edit", [&] { OnLeftAfterEdit(r, c); }); });
    left->SetAfterSelChangeHandler([this](int r0, int c0, int r1, int c1) {
      Guarded(L"selection", [&] { OnLeftSelectionChanged(r0, c0, r1, c1); });
    });
    left->SetContextMenuHandler([this](POINT p) { Guarded(L"context menu", [&] { OnLeftContextMenu(p); }); });
    // Opening a node can bring rows back into view, so the hide rule has to run again.
    left->SetAfterCollapseHandler([this](int, int) { Guarded(L"collapse", [&] { ApplyHideRule(); }); });
    left->SetComboCloseUpHandler([this](int r, int c, bool& finish) {
      Guarded(L"drop-down", [&] { OnLeftComboCloseUp(r, c, finish); });
    });
    left->SetKeyPressEditHandler([this](int r, int c, short& key) { Guarded(L"key", [&] { OnLeftEditKeyPress(r, c, key); }); });
  }
  if (right) {
    right->Setup(0, 0, 2, 1, true, false);
    right->SetOutlineCol(0);
    right->SetOutlineBar(5);
    right->SetExtendLastCol(true);
    right->SetEditable(2);
    right->SetBeforeEditHandler([this](int r, int c, bool& cancel) {
      cancel = true;
      Guarded(L"before edit", [&] { OnRightBeforeEdit(r, c, cancel); });
    });
    right->SetValidateEditHandler([this](int r, int c, bool& cancel) {
      cancel = true;
      Guarded(L"validate edit", [&] { OnRightValidateEdit(r, c, cancel); });
    });
    right->SetAfterEditHandler([this](int r, int c) { Guarded(L"after edit", [&] { OnRightAfterEdit(r, c); }); });
    right->SetContextMenuHandler([this](POINT p) { Guarded(L"context menu", [&] { OnRightContextMenu(p); }); });
  }
}

bool CComponentExplorerLogic::LoadStep() {
  ++loadCounter_;
  if (loadProgress_) return loadProgress_(static_cast<int>(loadCounter_ / loadStep_));
  return true;
}

// The order matters at the end: columnHandlers_ holds plain pointers to the handlers, and the
// provider and the undo records belong to them, so these go before handlers_ is cleared.
void CComponentExplorerLogic::ResetContent() {
  components_->Clear();
  hideEmptyRows_ = false;
  columnHandlers_.clear();
  provider_ = nullptr;
  undo_.clear();
  handlers_.clear();
  featureColumns_.clear();
  meshColumns_.clear();
  temperatureColumn_.reset();
  solidColumn_.reset();
  twoResistorColumn_.reset();
  ledColumn_.reset();
  if (FlexGrid::IFlexGrid* left = GetLeftGrid()) {
    left->SetCols(0);
    left->SetRows(0);
  }
}

// Loads in a fixed order: units, component tree, handlers with their columns, column map, rows,
// and last the cells. Empty content just clears the explorer and returns false. A later failure
// returns at once and keeps what was loaded by then, until the next call resets it.
bool CComponentExplorerLogic::SetProperties(const PercentProgress& progress, const wptree& content) {
  if (!units_) return false;
  JournalScope journal(*this, L"SetProperties", &content);
  RedrawPause pause(*this);
  ResetContent();
  if (content.empty()) return false;
  if (auto units = content.get_child_optional(L"units_data")) {
    znq_shared_array<char> bytes = services::Base64TextToBytes(units->data());
    if (!bytes.empty()) {
      znq_shared_array<unsigned char> state(bytes.begin(), bytes.end());
      if (units_->SetState(state) != 0) return false;
    }
  }
  auto ui = ui_.lock();
  if (!ui) return false;
  FlexGrid::IFlexGrid* left = ui->GetLeftGrid();
  left->SetCols(1);
  left->SetRows(1);
  left->SetFixedRows(1);
  left->SetTextMatrix(0, 0, ExplorerText(10052).c_str());
  provider_ = nullptr;
  RefreshInformationGrid();

  // The count of work only scales the progress: with nobody watching, the tree is not walked
  // for it (on a large tree that walk costs a third of the reading).
  int work = 0;
  if (progress) {
    work = CountWork(content);
    for (const auto& section : kFeatureSections) {
      auto collection = content.get_child_optional(section.collection);
      if (!collection) continue;
      for (const auto& [key, child] : *collection)
        if (key == section.item) ++work;
      if (auto t = collection->get_child_optional(L"template"))
        if (t->get_child_optional(section.item)) ++work;
      if (auto db = collection->get_child_optional(L"db_materials"))
        for (const auto& [key, child] : *db)
          if (key == L"db_material") ++work;
    }
  }
  loadProgress_ = progress;
  // The step is the number of work units per percent: 199 units give 2.0, and as the counter
  // starts at 1, the 199th LoadStep call reports 200 / 2.0 = 100. Adding 1 keeps the step above
  // zero when nothing was counted.
  loadStep_ = (work + 1) / 100.0;
  loadCounter_ = 1;
  LoadProgress step;
  if (progress) step = [this] { return LoadStep(); };

  namesReversed_ = false;
  ComponentReadValue(content, L"components_names_reversed", false, namesReversed_);
  // The tree is taken from the first child whatever its key, so it has to come first in the
  // content. The empty test above guarantees that front() exists.
  if (!components_->Read(content.front().second, step)) return false;

  if (!meshKinds_.empty()) {
    handlers_.push_back(MakeMeshExportHandler(*this, meshKinds_));
    if (!handlers_.back()->Initialize(content, step)) return false;
    // The mesh columns follow the order of meshKinds_ without gaps: with a first column of 1, the
    // third kind is in column 3.
    const int first = handlers_.back()->GetFirstColumn();
    for (std::size_t i = 0; i < meshKinds_.size(); ++i)
      meshColumns_.emplace(meshKinds_[i], first + static_cast<int>(i));
  }
  const wptree& copy = content;  // the handlers only read it: no copy of a large tree
  ColumnHandler* solid = nullptr;
  ColumnHandler* pcb = nullptr;
  for (int kind = 0; kind < 6; ++kind) {
    if (!copy.get_child_optional(kFeatureSections[kind].collection)) continue;
    handlers_.push_back(MakeFeatureHandler(*this, kind));
    ColumnHandler* h = handlers_.back().get();
    if (!h->Initialize(copy, step)) return false;
    featureColumns_.emplace(kind, h->GetFirstColumn());
    if (kind == 0) solidColumn_ = h->GetFirstColumn(), solid = h;
    if (kind == 3) pcb = h;
    if (kind == 4) twoResistorColumn_ = h->GetFirstColumn();
    if (kind == 5) ledColumn_ = h->GetFirstColumn();
  }
  if (ui->HasTemperatureColumn()) {
    handlers_.push_back(MakeTemperatureHandler(*this));
    // A failure here does not end the load; it only leaves temperatureColumn_ unset, which
    // ToggleTemperatureColumn tests.
    if (handlers_.back()->Initialize(content, step)) temperatureColumn_ = handlers_.back()->GetFirstColumn();
  }
  // The map is built once the handlers are initialized, since only then is the column count final.
  // A column goes to the first handler that claims it; for an unclaimed one HandlerOf returns
  // null.
  const int cols = left->GetCols();
  for (int c = 0; c < cols; ++c)
    for (auto& h : handlers_)
      if (h->OwnsColumn(c)) {
        columnHandlers_.emplace(c, h.get());
        break;
      }
  // Rows are numbered from the grid's present row count before they are added, so the loop must
  // add them in the tree's order: UpdateComponentRow draws at c->row, not at the row AddItem
  // returns.
  components_->NumberRows(left->GetRows());
  for (int p = 0; p < components_->RowCount(); ++p) {
    Component* c = components_->GetRow(p);
    std::wstring shown = c->name;
    // For the name a/b/c the grid shows c, or a when names are reversed. A name without a slash is
    // shown whole, and c->name keeps the full path for copying.
    const auto slash = namesReversed_ ? shown.find(L'/') : shown.rfind(L'/');
    if (slash != std::wstring::npos) shown = namesReversed_ ? shown.substr(0, slash) : shown.substr(slash + 1);
    const int row = left->AddItem(shown.c_str());
    left->SetIsSubtotal(row, true);
    left->SetRowOutlineLevel(row, c->depth);
    UpdateComponentRow(c);
  }
  for (auto& h : handlers_)
    if (!h->FillCells()) return false;
  if (solid && pcb) {
    solid->SetPartner(pcb);
    pcb->SetPartner(solid);
    // The partners decide about each other's cells: draw both again now that they know.
    solid->FillCells();
    pcb->FillCells();
  }
  ui->EnableUndo(false);
  EnableRemove(false);
  FitColumnWidths();
  CollapseAll();
  left->SetMergeCells(5);
  if (twoResistorColumn_ || ledColumn_) left->SetMergeRow(0, true);
  ui->SetHideEmptyRows(hideEmptyRows_);
  return true;
}

// Rebuilds the content from the current state: the components in row order, then what the handlers
// add, in the order in which they were created.
void CComponentExplorerLogic::GetProperties(wptree& out) {
  out.clear();
  for (int p = 0; p < components_->RowCount(); ++p) components_->GetRow(p)->Write(out, meshKinds_);
  for (auto& h : handlers_) h->SaveContent(out);
}

void CComponentExplorerLogic::FitColumnWidths() {
  FlexGrid::IFlexGrid* left = GetLeftGrid();
  if (!left) return;
  const int cols = left->GetCols();
  // Counts the visible columns with column 0. The names take a third of the width and the others
  // share the rest: 900 with three other columns gives 300, and 1800 / 9 = 200 each.
  int n = 1;
  for (int c = 1; c < cols; ++c)
    if (!left->GetColHidden(c)) ++n;
  const int w = left->GetClientWidth();
  // A grid not laid out yet has no width to share: its columns keep their own widths.
  if (w <= 0) return;
  if (n > 1) {
    left->SetColWidth(0, w / 3);
    for (int c = 1; c < cols; ++c)
      if (!left->GetColHidden(c)) left->SetColWidth(c, w * 2 / (3 * (n - 1)));
  } else {
    for (int c = 1; c < cols; ++c)
      if (!left->GetColHidden(c)) left->SetColWidth(c, w);
  }
}

ColumnHandler* CComponentExplorerLogic::HandlerOf(int col) const {
  auto it = columnHandlers_.find(col);
  return it == columnHandlers_.end() ? nullptr : it->second;
}

// SetRows(1) cuts the old lines back to the header before Fill writes the new ones. Without a
// provider the one row is a message and not a header, so no row is fixed, and OnRightContextMenu
// opens no menu on it.
void CComponentExplorerLogic::RefreshInformationGrid() {
  FlexGrid::IFlexGrid* right = GetRightGrid();
  if (!right) return;
  if (provider_) {
    right->SetCols(2);
    right->SetColDataType(1, 8);
    right->SetRows(1);
    right->SetFixedRows(1);
    right->SetTextMatrix(0, 0, ExplorerText(32506).c_str());
    right->SetTextMatrix(0, 1, ExplorerText(127).c_str());
    right->SetColWidth(0, right->GetClientWidth() / 2);
    provider_->Fill();
  } else {
    right->SetCols(1);
    right->SetRows(1);
    right->SetFixedRows(0);
    right->SetTextMatrix(0, 0, ExplorerText(32512).c_str());
  }
}

// Makes a new provider for the selected cell without the leave and enter calls of
// OnLeftSelectionChanged. A range of cells gets none.
void CComponentExplorerLogic::UpdateInformationProvider() {
  FlexGrid::IFlexGrid* left = GetLeftGrid();
  if (!left) return;
  int r1, c1, r2, c2;
  left->GetSelection(r1, c1, r2, c2);
  provider_ = nullptr;
  if (r1 == r2 && c1 == c2)
    if (ColumnHandler* h = HandlerOf(c1)) provider_ = h->CreateInformationProvider(r1, c1);
  RefreshInformationGrid();
}

// Emptiness is judged by the visible columns, so after a flip the rows are shown, collapsed and
// hidden anew. Without showing them first, rows hidden for the old set of columns would stay
// hidden.
void CComponentExplorerLogic::ToggleColumns(int first, int count) {
  FlexGrid::IFlexGrid* left = GetLeftGrid();
  if (!left) return;
  for (int c = first; c < first + count; ++c) left->SetColHidden(c, !left->GetColHidden(c));
  for (int r = 2; r < left->GetRows(); ++r) left->SetRowHidden(r, false);
  CollapseAll();
  ApplyHideRule();
}

void CComponentExplorerLogic::ToggleFeatureColumns(int kind) {
  auto f = featureColumns_.find(kind);
  if (f == featureColumns_.end()) return;
  ColumnHandler* h = HandlerOf(f->second);
  if (!h) return;
  ToggleColumns(h->GetFirstColumn(), h->GetColumnCount());
}

void CComponentExplorerLogic::ToggleMeshColumn(int kind) {
  auto m = meshColumns_.find(kind);
  if (m != meshColumns_.end()) ToggleColumns(m->second, 1);
}

void CComponentExplorerLogic::ToggleTemperatureColumn() {
  if (temperatureColumn_) ToggleColumns(*temperatureColumn_, 1);
}

void CComponentExplorerLogic::ToggleHideEmptyRows() {
  hideEmptyRows_ = !hideEmptyRows_;
  if (auto ui = ui_.lock()) ui->SetHideEmptyRows(hideEmptyRows_);
  FlexGrid::IFlexGrid* left = GetLeftGrid();
  if (!left) return;
  for (int r = 2; r < left->GetRows(); ++r) left->SetRowHidden(r, false);
  CollapseAll();
  ApplyHideRule();
}

// Only hides rows, so a caller that wants some back must show them first. A row stays if one
// visible column reports a filled cell; hidden columns and columns without a handler do not count.
// Row 1 is left out and stays in view.
void CComponentExplorerLogic::ApplyHideRule() {
  if (!hideEmptyRows_) return;
  FlexGrid::IFlexGrid* left = GetLeftGrid();
  if (!left) return;
  const int cols = left->GetCols(), rows = left->GetRows();
  for (int r = 2; r < rows; ++r) {
    bool empty = true;
    if (cols >= 2)
      for (int c = 1; c < cols && empty; ++c) {
        if (left->GetColHidden(c)) continue;
        if (ColumnHandler* h = HandlerOf(c)) empty = h->IsCellEmpty(r, c);
      }
    if (empty) left->SetRowHidden(r, true);
  }
}

void CComponentExplorerLogic::ExpandAll() {
  FlexGrid::IFlexGrid* left = GetLeftGrid();
  if (!left) return;
  for (int r = 1; r < left->GetRows(); ++r) left->SetIsCollapsed(r, 0);
}

void CComponentExplorerLogic::CollapseAll() {
  FlexGrid::IFlexGrid* left = GetLeftGrid();
  if (!left) return;
  const int rows = left->GetRows(), cols = left->GetCols();
  // Holds the level of the last collapsed row; deeper rows after it lie inside that node and are
  // skipped. For levels 1, 2, 2, 1 with the first row collapsed, both 2s are passed over and the
  // last 1 is tried.
  int lastLevel = std::numeric_limits<int>::max();
  for (int r = 2; r < rows; ++r) {
    const int level = left->GetRowOutlineLevel(r);
    if (level > lastLevel) continue;
    bool can = true;
    for (int c = 1; c < cols && can; ++c)
      if (ColumnHandler* h = HandlerOf(c)) can = h->CanCollapseRow(r, c);
    if (can) {
      left->SetIsCollapsed(r, 2);
      lastLevel = level;
    } else {
      // A handler objected, so this row stays open and its children have to be tried one by one;
      // the maximum lets any level through.
      lastLevel = std::numeric_limits<int>::max();
    }
  }
}

bool CComponentExplorerLogic::ParseValue(const std::wstring& text, int unit, double& value) {
  return units_ && units_->Parse(text.c_str(), unit, value) == 0;
}

// The text changes only on success. The status starts at -1, so a Format that does not set it
// counts as failed.
void CComponentExplorerLogic::FormatValue(int unit, double value, std::wstring& text, bool& ok) {
  ok = false;
  if (!units_) return;
  CZNQString out;
  long status = -1;
  units_->Format(unit, value, out, status);
  ok = status == 0;
  if (ok) text = static_cast<std::wstring>(out);
}

bool CComponentExplorerLogic::CheckText(const std::wstring& first, const std::wstring& second, int kind) {
  auto ui = ui_.lock();
  return ui && ui->CheckText(first, second, kind);
}

// Keeps the undo command in step with the stack; Undo turns it off again when it takes the last
// group.
void CComponentExplorerLogic::PushUndo(UndoGroup group) {
  undo_.push_back(std::move(group));
  if (auto ui = ui_.lock()) ui->EnableUndo(true);
}

// The client is locked only during the call, so use the returned pointer at once and do not store
// it.
FlexGrid::IFlexGrid* CComponentExplorerLogic::GetLeftGrid() {
  auto ui = ui_.lock();
  return ui ? ui->GetLeftGrid() : nullptr;
}

FlexGrid::IFlexGrid* CComponentExplorerLogic::GetRightGrid() {
  auto ui = ui_.lock();
  return ui ? ui->GetRightGrid() : nullptr;
}

void CComponentExplorerLogic::UpdateComponentRow(Component* component) {
  FlexGrid::IFlexGrid* left = GetLeftGrid();
  // Row 0 is the header, so a component numbered below 1 has no cell to draw in.
  if (!left || !component || component->row < 1) return;
  // One bitmap per icon and look, shared by the rows: a fresh one per row was most of a fill.
  if (auto picture = components_->GetSharedPicture(*component); picture.get())
    left->SetCellPicture(component->row, 0, picture);
}

void CComponentExplorerLogic::EditHostFeature(const std::wstring& name, int kind) {
  if (auto ui = ui_.lock()) ui->EditHostFeature(name, kind);
}
void CComponentExplorerLogic::RunHostCommand(const std::wstring& text, int command) {
  if (auto ui = ui_.lock()) ui->RunHostCommand(text, command);
}
void CComponentExplorerLogic::ShowHostDialog(const std::wstring& text) {
  if (auto ui = ui_.lock()) ui->ShowHostDialog(text);
}

bool CComponentExplorerLogic::FinishEditing(bool cancel) {
  FlexGrid::IFlexGrid* left = GetLeftGrid();
  return left && left->FinishEditing(cancel);
}

}  // namespace component_explorer_logic
