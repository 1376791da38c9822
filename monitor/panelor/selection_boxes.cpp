/*
 * Keeps each selection box in step with two sides: its JSON object in the page widget's model and
 * the page's selection service. Calls from the service are written into the widget's model, and
 * the box's own copy changes only when the widget reports a change. That report also raises the
 * box's signals, whose handlers pass activation, selected flags and removals on to the service.
 * The controller owns the boxes by name, hands them out only during a rebuild and holds the active
 * one weakly. A box needs a live controller with a service at creation and a widget model before
 * its items can be written.
 */
#include "monitor/panelor/selection_boxes.h"

#include <cwctype>
#include <set>

namespace Panelor {

namespace {

// The two paths below a box's object (formed once, from "/" and the key).
const std::string& ItemsPath() {
  static const std::string path = std::string("/") + "items";
  return path;
}
const std::string& ActivePath() {
  static const std::string path = std::string("/") + "activeSelectionInput";
  return path;
}

// All members must exist from the start: later changes only replace existing ones, and reads of
// "items" throw when it is absent.
Json DefaultModel() {
  Json model = Json::object();
  model["activeSelectionInput"] = false;
  model["items"] = Json::array();
  model["expand"] = false;
  return model;
}

/// Sets the existing member or element a relative pointer names; throws when there is none.
void SetExisting(Json& root, const std::string& rel, const Json& value) {
  // For "/items/2/selected" the holder is the third item and the last token is "selected". An
  // empty path names the root, which has no parent and is replaced whole above the lookup.
  const Json::json_pointer p(rel);
  if (p.empty()) {
    root = value;
    return;
  }
  Json& holder = root.at(p.parent_pointer());
  const std::string& last = p.back();
  if (holder.is_object()) {
    holder.at(last) = value;
  } else if (holder.is_array()) {
    // Only plain decimal positions pass, such as "0" or "12". Without this test std::stoul would
    // read "1x" as 1 and "01" as 1, so a malformed path would change a real element. A position
    // past the end throws from at().
    if (last.empty() || last == "-" || (last.size() > 1 && last[0] == '0') ||
        last.find_first_not_of("0123456789") != std::string::npos)
      throw std::out_of_range("no such element");
    holder.at(std::stoul(last)) = value;
  } else {
    throw std::out_of_range("no such member");
  }
}

bool EndsWith(const std::string& s, const std::string& end) {
  // The size test must come first, since the unsigned subtraction would wrap for a shorter string.
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// Each lead byte gives the high bits and each following byte adds six more. E2 82 AC starts with
// 2, becomes 0x82 and ends as 0x20AC.
std::wstring DecodeUtf8(const std::string& bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out += static_cast<wchar_t>(lead);
      ++i;
      continue;
    }
    int extra = 0;
    std::uint32_t cp = 0;
    // C0 and C1 are left out because they could only start overlong forms, and leads above F4
    // because they would pass 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      cp = lead & 0x07;
    } else {
      ++i;  // no lead byte: skipped alone
      continue;
    }
    bool broken = false;
    std::size_t j = i + 1;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= bytes.size()) return out;  // a sequence cut off by the end ends decoding
      const unsigned char c = static_cast<unsigned char>(bytes[j]);
      if (c < 0x80 || c > 0xBF) {
        broken = true;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    if (broken) {
      // On a break j still points at the offending byte, so C3 41 42 decodes to "B" alone.
      i = j + 1;  // the sequence so far and the offending byte go
      continue;
    }
    i = j;
    // The position has already moved on, so a refused value is dropped as a whole sequence. E0 80
    // 80 gives 0, below the least value for three bytes; ED A0 80 gives the surrogate 0xD800; F4
    // 90 80 80 gives 0x110000.
    const std::uint32_t least = extra == 1 ? 0x80 : (extra == 2 ? 0x800 : 0x10000);
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp < least) continue;
    // Wide text holds one code point per character here; UTF-16 pairs are made where a file
    // or the wire needs them.
    out += static_cast<wchar_t>(cp);
  }
  return out;
}

// ---- the box ----

