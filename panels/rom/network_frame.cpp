// The network assembly frame: layout, life cycle, commands, checks and the factory entry.
#include "panels/rom/network_frame.h"

#include <algorithm>

#include <boost/algorithm/string/trim.hpp>
#include <boost/make_shared.hpp>

#include "common/services/help_strings.h"
#include "common/services/product_settings.h"
#include "common/services/product_identity.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/rom/grid_access.h"
#include "panels/rom/panel_helpers.h"
#include "panels/rom/rom_strings.h"

namespace rom_panels {

// The filter is given the address of m_viewSelection, not its value, because the view selection is
// obtained much later, in OnCreateClient.
CNetworkAssemblyFrame::CNetworkAssemblyFrame()
    : m_flyout(this, this), m_selectionFilter(&m_viewSelection, L"CNetworkAssemblyFrame") {
  // EndFeatureEdit, OnPanelOk and OnCreateClient dereference m_root.featData without a test, so it
  // is attached here, before any of them can run.
  m_root.AttachFeatData();
  m_flyout.SetHeaderColor(1);
  m_bitmaps.SetLoader(znq_res::PanelPicturesLoader());
}

// Undoes OnCreateClient: ends the view operation, drops the callbacks, closes the view selection
// and gives back the grid reference. Each part is tested first, since creation may have stopped
// early.
CNetworkAssemblyFrame::~CNetworkAssemblyFrame() {
  if (m_viewOperation) m_viewOperation->EndPanelOperation(112);
  ClearFaceHighlights();
  // The handlers capture this, so the connections go before ClearSelection; otherwise clearing
  // could call OnViewSelectionChanged on a frame that is being destroyed.
  m_flyoutConnections.clear();
  m_connections.clear();
  if (m_viewSelection) {
    m_viewSelection->ClearSelection();
    m_viewSelection->Close();
  }
  // Balances the AddRef made in OnCreateClient.
  if (m_vsGrid) m_vsGrid->Release();
}

// Gives an empty pointer while the frame has no owner, so callers have to test the result.
boost::shared_ptr<IZNQGUIProject> CNetworkAssemblyFrame::Project() const {
  return Owner() ? Owner()->GetGUIProject() : boost::shared_ptr<IZNQGUIProject>();
}

boost::shared_ptr<IZNQRomProjectServices> CNetworkAssemblyFrame::Services() const {
  return QueryZNQInterface<IZNQRomProjectServices>(Project());
}

// Builds the panel in dependency order: network object, toolbar model, splitter, grid, flyout with
// its two boxes, view selection, then layout. A step that fails returns the base class result and
// leaves the later members null, which is why the other methods test them before use.
BOOL CNetworkAssemblyFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL result = CMVFrame::OnCreateClient(cs, context);
  CTabrixFrame* owner = Owner();
  if (!owner) return result;
  m_root.object = QueryZNQInterface<IZNQNetworkAssembly>(owner->GetInitializeData().hostObject);
  if (!m_root.object) return result;
  // A toolbar of another type leaves m_toolbar null, and the panel then runs without one.
  m_toolbar = dynamic_cast<CNodeModelToolbar*>(owner->GetPanels().toolbar.get());
  if (m_toolbar) {
    // The callbacks capture a copy of m_root instead of this, so the toolbar can call them without
    // touching the frame. Reads go straight to the object; the change of result node goes through
    // root.Set.
    auto root = m_root;
    m_toolbar->SetModel(NodeModelAccess{
        [root] {
          std::vector<std::wstring> names;
          for (const auto& node : root.object->GetNodes()) names.push_back(node->GetName().str());
          return names;
        },
        [root] { return root.object->GetResultNodeIndex(); },
        [root](int index) { root.Set(&IZNQNetworkAssembly::SetResultNodeIndex)(index); }});
  }
  if (!m_splitter.CreatePanes(this, false, false) || !m_splitter.GetRightPane()) return result;
  RECT client{};
  GetClientRect(&client);
  CMVFrameEx* right = m_splitter.GetRightPane();
  if (!m_grid.Create(right)) return result;
  m_vsGrid = m_grid.grid->GetGrid();
  // The frame keeps its own reference to the grid control, apart from the one m_grid has.
  if (m_vsGrid) m_vsGrid->AddRef();
  m_grid.grid->Show(SW_SHOW);
  m_grid.grid->Move(0, 0, client.right, client.bottom);
  CMVFrameEx* left = m_splitter.GetLeftPane();
  if (!left || !m_flyout.Create(left)) return result;
  m_flyout.SetBackgroundColor(1);
  m_flyout.SetBorder(false);
  // The pane is fetched anew at each call. The flyout is moved to the pane's full client area
  // first, because LayoutFlyout then arranges its content in the new size.
  left->SetResizeCallback([this](bool) {
    CMVFrameEx* pane = m_splitter.GetLeftPane();
    RECT r{};
    if (pane) ::GetClientRect(pane->m_hWnd, &r);
    if (m_flyout.m_hWnd) m_flyout.MoveWindow(0, 0, r.right, r.bottom, TRUE);
    m_flyout.LayoutFlyout();
  });
  boost::shared_ptr<IZNQParametricStudyFlyoutSelectionBox> box;
  // A return of 0 means the box was added. If the add or the cast fails, m_faceBox stays null and
  // the panel goes on without that box.
  if (m_flyout.AddSelectionBox(box, 1) == 0) m_faceBox = boost::dynamic_pointer_cast<ParametricStudy::Flyout::SelectionBox>(box);
  if (m_faceBox) {
    m_faceBox->SetPicture(12);
    m_faceBox->SetCaption(RomText(5714).c_str());
    m_faceBox->Enable(false);
    m_flyoutConnections.push_back(m_faceBox->ConnectActivated([this] { OnFaceBoxActivated(); }));
    m_flyoutConnections.push_back(m_faceBox->ConnectItemsRemoved([this] { OnFaceBoxContentChanged(); }));
    m_flyoutConnections.push_back(m_faceBox->ConnectSelectionChanged([this] { OnFaceBoxSelectionChanged(); }));
  }
  // The same pointer receives the second box, so the face box is let go first.
  box.reset();
  if (m_flyout.AddSelectionBox(box, 1) == 0) m_partBox = boost::dynamic_pointer_cast<ParametricStudy::Flyout::SelectionBox>(box);
  if (m_partBox) {
    m_partBox->SetPicture(22);
    m_partBox->SetCaption(RomText(5715).c_str());
    m_flyoutConnections.push_back(m_partBox->ConnectActivated([this] { OnPartBoxActivated(); }));
    m_flyoutConnections.push_back(m_partBox->ConnectItemsRemoved([this] { OnPartBoxContentChanged(); }));
  }
  if (auto services = Services()) m_viewSelection = services->GetViewSelection();
  if (m_viewSelection) {
    // The view service is held until the operation ends, whatever happens to the owner.
    m_viewOperation = owner->GetViewService();
    // The number has to match the EndPanelOperation call in the destructor, which relies on
    // m_viewOperation being null when nothing was begun.
    if (m_viewOperation) m_viewOperation->BeginPanelOperation(112);
    m_viewSelection->SetMode(2);
    m_connections.emplace_back(m_viewSelection->ConnectSelectionChanged([this] { OnViewSelectionChanged(); }));
    UIFeatData::Attach(*m_root.featData, m_root.object);
  }
  // Comes last because the widths can only be shared out once both panes and the grid exist.
  OnLayout(false);
  return result;
}

