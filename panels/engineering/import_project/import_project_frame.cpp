/*
 * Shows the active document's component tree in a grid, lets the user choose one of the host's
 * projects per component, and imports the chosen ones. UpdateContent fetches host and document,
 * LoadTree walks the components and fills rows_, which maps grid rows to projects, and UpdateRows
 * paints that map into the grid after a load, a choice or an import. Loading and importing
 * dispatch messages as they run, so they mark the toolbar busy, poll for a stop request and check
 * alive_, because the frame can be destroyed meanwhile. The toolbar and the panel's registration
 * follow at the end.
 */
#include "panels/engineering/import_project/import_project_frame.h"

#include <boost/make_shared.hpp>

#include "common/services/help_strings.h"
#include "panels/engineering/panel_shared/engineering_texts.h"
#include "panels/engineering/panel_shared/panel_support.h"
#include "panels/host/tabrix_app.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "platform/flexgrid/grid.h"
#include "platform/host/progress_strip.h"

namespace import_project {

using engineering::EngText;
using znq_model::ComponentPtr;
using znq_model::EntityPtr;

namespace {

constexpr int kOutlineBarSimpleLeaf = 5, kEditKbdMouse = 2, kEditNone = 0, kAlignLeftCenter = 1;

std::wstring NameOf(const ProjectItemPtr& item) {
  CZNQString name;
  if (item) item->GetName(name);
  return name.str();
}

// A missing item counts as not imported. The flag is asked from the item each time and not cached,
// so it is up to date after an import.
bool Flagged(const ProjectItemPtr& item) {
  bool imported = false;
  if (item) item->IsImported(imported);
  return imported;
}

bool HasChildren(const ComponentPtr& component) {
  znq_shared_array<ComponentPtr> children;
  if (component) component->GetChildren(children);
  return !children.empty();
}

ComponentPtr ComponentOf(const EntityPtr& entity) {
  ComponentPtr component;
  if (entity) entity->GetComponent(component);
  return component;
}

}  // namespace

// Counts everything below the component but not the component itself, as the total for the load's
// progress. A root with two children, one of which has three of its own, gives 2 + 3 = 5; null
// gives 0.
int CountDescendantComponents(const ComponentPtr& component) {
  if (!component) return 0;
  znq_shared_array<ComponentPtr> children;
  component->GetChildren(children);
  int count = static_cast<int>(children.size());
  for (const auto& child : children) count += CountDescendantComponents(child);
  return count;
}

CImportProjectFromComponentFrame::CImportProjectFromComponentFrame() : CMV_N_GridFrame(1) {}

// The flag is cleared before anything is released, so that a PumpAndLive or a Restore still
// waiting further up the call stack learns that the frame is gone.
CImportProjectFromComponentFrame::~CImportProjectFromComponentFrame() {
  *alive_ = false;
  host_.reset();
  progress_.reset();
  rows_.clear();
  document_.reset();
}

BOOL CImportProjectFromComponentFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL result = CMV_N_GridFrame::OnCreateClient(cs, context);
  // Without an owner, or with a toolbar of another kind, progress_ and toolbar_ stay null. The
  // panel works without them, which is why each use checks first.
  if (CTabrixFrame* outer = Owner()) {
    progress_ = engineering::MakeBottomProgress(outer);
    toolbar_ = dynamic_cast<CImportProjectFromComponentToolBar*>(outer->GetPanels().toolbar.get());
  }
  return result;
}

