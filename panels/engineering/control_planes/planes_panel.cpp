// The control planes panel: its grids, frame, toolbar and factory entry.
#include "panels/engineering/control_planes/planes_panel.h"

#include <cmath>

#include <boost/make_shared.hpp>

#include "common/services/help_strings.h"
#include "common/services/product_identity.h"
#include "panels/host/tabrix_ctrl.h"
#include "platform/flexgrid/grid.h"
#include "panels/host/tabrix_frame.h"
#include "platform/host/host_services.h"
#include "platform/host/menu_handler.h"
#include "platform/units/units_converter.h"

namespace engineering::control_planes {
namespace {

// Drives the control planes panel: a frame holds a grid for each axis the project has, and a
// toolbar sends its commands to the frame, which passes them to the current axis's grid. An edit,
// a dragged manipulator or a picked point changes the grid's table first; Refill then rebuilds the
// table and shows it again. While a grid changes itself, busy_ makes it ignore selection and
// planes-changed callbacks. The frame owns the modes (click on screen, select face, computational
// domain, all planes) that grids and toolbar read back from it. Its host connections are made
// after the grids and cut before they go.
constexpr int kControlPlanesEntry = 19;
constexpr int kCellForeColor = 6;  // the grid kit's cell setting
constexpr unsigned kTaskModal = 0x2000;  // the message box blocks the whole task
constexpr COLORREF kGrey = RGB(150, 150, 150);
constexpr COLORREF kActiveBackground = RGB(206, 237, 244);
constexpr COLORREF kInactiveBackground = RGB(200, 200, 200);

void SelectCell(FlexGrid::IFlexGrid& grid, int row, int col) {
  if (auto* control = grid.GetGrid()) control->Select(row, col, row, col);
}

}  // namespace

// An unknown id gives an empty text, and callers rely on that: Message shows the number instead,
// and the toolbar's GetButtonText falls back to its base class.
std::wstring PlanesText(int id) {
  switch (id) {
    case 13: return L"Type";
    case 122: return L"Min";
    case 124: return L"Max";
    case 289: return L"Remove";
    case 421: return L"X min";
    case 422: return L"X max";
    case 423: return L"Y min";
    case 424: return L"Y max";
    case 425: return L"Z min";
    case 426: return L"Z max";
    case 7115: return L"A ratio cannot be 0.";
    case 12125: return L"The minimum X of the computational domain must be below its maximum.";
    case 12126: return L"The minimum Y of the computational domain must be below its maximum.";
    case 12127: return L"The minimum Z of the computational domain must be below its maximum.";
    case 14076: return L"The number of cells must be greater than %s.";
    case 14080: return L"Enter a number.";
    case 31200: return L"Close";
    case 41948: return L"Add plane";
    case 41951: return L"Ratio";
    case 41955: return L"Every interval needs at least one cell.";
    case 41956: return L"An axis may have at most 100000 cells.";
    case 41957: return L"The cells change size abruptly along %s from %s: add planes along %s.";
    case 41958: return L"The cells change size abruptly after %s.";
    case 41960: return L"Intervals";
    case 41961: return L"Planes";
    case 41965: return L"Select face";
    case 41967: return L"X";
    case 41968: return L"Y";
    case 41969: return L"Z";
    case 41970: return L"Click on screen";
    case 41971: return L"Position";
    case 41972: return L"Remove the selected planes?";
    case 41973: return L"Select the planes to remove.";
    case 41974: return L"The bounds of the computational domain are not removed.";
    case 41976: return L"Automatic";
    case 41992: return L"Computational domain";
    case 42037: return L"Edit the computational domain? The control planes are shown again afterwards.";
    case 42038: return L"The cell size must be greater than 0.";
    case 42039: return L"The cell size cannot exceed the interval.";
    case 42041: return L"Show all planes";
    case 45143: return L"Number of cells";
    case 45161: return L"Select a plane across the current axis.";
    case 45144: return L"Cell size";
    default: return L"";
  }
}

// ---- One axis's grid ----

CControlPlanesGrid::CControlPlanesGrid(CControlPlanesFrame& frame, int axis, FlexGrid::IFlexGrid& grid, HWND pane,
                                       boost::shared_ptr<IZNQControlPlanesHost> host,
                                       std::weak_ptr<IManipulatorView> view)
    : frame_(frame),
      axis_(axis),
      grid_(grid),
      pane_(pane),
      table_(std::move(host), axis,
             TableServices{[this](int id, const std::vector<std::wstring>& arguments, unsigned flags) {
                             return frame_.Message(pane_, id, arguments, flags);
                           },
                           [](int id) { return PlanesText(id); }, {}, {}, [this](double x) { return frame_.Round(x); }}) {
  // The manipulators reach the grid through these callbacks. They hold a bare this, so they are
  // valid only while the grid lives, and they read modes and records at the time of the call, not
  // as they were here.
  ManipulatorOwner owner;
  owner.addPlaneAt = [this](double x) { AddPlaneAt(x); };
  owner.movePlane = [this](const std::wstring& id, double x) { MovePlane(id, x); };
  owner.clickToScreen = [this] { return frame_.IsClickToScreenMode(); };
  owner.domainMode = [this] { return frame_.IsDomainMode(); };
  owner.allPlanesShown = [this] { return frame_.IsAllPlanesShown(); };
  owner.planes = [this] {
    std::vector<std::pair<std::wstring, double>> planes;
    for (const auto& r : table_.Records()) planes.emplace_back(platform::GuidToString(r.id), r.position);
    return planes;
  };
  manipulators_ = PlaneManipulators::Make(axis, std::move(view), std::move(owner));
}

void CControlPlanesGrid::Create() {
  // Held until the end of Create, so that selection changes raised while the grid is filled
  // neither switch the current axis nor show manipulators.
  busy_ = true;
  table_.SetIntervalLayout(frame_.IsIntervalLayout());
  grid_.SetBeforeEditHandler([this](int row, int col, bool& cancel) { OnBeforeEdit(row, col, cancel); });
  grid_.SetAfterEditHandler([this](int row, int col) { OnAfterEdit(row, col); });
  grid_.SetComboCloseUpHandler([](int, int, bool& finish) { finish = true; });
  grid_.SetContextMenuHandler([this](POINT screen) { OnContextMenu(screen); });
  grid_.SetSelChangeHandler([this] {
    if (busy_) return;
    // Switching the axis first makes the other grids inactive, which clears their manipulators,
    // before this grid shows the planes of its own selection.
    if (frame_.GetCurrentAxis() != axis_) frame_.SetCurrentAxis(axis_);
    OnSelectionChanged();
  });
  Refill();
  manipulators_->Clear(false, true);  // the axis manipulator, waiting before the domain
  busy_ = false;
}

// Translates the selected cells into plane records and shows those planes in the view, as one
// manipulator or as a set. When no record matches, the view is left as it was.
void CControlPlanesGrid::OnSelectionChanged() {
  if (busy_) return;
  refreshOnActivation_ = false;
  const Selection s = CurrentSelection();
  if (s.row1 < 1) return;
  const auto& records = table_.Records();
  const bool intervals = table_.IntervalLayout();
  std::map<std::wstring, PlaneManipulators::Entry> set;
  // The planes a selected position cell shows: in the interval layout column 1 is the start
  // plane and column 2 the end plane of the row's interval; in the plane layout the row's plane.
  const int lastCol = intervals ? 2 : 1;
  // A selection lying in the name column, or starting right of the position columns, stands for
  // the whole row; otherwise it is cut to the position columns. In the interval layout column 4
  // alone gives 1 to 2, and columns 2 to 5 give 2 to 2.
  const int c1 = (s.col1 == 0 && s.col2 == 0) || s.col1 > lastCol ? 1 : std::max(1, s.col1);
  const int c2 = (s.col1 == 0 && s.col2 == 0) || s.col1 > lastCol ? lastCol : std::min(lastCol, s.col2);
  for (int row = std::min(s.row1, s.row2); row <= std::max(s.row1, s.row2); ++row)
    for (int col = c1; col <= c2; ++col) {
      // Row 1 is record 0, and an interval's end plane is the next record. Rows 1 and 2 over both
      // columns give records 0, 1, 1 and 2; the map is keyed by identifier, so the shared plane
      // appears once.
      const std::size_t record = static_cast<std::size_t>(intervals && col == 2 ? row : row - 1);
      if (record >= records.size()) continue;
      // The first and last records are the domain's bounds, which cannot be dragged here. Another
      // plane can be dragged only when exactly one position cell is selected.
      const bool bound = record == 0 || record + 1 == records.size();
      const bool single = s.row1 == s.row2 && s.col1 == s.col2 && s.col1 >= 1 && s.col1 <= lastCol;
      set[platform::GuidToString(records[record].id)] = {records[record].position, single && !bound, true};
    }
  if (set.size() == 1) {
    const auto& [key, e] = *set.begin();
    manipulators_->ShowOne(key, e.position, e.movable);
  } else if (!set.empty()) {
    manipulators_->ShowSet(set);
  }
}

// Stores a new position for a dragged plane and shows it again after the refill. busy_ keeps a
// planes-changed notification raised by the store from refilling the grid halfway; the one Refill
// afterwards does that work.
void CControlPlanesGrid::MovePlane(const std::wstring& id, double x) {
  busy_ = true;
  table_.MovePlane(id, x);
  busy_ = false;
  Refill();
  // The loop leaves out the last record, and i + 1 keeps the test valid for an empty list. The
  // first record would be shown as fixed, because i > 0 is false for it.
  for (std::size_t i = 0; i + 1 < table_.Records().size(); ++i)
    if (platform::GuidToString(table_.Records()[i].id) == id) return manipulators_->ShowOne(id, x, i > 0);
}

// Takes the frame's layout and mode, rebuilds the table and writes it to the grid. The selection
// is read beforehand, because showing the table sets the grid up anew.
void CControlPlanesGrid::Refill() {
  const bool was = busy_;
  busy_ = true;
  int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  grid_.GetSelection(row1, col1, row2, col2);
  table_.SetIntervalLayout(frame_.IsIntervalLayout());
  table_.SetDomainMode(frame_.IsDomainMode());
  table_.Refill();
  Show();
  // Of an old range only its first cell comes back, and only if the new table still has it. busy_
  // is still set, so this selection does not show manipulators.
  if (row1 >= 1 && row1 < table_.Rows() && col1 > 0 && col1 < table_.Cols()) SelectCell(grid_, row1, col1);
  // The earlier value is restored rather than false, because Create calls this while it holds
  // busy_ itself.
  busy_ = was;
}

void ShowTableInGrid(FlexGrid::IFlexGrid& grid, const PlanesTable& table) {
  const int rows = table.Rows(), cols = table.Cols();
  grid.Setup(rows, cols, 0, 1, true, false);
  grid.SetFixedRows(1);
  grid.SetFixedCols(1);
  grid.SetEditable(2);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      grid.SetTextMatrix(r, c, table.Text(r, c).c_str());
      // The heading row and the name column keep their normal colour; greying concerns value cells
      // alone.
      if (r > 0 && c > 0 && table.Greyed(r, c)) grid.SetCellProperty(kCellForeColor, r, c, r, c, kGrey);
    }
  grid.SetColComboList(table.KindColumn(), table.KindList().c_str());
  grid.SetColHidden(table.IdColumn(), true);
}

