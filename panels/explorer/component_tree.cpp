/*
 * Turns the host's content tree into owned component records, numbers them as grid rows and
 * answers look-ups by row, guid and name. Reading clears the old tree, then goes down node by
 * node, filling each record in one pass and caching its icon; the rows exist only after a separate
 * numbering call. Records are owned through their parent's child list, while the row list holds
 * plain pointers and the two text indexes hold views of the records' own strings. Whatever
 * destroys or renumbers records must therefore bring the row list and indexes along in the right
 * order. Feature rows can be added before numbering or inserted and removed afterwards, and row
 * pictures are made from the icon cache on demand.
 */
#include "panels/explorer/component_tree.h"

#include <algorithm>
#include <charconv>
#include <cwchar>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "panels/explorer/explorer_icons.h"
#include "panels/explorer/image_helpers.h"
#include "platform/gdi/gdiplus.h"

const wchar_t* MeshTypeKey(qjMeshType_e kind) {
  switch (kind) {
    case MeshBcf: return L"bcf_mesh";
    case MeshStructural: return L"structural_mesh";
    case MeshEm: return L"em_mesh";
  }
  return L"";
}

unsigned MeshTypeTitleId(qjMeshType_e kind) {
  switch (kind) {
    case MeshBcf: return 51342;
    case MeshStructural: return 51343;
    case MeshEm: return 51375;
  }
  return 0;
}

namespace {
// A plain decimal number as writers of the content put it: optional sign, digits, optional
// fraction and exponent, nothing around it. Its value is the same read by a stream or by
// from_chars (both round correctly); anything else is left to the stream's own rules.
bool PlainNumber(const std::wstring& t, bool integral, std::string& narrow) {
  // Holds the text in the form from_chars takes: "+1.5e3" becomes "1.5e3" and "-2" stays "-2". A
  // lone sign, "1.5" read as an integer or a text over 64 characters answers false, and the caller
  // falls back to the stream.
  narrow.clear();
  std::size_t i = 0;
  const std::size_t n = t.size();
  if (n == 0 || n > 64) return false;
  if (t[i] == L'+') ++i;  // from_chars takes no plus sign
  else if (t[i] == L'-') narrow += '-', ++i;
  auto digits = [&] {
    const std::size_t from = i;
    while (i < n && t[i] >= L'0' && t[i] <= L'9') narrow += static_cast<char>(t[i++]);
    return i - from;
  };
  std::size_t mantissa = digits();
  if (!integral && i < n && t[i] == L'.') {
    narrow += '.', ++i;
    mantissa += digits();
  }
  // Digits on one side of the point are enough, so "5." and ".5" pass while "." does not.
  if (mantissa == 0) return false;
  if (!integral && i < n && (t[i] == L'e' || t[i] == L'E')) {
    narrow += 'e', ++i;
    if (i < n && (t[i] == L'+' || t[i] == L'-')) narrow += static_cast<char>(t[i++]);
    if (digits() == 0) return false;
  }
  // Anything left over, such as a blank or a unit, makes the text not plain.
  return i == n;
}

template <class T>
bool FastParse(const std::wstring& t, T& value) {
  // Kept per thread so that its storage is reused from one value to the next.
  thread_local std::string narrow;
  if (!PlainNumber(t, std::is_integral_v<T>, narrow)) return false;
  const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
  // An out-of-range number is an error here too, so it goes on to the stream instead of giving a
  // partial value.
  return error == std::errc() && end == narrow.data() + narrow.size();
}

// The value of a node's text, or the default when it is not one number.
template <class T>
T ParseTyped(const std::wstring& text, T def) {
  // Most values are plain numbers: a stream per value was most of a large load.
  if (T value{}; FastParse(text, value)) return value;
  std::wistringstream in(text);
  // The classic locale keeps the decimal point a point whatever the program's global locale is.
  in.imbue(std::locale::classic());
  T value{};
  in >> value;
  // Only white space may follow the number: "12 " gives 12, while "12 mm" gives the default, as
  // does "1.5" read as an int.
  return (in.fail() || !(in >> std::ws).eof()) ? def : value;
}

// Separates a missing node from a bad text: the first answers false and leaves out alone, the
// second answers true with the default in out.
template <class T>
bool ReadTyped(const wptree& tree, const wchar_t* path, T def, T& out) {
  const wptree* node = ComponentChild(tree, path);
  if (!node) return false;
  out = ParseTyped(node->data(), def);
  return true;
}
}  // namespace

