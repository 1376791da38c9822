// The host's side of an engineering results panel: the heatsink example solved once by the
// stand-in solver, and the panel host (Tabrix.dll) asked for the panel of a kind with the record a
// host passes: the panel's host object, the results' exporters as context object, the view service.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "panels/engineering/results_sample/engineering_session.h"
#include "panels/results/heatsink_results.h"
#include "tools/ui-host/tabrix_with.h"
#include "platform/base/text.h"
#include "platform/host/recording_host.h"
#include "platform/runtime/executor.h"
#include "platform/winapi/module.h"

namespace ui_host {

/// The solved example, removed when the host goes, and the open panels' sessions.
struct EngineeringHost {
  std::filesystem::path work;
  std::optional<results_panel::SolvedHeatsink> heatsink;
  std::vector<std::shared_ptr<engineering_sample::EngineeringSession>> sessions;
  ~EngineeringHost() {
    sessions.clear();
    std::error_code ec;
    if (!work.empty()) std::filesystem::remove_all(work, ec);
  }
};

std::shared_ptr<EngineeringHost> MakeEngineeringHost() { return std::make_shared<EngineeringHost>(); }

bool OpenEngineeringPanel(EngineeringHost& host, host::RecordingContainer& container, std::vector<HMODULE>& modules,
                          const std::filesystem::path& example, const std::string& kind, const std::wstring& site,
                          HWND& panel, std::string& error) {
  panel = nullptr;
  if (!host.heatsink) {
    host.work = MakeWorkFolder("ui-host-engineering", error);
    if (host.work.empty()) return false;
    host.heatsink = results_panel::SolveHeatsink(example, host.work, error);
    if (!host.heatsink) return false;
  }
  auto session = engineering_sample::MakeEngineeringSession(kind, host.heatsink->results, host.heatsink->folder, error);
  if (!session) return false;
  if (!OpenTabrixWith(container, modules, site, session->Record(), &session->exposed, panel, error)) return false;
  platform::runtime::Executor::Main().run_pending();
  host.sessions.push_back(session);
  return true;
}

}  // namespace ui_host