std::shared_ptr<SelectionBox> SelectionBox::Create(std::weak_ptr<SelectionBoxesController> controller,
                                                   const CZNQString& name, const Json::json_pointer& path) {
  std::shared_ptr<SelectionBox> box(new SelectionBox());
  box->model_ = DefaultModel();
  box->controller_ = controller;
  box->name_ = name;
  box->path_ = path.to_string();
  // Without a living controller or a service there is nothing to relay to, and the caller gets
  // null.
  auto owner = controller.lock();
  if (!owner || !owner->service()) return nullptr;
  box->service_ = owner->service();
  // The handlers are stored in the box's own signals, so they capture a raw pointer. A shared
  // pointer would form a cycle and the box would never be destroyed.
  SelectionBox* raw = box.get();
  box->internal_.push_back(box->ConnectSelectionFlagsChanged([raw] { raw->PushSelectionFlags(); }));
  box->internal_.push_back(box->ConnectItemsRemoved([raw](const std::vector<long>& p) { raw->ForwardRemovedItems(p); }));
  box->internal_.push_back(box->ConnectActiveChanged([raw](bool on) { raw->ApplyActive(on); }));
  return box;
}

SelectionBox::~SelectionBox() {
  model_connection_ = {};
  internal_.clear();
}

std::vector<std::shared_ptr<platform::core::IZNQEntity>> SelectionBox::GetPageEntities() {
  return service_ ? service_->Entities(this) : std::vector<std::shared_ptr<platform::core::IZNQEntity>>();
}

ui_widgets::ConnectionHandle SelectionBox::ConnectSelectionFlagsChanged(std::function<void()> f) {
  return ui_widgets::ConnectionHandle(selection_flags_changed_.connect(std::move(f)));
}
ui_widgets::ConnectionHandle SelectionBox::ConnectItemsRemoved(std::function<void(const std::vector<long>&)> f) {
  return ui_widgets::ConnectionHandle(items_removed_.connect(std::move(f)));
}
ui_widgets::ConnectionHandle SelectionBox::ConnectActiveChanged(std::function<void(bool)> f) {
  return ui_widgets::ConnectionHandle(active_changed_.connect(std::move(f)));
}

void SelectionBox::SetUIModel(const std::shared_ptr<ui_widgets::IPageWidget>& model, const char* model_name) {
  if (!model_name) return;
  // A box reused in a rebuild usually comes with the same widget and name, and its connection is
  // kept. A new path needs no new connection, because OnModelChanged reads path_ at each change.
  if (model == ui_ && model_name_ == model_name) return;
  ui_ = model;
  model_name_ = model_name;
  if (!ui_) return;
  // The handler is given to the widget, which may live longer than the box, so it holds the box
  // weakly and does nothing once the box is gone.
  std::weak_ptr<SelectionBox> weak = weak_from_this();
  model_connection_ = ui_->ConnectModelChanged(model_name_, [weak](const Json& change) {
    if (auto self = weak.lock()) self->OnModelChanged(change);
  });
}

void SelectionBox::OnModelChanged(const Json& change) {
  // A malformed change, or one that names a missing member, ends in the catch below and is
  // dropped, so no standard exception from here reaches the widget.
  try {
    const std::string path = change.at("path").get<std::string>();
    const Json& value = change.at("value");
    if (path.compare(0, path_.size(), path_) != 0) return;
    // For a box at "/a/1", the path "/a/1/items" leaves "/items". The path "/a/12/items" also
    // passes the prefix test but leaves "2/items", which the next check refuses.
    const std::string rel = path.substr(path_.size());
    // A sibling whose name starts with this box's last token is no part of it.
    if (!rel.empty() && rel[0] != '/') return;
    if (rel == ActivePath()) {
      // The copy is updated before the signal is raised, so that handlers see the new state. The
      // other branches that raise signals keep the same order.
      SetExisting(model_, rel, value);
      active_changed_(value.get<bool>());
    } else if (rel == ItemsPath()) {
      // Must be a real copy: a reference would show the new list after the next line, and no
      // removal could be found.
      const Json old_items = model_.at("items");
      SetExisting(model_, rel, value);
      OnItemsChanged(old_items, value);
    } else if (rel.empty()) {
      // Replacing the whole object only refreshes the copy. No signal is raised, so neither
      // activation nor removed items are passed to the service.
      model_ = value;
    } else if (EndsWith(rel, "selected")) {
      SetExisting(model_, rel, value);
      selection_flags_changed_();
    } else {
      SetExisting(model_, rel, value);
    }
  } catch (const std::exception&) {
  }
}