void CControlPlanesGrid::Show() {
  ShowTableInGrid(grid_, table_);
  ResizeColumns();
  // Passing the state the grid already has just paints the background again: neither the branch
  // for gaining the axis nor the one for losing it runs.
  SetActive(active_);
}

void CControlPlanesGrid::ResizeColumns() {
  // Columns fit their texts (a narrow task pane scrolls rather than cutting names and values);
  // the identifier column stays out of sight.
  grid_.AutoSize(true, false);
  grid_.SetColWidth(table_.IdColumn(), 0);
  // A third of a narrow pane is less than the names and the first values: the names give up
  // what the values need, and no value column shows as a sliver at the edge.
  gridkit::FitLeadingColumns(grid_.GetHwnd());
}

void CControlPlanesGrid::OnPlanesChanged() {
  // Changes this grid makes itself are followed by its own Refill, so a notification arriving
  // meanwhile can be dropped.
  if (!busy_) Refill();
}

void CControlPlanesGrid::SetActive(bool active) {
  // Worked out before active_ is overwritten, since afterwards a grid that just became active
  // could not be told from one that already was.
  const bool gained = active && !active_;
  if (active_ && !active && !busy_) {
    manipulators_->Clear(frame_.IsClickToScreenMode());
    // Remembers that the planes were taken out of the view. OnSelectionChanged resets it, so
    // planes already shown again by a selection are not shown twice.
    refreshOnActivation_ = true;
  }
  active_ = active;
  grid_.SetBackColors(active ? kActiveBackground : kInactiveBackground, active ? kActiveBackground : kInactiveBackground);
  // Leaving the axis took its planes out of the view: with all planes shown they come back.
  if (gained && refreshOnActivation_ && frame_.IsAllPlanesShown() && !busy_) OnSelectionChanged();
}