// The result points into the given tree, so it is valid only while that node stays in place.
const wptree* ComponentChild(const wptree& tree, const wchar_t* path) {
  // A name without dots is one step: the child found by key, as a path of one step finds it,
  // without parsing a path.
  if (!std::wcschr(path, L'.')) {
    thread_local std::wstring key;  // its room kept: keys are longer than a short string holds
    key.assign(path);
    const auto it = tree.find(key);
    return it == tree.not_found() ? nullptr : &it->second;
  }
  auto node = tree.get_child_optional(wptree::path_type(path, L'.'));
  return node ? &*node : nullptr;
}

// A subtree or a string needs no conversion, so in this overload and the next the default never
// comes into play; a missing path leaves out as it was.
bool ComponentReadValue(const wptree& tree, const wchar_t* path, const wptree& def, wptree& out) {
  const wptree* node = ComponentChild(tree, path);
  if (!node) return false;
  out = *node;
  (void)def;
  return true;
}
bool ComponentReadValue(const wptree& tree, const wchar_t* path, const std::wstring& def, std::wstring& out) {
  const wptree* node = ComponentChild(tree, path);
  if (!node) return false;
  out = node->data();
  (void)def;
  return true;
}
bool ComponentReadValue(const wptree& tree, const wchar_t* path, int def, int& out) {
  return ReadTyped(tree, path, def, out);
}
namespace {
// Exact, case-sensitive match: "True" or an empty text gives the default.
bool BoolOf(const std::wstring& t, bool def) {
  if (t == L"true" || t == L"1") return true;
  if (t == L"false" || t == L"0") return false;
  return def;
}
}  // namespace

bool ComponentReadValue(const wptree& tree, const wchar_t* path, bool def, bool& out) {
  const wptree* node = ComponentChild(tree, path);
  if (!node) return false;
  out = BoolOf(node->data(), def);
  return true;
}
bool ComponentReadValue(const wptree& tree, const wchar_t* path, double def, double& out) {
  return ReadTyped(tree, path, def, out);
}

