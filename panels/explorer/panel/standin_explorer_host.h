// The stand-in core's component-explorer object: hands the explorer the component description
// of a stand-in model and keeps what the panel stores (column visibility, export option, the
// changes applied).
#pragma once

#include <algorithm>

#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include "panels/explorer/panel/explorer_host.h"
#include "panels/host/host_services.h"
#include "platform/host/cad_model.h"
#include "standin/components/standin_components.h"

namespace component_explorer_panel {

/// A face of the stand-in model: its entity id, body, display name and mark in the view.
class StandinFace : public IExplorerFace, public CZNQAPIBaseClass<StandinFace>,
                    public boost::enable_shared_from_this<StandinFace> {
 public:
  StandinFace(int id, std::wstring body, std::wstring name) : id(id), body(std::move(body)), name(std::move(name)) {}
  long QueryInterface(boost::any& r) override { return AnswerQuery<IExplorerFace, IZNQUnknown>(r); }
  std::wstring GetBodyName() override { return body; }
  // Keeps the mark as a flag and draws nothing; the selection in the host is not affected.
  void Highlight(bool on) override { highlighted = on; }
  const int id;
  const std::wstring body, name;
  bool highlighted = false;
};

// One object plays all the host's roles, and QueryInterface hands out whichever is asked for.
// Calls are kept in public members for reading afterwards, while picked_ holds the view's
// selection of faces and other things. Methods that alter picked_ do so first and then fire
// changed_, so a handler reads the new state.
class StandinExplorerHost : public IComponentsExplorerHost,
                            public IExplorerSelectionService,
                            public IExplorerFaceService,
                            public IExplorerEditPages,
                            public IZNQUIComponentsExplorer,
                            public CZNQAPIBaseClass<StandinExplorerHost>,
                            public boost::enable_shared_from_this<StandinExplorerHost> {
 public:
  explicit StandinExplorerHost(standin_components::Model model)
      : xml_(standin_components::ContentXml(model)), geometry_(standin_components::Geometry(model)) {
    // Fills the face map that Tree and the lookups read, so it must run before any of them is
    // called.
    MakeFaces(geometry_, model);
  }
  long QueryInterface(boost::any& r) override {
    return AnswerQuery<IComponentsExplorerHost, IExplorerSelectionService, IExplorerFaceService, IExplorerEditPages,
                       IZNQUIComponentsExplorer, IZNQUnknown>(r);
  }
  bool GetComponentsXml(const std::function<bool(int)>& progress, std::wstring& xml) override {
    // Progress is reported at 0 and 100, and either call may cancel. A cancel at 0 leaves xml
    // untouched; one at 100 returns false although xml is already filled. Without a callback the
    // call succeeds.
    if (progress && !progress(0)) return false;
    xml = xml_;
    return !progress || progress(100);
  }
  void ApplyChanges(const std::wstring& xml) override { applied.push_back(xml); }
  void EditFeature(const std::wstring& name, int code) override { edits.emplace_back(name, code); }
  void OpenItem(const std::wstring& name, int code) override { opened.emplace_back(name, code); }
  void Rebuild() override { ++rebuilds; }
  bool IsFeatureGroupAvailable(int group) override { return group >= 0 && group <= 3; }
  int GetExportOption() override { return exportOption ? 1 : 0; }
  void SetExportOption(bool option) override { exportOption = option; }
  // A group not set before is added to the map as false, so it counts as shown.
  bool IsFeatureGroupHidden(int group) override { return hiddenGroups[group]; }
  void SetFeatureGroupHidden(int group, bool hidden) override { hiddenGroups[group] = hidden; }
  bool IsMeshKindHidden(int kind) override { return hiddenKinds[kind]; }
  void SetMeshKindHidden(int kind, bool hidden) override { hiddenKinds[kind] = hidden; }
  bool IsExtraColumnHidden() override { return extraHidden; }
  void SetExtraColumnHidden(bool hidden) override { extraHidden = hidden; }
  void GetMeshKinds(znq_shared_array<int>& kinds) override { kinds = znq_shared_array<int>{1, 2}; }
  // Just the second text matters: it passes unless it is empty.
  bool CheckText(const std::wstring&, const std::wstring& second) override { return !second.empty(); }
  bool HasExtraColumn() override { return true; }
  void GetPanelOpener(boost::shared_ptr<IZNQPanelOpener>& out) override { out = opener; }
  /// The panel opener the host hands out (reset: none); it records what it opened.
  struct RecordingOpener : IZNQPanelOpener {
    std::vector<std::pair<std::string, int>> opened;  ///< name, the int argument (-1: none)
    void OpenPanel(const char* name, boost::any* argument) override {
      // The pointer form of any_cast gives null on another type instead of throwing, so a non-int
      // argument is recorded as -1, the same as none.
      const int* value = argument ? boost::any_cast<int>(argument) : nullptr;
      opened.emplace_back(name ? name : "", value ? *value : -1);
    }
  };
  boost::shared_ptr<RecordingOpener> opener = boost::make_shared<RecordingOpener>();

  // The selection: every call in order, as text; entities are known by the names listed.
  void ClearSelection() override {
    selection.push_back(L"clear");
    picked_.clear();
    // Handlers run inside this call, after the picks are gone.
    changed_();
  }
  void SetSelectionMode(int mode) override { selection.push_back(L"mode " + std::to_wstring(mode)); }
  // A known name gives a new object on each call, so two results for "Fins" are equal by name but
  // not by pointer. An unknown name gives null.
  boost::shared_ptr<IZNQUnknown> FindEntity(const std::wstring& name) override {
    if (std::find(entities.begin(), entities.end(), name) == entities.end()) return {};
    auto entity = boost::make_shared<Entity>();
    entity->name = name;
    return entity;
  }
  // Writes to the log alone: picked_ stays as it was and no change is signalled. A null or foreign
  // entity is logged as "?".
  void Select(const boost::shared_ptr<IZNQUnknown>& entity, bool append) override {
    auto* e = dynamic_cast<Entity*>(entity.get());
    selection.push_back(L"select " + (e ? e->name : std::wstring(L"?")) + (append ? L" appending" : L""));
  }
  void EndSelectionChange() override { selection.push_back(L"end"); }
  struct Entity : IZNQUnknown {
    std::wstring name;
    long QueryInterface(boost::any&) override { return 1; }
  };
  std::vector<std::wstring> entities{L"Fins", L"Base", L"CPU"};
  std::vector<std::wstring> selection;

  // The model's faces and the view's selection of them.
  bool GetRootComponent(Component& root) override {
    // The tree is built anew on each call, but its faces are the shared objects of the map, so
    // their marks and pointers stay the same between calls.
    root = Tree(geometry_);
    return true;
  }
  bool GetEntityId(const boost::shared_ptr<IExplorerFace>& face, int& id) override {
    auto* f = dynamic_cast<StandinFace*>(face.get());
    // A null face or one of another class is refused, and id keeps the caller's value.
    if (!f) return false;
    id = f->id;
    return true;
  }
  bool GetDisplayName(const boost::shared_ptr<IExplorerFace>& face, std::wstring& name) override {
    auto* f = dynamic_cast<StandinFace*>(face.get());
    // An empty name counts as having none, so the caller gets false rather than an empty text.
    if (!f || f->name.empty()) return false;
    name = f->name;
    return true;
  }
  boost::shared_ptr<IExplorerFace> FindByDisplayName(const std::wstring& name) override {
    // Runs in order of entity id, so of two faces with the same name the lower id is found. An
    // empty name matches nothing, even a nameless face.
    for (const auto& [id, face] : faces)
      if (!name.empty() && face->name == name) return face;
    return {};
  }
  std::vector<std::pair<int, boost::shared_ptr<IZNQUnknown>>> GetSelection() override { return picked_; }
  // With face 19 picked, selecting 20 with append gives 19 and 20 and logs "select faces 20
  // appending"; without append just 20 remains. Foreign faces are skipped, repeats are kept, and
  // an empty list without append clears the selection. One change is signalled per call, however
  // many faces there are.
  void SelectFaces(const std::vector<boost::shared_ptr<IExplorerFace>>& list, bool append) override {
    std::wstring line = L"select faces";
    if (!append) picked_.clear();
    for (const auto& face : list) {
      auto* f = dynamic_cast<StandinFace*>(face.get());
      if (!f) continue;
      line += L" " + std::to_wstring(f->id);
      picked_.emplace_back(2, face);
    }
    selection.push_back(line + (append ? L" appending" : L""));
    changed_();
  }
  // The caller must keep the connection and disconnect it before the handler's target goes away;
  // dropping a plain boost connection does not disconnect it.
  boost::signals2::connection ConnectSelectionChanged(std::function<void()> handler) override {
    return changed_.connect(std::move(handler));
  }
  // Stored per owner, the latest replacing the one before. The filter is not applied to picks
  // here.
  void SetSelectionFilter(const std::wstring& owner, const std::vector<int>& kinds) override { filters[owner] = kinds; }
  /// The user picks in the view: faces by entity id, and other things (edges, bodies) by kind.
  void UserPicks(const std::vector<int>& faceIds, const std::vector<int>& otherKinds = {}) {
    // Each call replaces the earlier picks, so empty lists mean that the user deselected
    // everything; the change is signalled then too. Unlike SelectFaces, this writes nothing to the
    // selection log.
    picked_.clear();
    for (int id : faceIds)
      if (auto found = faces.find(id); found != faces.end()) picked_.emplace_back(2, found->second);
    // These carry their kind but are no faces, so a reader of the selection has to tell them from
    // the entries of kind 2.
    for (int kind : otherKinds) picked_.emplace_back(kind, boost::make_shared<Entity>());
    changed_();
  }
  /// The faces by entity id.
  std::map<int, boost::shared_ptr<StandinFace>> faces;
  std::map<std::wstring, std::vector<int>> filters;

  // One handler per code: connecting again replaces the earlier one.
  void ConnectPageClosed(int code, const std::function<void(int)>& handler) override { pages[code] = handler; }
  /// The user closes the edit page of the code with a result.
  void ClosePage(int code, int result) {
    auto found = pages.find(code);
    if (found == pages.end()) return;
    // The handler is taken out of the map before it runs, so it fires once per connection and may
    // connect itself again for the same code. Erasing after the call would remove that new
    // connection.
    auto handler = std::move(found->second);
    pages.erase(found);
    if (handler) handler(result);
  }
  std::map<int, std::function<void(int)>> pages;

  /// Replaces the description the core hands over (a test gives it a broken one).
  void SetXml(std::wstring xml) { xml_ = std::move(xml); }

  std::vector<std::wstring> applied;
  std::vector<std::pair<std::wstring, int>> edits, opened;
  int rebuilds = 0;
  bool exportOption = true, extraHidden = false;
  std::map<int, bool> hiddenGroups, hiddenKinds;

 private:
  void MakeFaces(const standin_components::GeometryComponent& c, standin_components::Model model) {
    // Children come first, so if a face id occurred in both a child and its parent, the parent's
    // body would own it.
    for (const auto& child : c.children) MakeFaces(child, model);
    for (const auto& body : c.bodies)
      for (int id : body.faces)
        faces[id] = boost::make_shared<StandinFace>(id, body.name, standin_components::FaceDisplayName(model, id));
  }
  Component Tree(const standin_components::GeometryComponent& c) {
    Component out;
    for (const auto& child : c.children) out.children.push_back(Tree(child));
    for (const auto& body : c.bodies) {
      Body b{body.name, {}};
      // Relies on MakeFaces having covered the same geometry; an id missing from the map would be
      // added as a null face.
      for (int id : body.faces) b.faces.push_back(faces[id]);
      out.bodies.push_back(std::move(b));
    }
    return out;
  }
  std::wstring xml_;
  standin_components::GeometryComponent geometry_;
  // Each entry is a kind and its object, in the order picked; faces have kind 2.
  std::vector<std::pair<int, boost::shared_ptr<IZNQUnknown>>> picked_;
  boost::signals2::signal<void()> changed_;
};

}  // namespace component_explorer_panel
