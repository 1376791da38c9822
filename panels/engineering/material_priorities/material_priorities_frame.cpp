/*
 * Shows the project's materials in their order of priority, lets the user move blocks of rows, and
 * writes the order back to the host on Apply. UpdateContent connects to the host, the first
 * message that arrives while the window is visible starts Load, and Load fills the grid together
 * with order_, materials_ and, when highlighting is on, entities_. Grid row r belongs to order_[r
 * - 1], and selection, moving and applying all rely on that. Load pumps messages so that Stop
 * works, which means other handlers can run, or the frame can be destroyed, in the middle of it.
 * The toolbar's busy state holds back the other commands meanwhile, and alive_ tells code after a
 * pump whether the frame still exists.
 */
#include "panels/engineering/material_priorities/material_priorities_frame.h"

#include <algorithm>

#include <boost/make_shared.hpp>
#include <boost/tuple/tuple.hpp>

#include "common/services/help_strings.h"
#include "panels/engineering/panel_shared/engineering_texts.h"
#include "panels/engineering/panel_shared/panel_support.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "platform/com/dispatch.h"
#include "platform/flexgrid/grid.h"
#include "platform/host/progress_strip.h"


namespace material_priorities {

using engineering::EngText;
using znq_model::ComponentPtr;
using znq_model::EntityPtr;

namespace {

constexpr int kOutlineBarSimpleLeaf = 5, kAlignLeftCenter = 1, kEditNone = 0;
constexpr double kEpsilon = 2.220446049250313e-16;

// The key is the record's first identifier when that holds a GUID. Otherwise it is the zero GUID,
// so records without a usable identifier share one key and the last of them wins in materials_.
GUID KeyOf(const MaterialRecord& record) {
  if (record.identifiers.empty()) return GUID{};
  if (const GUID* g = boost::any_cast<GUID>(&record.identifiers[0])) return *g;
  return GUID{};
}

// The result points into the given value and lives only as long as it does. It is null when the
// value holds another type, which callers use to skip such properties.
const CZNQString* TextOf(const boost::any& value) { return boost::any_cast<CZNQString>(&value); }

}  // namespace

CMaterialsPrioritiesFrame::CMaterialsPrioritiesFrame() : CMV2ParametrizedGridFrame<CPropertyGrid>(0.75) {}

// Code that is still on the stack after pumping messages holds a weak reference to this flag. It
// finds the flag either false or gone, and knows not to touch the frame.
CMaterialsPrioritiesFrame::~CMaterialsPrioritiesFrame() { *alive_ = false; }

BOOL CMaterialsPrioritiesFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL result = CMV2ParametrizedGridFrame<CPropertyGrid>::OnCreateClient(cs, context);
  // The progress strip and the toolbar belong to the outer frame. Without one, or with a toolbar
  // of another class, the pointers stay null, so later uses test them first.
  if (CTabrixFrame* outer = Owner()) {
    progress_ = engineering::MakeBottomProgress(outer);
    toolbar_ = dynamic_cast<CMaterialsPrioritiesToolBar*>(outer->GetPanels().toolbar.get());
    // The property pane shows what the host's view service offers.
    right.SetSource(outer->GetViewService());
  }
  return result;
}

LRESULT CMaterialsPrioritiesFrame::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // The first message while shown loads the content, once the host's interface is known.
  if (!shownOnce_ && host_ && m_hWnd && ::IsWindowVisible(m_hWnd)) {
    // Set before Load, because Load pumps messages that come back through this method and would
    // otherwise start a second load.
    shownOnce_ = true;
    const std::weak_ptr<bool> alive = alive_;
    Load();
    // The frame may have been destroyed while Load pumped messages, so no member, nor the base
    // class, may be used after this return.
    if (const auto a = alive.lock(); !a || !*a) return 0;
  }
  return CMVFrame::WindowProc(msg, wp, lp);
}

