// What the component explorer panel needs of the product core's component-explorer object, the
// XML forms of its trees (the host's component description, pending changes, the journal), and
// the grid auto-size helper other panels share.
#pragma once

#include <functional>
#include <string>

#include <boost/property_tree/ptree.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_unknown.h"

namespace FlexGrid {
class IFlexGrid;
}

namespace component_explorer_panel {

using wptree = boost::property_tree::wptree;

/// The host's selection in the model as the panel uses it (the product's selection service).
class IExplorerSelectionService : public virtual IZNQUnknown {
 public:
  virtual void ClearSelection() = 0;
  virtual void SetSelectionMode(int mode) = 0;
  /// The host entity of the name; empty when there is none.
  virtual boost::shared_ptr<IZNQUnknown> FindEntity(const std::wstring& name) = 0;
  virtual void Select(const boost::shared_ptr<IZNQUnknown>& entity, bool append) = 0;
  virtual void EndSelectionChange() = 0;
};

/// The host's edit pages: a page the core opens for an item reports when it closes, with its
/// result (14: the item changed).
class IExplorerEditPages : public virtual IZNQUnknown {
 public:
  /// The handler runs once, when the page of the code closes.
  virtual void ConnectPageClosed(int code, const std::function<void(int result)>& handler) = 0;
};

/// The core's component-explorer object: the panel's host. Asked for through the host object
/// of the panel's initialisation record.
class IComponentsExplorerHost : public virtual IZNQUnknown {
 public:
  /// The component description as XML; false when the core has none (or was stopped).
  virtual bool GetComponentsXml(const std::function<bool(int percent)>& progress, std::wstring& xml) = 0;
  /// Takes over the changes (the logic's content written as XML).
  virtual void ApplyChanges(const std::wstring& xml) = 0;
  virtual void EditFeature(const std::wstring& name, int code) = 0;
  virtual void OpenItem(const std::wstring& name, int code) = 0;
  virtual void Rebuild() = 0;
  virtual bool IsFeatureGroupAvailable(int group) = 0;
  virtual int GetExportOption() = 0;
  virtual void SetExportOption(bool option) = 0;
  virtual bool IsFeatureGroupHidden(int group) = 0;
  virtual void SetFeatureGroupHidden(int group, bool hidden) = 0;
  virtual bool IsMeshKindHidden(int kind) = 0;
  virtual void SetMeshKindHidden(int kind, bool hidden) = 0;
  virtual bool IsExtraColumnHidden() = 0;
  virtual void SetExtraColumnHidden(bool hidden) = 0;
  virtual void GetMeshKinds(znq_shared_array<int>& kinds) = 0;
  /// True when the pair of texts is free (a feature name the project does not use yet).
  virtual bool CheckText(const std::wstring& first, const std::wstring& second) = 0;
  virtual bool HasExtraColumn() = 0;
};

/// Reads XML text into a tree; false, with the parser's message, for malformed text.
bool ReadXmlText(const std::wstring& text, wptree& tree, std::wstring& error);
/// Writes a tree as XML text (TAB indent, UTF-8 declaration).
std::wstring WriteXmlText(const wptree& tree);
/// Writes a tree as an XML file, replacing the file only when the whole of it is written; false,
/// with the reason, when the folder is missing or the file cannot be written.
bool WriteXmlFile(const std::wstring& path, const wptree& tree, std::wstring& error);

/// Fits the grid's column widths and/or row heights to their contents over all columns (90
/// twips of extra space), keeping the grid's own sizing mode; nothing without a grid or cells.
void AutoSizeGrid(FlexGrid::IFlexGrid* grid, bool columnWidths, bool rowHeights);

/// The journal switch and folder: the environment variable QVD_CREATE_CE_XML names the folder
/// ("1" or any text that is no existing folder keeps it off). Empty when journaling is off.
std::wstring JournalFolder();

}  // namespace component_explorer_panel
