// The PDoF-ROM frame: layout, commands, file load and the factory entry.
#include "panels/rom/pdof_frame.h"

#include <algorithm>
#include <filesystem>

#include <boost/algorithm/string/trim.hpp>
#include <boost/make_shared.hpp>

#include "common/services/help_strings.h"
#include "common/services/product_settings.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/rom/grid_access.h"
#include "panels/rom/panel_helpers.h"
#include "panels/rom/rom_strings.h"
#include "platform/base/text.h"
#include "platform/host/menu_handler.h"
#include "platform/winapi/modal.h"

namespace rom_panels {

// The selection filter gets the address of m_viewSelection, not its value, because the selection
// is fetched only later, in OnCreateClient. The feature data is attached here since OnCreateClient
// and OnCommand dereference it without a test.
CPDoFROMFrame::CPDoFROMFrame() : m_flyout(this, this), m_selectionFilter(&m_viewSelection, L"CPDoFROMFrame") {
  m_root.AttachFeatData();
  m_flyout.SetHeaderColor(1);
  m_bitmaps.SetLoader(znq_res::PanelPicturesLoader());
}

// The order matters. Highlights go first, while the view can still be reached, and the connections
// are dropped before ClearSelection, whose change signal could otherwise call back into a frame
// that is being destroyed. EndPanelOperation pairs with BeginPanelOperation in OnCreateClient and
// needs the same number, 113; the two Release calls pair with the AddRef calls there.
CPDoFROMFrame::~CPDoFROMFrame() {
  ClearFaceHighlights();
  m_flyoutConnections.clear();
  m_connections.clear();
  if (m_viewSelection) {
    m_viewSelection->ClearSelection();
    m_viewSelection->Close();
  }
  if (m_viewOperation) m_viewOperation->EndPanelOperation(113);
  if (m_vsNodeGrid) m_vsNodeGrid->Release();
  if (m_vsGoalGrid) m_vsGoalGrid->Release();
}

// Gives an empty pointer without an owner. ConvertPatternName accepts that, and the users of
// Services test its result.
boost::shared_ptr<IZNQGUIProject> CPDoFROMFrame::Project() const {
  return Owner() ? Owner()->GetGUIProject() : boost::shared_ptr<IZNQGUIProject>();
}

boost::shared_ptr<IZNQRomProjectServices> CPDoFROMFrame::Services() const {
  return QueryZNQInterface<IZNQRomProjectServices>(Project());
}

// The title is kept in m_titles only when the flyout reports 0 and really hands out a box.
void CPDoFROMFrame::AddBoxTitle(const std::wstring& text) {
  boost::shared_ptr<IZNQParametricStudyFlyoutStaticBox> title;
  if (m_flyout.AddStaticBox(title) == 0 && title) {
    title->SetText(text.c_str());
    m_titles.push_back(title);
  }
}

// Builds the panel in dependent steps: model, toolbar access, splitter panes, grids, flyout boxes,
// view selection. A step that fails returns the base class's result and leaves the later members
// empty, which is why UpdateContent and the other methods test the model, grids and boxes before
// use.
BOOL CPDoFROMFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL result = CMVFrame::OnCreateClient(cs, context);
  CTabrixFrame* owner = Owner();
  if (!owner) return result;
  m_root.object = QueryZNQInterface<IZNQPDoFROM>(owner->GetInitializeData().hostObject);
  if (!m_root.object) return result;
  m_goalTypes = m_root.object->GetGoalTypes();
  // The pointer is borrowed from the owner's panels and is null when the toolbar is of another
  // type, so its uses are guarded by a test.
  m_toolbar = dynamic_cast<CNodeModelToolbar*>(owner->GetPanels().toolbar.get());
  if (m_toolbar) {
    // The callbacks capture a copy of m_root instead of this, so the toolbar can call them without
    // depending on the frame's life.
    auto root = m_root;
    m_toolbar->SetModel(NodeModelAccess{
        [root] {
          std::vector<std::wstring> names;
          for (const auto& node : root.object->GetNodes()) names.push_back(node->GetName().str());
          return names;
        },
        [root] { return root.object->GetResultNodeIndex(); },
        [root](int index) { root.Set(&IZNQPDoFROM::SetResultNodeIndex)(index); }});
  }
  // The left pane holds the flyout, the right one the nodes grid and the third one the goals grid.
  if (!m_splitter.CreatePanes(this, false, true) || !m_splitter.GetRightPane()) return result;
  RECT client{};
  GetClientRect(&client);
  if (!m_nodeGrid.Create(m_splitter.GetRightPane())) return result;
  m_vsNodeGrid = m_nodeGrid.grid->GetGrid();
  // The frame keeps its own reference to the grid until its destructor releases it.
  if (m_vsNodeGrid) m_vsNodeGrid->AddRef();
  m_nodeGrid.grid->Show(SW_SHOW);
  CMVFrameEx* left = m_splitter.GetLeftPane();
  if (!left || !m_flyout.Create(left)) return result;
  m_flyout.SetBackgroundColor(1);
  m_flyout.SetBorder(false);
  // The pane is fetched again at each resize and may be missing, which leaves an empty rectangle.
  // The flyout is moved to fill the pane before its boxes are laid out, as the layout depends on
  // the new size.
  left->SetResizeCallback([this](bool) {
    CMVFrameEx* pane = m_splitter.GetLeftPane();
    RECT r{};
    if (pane) ::GetClientRect(pane->m_hWnd, &r);
    if (m_flyout.m_hWnd) m_flyout.MoveWindow(0, 0, r.right, r.bottom, TRUE);
    m_flyout.LayoutFlyout();
  });
  CMVFrameEx* third = m_splitter.GetThirdPane();
  if (!third || !m_goalGrid.Create(third)) return result;
  m_vsGoalGrid = m_goalGrid.grid->GetGrid();
  if (m_vsGoalGrid) m_vsGoalGrid->AddRef();
  m_goalGrid.grid->Show(SW_SHOW);
  boost::shared_ptr<IZNQParametricStudyFlyoutSelectionBox> box;
  AddBoxTitle(RomText(5714));
  // The frame works with the concrete box class, so a box that does not cast leaves m_faceBox
  // empty and the panel goes on without it.
  if (m_flyout.AddSelectionBox(box, 1) == 0) m_faceBox = boost::dynamic_pointer_cast<ParametricStudy::Flyout::SelectionBox>(box);
  if (m_faceBox) {
    // No node is current yet, so the box starts disabled; LoadFromPath returns it to this state.
    m_faceBox->Enable(false);
    // Activating a box switches what can be picked in the view: old highlights go, the filter is
    // registered for this box's kinds, and its items are shown. The part box below does the same
    // with parts and bodies.
    m_flyoutConnections.push_back(m_faceBox->ConnectActivated([this] {
      ClearFaceHighlights();
      m_selectionFilter.Register({selection_kinds::kFace});
      ShowNodeFacesInView();
    }));
    // The last argument tells the shared handler which box changed: true for faces, false for
    // parts.
    m_flyoutConnections.push_back(m_faceBox->ConnectItemsRemoved([this] { OnBoxContentChanged(*m_faceBox, m_faceItems, true); }));
    m_flyoutConnections.push_back(m_faceBox->ConnectSelectionChanged([this] { OnBoxSelectionChanged(*m_faceBox, m_faceItems); }));
  }
  // Emptied so that the face box cannot be taken for the part box if the next call leaves the
  // pointer untouched.
  box.reset();
  AddBoxTitle(RomText(51480));
  if (m_flyout.AddSelectionBox(box, 1) == 0) m_partBox = boost::dynamic_pointer_cast<ParametricStudy::Flyout::SelectionBox>(box);
  if (m_partBox) {
    m_flyoutConnections.push_back(m_partBox->ConnectActivated([this] {
      ClearFaceHighlights();
      m_selectionFilter.Register({selection_kinds::kPart, selection_kinds::kBody});
      ShowPartsInView();
    }));
    m_flyoutConnections.push_back(m_partBox->ConnectItemsRemoved([this] { OnBoxContentChanged(*m_partBox, m_partItems, false); }));
    m_flyoutConnections.push_back(m_partBox->ConnectSelectionChanged([this] { OnBoxSelectionChanged(*m_partBox, m_partItems); }));
  }
  if (auto services = Services()) m_viewSelection = services->GetViewSelection();
  if (m_viewSelection) {
    m_viewSelection->SetMode(2);
    // Changes that arrive while m_syncGuard is set are ignored, which keeps an update already
    // under way from starting another one.
    m_connections.emplace_back(m_viewSelection->ConnectSelectionChanged([this] {
      if (!m_syncGuard) SyncSelectionBoxes(false);
    }));
    UIFeatData::Attach(*m_root.featData, m_root.object);
    // The view service is held until the operation ends, whatever happens to the owner.
    m_viewOperation = Owner() ? Owner()->GetViewService() : nullptr;
    if (m_viewOperation) m_viewOperation->BeginPanelOperation(113);
  }
  // The first layout waits until all three panes have their content.
  OnLayout(false);
  return result;
}