// Connects to the host's object and prepares a grid with a header row only. The materials are not
// read here but in Load.
void CMaterialsPrioritiesFrame::UpdateContent() {
  FlexGrid::IFlexGrid* grid = Grid();
  if (!Owner() || !grid) return;
  host_ = QueryZNQInterface<IZNQUIMaterialsPriorities>(Owner()->GetInitializeData().hostObject);
  if (!host_) return;
  data_.reset();
  host_->GetMaterialsData(data_);
  if (!data_) return;
  boost::shared_ptr<znq_model::IZNQCADApp> app;
  data_->GetCADApplication(app);
  document_.reset();
  if (app) app->GetActiveDocument(document_);
  // One row, list-box selection (whole rows, several with Ctrl and Shift), nothing edited.
  grid->Setup(1, 0, 1, 1, true, false);
  grid->SetSelChangeHandler([this] { OnSelectionChanged(); });
  grid->SetFixedRows(1);
  grid->SetEditable(kEditNone);
  // Rows and order_ must agree, so the emptied grid gets an empty order, and complete_ stays false
  // until a load has finished.
  order_.clear();
  complete_ = false;
}

void CMaterialsPrioritiesFrame::OnLayout(bool flag) {
  CMV2ParametrizedGridFrame<CPropertyGrid>::OnLayout(flag);
  if (!m_hWnd || !splitter.m_hWnd) return;
  RECT r{};
  GetClientRect(&r);
  // Made while the panel was still small, the panes and the number column would stay slivers.
  if (r.right > 0 && r.right != laidOutWidth_) {
    // Remembering the width limits the resizing to real width changes. A layout at the same width
    // leaves the splitter and the columns where the user put them.
    laidOutWidth_ = r.right;
    int current = 0, min = 0;
    splitter.GetColumnInfo(0, current, min);
    splitter.SetColumnInfo(0, static_cast<int>(r.right * fraction), min);
    splitter.RecalcLayout();
    // The number column is given a tenth of the grid's width, such as 80 of 800, with the helper
    // keeping it wide enough for its header.
    if (FlexGrid::IFlexGrid* grid = Grid(); grid && grid->GetCols() > 1)
      grid->SetColWidth(0, engineering::AtLeastHeaderWidth(*grid, 0, grid->GetClientWidth() / 10));
    // The empty state's one column is as wide as its pane: sized in a pane not laid out yet it
    // would have no width, and a column without width is not drawn.
    if (right.grid && right.grid->GetCols() == 1) right.grid->SetColWidth(0, right.grid->GetClientWidth());
  }
}

// ShowEmpty runs first because the two texts are written into the cells it sets up.
void CMaterialsPrioritiesFrame::ShowEmptyProperties() {
  right.ShowEmpty();
  if (!right.grid) return;
  // The empty state in the library's words, or the panels' own where the library has none.
  right.grid->SetTextMatrix(0, 0, EngText(41053).c_str());
  right.grid->SetTextMatrix(1, 0, EngText(32512).c_str());
}

bool CMaterialsPrioritiesFrame::ShowHelp() {
  services::HelpTopic{14002, "hlp_material_properties"}.Show();
  return true;
}

// A fraction of practically zero marks the start or end of a run and also clears any stop request.
// Whoever needs the stop state must read it before calling this with 0.
void CMaterialsPrioritiesFrame::SetProgress(double fraction) {
  if (fraction < kEpsilon && progress_) progress_->SetStopRequested(false);
  if (fraction < kEpsilon) stop_ = false;
  if (progress_) progress_->SetPos(fraction);
}

// The strip's flag decides when there is a strip, and stop_ takes its place otherwise. The Stop
// command sets both.
bool CMaterialsPrioritiesFrame::StopRequested() const { return progress_ ? progress_->IsStopRequested() : stop_; }

void CMaterialsPrioritiesFrame::SetText(unsigned id) {
  statusText_ = EngText(id);
  if (progress_) progress_->SetText(statusText_.c_str());
}

void CMaterialsPrioritiesFrame::SetBusy(bool busy) {
  if (toolbar_) toolbar_->SetBusy(busy);
}

void CMaterialsPrioritiesFrame::Mark(int id, bool enabled) {
  if (toolbar_) toolbar_->SetCommandEnabled(id, enabled);
}

// The weak reference is taken before pumping, because a handled message may destroy the frame.
// After false the caller must return without using any member.
bool CMaterialsPrioritiesFrame::PumpAndLive() {
  const std::weak_ptr<bool> alive = alive_;
  engineering::PumpPendingMessages();
  const auto a = alive.lock();
  return a && *a;
}

