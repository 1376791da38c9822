#include "panels/engineering/flux_balance/flux_balance_frame.h"

#include <boost/make_shared.hpp>

#include "common/services/help_strings.h"
#include "panels/engineering/flux_balance/button_table.h"
#include "panels/engineering/panel_shared/engineering_texts.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"

namespace flux_balance {

namespace {
// The panes' shares of the width: parts, table, chart.
constexpr double kFractions[3] = {0.15, 0.65, 0.2};
}  // namespace

// ---- The UI object ----

void CFluxBalanceFrame::CManipulatorUI::ClosePanel() {
  if (frame_) frame_->ClosePanel();
}

void CFluxBalanceFrame::CManipulatorUI::ShowRightPane(bool show) {
  if (!frame_ || !frame_->splitter_.m_hWnd) return;
  if (show)
    frame_->splitter_.ShowColumn(2);
  else
    frame_->splitter_.HideColumn(2);
}

void CFluxBalanceFrame::CManipulatorUI::ShowLeftPane(bool show) {
  if (!frame_ || !frame_->splitter_.m_hWnd) return;
  if (show)
    frame_->splitter_.ShowColumn(0);
  else
    frame_->splitter_.HideColumn(0);
}

void CFluxBalanceFrame::CManipulatorUI::UpdateToolbar() {
  if (frame_ && frame_->toolbar_) frame_->toolbar_->UpdateButtonVisibility();
}

// ---- The frame ----

CFluxBalanceFrame::CFluxBalanceFrame() : ui_(boost::make_shared<CManipulatorUI>(this)) {}

CFluxBalanceFrame::~CFluxBalanceFrame() {
  // Only what creation pushed and announced is popped and withdrawn: a host that never answered
  // leaves the view service's stack and panel codes untouched.
  if (viewService_) {
    if (pushed_) viewService_->PopPanelState();
    if (announced_) viewService_->RemovePanelCode(kPanelCode);
  }
  viewService_.reset();
  // The core may still hold the UI weakly, or strongly through a copy it locked: either way
  // nothing reaches this frame any more.
  ui_->Detach();
  ui_.reset();
  manipulator_.reset();
  host_.reset();
}

HWND CFluxBalanceFrame::PaneWindow(int column) const {
  if (!splitter_.m_hWnd) return nullptr;
  mfc::CWnd* pane = splitter_.RealPane(0, column);
  return pane ? pane->m_hWnd : nullptr;
}

BOOL CFluxBalanceFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL result = CMVFrame::OnCreateClient(cs, context);
  CTabrixFrame* owner = Owner();
  RECT client{0, 0, 0, 0};
  if (owner && owner->m_hWnd)
    owner->GetClientRect(&client);
  else
    GetClientRect(&client);
  const int width = client.right - client.left, height = client.bottom - client.top;
  if (!splitter_.CreateStatic(this, 1, 3, 0x56000000, 0xE900)) return FALSE;
  laidOutWidth_ = width;
  for (int i = 0; i < 3; ++i) {
    if (!splitter_.CreateView(0, i, RUNTIME_CLASS(CMVFrameEx), SIZE{static_cast<int>(width * kFractions[i]), height},
                              context))
      return FALSE;
    // The core sizes what it puts into the panes.
    if (auto* pane = dynamic_cast<CMVFrameEx*>(splitter_.RealPane(0, i))) pane->fitChild = false;
  }
  if (!owner) return result;
  host_ = QueryZNQInterface<IZNQFluxBalance>(owner->GetInitializeData().hostObject);
  if (!host_) return result;
  viewService_ = owner->GetViewService();
  if (viewService_) {
    viewService_->AddPanelCode(kPanelCode);
    announced_ = true;
    viewService_->PushPanelState(0, 0);
    pushed_ = true;
  }
  host_->CreateManipulator(manipulator_, PaneWindow(0), PaneWindow(1), PaneWindow(2),
                           boost::weak_ptr<IZNQFluxBalanceManipulatorUI>(ui_));
  // The panel record may hold another panel's toolbar: only our own kind is taken.
  toolbar_ = dynamic_cast<CFluxBalanceToolbar*>(owner->GetPanels().toolbar.get());
  if (toolbar_) toolbar_->UpdateButtonVisibility();
  return result;
}

