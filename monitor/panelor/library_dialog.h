// The library dialog: project templates, feature presets and recent projects grouped by CAD
// model, from the product's library store; one per GUI manager.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "monitor/panelor/json_helpers.h"
#include "monitor/panelor/pages.h"
#include "platform/core/core_interfaces.h"
#include "platform/core/library.h"

namespace Panelor {

class iQarnLibraryDlg : public RootPage {
 public:
  struct CachedEntry {
    Json entry;
    bool changed = false;
  };
  /// One group of recent projects: its CAD model and entries, newest first.
  struct Group {
    std::string cad_model;
    std::vector<Json> entries;
  };

  static std::shared_ptr<iQarnLibraryDlg> Create(const std::shared_ptr<platform::core::IGUIManager>& manager);
  void SetProject(const std::shared_ptr<platform::core::IZNQGUIProject>& project);
  bool BuildPage(const std::shared_ptr<ui_widgets::IGUIWidgetsBuilder>& builder) override;
  Json MakeUiModel(const std::string& startup_preset_type);
  /// Fills "presets" and the lists of the two preset types; throws the JSON library's error for
  /// an entry without an integer "type" or a recent one without a string "cad_model".
  void BuildPresetLists(Json& target) const;
  static std::vector<Group> GroupRecentByCadModel(const std::vector<Json>& entries);
  std::string GetSelectedTemplateId() const;
  void RefreshEntryFromView(CachedEntry& entry) const;
  Rect GetTemplateScreenDropArea() const;
  static std::string ExtractUuid(const std::string& text);
  void OnCreateFromTemplate();
  void OnDeleteTemplate();
  void OnUpdateScreenDropArea();
  void OnUiModelChanged(const Json& change);

  const std::map<std::string, CachedEntry>& cache() const { return cache_; }
  const std::shared_ptr<platform::core::IZNQGUIProject>& project() const { return project_; }

 private:
  std::shared_ptr<platform::core::IZNQGUIProject> project_;
  std::shared_ptr<platform::core::IGUIManager> manager_;
  std::shared_ptr<platform::core::IZNQLibraryStore> store_;
  std::map<std::string, CachedEntry> cache_;
  std::string startup_preset_type_;
};

/// The live library dialog of a manager; null when there is none.
std::shared_ptr<iQarnLibraryDlg> FindLibraryDialog(const platform::core::IGUIManager* manager);

}  // namespace Panelor