// Runs on the window's own thread and pumps messages at intervals. The early returns after a pump
// leave the busy state alone, since the frame no longer exists by then.
void CMaterialsPrioritiesFrame::Load() {
  FlexGrid::IFlexGrid* grid = Grid();
  if (!grid || !host_) return;
  Mark(kStop, false);
  ShowEmptyProperties();
  // From here until SetBusy(false) the toolbar lets only Stop through, and OnSelectionChanged
  // ignores the selection changes caused by rebuilding the grid.
  SetBusy(true);
  complete_ = false;
  grid->SetRows(1);
  grid->SetFixedRows(1);
  grid->SetCols(2);
  grid->SetOutlineCol(0);
  grid->SetOutlineBar(kOutlineBarSimpleLeaf);
  grid->SetMergeRow(0, true);
  grid->SetExtendLastCol(true);
  grid->SetTextMatrix(0, 0, EngText(41665).c_str());
  grid->SetTextMatrix(0, 1, EngText(12104).c_str());
  // Clears a stop request left from an earlier run, so it has to come before the first check of
  // StopRequested.
  SetProgress(0);
  SetText(41757);
  znq_shared_array<MaterialRecord> records;
  if (!PumpAndLive()) return;
  // The pump above gives a click on Stop its chance before the materials are read. When stopped
  // here, records stays empty, no priority finds its material and the table ends with its header
  // only.
  const bool stoppedEarly = StopRequested();
  if (!stoppedEarly && data_) data_->GetMaterials(records);
  materials_.clear();
  order_.clear();
  entities_.clear();
  const std::wstring nameProperty = EngText(12010);
  default_ = GUID{};
  if (data_) data_->GetDefaultMaterial(default_);
  for (const auto& record : records) materials_[KeyOf(record)] = record;
  boost::shared_ptr<znq_model::IZNQConfiguration> configuration;
  if (document_) document_->GetActiveConfiguration(configuration);
  // Finding which entities use each material means walking the whole document, so it is done only
  // while highlighting is on.
  if (toolbar_ && toolbar_->IsHighlightOn() && document_) {
    int counter = 0;
    WalkEntities(counter, 0);
    if (!*alive_) return;
  }
  znq_shared_array<GUID> priorities;
  host_->GetPriorities(priorities);
  // The host's priorities set the order of the rows. A key without a material is skipped, which
  // leaves order_ shorter than priorities and so keeps complete_ false.
  for (const GUID& key : priorities) {
    const auto found = materials_.find(key);
    if (found == materials_.end()) continue;
    std::wstring name;
    // The name is found by its label, compared with text 12010. A material without such a property
    // gets a row with an empty name.
    for (const auto& property : found->second.properties) {
      if (!property) continue;
      const CZNQString* n = TextOf(property->first);
      if (!n || n->str() != nameProperty) continue;
      if (const CZNQString* v = TextOf(property->second)) name = v->str();
      break;
    }
    if (key == default_) name = EngText(41666) + L" (" + name + L")";
    grid->SetRows(grid->GetRows() + 1);
    const int r = grid->GetRows() - 1;
    // The number written is the row's own index, and the key is appended to order_ in the same
    // pass, so row r and order_[r - 1] match from the start.
    grid->SetTextMatrix(r, 0, std::to_wstring(r).c_str());
    grid->SetTextMatrix(r, 1, name.c_str());
    order_.push_back(key);
  }
  // Full progress does not clear the stop request, so a stop made up to the pump below is still
  // seen when the status text is chosen.
  SetProgress(1);
  if (!PumpAndLive()) return;
  const bool stopped = StopRequested() || stoppedEarly;
  SetText(stopped ? 32510 : 41759);
  // Apply writes the whole order: only a table read to its end that shows every material of the
  // order may be applied; a partial one would drop the missing materials from the project's order.
  complete_ = !stopped && !order_.empty() && order_.size() == priorities.size();
  for (int c = 0; c < grid->GetCols(); ++c) grid->SetColAlignment(c, kAlignLeftCenter);
  OnSelectionChanged();
  grid->SetColWidth(0, engineering::AtLeastHeaderWidth(*grid, 0, grid->GetClientWidth() / 10));
  grid->EnableCellTips(true);
  SetBusy(false);
  // This call can do its work only now that the busy state is off; with the toolbar busy it
  // returns at once.
  OnSelectionChanged();
  SetProgress(0);
  // Both move commands start disabled after a load, whatever the selection handler just set, until
  // the selection changes again.
  Mark(kDown, false);
  Mark(kUp, false);
}