// Can be called before the windows exist and then does nothing.
void CPDoFROMFrame::OnLayout(bool) {
  if (!m_hWnd || !m_splitter.m_hWnd) return;
  RECT r{};
  GetClientRect(&r);
  m_splitter.MoveWindow(0, 0, r.right, r.bottom, TRUE);
  // Flyout and goals keep their usual widths while they leave the nodes grid at least 40 %;
  // the nodes grid takes the rest. In a narrow pane the flyout keeps the width its box labels
  // need on one line, and the goals give way.
  const int flyout =
      std::min(ParametricStudy::FlyoutPaneWidth(), std::max(r.right / 4, services::ScaleForDpi(kFlyoutMinWidth)));
  // With r.right 1000 and a flyout of 250, the goals get at most 750 * 45 / 100 = 337, which
  // leaves 413 to the nodes grid, just over the promised 40 %.
  const int goals = std::min(ParametricStudy::ThirdPaneWidth(), (r.right - flyout) * 45 / 100);
  m_splitter.SetColumnInfo(0, flyout, 10);
  // The lower bound of 10 keeps the nodes pane from getting a zero or negative width when the
  // other two use up the space.
  m_splitter.SetColumnInfo(1, std::max(r.right - flyout - goals, 10), 10);
  m_splitter.SetColumnInfo(2, goals, 10);
  // The widths set above take effect here, so the columns can be fitted only afterwards.
  m_splitter.RecalcLayout();
  FitColumnsToGrids();
}

