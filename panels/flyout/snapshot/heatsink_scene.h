// The heatsink example on the stand-in core with the study controller on a panel whose four
// flyout panes are flyout dialogs: what the flyout snapshots draw and the end-to-end tests
// drive.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/signals2/connection.hpp>

// The study's headers first: the window layer's macros would clash with the task library's.
#include "study/controller/headless_view.h"
#include "study/controller/parametric_study_dlg.h"
#include "standin/standin_core.h"
#include "platform/runtime/executor.h"
#include "panels/flyout/flyout_dialog.h"

namespace flyout_scene {

namespace fs = std::filesystem;
using namespace ParametricStudy;

class SceneApp : public IZNQApp {
 public:
  std::shared_ptr<platform::core::IZNQDocument> document;
  std::shared_ptr<platform::core::IZNQDocument> GetActiveDocument() override { return document; }
  std::shared_ptr<platform::core::IZNQHostUI> GetHostUIObject() override { return {}; }
  bool RefusesRuns() override { return false; }
};

class SceneContainer : public IZNQModelViewControlContainerForActiveX {
 public:
  boost::shared_ptr<IZNQParametricStudyDlg> kept;
  long OpenPanel(const CZNQString&, const wchar_t*, const std::shared_ptr<void>&,
                 const boost::shared_ptr<IZNQParametricStudyDlg>& study, std::shared_ptr<void>&) override {
    kept = study;
    return 0;
  }
  void PanelExists(const CZNQString&) override {}
  boost::signals2::connection RegisterNamePredicate(std::function<bool(const wchar_t*)>) override { return {}; }
};

/// The study panel of the scene: a window holding the four panes' flyout dialogs side by side
/// with nothing else; only the shown pane is visible, and the window takes its width.
class ScenePanel : public CHeadlessStudyView, public EventsHandler {
 public:
  struct Pane : FlyoutPaneManipulator {
    ScenePanel* panel = nullptr;
    std::unique_ptr<Flyout::Dialog> dialog;
    void ShowFlyoutPane(bool show) override {
      dialog->ShowWindow(show ? SW_SHOW : SW_HIDE);
      if (show) panel->Fit(*this);
    }
    int GetFlyoutPaneWidth() override { return panel->m_width; }
    void SetFlyoutPaneWidth(int width) override {
      panel->m_width = width;
      panel->Fit(*this);
    }
  };

  ScenePanel() {
    m_window.CreateEx(0, nullptr, L"Parametric Study", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                      mfc::CRect(40, 40, 40 + m_width, 40 + kHeight), nullptr, 0);
    for (Pane& pane : m_panes) {
      pane.panel = this;
      pane.dialog = std::make_unique<Flyout::Dialog>(this, &pane);
      pane.dialog->Create(&m_window);
      pane.dialog->ShowWindow(SW_HIDE);
    }
  }
  IZNQParametricStudyEventsHandler* GetEventsHandler() override { return m_handler; }
  /// With boxes on (a scene a person uses), the controller's messages are shown as the study
  /// panel shows them: a box over the window, its answer the controller's; the headless record
  /// is kept either way.
  bool boxes = false;
  long ShowMessage(const wchar_t* text, const wchar_t* caption, ZNQMessageBoxOptions_e options,
                   ZNQMessageBoxResults_e& result) override {
    const long rc = CHeadlessStudyView::ShowMessage(text, caption, options, result);
    if (rc != 0 || !boxes) return rc;
    UINT style = MB_OK;
    if (options & mboYesNoCancel)
      style = MB_YESNOCANCEL;
    else if (options & mboYesNo)
      style = MB_YESNO;
    else if (options & mboOkCancel)
      style = MB_OKCANCEL;
    if (options & mboErrorIcon) style |= MB_ICONERROR;
    switch (::MessageBoxW(m_window.m_hWnd, text, caption, style)) {
      case IDOK: result = mbrOk; break;
      case IDYES: result = mbrYes; break;
      case IDNO: result = mbrNo; break;
      default: result = mbrCancel; break;
    }
    return rc;
  }
  Flyout::Dialog& PaneDialog(int pane) { return *m_panes[pane].dialog; }
  IZNQParametricStudyFlyout* GetInputFlyout() override { return m_panes[0].dialog.get(); }
  IZNQParametricStudyFlyout* GetOutputFlyout() override { return m_panes[1].dialog.get(); }
  IZNQParametricStudyFlyout* GetScenarioFlyout() override { return m_panes[2].dialog.get(); }
  IZNQParametricStudyFlyout* GetCriteriaFlyout() override { return m_panes[3].dialog.get(); }
  void SetHandler(IZNQParametricStudyEventsHandler* handler) { m_handler = handler; }
  HWND Window() const { return m_window.m_hWnd; }
  ~ScenePanel() override {
    for (Pane& pane : m_panes) pane.dialog.reset();
    if (m_window.m_hWnd) m_window.DestroyWindow();
  }