// Advances the progress, for example to 0.25 at 3 of 12, and pumps messages. With a total of 0 it
// still pumps but shows no progress. False means either that the user asked to stop or that the
// frame is gone.
bool CMaterialsPrioritiesFrame::Step(int& counter, int total) {
  ++counter;
  if (total > 0 && progress_) progress_->SetPos(static_cast<double>(counter) / total);
  if (!PumpAndLive()) return false;
  return !StopRequested();
}

void CMaterialsPrioritiesFrame::EntityMaterials(const boost::shared_ptr<IZNQUnknown>& object) {
  if (!document_ || !data_ || !object) return;
  EntityPtr entity;
  document_->GetEntity(entity, object);
  if (!entity) return;
  znq_shared_array<MaterialReference> references;
  data_->GetMaterialsOf(entity, references);
  for (const auto& reference : references) {
    bool isDefault = false;
    host_->IsDefaultMaterial(reference, isDefault);
    // An entity whose reference counts as the default material is filed under the default's key
    // rather than the reference's own, so selecting the default's row finds it. An entity with
    // several materials appears under each of them.
    entities_[isDefault ? default_ : reference.guid].push_back(entity);
  }
}

namespace {

// Counts what lies below the component, not the component itself: two children with three bodies
// each give 2 + 3 + 3 = 8. A null child is counted in its parent's list but adds nothing further.
int CountWalk(const ComponentPtr& component) {
  if (!component) return 0;
  znq_shared_array<ComponentPtr> children;
  component->GetChildren(children);
  znq_shared_array<boost::shared_ptr<IZNQUnknown>> bodies;
  component->GetBodyList(bodies);
  int count = static_cast<int>(children.size() + bodies.size());
  for (const auto& child : children) count += CountWalk(child);
  return count;
}

}  // namespace

void CMaterialsPrioritiesFrame::WalkEntities(int& counter, int) {
  // Documents of type 1 are walked body by body. The others go through the component tree of the
  // active configuration, and without a root component nothing is gathered.
  if (document_->GetDocumentType() == 1) {
    znq_shared_array<boost::shared_ptr<znq_model::IZNQBody>> bodies;
    document_->GetBodies(bodies);
    const int total = static_cast<int>(bodies.size());
    for (const auto& body : bodies) {
      if (!body) continue;
      boost::shared_ptr<IZNQUnknown> object;
      body->GetObject(object);
      EntityMaterials(object);
      if (!Step(counter, total)) return;
    }
    return;
  }
  boost::shared_ptr<znq_model::IZNQConfiguration> configuration;
  document_->GetActiveConfiguration(configuration);
  ComponentPtr root;
  if (configuration) configuration->GetRootComponent(root);
  if (!root) return;
  bool stopped = false;
  WalkComponent(root, counter, CountWalk(root), stopped);
}

// Goes depth first: the children, then the component's own bodies, then the component itself. The
// stopped flag is shared by all levels, so one stop unwinds the whole recursion.
void CMaterialsPrioritiesFrame::WalkComponent(const ComponentPtr& component, int& counter, int total, bool& stopped) {
  znq_shared_array<ComponentPtr> children;
  component->GetChildren(children);
  for (const auto& child : children) {
    if (child) WalkComponent(child, counter, total, stopped);
    // The flag is tested before Step, so once a deeper level has stopped, no further messages are
    // pumped on the way out.
    if (stopped || !Step(counter, total)) {
      stopped = true;
      return;
    }
  }
  znq_shared_array<boost::shared_ptr<IZNQUnknown>> bodies;
  component->GetBodies(0, bodies);
  for (const auto& body : bodies) {
    EntityMaterials(body);
    if (!Step(counter, total)) {
      stopped = true;
      return;
    }
  }
  // The component itself is asked for its materials only when it has children or bodies; an empty
  // one is passed over.
  if (!children.empty() || !bodies.empty()) EntityMaterials(component);
}