// Finds removed items by id, because positions shift when an item goes. Old ids 1, 2, 3 and new
// ids 1, 3 report position 1, counted in the old list. Lists of equal or greater length are not
// examined.
void SelectionBox::OnItemsChanged(const Json& old_items, const Json& new_items) {
  if (new_items.size() >= old_items.size()) return;
  std::set<std::int32_t> kept;
  auto id_of = [](const Json& item) -> std::int32_t {
    const Json& id = item.at("_itemId");
    if (id.is_boolean()) return id.get<bool>() ? 1 : 0;
    if (id.is_number()) {
      // The widgets' text is outside input: an id no 32-bit item id can be is refused.
      const double v = id.get<double>();
      if (v >= -2147483648.0 && v < 2147483648.0) return static_cast<std::int32_t>(v);
    }
    throw std::invalid_argument("_itemId");
  };
  // An item without a usable id throws here or in the loop below, before the signal is raised, so
  // a partly computed removal is never sent.
  for (const auto& item : new_items) kept.insert(id_of(item));
  std::vector<long> removed;
  removed.reserve(old_items.size() - new_items.size());
  for (std::size_t i = 0; i < old_items.size(); ++i)
    if (!kept.count(id_of(old_items[i]))) removed.push_back(static_cast<long>(i));
  items_removed_(removed);
}

std::vector<long> SelectionBox::GetSelectedPositions() const {
  std::vector<long> positions;
  if (!ui_) return positions;
  const Json& items = model_.at("items");
  // Positions are counted from zero, so flags false, true, true give 1 and 2. Items that are not
  // objects are passed over because value() would throw on them, and a flag other than JSON true
  // counts as not selected.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].is_object() && items[i].value("selected", Json(false)) == Json(true))
      positions.push_back(static_cast<long>(i));
  return positions;
}

void SelectionBox::PushSelectionFlags() {
  if (service_) service_->ShowSelected(this, GetSelectedPositions());
}

void SelectionBox::ForwardRemovedItems(const std::vector<long>& positions) {
  // While OnAllItemsRemoved writes its empty list, the page has already dropped the entities, so
  // that removal must not be sent back to it.
  if (!suppress_page_ && service_) service_->RemoveEntities(this, positions);
}

void SelectionBox::ApplyActive(bool active) {
  // A box can outlive its controller, which it holds weakly. Activation then does nothing.
  auto controller = controller_.lock();
  if (!controller) return;
  if (active) {
    if (!service_) return;
    controller->SetActiveBox(shared_from_this());
    service_->StartPicking(this, types_);
    service_->SetCurrentBox(this);
  } else if (controller->ActiveBox().get() == this) {
    controller->SetActiveBox(nullptr);
    service_->StopPicking(this);
    service_->SetCurrentBox(nullptr);
  }
}

// The service is switched here directly, without relying on the widget to report the written flag.
void SelectionBox::SetActive(bool active) {
  if (!ui_) return;
  ui_->Write(model_name_, path_ + ActivePath(), Json(active));
  ApplyActive(active);
}

bool SelectionBox::IsActive() const {
  if (!ui_) return false;
  // Reads the widget's model rather than the box's copy. Anything but JSON true counts as
  // inactive.
  return ui_->Read(model_name_, path_ + ActivePath()) == Json(true);
}

// Starts or stops picking alone: the flag in the model and the controller's active box stay as
// they are.
void SelectionBox::SetPageSelectionActive(bool active) {
  if (!service_) return;
  if (active)
    service_->StartPicking(this, types_);
  else
    service_->StopPicking(this);
}

// Callers must have checked ui_. The box's own copy is not touched here but follows when the
// change is reported.
void SelectionBox::WriteItems(const Json& items) { ui_->Write(model_name_, path_ + ItemsPath(), items); }

