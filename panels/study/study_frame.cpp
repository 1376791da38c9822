#include "panels/study/study_frame.h"

#include <algorithm>

#include <boost/make_shared.hpp>

#include "panels/host/keyboard_walk.h"
#include "panels/study/panel_strings.h"
#include "panels/study/target_value_dialog.h"
#include "platform/base/message_box.h"
#include "platform/host/progress_strip.h"
#include "platform/winapi/winapi.h"

namespace ParametricStudy {

namespace {
constexpr long kFrameDone = 0, kFrameFailed = 3, kFrameBadTab = 11;
// The first strip, left to right.
const int kStripOrder[] = {tabInput, tabCriteria, tabOutput, tabScenarios, tabCalibration, tabPlots};
// Each page's title text and tab picture, by tab type.
constexpr int kStudyTabTitles[] = {6292, 6407, 6293, 6456, 6496, 5807};
const wchar_t* const kStudyTabBitmaps[] = {L"IDB_DB_PRE", L"IDB_A_PS_RESULTS", L"IDB_A_PS_SCENARIO",
                                           L"IDB_DB_TREE_PARAMETRIC_STUDY_OPTIMIZE", L"IDB_DB_CALIBRATION",
                                           L"IDB_A_CURVES"};
// The progress strip's height when the frame carries it itself.
constexpr int kStudyProgressHeight = 22;

// The idle command update (no disabling of handlerless commands) to every window below `window`.
void SendStudyIdleUpdate(HWND window) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  for (HWND child : children) {
    if (!IsWindow(child)) continue;
    SendMessageW(child, WM_IDLEUPDATECMDUI, 0, 0);
    if (IsWindow(child)) SendStudyIdleUpdate(child);
  }
}
}  // namespace

// ---- tab strip ------------------------------------------------------------------------------

StudyTabItem::StudyTabItem(Frame& frame, int tab)
    : CMVTabFrameItem(mfc::CString(PanelText(kStudyTabTitles[tab]).c_str()), kStudyTabBitmaps[tab]),
      m_frame(frame),
      m_tab(tab) {}

bool StudyTabItem::CreateContent() {
  // The page window carries its title, so that a dump of the panel names the page shown.
  SetWindowText(Title().GetString());
  return true;
}

void StudyTabItem::OnTabSelected() { m_frame.OnStripTab(m_tab); }

CMVTabFrameItem* StudyTabStrip::ItemAt(int index) const {
  int i = 0;
  for (auto* item : Items())
    if (item->HasTab() && i++ == index) return item;
  return nullptr;
}

void StudyTabStrip::OnTabSelected(int index) {
  CMVTabFrameItem* chosen = ItemAt(index);
  CMVTabFrame::OnTabSelected(index);
  // A compare page is current now: no study page is.
  if (chosen && !dynamic_cast<StudyTabItem*>(chosen)) m_frame.m_selected = -1;
}

// ---- frame ----------------------------------------------------------------------------------

Frame::Frame(boost::shared_ptr<IZNQParametricStudyDlg> controller)
    : m_controller(std::move(controller)),
      m_input(kInputToolbar, tabInput, [this] { return Handler(); }),
      m_output(kOutputToolbar, tabOutput, [this] { return Handler(); }),
      m_scenarios(kScenarioToolbar, tabScenarios, [this] { return Handler(); }),
      m_criteria(kCriteriaToolbar, tabCriteria, [this] { return Handler(); }),
      m_calibrationPage(kCalibrationToolbar, tabCalibration, [this] { return Handler(); }),
      m_plots(kPlotsToolbar, tabPlots, [this] { return Handler(); }),
      m_paramList(m_input),
      m_goalList(m_output, false),
      m_criteriaList(m_criteria, true),
      m_table(m_scenarios),
      m_inputSide(m_input),
      m_outputSide(m_output),
      m_scenarioSide(m_scenarios),
      m_criteriaSide(m_criteria),
      m_calibrationSide(m_calibration),
      m_plotsTab(m_plots, m_controller ? m_controller->GetVantorPlots() : nullptr,
                 [this] { return m_controller ? m_controller->GetUnitsConverter() : nullptr; }),
      m_mainToolbar(boost::make_shared<MainToolbar>()) {
  for (int tab = 0; tab < 6; ++tab) m_tabItems[tab] = std::make_unique<StudyTabItem>(*this, tab);
}