void CImportProjectFromComponentFrame::UpdateContent() {
  FlexGrid::IFlexGrid* grid = Grid();
  if (!Owner() || !grid) return;
  // The host is asked anew on each call. If it doesn't offer the interface, the grid is left as it
  // is and the other methods stop at their check of host_.
  host_ = QueryZNQInterface<IZNQUIImportProjectFromComponent>(Owner()->GetInitializeData().hostObject);
  if (!host_) return;
  boost::shared_ptr<znq_model::IZNQCADApp> app;
  host_->GetCADApplication(app);
  // Cleared first, so that a host without an application doesn't leave the previous document in
  // use.
  document_.reset();
  if (app) app->GetActiveDocument(document_);
  grid->Setup(1, 0, 0, 1, true, false);
  grid->SetBeforeEditHandler([this](int row, int col, bool& cancel) { OnBeforeEdit(row, col, cancel); });
  grid->SetComboCloseUpHandler([this](int row, int col, bool& finish) { OnComboCloseUp(row, col, finish); });
  InstallSelectionHandler(true);
  grid->SetContextMenuHandler([this](POINT screen) { OnContextMenu(screen); });
  grid->SetFixedRows(1);
  grid->SetCols(4);
  grid->SetEditable(kEditNone);
  // No client width equals -1, so this forces FitColumns to set the widths again after Setup.
  fittedWidth_ = -1;
  FitColumns();
  LoadTree();
  // The grid is fetched again because LoadTree dispatches messages while it runs.
  if (Grid()) Grid()->AutoSize(false, true);
}

void CImportProjectFromComponentFrame::FitColumns() {
  FlexGrid::IFlexGrid* grid = Grid();
  if (!grid || !host_) return;
  const int w = grid->GetClientWidth();
  // Skips the work while the width is unchanged. At 400 pixels the first two columns get 100 each
  // and the third asks for 40; the last column takes what remains, as LoadTree lets it extend.
  if (w == fittedWidth_) return;
  fittedWidth_ = w;
  grid->SetColWidth(0, w / 4);
  grid->SetColWidth(1, w / 4);
  grid->SetColWidth(2, engineering::AtLeastHeaderWidth(*grid, 2, w / 10));
}

void CImportProjectFromComponentFrame::OnGridPaneResized(int column) {
  CMV_N_GridFrame::OnGridPaneResized(column);
  // Set up while the panel was still small, the columns would stay slivers.
  FitColumns();
}

bool CImportProjectFromComponentFrame::ShowHelp() {
  services::HelpTopic{16000, "hlp_add_from_components"}.Show();
  return true;
}

void CImportProjectFromComponentFrame::OnCommand(int id) {
  // While a load or an import runs (it pumps messages), only the stop request gets through.
  if (toolbar_ && toolbar_->IsBusy() && id != kStop) return;
  switch (id) {
    case 5502:
      // Returns at once instead of going on to the base, since the panel is being closed.
      ClosePanel();
      return;
    case kReload:
      LoadTree();
      break;
    case kStop:
      // Both flags are set because StopRequested reads the strip's when there is a strip and stop_
      // only when there is none. The running loop sees the request at its next check.
      if (progress_) progress_->SetStopRequested(true);
      stop_ = true;
      break;
    case kImport:
      Import();
      break;
    case kOpenModel:
      OpenModel();
      break;
    default:
      break;
  }
  CMV_N_GridFrame::OnCommand(id);
}

// The list starts with an entry that stands for no project, so each project sits one place further
// down than in row.projects. OnComboCloseUp relies on this shift.
std::wstring CImportProjectFromComponentFrame::ListText(const Row& row) const {
  std::wstring text = EngText(12156);
  for (const auto& project : row.projects) text += L"|" + NameOf(project);
  return text;
}

// An empty function removes the handler. Code that moves the current cell itself switches it off
// first; otherwise each move would select an entity in the document.
void CImportProjectFromComponentFrame::InstallSelectionHandler(bool on) {
  if (FlexGrid::IFlexGrid* grid = Grid()) {
    if (on)
      grid->SetSelChangeHandler([this] { OnSelectionChanged(); });
    else
      grid->SetSelChangeHandler({});
  }
}

void CImportProjectFromComponentFrame::SetProgress(double fraction) {
  if (progress_) progress_->SetPos(fraction);
}

bool CImportProjectFromComponentFrame::StopRequested() const {
  return progress_ ? progress_->IsStopRequested() : stop_;
}

