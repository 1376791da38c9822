// The inside of the CAD-to-1D panel, shared by its windows and its adapter.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "common/services/panel_helpers.h"
#include "panels/cad_abstraction/logic.h"
#include "panels/engineering/cad_to_1d/cad_to_1d_panel.h"
#include "panels/engineering/cad_to_1d/options_layout.h"

namespace ParametricStudy::Flyout {
class Dialog;
class Control;
}  // namespace ParametricStudy::Flyout

namespace engineering::cad_to_1d {

/// The adapter through which the logic drives the panel.
boost::shared_ptr<cad_abstraction::IUI> MakeAdapter(CadTo1DPanel::Impl& panel);

inline constexpr wchar_t kPanelClass[] = L"TarnwellCadTo1DPanel";
inline constexpr wchar_t kOptionsClass[] = L"TarnwellCadTo1DOptions";
inline constexpr wchar_t kDialogClass[] = L"TarnwellCadTo1DChild";
/// Ids of the two option dialogs' controls.
inline constexpr int kOk = 1;
inline constexpr int kToleranceLabels = 7164;
inline constexpr int kVolumeList = 7182;
inline constexpr int kRemoveItem = 6396;
/// The upper grid's menu.
inline constexpr int kCopyItem = 5062;
inline constexpr int kCopyAllItem = 5064;
inline constexpr int kRemoveComponentsItem = 6534;
inline constexpr int kMergeComponentsItem = 6535;

/// The window classes of the panel, registered once.
void RegisterCadTo1DClasses();
/// The Delete key on the picked-faces and fluid-volume lists.
LRESULT CALLBACK CadTo1DListKeys(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref);

/// The panel's own texts by resource number.
const wchar_t* PanelText(int id);

struct CadTo1DPanel::Impl {
  PanelHost host;
  HWND window = nullptr;   // the panel
  HWND options = nullptr;  // the options, the one control of the right column's flyout
  // The right column: a flyout titled with the panel's name, the options its only control.
  std::unique_ptr<ParametricStudy::Flyout::Dialog> flyout;
  std::unique_ptr<ParametricStudy::Flyout::Control> optionsControl;
  HWND tolerances = nullptr;
  HWND volumes = nullptr;
  std::map<int, HWND> controls;  // the options column's controls by id
  HWND toleranceSliders[7] = {};
  HWND volumeList = nullptr;
  boost::shared_ptr<FlexGrid::IFlexGrid> upper, lower;
  boost::shared_ptr<cad_abstraction::IUI> adapter;
  boost::shared_ptr<cad_abstraction::ILogic> logic;
  OptionsMetrics metrics;
  double outerProportion = 0.75;
  bool dragging = false;
  CadTo1DPanel::ProgressMaker makeProgress;  // the host's progress indicator; may be empty
  // The grids above the options (a narrow pane) rather than beside them.
  bool stacked = false;
  bool oneTolerance = true;
  bool picking = false;  // faces picked in the host go to the list
  // The host's face filter, made the first time picking is switched; it clears the filter with
  // the panel only when it had set one.
  std::unique_ptr<services::CSelectionFilterGuard> filterGuard;
  bool lengthInvalid = false;
  bool writingLength = false;  // the logic is setting the length scale
  double lengthScale = 0;
  std::vector<boost::shared_ptr<IZNQTopolBody>> shownBodies;
  std::function<std::filesystem::path()> chooseExportPath;
  ExportOutcome lastExport = ExportOutcome::kCancelled;
  int errorMessages = 0;  // error messages the logic showed, counted by the adapter
  std::vector<HBITMAP> bitmaps;  // the pictures the statics show
  HBRUSH invalidBrush = nullptr;
  HBRUSH greyBrush = nullptr;
  bool created = false;
  Impl();
  ~Impl();
  // The host's selection changes reach the panel while this lives.
  boost::signals2::scoped_connection hostSelection;

  HWND Control(int id) const;
  void Layout();
  void LayoutOptions();
  void LayoutTolerances();
  void LayoutVolumes();
  void ShowMainControls(bool show);
  void OnCommand(int id, int code, HWND from);
  void OnLengthChanged();
  void OnSpin(int delta);
  void SelectOneTolerance(bool one);
  void Export();
  void RemoveSelectedFace();
  void RemoveSelectedVolume();
  /// The upper grid's menu at a screen point: copy, copy all, and remove or merge components as
  /// the logic's selection allows.
  void ShowGridMenu(POINT screen);
  /// The remove menu of a list (the picked faces or the fluid volumes); a point of (-1, -1)
  /// asks from the keyboard.
  void ShowListMenu(HWND list, POINT screen);
  /// The tolerance dialog's seven slider positions, in the order of its rows.
  cad_abstraction::ToleranceValues GetLevels() const;
  /// What the logic reads: the dialog's levels while the seven-tolerances choice is on, else the
  /// one slider's position seven times.
  cad_abstraction::ToleranceValues Levels() const;
  double ReadLength();
  void WriteLength(double value);
  bool AddFace(const boost::shared_ptr<IZNQEntity>& entity);
};

}  // namespace engineering::cad_to_1d
