// The host's side of an FMU panel: the stand-in project's own FMU exported by the system (or an
// FMU file given), imported as the co-simulation feature the panel host is asked to open.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "panels/fmu/fmu_demo.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"

namespace ui_host {

bool OpenTabrixPanel(host::RecordingContainer& container, std::vector<HMODULE>& modules,
                     const boost::shared_ptr<IZNQUnknown>& hostObject, const std::wstring& site, HWND& panel,
                     std::string& error);

/// What an open FMU panel's host keeps: the project, the feature and the services.
struct FmuSession {
  fmu_panel::FmuDemo demo;
  host::ScriptedServices services = host::MakeScriptedServices();
};

std::shared_ptr<FmuSession> OpenFmuPanel(host::RecordingContainer& container, std::vector<HMODULE>& modules,
                                         const std::filesystem::path& standinJson, const std::filesystem::path& fmu,
                                         const std::wstring& binDir, const std::wstring& site, HWND& panel,
                                         std::string& error) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/ui-host-fmu-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    error = "no folder for the FMU";
    return nullptr;
  }
  const std::filesystem::path folder(pattern);
  auto session = std::make_shared<FmuSession>();
  session->demo = fmu_panel::MakeFmuDemo(standinJson, folder, binDir, fmu);
  bool opened = false;
  if (session->demo.error.empty()) {
    fmu_panel::AnswerFmuDemo(session->services, session->demo);
    opened = OpenTabrixPanel(container, modules, session->services.host_object, site, panel, error);
  } else {
    error = session->demo.error;
  }
  // The panel unpacked and read the FMU: the folder is not needed any more.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return opened ? session : nullptr;
}

}  // namespace ui_host