void SelectionBox::OnAllItemsRemoved() {
  if (!ui_) return;
  // The earlier value is put back rather than false, so that a nested call does not end the
  // suppression of an outer one.
  const bool before = suppress_page_;
  suppress_page_ = true;
  WriteItems(Json::array());
  suppress_page_ = before;
}

void SelectionBox::OnItemAdded(const wchar_t* name) {
  if (!ui_) return;
  Json item = Json::object();
  item["name"] = ToUtf8(name);
  item["selected"] = false;
  // Ids count up from 1 and do not start again when items go or a rebuild reuses the box.
  // OnItemsChanged can therefore tell items with equal names apart.
  item["_itemId"] = static_cast<std::uint32_t>(++last_item_id_);
  Json items = model_.at("items");
  items.push_back(item);
  WriteItems(items);
}

void SelectionBox::OnItemRemoved(int position) {
  if (!ui_) return;
  Json items = model_.at("items");
  if (position < 0 || static_cast<std::size_t>(position) >= items.size()) return;
  items.erase(items.begin() + position);
  WriteItems(items);
}

CZNQString SelectionBox::GetItemName(std::size_t position) const {
  return CZNQString(DecodeUtf8(model_.at("items").at(position).at("name").get<std::string>()));
}

// False means only that the project has no references for this box's name. An empty list, or
// identifiers that lead to no entity, still gives true, with nothing selected.
bool SelectionBox::LoadFromFeature(platform::core::IZNQSelectionProject& project) {
  const auto ids = project.FeatureReferences(name_);
  if (!ids) return false;
  std::vector<std::shared_ptr<platform::core::IZNQEntity>> entities;
  entities.reserve(ids->size());
  for (const auto& id : *ids)
    if (auto entity = project.EntityById(id)) entities.push_back(entity);
  if (!entities.empty()) {
    auto host = project.SelectionHost();
    // The selection is made while this box is the active one. Its earlier flag is read first so
    // that it can be put back afterwards.
    const bool was = IsActive();
    SetActive(true);
    int result = 0;
    if (host) host->Select(entities, 0, &result);
    SetActive(was);
  }
  return true;
}

// Fills two lists that run in parallel: position k in both belongs to the same entity, so an
// entity without a persistent identifier is left out of both. Both are cleared first and stay
// empty without a selection host. Item i is taken to name entity i, so the box's items and the
// page's entities must keep the same order.
void SelectionBox::GetReferences(platform::core::IZNQSelectionProject& project, std::vector<std::wstring>& ids,
                                 std::vector<std::wstring>& names) {
  ids.clear();
  names.clear();
  if (!project.SelectionHost()) return;
  const auto entities = GetPageEntities();
  const std::size_t items = model_.at("items").size();
  for (std::size_t i = 0; i < entities.size(); ++i) {
    const std::wstring id = project.PersistentId(entities[i]);
    // The page may hold more entities than the box has items: those are named by the entity.
    std::wstring name = i < items ? GetItemName(i).str() : std::wstring();
    if (name.empty() && entities[i]) name = entities[i]->DisplayName();
    if (!id.empty()) {
      ids.push_back(id);
      names.push_back(name);
    }
  }
}

// ---- the controller ----

std::size_t SelectionBoxesController::NoCaseHash::operator()(const CZNQString& s) const {
  // Names that NoCaseEqual treats as equal must have equal hashes, or the map would miss them.
  // "Wall" and "WALL" are therefore both hashed as "wall".
  std::wstring lower = s.str();
  for (auto& c : lower) c = static_cast<wchar_t>(std::towlower(c));
  return std::hash<std::wstring>()(lower);
}

