// Save-once lists, the units state, run options, read funnels and computer names.
#include "study/model/study_context.h"
#include "platform/base/product_log.h"
#include "platform/base/text.h"

#include <unistd.h>

#include <climits>
#include <cwctype>
#include <filesystem>
#include <mutex>

#include "platform/system/system.h"
#include "platform/units/units_plugin.h"
#include "study/model/base64.h"
#include "study/model/feature.h"
#include "study/model/goal.h"
#include "study/model/group.h"
#include "study/model/material.h"
#include "study/model/module_strings.h"
#include "study/model/parameter.h"

// ---------------------------------------------------------------- saver

bool CStudySaver::GroupLess::operator()(const boost::shared_ptr<CGroup>& a,
                                        const boost::shared_ptr<CGroup>& b) const {
  return *a < *b;
}
bool CStudySaver::FeatureLess::operator()(const boost::shared_ptr<CFeature>& a,
                                          const boost::shared_ptr<CFeature>& b) const {
  return *a < *b;
}
bool CStudySaver::ParameterLess::operator()(const boost::shared_ptr<CParameter>& a,
                                            const boost::shared_ptr<CParameter>& b) const {
  return *a < *b;
}
bool CStudySaver::GoalLess::operator()(const boost::shared_ptr<CGoal>& a,
                                       const boost::shared_ptr<CGoal>& b) const {
  return CGoal::LessById(a, b);
}

CStudySaver::CStudySaver() = default;
CStudySaver::~CStudySaver() = default;

namespace {

// The one save-once rule of every entity list.
template <class Map, class Entity, class SaveFn>
bool SaveOnce(Map& map, std::vector<CZNQProjectSettings>& nodes, const Entity& entity, int& index,
              SaveFn save) {
  if (!entity) return false;
  const auto found = map.find(entity);
  if (found != map.end()) {
    index = found->second;
    return true;
  }
  CZNQProjectSettings node;
  if (!save(node)) return false;
  const int position = static_cast<int>(nodes.size());
  map.emplace(entity, position);
  nodes.push_back(std::move(node));
  index = position;
  return true;
}

}  // namespace

bool CStudySaver::SaveGroup(const boost::shared_ptr<CGroup>& group, int& index) {
  return SaveOnce(m_groups, m_groupNodes, group, index,
                  [&](CZNQProjectSettings& node) { return group->Save(*this, node); });
}

bool CStudySaver::SaveFeature(const boost::shared_ptr<CFeature>& feature, int& index) {
  return SaveOnce(m_features, m_featureNodes, feature, index,
                  [&](CZNQProjectSettings& node) { return feature->Save(*this, node); });
}

bool CStudySaver::SaveParameterIn(int context, const boost::shared_ptr<CParameter>& parameter, int& index) {
  return SaveOnce(m_parameters[context], m_parameterNodes, parameter, index,
                  [&](CZNQProjectSettings& node) { return parameter->SaveParameter(*this, node); });
}

bool CStudySaver::SaveStudyParameter(const boost::shared_ptr<CParameter>& parameter) {
  int index = -1;
  return SaveParameterIn(0, parameter, index);
}
bool CStudySaver::SaveStudyParameter(const boost::shared_ptr<CParameter>& parameter, int& index) {
  return SaveParameterIn(0, parameter, index);
}
bool CStudySaver::SaveTableParameter(const boost::shared_ptr<CParameter>& parameter) {
  int index = -1;
  return SaveParameterIn(1, parameter, index);
}
bool CStudySaver::SaveTableParameter(const boost::shared_ptr<CParameter>& parameter, int& index) {
  return SaveParameterIn(1, parameter, index);
}
bool CStudySaver::SaveReferencedParameter(const boost::shared_ptr<CParameter>& parameter, int& index) {
  return SaveParameterIn(2, parameter, index);
}

bool CStudySaver::SaveGoalIn(int context, const boost::shared_ptr<CGoal>& goal) {
  int index = -1;
  return SaveOnce(m_goals[context], m_goalNodes, goal, index,
                  [&](CZNQProjectSettings& node) { return goal->Save(*this, node); });
}
bool CStudySaver::SaveStudyGoal(const boost::shared_ptr<CGoal>& goal) { return SaveGoalIn(0, goal); }
bool CStudySaver::SaveTableGoal(const boost::shared_ptr<CGoal>& goal) { return SaveGoalIn(1, goal); }

std::vector<int> CStudySaver::GetParameterPositions(int context) const {
  std::vector<int> positions;
  if (context < 0 || context > 2) return positions;
  for (const auto& entry : m_parameters[context]) positions.push_back(entry.second);
  return positions;
}

