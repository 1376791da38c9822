// The GUI project's dependency editor: a parameter follows a formula of numbers and goals, in
// the stand-in core's one dependency editor.
#include <string>
#include <utility>
#include <vector>

#include "standin/dependency_editor/dependency_editor.h"
#include "standin/rom_objects/project.h"
#include "standin/rom_objects/rom_objects.h"

namespace standin_rom {

CZNQString Project::GetGoalRecordText(const ZNQGoalInfo& record, int, int,
                                      const boost::shared_ptr<IZNQHostFeatureBase>& feature) {
  // A network's goal records count its nodes that have a goal: the text is that node's name.
  if (auto network = QueryZNQInterface<IZNQNetworkAssembly>(feature)) {
    int n = 0;
    for (const auto& node : network->GetNodes())
      if (node->GetGoal() != 2 && n++ == record.index) return node->GetName();
  }
  // A PDoF-ROM's count the goal types of its nodes whose kind is not none.
  if (auto model = QueryZNQInterface<IZNQPDoFROM>(feature)) {
    int n = 0;
    for (const auto& node : model->GetNodes())
      for (const auto& [type, kind] : node->GetGoalKinds())
        if (kind != 2 && n++ == record.index) return CZNQString(node->GetName().str() + L" " + GetGoalTypeName(type).str());
  }
  return record.name;
}

void Project::EditDependency(const boost::shared_ptr<IZNQUIExcelParam>& param,
                             const std::vector<boost::shared_ptr<IZNQHostFeatureBase>>&,
                             const std::optional<std::vector<ZNQGoalInfo>>& goals, const DependencySetter& setFormula) {
  ++dependencyEdits;
  offeredGoals = goals.value_or(std::vector<ZNQGoalInfo>{});
  if (!param || !setFormula) return;
  standin::DependencyEditorRequest request;
  request.formula = param->GetDependencyFormula().str();
  for (const auto& goal : offeredGoals) request.goals.push_back(goal.text.str());
  request.setFormula = [&setFormula](const std::wstring& formula) { return setFormula(CZNQString(formula)); };
  standin::ShowDependencyEditor(::GetActiveWindow(), request);
}

HWND CreateDependencyEditorWindow(const boost::shared_ptr<IZNQUIExcelParam>& param,
                                  const std::vector<std::wstring>& goals,
                                  IZNQRomProjectServices::DependencySetter setFormula, HWND owner) {
  if (!param || !setFormula) return nullptr;
  standin::DependencyEditorRequest request;
  request.formula = param->GetDependencyFormula().str();
  request.goals = goals;
  request.setFormula = [setFormula = std::move(setFormula)](const std::wstring& formula) {
    return setFormula(CZNQString(formula));
  };
  return standin::CreateDependencyEditorWindow(owner, std::move(request));
}

}  // namespace standin_rom