void CImportProjectFromComponentFrame::SetBusy(bool busy) {
  if (toolbar_) toolbar_->SetBusy(busy);
}

void CImportProjectFromComponentFrame::Mark(int id, bool enabled) {
  if (toolbar_) toolbar_->SetCommandEnabled(id, enabled);
}

// Dispatches the waiting messages, then reports whether the frame still exists. The weak pointer
// is a local copy, so the check after the pump doesn't read a member of a frame that may have been
// deleted. On false, the caller must return without touching any member.
bool CImportProjectFromComponentFrame::PumpAndLive() {
  const std::weak_ptr<bool> alive = alive_;
  engineering::PumpPendingMessages();
  const auto still = alive.lock();
  return still && *still;
}

void CImportProjectFromComponentFrame::SetText(unsigned id) {
  // Kept in a member as well, so the status is known even when there is no strip to show it.
  statusText_ = EngText(id);
  if (progress_) progress_->SetText(statusText_.c_str());
}

void CImportProjectFromComponentFrame::LoadTree() {
  FlexGrid::IFlexGrid* grid = Grid();
  if (!grid) return;
  // No selection reaches the host while the tree is rebuilt; the handler comes back however
  // the load ends.
  InstallSelectionHandler(false);
  // Its destructor runs on each way out of LoadTree. It touches the frame only if the flag still
  // says it is alive, because the load may end with the frame destroyed.
  struct Restore {
    CImportProjectFromComponentFrame* frame;
    std::weak_ptr<bool> alive;
    ~Restore() {
      if (const auto a = alive.lock(); a && *a) {
        frame->InstallSelectionHandler(true);
        frame->SetBusy(false);
      }
    }
  } restore{this, alive_};
  Mark(kMarkedA, false);
  Mark(kMarkedB, false);
  SetBusy(true);
  // Row 0 is the header and row 1 carries a fixed text, so the first component lands in row 2.
  // Import counts on this when it skips rows below 2.
  grid->SetRows(2);
  grid->SetFixedRows(1);
  grid->SetOutlineCol(0);
  grid->SetOutlineBar(kOutlineBarSimpleLeaf);
  grid->SetMergeRow(0, true);
  grid->SetEditable(kEditKbdMouse);
  grid->SetExtendLastCol(true);
  grid->SetTextMatrix(0, 0, EngText(397).c_str());
  grid->SetTextMatrix(1, 0, EngText(32502).c_str());
  grid->SetTextMatrix(0, 1, EngText(5552).c_str());
  grid->SetTextMatrix(0, 2, EngText(45318).c_str());
  rows_.clear();
  CZNQString path;
  if (document_) document_->GetPathName(path);
  title_ = path.str();
  // The title becomes the file name without folder and extension: "C:\jobs\rack.asm" gives "rack".
  // It stands in for a component that has no name of its own.
  if (const auto dot = title_.rfind(L'.'); dot != std::wstring::npos) title_.erase(dot);
  if (const auto slash = title_.find_last_of(L"\\/"); slash != std::wstring::npos) title_.erase(0, slash + 1);
  boost::shared_ptr<znq_model::IZNQConfiguration> configuration;
  if (document_) document_->GetActiveConfiguration(configuration);
  ComponentPtr root;
  // A configuration can only have come from document_, so the pointer needs no check of its own
  // here. For any other document type root stays empty and the grid keeps just its first two rows.
  if (configuration && document_->GetDocumentType() == 2) configuration->GetRootComponent(root);
  if (root) {
    if (progress_) progress_->SetStopRequested(false);
    stop_ = false;
    SetProgress(0);
    SetText(32509);
    int counter = 0;
    // Counted before the walk, so that the progress has a fixed denominator.
    const int total = CountDescendantComponents(root);
    const bool kept = AddComponent(root, 0, total, counter);
    if (!*alive_) return;
    SetProgress(1);
    if (StopRequested() || !kept)
      SetText(StopRequested() ? 32510 : 32511);
    else if (!rows_.empty())
      SetText(32515);
  }
  UpdateRows();
  for (int c = 0; c < grid->GetCols(); ++c) grid->SetColAlignment(c, kAlignLeftCenter);
}