// Takes the same grid twice, as wrapper and as COM interface. Cutting columns and rows down to one
// fixed header row and one fixed number column also drops what an earlier call built, so
// UpdateContent can append its columns from index 1 each time.
void CPDoFROMFrame::SetupGrid(FlexGrid::IFlexGrid& grid, gridkit::IGridControl* control) {
  grid.SetMergeCells(1);
  GridPutLong(control, gridkit::member::kSelectionMode, gridkit::kSelectByRow);
  GridPutLong(control, gridkit::member::kHighLight, 1);
  GridPutLong(control, gridkit::member::kEditable, gridkit::kEditKeyboardMouse);
  GridPutLong(control, gridkit::member::kCols, 1);
  GridPutLong(control, gridkit::member::kFixedCols, 1);
  GridPutLong(control, gridkit::member::kRows, 1);
  GridPutLong(control, gridkit::member::kFixedRows, 1);
  GridPutBool(control, gridkit::member::kToolTips, true);
  GridPutBool(control, gridkit::member::kScrollTrack, true);
  GridPutBool(control, gridkit::member::kAllowSelection, false);
}

// Builds both grids from nothing: setup, handlers, columns, rows, toolbar buttons and then the
// selection. It does nothing until OnCreateClient has supplied the model and both grids.
void CPDoFROMFrame::UpdateContent() {
  if (!m_root.object || !m_vsNodeGrid || !m_vsGoalGrid) return;
  {
    // Both locks end with this block, also when a grid call throws, so drawing is on again before
    // a row is selected and a box activated below.
    CGridRedrawLock nodeLock(m_vsNodeGrid), goalLock(m_vsGoalGrid);
    SetupGrid(*m_nodeGrid.grid, m_vsNodeGrid);
    auto* g = m_nodeGrid.grid.get();
    g->SetSelChangeHandler([this] { OnNodeGridSelChange(); });
    g->SetAfterEditHandler([this](int row, int col) { OnNodeGridAfterEdit(row, col); });
    g->SetBeforeEditHandler([this](int row, int col, bool& cancel) { OnNodeGridBeforeEdit(row, col, cancel); });
    // Every key is the grid's own: the wrapper's Ctrl+C copy and context-menu key stay off.
    g->SetKeyDownHandler([](short&, short, bool& handled) { handled = true; });
    g->SetContextMenuHandler([this](POINT p) { OnNodeGridContextMenu(p); });
    g->SetMouseMoveHandler([this](short b, short sh, float x, float y) { OnNodeGridMouseMove(b, sh, x, y); });
    g->SetMouseDownHandler([this](short b, short sh, float x, float y) { OnNodeGridMouseDown(b, sh, x, y); });
    m_nodeColumnCount = 0;
    m_headerRow = 0;
    m_colNumber = 0;
    // The order of the entries is the order of the columns. SetupGrid leaves one column, so the
    // name gets index 1, the capacitance 2 and so on up to the goal kind with 7, and the count
    // ends at 8. Other code reaches a column through its member, not through a number.
    const std::pair<int*, int> columns[] = {{&m_colName, 5705},         {&m_colCapacitance, 13154},
                                            {&m_colTemperature, 5719},  {&m_colParam504, 5706},
                                            {&m_colGoalType, 61254},    {&m_colGoalValue, 45058},
                                            {&m_colGoalKind, 16010}};
    for (const auto& [member, header] : columns) {
      // The old count is the index of the column appended next.
      const int c = static_cast<int>(GridGetLong(m_vsNodeGrid, gridkit::member::kCols));
      GridPutLong(m_vsNodeGrid, gridkit::member::kCols, c + 1);
      *member = c;
      GridSetCellText(m_vsNodeGrid, m_headerRow, c, RomText(header));
      m_vsNodeGrid->put_ColWidth(c, 1500);
      // The outline column is given as a plain 1, which is the name's index as the first entry; it
      // has to change if another entry moves to the front.
      if (member == &m_colName) {
        GridPutLong(m_vsNodeGrid, gridkit::member::kOutlineCol, 1);
        GridPutLong(m_vsNodeGrid, gridkit::member::kOutlineBar, 5);
      }
    }
    m_nodeColumnCount = static_cast<int>(GridGetLong(m_vsNodeGrid, gridkit::member::kCols));
    // These two columns start hidden; commands 61252 and 61253 flip them through ToggleColumn.
    g->SetColHidden(m_colCapacitance, true);
    g->SetColHidden(m_colTemperature, true);
    SetupGrid(*m_goalGrid.grid, m_vsGoalGrid);
    auto* goals = m_goalGrid.grid.get();
    goals->SetSelChangeHandler([this] { OnGoalGridSelChange(); });
    goals->SetAfterEditHandler([this](int row, int col) { OnGoalGridAfterEdit(row, col); });
    goals->SetBeforeEditHandler([this](int row, int col, bool& cancel) { OnGoalGridBeforeEdit(row, col, cancel); });
    m_goalColumnCount = 0;
    m_goalColNumber = 0;
    // Works like the table above: name 1, value 2, kind 3, and a count of 4. The header row index
    // is shared with the nodes grid.
    const std::pair<int*, int> goalColumns[] = {{&m_goalColName, 10002}, {&m_goalColValue, 45058}, {&m_goalColKind, 16010}};
    for (const auto& [member, header] : goalColumns) {
      const int c = static_cast<int>(GridGetLong(m_vsGoalGrid, gridkit::member::kCols));
      GridPutLong(m_vsGoalGrid, gridkit::member::kCols, c + 1);
      *member = c;
      GridSetCellText(m_vsGoalGrid, m_headerRow, c, RomText(header));
      m_vsGoalGrid->put_ColWidth(c, 1500);
    }
    m_goalColumnCount = static_cast<int>(GridGetLong(m_vsGoalGrid, gridkit::member::kCols));
    // Rows are filled only now, because the cells need the column indices assigned above.
    RefreshGrid(true);
    if (m_toolbar) m_toolbar->RebuildButtons();
    // Read after RefreshGrid, since SetupGrid left just the header row. The loop starts at 1 to
    // pass over that header.
    const long rows = GridGetLong(m_vsNodeGrid, gridkit::member::kRows);
    for (long r = 1; r < rows; ++r) g->SetIsCollapsed(static_cast<int>(r), 2);
  }
  if (!m_root.object->GetNodes().empty()) {
    // A model can have nodes while the grid has no row below the header, so the row is tested
    // before it is selected.
    if (m_headerRow + 1 < GridGetLong(m_vsNodeGrid, gridkit::member::kRows))
      GridPutLong(m_vsNodeGrid, gridkit::member::kRow, m_headerRow + 1);
    if (m_partBox) m_partBox->Activate(true);
    // GetCurrentNode reads the row selected just above. For a face node the face box is activated
    // after the part box and so ends as the active one.
    auto node = GetCurrentNode();
    if (node.object && node.object->IsFaceNode() && m_faceBox) m_faceBox->Activate(true);
  } else if (m_partBox) {
    m_partBox->Activate(true);
  }
}