// Shares the client width between the flyout on the left and the grid on the right. It does
// nothing until both the frame and the splitter have windows.
void CNetworkAssemblyFrame::OnLayout(bool) {
  if (!m_hWnd || !m_splitter.m_hWnd) return;
  RECT r{};
  GetClientRect(&r);
  m_splitter.MoveKeepingRightPaneWidth(0, 0, r.right, r.bottom);
  // In a narrow pane (the task pane) the flyout's usual width would leave the grid nothing: the
  // flyout takes 40 % of the width, but never less than its box labels need on one line.
  const int flyout = std::clamp(r.right * 2 / 5, services::ScaleForDpi(kFlyoutMinWidth),
                                std::max(ParametricStudy::FlyoutPaneWidth(), services::ScaleForDpi(kFlyoutMinWidth)));
  const int grid = r.right - flyout;
  // If the flyout's minimum uses up the whole width, grid is zero or negative and the pane widths
  // are left as they are.
  if (grid > 0 && grid != m_splitter.GetRightPaneWidth()) m_splitter.SetRightPaneWidth(grid);
  // A grid pane laid out at no width (the panel made in a pane that had none yet) is not
  // widened by the width it is asked for: the flyout's column is given the rest instead.
  if (grid > 0 && m_splitter.GetRightPaneWidth() < grid && m_splitter.GetColumnCount() >= 2) {
    int current = 0, least = 0;
    m_splitter.GetColumnInfo(0, current, least);
    // Column 0 gets what is left after the grid and the splitter bar, never below zero, and keeps
    // its own minimum. RecalcLayout then applies it.
    m_splitter.SetColumnInfo(0, std::max(r.right - grid - mfc::CSplitterWnd::kBarSize, 0), least);
    m_splitter.RecalcLayout();
  }
  if (m_grid.grid) {
    RECT client{};
    ::GetClientRect(m_grid.grid->GetHwnd(), &client);
    // Columns are fitted again only when the grid's client width differs from the remembered one,
    // so a layout at the same width leaves them alone.
    if (client.right != m_fittedGridWidth) FitNodeColumns();
  }
}

