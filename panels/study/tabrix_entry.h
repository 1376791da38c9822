// The study panel in the panel host: the frame the factory stacks for a host object that is a
// study controller (it answers the controller's own interface), holding the study frame over
// that controller, and the factory entry that builds it.
#pragma once

#include <boost/shared_ptr.hpp>

#include "panels/host/mv_frame.h"
#include "panels/study/study_frame.h"

namespace tabrix {
struct PanelBuild;
}

namespace ParametricStudy {

/// The study frame as a panel frame of the host: the study frame fills its client area and is
/// registered with the controller when the window is made.
class CStudyTabrixFrame : public CMVFrame {
 public:
  explicit CStudyTabrixFrame(boost::shared_ptr<IZNQParametricStudyDlg> controller);
  ~CStudyTabrixFrame() override;
  Frame& Study() { return study_; }
  void UpdateContent() override {}
  bool CanCopy() override { return false; }
  /// Opens the study's help topic; the request counts as handled.
  bool ShowHelp() override;
  /// The host's layout: the study frame fills the panel and lays its strip, pages and compare
  /// pages out again.
  void OnLayout(bool flag) override;
  /// The host's idle step runs while the study frame wants it.
  bool WantsIdleUpdate() override { return study_.NeedsIdleUpdate(); }
  /// The windows the study frame claims (its page toolbars, the input flyout, the compare
  /// pages) are the panel's: the host's hook hands their mouse messages to
  /// the module, for its tips and bars.
  bool OwnsWindow(const HWND& window) override;
  /// Close (5091) asks the controller first (QueryClose): a busy study stays open, else the
  /// controller restores what edits set aside and the panel closes.
  void OnCommand(int id) override;
  /// OK (5502) asks the controller (QueryCommand5502): not busy, the panel closes as by 5091.
  bool OnOk() override;

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;
  /// The host's idle update reaches the study's pages through the study frame.
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  // The code the host's view knows the study panel by while it is open.
  static constexpr int kStudyPanelCode = 61;
  boost::shared_ptr<IZNQViewService> view_;
  Frame study_;
};

/// The factory entry's build: for a host object that answers the study controller, the study
/// frame over it and the study's main toolbar as the panel's toolbar.
void BuildStudyTabrixPanel(tabrix::PanelBuild& build);
/// Registers the study panel for the factory entry a study controller opens; Unregister brings
/// the stand-in entry back.
void RegisterStudyTabrixEntry();
void UnregisterStudyTabrixEntry();
/// The factory entry's number: the ninth interface the factory probes.
inline constexpr int kStudyTabrixEntry = 9;

}  // namespace ParametricStudy
