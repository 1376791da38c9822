// The explorer's model of the host's component structure: one Component per left-grid row, the
// tree that owns them, numbers the rows and answers look-ups, the reading of the host's content
// tree and the writing of what goes back to it, and the cache of row icons.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <boost/property_tree/ptree.hpp>
#include <boost/shared_ptr.hpp>

#include "controls/flex_grid.h"
#include "panels/explorer/text_index.h"
#include "platform/winapi/types.h"
#include "platform/znq/znq_shared_array.h"

/// The mesh kinds that can have an export column (values as the host stores them).
enum qjMeshType_e : int { MeshBcf = 1, MeshStructural = 2, MeshEm = 4 };

/// The key text of a mesh kind in the content tree; empty for an unknown kind.
const wchar_t* MeshTypeKey(qjMeshType_e kind);
/// The resource number of a mesh kind's column title; 0 for an unknown kind.
unsigned MeshTypeTitleId(qjMeshType_e kind);

using wptree = boost::property_tree::wptree;
/// Answers false to cancel a long read.
using LoadProgress = std::function<bool()>;

class Component {
 public:
  enum ECellState : int { Mixed = 0, Enabled = 1, Disabled = 2, Grayed = 3, Locked = 4, None = 5 };

  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  std::wstring name;
  std::wstring guid;
  bool isFeatureRow = false;
  /// A row that groups what one feature brings (a surface source's own row).
  bool isGroup = false;
  std::int32_t row = -1;
  std::int32_t parentRow = -1;
  std::int32_t depth = 0;
  double volume = 0;
  std::optional<double> temperature;
  std::wstring picture;
  // The states of the known mesh kinds in place (asked for every cell of a large tree, and a
  // map per component was much of its allocations); any other kind in the map.
  std::array<ECellState, 3> knownStates{None, None, None};
  std::map<qjMeshType_e, ECellState> otherStates;
  std::vector<std::unique_ptr<Component>> children;

  /// Reads "name", "guid", "volume", "temperature", "picture" and the mesh-kind children.
  bool Read(const wptree& node, const znq_shared_array<qjMeshType_e>& meshKinds);
  /// Appends the node that goes back to the host (host components without host children: a
  /// feature row below a component does not keep its state from the host).
  void Write(wptree& out, const znq_shared_array<qjMeshType_e>& meshKinds) const;
  ECellState GetCellState(qjMeshType_e kind) const;
  void SetCellState(qjMeshType_e kind, ECellState state);
  bool IsTopLevel() const { return parentRow == -1; }
  bool IsExcluded(const znq_shared_array<qjMeshType_e>& meshKinds) const;
  /// Whether any child is a host component (feature rows are not).
  bool HasHostChildren() const;
  Component* AddChild();
  /// Removes and destroys this very child (by identity: two rows may share a guid or a name).
  /// False when it is no child of this record.
  bool RemoveChild(const Component& child);
  /// Calls f on each child in order until it answers false; false when it did.
  bool ForEachChild(const std::function<bool(Component*)>& f);
};

namespace Gdiplus {
class Bitmap;
}
class CGdiplusInitializer;
using IconBitmap = boost::shared_ptr<Gdiplus::Bitmap>;
/// Loads a named picture as an icon pair (coloured, grey); false when the picture cannot be
/// loaded. The default loads PNG resources of the bitmap libraries.
using IconLoader = std::function<bool(const std::wstring& picture, IconBitmap& colour, IconBitmap& grey)>;

class ComponentTree {
 public:
  explicit ComponentTree(znq_shared_array<qjMeshType_e> meshKinds);
  ~ComponentTree();
  ComponentTree(const ComponentTree&) = delete;
  ComponentTree& operator=(const ComponentTree&) = delete;