namespace {
// Reads a component node's values and counts its component and body children in the same pass
// over its children (the pass that brings a large tree's nodes in from memory).
bool ReadComponent(Component& record, const wptree& node, const znq_shared_array<qjMeshType_e>& meshKinds,
                   int& components, int& bodies) {
  // The caller uses these counts to decide whether a lone body is folded into its component, so
  // they cover the direct children only.
  components = bodies = 0;
  // One pass over the node's children finds each value's first child, as a look-up by key
  // would, without a search of the node per value (a large tree has many nodes).
  const wptree *nameNode = nullptr, *guidNode = nullptr, *volumeNode = nullptr, *temperatureNode = nullptr,
               *pictureNode = nullptr;
  // Kinds up to this number are found during the single pass; any further kind is looked up by key
  // below, so a longer list is slower but still read.
  constexpr std::size_t kMaxKinds = 8;
  std::array<const wptree*, kMaxKinds> meshNodes{};
  std::array<std::wstring_view, kMaxKinds> meshKeys{};
  const std::size_t kinds = std::min<std::size_t>(meshKinds.size(), kMaxKinds);
  for (std::size_t i = 0; i < kinds; ++i) meshKeys[i] = MeshTypeKey(meshKinds[i]);
  // Keeps the first child of a name, so later duplicates are ignored.
  auto first = [](const wptree*& slot, const wptree& child) {
    if (!slot) slot = &child;
  };
  for (const auto& [key, child] : node) {
    const std::wstring_view k(key);
    if (KeyIs(k, L"name")) first(nameNode, child);
    else if (KeyIs(k, L"guid")) first(guidNode, child);
    else if (KeyIs(k, L"volume")) first(volumeNode, child);
    else if (KeyIs(k, L"temperature")) first(temperatureNode, child);
    else if (KeyIs(k, L"picture")) first(pictureNode, child);
    else if (KeyIs(k, L"component")) ++components;
    else if (KeyIs(k, L"body")) ++bodies;
    else
      for (std::size_t i = 0; i < kinds; ++i)
        if (k == meshKeys[i]) first(meshNodes[i], child);
  }
  // Name, volume and picture are required, guid and temperature optional. A false answer can leave
  // the record partly filled, since values are stored as they are checked.
  if (!nameNode) return false;
  record.name = nameNode->data();
  if (guidNode) record.guid = guidNode->data();
  if (!volumeNode) return false;
  record.volume = ParseTyped(volumeNode->data(), 0.0);
  if (temperatureNode) record.temperature = ParseTyped(temperatureNode->data(), 0.0);
  if (!pictureNode) return false;
  record.picture = pictureNode->data();
  for (std::size_t i = 0; i < meshKinds.size(); ++i) {
    const qjMeshType_e kind = meshKinds[i];
    // A kind without a node in the content stays Disabled. With a node, both flags must be present
    // or the whole read fails.
    record.SetCellState(kind, Component::Disabled);
    const wptree* child = i < kMaxKinds ? meshNodes[i] : ComponentChild(node, MeshTypeKey(kind));
    if (!child) continue;
    // Both flags in one pass over the kind's children, the first of each name as a look-up by
    // key finds it.
    const wptree *disabledNode = nullptr, *lockedNode = nullptr;
    for (const auto& [key, flag] : *child) {
      if (KeyIs(key, L"is_disabled")) first(disabledNode, flag);
      else if (KeyIs(key, L"is_locked")) first(lockedNode, flag);
    }
    if (!disabledNode || !lockedNode) return false;
    // Unreadable flag texts fall to the cautious side for export: disabled counts as true, locked
    // as false.
    const bool disabled = BoolOf(disabledNode->data(), true), locked = BoolOf(lockedNode->data(), false);
    if (!disabled) record.SetCellState(kind, Component::Enabled);
    // Set last so that Locked wins over both other states: disabled "false" with locked "true"
    // ends as Locked.
    if (locked) record.SetCellState(kind, Component::Locked);
  }
  return true;
}
}  // namespace

bool Component::Read(const wptree& node, const znq_shared_array<qjMeshType_e>& meshKinds) {
  int components = 0, bodies = 0;
  return ReadComponent(*this, node, meshKinds, components, bodies);
}

void Component::Write(wptree& out, const znq_shared_array<qjMeshType_e>& meshKinds) const {
  // Only host components without host children are written; a component whose children are all
  // feature rows still is.
  if (isFeatureRow || HasHostChildren()) return;
  wptree node;
  node.put(L"name", name);
  node.put(L"guid", guid);
  for (qjMeshType_e kind : meshKinds) {
    wptree k;
    // Only Disabled is written as "true"; every other state gives "false".
    k.put(L"is_disabled", GetCellState(kind) == Disabled ? L"true" : L"false");
    node.add_child(MeshTypeKey(kind), k);
  }
  // Appends rather than replaces, so calling this for many components builds a list of nodes with
  // the same key.
  out.add_child(L"component", node);
}

namespace {
// The place of a known mesh kind among a component's states; -1 for another kind.
int KnownKindIndex(qjMeshType_e kind) {
  switch (kind) {
    case MeshBcf: return 0;
    case MeshStructural: return 1;
    case MeshEm: return 2;
  }
  return -1;
}
}  // namespace

Component::ECellState Component::GetCellState(qjMeshType_e kind) const {
  if (const int i = KnownKindIndex(kind); i >= 0) return knownStates[static_cast<std::size_t>(i)];
  auto it = otherStates.find(kind);
  // A kind never set reads as None, the same start value the known kinds have.
  return it == otherStates.end() ? None : it->second;
}

void Component::SetCellState(qjMeshType_e kind, ECellState state) {
  if (const int i = KnownKindIndex(kind); i >= 0) knownStates[static_cast<std::size_t>(i)] = state;
  else otherStates[kind] = state;
}

