// Feeds a settings text to the whole study load: the key tree, every entity reader and the
// scenario reader against the loaded columns, then saves what was loaded. Nothing may crash,
// hang or touch anything outside the temporary host folder.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/base/text.h"
#include "platform/units/units_converter.h"
#include "study/run/study_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  CZNQProjectSettings tree;
  tree.LoadFromText(text);
  CStudyLoader loader;
  loader.SetUnitsFactory([] { return znq_units::MakeUnitsConverter(); });
  LoadedStudy loaded;
  std::vector<ScenarioPtr> scenarios;
  if (!LoadStudy(loader, tree, L"/nonexistent/host", loaded, scenarios)) return 0;
  for (const auto& s : scenarios) {
    ScenarioRow row;
    s->GetRowData(row);
    s->HasResults();
    s->WritePsInfo(0);  // the host folder does not exist: nothing is written
    CStudySaver saver;
    CZNQProjectSettings node;
    s->Save(saver, node);
    if (s->projectFiles && s->projectFiles->folder.rfind(L"/nonexistent/host", 0) != 0) __builtin_trap();
  }
  return 0;
}
