// The stand-in core's component-explorer object: hands the explorer the component description
// of a stand-in model and keeps what the panel stores (column visibility, export option, the
// changes applied).
#pragma once

#include <algorithm>
#include <boost/make_shared.hpp>

#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "panels/explorer/panel/explorer_host.h"
#include "panels/host/host_services.h"
#include "standin/components/standin_components.h"

namespace component_explorer_panel {

class StandinExplorerHost : public IComponentsExplorerHost,
                            public IExplorerSelectionService,
                            public IExplorerEditPages,
                            public IZNQUIComponentsExplorer,
                            public CZNQAPIBaseClass<StandinExplorerHost>,
                            public boost::enable_shared_from_this<StandinExplorerHost> {
 public:
  explicit StandinExplorerHost(standin_components::Model model) : xml_(standin_components::ContentXml(model)) {}
  long QueryInterface(boost::any& r) override {
    return AnswerQuery<IComponentsExplorerHost, IExplorerSelectionService, IExplorerEditPages, IZNQUIComponentsExplorer,
                       IZNQUnknown>(r);
  }
  bool GetComponentsXml(const std::function<bool(int)>& progress, std::wstring& xml) override {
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
  bool IsFeatureGroupHidden(int group) override { return hiddenGroups[group]; }
  void SetFeatureGroupHidden(int group, bool hidden) override { hiddenGroups[group] = hidden; }
  bool IsMeshKindHidden(int kind) override { return hiddenKinds[kind]; }
  void SetMeshKindHidden(int kind, bool hidden) override { hiddenKinds[kind] = hidden; }
  bool IsExtraColumnHidden() override { return extraHidden; }
  void SetExtraColumnHidden(bool hidden) override { extraHidden = hidden; }
  void GetMeshKinds(znq_shared_array<int>& kinds) override { kinds = znq_shared_array<int>{1, 2}; }
  bool CheckText(const std::wstring&, const std::wstring& second) override { return !second.empty(); }
  bool HasExtraColumn() override { return true; }

  // The selection: every call in order, as text; entities are known by the names listed.
  void ClearSelection() override { selection.push_back(L"clear"); }
  void SetSelectionMode(int mode) override { selection.push_back(L"mode " + std::to_wstring(mode)); }
  boost::shared_ptr<IZNQUnknown> FindEntity(const std::wstring& name) override {
    if (std::find(entities.begin(), entities.end(), name) == entities.end()) return {};
    auto entity = boost::make_shared<Entity>();
    entity->name = name;
    return entity;
  }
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

  void ConnectPageClosed(int code, const std::function<void(int)>& handler) override { pages[code] = handler; }
  /// The user closes the edit page of the code with a result.
  void ClosePage(int code, int result) {
    auto found = pages.find(code);
    if (found == pages.end()) return;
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
  std::wstring xml_;
};

}  // namespace component_explorer_panel