Selection CControlPlanesGrid::CurrentSelection() {
  Selection s;
  grid_.GetSelection(s.row1, s.col1, s.row2, s.col2);
  return s;
}

void CControlPlanesGrid::AddPlane(double centre) {
  busy_ = true;
  // The identifier is kept across Refill because row numbers may shift when a plane is inserted;
  // ShowNewPlane finds the record by it. An empty one means there is nothing to show.
  const std::wstring id = table_.AddPlane(centre, CurrentSelection());
  busy_ = false;
  Refill();
  ShowNewPlane(id);
}

void CControlPlanesGrid::AddPlaneAt(double x) {
  busy_ = true;
  const std::wstring id = table_.AddPlaneAt(x);
  busy_ = false;
  Refill();
  ShowNewPlane(id);
}

void CControlPlanesGrid::ShowNewPlane(const std::wstring& id) {
  // The new plane stands in the view at once, draggable, until a selection says otherwise.
  if (id.empty()) return;
  // The position comes from the table's record, not from the caller, so the manipulator stands
  // where the plane was really put. It is converted to an offset on the axis first.
  for (const auto& r : table_.Records())
    if (platform::GuidToString(r.id) == id)
      return manipulators_->Create(id, manipulators_->ToAxisOffset(r.position), false, true, false);
}

