// The component explorer's logic as its frame sees it: the client-UI interface the frame's
// adapter implements, and the logic's interface with its factory. The operation names and the
// decisions where the product's two naming sets differ are listed in column_handler.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <boost/property_tree/ptree.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "panels/explorer/component_tree.h"
#include "platform/winapi/types.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_unknown.h"

namespace FlexGrid {
class IFlexGrid;
}
class IZNQExcelOfficeManager;

namespace component_explorer_logic {

/// The database item flyout as the logic fills and reads it: a tree of items above a combo.
/// Every operation is a no-op while no flyout is open (-1 and false then).
class IDBItemSelectionUI {
 public:
  virtual ~IDBItemSelectionUI() = default;
  /// A text item appended under parent (0: the root); the new item's handle.
  virtual std::intptr_t InsertTreeItem(const std::wstring& text, std::intptr_t parent) = 0;
  /// Appends a combo string; its index.
  virtual int AddComboItem(const std::wstring& text) = 0;
  virtual void SetComboSelection(int index) = 0;
  virtual void SelectTreeItem(std::intptr_t item) = 0;
  virtual void SetComboSelectionHandler(const std::function<void(int)>& handler) = 0;
  virtual void SetTreeSelectionHandler(const std::function<void(std::intptr_t)>& handler) = 0;
  virtual bool ClearTree() = 0;
  /// True when the combo is empty afterwards.
  virtual bool ClearCombo() = 0;
};

/// The face selection flyout as the logic fills and reads it: a list of picked faces, each
/// entry's text a prefix, "<", the face's entity id, ">" and the body's name.
class IFaceSelectionUI {
 public:
  virtual ~IFaceSelectionUI() = default;
  /// Lists the face the text names: 0 when the face was found (even when the project gives it
  /// no display name and nothing is listed), -1 when the body or the face is not found.
  /// A text whose id is no integer throws std::invalid_argument (or std::out_of_range).
  virtual int AddFace(const std::wstring& text) = 0;
  /// Empties the list; true when the list then holds no entry.
  virtual bool ClearFaces() = 0;
};

/// What the logic drives of the panel.
class IComponentExplorerClientUI : public IZNQUnknown {
 public:
  /// One context-menu item: caption and bitmap name.
  struct MenuCommand {
    std::wstring caption;
    std::wstring bitmap;
  };