bool CPDoFROMFrame::ShowHelp() {
  services::HelpTopic{20000, "hlp_rom_export"}.Show();
  return true;
}

// Column 0 holds the row numbers and cannot be toggled. The hidden state and the button's check
// are both flipped, not set, so they stay in step only if they start in agreement and change
// together here.
void CPDoFROMFrame::ToggleColumn(int col, int command) {
  if (col < 1 || !m_nodeGrid.grid) return;
  m_nodeGrid.grid->SetColHidden(col, !m_nodeGrid.grid->GetColHidden(col));
  if (m_toolbar) m_toolbar->ToggleCheck(command);
}

void CPDoFROMFrame::OnCommand(int id) {
  switch (id) {
    case CNodeModelToolbar::kNumberingCommand:
      if (m_toolbar) m_toolbar->InsertNumberingToken();
      return;
    case 5091:
      // The flag is cleared before the base class closes the panel. OnPanelOk closes through the
      // base class directly and so does not pass through this reset.
      m_root.featData->active = false;
      CMVFrame::OnCommand(5091);
      return;
    case 5502:
      OnPanelOk();
      return;
    case 51488:
      LoadFromFile();
      return;
    case 61252:
      ToggleColumn(m_colCapacitance, 61252);
      return;
    case 61253:
      ToggleColumn(m_colTemperature, 61253);
      return;
    default:
      CMVFrame::OnCommand(id);
  }
}