void CControlPlanesGrid::RemoveSelectedPlanes() {
  // Read before the removal, since Refill sets the grid up anew and the old rows are needed again
  // at the end.
  const Selection s = CurrentSelection();
  busy_ = true;
  // A removed plane's manipulator leaves the view with it.
  for (const auto& id : table_.RemoveSelected(s)) manipulators_->Drop(id);
  busy_ = false;
  Refill();
  // Refill does not restore a selection in the name column, so column 0 becomes 1 here. busy_ is
  // already off, so a selection change the grid reports now shows the plane that moved into this
  // row.
  if (s.row1 >= 1 && s.row1 < table_.Rows()) SelectCell(grid_, s.row1, std::max(1, s.col1));
}

void CControlPlanesGrid::OnBeforeEdit(int row, int col, bool& cancel) {
  cancel = !table_.CanEdit(row, col);
  // Editing makes this axis the current one even when the selection did not change, so later
  // toolbar commands act on the grid being edited.
  if (!cancel) frame_.SetCurrentAxis(axis_);
}

void CControlPlanesGrid::OnAfterEdit(int row, int col) {
  if (busy_) return;
  busy_ = true;
  // Read before anything else, because Refill overwrites the cell with the table's own text.
  const std::wstring text = grid_.GetText(row, col).str();
  if (col == table_.KindColumn()) {
    // The drop-down leaves the chosen kind's text in the cell.
    int kind = -1;
    // The index k is the interval kind: 0 a number of cells, 1 automatic, 2 a cell size. A text
    // matching none leaves kind at -1 and the table untouched.
    for (int k = 0; k < 3; ++k)
      if (text == PlanesText(k == 0 ? 45143 : k == 1 ? 41976 : 45144)) kind = k;
    if (kind >= 0) table_.ChooseKind(row, kind);
  } else {
    table_.Edit(row, col, text);
  }
  busy_ = false;
  // Runs whether or not the table took the value, so a refused entry gives way to what the table
  // holds.
  Refill();
  if (row < table_.Rows()) SelectCell(grid_, row, col);
}

void CControlPlanesGrid::OnContextMenu(POINT screen) {
  const Selection s = CurrentSelection();
  // A single row that is a domain bound offers no removal.
  if (s.row1 == s.row2 && table_.SelectionHasBound(s)) return;
  auto menu = znq_controls::CreateMenu();
  if (!menu) return;
  menu->AddItem(PlanesText(289).c_str(), L"IDB_DB_REMOVE", command::kRemove, false, true, false);
  // Track answers with the chosen command, so closing the menu without a choice removes nothing.
  if (menu->Track(grid_.GetHwnd(), true, screen.x, screen.y) == command::kRemove) RemoveSelectedPlanes();
}

// ---- The frame ----

CControlPlanesFrame::CControlPlanesFrame(boost::shared_ptr<IZNQControlPlanesHost> host, int columns,
                                         std::shared_ptr<IManipulatorView> view)
    : CMV_N_GridFrame(columns), host_(std::move(host)), view_(std::move(view)) {}

CControlPlanesFrame::~CControlPlanesFrame() {
  // The order matters. Letting go of alive_ first makes the point callback's weak handle fail to
  // lock; then the callback and the host connections go, and only then the grids that those
  // callbacks would walk through.
  alive_.reset();
  if (point_) point_->SetPointMoved({});
  point_.reset();
  selectionChanged_.disconnect();
  planesChanged_.disconnect();
  grids_.clear();
}

bool CControlPlanesFrame::IsAxisAvailable(int axis) const { return control_planes::IsAxisAvailable(planarKind_, axis); }

BOOL CControlPlanesFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  if (!host_) return FALSE;
  planarKind_ = host_->GetPlanarKind();
  if (!CMV_N_GridFrame::OnCreateClient(cs, context)) return FALSE;
  // Must be known before the grids are created, because Create asks the frame for the layout.
  intervalLayout_ = ReadTableType() == kIntervalLayout;
  int column = 0;
  // Columns are filled without gaps by the axes the project has: with planar kind 2, which lacks
  // y, x goes to column 0 and z to column 1. That is why column and axis are counted separately.
  for (int axis = 0; axis < 3 && column < count; ++axis) {
    if (!IsAxisAvailable(axis)) continue;
    auto& holder = grids[static_cast<std::size_t>(column)];
    if (!holder.grid) return FALSE;
    auto grid = std::make_unique<CControlPlanesGrid>(*this, axis, *holder.grid,
                                                     panes[static_cast<std::size_t>(column)]->m_hWnd, host_, view_);
    grid->Create();
    grids_[axis] = std::move(grid);
    ++column;
  }
  // Connected once the grids exist, as the callback refills each of them.
  planesChanged_ = host_->ConnectPlanesChanged([this] {
    for (auto& [axis, grid] : grids_) grid->OnPlanesChanged();
  });
  selectionChanged_ = host_->ConnectSelectionHandler([this] { return OnHostSelectionChanged(); });
  SetCurrentAxis(0);
  if (toolbar_) toolbar_->UpdateButtonVisibility();
  return TRUE;
}

