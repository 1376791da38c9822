// Feeds a settings text to the whole study load: the key tree, every entity reader and the
// scenario reader against the loaded columns, then saves what was loaded. Nothing may crash,
// hang or touch anything outside the temporary host folder. A study that loads and saves must
// load again without losing anything, and save to the same tree a second time.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/base/text.h"
#include "platform/units/units_converter.h"
#include "study/rsm/rsm_store.h"
#include "study/run/demo/accepting_view.h"
#include "study/run/study_file.h"

namespace {

using fuzz_support::Check;

const wchar_t* const kHost = L"/nonexistent/host";

// A loaded study with the loader that read it (it keeps what the later steps ask for).
struct Study {
  CStudyLoader loader;
  LoadedStudy loaded;
  std::vector<ScenarioPtr> scenarios;
};

bool Load(const CZNQProjectSettings& tree, Study& study) {
  study.loader.SetUnitsFactory([] { return znq_units::MakeUnitsConverter(); });
  return LoadStudy(study.loader, tree, kHost, study.loaded, study.scenarios);
}

// Saves the loaded study as the panel would after loading it: its columns, rows, target,
// response-surface parameters and fits in a table, its computers and options.
bool Save(Study& study, CZNQProjectSettings& root) {
  const LoadedStudy& loaded = study.loaded;
  AcceptingView view;
  CScenarioTable table(&view);
  for (const auto& p : loaded.tableParameters)
    if (p) table.AddParameter(p);
  for (const auto& g : loaded.tableGoals)
    if (g) table.AddGoal(g);
  for (const auto& item : loaded.summaryItems)
    if (item) table.AddSummaryItem(item);
  if (loaded.scenarioCriteria) table.SetTargetGoal(loaded.scenarioCriteria);
  table.SetCharacterizationData(loaded.rsmParameters);
  for (const auto& s : study.scenarios) table.AddScenario(s, true);
  if (loaded.responseSurface)
    table.SetResponseSurface(fmu::proj::LoadEnthalpyRsms(study.loader, *loaded.responseSurface));
  CComputerPull pool;
  pool.SetComputers(znq_shared_array<VaristadComputer>(loaded.computers.begin(), loaded.computers.end()));
  StudyContent content;
  content.studyMode = loaded.studyMode;
  content.maxSolvers = loaded.maxSolvers.value_or(1);
  for (const auto& p : loaded.studyParameters)
    if (p) content.studyParameters.push_back(p);
  for (const auto& g : loaded.studyGoals)
    if (g) content.studyGoals.push_back(g);
  content.criteria = loaded.criteria;
  content.table = &table;
  content.pool = &pool;
  StudyOptions options;
  if (study.loader.GetStudyOptions(options)) content.options = options;
  content.folderName = loaded.folderName;
  content.originalConfigurationName = loaded.originalConfigurationName;
  std::vector<std::wstring> failures;
  return SaveStudy(content, root, failures);
}

// The entries of `list` in the saved tree that belong to the table (context 1).
std::size_t TableEntries(const CZNQProjectSettings& root, const wchar_t* list, const wchar_t* entry) {
  CZNQProjectSettings node;
  if (!root.GetChild(list, node, 0)) return 0;
  std::vector<CZNQProjectSettings> nodes;
  node.GetChildren(entry, nodes);
  std::size_t n = 0;
  for (const auto& e : nodes) {
    int context = -1;
    n += e.GetInt(L"Context", context) && context == 1 ? 1 : 0;
  }
  return n;
}

std::size_t Present(const std::vector<boost::shared_ptr<CParameter>>& list) {
  std::size_t n = 0;
  for (const auto& p : list) n += p ? 1 : 0;
  return n;
}
std::size_t Present(const std::vector<boost::shared_ptr<CGoal>>& list) {
  std::size_t n = 0;
  for (const auto& g : list) n += g ? 1 : 0;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  CZNQProjectSettings tree;
  tree.LoadFromText(text);
  Study study;
  if (!Load(tree, study)) return 0;
  for (const auto& s : study.scenarios) {
    ScenarioRow row;
    s->GetRowData(row);
    s->HasResults();
    s->WritePsInfo(0);  // the host folder does not exist: nothing is written
    CStudySaver saver;
    CZNQProjectSettings node;
    s->Save(saver, node);
    if (s->projectFiles && s->projectFiles->folder.rfind(kHost, 0) != 0) __builtin_trap();
  }

  CZNQProjectSettings saved;
  if (!Save(study, saved)) return 0;
  // Every loaded column is a column of the saved table.
  Check(TableEntries(saved, L"Goals", L"Goal") == Present(study.loaded.tableGoals));
  Check(TableEntries(saved, L"Parameters", L"Parameter") == Present(study.loaded.tableParameters));
  Study again;
  Check(Load(saved, again));
  Check(again.loaded.leftOut.empty());
  Check(again.scenarios.size() == study.scenarios.size());
  CZNQProjectSettings savedAgain;
  Check(Save(again, savedAgain));
  Check(savedAgain == saved);
  return 0;
}
