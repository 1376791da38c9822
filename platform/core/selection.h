// The CAD host's entity selection as the dialogs' selection boxes use it: entities, the page
// selection service of a property-manager page (lists of entities per box client, picking,
// highlighting, notifications), the selection host, and the project's features and entity
// identifiers. Everything on the UI thread.
#pragma once

#include <boost/signals2/connection.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::core {

/// An entity type the page may pick.
using ZNQSelectType_e = int;

class IZNQEntity {
 public:
  virtual ~IZNQEntity() = default;
  /// 14th: the display name.
  virtual std::wstring DisplayName() const = 0;
};

/// The client side of one box, as the page service calls it.
class IZNQPropertyManagerPageSelectionBoxClient {
 public:
  virtual ~IZNQPropertyManagerPageSelectionBoxClient() = default;
  virtual bool GetPageOption0() = 0;
  virtual bool GetPageOption1() = 0;
  virtual bool GetPageOption2() = 0;
  virtual void OnAllItemsRemoved() = 0;
  virtual void OnItemAdded(const wchar_t* name) = 0;
  virtual void OnItemRemoved(int position) = 0;
  virtual bool GetPageOption3() = 0;
  virtual std::vector<ZNQSelectType_e> GetClientSelectTypes() = 0;
};

/// A property-manager page's selection service.
class IZNQPageSelectionService {
 public:
  using Client = IZNQPropertyManagerPageSelectionBoxClient;
  virtual ~IZNQPageSelectionService() = default;
  /// 10th: the page's current box (null: none).
  virtual void SetCurrentBox(Client* client) = 0;
  /// 11th, 12th: picking into a box's list starts, limited to the types; stops.
  virtual void StartPicking(Client* client, const std::vector<ZNQSelectType_e>& types) = 0;
  virtual void StopPicking(Client* client) = 0;
  /// 14th: removes the entities at the positions; 15th: shows exactly these as selected.
  virtual void RemoveEntities(Client* client, const std::vector<long>& positions) = 0;
  virtual void ShowSelected(Client* client, const std::vector<long>& positions) = 0;
  /// 16th: the box's entity list in order.
  virtual std::vector<std::shared_ptr<IZNQEntity>> Entities(Client* client) = 0;
  /// 17th: the page's pick notification; 18th: a box's list changed.
  virtual boost::signals2::connection ConnectPick(
      std::function<void(const std::shared_ptr<IZNQEntity>&, ZNQSelectType_e, bool&)> f) = 0;
  virtual boost::signals2::connection ConnectBoxChanged(std::function<void(Client*)> f) = 0;
};

/// The document's selection host.
class IZNQSelectionHost {
 public:
  virtual ~IZNQSelectionHost() = default;
  /// 103rd: the page selection service; null when there is none.
  virtual std::shared_ptr<IZNQPageSelectionService> PageSelectionService() = 0;
  /// 18th: selects the entities in the host (the page reports them to its current box).
  virtual void Select(const std::vector<std::shared_ptr<IZNQEntity>>& entities, int mode, int* result) = 0;
};

/// What a selection box asks of the project: its features' references and entity identifiers.
class IZNQSelectionProject {
 public:
  virtual ~IZNQSelectionProject() = default;
  /// The persistent identifiers a named feature refers to; empty optional without such a feature.
  virtual std::optional<std::vector<std::wstring>> FeatureReferences(const std::wstring& feature) = 0;
  /// 147th: the entity of a persistent identifier; null when it does not resolve.
  virtual std::shared_ptr<IZNQEntity> EntityById(const std::wstring& id) = 0;
  /// 19th: the persistent identifier of an entity; empty when it has none.
  virtual std::wstring PersistentId(const std::shared_ptr<IZNQEntity>& entity) = 0;
  /// 4th then the document's 18th: the selection host; null when there is none.
  virtual std::shared_ptr<IZNQSelectionHost> SelectionHost() = 0;
};

}  // namespace platform::core