void CMaterialsPrioritiesFrame::OnSelectionChanged() {
  FlexGrid::IFlexGrid* grid = Grid();
  if (!grid || (toolbar_ && toolbar_->IsBusy())) return;
  gridkit::IGridControl* kit = grid->GetGrid();
  // Stays -1 when the control is not available, which matches no selected row and so leaves the
  // properties pane unchanged.
  long current = -1;
  if (kit) kit->get_Row(&current);
  znq_shared_array<int> selected;
  grid->GetSelectedRows(selected, false);
  int first = -1, last = -1, count = 0;
  bool currentSelected = false;
  for (int r : selected) {
    // The header row does not count as part of the selection. Rows past the end of order_ have no
    // material, so the loop ends there.
    if (r < 1) continue;
    if (static_cast<std::size_t>(r) > order_.size()) break;
    if (first < 0) first = r;
    last = r;
    ++count;
    if (r == current) currentSelected = true;
  }
  // The pane shows the current row's material, and only if that row is itself selected. With
  // several rows selected, the current one decides.
  if (currentSelected) {
    const auto found = materials_.find(order_[static_cast<std::size_t>(current - 1)]);
    if (found != materials_.end() && !found->second.properties.empty()) {
      znq_shared_array<PropertyItem> items;
      for (const auto& property : found->second.properties) {
        if (!property) continue;
        PropertyItem item;
        PropertyValue name, value;
        if (const CZNQString* n = TextOf(property->first)) name.text = n->str();
        if (const CZNQString* v = TextOf(property->second)) value.text = v->str();
        // Each item carries two values, first the property's name and then its text, which become
        // the pane's columns. A part that is not text stays empty.
        item.values.push_back(name);
        item.values.push_back(value);
        items.push_back(item);
      }
      right.SetupColumns(items);
    }
  }
  // Unlike the properties, highlighting covers every selected row: the entities of all their
  // materials are gathered into one selection.
  if (toolbar_ && toolbar_->IsHighlightOn() && document_) {
    znq_shared_array<EntityPtr> gathered;
    for (int r : selected) {
      if (r < 1 || static_cast<std::size_t>(r) > order_.size()) continue;
      const auto found = entities_.find(order_[static_cast<std::size_t>(r - 1)]);
      if (found == entities_.end()) continue;
      for (const auto& e : found->second) gathered.push_back(e);
    }
    if (!gathered.empty()) document_->SelectEntities(gathered, false);
  }
  // Rows 2, 3 and 4 give 4 - 2 + 1 = 3, equal to their count, and form a block. Rows 2 and 4 give
  // 3 against a count of 2 and cannot be moved. The test relies on the rows being listed in
  // ascending order.
  const bool contiguous = count > 0 && last - first + 1 == count;
  Mark(kDown, contiguous && last != 0 && last != grid->GetRows() - 1);
  // A block can go up only from row 2 on, because row 1 is already the top material and row 0 is
  // the header.
  Mark(kUp, contiguous && first >= 2);
}

void CMaterialsPrioritiesFrame::Move(bool up) {
  FlexGrid::IFlexGrid* grid = Grid();
  if (!grid) return;
  znq_shared_array<int> selected;
  grid->GetSelectedRows(selected, false);
  std::vector<int> rows;
  for (int r : selected)
    if (r >= 1) rows.push_back(r);
  if (rows.empty()) return;
  const int first = rows.front(), last = rows.back();
  // The block and edge conditions are checked here again, so the swaps below never reach the
  // header or run past the last row, whatever state the buttons are in.
  if (last - first + 1 != static_cast<int>(rows.size())) return;
  if (up ? first <= 1 : last >= grid->GetRows() - 1) return;
  // Swaps only the name column and the keys. The numbers in column 0 stay, as they denote the
  // position and not the material.
  const auto swapRows = [&](int a, int b) {
    const CZNQString ta = grid->GetText(a, 1), tb = grid->GetText(b, 1);
    grid->SetTextMatrix(a, 1, tb.str().c_str());
    grid->SetTextMatrix(b, 1, ta.str().c_str());
    const std::size_t ia = static_cast<std::size_t>(a - 1), ib = static_cast<std::size_t>(b - 1);
    if (ia < order_.size() && ib < order_.size()) std::swap(order_[ia], order_[ib]);
  };
  // The loop starts at the edge facing the move, so the neighbouring row travels through the
  // block. Moving rows 2 and 3 of A, B, C up gives B, A, C and then B, C, A. Starting at the other
  // end would give C, A, B and break the block apart.
  if (up)
    for (int k = first; k <= last; ++k) swapRows(k, k - 1);
  else
    for (int k = last; k >= first; --k) swapRows(k, k + 1);
  const int shift = up ? -1 : 1;
  gridkit::IGridControl* kit = grid->GetGrid();
  long current = -1;
  if (kit) kit->get_Row(&current);
  // The block is selected again at its new place, and only there.
  if (kit)
    for (int r = first; r <= last; ++r) {
      const VARIANT args[2] = {platform::com::VariantOfI4(r), platform::com::VariantOfBool(false)};
      platform::com::InvokeByDispid(kit, gridkit::member::kIsSelected, DISPATCH_PROPERTYPUT, args, 2, nullptr);
    }
  znq_shared_array<int> moved;
  for (int r = first + shift; r <= last + shift; ++r) moved.push_back(r);
  grid->SelectRows(moved, false);
  // The current row moves by the same step as the block, so a current row inside it stays on the
  // same material and its properties remain shown.
  if (kit && current >= 1) kit->put_Row(current + shift);
  OnSelectionChanged();
}