// Adds the component's row, then its subtree, and returns whether the row was kept. A component
// stays if it has projects or if something below it does; otherwise its row is taken out again.
// The row must be added first because the children are appended after it.
bool CImportProjectFromComponentFrame::AddComponent(const ComponentPtr& component, int level, int total, int& counter) {
  FlexGrid::IFlexGrid* grid = Grid();
  if (!component || !grid || !document_ || !host_) return false;
  CZNQString raw;
  component->GetName(raw);
  std::wstring name = raw.str();
  if (name.empty()) name = title_;
  EntityPtr entity;
  // The special lookup is meant for the root alone, so it is switched off right after the call,
  // before any child is looked up.
  if (level == 0) document_->SetRootEntityLookup(true);
  document_->GetEntity(entity, component);
  document_->SetRootEntityLookup(false);
  if (!entity) return false;
  // Only the last part of a nested name is shown: "frame-1/bolt-2" becomes "bolt-2". The outline
  // level already shows the parents.
  const auto slash = name.rfind(L'/');
  grid->AddItem((slash == std::wstring::npos ? name : name.substr(slash + 1)).c_str());
  const int r = grid->GetRows() - 1;
  grid->SetSubtotalRow(r, true, static_cast<short>(level));
  znq_shared_array<ProjectItemPtr> projects;
  host_->GetProjects(entity, projects);
  if (!projects.empty()) {
    Row row{projects, entity, -1};
    // If several projects are imported already, the last of them becomes the choice. With none,
    // selection stays -1.
    for (std::size_t i = 0; i < projects.size(); ++i)
      if (Flagged(projects[i])) row.selection = static_cast<int>(i);
    rows_[r] = row;
    SetPicture(HasChildren(component) ? L"IDB_A_ASSEMBLY" : L"IDB_A_PART", r, 0);
    // The walk doesn't go below a component that has projects. Its descendants are in the total
    // but never counted, so LoadTree sets the progress to 1 itself at the end.
    return true;
  }
  znq_shared_array<ComponentPtr> children;
  component->GetChildren(children);
  bool anyKept = false;
  for (const auto& child : children) {
    // The call stands on the left of the operator so that it is made for each child. The other way
    // round, the first kept child would keep its siblings from being visited.
    anyKept = AddComponent(child, level + 1, total, counter) || anyKept;
    ++counter;
    // A root without descendants gives no total: the position stays where it is.
    if (total > 0) SetProgress(static_cast<double>(counter) / total);
    // The stop command can arrive only while messages are dispatched.
    if (!PumpAndLive()) return false;
    // A stop leaves the rows added so far in place, including parents that would have been removed
    // later.
    if (StopRequested()) return false;
  }
  if (anyKept) {
    SetPicture(L"IDB_A_ASSEMBLY", r, 0);
    return true;
  }
  // The children have removed their own rows by now, so r is the last one. With r = 5 the grid has
  // 6 rows, and setting 5 drops just this one.
  grid->SetRows(r);
  return false;
}

void CImportProjectFromComponentFrame::SetPicture(const wchar_t* bitmap, int row, int col) {
  FlexGrid::IFlexGrid* grid = Grid();
  if (!grid) return;
  // Each cell's picture owns its bitmap (the grid frees it with the picture), so no bitmap is
  // shared between cells and none outlives or predeceases the cell that shows it.
  int look = 0, a = 0, b = 0, width = 0, height = 0;
  if (auto style = GetProductUIStyle()) {
    style->GetCadLook(look, a, b);
    style->GetIconSize(width, height);
  }
  // Without a style, or with one that reports no width, a size of 16 is used. If the bitmap can't
  // be loaded, the cell keeps what it shows.
  if (HBITMAP picture = LoadLibraryBitmap(bitmap, look, width > 0 ? width : 16))
    grid->SetCellPicture(row, col, boost::any(picture));
}

