// The project dialog: a project's substances with their boundary-condition features and face
// selections, its ambient parameters, cut plot and flow trajectory switches, and its
// calculation's play button, over the project's own JSON document. One per project.
#pragma once

#include <memory>
#include <string>

#include "monitor/panelor/pages.h"
#include "monitor/panelor/selection_boxes.h"
#include "platform/core/core_interfaces.h"
#include "platform/core/library.h"
#include "platform/core/project_agent.h"
#include "platform/core/project_dialog.h"

namespace Panelor {

class iQarnProjectDlg : public RootPage {
 public:
  static std::shared_ptr<iQarnProjectDlg> Create(const std::shared_ptr<platform::core::IZNQGUIProject>& project,
                                                 const std::shared_ptr<platform::core::IGUIManager>& manager);
  bool BuildPage(const std::shared_ptr<ui_widgets::IGUIWidgetsBuilder>& builder) override;
  Json MakeUiModel();
  void OnPlay();
  void OnCheckCADModelChange();
  void OnOpenLibrary(const Json& argument);
  void OnProjectModelChanged(const Json& change);
  void OnUiModelChanged(const Json& change);
  void OnSolverStateChanged(IZNQSolver::State state);
  void OnFeatureChanged();
  void OnFeaturesChanged();
  void RefreshProjectModel();
  // The substances side.
  void FillSubstances(Json& target);
  void RebuildSubstances();
  bool BindSelectionBoxes();
  void OnSelectionBoxChanged(SelectionBox* box);

  const Json& project_model() const { return project_model_; }
  const std::shared_ptr<SelectionBoxesController>& controller() const { return controller_; }

 private:
  void FillProjectModel();
  /// A change of a feature's selector under some substance: the box acts on it (at the path it
  /// is bound to) and every substance's selector of the feature then shows the box.
  void MirrorSelectors(const std::string& path, const Json& value);
  /// The path of the box of feature `j` (its position in the substances' feature lists); empty
  /// when there is none.
  std::string BoundSelector(const std::string& j) const;
  /// Copies a bound box's object into the selectors of the same feature under every substance.
  void CopySelector(const std::string& path);

  std::shared_ptr<platform::core::IGUIManager> manager_;
  std::shared_ptr<platform::core::IZNQGUIProject> project_;
  std::shared_ptr<platform::core::IZNQDialogProject> dialog_project_;
  Json project_model_;
  ConnectionHandle state_connection_;
  bool busy_ = false;
  std::shared_ptr<SelectionBoxesController> controller_;
  bool cut_plot_attached_ = false;
};

std::shared_ptr<iQarnProjectDlg> FindProjectDialog(const platform::core::IZNQGUIProject* project);

}  // namespace Panelor