void Frame::SetProgressHost(
    HWND parent, std::function<void(const boost::shared_ptr<znq_controls::IZNQProgressCtrl>&)> place) {
  if (m_window) return;
  m_progressParent = parent;
  m_placeProgress = std::move(place);
}

void Frame::SetMainToolbar(boost::shared_ptr<MainToolbar> toolbar) {
  if (!toolbar || m_window) return;
  m_mainToolbar = std::move(toolbar);
  m_hostMainToolbar = true;
}

ParametricStudy::Toolbar* Frame::TabToolbar(int tab) const {
  return tab >= 0 && tab < 6 ? m_tabToolbars[tab].get() : nullptr;
}

void Frame::RefreshTabToolbar(int tab) {
  if (ParametricStudy::Toolbar* bar = TabToolbar(tab)) bar->UpdateButtons();
}

Frame::~Frame() {
  m_compare->Release();
  // The controller must not reach the panel once its parts start to go.
  if (m_controller && m_registered) m_controller->ReleaseUI();
  m_registered = false;
  // The compare pages leave the strip before it goes with the frame's window.
  if (m_tabStrip && m_compare->Strip() == m_tabStrip) m_compare->SetStrip(nullptr);
  if (m_window) DestroyWindow(m_window);
  m_tabStrip = nullptr;
  m_progress.reset();
}

IZNQParametricStudyEventsHandler* Frame::Handler() const {
  return m_controller ? m_controller->GetEventsHandler() : nullptr;
}