std::shared_ptr<SelectionBoxesController> SelectionBoxesController::Create(
    const std::shared_ptr<platform::core::IZNQSelectionHost>& host) {
  std::shared_ptr<SelectionBoxesController> controller(new SelectionBoxesController());
  if (!host) return nullptr;
  controller->service_ = host->PageSelectionService();
  if (!controller->service_) return nullptr;
  controller->page_connections_.emplace_back(controller->service_->ConnectPick(
      [](const std::shared_ptr<platform::core::IZNQEntity>&, ZNQSelectType_e, bool&) {}));
  // The raw pointer is enough because the connection is scoped and belongs to the controller, so
  // it is cut when the controller goes.
  SelectionBoxesController* raw = controller.get();
  controller->page_connections_.emplace_back(controller->service_->ConnectBoxChanged(
      [raw](platform::core::IZNQPropertyManagerPageSelectionBoxClient* client) { raw->OnPageBoxChanged(client); }));
  return controller;
}

SelectionBoxesController::~SelectionBoxesController() {
  previous_.clear();
  boxes_.clear();
  page_connections_.clear();
}

void SelectionBoxesController::OnPageBoxChanged(platform::core::IZNQPropertyManagerPageSelectionBoxClient* client) {
  // A notification that arrives during suppression is dropped, not kept for later. Listeners get
  // null when the client is not a SelectionBox.
  if (suppressed_) return;
  box_changed_(dynamic_cast<SelectionBox*>(client));
}

// Works only inside a RebuildScope and returns null outside one. A box of the same name from
// before the rebuild is reused, so its model copy, id counter and connections survive. Only its
// path is renewed, since its record may have moved, say from /a/0 to /a/1.
std::shared_ptr<SelectionBox> SelectionBoxesController::GetOrCreateBox(const CZNQString& name,
                                                                      const Json::json_pointer& path) {
  if (!rebuilding_) return nullptr;
  std::shared_ptr<SelectionBox> box;
  auto it = previous_.find(name);
  if (it != previous_.end() && it->second) {
    box = it->second;
    box->SetModelPath(path);
  } else {
    box = SelectionBox::Create(weak_from_this(), name, path);
    if (!box) return nullptr;
  }
  box->SetUIModel(ui_, model_name_.c_str());
  // emplace keeps an existing entry, so the old one is erased first. A name asked for twice in one
  // rebuild ends with the box returned last.
  boxes_.erase(box->GetName());
  boxes_.emplace(box->GetName(), box);
  return box;
}

ui_widgets::ConnectionHandle SelectionBoxesController::ConnectBoxChanged(std::function<void(SelectionBox*)> f) {
  return ui_widgets::ConnectionHandle(box_changed_.connect(std::move(f)));
}

void SelectionBoxesController::SetUIModel(const std::shared_ptr<ui_widgets::IPageWidget>& model,
                                          const std::string& model_name) {
  ui_ = model;
  model_name_ = model_name;
  // Boxes waiting in previous_ are not reached here. They get the current widget when
  // GetOrCreateBox takes them up again.
  for (auto& [name, box] : boxes_) box->SetUIModel(ui_, model_name_.c_str());
}

SelectionBoxesController::RebuildScope::RebuildScope(std::shared_ptr<SelectionBoxesController> controller)
    : controller_(std::move(controller)) {
  if (!controller_ || controller_->rebuilding_) return;
  controller_->rebuilding_ = true;
  // The copy shares the boxes and keeps them alive while boxes_ is refilled from empty. During a
  // rebuild boxes() therefore lists only those asked for so far.
  controller_->previous_ = controller_->boxes_;
  controller_->boxes_.clear();
}

SelectionBoxesController::RebuildScope::~RebuildScope() {
  if (!controller_ || !controller_->rebuilding_) return;
  controller_->rebuilding_ = false;
  // Drops the controller's last reference to boxes that were not asked for again. If the active
  // one is destroyed this way, ActiveBox() gives null, as it is held weakly.
  controller_->previous_.clear();
}

SelectionBoxesController::SuppressBoxEventsScope::SuppressBoxEventsScope(SelectionBoxesController& controller)
    : controller_(controller) {
  // The scope holds the controller by reference, so the controller must outlive it.
  if (!controller_.suppressed_) set_ = controller_.suppressed_ = true;
}

SelectionBoxesController::SuppressBoxEventsScope::~SuppressBoxEventsScope() {
  if (set_) controller_.suppressed_ = false;
}

}  // namespace Panelor
