// The equation-goal panel: the expression editor above the buttons panel, the insert panes in a
// flyout column on the right, and the toolbar with the goal's name and units type. It loads the
// goal from the product core's equation-goal object, converts references between the editor's
// display form and the core's internal form, and hands the goal back on apply.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "panels/flyout/flyout_dialog.h"
#include "panels/host/mv_frame.h"
#include "panels/results/equation_goals/buttons_panel.h"
#include "panels/results/equation_goals/eqgoal_data_files.h"
#include "panels/results/equation_goals/eqgoal_tokens.h"
#include "panels/results/equation_goals/expression_editor.h"
#include "platform/host/equation_goal.h"
#include "platform/host/host_services.h"
#include "platform/mfc/splitter.h"

namespace ParametricStudy {
class Splitter;
}

namespace equation_goal_panel {

class CEquationGoalToolBar;
class CEquationGoalPaneDialog;

/// The quantity id of a goal without units.
inline constexpr int kNoUnits = 42;
/// Whether a quantity id may be a goal's units type: 1 to 156 except the ids of the table.
bool IsSelectableUnitsType(int id);
/// The quantity id of a parameter type's values (42 when they carry no unit).
int ParameterUnitsType(int parameterType);

/// The panel host's factory entry of the equation-goal panel.
inline constexpr int kEquationGoalTabrixEntry = 21;

class CEquationGoalFrame : public CMVFrame,
                           public ParametricStudy::EventsHandler,
                           public ParametricStudy::FlyoutPaneManipulator {
 public:
  explicit CEquationGoalFrame(const boost::shared_ptr<IZNQUIEquationGoalUserInterface>& host);
  ~CEquationGoalFrame() override;

  // CMVFrame: the first content update is the initial update.
  void UpdateContent() override;
  bool CanCopy() override { return false; }
  bool ShowHelp() override;
  void OnCommand(int id) override;
  bool OnOk() override;
  void OnLayout(bool flag) override;
  // FlyoutPaneManipulator, EventsHandler
  void ShowFlyoutPane(bool show) override;
  int GetFlyoutPaneWidth() override;
  void SetFlyoutPaneWidth(int width) override;
  IZNQParametricStudyEventsHandler* GetEventsHandler() override { return nullptr; }

  // What the insert panes use.
  std::vector<CZNQString>& DimensionNames() { return dimensionNames_; }
  void GetDimensionNames(std::vector<CZNQString>& names);
  void LoadCADVariables();
  const std::vector<SCadVariableRow>& CadVariableRows() const { return cadRows_; }
  void RegisterReference(const CZNQString& name, const boost::shared_ptr<IZNQUnknown>& object, int hostKind);
  void UpdateUnitsFromExpression();
  int FindGoalUnitsInExpression(const std::wstring& text);

  std::wstring ToInternalExpression(const std::wstring& display);
  std::wstring ToDisplayExpression(const std::wstring& internal);
  bool ValidateGoalName(const std::wstring& name, std::wstring& error);
  std::wstring MakeUniqueGoalName();
  /// The value part of a feature parameter's token.
  std::wstring ParameterValueText(const SEquationGoalParamRow& row);
  bool ApplyGoal();

  void OnAddGoal();
  void OnAddParameter(const std::wstring& featureId);
  void OnAddCADVariable();
  void OnAddDimension();
  void OnAddArea();
  void OnPaneClosed();
  void OnEditorChanged();
  void OnReferenceActivated(const CZNQString& text);
  void OnHostSelection(const boost::shared_ptr<IZNQUnknown>& object, bool& flag);

  CExpressionEditorWnd& Editor() { return editor_; }
  CButtonsPanelWnd& Buttons() { return buttons_; }
  CEquationGoalToolBar* Toolbar() const { return toolbar_; }
  CEquationGoalPaneDialog* CurrentPane() const { return pane_.get(); }
  ParametricStudy::Flyout::Dialog* Flyout() const { return flyout_.get(); }
  ParametricStudy::Splitter* FlyoutSplitter() const { return splitter_.get(); }
  const ReferenceTokens& Tokens() const { return tokens_; }
  /// The units list's quantity ids in list order.
  const std::vector<int>& UnitsIds() const { return unitsIds_; }
  bool IsNewGoal() const { return newGoal_; }
  boost::shared_ptr<IZNQGUIProject> Project() const { return project_; }

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;

 private:
  void LoadGoalFromHost();
  void OpenPane(const boost::shared_ptr<CEquationGoalPaneDialog>& pane);
  void KeepFlyoutBeside();
  int UnitsPosition(int id) const;
  ReferenceTokens::Context TokenContext();
  boost::shared_ptr<GoalManager> Goals() const;

  std::map<std::wstring, std::wstring> areaNames_;
  boost::shared_ptr<IZNQUIEquationGoalUserInterface> host_;
  mfc::CSplitterWnd inner_;
  CMVFrameEx* topPane_ = nullptr;
  CMVFrameEx* bottomPane_ = nullptr;
  std::unique_ptr<ParametricStudy::Splitter> splitter_;
  std::unique_ptr<ParametricStudy::Flyout::Dialog> flyout_;
  CEquationGoalToolBar* toolbar_ = nullptr;
  CExpressionEditorWnd editor_;
  CButtonsPanelWnd buttons_;
  boost::shared_ptr<CEquationGoalPaneDialog> pane_;
  std::list<boost::signals2::scoped_connection> connections_;
  boost::shared_ptr<HostSelection> hostSelection_;
  boost::shared_ptr<IZNQGUIProject> project_;
  bool newGoal_ = true;
  ReferenceTokens tokens_;
  std::vector<int> unitsIds_;
  std::vector<SEquationGoalParamRow> parameterRows_;
  std::vector<SCadVariableRow> cadRows_;
  std::vector<CZNQString> dimensionNames_;
  bool loaded_ = false;
};

/// Puts the equation-goal panel into the panel host's factory; Unregister brings the stand-in back.
void RegisterEquationGoalTabrixEntry();
void UnregisterEquationGoalTabrixEntry();

}  // namespace equation_goal_panel