// One Mixed or Enabled kind is enough to keep a component included; Disabled, Grayed, Locked and
// None all count as excluded. Feature rows, and a tree without mesh kinds, are never excluded.
bool Component::IsExcluded(const znq_shared_array<qjMeshType_e>& meshKinds) const {
  if (isFeatureRow || meshKinds.empty()) return false;
  for (qjMeshType_e kind : meshKinds) {
    ECellState s = GetCellState(kind);
    if (s == Mixed || s == Enabled) return false;
  }
  return true;
}

bool Component::HasHostChildren() const {
  return std::any_of(children.begin(), children.end(), [](const auto& c) { return !c->isFeatureRow; });
}

Component* Component::AddChild() {
  children.push_back(std::make_unique<Component>());
  return children.back().get();
}

bool Component::RemoveChild(const Component& child) {
  auto it = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == &child; });
  if (it == children.end()) return false;
  children.erase(it);
  return true;
}

bool Component::ForEachChild(const std::function<bool(Component*)>& f) {
  for (auto& c : children)
    if (!f(c.get())) return false;
  return true;
}

ComponentTree::ComponentTree(znq_shared_array<qjMeshType_e> meshKinds)
    : root_(std::make_unique<Component>()), meshKinds_(std::move(meshKinds)), loader_(&LoadExplorerIcon) {}

ComponentTree::~ComponentTree() = default;

// The row list and the indexes refer to the records, so they are emptied before the new root
// replaces, and thereby destroys, the old ones.
void ComponentTree::Clear() {
  rows_.clear();
  byGuid_.clear();
  rowByName_.clear();
  bodyOwner_.clear();
  root_ = std::make_unique<Component>();
}

// A failed or cancelled read keeps the records made so far until the next Clear. After a good read
// the row list is still empty: call NumberRows before using rows, parents or names.
bool ComponentTree::Read(const wptree& topNode, const LoadProgress& progress) {
  Clear();
  return ReadNode(*root_, topNode, false, progress);
}

bool ComponentTree::LoadIcon(const std::wstring& picture) {
  if (icons_.count(picture)) return true;
  IconBitmap colour, grey;
  // The imaging layer runs from the first icon on, for as long as the cached icons live.
  if (ownLoader_ && !gdiplus_) gdiplus_ = std::make_shared<CGdiplusInitializer>();
  // A failed load leaves no cache entry, so the same picture is tried again the next time it is
  // asked for.
  if (!loader_ || !loader_(picture, colour, grey)) return false;
  auto& pair = icons_[picture];
  // The pair is stored whole or not at all; the entry stays even when empty, which stops further
  // loading and makes GetPicture answer null.
  if (colour && grey) {
    pair[true] = colour;
    pair[false] = grey;
  }
  return true;
}

bool ComponentTree::ReadNode(Component& parent, const wptree& node, bool asBody, const LoadProgress& progress) {
  if (asBody) {
    // A folded body gets no record of its own: its guid is mapped to the component's for
    // TranslateBodyId, and its temperature, if present, replaces the component's.
    std::wstring bodyGuid;
    if (!ComponentReadValue(node, L"guid", std::wstring(), bodyGuid)) return false;
    double t = 0;
    if (ComponentReadValue(node, L"temperature", 0.0, t)) parent.temperature = t;
    bodyOwner_[bodyGuid] = parent.guid;
    return !progress || progress();
  }
  int c = 0, b = 0;
  Component* record = parent.AddChild();
  if (!ReadComponent(*record, node, meshKinds_, c, b)) return false;
  byGuid_.emplace(record->guid, record);
  if (!LoadIcon(record->picture)) return false;
  // A component with one body and no sub-components shows as a single row. With two bodies, or one
  // body and one component, each child gets its own record and must carry the required values.
  const bool singleBody = b == 1 && c == 0;
  if (!singleBody) record->children.reserve(static_cast<std::size_t>(c + b));
  // Most nodes of a large tree are parts without children: no second pass over them.
  if (c + b > 0)
    for (const auto& [key, child] : node) {
      if (!IsComponentKey(key)) continue;
      if (!ReadNode(*record, child, singleBody, progress)) return false;
    }
  // Asked after the node's whole subtree is read, so a false answer here stops every level above
  // in turn.
  return !progress || progress();
}