void CControlPlanesFrame::SetClickToScreenMode(bool on) {
  // Set before the manipulators are cleared, since their owner callback reads this flag.
  clickToScreen_ = on;
  for (auto& [axis, grid] : grids_) grid->Manipulators().Clear(true);
  if (!on) {
    if (point_) point_->Deactivate();
    for (auto& [axis, grid] : grids_) grid->Manipulators().Clear(false);
    return;
  }
  // The point manipulator is made on first use and kept when the mode goes off; SetDomainMode
  // drops it, and the next use makes a new one.
  if (!point_ && view_ && host_) {
    point_ = view_->CreatePointManipulator();
    if (point_) {
      const Box b = host_->GetBoundingBox();
      // The six values go in as minimum and maximum per axis, unlike Box, which holds the whole
      // minimum corner first.
      point_->SetBox({b.min[0], b.max[0], b.min[1], b.max[1], b.min[2], b.max[2]});
      point_->SetColor(0xF2FF);
      point_->SetEnabled(true);
      point_->SetOrigin(0, 0, 0);
      // The view may report a move after the frame has gone. The callback therefore holds a weak
      // handle to the frame's address, not the frame, and does nothing once the destructor has
      // reset it.
      std::weak_ptr<CControlPlanesFrame*> alive = alive_;
      point_->SetPointMoved([alive](double x, double y, double z) {
        if (auto frame = alive.lock()) (*frame)->OnPointMoved(x, y, z);
      });
    }
  }
  if (point_) {
    // Passed on at each activation, because SetCurrentAxis tells the point about a new axis only
    // while the mode is on.
    point_->SetAxis(currentAxis_);
    point_->Activate();
    // This cannot loop: SetSelectFaceMode calls back here only when it is being switched on.
    if (selectFace_) SetSelectFaceMode(false);
  }
}

void CControlPlanesFrame::OnPointMoved(double x, double y, double z) {
  if (!clickToScreen_) return;
  // Only the coordinate on the current axis counts: a point (1, 2, 3) with y current adds a plane
  // at 2, rounded to suit the scene.
  const double c = currentAxis_ == 0 ? x : currentAxis_ == 1 ? y : z;
  if (CControlPlanesGrid* grid = GridOf(currentAxis_)) grid->AddPlaneAt(Round(c));
}

long CControlPlanesFrame::OnHostSelectionChanged() {
  // The host reports its selection changes in other modes too; answering 0 leaves them alone.
  if (!selectFace_ || clickToScreen_ || !host_) return 0;
  const auto selected = host_->GetLastSelected();
  if (!selected) return 0;
  // A refusal carries a message and no position, so at most one of the next two steps acts. The
  // result code goes back to the host either way.
  const Placement placement = PlaneFromSelection(*selected, currentAxis_);
  if (placement.message) Message(m_hWnd, placement.message, std::wstring(), MB_OK);
  if (placement.position)
    if (CControlPlanesGrid* grid = GridOf(currentAxis_)) grid->AddPlaneAt(*placement.position);
  return placement.result;
}

CControlPlanesGrid* CControlPlanesFrame::GridOf(int axis) {
  const auto it = grids_.find(axis);
  return it == grids_.end() ? nullptr : it->second.get();
}

void CControlPlanesFrame::SetCurrentAxis(int axis) {
  if (axis < 0 || axis > 2) return;
  // Changed before the grids are told, so that a selection handler comparing its axis with this
  // one sees the new value and does not switch again.
  currentAxis_ = axis;
  for (auto& [a, grid] : grids_) grid->SetActive(a == axis);
  if (clickToScreen_ && point_) point_->SetAxis(axis);
}

int CControlPlanesFrame::Message(HWND over, int id, const std::wstring& argument, unsigned flags) {
  // A text without %s ignores the argument, so callers with nothing to insert can pass an empty
  // one.
  return Message(over, id, std::vector<std::wstring>{argument}, flags);
}

int CControlPlanesFrame::Message(HWND over, int id, const std::vector<std::wstring>& arguments, unsigned flags) {
  std::wstring text = PlanesText(id);
  // A missing text still gives a readable box: an unknown id 5 shows as (5).
  if (text.empty()) text = L"(" + std::to_wstring(id) + L")";
  // Each argument fills the next %s as data: a "%s" inside an argument stays as it is.
  std::size_t from = 0;
  // Arguments left over when the text has no more %s are dropped, and a %s without an argument
  // stays. With X, 5 and Y, text 41957 reads "along X from 5: add planes along Y".
  for (const auto& argument : arguments) {
    const auto at = text.find(L"%s", from);
    if (at == std::wstring::npos) break;
    text.replace(at, 2, argument);
    from = at + argument.size();
  }
  return ::MessageBoxW(over ? over : m_hWnd, text.c_str(), services::ProductNameWithYear().c_str(),
                       flags | kTaskModal);
}

