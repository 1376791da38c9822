// The controller's flyout factory: a request's command, or the options kind it reopens,
// picks the flyout class.
#include "study/controller/flyouts/flyout_strings.h"
#include "study/controller/flyouts/study_flyouts.h"
#include "study/controller/parametric_study_dlg.h"

namespace {

// Turns a request into a newly built flyout, filling its constructor from the request and from the
// controller's current state. The request is tested in a fixed order: an options kind wins over
// the objective flag, and that wins over the command. Building a flyout already opens its pane, so
// the previous one has to be destroyed before this runs, as the open-flyout slot does before it
// calls its factory. The caller owns the result.
constexpr int kStudyOptionsTitle = 14033;

// Id 0 means no title and gives an empty string without a text lookup.
CZNQString FlyoutTitle(int id) { return id ? FlyoutText(id) : CZNQString(); }

}  // namespace

std::unique_ptr<CFlyoutDlg> MakeStudyFlyout(CParametricStudyDlg& controller, const FlyoutRequest& request) {
  if (request.options == OptionsFlyoutKind::StudyOptions) {
    znq_shared_array<VaristadComputer> computers;
    controller.GetComputerPool().GetComputers(computers);
    // A running goal optimisation disables the options through the controller, once opened.
    return std::make_unique<CEditStudyOptionsFlyoutDlg>(&controller, FlyoutText(kStudyOptionsTitle).c_str(), computers,
                                                        StudyOptionsOf(controller));
  }
  if (request.options == OptionsFlyoutKind::ExperimentsOptions || request.options == OptionsFlyoutKind::CharacterizationOptions) {
    // A local passed by address to the constructors below, so the pointer is valid only until this
    // function returns.
    const int count = controller.GetExperimentCount();
    CParametricStudyDlg* self = &controller;
    // Captures the controller as a plain pointer, which holds because the host outlives every
    // flyout.
    auto generated = [self] { self->OnExperimentsGenerated(); };
    if (request.options == OptionsFlyoutKind::CharacterizationOptions)
      return std::make_unique<CEditCharacterizationOptionsFlyoutDlg>(&controller, FlyoutText(14038).c_str(), &count,
                                                                     generated);
    const VaristadMode mode = controller.GetStudyMode();
    // The range also takes in the characterization mode, which lies between the two bounds. The
    // kind comes from the request and not from the mode, so a mode outside the range can get here
    // and takes 14034.
    const int title = mode >= modeDesignOfExperiments && mode <= modeCalibration ? 32447 : 14034;
    return std::make_unique<CEditExperimentsOptionsFlyoutDlg>(&controller, FlyoutText(title).c_str(), &count,
                                                              generated);
  }
  if (request.options != OptionsFlyoutKind::None) return nullptr;
  if (request.objective)
    return std::make_unique<CCreateObjectiveFunctionFlyoutDlg>(&controller, FlyoutText(request.titleId).c_str(),
                                                               controller.GetObjectiveAndConstraints());
  // Kept in a local so that the pointer from c_str() stays valid while the chosen constructor
  // runs.
  const CZNQString title = FlyoutTitle(request.titleId);
  switch (request.command) {
    case btnAddDimensions:
      return std::make_unique<CAddDimensionFlyoutDlg>(&controller, title.c_str(), request.multipleSelection);
    case btnAddDesignTableParameters:
      return std::make_unique<CAddDesignTableParamFlyoutDlg>(&controller, title.c_str(), request.candidates,
                                                             request.multipleSelection);
    case btnImportHostParameters:
    case btnAddCadVariables:
      return std::make_unique<CAddParamFlyoutDlg>(&controller, title.c_str(), request.candidates,
                                                  request.preChecked, request.collapsed,
                                                  request.multipleSelection);
    // Goals and criteria goals share one class; the pane carried by the request decides where it
    // opens.
    case btnAddGoals:
    case btnAddCriteriaGoal:
      return std::make_unique<CAddGoalFlyoutDlg>(&controller, title.c_str(), request.goalCandidates,
                                                 request.multipleSelection, request.pane);
    case btnAddCellSummary:
      return std::make_unique<CAddSummaryFlyoutDlg>(&controller, title.c_str(), request.summaryCandidates);
    case btnAddCompareFeatures:
      return std::make_unique<CAddCompareFeatureFlyoutDlg>(&controller, title.c_str(), request.compareSession);
    // The braces give the array its own scope; without them the later case labels would jump over
    // its initialization, which C++ rejects.
    case btnComputers: {
      znq_shared_array<VaristadComputer> computers;
      controller.GetComputerPool().GetComputers(computers);
      return std::make_unique<CAddComputerFlyoutDlg>(&controller, title.c_str(), computers);
    }
    case btnEditGoalConstraints:
    case btnEditCriteriaConstraints:
      return std::make_unique<CEditGoalConstraintsFlyoutDlg>(&controller, title.c_str(), request.goal, request.pane);
    case btnEditGoalTarget:
      // The same command opens different editors by study mode: goal optimization gets the goal
      // target editor in the request's pane, any other mode the optimization parameter editor,
      // which is given no pane here.
      if (controller.GetStudyMode() != modeGoalOptimization)
        return std::make_unique<CEditOptimizationParameterTargetValueFlyoutDlg>(&controller, title.c_str(),
                                                                                request.goal);
      return std::make_unique<CEditGoalTargetValueFlyoutDlg>(&controller, title.c_str(), request.goal, request.pane);
    case btnEditCriteriaTarget:
      return std::make_unique<CEditGoalTargetValueFlyoutDlg>(&controller, title.c_str(), request.goal, request.pane);
    case btnEditGoalBounds:
      return std::make_unique<CEditOptimizationParameterBoundsFlyoutDlg>(&controller, title.c_str(), request.goal);
    // A command without a flyout gives null; the open-flyout slot then stays empty, its former
    // flyout already destroyed.
    default:
      return nullptr;
  }
}