// Accepts the panel: validate, name a feature that is still being created, hand over the
// selection, then close if asked to. Failed validation or an empty name leaves the panel open with
// a message and nothing changed.
void CPDoFROMFrame::OnPanelOk() {
  if (!m_root.object || !Validate()) return;
  // A name is read only while the owner has an open host feature, that is, during creation.
  if (Owner() && Owner()->OpenHostFeature()) {
    std::wstring name = m_toolbar ? m_toolbar->GetNameText() : std::wstring();
    if (name.empty()) {
      ShowProductMessage(RomText(121), kBoxExclamation);
      return;
    }
    // Spaces at the ends go before the number is chosen, so the name looked up in the project is
    // the one that gets stored.
    boost::algorithm::trim_if(name, [](wchar_t c) { return c == L' '; });
    name = ConvertPatternName(name, Project());
    // SetName belongs to the base interface, so a second editor of that type is made; it shares
    // m_root.changed, and the renaming is signalled like the panel's other edits.
    UIObjEditor<IZNQHostFeatureBase>(m_root.object, m_root.changed).Set(&IZNQHostFeatureBase::SetName)(name.c_str());
  }
  // SetSelection decides through this flag whether the panel closes; it starts as false, so the
  // panel stays open by default.
  bool close = false;
  UIFeatData::SetSelection(*m_root.featData, close);
  if (close) CMVFrame::OnCommand(5091);
}

