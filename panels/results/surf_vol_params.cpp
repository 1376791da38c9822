/*
 * Puts two parameter grids and a callout pane into a splitter and ties them, through one
 * controller obtained from the host object's plot, to the data exporter of the context object. The
 * controller is made by the first content update that finds a plot; later updates only hand it the
 * current exporter. Callouts follow a loop: the toolbar's button asks the controller to display
 * them, and the frame's next command update sees that state and shows the third column. In return,
 * the frame makes the toolbar re-evaluate that button whenever the panel is activated, shown or
 * hidden.
 */
#include "panels/results/surf_vol_params.h"

#include "panels/host/keyboard_walk.h"
#include "panels/host/tabrix_frame.h"
#include "panels/results/results_help.h"
#include "panels/results/toolbar_text.h"

// Truncation can leave up to two pixels unassigned: a width of 333 gives 166, 99 and 66, together
// 331.
std::array<int, 3> SurfVolPaneWidths(int ownerWidth) {
  return {static_cast<int>(ownerWidth * 0.5), static_cast<int>(ownerWidth * 0.3),
          static_cast<int>(ownerWidth * 0.2)};
}

CSVParamsFrame2::CSVParamsFrame2() = default;

// The view service is held only once the panel kind was registered, so a creation that failed
// earlier unregisters nothing. The controller was given the grids of the splitter's panes and is
// released before their windows are destroyed.
CSVParamsFrame2::~CSVParamsFrame2() {
  if (viewService_) viewService_->UnregisterPanelKind(kSurfVolPanelKind);
  controller_.reset();
  viewService_.reset();
  if (splitter_.m_hWnd) splitter_.DestroyWindow();
}

boost::shared_ptr<IZNQSurfVolParametersPlot> CSVParamsFrame2::Plot() {
  return Owner() ? QueryZNQInterface<IZNQSurfVolParametersPlot>(Owner()->GetInitializeData().hostObject) : nullptr;
}

BOOL CSVParamsFrame2::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL result = CMVFrame::OnCreateClient(cs, context);
  if (!splitter_.CreateStatic(this, 1, 3, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0xE900))
    return 0;
  // An owner without a window yet leaves the rectangle empty and the panes start with no width; a
  // later WM_SIZE shares the columns out.
  RECT r{0, 0, 0, 0};
  if (Owner() && Owner()->m_hWnd) Owner()->GetClientRect(&r);
  const auto widths = SurfVolPaneWidths(r.right - r.left);
  const int height = r.bottom - r.top;
  if (!splitter_.CreateView(0, 0, RUNTIME_CLASS(CGridFrame), SIZE{widths[0], height}, context) ||
      !splitter_.CreateView(0, 1, RUNTIME_CLASS(CGridFrame), SIZE{widths[1], height}, context) ||
      !splitter_.CreateView(0, 2, RUNTIME_CLASS(CMVFrameEx), SIZE{widths[2], height}, context))
    return 0;
  if (Owner()) viewService_ = Owner()->GetViewService();
  if (viewService_) viewService_->RegisterPanelKind(kSurfVolPanelKind);
  return result;
}

CGridFrame* CSVParamsFrame2::GridPane(int index) const {
  return splitter_.m_hWnd ? dynamic_cast<CGridFrame*>(splitter_.RealPane(0, index)) : nullptr;
}

HWND CSVParamsFrame2::GetCalloutPaneWindow() const {
  mfc::CWnd* pane = splitter_.m_hWnd ? splitter_.RealPane(0, 2) : nullptr;
  return pane ? pane->m_hWnd : nullptr;
}

void CSVParamsFrame2::UpdateContent() {
  auto exporter = Owner() ? QueryZNQInterface<znq_rpr::IZNQ_SurfVolParametersExporter>(
                                Owner()->GetInitializeData().contextObject)
                          : nullptr;
  // Once a controller exists its grids stay as they are, and callouts are not opened again by an
  // update.
  if (controller_) {
    controller_->Update(exporter);
    return;
  }
  // Without a plot or a controller nothing is kept, so the next update tries again from here. A
  // plot also proves that there is an owner, which the lines below use unchecked.
  auto plot = Plot();
  if (!plot) return;
  CGridFrame* time = nullptr;
  const auto& frames = Owner()->GetPanels().frames;
  if (frames.size() >= 2) time = dynamic_cast<CSVParamsTimeFrame2*>(frames[1]);
  CGridFrame* first = GridPane(0);
  CGridFrame* second = GridPane(1);
  // A grid that is missing, such as the time grid when there is no second frame, is passed as an
  // empty reference.
  plot->CreateController(controller_, first ? GridCtrlRef(first->GetControl()) : GridCtrlRef(),
                         second ? GridCtrlRef(second->GetControl()) : GridCtrlRef(),
                         time ? GridCtrlRef(time->GetControl()) : GridCtrlRef());
  if (!controller_) return;
  controller_->Update(exporter);
  boost::shared_ptr<SurfVolPlotOptions> options;
  plot->GetOptions(options);
  if (options && options->AreCalloutsEnabled()) controller_->DisplayAllCallouts(GetCalloutPaneWindow());
  host::OpenKeyboardWalk(*this);
}

void CSVParamsFrame2::UpdateCommandUI(mfc::CCmdUI*) {
  if (!splitter_.m_hWnd) return;
  const std::size_t shown = splitter_.ShownColumns().size();
  if (controller_ && controller_->AreCalloutsDisplayed())
    splitter_.ShowColumn(2);
  else
    splitter_.HideColumn(2);
  // Sharing only when the number of shown columns changed keeps repeated command updates from
  // resetting the column widths.
  if (splitter_.ShownColumns().size() != shown) ShareColumns();
}