CStudySaver::Lists CStudySaver::TakeLists() {
  Lists lists{std::move(m_groupNodes), std::move(m_featureNodes), std::move(m_parameterNodes),
              std::move(m_goalNodes)};
  m_groupNodes.clear();
  m_featureNodes.clear();
  m_parameterNodes.clear();
  m_goalNodes.clear();
  m_groups.clear();
  m_features.clear();
  for (auto& saved : m_parameters) saved.clear();
  for (auto& saved : m_goals) saved.clear();
  return lists;
}

std::vector<int> CStudySaver::GetGoalPositions(int context) const {
  std::vector<int> positions;
  if (context < 0 || context > 1) return positions;
  for (const auto& entry : m_goals[context]) positions.push_back(entry.second);
  return positions;
}

void CStudySaver::SaveUnits(const UnitsConverterPtr& converter) {
  if (m_unitsSaved || !converter) return;
  znq_shared_array<unsigned char> bytes;
  if (converter->GetState(bytes) != 0) return;
  CZNQString text;
  Base64Encode(bytes, text);
  m_globals.SetStringValue(L"Units", text);
  m_unitsSaved = true;
}

void CStudySaver::SaveRunOptions(CZNQProjectSettings& node, const StudyRunOptions& options) {
  node.SetBoolValue(L"Recalculate", options.Recalculate);
  node.SetBoolValue(L"TakePreviousResults", options.TakePreviousResults);
  node.SetBoolValue(L"SaveProject", options.SaveProject);
  node.SetBoolValue(L"CloseMonitor", options.CloseMonitor);
  node.SetBoolValue(L"UseComputer", options.UseComputer);
  node.SetStringValue(L"Computer", ToStoredComputerName(options.Computer));
  node.SetBoolValue(L"UseCPULimit", options.CPULimit.has_value());
  node.SetInt(L"CPULimit", options.CPULimit.value_or(0));
}

// ---------------------------------------------------------------- loader

CStudyLoader::CStudyLoader(MaterialImport materialImport, HostProject hostProject)
    : m_materialImport(std::move(materialImport)), m_hostProject(std::move(hostProject)) {}

CStudyLoader::~CStudyLoader() = default;

bool CStudyLoader::Check(bool ok) {
  if (!ok) ++m_checkFailures;
  return ok;
}
bool CStudyLoader::CheckValid(bool ok) {
  if (!ok) ++m_validFailures;
  return ok;
}
bool CStudyLoader::CheckWarning(bool ok) {
  if (!ok) ++m_warnings;
  return ok;
}

namespace {
template <class T>
boost::shared_ptr<T> At(const std::vector<boost::shared_ptr<T>>& list, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return {};
  return list[static_cast<std::size_t>(index)];
}
}  // namespace

boost::shared_ptr<CGroup> CStudyLoader::GetGroup(int index) const { return At(m_groupList, index); }
boost::shared_ptr<CFeature> CStudyLoader::GetFeature(int index) const { return At(m_featureList, index); }
boost::shared_ptr<CParameter> CStudyLoader::GetParameter(int index) const {
  return At(m_parameterList, index);
}

UnitsConverterPtr CStudyLoader::GetUnitsConverter() {
  if (m_units) return m_units;
  CZNQString text;
  if (!Check(m_globals.GetString(L"Units", text))) return {};
  znq_shared_array<unsigned char> bytes;
  if (!Check(DecodeBase64(text, bytes))) return {};
  UnitsConverterPtr converter = m_unitsFactory ? m_unitsFactory() : CreateUnitsConverter();
  if (!CheckWarning(static_cast<bool>(converter))) return {};
  if (!CheckWarning(converter->SetState(bytes) == 0)) return {};
  m_units = converter;
  return m_units;
}

boost::shared_ptr<CMaterialGroup> CStudyLoader::GetMaterialDatabase(long kind) {
  // Without an import callback there is no database; a reader then falls back to the
  // stored names instead of ending the whole load with an exception.
  if (!m_materials && m_materialImport) {
    try {
      m_materialImport(m_materials, kind);
    } catch (const std::exception&) {
      m_materials.reset();
    }
  }
  return m_materials;
}

boost::shared_ptr<IZNQGUIProject> CStudyLoader::GetGUIProject() const {
  return m_hostProject ? m_hostProject() : boost::shared_ptr<IZNQGUIProject>();
}

bool CStudyLoader::GetStudyOptions(StudyOptions& out) const {
  if (!m_studyOptions) return false;
  out = *m_studyOptions;
  return true;
}