bool Frame::Create(HWND parent, int width, int height) {
  m_window = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height, parent,
                             nullptr, nullptr, nullptr);
  if (!m_window) return false;
  // The tab strip with the six pages, in the first strip's order; each page's window is made
  // with its tab.
  {
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    m_tabStrip = new StudyTabStrip(*this);
    if (!m_tabStrip->Create(nullptr, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                            RECT{0, 0, width, height}, mfc::CWnd::FromHandle(m_window), nullptr, 0, nullptr)) {
      delete m_tabStrip;
      m_tabStrip = nullptr;
      return false;
    }
    m_tabStrip->ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    for (int tab : kStripOrder) m_tabStrip->AddTab(m_tabItems[tab].get());
    if (!m_tabStrip->CreateTabCtrl()) return false;
  }
  for (int tab = 0; tab < 6; ++tab) {
    m_pages[tab] = m_tabItems[tab]->m_hWnd;
    if (!m_pages[tab]) return false;
  }
  // The progress strip: in the host's bottom bar when a host gives one, else at the frame's
  // bottom.
  m_progress = znq_controls::CreateProgressCtrl(boost::any(m_progressParent ? m_progressParent : m_window));
  if (m_progress && m_progressParent && m_placeProgress) m_placeProgress(m_progress);
  m_mainToolbar->SetEventsSource([this] { return Handler(); });
  if (!m_hostMainToolbar) {
    // No panel host made the toolbar: the frame carries it at its top.
    if (!m_mainToolbar->CreateIn(m_window)) return false;
    m_ownMainToolbarWindow = true;
  }
  for (int tab = 0; tab < 6; ++tab) {
    m_tabToolbars[tab] = MakeTabToolbar(Page(tab), m_pages[tab]);
    if (!m_tabToolbars[tab]) return false;
    SetPageToolbarWindow(tab, m_tabToolbars[tab]->m_hWnd);
  }
  if (!m_runSelector.Create(m_pages[tabScenarios])) return false;
  // Each list sits in the left pane of its page's splitter, the page's flyout in the right.
  if (!m_inputSide.Create(m_pages[tabInput], [this](HWND pane) { return m_paramList.Create(pane); }) ||
      !m_outputSide.Create(m_pages[tabOutput], [this](HWND pane) { return m_goalList.Create(mfc::CWnd::FromHandle(pane), 0); }) ||
      !m_criteriaSide.Create(m_pages[tabCriteria], [this](HWND pane) { return m_criteriaList.Create(mfc::CWnd::FromHandle(pane), 1); }) ||
      !m_scenarioSide.Create(m_pages[tabScenarios], [this](HWND pane) { return m_table.Create(pane); }) ||
      !m_calibrationSide.Create(m_pages[tabCalibration],
                                m_controller ? boost::any(m_controller->GetUnitsConverter()) : boost::any()))
    return false;
  // The experiment box takes its place on the calibration toolbar's row: a drop-down as wide as
  // a button plus the list's arrow, and never too narrow for its picture (the box keeps the
  // height of its field when the row's pictures are small).
  Toolbar& calibrationBar = *m_tabToolbars[tabCalibration];
  const RECT boxPlace =
      MakeControlPlace(calibrationBar, CalibrationTab::kBoxId,
                       std::max(calibrationBar.ButtonHeight() + GetSystemMetrics(SM_CXVSCROLL),
                                m_calibration.Box().ButtonLookWidth()));
  if (!IsRectEmpty(&boxPlace)) m_calibration.MoveBoxTo(calibrationBar.m_hWnd, boxPlace);
  if (!m_plotsTab.CreateContent(m_pages[tabPlots], m_tabToolbars[tabPlots]->m_hWnd,
                                m_controller ? boost::any(m_controller->GetUnitsConverter()) : boost::any()))
    return false;
  m_calibration.SetExportRequest([this](const znq_shared_array<int>& experiments, bool measurement) {
    if (m_controller) m_controller->ExportCalibrationModels(experiments, measurement);
  });
  host::MarkControlParents(m_window);
  SetStudyTabStops();
  for (int tab : kStripOrder) m_strip.push_back(tab);
  m_selected = tabInput;
  // The compare feature pages share the strip, after the study's pages.
  m_compare->SetStrip(m_tabStrip);
  Layout(width, height);
  ActivateQuietly(tabInput);
  ShowSelectedPage();
  // The compare frame has its session and the study's parameters before the controller speaks.
  m_compare->Attach(m_controller.get());
  if (m_controller) {
    m_registered = true;
    m_controller->SetUI(this);
  }
  return true;
}