void CImportProjectFromComponentFrame::ClearStatus(int row) {
  if (FlexGrid::IFlexGrid* grid = Grid()) {
    grid->ClearCellPicture(row, 2);
    grid->SetTextMatrix(row, 2, L"");
    grid->SetTextMatrix(row, 3, L"");
  }
}

// Writes the choice and the status of each row in rows_ into the grid. It reads only the map and
// the projects, so it can be called again after any change to a selection.
void CImportProjectFromComponentFrame::UpdateRows() {
  FlexGrid::IFlexGrid* grid = Grid();
  if (!grid) return;
  // Moving the grid's current cell below would otherwise count as a selection by the user.
  InstallSelectionHandler(false);
  gridkit::IGridControl* kit = grid->GetGrid();
  for (const auto& [r, row] : rows_) {
    const std::wstring list = ListText(row);
    const int n = static_cast<int>(row.projects.size());
    if (!list.empty() && row.selection < n) {
      if (kit) {
        kit->put_Row(r);
        kit->put_Col(1);
      }
      grid->SetComboList(r, 1, list.c_str());
      grid->SetTextMatrix(r, 1, row.Chosen() ? NameOf(row.projects[static_cast<std::size_t>(row.selection)]).c_str()
                                             : EngText(281).c_str());
      grid->SetCellComboButton(r, 1);
    }
    if (!row.Chosen()) {
      ClearStatus(r);
      continue;
    }
    const auto& project = row.projects[static_cast<std::size_t>(row.selection)];
    CZNQString message;
    // A problem outranks the imported mark: a project that is imported but reports a problem gets
    // the error picture. The message is shown in either case.
    const bool problem = project->GetStatus(message);
    if (problem)
      SetPicture(L"IDB_A_IMPORT_FEATURE_ERROR", r, 2);
    else if (Flagged(project))
      SetPicture(L"IDB_DB_OK", r, 2);
    else
      grid->ClearCellPicture(r, 2);
    grid->SetTextMatrix(r, 3, message.str().c_str());
  }
  InstallSelectionHandler(true);
}

void CImportProjectFromComponentFrame::Import() {
  if (!host_) return;
  FlexGrid::IFlexGrid* grid = Grid();
  if (!grid) return;
  Mark(kMarkedA, false);
  Mark(kMarkedB, false);
  SetBusy(true);
  if (progress_) progress_->SetStopRequested(false);
  stop_ = false;
  SetProgress(0);
  SetText(32516);
  // Only what is not imported yet is imported (and counted): a project already in the active
  // project would be imported a second time otherwise.
  std::vector<ProjectItemPtr> pending;
  // The choices are copied into a list of their own first, so the loop doesn't walk rows_ while
  // messages are being dispatched.
  for (const auto& [r, row] : rows_)
    if (r >= 2 && r < grid->GetRows() && row.Chosen() && !Flagged(row.projects[static_cast<std::size_t>(row.selection)]))
      pending.push_back(row.projects[static_cast<std::size_t>(row.selection)]);
  // This copy keeps the host alive if the frame is destroyed during the import, as the destructor
  // releases host_. EndImport can then still be called to match BeginImport.
  const auto host = host_;
  host->BeginImport();
  std::size_t done = 0;
  for (const auto& project : pending) {
    ++done;
    boost::shared_ptr<IZNQUnknown> out;
    project->Import(out);
    // With four pending projects the first one moves the strip to 0.25. An empty list never gets
    // here, so there is no division by zero.
    SetProgress(static_cast<double>(done) / static_cast<double>(pending.size()));
    if (!PumpAndLive()) {
      host->EndImport();
      return;
    }
    // The project in hand is always finished; a stop only prevents the next one from starting.
    if (StopRequested()) break;
  }
  host->EndImport();
  Mark(kMarkedA, false);
  Mark(kMarkedB, false);
  SetBusy(false);
  if (!PumpAndLive()) return;
  SetText(StopRequested() ? 32518 : 32517);
  SetProgress(0);
  UpdateRows();
}