// Pre-order numbering: from 1, a top component gets 1, its first child 2, that child's child 3 and
// the next child 4. The top's parentRow is -1.
void ComponentTree::Append(Component& c, int depth, int parentRow, int& counter) {
  rows_.push_back(&c);
  c.row = counter++;
  c.depth = depth;
  c.parentRow = parentRow;
  rowByName_.emplace(c.name, c.row);
  for (auto& child : c.children) Append(*child, depth + 1, c.row, counter);
}

// Rebuilds the rows from the child lists. GetParent and IsAncestor take row r to be at position r
// - 1, which holds when firstRow is 1.
void ComponentTree::NumberRows(int firstRow) {
  rows_.clear();
  rowByName_.clear();
  // Every component read has its row: room for all of them at once, not a rehash per doubling.
  rows_.reserve(byGuid_.size());
  rowByName_.reserve(byGuid_.size());
  int counter = firstRow;
  for (auto& child : root_->children) Append(*child, 0, -1, counter);
}

Component* ComponentTree::GetRow(int position) const {
  return position >= 0 && position < RowCount() ? rows_[position] : nullptr;
}

Component* ComponentTree::FindByGuid(const std::wstring& guid) const {
  Component* const* found = byGuid_.find(guid);
  return found ? *found : nullptr;
}

int ComponentTree::FindRowByName(const std::wstring& name) const {
  const int* found = rowByName_.find(name);
  return found ? *found : -1;
}

Component* ComponentTree::GetParent(const Component& c) const {
  return c.parentRow < 1 ? nullptr : GetRow(c.parentRow - 1);
}

std::vector<Component*> ComponentTree::GetSiblings(const Component& c) const {
  std::vector<Component*> out;
  Component* parent = GetParent(c);
  if (!parent) return out;
  for (auto& s : parent->children)
    if (s.get() != &c) out.push_back(s.get());
  return out;
}

// Climbs by parentRow from c's parent up to the top, so a component is not its own ancestor. Each
// step must reach a smaller row number, as pre-order numbering gives.
bool ComponentTree::IsAncestor(const Component& c, const Component& candidate) const {
  int r = c.parentRow;
  while (r > 0) {
    if (r == candidate.row) return true;
    const Component* p = GetRow(r - 1);
    if (!p || p->parentRow >= r) break;  // a damaged chain must not loop
    r = p->parentRow;
  }
  return false;
}

HBITMAP ComponentTree::GetPicture(const Component& c) const {
  auto it = icons_.find(c.picture);
  if (it == icons_.end()) return nullptr;
  auto pick = it->second.find(!IsExcluded(c));
  if (pick == it->second.end() || !pick->second) return nullptr;
  HBITMAP out = nullptr;
  // White is the background colour for the transparent parts of the icon.
  if (pick->second->GetHBITMAP(Gdiplus::Color(0xFF, 0xFF, 0xFF), &out) != Gdiplus::Ok) return nullptr;
  return out;
}

FlexGrid::SharedCellPicture ComponentTree::GetSharedPicture(const Component& c) const {
  const std::size_t look = IsExcluded(c) ? 0 : 1;
  auto it = shared_.find(c.picture);
  if (it != shared_.end() && it->second[look].get()) return it->second[look];
  HBITMAP made = GetPicture(c);
  // A missing picture is not stored, so a later call tries again once an icon is cached.
  if (!made) return {};
  if (it == shared_.end()) it = shared_.emplace(c.picture, std::array<FlexGrid::SharedCellPicture, 2>{}).first;
  return it->second[look] = FlexGrid::SharedCellPicture(made);
}

// An id that was not folded into a component comes back unchanged, so callers can pass any id.
std::wstring ComponentTree::TranslateBodyId(const std::wstring& id) const {
  auto it = bodyOwner_.find(id);
  return it == bodyOwner_.end() ? id : it->second;
}

