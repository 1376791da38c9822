// The dialog's Add operations: each makes its control, has the content admit it, and hands
// the caller the control's interface (a refused control is gone when the call returns).
#include <boost/make_shared.hpp>

#include "panels/flyout/flyout_controls.h"
#include "panels/flyout/flyout_dialog.h"
#include "panels/flyout/grid_controls.h"

namespace ParametricStudy::Flyout {

// The make_shared temporary is the only reference held here, so the control outlives the call only
// while Admit's side or the caller keeps a copy. CheckBox derives from enable_shared_from_this,
// which needs a shared_ptr to own the object already; building it this way before Admit runs
// ensures that. The result is Admit's code, passed on unchanged.
long Dialog::AddCheckBox(boost::shared_ptr<IZNQParametricStudyFlyoutCheckBox>& out) {
  return Admit(boost::make_shared<CheckBox>(), out);
}

// One call makes one row with one button in a dialog of its own, so a choice among three options
// takes three calls.
long Dialog::AddRadioBtn(boost::shared_ptr<IZNQParametricStudyFlyoutRadioBtn>& out) {
  return Admit(boost::make_shared<RadioBtn>(), out);
}

long Dialog::AddStaticBox(boost::shared_ptr<IZNQParametricStudyFlyoutStaticBox>& out) {
  return Admit(boost::make_shared<StaticBox>(), out);
}

// List and tree share the GridListBox class; false selects the plain list here, and AddTreeListBox
// passes true.
long Dialog::AddListBox(boost::shared_ptr<IZNQParametricStudyFlyoutListBox>& out) {
  return Admit(boost::make_shared<GridListBox>(false), out);
}

long Dialog::AddTreeListBox(boost::shared_ptr<IZNQParametricStudyFlyoutTreeListBox>& out) {
  return Admit(boost::make_shared<GridListBox>(true), out);
}

// The mode goes to the constructor unchecked. The control reports itself exclusive and asks for a
// pane at least 500 wide.
long Dialog::AddStudyOptions(boost::shared_ptr<IZNQParametricStudyFlyoutStudyOptions>& out, int mode) {
  return Admit(boost::make_shared<StudyOptions>(mode), out);
}

long Dialog::AddParamSelector(boost::shared_ptr<IZNQParametricStudyFlyoutParamSelector>& out, bool flat) {
  return Admit(boost::make_shared<ParamSelector>(flat), out);
}

long Dialog::AddGoalSelector(boost::shared_ptr<IZNQParametricStudyFlyoutGoalSelector>& out) {
  return Admit(boost::make_shared<GoalSelector>(), out);
}

long Dialog::AddComputerList(boost::shared_ptr<IZNQParametricStudyFlyoutComputerList>& out) {
  return Admit(boost::make_shared<ComputerList>(), out);
}

// Shares CountOptionsBase with the characterization options, so both report themselves exclusive
// and have a height of 50.
long Dialog::AddExperimentsOptions(boost::shared_ptr<IZNQParametricStudyFlyoutExperimentsOptions>& out,
                                   int mode) {
  return Admit(boost::make_shared<ExperimentsOptions>(mode), out);
}

long Dialog::AddCharacterizationOptions(boost::shared_ptr<IZNQParametricStudyFlyoutCharacterizationOptions>& out,
                                        int mode) {
  return Admit(boost::make_shared<CharacterizationOptions>(mode), out);
}

long Dialog::AddSpinEdit(boost::shared_ptr<IZNQParametricStudyFlyoutSpinEdit>& out) {
  return Admit(boost::make_shared<SpinEdit>(), out);
}

long Dialog::AddComboBox(boost::shared_ptr<IZNQParametricStudyFlyoutComboBox>& out) {
  return Admit(boost::make_shared<ComboBox>(), out);
}

long Dialog::AddOptimizeProperties(boost::shared_ptr<IZNQParametricStudyFlyoutOptimizeProperties>& out) {
  return Admit(boost::make_shared<COptimizeProperties>(), out);
}

long Dialog::AddCompareFeatureSelector(boost::shared_ptr<IZNQParametricStudyFlyoutCompareFeatureSelector>& out) {
  return Admit(boost::make_shared<CompareFeatureSelector>(), out);
}

// The flag becomes the box's multiple setting; SelectionBox has no setter for it, so it must be
// right at this call.
long Dialog::AddSelectionBox(boost::shared_ptr<IZNQParametricStudyFlyoutSelectionBox>& out, bool flag) {
  return Admit(boost::make_shared<SelectionBox>(flag), out);
}

// The caller's shared_ptr is forwarded without a null check or a clone of the objective, so an
// empty pointer reaches the constructor as it is.
long Dialog::AddObjectiveFunction(boost::shared_ptr<IZNQParametricStudyFlyoutObjectiveFunction>& out,
                                  const boost::shared_ptr<objective_and_constraints>& objective, int mode) {
  return Admit(boost::make_shared<CObjectiveFunction>(objective, mode), out);
}

long Dialog::AddListEdit(boost::shared_ptr<IZNQParametricStudyFlyoutListEdit>& out) {
  return Admit(boost::make_shared<ListEdit>(), out);
}

long Dialog::AddTableEdit(boost::shared_ptr<IZNQParametricStudyFlyoutTableEdit>& out) {
  return Admit(boost::make_shared<TableEdit>(), out);
}

// The flag is handed to the constructor as given and plays no part in the Admit call.
long Dialog::AddMaterialSelector(boost::shared_ptr<IZNQParametricStudyFlyoutMaterialSelector>& out, bool flag) {
  return Admit(boost::make_shared<MaterialSelector>(flag), out);
}

// Controls this framework does not build yet: the content refuses them.

}  // namespace ParametricStudy::Flyout
