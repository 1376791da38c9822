// The FMU panel's two flyout controls: the export parameters (how many outputs and inputs the
// project's own FMU has, each no lower than the links already use) and the run options of the
// project's FMU (results left out, host choices, threads, the model packed or not). Both are
// two-column grids in a child dialog made from the panel's resource library.
#pragma once

#include <functional>
#include <string>

#include <boost/shared_ptr.hpp>

#include "controls/flex_grid.h"
#include "panels/flyout/control_dialog.h"
#include "panels/flyout/flyout_dialog.h"
#include "panels/flyout/grid_controls.h"
#include "platform/mfc/views.h"
#include "platform/host/fmu_services.h"

namespace fmu_panel {

class fmu_export_parameters {
 public:
  virtual ~fmu_export_parameters() = default;
  /// The two counts and the lowest value each may take.
  virtual void SetValues(int first, int second, int minFirst, int minSecond) = 0;
  virtual void SetChangeHandler(std::function<bool(int, int)> handler) = 0;
};

class fmu_run_options {
 public:
  virtual ~fmu_run_options() = default;
  virtual void set_options(const fmu_run_settings& settings) = 0;
  virtual bool get_exclude_results() = 0;
  virtual int get_choice_index() = 0;
  virtual int get_thread_count() = 0;
  virtual int get_second_choice_index() = 0;
  virtual bool get_add_model() = 0;
};

/// The largest count a row of the export parameters takes.
inline constexpr int kMaxExportCount = 999;

/// The dialog templates of the two controls in the panel's resource library.
inline constexpr unsigned kExportParametersTemplate = 13119, kRunOptionsTemplate = 13120;

/// The panel's resource library (templates and texts); null when it cannot be loaded.
HINSTANCE FmuPanelResources();

using ParametricStudy::Flyout::SetGridFont;

/// The child dialog a control's grid lives in, made from a template of the panel's library.
class FmuFlyoutDialog : public ParametricStudy::Flyout::ControlDialog {
 public:
  using ControlDialog::ControlDialog;
  /// Makes the dialog from the template in the content and shows it; false when it cannot.
  bool MakeFromTemplate(unsigned templateId, mfc::CWnd* content);
  BOOL OnInitDialog() override;
  /// Moves the dialog to the rectangle shrunk by 5 pixels on every side, then the grid over its
  /// client area when that is wider than 99 pixels.
  void Place(const RECT& rect, FlexGrid::IFlexGrid* grid);
};

class FMUExportParameters : public ParametricStudy::Flyout::Control, public fmu_export_parameters {
 public:
  FMUExportParameters() : dialog_(*this) {}
  ~FMUExportParameters() override;
  bool Create(ParametricStudy::Flyout::Content* content) override;
  bool IsExclusive() override { return true; }
  int GetHeight() override { return 50; }
  int GetMinPaneWidth() override { return 360; }
  void SetRect(const RECT& rect) override;
  void SetValues(int first, int second, int minFirst, int minSecond) override;
  void SetChangeHandler(std::function<bool(int, int)> handler) override { changeHandler_ = std::move(handler); }
  FlexGrid::IFlexGrid* Grid() const { return grid_.get(); }
  FmuFlyoutDialog& Dialog() { return dialog_; }

 private:
  void OnValidateEdit(int row, int col, bool& cancel);
  void OnAfterEdit(int row, int col);
  std::function<bool(int, int)> changeHandler_;
  FmuFlyoutDialog dialog_;
  mfc::CFont font_;
  boost::shared_ptr<FlexGrid::IFlexGrid> grid_;
  int minFirst_ = 0, minSecond_ = 0;
};

class FMURunOptions : public ParametricStudy::Flyout::Control, public fmu_run_options {
 public:
  FMURunOptions() : dialog_(*this) {}
  ~FMURunOptions() override;
  bool Create(ParametricStudy::Flyout::Content* content) override;
  bool IsExclusive() override { return true; }
  int GetHeight() override;
  int GetMinPaneWidth() override { return 360; }
  void SetRect(const RECT& rect) override;
  void set_options(const fmu_run_settings& settings) override;
  bool get_exclude_results() override;
  int get_choice_index() override { return choiceIndex_; }
  int get_thread_count() override { return threadCount_; }
  int get_second_choice_index() override { return secondIndex_; }
  bool get_add_model() override;
  FlexGrid::IFlexGrid* Grid() const { return grid_.get(); }
  /// The row 3 list for a maximum thread count: automatic, then 1 to the maximum.
  static std::wstring ThreadList(int maximum);
  const std::wstring& ThreadChoices() const { return threadChoices_; }
  FmuFlyoutDialog& Dialog() { return dialog_; }

 private:
  void OnBeforeEdit(int row, int col, bool& cancel);
  void OnValidateEdit(int row, int col, bool& cancel);
  void OnAfterEdit(int row, int col);
  FmuFlyoutDialog dialog_;
  mfc::CFont font_;
  boost::shared_ptr<FlexGrid::IFlexGrid> grid_;
  std::wstring choices_, secondChoices_, threadChoices_;
  int threadCount_ = 0, choiceIndex_ = 0, secondIndex_ = 0;
  bool locked_ = false;
};

/// Admits a control into the flyout dialog (refused when another control holds it).
long AddFMUExportParameters(ParametricStudy::Flyout::Dialog& dialog, boost::shared_ptr<FMUExportParameters>& out);
long AddFMURunOptions(ParametricStudy::Flyout::Dialog& dialog, boost::shared_ptr<FMURunOptions>& out);

}  // namespace fmu_panel