CZNQProjectSettings CStudyLoader::GetCalibrationSettings() const { return m_calibration; }

void CStudyLoader::LoadRunOptions(const CZNQProjectSettings& node, StudyRunOptions& out) {
  bool flag = false;
  out.Recalculate = node.GetBool(L"Recalculate", flag) && flag;
  out.TakePreviousResults = node.GetBool(L"TakePreviousResults", flag) && flag;
  out.SaveProject = Check(node.GetBool(L"SaveProject", flag)) && flag;
  out.CloseMonitor = Check(node.GetBool(L"CloseMonitor", flag)) && flag;
  out.UseComputer = Check(node.GetBool(L"UseComputer", flag)) && flag;
  CZNQString computer;
  Check(node.GetString(L"Computer", computer));
  out.Computer = ToDisplayComputerName(computer);
  const bool useLimit = Check(node.GetBool(L"UseCPULimit", flag)) && flag;
  int limit = 0;
  const bool haveLimit = Check(node.GetInt(L"CPULimit", limit));
  out.CPULimit.reset();
  if (!useLimit || !haveLimit) return;
  // A limit below one core would let the pool hand out more cores than the computer has.
  if (limit < 1) {
    CheckWarning(false);
    platform::WriteProductLog(1, L"A study's processor limit of " + std::to_wstring(limit) +
                                     L" cores is refused: the row runs without a limit");
    return;
  }
  out.CPULimit = limit;
}

bool CStudyLoader::LoadNumberUnits(const CZNQProjectSettings& node, CNumber& number) {
  const UnitsConverterPtr converter = GetUnitsConverter();
  if (!converter) return false;
  int kind = 0;
  if (!Check(node.GetInt(L"Units", kind))) return false;
  number.Bind(kind, converter);
  return true;
}

bool CStudyLoader::LoadParameterDefinition(const CZNQProjectSettings& node, CParameterDefinition& def) {
  int index = -1;
  if (!Check(node.GetInt(L"Feature", index))) return false;
  def.Feature = GetFeature(index);
  if (!CheckWarning(static_cast<bool>(def.Feature))) return false;
  if (Check(node.GetInt(L"Parent", index))) {
    def.Parent = GetFeature(index);
    if (!CheckWarning(static_cast<bool>(def.Parent))) return false;
  }
  if (!Check(node.GetInt(L"Type", def.Type))) return false;
  if (!Check(node.GetString(L"Name", def.Name))) return false;
  node.GetString(L"ID", def.ID);
  bool member = false;
  if (node.GetBool(L"IsSubParam", member)) def.IsSubParam = member;
  node.GetInt(L"ParamPrefix", def.ParamPrefix);
  return true;
}

UnitsConverterPtr CreateUnitsConverter() {
  const std::filesystem::path self = platform::PathFromWide(
      platform::ModulePathOfAddress(reinterpret_cast<const void*>(&CreateUnitsConverter)));
  return znq_units::LoadUnitsConverterPlugin(platform::WidePath(self.parent_path()), nullptr).converter;
}

// ---------------------------------------------------------------- computer names

namespace {

CZNQString Upper(const CZNQString& text) {
  std::wstring s = text.str();
  for (auto& c : s) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return CZNQString(s);
}

CZNQString Lower(const CZNQString& text) {
  std::wstring s = text.str();
  for (auto& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return CZNQString(s);
}

const CZNQString& LocalComputerText() {
  static const CZNQString text = LoadModuleString(study_strings::kLocalComputer);
  return text;
}

constexpr const wchar_t* kThisComputer = L"This computer";

bool Is(const CZNQString& a, const CZNQString& b) { return a.CompareNoCase(b) == 0; }

}  // namespace

CZNQString GetLocalMachineName() {
  static const CZNQString name = [] {
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) != 0) return CZNQString();
    return Upper(CZNQString(CZNQStringA(host)));
  }();
  return name;
}

CZNQString ToDisplayComputerName(const CZNQString& name) {
  if (Is(name, GetLocalMachineName()) || Is(name, LocalComputerText()) || Is(name, kThisComputer))
    return LocalComputerText();
  return Lower(name);
}

CZNQString ToStoredComputerName(const CZNQString& name) {
  if (Is(name, LocalComputerText()) || Is(name, kThisComputer)) return CZNQString(kThisComputer);
  return Upper(name);
}

CZNQString ToMachineComputerName(const CZNQString& name) {
  if (Is(name, LocalComputerText()) || Is(name, kThisComputer)) return GetLocalMachineName();
  return Upper(name);
}
