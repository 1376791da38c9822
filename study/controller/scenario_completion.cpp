// The end of a scenario's calculation: the scenario that holds the calculation is found by its
// identity, its status stored and, when solved, its goal values read from the results file the
// solver wrote; the run controller then starts more scenarios or ends the run.
#include <algorithm>
#include <cstring>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/study_folder.h"
#include "study/controller/study_runner.h"
#include "study/model/characterisation.h"
#include "study/model/module_strings.h"
#include "study/rsm/adapters/characterisation_values.h"
#include "study/rsm/results_xml.h"
#include "study/run/run_controller.h"

namespace {
constexpr int kRunFinishedText = 5119;
// The check's answer without a host project: a problem of the first message kind, so the
// characterization check fails with a message instead of passing silently.
constexpr unsigned kArmsWithoutProject = kNoReferenceType;
}  // namespace

void ReadArmsIntoTable(const CZNQString& path, CScenarioTable& table) {
  fmu::proj::ResponseSurface& surface = table.GetResponseSurface();
  surface.arms.clear();  // a reader holding the old list keeps it
  znq_shared_array<fmu::proj::Arm> arms;
  if (!ReadProjectArms(path, arms)) return;
  for (const auto& arm : arms) surface.AddArm(arm.name, arm.area);
}

const znq_shared_array<fmu::proj::Arm>& CStudyRunner::TableArms() const {
  return m_study.GetScenarioTable().GetResponseSurface().arms;
}

ProjectFeatures CStudyRunner::CharacterizationFeatures() {
  const auto host = m_study.GetHostProject();
  if (!host) return {};
  return [host] {
    std::vector<ProjectFeature> out;
    for (const auto& item : host->Items(1, 0))
      if (item) out.push_back({CZNQString(item->GetName()), item->GetKind() >= 0, item->GetKind()});
    return out;
  };
}

unsigned CStudyRunner::GetCharacterizationArms(CZNQString& reference, std::vector<CZNQString>& names) {
  reference.clear();
  names.clear();
  const auto host = m_study.GetHostProject();
  if (!host) return kArmsWithoutProject;
  // The host project's boundary conditions (its arms) against the study's parameters.
  const ProjectFeatures features = CharacterizationFeatures();
  const unsigned code = CParameterTargetLookup(features, m_study.GetUnitsConverter(),
                                               m_study.GetStudyDefinition().Parameters())
                            .Validate(reference, names);
  if (code != 0) {
    // A caller never sees partial names.
    reference.clear();
    names.clear();
  }
  return code;
}

bool CStudyRunner::FindScenarioOfProject(const CalculationIdentity& identity, int& row) const {
  CScenarioTable& table = m_study.GetScenarioTable();
  for (int r = 0; r < table.GetScenarioCount(); ++r) {
    const auto scenario = table.GetScenario(r);
    const auto held = scenario ? CalculationOf(*scenario) : nullptr;
    if (!held || !held->control) continue;
    CalculationIdentity own{};
    if (held->control->WriteIdentity(own.data()) != 0) continue;
    if (std::memcmp(own.data(), identity.data(), own.size()) == 0) {
      row = r;
      return true;
    }
  }
  return false;
}

void CStudyRunner::OnCalculationFinished(const CalculationIdentity& identity, int hostCode) {
  int row = -1;
  const bool found = FindScenarioOfProject(identity, row);
  if (found) {
    const auto scenario = m_study.GetScenarioTable().GetScenario(row);
    SetScenarioStatus(row, ToScenarioStatus(hostCode, scenario ? scenario->status : kNotCalculated));
    if (m_live > 0) --m_live;
    // Only the end of a calculation the study started moves the run on: a repeated or foreign
    // identity must neither start more scenarios nor end the run.
    m_study.GetRunController().OnScenarioDone();
  } else {
    platform::WriteProductLog(1,
                              L"CParametricStudyDlg::OnCalculationFinished: the calculation belongs to no "
                              L"scenario of this study");
  }
  if (m_study.IsRunning()) return;
  m_study.SetStatusText(LoadModuleString(kRunFinishedText).c_str());
  m_scratch.reset();
}

void CStudyRunner::SetScenarioStatus(int row, int status) {
  CScenarioTable& table = m_study.GetScenarioTable();
  const auto scenario = table.GetScenario(row);
  if (!scenario) return;
  const int stored = scenario->status == kStopping ? kStopped : status;
  scenario->SetStatus(stored, CZNQString());
  scenario->runJob.reset();
  if (status == kSolved) {
    std::wstring why;
    if (!ReadScenarioResults(scenario, why) && stored == kSolved) {
      // A solved status without values would be taken for a result: the row failed.
      scenario->SetStatus(kFailed, CZNQString(why));
      platform::WriteProductLog(2, L"CParametricStudyDlg::SetScenarioStatus: " + why);
    }
  }
  table.UpdateScenarioRow(row);
  m_study.NotifyResultsChanged();
  // What the comparer knew of the row's earlier results no longer holds.
  m_study.ForgetCompareScenario(scenario->GetId(false).c_str());
  if (onScenarioEnded) onScenarioEnded(row, scenario->status);
}

bool CStudyRunner::ReadScenarioResults(const ScenarioPtr& scenario, std::wstring& why) {
  if (!scenario || !scenario->HasHostProject()) {
    why = L"the scenario has no project";
    return false;
  }
  auto files = CProjectFiles::Create(m_study.GetHostProject(), ProjectOf(*scenario));
  if (!files) {
    why = L"the scenario's project files are unknown";
    return false;
  }
  scenario->projectFiles = files;
  const std::wstring path = files->GetResultsXmlPath(false);
  std::map<CZNQString, double> goals;
  if (!ReadProjectGoals(CZNQString(path), goals)) {
    why = L"the results file cannot be read: " + path;
    return false;
  }
  auto take = [&](const boost::shared_ptr<CGoalValue>& value) {
    if (!value) return;
    const auto goal = value->GetGoal();
    if (!goal) return;
    const auto it = goals.find(goal->GetName());
    if (it == goals.end()) return;
    value->value = it->second;
    value->state = 1;
  };
  for (const auto& value : scenario->goalValues) take(value);
  // The criterion (the target goal's value); the scenario's target value is the run's own.
  if (scenario->criteriaValue && std::find(scenario->goalValues.begin(), scenario->goalValues.end(),
                                           scenario->criteriaValue) == scenario->goalValues.end())
    take(scenario->criteriaValue);
  // The solved 1D records, when the file holds any; the table's arm list follows the last import.
  boost::shared_ptr<MorVANT::Data> records;
  ReadProjectResults(CZNQString(path), records);
  if (records) {
    CZNQString reference;
    std::vector<CZNQString> names;
    GetCharacterizationArms(reference, names);
    scenario->SetArmResults(records);
    // The arms are the source of the scenario's response-surface values; a characterization
    // (a reference arm and flow arms) derives the values from them.
    std::string failure;
    if (!rsm::adapters::EvaluateRsmValues(*scenario, records, reference, names, &failure))
      platform::WriteProductLog(1, L"CParametricStudyDlg::ReadScenarioResults: " + platform::FromUtf8(failure));
  }
  ReadArmsIntoTable(CZNQString(path), m_study.GetScenarioTable());
  return true;
}