Component* ComponentTree::AddFeatureRow(const std::wstring& name, const std::vector<std::wstring>& parentGuids,
                                  const std::wstring& picture) {
  // A feature row hangs under one parent only; without a guid it goes under the first top
  // component.
  if (parentGuids.size() >= 2) return nullptr;
  Component* parent = nullptr;
  if (parentGuids.empty()) {
    if (root_->children.empty()) return nullptr;
    parent = root_->children.front().get();
  } else {
    parent = FindByGuid(parentGuids.front());
    if (!parent) return nullptr;
  }
  Component* c = parent->AddChild();
  c->isFeatureRow = true;
  c->isGroup = true;
  // The name doubles as the guid, so FindByGuid finds a feature row by its name.
  c->name = c->guid = name;
  c->parentRow = parent->row;
  for (qjMeshType_e kind : meshKinds_) c->SetCellState(kind, Component::None);
  if (!LoadIcon(picture)) return nullptr;
  c->picture = picture;
  // The record can now be found by guid but has no row yet: row stays -1 and GetRow does not see
  // it until NumberRows runs.
  byGuid_.emplace(c->guid, c);
  return c;
}

// Inserting or removing shifts the row numbers stored as values in this index, so it is built anew
// from the current rows.
void ComponentTree::RebuildNames() {
  rowByName_.clear();
  rowByName_.reserve(rows_.size());
  for (Component* c : rows_) rowByName_.emplace(c->name, c->row);
}

Component* ComponentTree::InsertFeatureRow(const std::wstring& name, const std::wstring& picture, int row,
                                           int parentPosition) {
  Component* parent = GetRow(parentPosition);
  // row is a grid row from 1 and may be one past the end: with 4 rows, 5 appends and 6 is refused.
  if (!parent || row < 1 || row - 1 > RowCount()) return nullptr;
  LoadIcon(picture);
  Component* c = parent->AddChild();
  c->isFeatureRow = true;
  c->isGroup = true;
  c->name = c->guid = name;
  c->row = row;
  c->parentRow = parent->row;
  c->depth = parent->depth + 1;
  c->picture = picture;
  for (qjMeshType_e kind : meshKinds_) c->SetCellState(kind, Component::None);
  // Shifts the numbers before the new record joins the list, so its own row is not moved.
  // Inserting at row 3 of 4 turns rows 3 and 4 into 4 and 5, and parent links to them follow; the
  // record then goes to position 2.
  for (Component* r : rows_) {
    if (r->row >= row) ++r->row;
    if (r->parentRow >= row) ++r->parentRow;
  }
  rows_.insert(rows_.begin() + (row - 1), c);
  byGuid_.emplace(c->guid, c);
  RebuildNames();
  return c;
}

bool ComponentTree::RemoveRow(Component* c) {
  if (!c) return false;
  auto pos = std::find(rows_.begin(), rows_.end(), c);
  if (pos == rows_.end()) return false;
  const int r = c->row;
  // Copied, because the record is destroyed below and its guid is still needed to find another
  // holder.
  const std::wstring guid = c->guid;
  Component* parent = GetParent(*c);
  // A top-level record has no parent row, so the hidden root owns it.
  Component& owner = parent ? *parent : *root_;
  rows_.erase(pos);
  // Only the entry that points at this record goes: another row may carry the same guid.
  Component* const* listed = byGuid_.find(guid);
  const bool erased = listed && *listed == c;
  // Must come before the record is destroyed, since the index key is a view of its guid.
  if (erased) byGuid_.erase(guid);
  owner.RemoveChild(*c);  // destroys c
  // Closes the gap: after row 3 goes, row 4 becomes 3 and parent links above 3 drop by one.
  for (Component* x : rows_) {
    if (x->row > r) --x->row;
    if (x->parentRow > r) --x->parentRow;
  }
  if (erased) {
    // Another record with that guid takes the entry back.
    for (Component* x : rows_)
      if (x->guid == guid) {
        byGuid_.emplace(x->guid, x);  // the key views the record's own guid
        break;
      }
  }
  RebuildNames();
  return true;
}