// True for the flyout window itself and for its descendants at any depth; the grid does not count.
bool CNetworkAssemblyFrame::OwnsWindow(const HWND& window) {
  return window && (window == m_flyout.m_hWnd || ::IsChild(m_flyout.m_hWnd, window));
}

// Rebuilds the grid from nothing: settings, handlers, fixed columns, the virtual link matrix and
// then the rows. Afterwards it chooses which selection box is active. It may throw GridComError.
void CNetworkAssemblyFrame::UpdateContent() {
  if (!m_root.object || !m_vsGrid) return;
  {
    // The lock lives in an inner block so that redrawing is released before the boxes are
    // activated and a row is selected.
    CGridRedrawLock lock(m_vsGrid);
    auto* g = m_grid.grid.get();
    g->SetMergeCells(1);
    g->SetSelectionStyle(1);
    GridPutLong(m_vsGrid, gridkit::member::kSelectionMode, gridkit::kSelectByRow);
    GridPutLong(m_vsGrid, gridkit::member::kHighLight, 1);
    GridPutLong(m_vsGrid, gridkit::member::kEditable, gridkit::kEditKeyboardMouse);
    // Cutting the grid back to one column and one row lets this method run again without appending
    // a second set of columns.
    GridPutLong(m_vsGrid, gridkit::member::kCols, 1);
    GridPutLong(m_vsGrid, gridkit::member::kFixedCols, 1);
    GridPutLong(m_vsGrid, gridkit::member::kRows, 1);
    GridPutLong(m_vsGrid, gridkit::member::kFixedRows, 1);
    GridPutBool(m_vsGrid, gridkit::member::kToolTips, true);
    GridPutBool(m_vsGrid, gridkit::member::kScrollTrack, true);
    GridPutBool(m_vsGrid, gridkit::member::kAllowSelection, false);
    g->SetSelChangeHandler([this] { OnGridSelChange(); });
    g->SetAfterEditHandler([this](int row, int col) { OnGridAfterEdit(row, col); });
    g->SetBeforeEditHandler([this](int row, int col, bool& cancel) { OnGridBeforeEdit(row, col, cancel); });
    g->SetContextMenuHandler([this](POINT p) { OnGridContextMenu(p); });
    g->SetKeyDownHandler([this](short& key, short shift, bool& handled) { OnGridKeyDown(key, shift, handled); });
    g->SetMouseMoveHandler([this](short b, short s, float x, float y) { OnGridMouseMove(b, s, x, y); });
    g->SetMouseDownHandler([this](short b, short s, float x, float y) { OnGridMouseDown(b, s, x, y); });
    m_headerRow = 0;
    m_fixedColumnCount = 0;
    m_colNumber = 0;
    // The order of this table is the order on screen. Column 0 is the number column, so m_colName
    // becomes 1 and m_colGoal 6, each written through its member pointer.
    const std::pair<int*, int> columns[] = {{&m_colName, 5705},      {&m_colCapacitance, 13154},
                                            {&m_colParam1233, 5719}, {&m_colParam504, 5706},
                                            {&m_colResult, 12063},   {&m_colGoal, 16010}};
    for (const auto& [member, header] : columns) {
      const int c = static_cast<int>(GridGetLong(m_vsGrid, gridkit::member::kCols));
      GridPutLong(m_vsGrid, gridkit::member::kCols, c + 1);
      *member = c;
      GridSetCellText(m_vsGrid, m_headerRow, c, RomText(header));
      m_vsGrid->put_ColWidth(c, 1500);
    }
    // Here this is 7: the number column plus the six above. Link columns start at this index.
    m_fixedColumnCount = static_cast<int>(GridGetLong(m_vsGrid, gridkit::member::kCols));
    // The link matrix is N x N: its cells are read from the network when they are drawn or
    // asked for, never stored in the grid.
    if (const HRESULT hr = m_vsGrid->SetVirtualCells(
            m_fixedColumnCount, [this](long r, long c, gridkit::VirtualCell& cell) { ProvideLinkCell(r, c, cell); });
        FAILED(hr))
      throw GridComError(hr);
    RefreshGrid(true);
    RefreshToolbar();
    if (m_toolbar) {
      CZNQString name;
      m_root.object->GetName(name);
      m_toolbar->SetNameText(name.c_str());
    }
  }
  // With nodes present, the part box is switched off, the face box on, and the first row below the
  // header is selected if it exists. An empty network activates the part box instead.
  if (!m_root.object->GetNodes().empty()) {
    if (m_partBox) m_partBox->Activate(false);
    ShowPartsInView();
    if (m_faceBox) m_faceBox->Activate(true);
    if (m_headerRow + 1 < GridGetLong(m_vsGrid, gridkit::member::kRows))
      GridPutLong(m_vsGrid, gridkit::member::kRow, m_headerRow + 1);
  } else if (m_partBox) {
    m_partBox->Activate(true);
  }
}

