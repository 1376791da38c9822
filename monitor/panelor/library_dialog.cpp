/*
 * Shows the library store's entries in a page and carries out what the user picks there.
 * MakeUiModel parses the entries into a cache keyed by id, and BuildPresetLists turns that cache
 * into the model the page displays. The page's commands come back through callbacks, which read
 * the selected id from the model, look it up in the cache and then act on the manager or the
 * store. A map of weak references finds the open dialog of a manager again. The widget exists only
 * after BuildPage, so the methods that read or write the model test it first.
 */
#include "monitor/panelor/library_dialog.h"

#include <filesystem>
#include <string_view>

#include "monitor/panelor/panelor.h"
#include "monitor/panelor/records.h"
#include "platform/base/guid.h"
#include "platform/base/json_text.h"
#include "platform/base/text.h"

namespace Panelor {

namespace {

// The map holds weak references, so it does not keep a closed dialog alive. An expired entry stays
// in it until the next Create sweeps the map.
std::map<const platform::core::IGUIManager*, std::weak_ptr<iQarnLibraryDlg>>& LibraryDialogs() {
  static std::map<const platform::core::IGUIManager*, std::weak_ptr<iQarnLibraryDlg>> dialogs;
  return dialogs;
}

Json RectJson(const Rect& r) {
  Json j;
  to_json(j, r);
  return j;
}

/// The last element of a path written with "\" or "/".
std::string FileNameOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

// An entry whose dialog is already destroyed also gives null, since lock() fails on it.
std::shared_ptr<iQarnLibraryDlg> FindLibraryDialog(const platform::core::IGUIManager* manager) {
  auto it = LibraryDialogs().find(manager);
  return it == LibraryDialogs().end() ? nullptr : it->second.lock();
}

// A second dialog for the same manager replaces the first one's map entry, so lookups find the
// newer one. A null manager is accepted: the dialog then has no store, and its key is null.
std::shared_ptr<iQarnLibraryDlg> iQarnLibraryDlg::Create(const std::shared_ptr<platform::core::IGUIManager>& manager) {
  auto dialog = std::make_shared<iQarnLibraryDlg>();
  dialog->manager_ = manager;
  dialog->store_ = manager ? manager->LibraryStore() : nullptr;
  auto& dialogs = LibraryDialogs();
  std::erase_if(dialogs, [](const auto& e) { return e.second.expired(); });
  dialogs[manager.get()] = dialog;
  return dialog;
}

void iQarnLibraryDlg::SetProject(const std::shared_ptr<platform::core::IZNQGUIProject>& project) {
  project_ = project;
  // Before BuildPage there is no widget to write to; MakeUiModel then puts the flag into the first
  // model from project_.
  if (widget) widget->Write("uiModel", "hasProject", Json(static_cast<bool>(project_)));
}

bool iQarnLibraryDlg::BuildPage(const std::shared_ptr<ui_widgets::IGUIWidgetsBuilder>& builder) {
  // A store entry the library cannot read ends the build, not the caller.
  Json ui;
  // The model is made before the widget, so an entry that throws leaves no widget and no
  // connections behind.
  try {
    ui = MakeUiModel(startup_preset_type_);
  } catch (const std::exception&) {
    return false;
  }
  widget = builder->Build("IQARNLibrary", nullptr, {{"uiModel", ui}});
  if (!widget) return false;
  // The callbacks lock a weak reference on each call, so they neither prolong the dialog's life
  // nor touch it after its end.
  std::weak_ptr<RootPage> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<iQarnLibraryDlg>(weak.lock()); };
  connections.push_back(widget->ConnectModelChanged("uiModel", [self](const Json& change) {
    if (auto d = self()) d->OnUiModelChanged(change);
  }));
  connections.push_back(widget->ConnectCommand("createFromTemplate", [self](const Json&) {
    if (auto d = self()) d->OnCreateFromTemplate();
  }));
  connections.push_back(widget->ConnectCommand("deleteTemplate", [self](const Json&) {
    if (auto d = self()) d->OnDeleteTemplate();
  }));
  connections.push_back(widget->ConnectCommand("updateScreenDropArea", [self](const Json&) {
    if (auto d = self()) d->OnUpdateScreenDropArea();
  }));
  return true;
}

Json iQarnLibraryDlg::MakeUiModel(const std::string& startup_preset_type) {
  // Source 0 is read before source 1, and the first list before the second, so for a duplicate id
  // the entry read last wins. The cache is not cleared here: a repeated call lays the store's
  // entries over those already held.
  for (int source : {0, 1}) {
    std::vector<std::string> first, second;
    if (store_) store_->Entries(source, first, second);
    for (const auto* list : {&first, &second})
      for (const auto& text : *list) {
        Json entry = platform::ParseJson<Json>(text);
        if (entry.is_null()) entry = Json::object();
        // A missing "id" is inserted as null by the subscript, and get then throws, which makes
        // BuildPage return false. An id that is present but empty only skips its entry.
        const std::string id = entry["id"].get<std::string>();
        if (!id.empty()) cache_[id] = {entry, false};
      }
  }
  Json ui = Json::object();
  // The key exists even when no entry yields a record; the first record stored under an id turns
  // the null into an object.
  ui["presets"] = nullptr;
  BuildPresetLists(ui);
  ui["hasProject"] = static_cast<bool>(project_);
  ui["templateScreenDropArea"] = RectJson(GetTemplateScreenDropArea());
  ui["initial"] = Json{{"startupPresetType", startup_preset_type}};
  ui["out"] = Json{{"selectedTemplateId", ""}, {"addPresetToLib", false}};
  return ui;
}

// Works in two passes: the cache is first split by type and by the "recent" flag, then the lists
// are written. Full records go into "presets" under their id, while the lists hold ids only, so a
// change to a record has one place to go. Because entry types are read for the whole cache up
// front, one entry without "type" throws before anything is written to the target.
void iQarnLibraryDlg::BuildPresetLists(Json& target) const {
  std::map<int, std::vector<Json>> library, recent;
  for (const auto& [id, cached] : cache_) {
    const int type = static_cast<int>(GetWholeNumber(cached.entry.at("type")));
    if (cached.entry.value("recent", false))
      recent[type].push_back(cached.entry);
    else
      library[type].push_back(cached.entry);
  }
  // Only types 0 and 1 are written; entries of another type are sorted into the maps and then left
  // out. A type without entries gets no key at all, so a reader of the model must expect either
  // name to be absent.
  for (const auto& [type, name] : {std::pair<int, const char*>{0, "projectPresets"}, {1, "Features_BC"}}) {
    if (!library.count(type) && !recent.count(type)) continue;
    target[name] = Json::object();
    if (library.count(type)) {
      target[name]["library"] = Json::array();
      for (const auto& entry : library[type]) {
        std::string id;
        Json record = MakePresetEntryRecord(entry, id);
        if (record.is_null() || record.empty() || id.empty()) continue;
        target["presets"][id] = record;
        target[name]["library"].push_back(id);
      }
    }
    if (recent.count(type)) {
      target[name]["recent"] = Json::array();
      // A group whose records are all skipped is still listed, with an empty "projects" array.
      for (const auto& group : GroupRecentByCadModel(recent[type])) {
        Json g = Json::object();
        // Groups are formed by the full path, so two models with the same file name in different
        // folders stay separate although they display the same name.
        g["cad_model"] = FileNameOf(group.cad_model);
        g["cad_model_path"] = group.cad_model;
        g["projects"] = Json::array();
        for (const auto& entry : group.entries) {
          std::string id;
          Json record = MakeProjectEntryRecord(entry, id);
          if (record.is_null() || record.empty() || id.empty()) continue;
          target["presets"][id] = record;
          g["projects"].push_back(id);
        }
        target[name]["recent"].push_back(g);
      }
    }
  }
}

// With model A dated 10 and 30 and model B dated 20, the result is A with its entries in the order
// 30, 10, followed by B: a group ranks by its newest entry.
std::vector<iQarnLibraryDlg::Group> iQarnLibraryDlg::GroupRecentByCadModel(const std::vector<Json>& entries) {
  // Projects of one model made at the same time, and models whose newest projects share a time,
  // are all kept: both levels are multimaps.
  std::map<std::string, std::multimap<std::int64_t, Json>> by_model;
  for (const auto& entry : entries) {
    const std::string model = entry.at("cad_model").get<std::string>();
    // A missing date counts as 0, which puts the entry behind those with a positive date.
    const std::int64_t date = entry.is_object() && entry.contains("creation_date")
                                  ? entry.at("creation_date").get<std::int64_t>()
                                  : (entry.is_object() ? 0 : throw std::invalid_argument("entry"));
    by_model[model].emplace(date, entry);
  }
  std::multimap<std::int64_t, Group, std::greater<>> groups;
  for (auto& [model, dated] : by_model) {
    Group g;
    g.cad_model = model;
    for (auto it = dated.rbegin(); it != dated.rend(); ++it) g.entries.push_back(it->second);
    // A model enters by_model together with its first entry, so rbegin() is valid here; it points
    // at the newest date.
    groups.emplace(dated.rbegin()->first, std::move(g));
  }
  std::vector<Group> out;
  for (auto& [date, g] : groups) out.push_back(std::move(g));
  return out;
}

// An empty result stands for no widget, a missing selection or a value that is not a string; the
// callers treat it as nothing selected.
std::string iQarnLibraryDlg::GetSelectedTemplateId() const {
  if (!widget) return {};
  const Json id = widget->Read("uiModel", "/out/selectedTemplateId");
  return id.is_string() ? id.get<std::string>() : std::string();
}

void iQarnLibraryDlg::RefreshEntryFromView(CachedEntry& cached) const {
  if (widget) {
    const std::string id = cached.entry.value("id", std::string());
    // Building the path with json_pointer escapes "/" and "~" inside the id, which plain
    // concatenation would read as path syntax.
    const Json view = widget->Read("uiModel", (Json::json_pointer("/presets") / id).to_string());
    if ((view.is_object() || view.is_array()) && !view.empty()) {
      // The view calls "title" what the entry calls "name", so this member is renamed by hand
      // while the other two are copied under their own names.
      if (view.is_object() && view.contains("title")) cached.entry["name"] = view["title"];
      CopyMemberIfPresent(cached.entry, view, "description");
      CopyMemberIfPresent(cached.entry, view, "favourite");
    }
  }
  cached.changed = false;
}

void iQarnLibraryDlg::OnCreateFromTemplate() {
  try {
    const std::string id = GetSelectedTemplateId();
    auto it = cache_.find(id);
    if (id.empty() || it == cache_.end()) return;
    // Edits made in the page live only in the model until this call, so it must run before the
    // entry is copied and dumped.
    RefreshEntryFromView(it->second);
    const Json entry = it->second.entry;
    const int type = static_cast<int>(GetWholeNumber(entry.at("type")));
    if (type == 0) {
      if (manager_) SetProject(manager_->NewProjectFromTemplate(platform::DumpJson(entry)));
    } else if (manager_) {
      manager_->ApplyPreset(project_, platform::DumpJson(entry));
    }
    // This comes after the creation, so an exception thrown there also skips the copy into the
    // library.
    if (entry.value("recent", false)) {
      const Json add = widget ? widget->Read("uiModel", "/out/addPresetToLib") : Json();
      if (add.is_boolean() && add.get<bool>() && store_) {
        // The library's copy is an entry of its own: a new id, no longer a recent project.
        Json copy = entry;
        copy["id"] = platform::ToUtf8(platform::GuidToString(platform::NewGuid()));
        copy["recent"] = false;
        store_->Add(platform::DumpJson(copy));
      }
    }
  } catch (const std::exception&) {
    // An entry the dialog cannot read creates nothing.
  }
}

void iQarnLibraryDlg::OnDeleteTemplate() {
  const std::string id = GetSelectedTemplateId();
  if (id.empty()) return;
  // The lists without the entry are made first: an entry that breaks them leaves the store as
  // it was.
  auto it = cache_.find(id);
  // The cache must lose the entry before the lists are built from it; this copy puts it back if
  // building throws.
  std::optional<CachedEntry> removed;
  if (it != cache_.end()) {
    removed = it->second;
    cache_.erase(it);
  }
  Json lists;
  try {
    BuildPresetLists(lists);
  } catch (const std::exception&) {
    if (removed) cache_[id] = *removed;
    return;
  }
  // An id that is not in the cache is still passed to the store. The page is updated last, from
  // lists that already lack the entry.
  if (store_) store_->Delete(id.c_str());
  PublishToUiModel(widget, lists);
}

Rect iQarnLibraryDlg::GetTemplateScreenDropArea() const {
  Rect r;
  // A refused query may have filled some of the coordinates, so the rectangle is reset to zeros as
  // a whole. Without a manager it is zero from the start.
  if (manager_ && !manager_->TemplateDropArea(r.left, r.top, r.right, r.bottom)) r = Rect{};
  return r;
}

void iQarnLibraryDlg::OnUpdateScreenDropArea() {
  if (widget) widget->Write("uiModel", "templateScreenDropArea", RectJson(GetTemplateScreenDropArea()));
}

namespace {

// The first 36 characters shaped "8-4-4-4-12" in `text`, any characters but line ends between
// the dashes; npos when none.
std::size_t UuidShapeAt(std::string_view text) {
  // The groups 8 + 4 + 4 + 4 + 12 make 32 characters, and four dashes make 36; the dashes
  // therefore sit at 8, 13, 18 and 23. Text shorter than that does not enter the loop.
  constexpr std::size_t kLength = 36;
  for (std::size_t p = 0; p + kLength <= text.size(); ++p) {
    const std::string_view c = text.substr(p, kLength);
    if (c[8] == '-' && c[13] == '-' && c[18] == '-' && c[23] == '-' && c.find_first_of("\r\n") == c.npos)
      return p;
  }
  return std::string_view::npos;
}

}  // namespace

std::string iQarnLibraryDlg::ExtractUuid(const std::string& text) {
  const std::size_t at = UuidShapeAt(text);
  return at == std::string::npos ? std::string() : text.substr(at, 36);
}

void iQarnLibraryDlg::OnUiModelChanged(const Json& change) {
  try {
    // ".../presets/<id>/fav...": a favourite mark of a cached preset.
    const std::string path = change.at("path").get<std::string>();
    constexpr std::string_view kHead = "presets/", kTail = "/fav";
    std::string_view mark;
    // The search goes on past a "presets/" that is not followed by an id and a favourite mark, and
    // stops at the first one that is. In "/presets/<id>/favourite" the match starts at 1, the id
    // fills the next 36 characters of the rest, and "/fav" is found at its offset 36.
    for (auto at = path.find(kHead); at != std::string::npos && mark.empty(); at = path.find(kHead, at + 1)) {
      const std::string_view rest = std::string_view(path).substr(at + kHead.size());
      // The length test must come first: substr throws when its start lies beyond the end of a
      // short rest.
      if (rest.size() >= 36 + kTail.size() && UuidShapeAt(rest.substr(0, 36)) == 0 &&
          rest.substr(36, kTail.size()) == kTail)
        mark = std::string_view(path).substr(at, kHead.size() + 36 + kTail.size());
    }
    if (mark.empty()) return;
    const std::string id = ExtractUuid(std::string(mark));
    auto it = cache_.find(id);
    if (!id.empty() && it != cache_.end()) it->second.changed = true;
  } catch (const std::exception&) {
  }
}

// A live dialog of the manager is shown again as it is; project and parent are used only to set up
// a new one. An exception on the way is reported as false.
bool DisplayIQARNLibraryDialog(const std::shared_ptr<platform::core::IZNQGUIProject>& project,
                               const std::shared_ptr<platform::core::IGUIManager>& manager,
                               const std::shared_ptr<ui_widgets::IParentWindow>& parent) {
  try {
    auto dialog = FindLibraryDialog(manager.get());
    if (!dialog) {
      auto host = Dialog::GetOrCreate(parent);
      dialog = iQarnLibraryDlg::Create(manager);
      // The project is set before the page is added, so a model built during AddPage already has
      // the right "hasProject".
      dialog->SetProject(project);
      host->AddPage(dialog);
    }
    if (!dialog->host) return false;
    return dialog->host->ShowPage(dialog);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace Panelor
