// Feeds a settings text to the whole study load: the key tree, every entity reader and the
// scenario reader against the loaded columns, then saves what was loaded. Nothing may crash,
// hang or touch anything outside the temporary host folder. A study that loads and saves must
// load again without losing anything, and save to the same tree a second time.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/base/text.h"
#include "platform/units/units_converter.h"
#include "study/run/study_file.h"

namespace {

const wchar_t* const kHost = L"/nonexistent/host";

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

bool Load(const CZNQProjectSettings& tree, LoadedStudy& loaded, std::vector<ScenarioPtr>& scenarios) {
  CStudyLoader loader;
  loader.SetUnitsFactory([] { return znq_units::MakeUnitsConverter(); });
  return LoadStudy(loader, tree, kHost, loaded, scenarios);
}

// Saves the loaded study as the panel would: its columns and rows in a table, its computers.
bool Save(const LoadedStudy& loaded, const std::vector<ScenarioPtr>& scenarios, CZNQProjectSettings& root) {
  CScenarioTable table(nullptr);
  for (const auto& p : loaded.tableParameters) table.AddParameter(p);
  for (const auto& g : loaded.tableGoals) table.AddGoal(g);
  for (const auto& item : loaded.summaryItems) table.AddSummaryItem(item);
  for (const auto& s : scenarios) table.AddScenario(s, true);
  CComputerPull pool;
  pool.SetComputers(znq_shared_array<VaristadComputer>(loaded.computers.begin(), loaded.computers.end()));
  StudyContent content;
  content.studyMode = loaded.studyMode;
  content.maxSolvers = loaded.maxSolvers.value_or(1);
  content.studyParameters = loaded.studyParameters;
  content.studyGoals = loaded.studyGoals;
  content.criteria = loaded.criteria;
  content.table = &table;
  content.pool = &pool;
  content.folderName = loaded.folderName;
  content.originalConfigurationName = loaded.originalConfigurationName;
  std::vector<std::wstring> failures;
  return SaveStudy(content, root, failures);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  CZNQProjectSettings tree;
  tree.LoadFromText(text);
  LoadedStudy loaded;
  std::vector<ScenarioPtr> scenarios;
  if (!Load(tree, loaded, scenarios)) return 0;
  for (const auto& s : scenarios) {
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
  if (!Save(loaded, scenarios, saved)) return 0;
  LoadedStudy loaded2;
  std::vector<ScenarioPtr> scenarios2;
  Check(Load(saved, loaded2, scenarios2));
  Check(loaded2.leftOut.empty());
  Check(scenarios2.size() == scenarios.size());
  CZNQProjectSettings again;
  Check(Save(loaded2, scenarios2, again));
  Check(again == saved);
  return 0;
}
