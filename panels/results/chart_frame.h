// The one-control panel frames: CChartFrame (a chart filling the frame), CGridFrame (a grid
// filling the frame, creatable by run-time class for splitter panes) and CThumbnailFrame (the
// gallery of the save panels). The results panels derive from them or use them as they are.
#pragma once

#include <memory>

#include <boost/shared_ptr.hpp>

#include "panels/host/hooks.h"
#include "panels/host/mv_frame.h"
#include "platform/host/product_views.h"
#include "platform/host/results_plots.h"

class CChartFrame : public CMVFrame {
 public:
  CChartFrame();
  ~CChartFrame() override;
  void UpdateContent() override {}
  bool CanCopy() override { return false; }
  bool IsDoubleBuffered() override { return true; }
  bool ShowHelp() override { return false; }
  void OnLayout(bool) override {}
  boost::shared_ptr<znq_controls::IZNQChartCtrl>& GetControl() { return chart_; }

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;
  boost::shared_ptr<znq_controls::IZNQChartCtrl> chart_;
};

class CGridFrame : public CMVFrame {
  DECLARE_DYNCREATE(CGridFrame)

 public:
  CGridFrame();
  ~CGridFrame() override;
  void UpdateContent() override {}
  /// Whether the grid's window has the focus (the copy commands of multi-pane frames follow it).
  bool CanCopy() override;
  bool ShowHelp() override { return false; }
  /// 5044 copy and 5045 copy all on the grid, then the base handling (5091 closes).
  void OnCommand(int id) override;
  void OnLayout(bool) override {}
  boost::shared_ptr<znq_controls::IZNQGridCtrl>& GetControl() { return grid_; }

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;
  boost::shared_ptr<znq_controls::IZNQGridCtrl> grid_;
  std::shared_ptr<tabrix::KeyboardInputRegistration> keyboard_;
};

class CThumbnailFrame : public CMVFrame {
 public:
  CThumbnailFrame();
  ~CThumbnailFrame() override;
  void UpdateContent() override {}
  bool CanCopy() override { return true; }
  bool IsDoubleBuffered() override { return true; }
  bool ShowHelp() override { return false; }
  void OnLayout(bool) override {}
  /// The gallery, as the factory hands it to the host.
  boost::shared_ptr<IZNQUnknown> GetPanelObject() override { return thumbnails_; }
  /// A new thumbnail for a saved file: its picture, the file, the caption and the format.
  void AddThumbnail(const wchar_t* pictureFile, const wchar_t* savedFile, const wchar_t* fileName, int formatKind);
  boost::shared_ptr<znq_controls::IZNQThumbnailCtrl>& GetControl() { return thumbnails_; }
  /// Passed on to the gallery unchanged.
  void SetTileSize(int width, int height) override;

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;
  boost::shared_ptr<znq_controls::IZNQThumbnailCtrl> thumbnails_;
  std::shared_ptr<tabrix::KeyboardInputRegistration> keyboard_;
};

namespace results_panel {
/// The folder of the owner's open project; empty without a view service or project.
std::wstring ProjectFolder(CMVFrame& frame);
/// The style colours and the results font colour on a control, under colour mode 2 only.
void ApplyStyleColors(znq_controls::IZNQControlWindow& control);
}  // namespace results_panel