bool CNetworkAssemblyFrame::ShowHelp() {
  services::HelpTopic{16003, "hlp_network_assembly"}.Show();
  return true;
}

void CNetworkAssemblyFrame::OnCommand(int id) {
  switch (id) {
    case CNodeModelToolbar::kNumberingCommand:
      if (m_toolbar) m_toolbar->InsertNumberingToken();
      return;
    case 5091:
      // The edit state is closed before the base class handles the command.
      EndFeatureEdit();
      CMVFrame::OnCommand(5091);
      return;
    case 5502:
      OnPanelOk();
      return;
    case 5722:
      // The temporary string lives until the whole statement ends, so its pointer stays valid
      // throughout the call.
      if (m_root.object) AddNodeByName(m_root.object->GenerateNodeName().c_str());
      return;
    case 5723:
      RemoveSelectedNodes();
      return;
    case 15082:
      if (m_root.object) m_root.object->ExportToExcel(Project(), 0);
      return;
    case 15105:
      OnImportCompactThermalModel();
      return;
    default:
      CMVFrame::OnCommand(id);
  }
}

// Marks editing as inactive; the refresh counter goes up only when a feature is attached.
void CNetworkAssemblyFrame::EndFeatureEdit() {
  auto& data = *m_root.featData;
  data.active = false;
  if (data.feature) m_root.featData->refreshes++;
}

// Stops at the first failed check, leaving the panel open. The name is written only while a host
// feature is open, and SetSelection then decides through close whether the panel shuts.
void CNetworkAssemblyFrame::OnPanelOk() {
  if (!m_root.object || !ValidateNetwork()) return;
  if (Owner() && Owner()->OpenHostFeature()) {
    // Without a toolbar the name counts as empty and is refused below.
    std::wstring name = m_toolbar ? m_toolbar->GetNameText() : std::wstring();
    if (name.empty()) {
      ShowProductMessage(RomText(121).c_str(), kBoxExclamation);
      return;
    }
    // Only spaces at the two ends go: "  Net 1 " becomes "Net 1", while inner spaces and tabs
    // stay.
    boost::algorithm::trim_if(name, [](wchar_t c) { return c == L' '; });
    name = ConvertPatternName(name, Project());
    UIObjEditor<IZNQHostFeatureBase>(m_root.object, m_root.changed).Set(&IZNQHostFeatureBase::SetName)(name.c_str());
  }
  bool close = false;
  UIFeatData::SetSelection(*m_root.featData, close);
  // This calls the base class directly, so the 5091 branch of this class, with its EndFeatureEdit,
  // is not run.
  if (close) CMVFrame::OnCommand(5091);
}