  virtual FlexGrid::IFlexGrid* GetLeftGrid() = 0;
  virtual FlexGrid::IFlexGrid* GetRightGrid() = 0;
  virtual void EnableRemove(bool enable) = 0;
  virtual void EnableAdd(bool enable) = 0;
  virtual void EnableUndo(bool enable) = 0;
  virtual void EnableCopy(bool enable) = 0;
  virtual void EnableCopyAll(bool enable) = 0;
  virtual void EnablePaste(bool enable) = 0;
  virtual void GetResourceFolder(std::wstring& folder) = 0;
  virtual std::wstring GetClipboardText() = 0;
  virtual void ClearClipboard() = 0;
  /// Shows the items at the screen point; the chosen position, -1 for none.
  virtual int ShowContextMenu(int x, int y, FlexGrid::IFlexGrid* grid, const znq_shared_array<MenuCommand>& items) = 0;
  virtual void EditHostFeature(const std::wstring& name, int kind) = 0;
  virtual void ShowHostDialog(const std::wstring& text) = 0;
  virtual void RunHostCommand(const std::wstring& text, int command) = 0;
  virtual void CopyToClipboard(const std::wstring& text) = 0;
  virtual void SetHideEmptyRows(bool hide) = 0;
  /// True when the host accepts the texts.
  virtual bool CheckText(const std::wstring& first, const std::wstring& second, int kind) = 0;
  virtual void GetMeshKinds(znq_shared_array<qjMeshType_e>& kinds) = 0;
  virtual bool HasTemperatureColumn() = 0;
  /// Where the logic reports what went wrong in a handler (a message the user sees).
  virtual void ReportError(const std::wstring& message) = 0;
  /// Opens the database item flyout; OK hands the combo's selected text to the handler.
  /// Panels without the flyout ignore it.
  virtual void ShowDBItemSelection(const std::wstring& /*title*/,
                                   const std::function<void(const wchar_t*)>& /*okHandler*/) {}
  /// The open database item flyout; null while none is open.
  virtual IDBItemSelectionUI* GetDBItemSelectionUI() { return nullptr; }
  /// Opens the face selection flyout (mode 0, 1 or 2; any other mode counts as 2); OK hands the
  /// list's texts to the handler. Panels without the flyout ignore it.
  virtual void ShowFaceSelection(const std::wstring& /*title*/,
                                 const std::function<void(const znq_shared_array<std::wstring>&)>& /*okHandler*/,
                                 int /*mode*/) {}
  /// The open face selection flyout; null while none is open.
  virtual IFaceSelectionUI* GetFaceSelectionUI() { return nullptr; }
};

/// Loading progress: a percentage; false cancels.
using PercentProgress = std::function<bool(int percent)>;
/// Import and export progress: a fraction from 0 to 1; false cancels an import.
using FractionProgress = std::function<bool(double fraction)>;

/// The table the exports write and the imports read: row 0 the header.
using Table = std::vector<std::vector<std::wstring>>;

class IComponentExplorerLogic : public IZNQUnknown {
 public:
  virtual void CreateContent() = 0;
  virtual bool SetProperties(const PercentProgress& progress, const wptree& content) = 0;
  virtual bool Undo() = 0;
  virtual bool RemoveSelectedFeatures() = 0;
  /// A copy of the action journal: every outermost journaled action, in call order.
  virtual wptree GetJournal() = 0;
  virtual boost::shared_ptr<IComponentExplorerClientUI> GetClientUI() = 0;
  virtual void GetProperties(wptree& out) = 0;
  virtual void AddToSelectedCell() = 0;
  virtual void ToggleFeatureColumns(int kind) = 0;
  virtual void ToggleMeshColumn(int kind) = 0;
  virtual void ToggleTemperatureColumn() = 0;
  virtual void CopyComponents() = 0;
  virtual void CopyAllComponents() = 0;
  virtual void PasteComponents() = 0;
  virtual void ExpandAll() = 0;
  virtual void CollapseAll() = 0;
  virtual void CopyInformation() = 0;
  virtual void CopyAllInformation() = 0;
  virtual void PasteInformation() = 0;
  virtual void ToggleHideEmptyRows() = 0;
  virtual void EditCurrentInHost() = 0;
  virtual bool FinishEditing(bool cancel) = 0;
  /// Fills the workbook's sheet with the table; the caller saves it.
  virtual bool ExportToExcel(const boost::shared_ptr<IZNQExcelOfficeManager>& workbook, bool visibleOnly,
                             const FractionProgress& progress) = 0;
  /// Reads the first sheet of the workbook file and applies it.
  virtual bool ImportFromExcel(const std::wstring& path, const FractionProgress& progress) = 0;
  /// Writes the tab-separated table; the file is replaced only when the whole text is written.
  virtual bool ExportToText(const wchar_t* path, bool visibleOnly, const FractionProgress& progress) = 0;
  virtual bool ImportFromCsv(const wchar_t* path, const FractionProgress& progress) = 0;
  /// The export table (what both exports write).
  virtual Table BuildExportTable(bool visibleOnly) = 0;
  /// Applies a table read by an import.
  virtual void ApplyImportTable(const Table& table, const FractionProgress& progress) = 0;
};

/// The logic over the client UI; empty when the client UI is gone or has no grids.
boost::shared_ptr<IComponentExplorerLogic> CreateComponentExplorerLogic(
    const boost::weak_ptr<IComponentExplorerClientUI>& ui);

/// Splits clipboard text into lines (at CR LF, else LF; empty lines dropped) and cells (at TAB;
/// a trailing TAB gives a trailing empty cell).
std::vector<std::vector<std::wstring>> ParseClipboardTable(const std::wstring& text);

/// The explorer's texts by resource number (an unknown number gives "#" and the number).
std::wstring ExplorerText(unsigned id);

}  // namespace component_explorer_logic