// Gives -1 when there is no grid or control. No entry of rows_ has that key, so the callers'
// lookup simply finds nothing.
int CImportProjectFromComponentFrame::CurrentRow() const {
  FlexGrid::IFlexGrid* grid = Grid();
  gridkit::IGridControl* kit = grid ? grid->GetGrid() : nullptr;
  long row = -1;
  if (kit) kit->get_Row(&row);
  return static_cast<int>(row);
}

// Each step from row to path can come back empty, and then nothing is opened. Rows without
// projects of their own have no entry in rows_ and are ignored as well.
void CImportProjectFromComponentFrame::OpenModel() {
  const auto it = rows_.find(CurrentRow());
  if (it == rows_.end() || !host_) return;
  const ComponentPtr component = ComponentOf(it->second.entity);
  if (!component) return;
  znq_model::ModelDocPtr model;
  component->GetModelDoc(model);
  CZNQString path;
  if (model) model->GetPathName(path);
  if (!path.str().empty()) host_->OpenDocument(path);
}

void CImportProjectFromComponentFrame::OnBeforeEdit(int row, int col, bool& cancel) {
  FlexGrid::IFlexGrid* grid = Grid();
  if (!grid) return;
  // Only column 1 can be edited, and only in rows with projects. The list is set again just before
  // the edit so that it matches the row.
  if (col != 1) {
    grid->SetComboList(row, col, L"");
    cancel = true;
    return;
  }
  const auto it = rows_.find(row);
  if (it == rows_.end()) {
    cancel = true;
    return;
  }
  grid->SetComboList(row, col, ListText(it->second).c_str());
}

void CImportProjectFromComponentFrame::OnComboCloseUp(int row, int, bool& finish) {
  FlexGrid::IFlexGrid* grid = Grid();
  if (!grid) return;
  // Undoes the shift made by ListText: entry 0 gives -1, which means no project, and entry 2 gives
  // 1, the second project.
  if (const auto it = rows_.find(row); it != rows_.end()) it->second.selection = grid->GetComboIndex() - 1;
  // The edit ends without writing the list's text: the rows show the choice themselves.
  finish = false;
  grid->FinishEditing(true);
  UpdateRows();
}

void CImportProjectFromComponentFrame::OnSelectionChanged() {
  const auto it = rows_.find(CurrentRow());
  if (it == rows_.end() || !document_) return;
  znq_shared_array<EntityPtr> entities;
  entities.push_back(it->second.entity);
  document_->SelectEntities(entities, false);
}

