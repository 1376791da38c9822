// Stand-ins for the product around Panelor's library and project dialogs: the heatsink
// example's library store and project model, a GUI manager and a dialog project that record what
// the dialogs ask of them (the tests, and the presenter's scenes of the dialogs).
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "monitor/panelor/json_helpers.h"
#include "monitor/standins/core_standins.h"
#include "monitor/standins/selection_standins.h"
#include "platform/base/json_text.h"
#include "platform/core/library.h"
#include "platform/core/project_dialog.h"

namespace panelor_standin {

using Json = Panelor::Json;

/// The heatsink example's library entries (monitor/standins/data/heatsink_library.json).
Json ExampleLibrary();
/// The heatsink example's project model (monitor/standins/data/heatsink_project.json).
Json ExampleProject();


// Listing reads only doc, while Add and Delete only log their arguments, so an added or deleted
// entry does not change what Entries returns. A test that needs other contents replaces or edits
// doc, which is this store's own copy of the example.
struct FakeLibrary : platform::core::IZNQLibraryStore {
  Json doc = ExampleLibrary();
  std::vector<std::string> deleted, added;
  void Entries(int source, std::vector<std::string>& first, std::vector<std::string>& second) override {
    // Source 1 reads the key "source1", whose value holds two lists: element 0 goes to first and
    // element 1 to second. Entries are appended as JSON text, so whatever the caller's vectors
    // already held stays in front.
    const Json& lists = doc["source" + std::to_string(source)];
    for (const auto& e : lists[0]) first.push_back(platform::DumpJson(e));
    for (const auto& e : lists[1]) second.push_back(platform::DumpJson(e));
  }
  void Add(const std::string& entry) override { added.push_back(entry); }
  void Delete(const char* id) override { deleted.push_back(id); }
};

struct FakeManager : platform::core::IGUIManager {
  std::shared_ptr<FakeLibrary> store = std::make_shared<FakeLibrary>();
  std::vector<std::string> made, applied;
  std::shared_ptr<platform::core::IZNQGUIProject> applied_to;
  std::shared_ptr<platform::core::IZNQLibraryStore> LibraryStore() override { return store; }
  std::shared_ptr<platform::core::IZNQGUIProject> NewProjectFromTemplate(const std::string& entry) override {
    // Only the entry's "name" is kept, taken from the text the dialog passed in, so a title edited
    // in the view before creating shows up here.
    made.push_back(platform::ParseJson<Json>(entry)["name"]);
    return std::make_shared<FakeProject>();
  }
  void ApplyPreset(const std::shared_ptr<platform::core::IZNQGUIProject>& project, const std::string& entry) override {
    applied.push_back(platform::ParseJson<Json>(entry)["name"]);
    // The shared pointer keeps the project alive, so a test can compare it with the dialog's
    // project after the call.
    applied_to = project;
  }
  // Edges in the order left, top, right, bottom, not a position and a size: the default spans 110
  // - 10 = 100 across and 70 - 20 = 50 down.
  std::array<int, 4> area = {10, 20, 110, 70};
  bool TemplateDropArea(int& l, int& t, int& r, int& b) override {
    l = area[0], t = area[1], r = area[2], b = area[3];
    return true;
  }
};


struct Feature : platform::core::IZNQUIFeature {
  std::vector<std::wstring> ids, names;
  int commits = 0, updates = 0;
  std::function<void()> on_update;
  void SetEntities(const std::vector<std::wstring>& i, const std::vector<std::wstring>& n) override {
    ids = i;
    names = n;
  }
  long ChangeToken() override { return 7; }
  // The comparison adds 1 or 0, so only a commit that hands back the token from ChangeToken is
  // counted; one with a different token leaves commits as it was.
  void Commit(long token, bool&, bool) override { commits += token == 7; }
  void UpdateProject() override {
    // Counted before the hook runs, so on_update already sees the new number. The hook is
    // optional, and calling an empty std::function would throw.
    ++updates;
    if (on_update) on_update();
  }
};

// Serves as the plain project and as the dialog's project in one object. The model makes a round
// trip as text: FillModel writes it out and ApplyModel replaces it whole. Feature and solver-side
// requests end up in counters or in shown, which keeps them in call order.
struct DialogProject : FakeProject, platform::core::IZNQDialogProject {
  Json model = ExampleProject();
  std::shared_ptr<Host> host = std::make_shared<Host>();
  // host_limit caps how many times SelectionHost hands out the host: with 2, the first two asks
  // get it and the third gets null. The default leaves the host available for 1000 asks, and 0
  // withholds it from the start.
  int applied = 0, cad_checks = 0, host_asks = 0, host_limit = 1000;
  std::vector<std::string> shown;
  std::map<std::wstring, std::shared_ptr<Feature>> features;
  std::map<std::wstring, std::vector<std::wstring>> references;
  std::vector<std::wstring> cut_plots{L"Plot 1", L"Plot 2"}, trajectories;
  boost::signals2::signal<void(const wchar_t*, int)> added, removed, changed;
  std::wstring Title() override { return L"Heatsink"; }
  void FillModel(std::string& json) override { json = platform::DumpJson(model); }
  void ApplyModel(const std::string& json) override {
    ++applied;
    // The model is replaced before the signal fires. Slots run synchronously inside the call
    // below, so a handler that calls FillModel reads the new model, and it does so before
    // ApplyModel has returned to its caller.
    model = platform::ParseJson<Json>(json);
    changed(L"x", 1);  // the project reports its own change while the edit is applied
  }
  void CheckCADModel() override { ++cad_checks; }
  void ShowAmbientParameters(bool on) override { shown.push_back(on ? "ambient on" : "ambient off"); }
  bool HasFeaturesNotifier() override { return true; }
  boost::signals2::connection ConnectFeaturesAdded(FeatureHandler f) override { return added.connect(f); }
  boost::signals2::connection ConnectFeaturesRemoved(FeatureHandler f) override { return removed.connect(f); }
  boost::signals2::connection ConnectFeatureChanged(FeatureHandler f) override { return changed.connect(f); }
  // Kind 0 is the cut plots; every other kind gets the trajectories, which are empty unless a test
  // fills them.
  std::vector<std::wstring> FeaturesOfKind(int kind) override { return kind == 0 ? cut_plots : trajectories; }
  void ShowFeature(int kind, const std::wstring& name) override {
    // Each wide character is narrowed on its own, which keeps plain ASCII names intact but not
    // others. Showing "Plot 1" of kind 0 logs "show 0 Plot 1".
    shown.push_back("show " + std::to_string(kind) + " " + std::string(name.begin(), name.end()));
  }
  void HideFeature(int kind, const std::wstring& name) override {
    shown.push_back("hide " + std::to_string(kind) + " " + std::string(name.begin(), name.end()));
  }
  void AttachCutPlot(const std::wstring&) override { shown.push_back("attach"); }
  void ReleaseCutPlot() override { shown.push_back("release"); }
  std::shared_ptr<platform::core::IZNQUIFeature> UIFeature(const std::wstring& name) override {
    auto it = features.find(name);
    // An unknown name gives null and, because find is used rather than the index operator, adds
    // nothing to the map.
    return it == features.end() ? nullptr : it->second;
  }
  std::optional<std::vector<std::wstring>> FeatureReferences(const std::wstring& f) override {
    auto it = references.find(f);
    // An unknown feature gives nullopt, which is distinct from a known feature whose list of
    // references is empty.
    return it == references.end() ? std::nullopt : std::optional(it->second);
  }
  std::shared_ptr<platform::core::IZNQEntity> EntityById(const std::wstring& id) override {
    // Any id resolves, "3" becoming "Face 3". Each call makes a new object, so compare entities by
    // name or persistent id, not by pointer.
    return std::make_shared<Entity>(L"Face " + id);
  }
  std::wstring PersistentId(const std::shared_ptr<platform::core::IZNQEntity>& e) override {
    return e ? L"pid:" + e->DisplayName() : L"";
  }
  std::shared_ptr<platform::core::IZNQSelectionHost> SelectionHost() override {
    // The ask is counted before the comparison, so refused asks are counted in host_asks too.
    return ++host_asks <= host_limit ? host : nullptr;
  }
};

// Covers what the project dialog asks of its manager: library openings and solver state changes go
// to calls in order, and query is the answer a test sets for SolverQuery. Templates, presets and
// the drop area are answered with null, nothing or false.
struct ProjectManager : platform::core::IGUIManager {
  std::shared_ptr<FakeAgent> agent = std::make_shared<FakeAgent>();
  std::vector<std::string> calls;
  bool query = false;
  std::shared_ptr<platform::core::IZNQLibraryStore> LibraryStore() override { return nullptr; }
  std::shared_ptr<platform::core::IZNQGUIProject> NewProjectFromTemplate(const std::string&) override { return nullptr; }
  void ApplyPreset(const std::shared_ptr<platform::core::IZNQGUIProject>&, const std::string&) override {}
  bool TemplateDropArea(int&, int&, int&, int&) override { return false; }
  void OpenLibrary(const std::shared_ptr<platform::core::IZNQGUIProject>&, const std::string& type) override {
    calls.push_back("library " + type);
  }
  bool SolverQuery() override { return query; }
  void SolverActive(const std::shared_ptr<platform::core::IZNQGUIProject>&) override { calls.push_back("active"); }
  void SolverIdle() override { calls.push_back("idle"); }
  std::shared_ptr<platform::core::IProjectCalculationAgent> CalculationAgent(
      const std::shared_ptr<platform::core::IZNQGUIProject>&) override {
    // The same agent is returned for every project, so a test can inspect it through the agent
    // field.
    return agent;
  }
};

}  // namespace panelor_standin