double CControlPlanesFrame::Round(double x) const {
  // The view's scene decides the decimals, in the project's display units of length.
  CTabrixFrame* owner = Owner();
  const auto view = owner ? owner->GetViewService() : boost::shared_ptr<IZNQViewService>();
  const auto project = owner ? owner->GetGUIProject() : boost::shared_ptr<IZNQGUIProject>();
  const auto units = project ? project->GetUnitsConverter() : boost::shared_ptr<IZNQUIUnitsConverter>();
  double scene[6] = {};
  // Without a view, a unit converter or a scene box there is nothing to choose the decimals by, so
  // the position stays unrounded.
  if (!view || !units || !view->GetSceneBox(scene)) return x;
  constexpr QJUnitsEnum kLength = 10;
  // The converter changes its argument in place and answers whether it could. Each lambda takes v
  // by value, so the caller's number stays as it was and the converted copy is returned.
  const LengthUnits length{[units](double v) { return units->ToDisplay(kLength, v) ? std::optional<double>(v) : std::nullopt; },
                           [units](double v) { return units->FromDisplay(kLength, v) ? std::optional<double>(v) : std::nullopt; }};
  Box box;
  for (std::size_t i = 0; i < 3; ++i) {
    // The view gives the scene as x min, x max, y min, y max, z min, z max; the loop sorts that
    // into the two corners.
    box.min[i] = scene[2 * i];
    box.max[i] = scene[2 * i + 1];
  }
  return RoundCoordinate(x, box, length);
}

void CControlPlanesFrame::SetTableType(int command) {
  // Changes the frame's layout and the toolbar only. The grids take it up at their next Refill, so
  // the caller has to refresh them.
  intervalLayout_ = command == kIntervalLayout;
  if (toolbar_) toolbar_->UpdateButtonVisibility();
}

void CControlPlanesFrame::RefreshGrids() {
  const int axis = currentAxis_;
  for (auto& [a, grid] : grids_) {
    grid->Refill();
    grid->ResizeColumns();
  }
  // Set again from the copy taken at the start, so the same axis ends up active whatever happened
  // during the refills.
  SetCurrentAxis(axis);
}