void CFluxBalanceFrame::OnLayout(bool) {
  if (!m_hWnd || !splitter_.m_hWnd) return;
  RECT r{};
  GetClientRect(&r);
  // The panes keep their shares of the width when the panel is resized (otherwise the last
  // pane would take every pixel gained); a width dragged by the user scales along. The shares
  // are kept as fractions: widths scaled from widths lost them in a pane so narrow that the
  // splitter had squeezed a column, and the table's pane then stayed a sliver when widened.
  const int columns = splitter_.GetColumnCount();
  if (r.right > 0 && r.right != laidOutWidth_) {
    // A drag moves a column inside a splitter of the same width; a splitter already resized
    // has squeezed its columns itself, which is no drag.
    RECT now{};
    splitter_.GetClientRect(&now);
    const bool sameSplitter = now.right == laidOutWidth_;
    for (int c = 0; c + 1 < columns && c < 2; ++c) {
      int current = 0, min = 0;
      splitter_.GetColumnInfo(c, current, min);
      if (sameSplitter && laidOut_[c] >= 0 && current != laidOut_[c] && laidOutWidth_ > 0)
        shares_[c] = static_cast<double>(current) / laidOutWidth_;
      splitter_.SetColumnInfo(c, static_cast<int>(r.right * shares_[c]), min);
    }
    laidOutWidth_ = r.right;
  }
  splitter_.MoveWindow(0, 0, r.right, r.bottom, TRUE);
  splitter_.RecalcLayout();
  for (int c = 0; c + 1 < columns && c < 2; ++c) {
    int min = 0;
    splitter_.GetColumnInfo(c, laidOut_[c], min);
  }
}

void CFluxBalanceFrame::UpdateContent() {
  if (manipulator_) manipulator_->UpdateContent();
}

bool CFluxBalanceFrame::ShowHelp() {
  services::HelpTopic{17001, "hlp_flux_plot"}.Show();
  return true;
}

void CFluxBalanceFrame::OnCommand(int id) {
  const int index = ButtonIndex(id);
  if (index < 0) {
    CMVFrame::OnCommand(id);
    return;
  }
  // Keep the manipulator alive through the call: the core may close the panel from inside it.
  const auto manipulator = manipulator_;
  CFluxBalanceToolbar* toolbar = toolbar_;
  const boost::weak_ptr<CManipulatorUI> alive = ui_;
  if (manipulator) manipulator->ExecuteButton(index);
  if (id == 5502 || id == 5091 || alive.expired()) return;
  if (toolbar) toolbar->UpdateButtonVisibility();
}

void CFluxBalanceFrame::UpdateCommandUI(mfc::CCmdUI* ui) {
  if (!ui || !manipulator_) return;
  const int index = ButtonIndex(static_cast<int>(ui->m_nID));
  if (index < 0) return;
  ui->SetCheck(manipulator_->IsButtonChecked(index) ? 1 : 0);
  ui->Enable(manipulator_->IsButtonEnabled(index) ? TRUE : FALSE);
}

// ---- The toolbar ----

BOOL CFluxBalanceToolbar::GetButtonText(UINT id, mfc::CString& text) {
  const int index = ButtonIndex(static_cast<int>(id));
  if (frame_ && index >= 0) {
    text = mfc::CString(engineering::EngText(static_cast<unsigned>(ButtonTextId(index))).c_str());
    return TRUE;
  }
  return CMVToolBarEx::GetButtonText(id, text);
}

void CFluxBalanceToolbar::InitButtons(const bool& withSystemButtons) {
  if (withSystemButtons) {
    const auto style = static_cast<DWORD>(SendMessage(TB_GETEXTENDEDSTYLE));
    SendMessage(TB_SETEXTENDEDSTYLE, 0, static_cast<LPARAM>(style | TBSTYLE_EX_DRAWDDARROWS));
    for (const ToolbarPlace& place : ToolbarLayout()) {
      if (place.index < 0)
        AddButton(0, 1, nullptr, nullptr);
      else
        AddButton(ButtonCommand(place.index), 0, place.bitmap, L"");
    }
    if (owner && owner->Stack()) frame_ = dynamic_cast<CFluxBalanceFrame*>(owner->Stack()->GetPanel(0));
  }
  CMVToolBarEx::InitButtons(withSystemButtons);
}

void CFluxBalanceToolbar::UpdateButtonVisibility() {
  if (!frame_ || !m_hWnd) return;
  const auto manipulator = frame_->Manipulator();
  if (!manipulator) return;
  for (int index = 0; index < kButtonCount; ++index) {
    const bool visible = manipulator->IsButtonVisible(index);
    SendMessage(TB_HIDEBUTTON, static_cast<WPARAM>(ButtonCommand(index)), visible ? FALSE : TRUE);
  }
  UpdateSeparators();
}

void RegisterFluxBalanceTabrixEntry() {
  tabrix::RegisterPanelEntry(kFluxBalanceTabrixEntry, [](tabrix::PanelBuild& b) {
    if (!QueryZNQInterface<IZNQFluxBalance>(b.data.hostObject)) return;
    b.record.toolbar = boost::make_shared<CFluxBalanceToolbar>();
    b.record.frames.push_back(new CFluxBalanceFrame);
    b.fraction = 0.33;
  });
}

void UnregisterFluxBalanceTabrixEntry() { tabrix::RegisterPanelEntry(kFluxBalanceTabrixEntry, {}); }

}  // namespace flux_balance
