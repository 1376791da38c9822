// The flyout pane of a study-panel tab as the flyout logic drives it: its header, hint and
// buttons, and the controls it adds. The panel implements it; the logic holds only interface
// pointers and the connection handles of the handlers it wants kept.
#pragma once

#include <functional>

#include <boost/shared_ptr.hpp>

#include "platform/base/signals_fwd.h"
#include "platform/znq/znq_string.h"

class IZNQParametricStudyFlyoutParamSelector;
class IZNQParametricStudyFlyoutGoalSelector;
class IZNQParametricStudyFlyoutSpinEdit;
class IZNQParametricStudyFlyoutListEdit;
class IZNQParametricStudyFlyoutComputerList;
class IZNQParametricStudyFlyoutMaterialSelector;
class IZNQParametricStudyFlyoutSelectionBox;
class IZNQParametricStudyFlyoutCheckBox;
class IZNQParametricStudyFlyoutStudyOptions;
class IZNQParametricStudyFlyoutExperimentsOptions;
class IZNQParametricStudyFlyoutCharacterizationOptions;
class IZNQParametricStudyFlyoutComboBox;
class IZNQParametricStudyFlyoutListBox;
class IZNQParametricStudyFlyoutTreeListBox;
class IZNQParametricStudyFlyoutStaticBox;
class IZNQParametricStudyFlyoutRadioBtn;
class IZNQParametricStudyFlyoutToolbar;
class IZNQParametricStudyFlyoutTableEdit;
class IZNQParametricStudyFlyoutOptimizeProperties;
class IZNQParametricStudyFlyoutCompareFeatureSelector;
class IZNQParametricStudyFlyoutObjectiveFunction;
struct objective_and_constraints;

/// A copyable shared handle to one signal connection: the handler stays connected while any
/// copy lives and is disconnected when the last copy goes, also while the handler runs.
/// Handles are made by MakeFlyoutConnection (flyout_connection.h).
using FlyoutConnection = boost::shared_ptr<boost::signals2::scoped_connection>;

/// The flyout pane of one tab. Results: 0 done, 3 refused or no window, 4 a button of that id
/// existed already, 11 a bad argument, 14 not supported by that control. Colour kinds: 1 the
/// button face, 2 the light-cyan colour, any other white.
class IZNQParametricStudyFlyout {
 public:
  virtual ~IZNQParametricStudyFlyout() = default;
  /// Shows or hides the pane beside the tab's content.
  virtual long ShowPane(bool show) = 0;
  /// The header text; 11 for null.
  virtual long SetTitle(const wchar_t* title) = 0;
  /// The background of the pane's content.
  virtual long SetBackgroundColor(int kind) = 0;
  /// The hint picture under the controls (1 to 6); other kinds remove it.
  virtual long SetHint(int kind) = 0;
  virtual long AddParamSelector(boost::shared_ptr<IZNQParametricStudyFlyoutParamSelector>& out, bool flat) = 0;
  virtual long AddGoalSelector(boost::shared_ptr<IZNQParametricStudyFlyoutGoalSelector>& out) = 0;
  virtual long AddSpinEdit(boost::shared_ptr<IZNQParametricStudyFlyoutSpinEdit>& out) = 0;
  virtual long AddListEdit(boost::shared_ptr<IZNQParametricStudyFlyoutListEdit>& out) = 0;
  virtual long AddComputerList(boost::shared_ptr<IZNQParametricStudyFlyoutComputerList>& out) = 0;
  virtual long AddMaterialSelector(boost::shared_ptr<IZNQParametricStudyFlyoutMaterialSelector>& out,
                                   bool flag) = 0;
  virtual long AddSelectionBox(boost::shared_ptr<IZNQParametricStudyFlyoutSelectionBox>& out, bool multiple) = 0;
  virtual long AddCheckBox(boost::shared_ptr<IZNQParametricStudyFlyoutCheckBox>& out) = 0;
  virtual long AddStudyOptions(boost::shared_ptr<IZNQParametricStudyFlyoutStudyOptions>& out, int mode) = 0;
  virtual long AddExperimentsOptions(boost::shared_ptr<IZNQParametricStudyFlyoutExperimentsOptions>& out,
                                     int mode) = 0;
  virtual long AddCharacterizationOptions(
      boost::shared_ptr<IZNQParametricStudyFlyoutCharacterizationOptions>& out, int mode) = 0;
  /// The band behind the header's white text; 3 without a header window.
  virtual long SetHeaderColor(int kind) = 0;
  /// Adds or removes the content's border (shown at the next frame redraw).
  virtual long SetBorder(bool on) = 0;
  virtual long AddComboBox(boost::shared_ptr<IZNQParametricStudyFlyoutComboBox>& out) = 0;
  virtual long AddListBox(boost::shared_ptr<IZNQParametricStudyFlyoutListBox>& out) = 0;
  virtual long AddTreeListBox(boost::shared_ptr<IZNQParametricStudyFlyoutTreeListBox>& out) = 0;
  /// A toolbar row between the header and the content, replacing an earlier one.
  virtual long CreateToolbar(boost::shared_ptr<IZNQParametricStudyFlyoutToolbar>& out) = 0;
  virtual long RemoveToolbar() = 0;
  virtual long AddTableEdit(boost::shared_ptr<IZNQParametricStudyFlyoutTableEdit>& out) = 0;
  virtual long AddOptimizeProperties(boost::shared_ptr<IZNQParametricStudyFlyoutOptimizeProperties>& out) = 0;
  /// A picture button of the bottom row kept by id, right-aligned (the OK and Cancel pair) or
  /// left-aligned; 4 when the id exists already (only its tooltip, when given, is replaced).
  virtual long AddButton(int id, const wchar_t* bitmap, const wchar_t* tooltip, bool rightAligned) = 0;
  /// 0 also when there is no button of that id.
  virtual long ShowButton(int id, bool show) = 0;
  /// Gives the button a new clicked signal (only the latest handler stays connected) and
  /// connects handler to it; the handler runs on the UI thread.
  virtual FlyoutConnection ConnectButtonClicked(int id, const std::function<void()>& handler) = 0;
  virtual long AddCompareFeatureSelector(
      boost::shared_ptr<IZNQParametricStudyFlyoutCompareFeatureSelector>& out) = 0;
  virtual long AddObjectiveFunction(boost::shared_ptr<IZNQParametricStudyFlyoutObjectiveFunction>& out,
                                    const boost::shared_ptr<objective_and_constraints>& objective,
                                    int mode) = 0;
  virtual long AddStaticBox(boost::shared_ptr<IZNQParametricStudyFlyoutStaticBox>& out) = 0;
  virtual long AddRadioBtn(boost::shared_ptr<IZNQParametricStudyFlyoutRadioBtn>& out) = 0;
};