 private:
  static constexpr int kHeight = 460;
  void Fit(Pane& pane) {
    RECT frame{}, client{};
    m_window.GetWindowRect(&frame);
    m_window.GetClientRect(&client);
    const int extra = (frame.right - frame.left) - (client.right - client.left);
    m_window.MoveWindow(frame.left, frame.top, m_width + extra, frame.bottom - frame.top);
    pane.dialog->MoveWindow(0, 0, m_width, client.bottom - client.top);
    pane.dialog->LayoutFlyout();
  }

  mfc::CWnd m_window;
  int m_width = 320;
  Pane m_panes[4];
  IZNQParametricStudyEventsHandler* m_handler = nullptr;
};

/// The heatsink example on the stand-in core with the study on the scene's panel. Kept for
/// the life of the process: the snapshot draws it after the scenario returns.
struct HeatsinkScene {
  fs::path folder;
  std::unique_ptr<platform::runtime::Executor> executor;
  std::unique_ptr<standin::StandinCore> core;
  std::shared_ptr<standin::StandinDocument> document;
  boost::shared_ptr<SceneApp> app = boost::make_shared<SceneApp>();
  boost::shared_ptr<SceneContainer> container = boost::make_shared<SceneContainer>();
  std::unique_ptr<ScenePanel> panel;
  CParametricStudyDlg* study = nullptr;

  /// Opens the example copied into the scratch folder (made beforehand).
  bool Open(const fs::path& scratch, const fs::path& sourceDir, std::vector<std::string>& notes) {
    folder = scratch;
    const fs::path example = sourceDir / "examples/standin/heatsink/standin.json";
    std::error_code error;
    fs::create_directories(folder / "document", error);
    fs::copy_file(example, folder / "document" / "standin.json", error);
    if (error) {
      notes.push_back("the heatsink example could not be copied: " + error.message());
      return false;
    }
    ::setenv("TMPDIR", folder.c_str(), 1);
    standin::CoreOptions options;
    options.mode = standin::SolverMode::kInline;
    options.runtime_dir = folder / "runtime";
    executor = std::make_unique<platform::runtime::Executor>();
    core = std::make_unique<standin::StandinCore>(options, *executor);
    core->AddAllowedRoot(folder);
    std::string why;
    document = core->OpenDocument(folder / "document", why);
    if (!document) {
      notes.push_back("the heatsink document did not open: " + why);
      return false;
    }
    app->document = document;
    panel = std::make_unique<ScenePanel>();
    if (ZNQ_UI::DisplayParametricStudyDlg(app, L"Fins", container) != 0) return false;
    study = dynamic_cast<CParametricStudyDlg*>(container->kept.get());
    if (!study) return false;
    panel->SetHandler(study);
    study->SetUI(panel.get());
    core->AddAllowedRoot(study->HostDataFolder());
    return true;
  }
  /// Lets go of the study, the panel and the core, in that order.
  void Close() {
    if (study) study->ReleaseUI();
    study = nullptr;
    container->kept.reset();
    panel.reset();
    document.reset();
    app->document.reset();
    core.reset();
    executor.reset();
  }
  ~HeatsinkScene() { Close(); }
};

}  // namespace flyout_scene