void CMaterialsPrioritiesFrame::OpenPanel(const char* name, boost::any argument) {
  if (!host_) return;
  boost::shared_ptr<IZNQPanelOpener> opener;
  host_->GetPanelOpener(opener);
  // The opener receives the address of this method's own copy of the argument, which is valid only
  // during the call.
  if (opener) opener->OpenPanel(name, &argument);
}

void CMaterialsPrioritiesFrame::OnCommand(int id) {
  // While a load runs (it pumps messages), only the stop request gets through.
  if (toolbar_ && toolbar_->IsBusy() && id != kStop) return;
  switch (id) {
    case kStop:
      // Only records the request. The running load sees it at its next check, after the message
      // pump has returned.
      if (progress_) progress_->SetStopRequested(true);
      stop_ = true;
      break;
    case kUp:
      Move(true);
      break;
    case kDown:
      Move(false);
      break;
    case kApply:
      // Passes the complete order in the sequence shown, and only when CanApply agrees, so a
      // stopped load cannot overwrite the project's order.
      if (host_ && CanApply()) {
        znq_shared_array<GUID> order;
        for (const GUID& g : order_) order.push_back(g);
        host_->SetPriorities(order);
      }
      break;
    case kUndo:
      // Undo hands the host an empty order and then loads again, so the table shows whatever
      // priorities the host reports afterwards.
      if (host_) host_->SetPriorities(znq_shared_array<GUID>());
      OnCommand(kReload);
      return;
    case kExplorer:
      OpenPanel("ComponentsExplorer", boost::any(0));
      break;
    case kCheckGeometry: {
      // The value passed on holds a pointer to this local tuple, so the tuple must outlive the
      // OpenPanel call; the braces of this case ensure that.
      boost::tuple<boost::any, bool> argument(boost::any(boost::shared_ptr<IZNQUICheckGeomResults>()), true);
      OpenPanel("CheckGeometry", boost::any(&argument));
      break;
    }
    case kReload: {
      const std::weak_ptr<bool> alive = alive_;
      Load();
      // If the frame was destroyed during the load, the base class call at the end must not be
      // reached.
      if (const auto a = alive.lock(); !a || !*a) return;
      break;
    }
    case kHighlight:
      if (!toolbar_) break;
      // Switched before the reload, because Load reads this state to decide whether to gather
      // entities. Switching it off needs no reload, only the document's selection cleared.
      toolbar_->SetHighlightOn(!toolbar_->IsHighlightOn());
      if (toolbar_->IsHighlightOn()) {
        OnCommand(kReload);
        return;
      }
      if (document_) document_->ClearSelection();
      break;
    default:
      break;
  }
  CMV2ParametrizedGridFrame<CPropertyGrid>::OnCommand(id);
}

// ---- The toolbar ----

BOOL CMaterialsPrioritiesToolBar::GetButtonText(UINT id, mfc::CString& text) {
  // The own text only decides whether the panel names the button itself. The wording comes from
  // EngText, and the base class supplies the text for other ids.
  const std::wstring own = engineering::OwnText(id);
  if (!own.empty()) {
    text = mfc::CString(EngText(id).c_str());
    return TRUE;
  }
  return CMVToolBarEx::GetButtonText(id, text);
}

