// The stand-in core's FMU features.
#include "standin/fmu/standin_fmu.h"

#include <algorithm>
#include <fstream>

#include <boost/make_shared.hpp>
#include <nlohmann/json.hpp>

#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "platform/units/units_converter.h"

namespace standin_fmu {
namespace {

std::string Narrow(const std::wstring& text) { return platform::ToUtf8(text); }

}  // namespace

FmuImportFeature::FmuImportFeature(std::shared_ptr<host::CallLog> log, FmuProject* project, std::wstring name,
                                   std::wstring path)
    : ScriptedObject(std::move(log)), name(std::move(name)), path(std::move(path)), project_(project) {}

CZNQString FmuImportFeature::MakeUniqueName(const CZNQString& modelName) {
  Record("fmu import MakeUniqueName " + Narrow(modelName.str()));
  std::wstring base = modelName.str().empty() ? L"FMU" : modelName.str();
  std::wstring candidate = base;
  for (int n = 2;; ++n) {
    const bool taken = std::any_of(project_->importFeatures.begin(), project_->importFeatures.end(),
                                   [&](const auto& f) { return f->displayName == candidate; });
    if (!taken) return candidate;
    candidate = base + L" " + std::to_wstring(n);
  }
}

znq_shared_array<fmu_cosimulation::relation> FmuImportFeature::GetRelations(const CZNQString& link) {
  Record("fmu import GetRelations " + Narrow(link.str()));
  const auto found = project_->relations.find(link.str());
  return found == project_->relations.end() ? znq_shared_array<fmu_cosimulation::relation>() : found->second;
}

void FmuImportFeature::SetRelations(const CZNQString& link, const znq_shared_array<fmu_cosimulation::relation>& links) {
  Record("fmu import SetRelations " + Narrow(link.str()) + " " + std::to_string(links.size()));
  project_->relations[link.str()] = links;
}

znq_shared_array<ProjectEntry> FmuImportFeature::GetParameterEntries(bool, const CZNQString&) {
  Record("fmu import GetParameterEntries");
  return project_->parameters;
}

znq_shared_array<ProjectEntry> FmuImportFeature::GetGoalEntries(bool) {
  Record("fmu import GetGoalEntries");
  return project_->goals;
}

FmuHostFeature::FmuHostFeature(std::shared_ptr<host::CallLog> log, int k, std::wstring n, std::wstring link)
    : ScriptedObject(std::move(log)), kind(k), name(std::move(n)), linkName(std::move(link)) {
  runOptions.choices = L"Local|Remote";
  runOptions.second_choices = L"Default";
  runOptions.choice_text = L"Local";
  runOptions.choice_index = 0;
}

void FmuHostFeature::SetFmuData(const FmuHostData& data, const boost::shared_ptr<IZNQGUIProject>&) {
  Record("fmu SetFmuData " + Narrow(data.linkName.str()) + " " + std::to_string(data.targets.size()) + " " +
         std::to_string(data.sources.size()));
  stored = data;
}

boost::shared_ptr<IZNQUnknown> FmuHostFeature::GetWorkingCopy(const boost::shared_ptr<IZNQGUIProject>&) {
  Record("feature GetWorkingCopy");
  return shared_from_this();
}

namespace {

class RecordingSelection : public host::ScriptedObject<RecordingSelection, IZNQFeatureSelection> {
 public:
  RecordingSelection() : ScriptedObject(nullptr) {}
  std::vector<std::string> entities;
  void AddEntity(std::int32_t first, std::int32_t fourth, std::int32_t fifth, std::int32_t second, const CZNQString& name,
                 bool flag, std::int32_t third, const CZNQString& extra) override {
    entities.push_back("entity " + std::to_string(first) + " " + std::to_string(fourth) + " " + std::to_string(fifth) +
                       " " + std::to_string(second) + " " + Narrow(name.str()) + " " + (flag ? "1" : "0") + " " +
                       std::to_string(third) + (extra.str().empty() ? "" : " " + Narrow(extra.str())));
  }
};

}  // namespace

boost::shared_ptr<IZNQFeatureSelection> FmuHostFeature::CreateSelection() {
  Record("feature CreateSelection");
  return boost::make_shared<RecordingSelection>();
}

long FmuHostFeature::CommitSelection(const boost::shared_ptr<IZNQGUIProject>&,
                                     const boost::shared_ptr<IZNQFeatureSelection>& selection, bool& changed, bool) {
  if (const auto recorded = boost::dynamic_pointer_cast<RecordingSelection>(selection))
    for (const auto& line : recorded->entities) Record(line);
  Record(selection ? "feature CommitSelection" : "feature CommitSelection without a selection");
  committed = selection;
  ++commits;
  changed = true;
  return 0;
}

void FmuHostFeature::GetRunOptions(fmu_run_settings& settings, const boost::shared_ptr<IZNQGUIProject>&) {
  Record("fmu export GetRunOptions");
  settings = runOptions;
}

void FmuHostFeature::SetRunOptions(const boost::shared_ptr<IZNQGUIProject>&, int choiceIndex, int threadCount,
                                   bool excludeResults, int, bool addModel) {
  Record("fmu export SetRunOptions " + std::to_string(choiceIndex) + " " + std::to_string(threadCount) + " " +
         std::to_string(excludeResults) + " " + std::to_string(addModel));
  runOptions.choice_index = choiceIndex;
  runOptions.thread_count = threadCount;
  runOptions.exclude_results = excludeResults;
  runOptions.add_model = addModel;
}

FmuProject::FmuProject(std::shared_ptr<host::CallLog> log)
    : ScriptedObject(std::move(log)), units(znq_units::MakeUnitsConverter()) {}

bool FmuProject::LoadProject(const std::wstring& standinJson) {
  std::ifstream in(platform::PathFromWide(standinJson));
  const nlohmann::json doc = platform::ParseJson<nlohmann::json>(in, false);
  if (doc.is_discarded() || !doc.is_object()) return false;
  parameters = {};
  goals = {};
  auto text = [&](int kind, double value) {
    CZNQString t;
    bool produced = false;
    units->FormatValue(kind, value, t, produced);
    return produced ? t : CZNQString(std::to_wstring(value));
  };
  auto group = [&](const char* section, const wchar_t* caption) {
    const auto& items = doc.value(section, nlohmann::json::array());
    if (!items.is_array() || items.empty()) return;
    ProjectEntry g;
    g.name = caption;
    g.display_text = caption;
    parameters.push_back(g);
    for (const auto& item : items) {
      ProjectEntry e;
      const std::wstring name = platform::FromUtf8(item.value("name", std::string()));
      e.name = name;
      e.display_text = name;
      e.key = L"param:" + name;
      e.units_kind = item.value("kind", 0);
      // Counts and plain numbers carry no unit.
      if (e.units_kind == znq_units::kind_count || e.units_kind == znq_units::kind_number) e.units_kind = 0;
      const auto& v = item["value"];
      e.value = v.is_number() ? v.get<double>() : (v.is_string() ? std::atof(v.get<std::string>().c_str()) : 0.0);
      e.minimum = e.value > 0 ? e.value / 2 : 0;
      e.maximum = e.value > 0 ? e.value * 2 : 0;
      e.value_text = e.units_kind ? text(e.units_kind, e.value) : CZNQString(std::to_wstring(e.value));
      e.depth = 1;
      e.selectable = true;
      parameters.push_back(e);
    }
  };
  group("variables", L"Variables");
  group("dimensions", L"Dimensions");
  group("designTable", L"Design table");
  group("userParameters", L"User parameters");
  for (const auto& item : doc.value("goals", nlohmann::json::array())) {
    ProjectEntry e;
    const std::wstring name = platform::FromUtf8(item.value("name", std::string()));
    e.name = name;
    e.display_text = name;
    e.key = L"goal:" + name;
    e.units_kind = item.value("kind", 0);
    e.selectable = true;
    goals.push_back(e);
  }
  projectFile = standinJson;
  if (const auto& d = doc.value("document", nlohmann::json::object()); d.is_object()) {
    primaryName = platform::FromUtf8(d.value("name", std::string("Project")));
    secondaryName = platform::FromUtf8(d.value("activeConfiguration", std::string("Default")));
  }
  return true;
}

boost::shared_ptr<FmuImportFeature> FmuProject::AddImportFeature(const std::wstring& name, const std::wstring& path) {
  auto f = boost::make_shared<FmuImportFeature>(std::make_shared<host::CallLog>(), this, name, path);
  f->displayName = name;
  f->linkName = L"fmu:" + name;
  importFeatures.push_back(f);
  return f;
}

std::vector<boost::shared_ptr<IZNQUnknown>> FmuProject::GetFeatureItems(bool, int kind) {
  Record("project GetFeatureItems " + std::to_string(kind));
  std::vector<boost::shared_ptr<IZNQUnknown>> out;
  if (kind == kCoSimulationKind)
    for (const auto& f : importFeatures) out.push_back(f);
  return out;
}

boost::shared_ptr<IZNQProjectData> FmuProject::GetProjectData() {
  return boost::shared_ptr<IZNQProjectData>(shared_from_this(), this);
}
boost::shared_ptr<IZNQUIFeatureHighlighter> FmuProject::GetHighlighter() {
  return boost::shared_ptr<IZNQUIFeatureHighlighter>(shared_from_this(), this);
}
boost::shared_ptr<IZNQViewModeService> FmuProject::GetViewModes() {
  return boost::shared_ptr<IZNQViewModeService>(shared_from_this(), this);
}

void FmuProject::Highlight(int, const CZNQString& name, int mode) {
  highlights.push_back(std::to_wstring(mode) + L" " + name.str());
}
void FmuProject::EnterMode(int mode) { modes.push_back(mode); }
void FmuProject::LeaveMode(int mode) {
  const auto found = std::find(modes.begin(), modes.end(), mode);
  if (found != modes.end()) modes.erase(found);
}

boost::shared_ptr<FmuProject> MakeProject(std::shared_ptr<host::CallLog> log) {
  auto project = boost::make_shared<FmuProject>(log);
  project->fmuImport = boost::make_shared<FmuImportFeature>(log, project.get(), L"", L"");
  return project;
}

}  // namespace standin_fmu