// Expects a model, which OnPanelOk has tested. Result codes 1 to 3 give a message and refuse;
// another code has no text here and lets the panel go on.
bool CPDoFROMFrame::Validate() {
  CZNQString s0, s1, s2, s3;
  std::wstring text;
  switch (m_root.object->Validate(s0, s1, s2, s3)) {
    case 0: return true;
    case 1: text = RomText(5710); break;
    case 2: text = RomText(51481); break;
    case 3: text = RomTextWith(5720, s1.str(), s0.str(), s2.str()); break;
    default: break;
  }
  if (text.empty()) return true;
  ShowProductMessage(text);
  return false;
}

// Unlike Validate, an unknown result refuses the name, without a message; a missing model takes
// this path as -1. The name may be null, as the message then shows an empty one.
bool CPDoFROMFrame::CheckNodeName(const wchar_t* name, long index) {
  switch (m_root.object ? m_root.object->CheckNodeName(name, index) : -1) {
    case 0: return true;
    case 1: ShowProductMessage(RomText(121)); return false;
    case 2: ShowProductMessage(RomTextWith(5709, name ? name : L"")); return false;
    default: return false;
  }
}

// Asks for a file and passes it to LoadFromPath. Cancelling the dialog changes neither the model
// nor the remembered folder.
void CPDoFROMFrame::LoadFromFile() {
  // The added bars turn into NULs below and close the filter list, whose entries the dialog
  // expects to be separated by single NULs and ended by a double one.
  std::wstring filter = RomText(51474) + L"|||||";
  const std::wstring title = RomText(51475);
  // The dialog's title is the key under which the folder is stored, so reading and saving must use
  // the same one.
  std::wstring folder = services::GetLastFileDialogFolder(title);
  std::error_code ec;
  // A remembered folder that has since gone is replaced by HOME, or by the root without one. The
  // error_code overload reports trouble as false instead of throwing.
  if (folder.empty() || !std::filesystem::is_directory(platform::PathFromWide(folder), ec)) {
    const char* home = std::getenv("HOME");
    folder = platform::WidePath(std::filesystem::path(home && *home ? home : "/"));
  }
  for (auto& c : filter)
    if (c == L'|') c = L'\0';
  // All NULs, so the dialog opens with no file name filled in.
  std::wstring buffer(4096, L'\0');
  OPENFILENAMEW ofn;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrInitialDir = folder.c_str();
  ofn.lpstrTitle = title.c_str();
  ofn.Flags = OFN_EXPLORER;
  ofn.lpstrDefExt = L"*.oxupdof";
  if (!GetOpenFileNameW(&ofn)) return;
  // Built from c_str so that it ends at the first NUL; copying the buffer itself would give a
  // string of 4096 characters.
  const std::wstring path(buffer.c_str());
  if (path.empty()) return;
  // Either kind of slash ends the folder part: /data/fan.oxupdof stores /data.
  const auto slash = path.find_last_of(L"/\\");
  if (slash != std::wstring::npos) services::SetLastFileDialogFolder(path.substr(0, slash), title);
  LoadFromPath(path);
}