// Turns the network's result code into a message and returns true only if nothing needs to be
// shown.
bool CNetworkAssemblyFrame::ValidateNetwork() {
  if (!m_root.object) return false;
  CZNQString s0, s1, s2, s3;
  std::wstring text;
  switch (m_root.object->Validate(s0, s1, s2, s3)) {
    case 0: return true;
    case 1: text = RomText(5710); break;
    case 2: text = RomText(5711); break;
    case 3: text = RomTextWith(5712, s0.str()); break;
    // The message takes the second string before the first, so the argument order here is
    // deliberate to the text and must not be sorted.
    case 4: text = RomTextWith(5720, s1.str(), s0.str(), s2.str()); break;
    default: break;
  }
  // A code outside 0 to 4 leaves the text empty and is accepted as valid.
  if (text.empty()) return true;
  // The text may hold user input: it is shown as data, never used as a format.
  ShowProductMessage(text.c_str());
  return false;
}

// Unlike ValidateNetwork, an unknown code here means refusal, and without a message. A null name
// is replaced by an empty one for the message text.
bool CNetworkAssemblyFrame::CheckNodeName(const wchar_t* name, int exceptIndex) {
  if (!m_root.object) return false;
  switch (m_root.object->CheckNodeName(name, exceptIndex)) {
    case 0: return true;
    case 1: ShowProductMessage(RomText(121).c_str()); return false;
    case 2: ShowProductMessage(RomTextWith(5709, name ? name : L"").c_str()); return false;
    default: return false;
  }
}

// Adds the node without calling CheckNodeName, so a caller passing a typed name has to check it
// beforehand.
void CNetworkAssemblyFrame::AddNodeByName(const wchar_t* name) {
  if (!m_root.object) return;
  m_root.Set(&IZNQNetworkAssembly::AddNode)(name);
  RefreshGrid(true);
  RefreshToolbar();
  // Selects the row just above the new-node row: with m_newNodeRow at 4, row 3. The grid is
  // refreshed first so that the row exists.
  GridPutLong(m_vsGrid, gridkit::member::kRow, m_newNodeRow - 1);
  if (m_faceBox) m_faceBox->Activate(true);
}

// Returns an empty editor when the current row stands for no node, so callers must test it before
// use.
UIObjEditor<IZNQNetworkAssemblyNode> CNetworkAssemblyFrame::GetCurrentNode() {
  if (!m_vsGrid || !m_root.object) return {};
  const int index = RowToNodeIndex(static_cast<int>(GridGetLong(m_vsGrid, gridkit::member::kRow)));
  if (index < 0) return {};
  return m_root.Get(&IZNQNetworkAssembly::GetNode, index);
}

// An empty key means that the column belongs to no node or that the node was not found.
CZNQString CNetworkAssemblyFrame::GetColumnNodeKey(int col) {
  const int index = ColumnToNodeIndex(col);
  if (index < 0 || !m_root.object) return {};
  auto node = m_root.object->GetNode(index);
  return node ? node->GetKey() : CZNQString();
}

// Treats the button as a square at the right edge of the current cell, with the row height as its
// side. Only the horizontal mouse position is compared.
bool CNetworkAssemblyFrame::IsOverCellButton() {
  if (!m_vsGrid) return false;
  const long row = GridGetLong(m_vsGrid, gridkit::member::kRow), col = GridGetLong(m_vsGrid, gridkit::member::kCol);
  const long left = GridGetCellLong(m_vsGrid, gridkit::kCellLeft, row, col);
  const long width = GridGetCellLong(m_vsGrid, gridkit::kCellWidth, row, col);
  const long height = GridGetCellLong(m_vsGrid, gridkit::kCellHeight, row, col);
  const long right = left + width;
  if (m_mouseX >= right) return false;
  // For a cell with left 100, width 80 and height 20, the right edge is 180 and positions strictly
  // between 160 and 180 count.
  return right - height < m_mouseX;
}

void CNetworkAssemblyFrame::RefreshToolbar() {
  if (m_toolbar) m_toolbar->RebuildButtons();
}

// ---- Factory entry ----

void RegisterNetworkTabrixEntry() {
  tabrix::RegisterPanelEntry(kNetworkTabrixEntry, [](tabrix::PanelBuild& b) {
    // For any other host object the build record is left untouched.
    if (!QueryZNQInterface<IZNQNetworkAssembly>(b.data.hostObject)) return;
    b.record.toolbar = boost::make_shared<CNetworkAssemblyToolbar>(true);
    b.record.frames.push_back(new CNetworkAssemblyFrame);
    b.fraction = 0.4;
  });
}

// Registering an empty function under the same key replaces the builder set above.
void UnregisterNetworkTabrixEntry() { tabrix::RegisterPanelEntry(kNetworkTabrixEntry, {}); }

}  // namespace rom_panels
