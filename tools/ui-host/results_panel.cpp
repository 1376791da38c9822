// The host's side of a results panel: the heatsink example solved once by the stand-in solver,
// and the panel host (Tabrix.dll) asked for the results panel of a kind with the whole record a
// host passes: the panel's host object, the results as context object, the view service.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "panels/results/results_session.h"
#include "platform/base/text.h"
#include "platform/host/recording_host.h"
#include "platform/runtime/executor.h"
#include "platform/winapi/module.h"

namespace ui_host {

using CreateTabrixWithEntry = long (*)(host::IZNQModelViewControlContainerForActiveX*, const char16_t*, const char16_t*,
                                       const ITabrixCtrl::InitializeData*, HWND*, boost::shared_ptr<IZNQUnknown>*);

/// What an open results panel's host keeps: the session, and the solved example's folder,
/// removed when the host goes.
struct ResultsHost {
  std::filesystem::path work;
  std::optional<results_panel::SolvedHeatsink> heatsink;
  std::vector<std::shared_ptr<results_panel::ResultsSession>> sessions;
  ~ResultsHost() {
    sessions.clear();
    std::error_code ec;
    if (!work.empty()) std::filesystem::remove_all(work, ec);
  }
};

std::shared_ptr<ResultsHost> MakeResultsHost() { return std::make_shared<ResultsHost>(); }

bool OpenResultsPanel(ResultsHost& results, host::RecordingContainer& container, std::vector<HMODULE>& modules,
                      const std::filesystem::path& example, const std::string& kind, const std::wstring& site,
                      HWND& panel, std::string& error) {
  panel = nullptr;
  if (!results.heatsink) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/ui-host-results-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      error = "no folder for the solved example";
      return false;
    }
    results.work = pattern;
    results.heatsink = results_panel::SolveHeatsink(example, results.work, error);
    if (!results.heatsink) return false;
    std::filesystem::create_directories(results.work / "pictures");
  }
  auto session = results_panel::MakeResultsSession(kind, *results.heatsink, results.work / "pictures", error);
  if (!session) return false;
  HMODULE module = LoadLibraryW(L"Tabrix.dll");
  if (!module) {
    error = "cannot load Tabrix.dll";
    return false;
  }
  modules.push_back(module);
  auto entry = reinterpret_cast<CreateTabrixWithEntry>(GetProcAddress(module, "CreateTabrixWith"));
  if (!entry) {
    error = "Tabrix.dll has no CreateTabrixWith entry";
    return false;
  }
  const std::u16string name = platform::ToUtf16(site);
  const auto record = session->Record();
  if (entry(&container, name.c_str(), u"IDB_RESULTS", &record, &panel, &session->exposed) != 0 || !panel) {
    error = "the panel host made no panel for " + platform::ToUtf8(site);
    return false;
  }
  session->AfterOpen();
  platform::runtime::Executor::Main().run_pending();
  results.sessions.push_back(session);
  return true;
}

}  // namespace ui_host