// Expects the model and both grids to exist. If the model refuses the file, the grids, boxes and
// name field stay as they are.
void CPDoFROMFrame::LoadFromPath(const std::wstring& path) {
  // The path goes to the model as the wide text it is: a narrow code page would lose every
  // character outside it.
  if (!m_root.object->LoadFromFile(Project(), CZNQString(path))) {
    ShowProductMessage(RomText(51476) + L" " + path, kBoxExclamationTopmost);
    return;
  }
  // The items in both boxes belong to the nodes from before the load, so they are emptied before
  // the grids are filled again.
  if (m_faceBox) {
    m_faceBox->ResetContent();
    m_faceBox->Enable(false);
  }
  if (m_partBox) m_partBox->ResetContent();
  RefreshGrid(true);
  if (m_toolbar) m_toolbar->RebuildButtons();
  const long rows = GridGetLong(m_vsNodeGrid, gridkit::member::kRows);
  for (long r = 1; r < rows; ++r) m_nodeGrid.grid->SetIsCollapsed(static_cast<int>(r), 2);
  // With a header row of 0, an end of 5 selects row 3, while an end of 2 gives 0 and leaves the
  // selection alone, so the header is never chosen. RefreshGrid has to run first, as the row ends
  // depend on the loaded nodes.
  if (m_nodeRowsEnd - 2 > m_headerRow) GridPutLong(m_vsNodeGrid, gridkit::member::kRow, m_nodeRowsEnd - 2);
  if (m_goalRowsEnd - 2 > m_headerRow) GridPutLong(m_vsGoalGrid, gridkit::member::kRow, m_goalRowsEnd - 2);
  if (m_partBox) m_partBox->Activate(true);
  auto node = GetCurrentNode();
  if (node.object && node.object->IsFaceNode() && m_faceBox) m_faceBox->Activate(true);
  // Only a feature being created takes its name from the file. Just the last extension is cut:
  // fan.v2.oxupdof gives fan.v2.
  if (Owner() && Owner()->OpenHostFeature() && m_toolbar)
    m_toolbar->SetNameText(platform::WidePath(platform::PathFromWide(path).stem()).c_str());
}

// Gives an editor without an object when there is no grid, no model or no node for the current
// row; callers test object before they use it.
UIObjEditor<IZNQPDoFROMNode> CPDoFROMFrame::GetCurrentNode() {
  if (!m_vsNodeGrid || !m_root.object) return {};
  const int index = NodeIndexOfRow(static_cast<int>(GridGetLong(m_vsNodeGrid, gridkit::member::kRow)));
  if (index < 0) return {};
  return m_root.Get(&IZNQPDoFROM::GetNode, static_cast<long>(index));
}

// Offers the copying that the key handler in UpdateContent takes away from Ctrl+C. Track returns
// the id of the chosen item, so the ids given to AddItem must match the cases; closing the menu
// without a choice does nothing.
void CPDoFROMFrame::OnNodeGridContextMenu(POINT screen) {
  auto menu = znq_controls::CreateMenu();
  if (!menu) return;
  menu->AddItem(RomText(5062).c_str(), L"IDB_A_COPY", 5062, false, true, false);
  menu->AddItem(RomText(5064).c_str(), L"IDB_A_COPY_ALL", 5064, false, true, false);
  switch (menu->Track(m_nodeGrid.grid->GetHwnd(), true, screen.x, screen.y)) {
    case 5062: m_nodeGrid.grid->CopySelection(); break;
    case 5064: m_nodeGrid.grid->CopyAll(); break;
    default: break;
  }
}

// Keeps the x position for IsOverCellButton, since the mouse-down handler ignores its own
// coordinates. The tooltip is written only when there is text to remove, which spares a property
// write on the other moves.
void CPDoFROMFrame::OnNodeGridMouseMove(short, short, float x, float) {
  m_mouseX = static_cast<int>(x);
  if (!GridGetText(m_vsNodeGrid, gridkit::member::kToolTipText).empty())
    GridPutText(m_vsNodeGrid, gridkit::member::kToolTipText, L"");
}

// The button is a square at the right end of the current cell, as wide as the cell is high. A cell
// with left 100, width 80 and height 20 ends at 180, so x from 161 to 179 hits the button, while
// 160 and 180 do not.
bool CPDoFROMFrame::IsOverCellButton() {
  const long row = GridGetLong(m_vsNodeGrid, gridkit::member::kRow), col = GridGetLong(m_vsNodeGrid, gridkit::member::kCol);
  const long right = GridGetCellLong(m_vsNodeGrid, gridkit::kCellLeft, row, col) +
                     GridGetCellLong(m_vsNodeGrid, gridkit::kCellWidth, row, col);
  if (m_mouseX >= right) return false;
  return right - GridGetCellLong(m_vsNodeGrid, gridkit::kCellHeight, row, col) < m_mouseX;
}

