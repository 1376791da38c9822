// The selection boxes of a dialog page built from a JSON model: each box mirrors its object in
// the page widget's "uiModel" (its items and active flag) and relays between that model and the
// property-manager page's selection service; the controller creates boxes by name while the
// page model is built, reuses them across rebuilds and remembers the active one.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "monitor/panelor/json_helpers.h"
#include "platform/core/selection.h"

namespace Panelor {

class SelectionBoxesController;
using platform::core::ZNQSelectType_e;

/// UTF-8 to wide text; broken sequences are dropped as described in selection_boxes.cpp.
std::wstring DecodeUtf8(const std::string& bytes);

class SelectionBox : public platform::core::IZNQPropertyManagerPageSelectionBoxClient,
                     public std::enable_shared_from_this<SelectionBox> {
 public:
  static std::shared_ptr<SelectionBox> Create(std::weak_ptr<SelectionBoxesController> controller,
                                              const CZNQString& name, const Json::json_pointer& path);
  ~SelectionBox() override;

  // The box's own face.
  void SetPageOption1(bool on) { option1_ = on; }
  bool GetPageOption1() override { return option1_; }
  void SetSelectTypes(const std::vector<ZNQSelectType_e>& types) { types_ = types; }
  const std::vector<ZNQSelectType_e>& GetSelectTypes() const { return types_; }
  void SetPageOption2(bool on) { option2_ = on; }
  const CZNQString& GetName() const { return name_; }
  std::vector<std::shared_ptr<platform::core::IZNQEntity>> GetPageEntities();
  ui_widgets::ConnectionHandle ConnectSelectionFlagsChanged(std::function<void()> f);
  ui_widgets::ConnectionHandle ConnectItemsRemoved(std::function<void(const std::vector<long>&)> f);
  ui_widgets::ConnectionHandle ConnectActiveChanged(std::function<void(bool)> f);
  Json GetModel() const { return model_; }
  void SetPageSelectionActive(bool active);
  bool LoadFromFeature(platform::core::IZNQSelectionProject& project);
  /// The persistent identifiers and names of the page's entities of this box.
  void GetReferences(platform::core::IZNQSelectionProject& project, std::vector<std::wstring>& ids,
                     std::vector<std::wstring>& names);
  void SetActive(bool active);
  bool IsActive() const;

  void SetUIModel(const std::shared_ptr<ui_widgets::IPageWidget>& model, const char* model_name);
  void SetModelPath(const Json::json_pointer& path) { path_ = path.to_string(); }
  const std::string& model_path() const { return path_; }
  /// The name of the item at a position; throws the JSON library's out-of-range error beyond it.
  CZNQString GetItemName(std::size_t position) const;
  std::vector<long> GetSelectedPositions() const;

  // The page service's client face.
  bool GetPageOption0() override { return true; }
  bool GetPageOption2() override { return option2_; }
  void OnAllItemsRemoved() override;
  void OnItemAdded(const wchar_t* name) override;
  void OnItemRemoved(int position) override;
  bool GetPageOption3() override { return false; }
  std::vector<ZNQSelectType_e> GetClientSelectTypes() override { return types_; }

 private:
  SelectionBox() = default;
  void OnModelChanged(const Json& change);
  void OnItemsChanged(const Json& old_items, const Json& new_items);
  void PushSelectionFlags();
  void ForwardRemovedItems(const std::vector<long>& positions);
  void ApplyActive(bool active);
  void WriteItems(const Json& items);

  std::shared_ptr<platform::core::IZNQPageSelectionService> service_;
  std::weak_ptr<SelectionBoxesController> controller_;
  bool option1_ = false, option2_ = false;
  std::vector<ZNQSelectType_e> types_;
  bool suppress_page_ = false;
  CZNQString name_;
  std::string model_name_;
  std::string path_;
  std::shared_ptr<ui_widgets::IPageWidget> ui_;
  ui_widgets::Connections internal_;
  ui_widgets::ConnectionHandle model_connection_;
  boost::signals2::signal<void()> selection_flags_changed_;
  boost::signals2::signal<void(const std::vector<long>&)> items_removed_;
  boost::signals2::signal<void(bool)> active_changed_;
  Json model_;
  std::int32_t last_item_id_ = 0;
};

class SelectionBoxesController : public std::enable_shared_from_this<SelectionBoxesController> {
 public:
  /// Names compare without regard to letter case.
  struct NoCaseHash {
    std::size_t operator()(const CZNQString& s) const;
  };
  struct NoCaseEqual {
    bool operator()(const CZNQString& a, const CZNQString& b) const { return a.CompareNoCase(b) == 0; }
  };
  using Boxes = std::unordered_map<CZNQString, std::shared_ptr<SelectionBox>, NoCaseHash, NoCaseEqual>;

  static std::shared_ptr<SelectionBoxesController> Create(
      const std::shared_ptr<platform::core::IZNQSelectionHost>& host);
  ~SelectionBoxesController();
  std::shared_ptr<SelectionBox> GetOrCreateBox(const CZNQString& name, const Json::json_pointer& path);
  ui_widgets::ConnectionHandle ConnectBoxChanged(std::function<void(SelectionBox*)> f);
  void SetUIModel(const std::shared_ptr<ui_widgets::IPageWidget>& model, const std::string& model_name);
  void SetActiveBox(const std::shared_ptr<SelectionBox>& box) { active_ = box; }
  std::shared_ptr<SelectionBox> ActiveBox() const { return active_.lock(); }
  const Boxes& boxes() const { return boxes_; }
  const std::shared_ptr<platform::core::IZNQPageSelectionService>& service() const { return service_; }
  bool rebuilding() const { return rebuilding_; }

  /// Marks a rebuild of the page model: boxes not asked for again are released at its end.
  class RebuildScope {
   public:
    explicit RebuildScope(std::shared_ptr<SelectionBoxesController> controller);
    ~RebuildScope();
    RebuildScope(const RebuildScope&) = delete;
    RebuildScope& operator=(const RebuildScope&) = delete;

   private:
    std::shared_ptr<SelectionBoxesController> controller_;
  };
  /// Keeps the box-changed notification quiet for its life (only the outermost scope clears it).
  class SuppressBoxEventsScope {
   public:
    explicit SuppressBoxEventsScope(SelectionBoxesController& controller);
    ~SuppressBoxEventsScope();
    SuppressBoxEventsScope(const SuppressBoxEventsScope&) = delete;
    SuppressBoxEventsScope& operator=(const SuppressBoxEventsScope&) = delete;

   private:
    SelectionBoxesController& controller_;
    bool set_ = false;
  };

 private:
  SelectionBoxesController() = default;
  void OnPageBoxChanged(platform::core::IZNQPropertyManagerPageSelectionBoxClient* client);

  std::shared_ptr<platform::core::IZNQPageSelectionService> service_;
  std::vector<boost::signals2::scoped_connection> page_connections_;
  boost::signals2::signal<void(SelectionBox*)> box_changed_;
  bool rebuilding_ = false;
  std::shared_ptr<ui_widgets::IPageWidget> ui_;
  std::string model_name_;
  std::weak_ptr<SelectionBox> active_;
  bool suppressed_ = false;
  Boxes boxes_;
  Boxes previous_;
};

}  // namespace Panelor
