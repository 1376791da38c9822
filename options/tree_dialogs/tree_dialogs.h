// The tree-dialog library as the options dialog uses it (a stand-in for the product's own):
// a data container of numbered items described by tree dialog 0, its text form, and the
// converter between that text and the options record's bytes. Items hold scalar values,
// choice lists, string lists and tables; group nodes hold a collapse state.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"

class IZNQUIUnitsConverter;

namespace znq_tree_dialogs {

using TreeDialogID = int;

/// What an item shows.
enum class ItemKind { Group, Check, Integer, Number, Text, Choice, Strings, Table };

/// The description of one item of a tree dialog.
struct ItemDefinition {
  int id = 0;
  ItemKind kind = ItemKind::Text;
  std::wstring label;
  int group = 0;      ///< the group node the item belongs to (0: none)
  int unitKind = 0;   ///< numbers: the unit kind their values are shown in
  std::vector<std::wstring> choices;
  std::wstring stringsKey;  ///< Strings: the key its list is kept under
};

/// The items of tree dialog `id` (0: calculation-control options), in display order.
const std::vector<ItemDefinition>& DialogItems(TreeDialogID id);

/// The data container: item values by id, tables by rows, group collapse states.
class IZNQ_DlgDataContainer {
 public:
  virtual ~IZNQ_DlgDataContainer() = default;
  virtual void SetUnitsConverter(const std::shared_ptr<IZNQUIUnitsConverter>& converter) = 0;
  /// Sets every value the text carries; false (nothing changed) for a text that does not read.
  virtual bool LoadText(const CZNQString& text) = 0;
  /// The text form of every value.
  virtual bool SaveText(CZNQString& text) = 0;
  virtual void SetItemInt(int id, int value) = 0;
  /// False (value untouched) when the item does not exist or holds no integer.
  virtual bool GetItemInt(int id, int& value) = 0;
  virtual bool GetItemText(int id, CZNQString& text) = 0;
  virtual void SetCollapsed(int node, bool collapsed) = 0;
  virtual bool GetCollapsed(int node, bool& collapsed) = 0;
  virtual void SetBoolCell(int table, int row, bool value) = 0;
  virtual bool GetBoolCell(int table, int row, bool& value) = 0;
  virtual void SetIntCell(int table, int row, int value) = 0;
  virtual bool GetIntCell(int table, int row, int& value) = 0;
  virtual void SetDoubleCell(int table, int row, double value, int unitKind, int index) = 0;
  virtual bool GetDoubleCell(int table, int row, double& value, int unitKind, int index) = 0;
  virtual void SetRowLabel(int table, int row, const CZNQString& text) = 0;
  virtual bool GetRowCount(int table, int& count) = 0;
  virtual void SetRowCount(int table, int count) = 0;
  virtual void SetTextCell(int table, int row, const wchar_t* key, const CZNQString& text) = 0;
  virtual bool GetTextCell(int table, int row, const wchar_t* key, CZNQString& text) = 0;
  /// The row is not shown.
  virtual void HideItem(int id) = 0;
  /// One choice less in a list row.
  virtual void RemoveChoice(int id, const CZNQString& choice) = 0;
  /// Called once before the rows are hidden: every row is shown again.
  virtual void BeginVisibilityPass() = 0;

  // Beyond the product's interface, for the dialog's pages and for tests.
  virtual bool IsHidden(int id) const = 0;
  /// Hidden item ids in the order HideItem was called since the visibility pass began.
  virtual std::vector<int> HiddenOrder() const = 0;
  virtual bool GetItemBool(int id, bool& value) = 0;
  virtual void SetItemBool(int id, bool value) = 0;
  virtual bool GetItemNumber(int id, double& value) = 0;
  virtual void SetItemNumber(int id, double value) = 0;
  virtual void SetItemText(int id, const CZNQString& text) = 0;
  /// Choice lists: the choices still offered.
  virtual std::vector<std::wstring> GetChoices(int id) = 0;
  virtual bool GetStrings(int id, const wchar_t* key, znq_shared_array<CZNQString>& list) = 0;
  virtual void SetStrings(int id, const wchar_t* key, const znq_shared_array<CZNQString>& list) = 0;
};

/// A new empty container.
std::shared_ptr<IZNQ_DlgDataContainer> CreateDlgContainer();
/// Fills the container with the items of tree dialog `id` and their defaults; false for an
/// unknown dialog.
bool BuildDialog(TreeDialogID id, const std::shared_ptr<IZNQ_DlgDataContainer>& container);

/// Turns a dialog's text form into record bytes and back.
class IZNQ_DlgDataConverter {
 public:
  virtual ~IZNQ_DlgDataConverter() = default;
  /// New bytes: the current bytes with the values the text carries; false when the current
  /// bytes are not a whole record or the text does not read.
  virtual bool TextToBytes(TreeDialogID id, const CZNQString& text, const znq_shared_array<char>& current,
                           znq_shared_array<char>& bytes) = 0;
  /// The text form of the values a record's bytes hold; false when they are not a whole record.
  virtual bool BytesToText(TreeDialogID id, const znq_shared_array<char>& bytes, CZNQString& text) = 0;
};

std::shared_ptr<IZNQ_DlgDataConverter> CreateDlgConverter();

}  // namespace znq_tree_dialogs
