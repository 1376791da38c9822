// The CAD host's model as the product core hands it to the import-project and materials
// priorities panels: the application and its active document, the active configuration with
// its component tree, entities, bodies and the host's selection. Every operation answers
// "nothing" here, so that an object answers only what it overrides.
#pragma once

#include <functional>
#include <utility>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/base/guid.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"

namespace znq_model {

class IZNQComponent;
class IZNQModelDoc2;

/// An entity of the model (a body or a component as the product core names it).
class IZNQEntity : public virtual IZNQUnknown {
 public:
  /// The component the entity stands for; empty for a body.
  virtual void GetComponent(boost::shared_ptr<IZNQComponent>& out) { out.reset(); }
};
using EntityPtr = boost::shared_ptr<IZNQEntity>;

/// A body of a part or a component: its object is what the document's GetEntity takes.
class IZNQBody : public virtual IZNQUnknown {
 public:
  virtual void GetObject(boost::shared_ptr<IZNQUnknown>& out) { out.reset(); }
};

class IZNQComponent : public virtual IZNQUnknown {
 public:
  virtual void GetChildren(znq_shared_array<boost::shared_ptr<IZNQComponent>>& out) { out = {}; }
  /// The component's name; may hold "/"-separated parts.
  virtual void GetName(CZNQString& out) { out = CZNQString(); }
  /// The document of the component's own model.
  virtual void GetModelDoc(boost::shared_ptr<IZNQModelDoc2>& out) { out.reset(); }
  /// One object for all instances of the same model.
  virtual void GetReferencedModel(boost::shared_ptr<IZNQUnknown>& out) { out.reset(); }
  /// The component's own bodies of a kind (0 solids).
  virtual void GetBodies(int kind, znq_shared_array<boost::shared_ptr<IZNQUnknown>>& out) {
    (void)kind;
    out = {};
  }
  /// All bodies below the component (only their count is used).
  virtual void GetBodyList(znq_shared_array<boost::shared_ptr<IZNQUnknown>>& out) { out = {}; }
};
using ComponentPtr = boost::shared_ptr<IZNQComponent>;

class IZNQConfiguration : public virtual IZNQUnknown {
 public:
  virtual void GetRootComponent(ComponentPtr& out) { out.reset(); }
};

class IZNQModelDoc2 : public virtual IZNQUnknown {
 public:
  /// 1 part, 2 assembly.
  virtual int GetDocumentType() { return 0; }
  /// The entity of a body's object or of a component (passed as its base object).
  virtual void GetEntity(EntityPtr& out, const boost::shared_ptr<IZNQUnknown>& object) {
    (void)object;
    out.reset();
  }
  virtual void GetActiveConfiguration(boost::shared_ptr<IZNQConfiguration>& out) { out.reset(); }
  /// Selects the entities in the host (appended to the selection or replacing it).
  virtual void SelectEntities(const znq_shared_array<EntityPtr>& entities, bool append) {
    (void)entities, (void)append;
  }
  virtual void ClearSelection() {}
  virtual void GetPathName(CZNQString& out) { out = CZNQString(); }
  /// On while the root component's entity is looked up.
  virtual void SetRootEntityLookup(bool on) { (void)on; }
  /// The bodies of a part document.
  virtual void GetBodies(znq_shared_array<boost::shared_ptr<IZNQBody>>& out) { out = {}; }
};
using ModelDocPtr = boost::shared_ptr<IZNQModelDoc2>;

class IZNQCADApp : public virtual IZNQUnknown {
 public:
  virtual void GetActiveDocument(ModelDocPtr& out) { out.reset(); }
};

/// Every instance of the component's model in the document (the root's tree, depth first):
/// the components whose referenced model is the same object as the component's.
void FindAllInstancesOfThisComponent(const ModelDocPtr& document, const ComponentPtr& component,
                                     znq_shared_array<ComponentPtr>& instances);

}  // namespace znq_model

// ---- Import project from component ----

/// A project carried by a component.
class IZNQProjectItem : public virtual IZNQUnknown {
 public:
  virtual void IsImported(bool& out) { out = false; }
  virtual void GetName(CZNQString& out) { out = CZNQString(); }
  /// Imports the project into the active project; the output is not read.
  virtual void Import(boost::shared_ptr<IZNQUnknown>& out) { out.reset(); }
  /// The message to show; true when the item has a problem.
  virtual bool GetStatus(CZNQString& message) {
    message = CZNQString();
    return false;
  }
};
using ProjectItemPtr = boost::shared_ptr<IZNQProjectItem>;

class IZNQUIImportProjectFromComponent : public virtual IZNQUnknown {
 public:
  /// The projects a component carries; empty when none.
  virtual void GetProjects(const znq_model::EntityPtr& entity, znq_shared_array<ProjectItemPtr>& out) {
    (void)entity;
    out = {};
  }
  virtual void GetCADApplication(boost::shared_ptr<znq_model::IZNQCADApp>& out) { out.reset(); }
  virtual void BeginImport() {}
  virtual void EndImport() {}
  /// Opens a model file in the CAD host.
  virtual void OpenDocument(const CZNQString& path) { (void)path; }
};

// ---- Materials priorities ----

/// A solid material as the materials data delivers it: identifiers (the first one, when it holds
/// a GUID, is the key) and properties (name/value pairs whose parts may hold a CZNQString).
struct MaterialRecord {
  znq_shared_array<boost::any> identifiers;
  znq_shared_array<boost::shared_ptr<std::pair<boost::any, boost::any>>> properties;
};

/// A material assigned to a body or component: its GUID, then what the panel does not read.
struct MaterialReference {
  GUID guid;
  int source = 0;
};

class IZNQMaterialsData : public virtual IZNQUnknown {
 public:
  virtual void GetCADApplication(boost::shared_ptr<znq_model::IZNQCADApp>& out) { out.reset(); }
  virtual void GetMaterialsOf(const znq_model::EntityPtr& entity, znq_shared_array<MaterialReference>& out) {
    (void)entity;
    out = {};
  }
  virtual void GetMaterials(znq_shared_array<MaterialRecord>& out) { out = {}; }
  virtual void GetDefaultMaterial(GUID& out) { out = GUID{}; }
};

/// Opens a named product panel with an argument.
class IZNQPanelOpener {
 public:
  virtual ~IZNQPanelOpener() = default;
  virtual void OpenPanel(const char* name, boost::any* argument) = 0;
};

class IZNQUIMaterialsPriorities : public virtual IZNQUnknown {
 public:
  virtual void GetMaterialsData(boost::shared_ptr<IZNQMaterialsData>& out) { out.reset(); }
  virtual void GetPriorities(znq_shared_array<GUID>& out) { out = {}; }
  /// A non-empty order becomes the project's; an empty one asks the core to undo.
  virtual void SetPriorities(const znq_shared_array<GUID>& order) { (void)order; }
  virtual void IsDefaultMaterial(const MaterialReference& reference, bool& isDefault) {
    (void)reference;
    isDefault = false;
  }
  virtual void GetPanelOpener(boost::shared_ptr<IZNQPanelOpener>& out) { out.reset(); }
};

namespace znq_model {

/// Whether a property-manager page, or the check-geometry window, is open in the host. The host
/// installs the answers; without them, none is open.
struct HostWindowQueries {
  std::function<bool()> anyPropertyPage;
  std::function<bool()> checkGeometryWindow;
};
HostWindowQueries SetHostWindowQueries(HostWindowQueries queries);
bool IsAnyPMWindowVisible();
bool IsCheckGeometryWindowVisible();

}  // namespace znq_model
