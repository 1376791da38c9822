// The product core's import of data defined in the CAD model (materials, volume sources, PCB
// definitions kept on components and bodies), as the import-data panel sees it: the model and its
// component tree, the keys that identify model objects, the data items with their records, and
// the core's operations that read and apply them. The stand-in core implements it
// (standin/import_data).
#pragma once

#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"

/// One line of an item's data; children are shown below it.
struct ImportDataRecord {
  CZNQString name;
  CZNQString value;
  bool isBoolean = false;  ///< shown as a check box, checked when the value is not empty
  znq_shared_array<ImportDataRecord> children;
  bool error = false;  ///< the value is unreadable
  bool grey = false;   ///< shown greyed
};

/// One kind of data of one model object.
class ImportDataItem : public virtual IZNQUnknown {
 public:
  virtual void GetKind(int& kind) = 0;
  virtual void GetDisplayText(CZNQString& text) = 0;
  /// Empty when the data can be imported.
  virtual void GetMessage(CZNQString& message) = 0;
  virtual void GetRecords(znq_shared_array<ImportDataRecord>& records) = 0;
};

/// What identifies a model object (component or body) across scans.
class ModelComponent;
class ModelItemKey : public virtual IZNQUnknown {
 public:
  virtual bool IsSame(const boost::shared_ptr<ModelItemKey>& other) = 0;
  /// The component the key stands for; empty for a body.
  virtual void GetComponent(boost::shared_ptr<ModelComponent>& component) = 0;
};
using ModelItemKeyPtr = boost::shared_ptr<ModelItemKey>;

class ModelComponent : public virtual IZNQUnknown {
 public:
  /// May be empty (the model's own root).
  virtual void GetName(CZNQString& name) = 0;
  virtual void GetChildren(znq_shared_array<boost::shared_ptr<ModelComponent>>& children) = 0;
  /// The component's own bodies (kind 0: solids).
  virtual void GetBodies(int kind, znq_shared_array<boost::shared_ptr<IZNQUnknown>>& bodies) = 0;
};
using ModelComponentPtr = boost::shared_ptr<ModelComponent>;

class DocumentBodyRef : public virtual IZNQUnknown {
 public:
  virtual void GetBody(boost::shared_ptr<IZNQUnknown>& body) = 0;
};

class ImportModelRoot : public virtual IZNQUnknown {
 public:
  virtual void GetRootComponent(ModelComponentPtr& component) = 0;
};

class ImportModel : public virtual IZNQUnknown {
 public:
  /// 1 part document, 2 assembly document.
  virtual int GetDocumentType() = 0;
  /// Empty: nothing to scan.
  virtual void GetRoot(boost::shared_ptr<ImportModelRoot>& root) = 0;
  virtual void GetDocumentBodies(znq_shared_array<boost::shared_ptr<DocumentBodyRef>>& bodies) = 0;
  /// Empty when the object is not known to the model.
  virtual ModelItemKeyPtr GetKey(const boost::shared_ptr<IZNQUnknown>& object) = 0;
  /// On while the first object of a walk is looked up.
  virtual void SetTopLevelLookup(bool on) = 0;
  virtual void GetPathName(CZNQString& path) = 0;
  virtual void SelectInHost(const znq_shared_array<ModelItemKeyPtr>& keys, bool append, int& result) = 0;
};

class ImportModelSource : public virtual IZNQUnknown {
 public:
  virtual boost::shared_ptr<ImportModel> GetModel() = 0;
};

/// One kind of data of one model object, as the panel keeps it.
struct ImportDataEntry {
  boost::shared_ptr<ImportDataItem> item;  ///< empty: the object has no data of that kind
  bool imported = false;
  bool checked = true;
  CZNQString message;
};

/// The data kinds, numbered as the core numbers them.
namespace import_kind {
inline constexpr int kMaterial = 0, kVolumeSource = 1, kPcb = 2, kNone = 3;
}  // namespace import_kind

class IZNQUIImportDataFromModel : public virtual IZNQUnknown {
 public:
  virtual void GetModelSource(boost::shared_ptr<ImportModelSource>& source) = 0;
  /// The kinds the host offers (a subset of 0, 1, 2).
  virtual void GetKinds(znq_shared_array<int>& kinds) = 0;
  virtual void GetItemEntry(const ModelItemKeyPtr& key, int kind, ImportDataEntry& entry) = 0;
  virtual void GetBodyEntry(const boost::shared_ptr<IZNQUnknown>& body, const CZNQString& group, ImportDataEntry& entry,
                            CZNQString& rowText) = 0;
  /// The component's material is given per body.
  virtual bool HasPerBodyData(const ModelItemKeyPtr& key) = 0;
  virtual void GetComponentBodyGroup(const ModelItemKeyPtr& key, CZNQString& group) = 0;
  virtual void GetDocumentBodyGroup(const boost::shared_ptr<ImportModel>& model, CZNQString& group) = 0;
  /// Applies one item's data to the target objects.
  virtual void ImportEntry(const boost::shared_ptr<ImportDataItem>& item, const znq_shared_array<ModelItemKeyPtr>& targets,
                           bool& ok) = 0;
  virtual void EndImport() = 0;
  /// Whether the core wants a log of each scan, and where.
  virtual void GetLogFile(bool& write, CZNQString& path) = 0;
};