// Offers to copy the clicked row's choice to the other instances of the same component. The menu
// appears only when at least two instances refer to the same model, since otherwise there is
// nothing to copy to.
void CImportProjectFromComponentFrame::OnContextMenu(POINT screen) {
  FlexGrid::IFlexGrid* grid = Grid();
  if (!grid || !document_) return;
  POINT at = screen;
  ::ScreenToClient(grid->GetHwnd(), &at);
  int clicked = -1;
  for (const auto& [r, row] : rows_) {
    RECT cell{};
    // Only the project cell counts as a hit, so a click on the name or the status opens no menu.
    if (grid->GetCellRect(r, 1, cell) && ::PtInRect(&cell, at)) clicked = r;
  }
  if (clicked < 0) return;
  const ComponentPtr component = ComponentOf(rows_[clicked].entity);
  if (!component) return;
  znq_shared_array<ComponentPtr> instances;
  znq_model::FindAllInstancesOfThisComponent(document_, component, instances);
  if (instances.size() <= 1) return;
  boost::shared_ptr<IZNQUnknown> model;
  component->GetReferencedModel(model);
  std::vector<ComponentPtr> gathered;
  for (const auto& instance : instances) {
    boost::shared_ptr<IZNQUnknown> other;
    if (instance) instance->GetReferencedModel(other);
    // An instance without a model is left out, even when the clicked component has none either.
    if (other && other == model) gathered.push_back(instance);
  }
  if (gathered.size() <= 1) return;
  HMENU menu = ::CreatePopupMenu();
  const std::wstring text = EngText(17233);
  ::AppendMenuW(menu, MF_STRING, kSameForInstances, text.c_str());
  const std::weak_ptr<bool> alive = alive_;
  // With TPM_RETURNCMD the choice comes back as the return value, and 0 means the menu was
  // dismissed. The menu runs its own message loop, so alive_ has to be checked before the frame is
  // used again.
  const int chosen = static_cast<int>(
      ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, grid->GetHwnd(), nullptr));
  ::DestroyMenu(menu);
  if (const auto a = alive.lock(); !a || !*a) return;
  if (chosen != kSameForInstances) return;
  const int selection = rows_[clicked].selection;
  // What is copied is the position in the list, not the project. Components that have no entry in
  // rows_ are not affected.
  for (auto& [r, row] : rows_) {
    const ComponentPtr c = ComponentOf(row.entity);
    for (const auto& g : gathered)
      if (c && c == g) row.selection = selection;
  }
  UpdateRows();
}

// ---- The toolbar ----

BOOL CImportProjectFromComponentToolBar::GetButtonText(UINT id, mfc::CString& text) {
  if (id == static_cast<UINT>(kImport)) {
    text = mfc::CString(EngText(id).c_str());
    return TRUE;
  }
  return CMVToolBarEx::GetButtonText(id, text);
}

void CImportProjectFromComponentToolBar::AddSystemButtons() {
  CMVToolBarEx::AddSystemButtons();
  // Done after the base has added the buttons, as the caption needs an existing button. The
  // caption is text 252, while GetButtonText answers with the text numbered like the command.
  SetButtonText(kImport, EngText(252).c_str());
}

void CImportProjectFromComponentToolBar::InitButtons(const bool& withSystemButtons) {
  // Added before the base's own buttons, which puts the import button in front of them.
  if (withSystemButtons) AddButton(kImport, 0, L"IDB_DB_ACTIVE_PROJECT", L"IDB_A_ICON_APPLY");
  CMVToolBarEx::InitButtons(withSystemButtons);
}

void CImportProjectFromComponentToolBar::UpdateCommandUI(mfc::CCmdUI* ui) {
  if (!ui) return;
  const int id = static_cast<int>(ui->m_nID);
  // Matches the check in OnCommand, which drops everything but the stop command while a load or an
  // import runs.
  if (busy_) {
    ui->Enable(id == kStop ? TRUE : FALSE);
    return;
  }
  ui->Enable(IsCommandEnabled(id) ? TRUE : FALSE);
  // These two lines override the general answer above, so their order matters: outside a run there
  // is nothing to stop, and reloading or opening a model is offered whatever IsCommandEnabled
  // says.
  if (id == kStop) ui->Enable(FALSE);
  if (id == kReload || id == kOpenModel) ui->Enable(TRUE);
}

void RegisterImportProjectTabrixEntry() {
  tabrix::RegisterPanelEntry(kImportProjectTabrixEntry, [](tabrix::PanelBuild& b) {
    // A host that doesn't offer the interface leaves the record without toolbar and frame, so the
    // frame is created only after this check.
    if (!QueryZNQInterface<IZNQUIImportProjectFromComponent>(b.data.hostObject)) return;
    auto* frame = new CImportProjectFromComponentFrame;
    b.record.toolbar = boost::make_shared<CImportProjectFromComponentToolBar>(frame);
    b.record.frames.push_back(frame);
    b.fraction = 0.25;
  });
}

// Replaces the builder with an empty function under the same key.
void UnregisterImportProjectTabrixEntry() { tabrix::RegisterPanelEntry(kImportProjectTabrixEntry, {}); }

}  // namespace import_project
