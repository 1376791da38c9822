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
#include "tools/ui-host/tabrix_with.h"
#include "platform/base/text.h"
#include "platform/host/recording_host.h"
#include "platform/runtime/executor.h"
#include "platform/winapi/module.h"

namespace ui_host {

namespace {
using CreateTabrixWithEntry = long (*)(host::IZNQModelViewControlContainerForActiveX*, const char16_t*, const char16_t*,
                                       const ITabrixCtrl::InitializeData*, HWND*, boost::shared_ptr<IZNQUnknown>*);
}  // namespace

std::filesystem::path MakeWorkFolder(const std::string& prefix, std::string& error) {
  std::error_code tempError;
  std::string pattern = (std::filesystem::temp_directory_path(tempError) / (prefix + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) {
    error = "cannot make a work folder in the temporary folder";
    return {};
  }
  return pattern;
}

bool OpenTabrixWith(host::RecordingContainer& container, std::vector<HMODULE>& modules, const std::wstring& site,
                    const ITabrixCtrl::InitializeData& record, boost::shared_ptr<IZNQUnknown>* exposed, HWND& panel,
                    std::string& error) {
  panel = nullptr;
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
  if (entry(&container, name.c_str(), u"IDB_RESULTS", &record, &panel, exposed) != 0 || !panel) {
    error = "the panel host made no panel for " + platform::ToUtf8(site);
    return false;
  }
  return true;
}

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
    results.work = MakeWorkFolder("ui-host-results", error);
    if (results.work.empty()) return false;
    results.heatsink = results_panel::SolveHeatsink(example, results.work, error);
    if (!results.heatsink) return false;
    std::filesystem::create_directories(results.work / "pictures");
  }
  auto session = results_panel::MakeResultsSession(kind, *results.heatsink, results.work / "pictures", error);
  if (!session) return false;
  if (!OpenTabrixWith(container, modules, site, session->Record(), &session->exposed, panel, error)) return false;
  session->AfterOpen();
  platform::runtime::Executor::Main().run_pending();
  results.sessions.push_back(session);
  return true;
}

}  // namespace ui_host