void CMaterialsPrioritiesToolBar::AddSystemButtons() {
  CMVToolBarEx::AddSystemButtons();
  AddButton(kApply, 0, L"IDB_DB_ACTIVE_PROJECT", L"IDB_A_ICON_APPLY");
  SetButtonText(kApply, EngText(41664).c_str());
  AddButton(kReload, 0, L"IDB_DB_DISP_GEOMETRY", L"IDB_A_ICON_APPLY");
  SetButtonText(kReload, EngText(32501).c_str());
  AddButton(kStop, 0, L"IDB_DB_STOP", L"");
  AddButton(kUndo, 0, L"IDB_A_UNDO", L"");
  SetButtonText(kUndo, EngText(427).c_str());
  // Id 0 with style 1, the toolbar's separator style, puts a gap between groups of buttons.
  AddButton(0, 1, nullptr, nullptr);
  AddButton(kUp, 0, L"IDB_A_UP", L"");
  AddButton(kDown, 0, L"IDB_A_DOWN", L"");
  AddButton(0, 1, nullptr, nullptr);
  AddButton(kCheckGeometry, 0, L"IDB_DB_CHECK_GEOM", L"");
  AddButton(kExplorer, 0, L"IDB_DB_COMPONENT_EXPLORER", L"");
  AddButton(kHighlight, BTNS_CHECK, L"IDB_DB_HIGHLIGHT_GEOMETRY", L"");
}

void CMaterialsPrioritiesToolBar::SetBusy(bool busy) {
  // The flag is set before the messages go out: SendMessage returns only after the update has run,
  // and UpdateCommandUI reads the flag during it.
  busy_ = busy;
  // The buttons change state at once, not at the next idle moment.
  if (owner && owner->m_hWnd) ::SendMessageW(owner->m_hWnd, WM_IDLEUPDATECMDUI, 0, 0);
  if (m_hWnd) SendMessage(WM_IDLEUPDATECMDUI, TRUE);
}

void CMaterialsPrioritiesToolBar::UpdateCommandUI(mfc::CCmdUI* ui) {
  if (!ui) return;
  const int id = static_cast<int>(ui->m_nID);
  // The check mark is set before the busy test, so the highlight button keeps showing its state
  // during a load.
  if (id == kHighlight) ui->SetCheck(highlight_ ? 1 : 0);
  // While busy, Stop is the one button enabled; this mirrors the test at the top of the frame's
  // OnCommand.
  if (busy_) {
    ui->Enable(id == kStop ? TRUE : FALSE);
    return;
  }
  // Starts from the state the frame set through Mark, which is what counts for Up and Down. The
  // cases below override it for commands that follow other conditions.
  ui->Enable(IsCommandEnabled(id) ? TRUE : FALSE);
  switch (id) {
    case kStop:
      ui->Enable(FALSE);
      break;
    case kApply:
      // Asked afresh at each update, so Apply follows the outcome of the last load without being
      // marked separately.
      ui->Enable(frame_ && frame_->CanApply() ? TRUE : FALSE);
      break;
    case kUndo:
    case kReload:
    case kHighlight:
      ui->Enable(TRUE);
      break;
    case kExplorer:
      ui->Enable(znq_model::IsAnyPMWindowVisible() ? FALSE : TRUE);
      break;
    case kCheckGeometry:
      ui->Enable(!znq_model::IsAnyPMWindowVisible() && !znq_model::IsCheckGeometryWindowVisible() ? TRUE : FALSE);
      break;
    default:
      break;
  }
}

void RegisterMaterialPrioritiesTabrixEntry() {
  tabrix::RegisterPanelEntry(kMaterialPrioritiesTabrixEntry, [](tabrix::PanelBuild& b) {
    // When the host object does not offer the priorities interface, the build is left as it was,
    // with no frame or toolbar added.
    if (!QueryZNQInterface<IZNQUIMaterialsPriorities>(b.data.hostObject)) return;
    auto* frame = new CMaterialsPrioritiesFrame;
    // The toolbar is given the frame because it asks CanApply for the state of the Apply button.
    b.record.toolbar = boost::make_shared<CMaterialsPrioritiesToolBar>(frame);
    b.record.frames.push_back(frame);
    b.fraction = 0.25;
  });
}

void UnregisterMaterialPrioritiesTabrixEntry() { tabrix::RegisterPanelEntry(kMaterialPrioritiesTabrixEntry, {}); }

}  // namespace material_priorities
