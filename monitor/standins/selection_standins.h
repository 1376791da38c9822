// A recording page selection service, a selection host and a project of features (the selection
// box and project dialog tests, and the presenter's scene of the project dialog).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "platform/core/selection.h"

namespace panelor_standin {

using Client = platform::core::IZNQPropertyManagerPageSelectionBoxClient;

struct Entity : platform::core::IZNQEntity {
  explicit Entity(std::wstring n) : name(std::move(n)) {}
  std::wstring name;
  std::wstring DisplayName() const override { return name; }
};

// Joins positions with commas for the call log: {0, 2} gives "0,2", and an empty vector gives an
// empty string.
inline std::string Positions(const std::vector<long>& p) {
  std::string s;
  for (long v : p) s += (s.empty() ? "" : ",") + std::to_string(v);
  return s;
}

/// A page service that records every call and keeps each client's entity list.
struct RecordingService : platform::core::IZNQPageSelectionService {
  std::vector<std::string> calls;
  // Labels that a test gives its clients so the log is readable. A client without one is logged
  // with an empty name, while a null client is logged as "null".
  std::map<Client*, std::string> names;
  // Keyed by raw pointer and owning no client; the entities themselves are shared. Looking up a
  // client not seen before creates an empty list for it.
  std::map<Client*, std::vector<std::shared_ptr<platform::core::IZNQEntity>>> lists;
  boost::signals2::signal<void(Client*)> box_changed;
  boost::signals2::signal<void(const std::shared_ptr<platform::core::IZNQEntity>&, platform::core::ZNQSelectType_e, bool&)> pick;
  Client* current = nullptr;
  std::string N(Client* c) { return c ? names[c] : "null"; }
  void SetCurrentBox(Client* c) override {
    current = c;
    calls.push_back("current " + N(c));
  }
  void StartPicking(Client* c, const std::vector<int>& types) override {
    calls.push_back("start " + N(c) + " types " + std::to_string(types.size()));
  }
  void StopPicking(Client* c) override { calls.push_back("stop " + N(c)); }
  void RemoveEntities(Client* c, const std::vector<long>& p) override {
    calls.push_back("remove " + N(c) + " " + Positions(p));
    auto& list = lists[c];
    // Erasing from the back keeps the smaller positions valid, which relies on p being in
    // ascending order. From A, B, C with {0, 2}, C goes first and then A, leaving B; going
    // forwards, position 2 would be past the end once A had gone. Positions outside the list are
    // skipped.
    for (auto it = p.rbegin(); it != p.rend(); ++it)
      if (*it >= 0 && static_cast<std::size_t>(*it) < list.size()) list.erase(list.begin() + *it);
  }
  void ShowSelected(Client* c, const std::vector<long>& p) override { calls.push_back("show " + N(c) + " " + Positions(p)); }
  std::vector<std::shared_ptr<platform::core::IZNQEntity>> Entities(Client* c) override { return lists[c]; }
  boost::signals2::connection ConnectPick(
      std::function<void(const std::shared_ptr<platform::core::IZNQEntity>&, platform::core::ZNQSelectType_e, bool&)> f) override {
    return pick.connect(f);
  }
  boost::signals2::connection ConnectBoxChanged(std::function<void(Client*)> f) override { return box_changed.connect(f); }
  /// The user picks an entity: it joins the current box's list, which hears of it.
  void UserPicks(const std::wstring& name) {
    // A current box must have been set, as the pointer is used unchecked. The entity is stored
    // before the client is told, so a client that calls Entities from OnItemAdded finds it there,
    // and box_changed fires last.
    lists[current].push_back(std::make_shared<Entity>(name));
    current->OnItemAdded(name.c_str());
    box_changed(current);
  }
  // Only the client is told; the list keeps the entity until RemoveEntities is called.
  // UserRemovesAll instead empties the list first and then tells the client.
  void UserDeletes(Client* c, int position) { c->OnItemRemoved(position); }
  void UserRemovesAll(Client* c) {
    lists[c].clear();
    c->OnAllItemsRemoved();
  }
};

struct Host : platform::core::IZNQSelectionHost {
  std::shared_ptr<RecordingService> service = std::make_shared<RecordingService>();
  std::vector<std::wstring> selected;
  std::shared_ptr<platform::core::IZNQPageSelectionService> PageSelectionService() override { return service; }
  // Each entity is passed on as a user's pick, so it lands in the service's current box, which
  // must be set beforehand. Entities must not be null, and the two integer arguments are ignored.
  void Select(const std::vector<std::shared_ptr<platform::core::IZNQEntity>>& entities, int, int*) override {
    for (const auto& e : entities) {
      selected.push_back(e->DisplayName());
      service->UserPicks(e->DisplayName());
    }
  }
};

struct SelectionProject : platform::core::IZNQSelectionProject {
  // Null until a test assigns it, and SelectionHost then returns null as well.
  std::shared_ptr<Host> host;
  std::map<std::wstring, std::vector<std::wstring>> features;
  std::optional<std::vector<std::wstring>> FeatureReferences(const std::wstring& f) override {
    auto it = features.find(f);
    return it == features.end() ? std::nullopt : std::optional(it->second);
  }
  std::shared_ptr<platform::core::IZNQEntity> EntityById(const std::wstring& id) override {
    // Only ids that start with "face" resolve: "face3" becomes the entity "Face 3", and other ids
    // give null.
    return id.rfind(L"face", 0) == 0 ? std::make_shared<Entity>(L"Face " + id.substr(4)) : nullptr;
  }
  std::wstring PersistentId(const std::shared_ptr<platform::core::IZNQEntity>& e) override {
    // The cast gives null both for a null pointer and for an entity of another type, so either
    // yields an empty id. "Face 3" yields "pid:Face 3".
    auto* entity = dynamic_cast<Entity*>(e.get());
    return entity ? L"pid:" + entity->name : L"";
  }
  std::shared_ptr<platform::core::IZNQSelectionHost> SelectionHost() override { return host; }
};

}  // namespace panelor_standin