void CSVParamsFrame2::ShareColumns() {
  if (!splitter_.m_hWnd || !Owner() || !Owner()->m_hWnd) return;
  RECT r{0, 0, 0, 0};
  Owner()->GetClientRect(&r);
  const auto widths = SurfVolPaneWidths(r.right - r.left);
  // Widths belong to the real columns, but the splitter is addressed by position among the shown
  // ones. With the callout pane hidden, an owner 1000 wide gives positions 0 and 1 widths of 500
  // and 300; the shares are not scaled up.
  int position = 0;
  for (int real : splitter_.ShownColumns())
    if (real >= 0 && real < static_cast<int>(widths.size()) && position < splitter_.GetColumnCount())
      splitter_.SetColumnInfo(position++, widths[static_cast<std::size_t>(real)], 0);
  splitter_.RecalcLayout();
}

// Copy (5044) and copy all (5045) go to the first of the two grids that can copy, so pane 0 wins
// when both can. They end here even when neither can, and never reach the base class.
void CSVParamsFrame2::OnCommand(int id) {
  if (id == 5044 || id == 5045) {
    CGridFrame* pane = nullptr;
    for (int i = 0; i < 2 && !pane; ++i)
      if (CGridFrame* g = GridPane(i); g && g->CanCopy()) pane = g;
    if (pane && pane->GetControl()) {
      if (id == 5044)
        pane->GetControl()->Copy();
      else
        pane->GetControl()->CopyAll();
    }
    return;
  }
  CMVFrame::OnCommand(id);
}

void CSVParamsFrame2::Activate(int cmdShow) {
  ActivateFrame(cmdShow);
  // False re-evaluates the callout button without adding the buttons a second time.
  if (Owner() && Owner()->GetPanels().toolbar) Owner()->GetPanels().toolbar->InitButtons(false);
}

LRESULT CSVParamsFrame2::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // Set before the base class handles the message, so that whatever runs meanwhile already reads
  // the new state.
  if (msg == WM_SHOWWINDOW) showing_ = wp != 0;
  const LRESULT r = CMVFrame::WindowProc(msg, wp, lp);
  // Narrowed or widened, the panes keep their shares: the splitter alone would keep the first
  // panes' widths and leave the callout pane what is left, nothing in a narrow task pane.
  if (msg == WM_SIZE) ShareColumns();
  // Shown or hidden by the stack: the toolbar looks at its callout button again.
  if (msg == WM_SHOWWINDOW && Owner() && Owner()->GetPanels().toolbar) Owner()->GetPanels().toolbar->InitButtons(false);
  return r;
}

bool CSVParamsFrame2::ShowHelp() {
  auto plot = Plot();
  // Kind 2 gets the surface topic and other kinds the volume topic; without a plot the surface
  // topic is used.
  if (plot && plot->GetParametersKind() != 2) return results_panel::ShowHelpTopic(9310, "hlp_volume_parameters");
  return results_panel::ShowHelpTopic(6031, "hlp_surface_parameters");
}

bool CSVParamsTimeFrame2::ShowHelp() { return results_panel::ShowHelpTopic(6031, "hlp_surface_parameters"); }

// ---- Toolbar ----

CSVParamsFrame2* CSVParamsToolBar::Panel0() const {
  if (!owner || owner->GetPanels().frames.empty()) return nullptr;
  return dynamic_cast<CSVParamsFrame2*>(owner->GetPanels().frames[0]);
}

void CSVParamsToolBar::InitButtons(const bool& withSystemButtons) {
  CMVParamsToolBar::InitButtons(withSystemButtons);
  if (withSystemButtons) {
    AddButton(-1, 1, nullptr, nullptr);
    AddButton(16922, 0, L"IDB_DB_DISPLAY_ALL_CALLOUTS", nullptr);
    for (int id : {5059, 5060, 16045, 5044, 5045, 16922})
      results_panel::ShowButtonText(*this, id, results_panel::ButtonLabel(*this, id));
  }
  // Evaluated on each call, with or without system buttons: the callout button stays hidden unless
  // panel 0 is showing and the plot's options enable callouts.
  bool show = false;
  CSVParamsFrame2* panel = Panel0();
  if (panel && panel->m_hWnd && panel->Showing() && owner) {
    auto plot = QueryZNQInterface<IZNQSurfVolParametersPlot>(owner->GetInitializeData().hostObject);
    boost::shared_ptr<SurfVolPlotOptions> options;
    if (plot) plot->GetOptions(options);
    show = options && options->AreCalloutsEnabled();
  }
  results_panel::HideButton(*this, 16922, !show);
}

void CSVParamsToolBar::UpdateCommandUI(mfc::CCmdUI* ui) {
  if (ui && ui->m_nID == 16922) {
    CSVParamsFrame2* panel = Panel0();
    // Greyed while the callouts are displayed; without a controller the button's state is left
    // untouched.
    if (panel && panel->Controller()) ui->Enable(!panel->Controller()->AreCalloutsDisplayed());
    return;
  }
  CMVParamsToolBar::UpdateCommandUI(ui);
}

void CSVParamsToolBar::OnCommand(const int& id) {
  if (id == 16922) {
    CSVParamsFrame2* panel = Panel0();
    if (panel && panel->IsShown() && panel->Controller())
      panel->Controller()->DisplayAllCallouts(panel->GetCalloutPaneWindow());
    return;
  }
  CMVParamsToolBar::OnCommand(id);
}
