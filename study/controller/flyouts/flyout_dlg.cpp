// The flyout frame and the controller's open-flyout slot.
#include "study/controller/flyouts/flyout_dlg.h"

#include <utility>

#include "study/controller/study_interfaces.h"

// Runs a flyout from construction to destruction: the constructor puts buttons and handlers on the
// pane and shows it, and the destructor undoes this. A button click ends in the host's
// CloseFlyout, which destroys the frame, so the handlers touch no member after that call. The slot
// below owns the open flyout and, on Close, may ask for an options flyout chosen by study mode.
CFlyoutDlg::CFlyoutDlg(IFlyoutHost* host, const wchar_t* title, int pane, bool silent)
    : m_host(host), m_pane(pane) {
  // Remembering the host here pairs the notices: the destructor sends the closed one only if this
  // is set, even when no pane was found.
  if (!silent && m_host) {
    m_noticeHolder = m_host;
    m_noticeHolder->OnFlyoutOpened();
  }
  IZNQParametricStudyFlyout* flyout = GetFlyout();
  if (!flyout) return;
  flyout->AddButton(flyout_button::kCancel, flyout_button::kCancelBitmap, nullptr,
                    flyout_button::kOkCancelRow);
  flyout->AddButton(flyout_button::kOk, flyout_button::kOkBitmap, nullptr, flyout_button::kOkCancelRow);
  AddConnection(flyout->ConnectButtonClicked(flyout_button::kOk, [this] { OnOK(); }));
  AddConnection(flyout->ConnectButtonClicked(flyout_button::kCancel, [this] { OnCancel(); }));
  flyout->SetTitle(title ? title : L"");
  flyout->SetBackgroundColor(0);
  flyout->SetHint(0);
  flyout->ShowPane(true);
}

CFlyoutDlg::~CFlyoutDlg() {
  // The pane is looked up again because the panel may have gone since opening; hiding is then
  // skipped.
  if (IZNQParametricStudyFlyout* flyout = GetFlyout()) flyout->ShowPane(false);
  // Break the handlers first to last, so no handler of this object can run from here on.
  for (FlyoutConnection& connection : m_connections) connection.reset();
  m_connections.clear();
  if (m_noticeHolder) m_noticeHolder->OnFlyoutClosed();
}

IZNQParametricStudyFlyout* CFlyoutDlg::GetFlyout() const {
  IZNQParametricStudyUI* ui = m_host ? m_host->GetUI() : nullptr;
  if (!ui) return nullptr;
  switch (m_pane) {
    case paneInput:
      return ui->GetInputFlyout();
    case paneOutput:
      return ui->GetOutputFlyout();
    case paneScenarios:
      return ui->GetScenarioFlyout();
    case paneCriteria:
      return ui->GetCriteriaFlyout();
    default:
      return nullptr;
  }
}

long CFlyoutDlg::AddConnection(const FlyoutConnection& connection) {
  m_connections.push_back(connection);
  return 0;
}

void CFlyoutDlg::OnOK() {
  if (!m_host) return;
  CZNQString message;
  if (Apply(message)) {
    // Must precede CloseFlyout, since derived destructors read the mark during that call.
    m_notApplied = 0;
    // This object is destroyed inside the call; nothing of it may be used afterwards.
    m_host->CloseFlyout();
    return;
  }
  if (!message.IsEmpty()) m_host->ShowMessageBox(message.c_str(), mboOk);
}

void CFlyoutDlg::OnCancel() {
  if (m_host) m_host->CloseFlyout();
}

OptionsFlyoutKind OptionsFlyoutOfMode(VaristadMode mode) {
  switch (mode) {
    case modeGoalOptimization:
    case modeExternalOptimizer:
    case modeVANTOR:
      return OptionsFlyoutKind::StudyOptions;
    case modeDesignOfExperiments:
    case modeCalibration:
      return OptionsFlyoutKind::ExperimentsOptions;
    case modeCharacterization:
      return OptionsFlyoutKind::CharacterizationOptions;
    default:
      return OptionsFlyoutKind::None;
  }
}

CFlyoutDlg* COpenFlyout::Open(const Factory& make) {
  // Destroying first matters when both flyouts use the same pane: the old destructor would
  // otherwise hide what the new constructor had just shown.
  Discard();
  if (make) m_open = make();
  return m_open.get();
}

void COpenFlyout::Close(VaristadMode mode) {
  Discard();
  if (!m_reopen) return;
  // Cleared before the handler runs, so a flag set again inside it survives. The request is used
  // up even when the mode maps to None.
  m_reopen = false;
  const OptionsFlyoutKind kind = OptionsFlyoutOfMode(mode);
  if (kind != OptionsFlyoutKind::None && m_reopenHandler) m_reopenHandler(kind);
}

void COpenFlyout::Discard() {
  // Out of the slot first: a destructor that asks for the open flyout finds none.
  std::unique_ptr<CFlyoutDlg> closing = std::move(m_open);
  closing.reset();
}