  /// Replaces the tree by the top component node and everything below it.
  bool Read(const wptree& topNode, const LoadProgress& progress);
  /// Destroys the records; the icon cache stays.
  void Clear();
  /// Numbers the rows in pre-order from firstRow.
  void NumberRows(int firstRow);
  /// The record at a row position (grid row - 1); null outside the rows.
  Component* GetRow(int position) const;
  int RowCount() const { return static_cast<int>(rows_.size()); }
  Component* FindByGuid(const std::wstring& guid) const;
  int FindRowByName(const std::wstring& name) const;
  Component* GetParent(const Component& c) const;
  std::vector<Component*> GetSiblings(const Component& c) const;
  bool IsAncestor(const Component& c, const Component& candidate) const;
  bool IsExcluded(const Component& c) const { return c.IsExcluded(meshKinds_); }
  /// A new bitmap (the caller owns it; the grid takes it over) of the cached icon of the
  /// component's picture, grey when it is excluded; null when none is cached.
  HBITMAP GetPicture(const Component& c) const;
  /// The same picture made once per icon and look and shared by every row that shows it (the
  /// grid's cells keep it alive with the tree); empty when none is cached.
  FlexGrid::SharedCellPicture GetSharedPicture(const Component& c) const;
  std::wstring TranslateBodyId(const std::wstring& id) const;
  /// A feature row under the top component (no parent guid) or under the one parent guid; the
  /// new record, null when it cannot be made.
  Component* AddFeatureRow(const std::wstring& name, const std::vector<std::wstring>& parentGuids,
                     const std::wstring& picture);
  Component* InsertFeatureRow(const std::wstring& name, const std::wstring& picture, int row, int parentPosition);
  /// Removes the record (by identity) and renumbers what follows; false when it is not in the rows.
  bool RemoveRow(Component* c);
  const znq_shared_array<qjMeshType_e>& MeshKinds() const { return meshKinds_; }
  Component& Root() { return *root_; }
  /// Replaces the icon source (tests and the stand-in core draw their own).
  void SetIconLoader(IconLoader loader) {
    loader_ = std::move(loader);
    ownLoader_ = false;
    icons_.clear();
    shared_.clear();
  }

 private:
  bool ReadNode(Component& parent, const wptree& node, bool asBody, const LoadProgress& progress);
  bool LoadIcon(const std::wstring& picture);
  void RebuildNames();
  void Append(Component& c, int depth, int parentRow, int& counter);

  std::unique_ptr<Component> root_;
  std::vector<Component*> rows_;
  // Keyed by views of the records' own guids and names: a record never moves (each is held by
  // its own pointer) and its guid and name are not changed while it is listed, so a large tree
  // keeps no second copy of every guid and name, nor a block per entry.
  TextIndex<Component*> byGuid_;
  TextIndex<int> rowByName_;
  std::map<std::wstring, std::wstring> bodyOwner_;
  std::map<std::wstring, std::map<bool, IconBitmap>> icons_;
  // The pictures made of the icons for the grid, by icon, then look (1: coloured, 0: grey);
  // found by the component's picture text without a copy of it per row.
  mutable std::map<std::wstring, std::array<FlexGrid::SharedCellPicture, 2>, std::less<>> shared_;
  znq_shared_array<qjMeshType_e> meshKinds_;
  IconLoader loader_;
  bool ownLoader_ = true;
  std::shared_ptr<CGdiplusInitializer> gdiplus_;  // the cached icons need the imaging layer
};

/// Whether a child's key names a component or a body, the keys of the tree's nodes (asked for
/// every value of a large tree: the length decides most).
/// Whether a key is the literal: the sizes, then the characters compared in place (a library
/// call per comparison was a quarter of reading a large tree, and most keys differ at once).
template <std::size_t N>
inline bool KeyIs(std::wstring_view key, const wchar_t (&literal)[N]) {
  if (key.size() != N - 1) return false;
  for (std::size_t i = 0; i + 1 < N; ++i)
    if (key[i] != literal[i]) return false;
  return true;
}
inline bool IsComponentKey(const std::wstring& key) { return KeyIs(key, L"component") || KeyIs(key, L"body"); }
/// The child at a path of dot-separated keys (a key alone: the child of that key); null when
/// there is none.
const wptree* ComponentChild(const wptree& tree, const wchar_t* path);
/// Typed reads of optional values: true when the path exists (out then holds its value, or the
/// default when it does not convert); false and out untouched when it does not.
bool ComponentReadValue(const wptree& tree, const wchar_t* path, const wptree& def, wptree& out);
bool ComponentReadValue(const wptree& tree, const wchar_t* path, const std::wstring& def, std::wstring& out);
bool ComponentReadValue(const wptree& tree, const wchar_t* path, int def, int& out);
bool ComponentReadValue(const wptree& tree, const wchar_t* path, bool def, bool& out);
bool ComponentReadValue(const wptree& tree, const wchar_t* path, double def, double& out);
