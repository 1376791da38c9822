// What the component explorer panel needs of the product core's component-explorer object, the
// XML forms of its trees (the host's component description, pending changes, the journal), and
// the grid auto-size helper other panels share.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <boost/property_tree/ptree.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_unknown.h"

class IZNQPanelOpener;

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

/// A face of the host's model.
class IExplorerFace : public virtual IZNQUnknown {
 public:
  /// The name of the body the face belongs to.
  virtual std::wstring GetBodyName() = 0;
  /// Marks the face in the view, or takes the mark off.
  virtual void Highlight(bool on) = 0;
};

/// The host's model and its selection of faces as the face selection flyout uses them: the
/// component tree with its bodies and their faces, the project's entity ids and display names,
/// and the view's selection (cleared, put in its mode and ended through IExplorerSelectionService).
class IExplorerFaceService : public virtual IZNQUnknown {
 public:
  struct Body {
    std::wstring name;
    std::vector<boost::shared_ptr<IExplorerFace>> faces;
  };
  struct Component {
    std::vector<Component> children;
    std::vector<Body> bodies;
  };
  /// The model's root component; false when there is no model.
  virtual bool GetRootComponent(Component& root) = 0;
  /// The project's entity id of the face; false when it gives none.
  virtual bool GetEntityId(const boost::shared_ptr<IExplorerFace>& face, int& id) = 0;
  /// The project's display name of the face; false when it gives none.
  virtual bool GetDisplayName(const boost::shared_ptr<IExplorerFace>& face, std::wstring& name) = 0;
  /// The face of a display name; empty when there is none.
  virtual boost::shared_ptr<IExplorerFace> FindByDisplayName(const std::wstring& name) = 0;
  /// The view's selection in pick order: each object's kind (2 a face) and the object.
  virtual std::vector<std::pair<int, boost::shared_ptr<IZNQUnknown>>> GetSelection() = 0;
  virtual void SelectFaces(const std::vector<boost::shared_ptr<IExplorerFace>>& faces, bool append) = 0;
  /// Runs the handler after every change of the view's selection.
  virtual boost::signals2::connection ConnectSelectionChanged(std::function<void()> handler) = 0;
  /// The kinds the view lets the owner pick; an empty list takes the owner's filter away.
  virtual void SetSelectionFilter(const std::wstring& owner, const std::vector<int>& kinds) = 0;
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
  /// The host's opener of other product panels (the materials priorities); empty: none.
  virtual void GetPanelOpener(boost::shared_ptr<IZNQPanelOpener>& out) { out.reset(); }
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

/// The panel's setting of the journal folder (a full folder path): the product key's
/// "JournalFolder" value below kExplorerSettingsKey.
inline constexpr const wchar_t* kExplorerSettingsKey = L"\\ComponentExplorer";
inline constexpr const wchar_t* kJournalFolderSetting = L"JournalFolder";

/// The journal switch and folder: the environment variable QVD_CREATE_CE_XML, set with any
/// value, switches the journal files on; they go to the journal folder setting, or when none is
/// stored to "Tarnwell/component-explorer" in the user's state folder (made when missing).
/// Empty when journaling is off.
std::wstring JournalFolder();

}  // namespace component_explorer_panel