// Opens the dependency editor for a node's power when its cell button is pressed.
void CPDoFROMFrame::OnNodeGridMouseDown(short, short, float, float) {
  const int row = static_cast<int>(GridGetLong(m_vsNodeGrid, gridkit::member::kMouseRow));
  const int col = static_cast<int>(GridGetLong(m_vsNodeGrid, gridkit::member::kMouseCol));
  // The row and column tests come first, so the several grid reads of IsOverCellButton happen only
  // for a cell that can have a button.
  if (!IsDataRow(row) || col != m_colParam504 || !IsOverCellButton()) return;
  auto node = m_root.Get(&IZNQPDoFROM::GetNode, static_cast<long>(NodeIndexOfRow(row)));
  if (!node.object) return;
  // Drawn pressed before the goals are gathered and the editor is called.
  SetDependencyPicture(row, m_colParam504, true);
  auto param = node.Get(&IZNQPDoFROMNode::GetParam, rom_kinds::kNodePower);
  // The goals a dependency may name: every goal type of every node whose kind is not none.
  std::vector<boost::shared_ptr<IZNQHostFeatureBase>> features{m_root.object};
  std::vector<ZNQGoalInfo> goals;
  const auto services = Services();
  for (const auto& n : m_root.object->GetNodes())
    for (const auto& [type, kind] : n->GetGoalKinds()) {
      if (kind == 2) continue;
      ZNQGoalInfo record;
      record.type = type;
      // The position in the list, counted after kinds without a goal are skipped, so the numbers
      // run on without gaps: three goals kept get 0, 1 and 2.
      record.index = static_cast<int>(goals.size());
      record.b = 5;
      record.isMaximum = kind == 0;
      // Asked for last, because the service builds the text from the fields filled above.
      if (services) record.text = services->GetGoalRecordText(record, 0, 134, m_root.object);
      goals.push_back(record);
    }
  // Counted before the test below, so a press that finds no services or no parameter counts too.
  ++dependencyEditorOpened;
  // The callback holds its setter by value, so an accepted formula is written through the
  // parameter's editor and not straight into the model.
  if (services && param.object)
    services->EditDependency(param.object, features, goals,
                             [setter = param.Set(&IZNQUIExcelParam::SetDependencyFormula)](const CZNQString& formula) {
                               return setter(formula.c_str());
                             });
  // Runs even if no editor was opened, because the pressed picture has been drawn by then.
  RefreshGrid(true);
}

// Does nothing until the grid exists, as the picture needs both the control and its window.
void CPDoFROMFrame::SetDependencyPicture(int row, int col, bool pressed) {
  if (m_vsNodeGrid && m_nodeGrid.grid) m_fxPictures.Show(m_vsNodeGrid, m_nodeGrid.grid->GetHwnd(), row, col, pressed);
}

// The callback leaves the build untouched when the host object is not a PDoF-ROM model. Otherwise
// it supplies the toolbar, with an OK button, together with the frame, which looks that toolbar up
// in its owner's panels during OnCreateClient.
void RegisterPDoFTabrixEntry() {
  tabrix::RegisterPanelEntry(kPDoFTabrixEntry, [](tabrix::PanelBuild& b) {
    if (!QueryZNQInterface<IZNQPDoFROM>(b.data.hostObject)) return;
    b.record.toolbar = boost::make_shared<CPDoFROMToolbar>(true);
    b.record.frames.push_back(new CPDoFROMFrame);
    b.fraction = 0.4;
  });
}

// Registers an empty function under the same key, which replaces the callback.
void UnregisterPDoFTabrixEntry() { tabrix::RegisterPanelEntry(kPDoFTabrixEntry, {}); }

}  // namespace rom_panels