void CControlPlanesFrame::SetDomainMode(bool on) {
  // The question comes only when the mode is about to go on; any answer but Yes returns before
  // anything has changed.
  if (on && !domainMode_ && Message(m_hWnd, 42037, std::wstring(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  if (on) {
    // Both ways of placing a plane end before the mode begins, so neither a moved point nor a
    // selected face adds planes while the domain is edited.
    SetClickToScreenMode(false);
    SetSelectFaceMode(false);
    if (point_) point_->SetPointMoved({});
    point_.reset();  // made again when the mode is next switched on
  }
  // Close and OK switch the mode off even when it is not on. The host is still told and the
  // manipulators cleared, but the grids are refilled only on a real change.
  const bool changed = domainMode_ != on;
  // Has to precede RefreshGrids, since Refill hands this flag to the table.
  domainMode_ = on;
  // The view shows the domain's bounds in the mode and the planes again after it.
  if (host_) host_->SetComputationalDomainMode(on);
  for (auto& [axis, grid] : grids_) grid->Manipulators().Clear(on);
  if (changed) RefreshGrids();
}

void CControlPlanesFrame::SetSelectFaceMode(bool on) {
  // Cleared while selectFace_ still has its old value: when switching on, a change reported for
  // this clearing is ignored, and one picked earlier does not place a plane.
  if (host_) host_->ClearSelection();
  selectFace_ = on;
  // The two ways of placing a plane exclude each other: the point leaves the view.
  if (on && clickToScreen_) SetClickToScreenMode(false);
  if (toolbar_) toolbar_->UpdateButtonVisibility();
}

// Carries out a toolbar or menu command on the current axis's grid, then lets the base class
// handle it as well. The commands that add, remove or pick planes do nothing in domain mode.
void CControlPlanesFrame::OnCommand(int id) {
  CControlPlanesGrid* current = GridOf(currentAxis_);
  switch (id) {
    case command::kRemove:
      if (current && !domainMode_) current->RemoveSelectedPlanes();
      break;
    case command::kClose:
      SetDomainMode(false);
      if (host_) host_->Cancel();
      break;
    case command::kOk:
      SetDomainMode(false);
      // OK hands the base class the close command instead of its own and returns, so the panel
      // closes without the host's Cancel being called.
      CMV_N_GridFrame::OnCommand(command::kClose);
      return;
    case command::kAddPlane:
      if (current && !domainMode_ && host_) {
        const Box box = host_->GetBoundingBox();
        // The optional can be read directly because SetCurrentAxis lets only 0 to 2 through. A box
        // from 0 to 10 on the axis proposes 5.
        current->AddPlane(*CentreOnAxis(box, currentAxis_));
      }
      break;
    case kIntervalLayout:
    case kPlaneLayout:
      // The layout has to change before the grids are refilled, as Refill reads it from the frame.
      // Storing it comes last, and a failed store does not undo the new layout.
      SetTableType(id);
      RefreshGrids();
      WriteTableType(id);
      break;
    case command::kSelectFace:
      if (!domainMode_) SetSelectFaceMode(!selectFace_);
      break;
    case command::kClickToScreen:
      if (!domainMode_) SetClickToScreenMode(!clickToScreen_);
      break;
    case command::kAxisX:
    case command::kAxisX + 1:
    case command::kAxisX + 2:
      SetCurrentAxis(id - command::kAxisX);
      break;
    case command::kDomain: SetDomainMode(!domainMode_); break;
    case command::kAllPlanes:
      if (!domainMode_) {
        allPlanes_ = !allPlanes_;
        // Replays the selection so that the manipulators are shown again under the new setting.
        if (current) current->OnSelectionChanged();
      }
      break;
    default: break;
  }
  CMV_N_GridFrame::OnCommand(id);
}

bool CControlPlanesFrame::ShowHelp() {
  services::HelpTopic{8013, "hlp_control_planes"}.Show();
  return true;
}

void CControlPlanesFrame::OnLayout(bool) {
  // A new width shares the grids out evenly again, as at creation: a panel made in a narrow
  // task pane would otherwise keep its first grids as slivers and give the last all the room.
  RECT r{};
  if (m_hWnd) GetClientRect(&r);
  // Comparing with the last shared width keeps columns the user has dragged: a layout pass at the
  // same width leaves them alone.
  if (splitter.m_hWnd && count > 0 && r.right > 0 && r.right != laidOutWidth_) {
    laidOutWidth_ = r.right;
    // The last column gets no width of its own and takes what remains: at 900 wide with three
    // grids, the first two are set to 300.
    for (int column = 0; column + 1 < count; ++column) splitter.SetColumnInfo(column, r.right / count, 0);
    splitter.RecalcLayout();
  }
  for (auto& [axis, grid] : grids_) grid->ResizeColumns();
}

void CControlPlanesFrame::OnGridPaneResized(int column) {
  CMV_N_GridFrame::OnGridPaneResized(column);
  for (auto& [axis, grid] : grids_) grid->ResizeColumns();
}

// ---- The toolbar ----

CControlPlanesToolBar::CControlPlanesToolBar(CControlPlanesFrame* frame) : CMVToolBarEx(15), frame_(frame) {
  if (frame_) frame_->SetToolbar(this);
}

BOOL CControlPlanesToolBar::GetButtonText(UINT id, mfc::CString& text) {
  // The close text is stored under a number other than the command's, so it needs its own case;
  // other buttons look up their text by their own id.
  if (id == static_cast<UINT>(command::kClose)) {
    text = PlanesText(31200).c_str();
    return TRUE;
  }
  if (const std::wstring own = PlanesText(static_cast<int>(id)); !own.empty()) {
    text = own.c_str();
    return TRUE;
  }
  return CMVToolBarEx::GetButtonText(id, text);
}

void CControlPlanesToolBar::AddSystemButtons() {
  CMVToolBarEx::AddSystemButtons();
  // The new flags are joined to the styles already set, since the message replaces the whole set.
  // Without the mixed style BTNS_SHOWTEXT has no effect; without the arrow style the layout
  // buttons show no drop-down arrow.
  SendMessage(TB_SETEXTENDEDSTYLE, 0, SendMessage(TB_GETEXTENDEDSTYLE) | TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS);
  struct Button {
    int id;
    const wchar_t* bitmap;
    int style;
    int text;
  } const buttons[] = {
      {kIntervalLayout, L"IDB_A_SUMMARY_TABLE", BTNS_WHOLEDROPDOWN | BTNS_SHOWTEXT, 41960},
      {kPlaneLayout, L"IDB_A_SUMMARY_TABLE", BTNS_WHOLEDROPDOWN | BTNS_SHOWTEXT, 41961},
      {-1, nullptr, 1, 0},
      // Pictures only (their texts are the tooltips): the row fits a task pane.
      {41967, L"IDB_A_PLANE_X", 0, 0},
      {41968, L"IDB_A_PLANE_Y", 0, 0},
      {41969, L"IDB_A_PLANE_Z", 0, 0},
      {-1, nullptr, 1, 0},
      {command::kClickToScreen, L"IDB_A_CLICK_TO_SCREEN", 0, 0},
      {command::kSelectFace, L"IDB_PM_STD_LABEL_SELECTFACE", 0, 0},
      {command::kAddPlane, L"IDB_A_ADD_PLANE", 0, 0},
      {command::kRemove, L"IDB_DB_REMOVE", 0, 0},
      {-1, nullptr, 1, 0},
      {command::kAllPlanes, L"IDB_A_PLANES", 0, 0},
      {-1, nullptr, 1, 0},
      {command::kDomain, L"IDB_DB_COMP_DOM", 0, 0},
  };
  for (const auto& b : buttons) {
    AddButton(b.id, b.style, b.bitmap, nullptr);
    // The separators, with id -1, and the picture buttons have text 0 and are skipped here.
    if (b.text) SetButtonText(b.id, PlanesText(b.text).c_str());
  }
  UpdateButtonVisibility();
}

void CControlPlanesToolBar::UpdateButtonVisibility() {
  // The frame may call this before the toolbar window exists; AddSystemButtons calls it again once
  // the buttons are in.
  if (!m_hWnd || !frame_) return;
  const bool intervals = frame_->IsIntervalLayout();
  // Both layout buttons exist, but just the one for the current layout shows, so together they act
  // as a single button whose caption tells the layout. TRUE hides a button.
  SendMessage(TB_HIDEBUTTON, kIntervalLayout, intervals ? FALSE : TRUE);
  SendMessage(TB_HIDEBUTTON, kPlaneLayout, intervals ? TRUE : FALSE);
  for (int axis = 0; axis < 3; ++axis)
    SendMessage(TB_HIDEBUTTON, static_cast<WPARAM>(command::kAxisX + axis), frame_->IsAxisAvailable(axis) ? FALSE : TRUE);
  UpdateSeparators();
}

void CControlPlanesToolBar::OnDropDown(NMTOOLBARW& notify) {
  if (!frame_ || (notify.iItem != kIntervalLayout && notify.iItem != kPlaneLayout)) return;
  auto menu = znq_controls::CreateMenu();
  if (!menu) return;
  const bool intervals = frame_->IsIntervalLayout();
  menu->AddItem(PlanesText(41960).c_str(), L"IDB_A_SUMMARY_TABLE", kIntervalLayout, intervals, true, false);
  menu->AddItem(PlanesText(41961).c_str(), L"IDB_A_SUMMARY_TABLE", kPlaneLayout, !intervals, true, false);
  RECT r{};
  // The rectangle is in the toolbar's client coordinates, while the menu needs screen ones. Its
  // lower left corner places the menu just under the button.
  SendMessage(TB_GETRECT, static_cast<WPARAM>(notify.iItem), reinterpret_cast<LPARAM>(&r));
  POINT corner{r.left, r.bottom};
  ::ClientToScreen(m_hWnd, &corner);
  // Track gives 0 when the menu is dismissed. A choice goes through the frame's OnCommand, the
  // same path as a toolbar command.
  if (const UINT chosen = menu->Track(::GetParent(m_hWnd), true, corner.x, corner.y))
    frame_->OnCommand(static_cast<int>(chosen));
}

void CControlPlanesToolBar::UpdateCommandUI(mfc::CCmdUI* ui) {
  if (!ui || !frame_) return;
  const int id = static_cast<int>(ui->m_nID);
  // The general state comes first; for the commands below that depend on domain mode, the later
  // Enable replaces it.
  ui->Enable(commands_.IsCommandEnabled(id) ? TRUE : FALSE);
  const bool domain = frame_->IsDomainMode();
  switch (id) {
    case command::kRemove:
    case command::kAddPlane: ui->Enable(!domain); break;
    case command::kSelectFace:
      ui->Enable(!domain);
      ui->SetCheck(frame_->IsSelectFaceMode() ? 1 : 0);
      break;
    case 41967:
    case 41968:
    // The three ids are consecutive, so the difference is the axis: 41968 checks its button when
    // axis 1 is current.
    case 41969: ui->SetCheck(frame_->GetCurrentAxis() == id - 41967 ? 1 : 0); break;
    case command::kClickToScreen:
      ui->Enable(!domain);
      ui->SetCheck(frame_->IsClickToScreenMode() ? 1 : 0);
      break;
    case command::kDomain: ui->SetCheck(domain ? 1 : 0); break;
    case command::kAllPlanes:
      ui->Enable(!domain);
      ui->SetCheck(frame_->IsAllPlanesShown() ? 1 : 0);
      break;
    default: break;
  }
}

// ---- The factory entry ----

void RegisterControlPlanesTabrixEntry() {
  tabrix::RegisterPanelEntry(kControlPlanesEntry, [](tabrix::PanelBuild& b) {
    auto host = QueryZNQInterface<IZNQControlPlanesHost>(b.data.hostObject);
    // A host object without this interface leaves the build record untouched, so no panel is made.
    if (!host) return;
    const int kind = host->GetPlanarKind();
    std::shared_ptr<IManipulatorView> view;
    // The view is optional: without one the frame and its tables still work, and click on screen
    // makes no point manipulator.
    if (auto source = QueryZNQInterface<IZNQControlPlanesView>(b.data.hostObject)) view = source->GetManipulatorView();
    // Three columns for a three-dimensional project, two otherwise. The frame reads the planar
    // kind again when it creates its grids, and the axes it finds must fit this number of columns.
    auto* frame = new CControlPlanesFrame(host, kind == 0 ? 3 : 2, view);
    b.record.toolbar = boost::make_shared<CControlPlanesToolBar>(frame);
    b.record.frames.push_back(frame);
    b.fraction = 0.25;
  });
}

// Registers an empty builder under the same entry number, which takes the place of the one above.
void UnregisterControlPlanesTabrixEntry() { tabrix::RegisterPanelEntry(kControlPlanesEntry, {}); }

}  // namespace engineering::control_planes