void Frame::SetStudyTabStops() {
  // Tab walks the panel as it reads: the name box and the main toolbar first (the frame's own
  // toolbar heads its windows), then the tab strip and the page it shows (the page's toolbar,
  // its list or table, the open flyout). The toolbars and the name box are tab stops of their own.
  if (m_ownMainToolbarWindow && m_mainToolbar->m_hWnd)
    ::SetWindowPos(m_mainToolbar->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // A host's panel toolbar carrying the study's main toolbar is made by the host, with its own
  // styles: it becomes a tab stop here.
  if (m_mainToolbar->m_hWnd)
    SetWindowLongPtrW(m_mainToolbar->m_hWnd, GWL_STYLE, GetWindowLongPtrW(m_mainToolbar->m_hWnd, GWL_STYLE) | WS_TABSTOP);
  if (m_tabStrip && m_tabStrip->Tabs().m_hWnd)
    SetWindowLongPtrW(m_tabStrip->Tabs().m_hWnd, GWL_STYLE,
                      GetWindowLongPtrW(m_tabStrip->Tabs().m_hWnd, GWL_STYLE) | WS_TABSTOP);
}

void Frame::RecalcLayout(bool flag) {
  if (!m_window) return;
  RECT client{};
  if (HWND parent = GetParent(m_window)) GetClientRect(parent, &client);
  Layout(static_cast<int>(client.right - client.left), static_cast<int>(client.bottom - client.top), flag);
  m_compare->Layout(flag);
}

bool Frame::NeedsIdleUpdate() const { return !m_compare || m_compare->IsReady(); }

void Frame::UpdatePagesCommandUI() {
  for (int tab : {tabInput, tabOutput, tabScenarios, tabCriteria, tabCalibration, tabPlots})
    if (HWND page = PageWindow(tab)) SendStudyIdleUpdate(page);
}

void Frame::Layout(int width, int height, bool flag) {
  if (!m_window) return;
  m_width = width;
  m_height = height;
  MoveWindow(m_window, 0, 0, width, height, TRUE);
  constexpr int kToolbarHeight = 28;
  int top = 0;
  if (m_ownMainToolbarWindow && m_mainToolbar->m_hWnd) {
    top = m_mainToolbar->RowHeight();
    m_mainToolbar->MoveWindow(2, 2, std::max(0, width - 2), std::max(0, top - 4), TRUE);
    m_mainToolbar->RepositionControls();
  }
  // The progress strip the frame carries itself sits at its bottom.
  int bottom = 0;
  if (m_progress && !m_progressParent) {
    bottom = kStudyProgressHeight;
    if (HWND strip = host::ProgressWindow(*m_progress))
      MoveWindow(strip, 0, std::max(top, height - bottom), width, bottom, TRUE);
  }
  if (!m_tabStrip || !m_tabStrip->m_hWnd) return;
  m_tabStrip->MoveWindow(0, top, width, std::max(0, height - top - bottom), TRUE);
  m_tabStrip->OnLayout(flag);
  // Every page, in the strip or not, takes the page area below the tabs.
  const RECT area = m_tabStrip->Tabs().PageRect();
  const int pageWidth = std::max(0, static_cast<int>(area.right - area.left));
  const int pageHeight = std::max(0, static_cast<int>(area.bottom - area.top));
  for (HWND page : m_pages)
    if (page) MoveWindow(page, area.left, area.top, pageWidth, pageHeight, TRUE);
  // Each page: its toolbar in the top row, the content below it.
  for (const auto& bar : m_tabToolbars)
    if (bar && bar->m_hWnd) bar->MoveWindow(3, 3, std::max(0, pageWidth - 6), kToolbarHeight - 6, TRUE);
  const int listTop = kToolbarHeight, listHeight = std::max(0, pageHeight - kToolbarHeight);
  // Below the toolbar the splitter fills the page; its panes fit the list and the flyout.
  for (FlyoutPage* side : {&m_inputSide, &m_outputSide, &m_criteriaSide, &m_scenarioSide})
    side->Move(0, listTop, pageWidth, listHeight);
  m_calibrationSide.Move(0, listTop, pageWidth, listHeight);
  // The run-count selector ends the scenario page's row; the toolbar stops short of it.
  m_runSelector.PlaceAtRowEnd(pageWidth - 3, 3, kToolbarHeight - 6);
  if (ParametricStudy::Toolbar* bar = TabToolbar(tabScenarios); bar && bar->m_hWnd && m_runSelector.Shown())
    bar->MoveWindow(3, 3, std::max(0, pageWidth - 6 - m_runSelector.Width() - 6), kToolbarHeight - 6, TRUE);
  m_plotsTab.Layout(pageWidth, pageHeight);
}

void Frame::SetPageToolbarWindow(int tab, HWND toolbar) {
  if (tab >= tabInput && tab <= tabPlots) m_toolbarWindows[tab] = toolbar;
}

bool Frame::IsOwnWindow(HWND window) {
  if (!window) return false;
  auto toolbar = [&](int tab) {
    const HWND made = m_tabToolbars[tab] ? m_tabToolbars[tab]->m_hWnd : nullptr;
    return (m_toolbarWindows[tab] && window == m_toolbarWindows[tab]) || (made && window == made);
  };
  // The input page's flyout claims its own window and every window inside it.
  auto inputFlyout = [&] {
    HWND dialog = m_inputSide.FlyoutDialog().m_hWnd;
    return dialog && (window == dialog || IsChild(dialog, window));
  };
  return toolbar(tabInput) || inputFlyout() || toolbar(tabOutput) || toolbar(tabScenarios) ||
         m_compare->IsOwnWindow(window) || toolbar(tabCriteria) || toolbar(tabCalibration) || toolbar(tabPlots);
}

FlyoutPage& Frame::FlyoutSide(int tab) {
  switch (tab) {
    case tabOutput: return m_outputSide;
    case tabScenarios: return m_scenarioSide;
    case tabCriteria: return m_criteriaSide;
    default: return m_inputSide;
  }
}

HWND Frame::PageWindow(int tab) const { return tab >= 0 && tab < 6 ? m_pages[tab] : nullptr; }

void Frame::ShowSelectedPage() {
  for (int tab = 0; tab < 6; ++tab)
    if (HWND page = m_pages[tab]) ShowWindow(page, tab == m_selected ? SW_SHOW : SW_HIDE);
}

Tab& Frame::Page(int tab) {
  switch (tab) {
    case tabInput: return m_input;
    case tabOutput: return m_output;
    case tabScenarios: return m_scenarios;
    case tabCriteria: return m_criteria;
    case tabCalibration: return m_calibrationPage;
    default: return m_plots;
  }
}

bool Frame::IsTabEnabled(int tab) const { return m_disabled.count(tab) == 0; }

long Frame::EnableTab(int tab, bool enable) {
  if (tab < tabInput || tab > tabPlots) return kFrameBadTab;
  // The tab stays in the strip; a disabled tab is drawn disabled and cannot be selected.
  if (enable)
    m_disabled.erase(tab);
  else
    m_disabled.insert(tab);
  if (m_tabStrip && m_tabStrip->m_hWnd && m_tabItems[tab]->HasTab())
    m_tabStrip->EnableTab(m_tabItems[tab].get(), enable);
  else if (HWND page = PageWindow(tab))
    EnableWindow(page, enable);
  return kFrameDone;
}

long Frame::SetButtonState(VaristadButton button, int state) {
  for (int tab : {tabInput, tabOutput, tabScenarios, tabCriteria, tabCalibration, tabPlots})
    if (Page(tab).MapsButton(button)) {
      Page(tab).SetButtonState(button, state);
      RefreshTabToolbar(tab);
      return kFrameDone;
    }
  return m_mainToolbar->SetButtonState(button, state) ? kFrameDone : kFrameFailed;
}

long Frame::SetButtonChecked(VaristadButton button, bool checked) {
  for (int tab : {tabInput, tabScenarios})
    if (Page(tab).SetChecked(button, checked)) {
      RefreshTabToolbar(tab);
      return kFrameDone;
    }
  return kFrameFailed;
}

long Frame::IsButtonChecked(VaristadButton button, bool& checked) {
  if (m_input.IsChecked(button, checked) || m_scenarios.IsChecked(button, checked)) return kFrameDone;
  return kFrameFailed;
}

long Frame::SelectTab(int tab) {
  if (tab < tabInput || tab > tabPlots) return kFrameBadTab;
  if (std::find(m_strip.begin(), m_strip.end(), tab) == m_strip.end() || tab == m_selected || !IsTabEnabled(tab))
    return kFrameDone;
  // The strip shows the page; the controller chose it and hears nothing back.
  m_quietSelect = true;
  if (m_tabStrip && m_tabStrip->m_hWnd && m_tabItems[tab]->HasTab())
    m_tabStrip->ActivateTab(m_tabItems[tab].get());
  else
    OnStripTab(tab);
  m_quietSelect = false;
  return kFrameDone;
}

void Frame::ClickTab(int tab) {
  if (tab < tabInput || tab > tabPlots) return;
  if (std::find(m_strip.begin(), m_strip.end(), tab) == m_strip.end() || !IsTabEnabled(tab)) return;
  // The same path as a click on the strip: the strip selects, its page tells the controller.
  if (m_tabStrip && m_tabStrip->m_hWnd && m_tabItems[tab]->HasTab()) {
    m_tabStrip->ActivateTab(m_tabItems[tab].get());
    return;
  }
  OnStripTab(tab);
}

void Frame::OnStripTab(int tab) {
  m_selected = tab;
  ShowSelectedPage();
  m_compare->OnStudyPageSelected();
  // The controller's own choice only brings the plots up to date; a click tells the controller.
  if (m_quietSelect) {
    if (tab == tabPlots) m_plotsTab.Refresh();
  } else if (tab == tabPlots) {
    m_plotsTab.OnTabSelected();
  } else {
    Page(tab).OnTabSelected();
  }
}

void Frame::ActivateQuietly(int tab) {
  if (!m_tabStrip || !m_tabStrip->m_hWnd || !m_tabItems[tab]->HasTab()) return;
  // Already the strip's selection: nothing to redo.
  if (m_tabStrip->Tabs().GetCurSel() == m_tabStrip->TabIndex(m_tabItems[tab].get())) return;
  m_quietSelect = true;
  m_tabStrip->ActivateTab(m_tabItems[tab].get());
  m_quietSelect = false;
}

void Frame::SyncStripItems() {
  if (!m_tabStrip || !m_tabStrip->m_hWnd) return;
  auto inModel = [&](int tab) { return std::find(m_strip.begin(), m_strip.end(), tab) != m_strip.end(); };
  for (int tab = 0; tab < 6; ++tab)
    if (!inModel(tab) && m_tabItems[tab]->HasTab()) m_tabStrip->RemoveTab(m_tabItems[tab].get());
  // A page that comes back goes in before the next page of the model that has a tab, else after
  // the one before it: the strip keeps the model's order, the compare pages stay last.
  for (std::size_t i = 0; i < m_strip.size(); ++i) {
    StudyTabItem* item = m_tabItems[m_strip[i]].get();
    if (item->HasTab()) continue;
    StudyTabItem* before = nullptr;
    for (std::size_t j = i + 1; j < m_strip.size() && !before; ++j)
      if (m_tabItems[m_strip[j]]->HasTab()) before = m_tabItems[m_strip[j]].get();
    if (before) {
      m_tabStrip->InsertTabBefore(item, before);
      continue;
    }
    for (std::size_t j = i; j-- > 0;)
      if (m_tabItems[m_strip[j]]->HasTab()) {
        m_tabStrip->InsertTabAfter(item, m_tabItems[m_strip[j]].get());
        break;
      }
  }
  // A page back in the strip keeps its enabled state.
  for (int tab : m_strip)
    if (m_tabItems[tab]->HasTab()) m_tabStrip->Tabs().EnableTab(m_tabStrip->TabIndex(m_tabItems[tab].get()), IsTabEnabled(tab));
}

bool Frame::Command(int tab, int command) {
  const bool taken = Page(tab).OnCommand(command);
  RefreshTabToolbar(tab);
  return taken;
}

long Frame::ShowMessage(const wchar_t* text, const wchar_t* caption, ZNQMessageBoxOptions_e options,
                        ZNQMessageBoxResults_e& result) {
  if (!text || !caption) return kFrameBadTab;
  UINT style = MB_OK;
  if (options & mboYesNoCancel)
    style = MB_YESNOCANCEL;
  else if (options & mboYesNo)
    style = MB_YESNO;
  else if (options & mboOkCancel)
    style = MB_OKCANCEL;
  if (options & mboErrorIcon) style |= MB_ICONERROR;
  // Owned by the window that has the keyboard focus, as every box of the host is.
  switch (MessageBoxW(GetFocus(), text, caption, style)) {
    case IDOK: result = mbrOk; break;
    case IDYES: result = mbrYes; break;
    case IDNO: result = mbrNo; break;
    default: result = mbrCancel; break;
  }
  return kFrameDone;
}

long Frame::RunWithHostObject(const std::function<void(void*)>& callback) {
  if (callback) callback(nullptr);  // the stand-in host has no 3D view to lend
  return kFrameDone;
}

long Frame::SetStudyType(VaristadMode mode) {
  m_studyType = mode;
  for (int tab : {tabInput, tabOutput, tabScenarios, tabCriteria}) {
    Page(tab).SetStudyType(mode);
    if (ParametricStudy::Toolbar* bar = TabToolbar(tab)) {
      bar->SetStudyType(mode);
      ApplyTabVisibility(*bar, Page(tab));
    }
  }
  m_table.SetStudyType(mode);
  m_paramList.SetStudyMode(mode);
  m_goalList.SetStudyMode(mode);
  m_criteriaList.SetStudyMode(mode);
  m_runSelector.Show(m_scenarios.RunSelectorShown());
  if (m_window) {
    RECT client{};
    GetClientRect(m_window, &client);
    Layout(client.right, client.bottom);
  }
  return m_mainToolbar->SetStudyType(mode);
}

long Frame::SetStudyTypeState(int studyType, int state) {
  return m_mainToolbar->SetStudyTypeState(studyType, state);
}

long Frame::ShowTargetValueDialog(const VaristadTargetValueCallbacks& callbacks, VaristadTargetValue& target,
                                  int& outcome) {
  RunTargetValueDialog(m_window, callbacks, target, outcome);
  return kFrameDone;
}

long Frame::SetProgress(double fraction, int total) {
  m_progressFraction = fraction;
  m_progressTotal = total;
  if (!m_progress) return kFrameFailed;
  m_progress->SetPos(ProgressFraction());
  return kFrameDone;
}

long Frame::SetProgressText(const wchar_t* text) {
  m_progressText = text ? text : L"";
  if (!m_progress) return kFrameFailed;
  m_progress->SetText(m_progressText.c_str());
  return kFrameDone;
}

long Frame::SetStudyNames(const znq_shared_array<int>& modes, const znq_shared_array<CZNQString>& names,
                          const CZNQString& detail, const CZNQString& bracket, bool automatic) {
  return m_mainToolbar->SetStudyNames(modes, names, detail, bracket, automatic);
}

long Frame::GetStudyName(CZNQString& name, bool& differs) { return m_mainToolbar->GetStudyName(name, differs); }

long Frame::SetStudyNameReadOnly() { return m_mainToolbar->SetStudyNameReadOnly(); }

void Frame::PutBack(int tab, int beside, bool after) {
  if (std::find(m_strip.begin(), m_strip.end(), tab) != m_strip.end()) return;
  auto at = std::find(m_strip.begin(), m_strip.end(), beside);
  if (after && at != m_strip.end()) ++at;
  m_strip.insert(at, tab);
}

void Frame::TakeOut(int tab) {
  m_strip.erase(std::remove(m_strip.begin(), m_strip.end(), tab), m_strip.end());
  if (m_selected == tab) m_selected = tabInput;
}

long Frame::UpdateTabs(bool criteria, bool output) {
  const TabSet set = TabsFor(m_studyType, criteria, output);
  // Pages that come back go in beside the scenarios page, which never leaves: calibration
  // before it, output before it with criteria before output, plots after it.
  if (set.calibration)
    PutBack(tabCalibration, tabScenarios, false);
  else
    TakeOut(tabCalibration);
  if (output) {
    PutBack(tabOutput, tabScenarios, false);
    if (criteria)
      PutBack(tabCriteria, tabOutput, false);
    else
      TakeOut(tabCriteria);
  } else {
    TakeOut(tabOutput);
    TakeOut(tabCriteria);
  }
  if (set.plots)
    PutBack(tabPlots, tabScenarios, true);
  else
    TakeOut(tabPlots);
  SyncStripItems();
  if (m_selected >= 0) ActivateQuietly(m_selected);
  if (m_width > 0) Layout(m_width, m_height);
  ShowSelectedPage();
  m_compare->RefreshFeatureTabs();
  return kFrameDone;
}

IZNQParametricStudyCompareTab* Frame::GetCompareTabs() { return m_compare->Tabs(); }

}  // namespace ParametricStudy
