// The host's side of a compare panel: two configurations of a stand-in document calculated by
// the stand-in's model, the stand-in comparer's session over them, and the panel host asked for
// the panel of a host object that answers that session, as the product asks for it.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "panels/compare/heatsink_sample.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "standin/comparer.h"

namespace ui_host {

bool OpenTabrixPanel(host::RecordingContainer& container, std::vector<HMODULE>& modules,
                     const boost::shared_ptr<IZNQUnknown>& hostObject, const std::wstring& site, HWND& panel,
                     std::string& error);

/// What an open compare panel's host keeps: the comparer, the session's host object.
struct CompareSession {
  std::shared_ptr<standin::StandinComparer> comparer;
  host::ScriptedServices services = host::MakeScriptedServices();
  /// The configurations' results, read again by every comparison: they go with the session.
  std::filesystem::path results;
  ~CompareSession() {
    std::error_code ec;
    if (!results.empty()) std::filesystem::remove_all(results, ec);
  }
};

std::shared_ptr<CompareSession> OpenComparePanel(host::RecordingContainer& container, std::vector<HMODULE>& modules,
                                                 const std::filesystem::path& standinJson, const std::wstring& site,
                                                 HWND& panel, std::string& error) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/ui-host-compare-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    error = "no folder for the configurations' results";
    return nullptr;
  }
  const std::filesystem::path folder(pattern);
  auto session = std::make_shared<CompareSession>();
  session->results = folder;
  const auto projects = compare_panel::WriteHeatsinkConfigurations(standinJson, folder, error);
  bool opened = false;
  if (!projects.empty()) {
    session->comparer = std::make_shared<standin::StandinComparer>(
        [root = folder.string()](const std::filesystem::path& p) { return p.string().rfind(root, 0) == 0; });
    // The values show in the document's units.
    session->comparer->SetUnitsConverter(
        compare_panel::AsSessionUnits(compare_panel::HeatsinkUnits(standinJson)));
    MakeHostCompareSession(session->comparer)->SetProjects(projects);
    bool fresh = false;
    const auto core = session->comparer->CreateSession(fresh);
    session->services.host_object->Answer<znq_compare::IZNQCompareSession>(
        boost::shared_ptr<znq_compare::IZNQCompareSession>(core.get(), [core](auto*) {}));
    opened = OpenTabrixPanel(container, modules, session->services.host_object, site, panel, error);
  }
  return opened ? session : nullptr;
}

}  // namespace ui_host
