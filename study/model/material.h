// Material references of material parameters and the per-kind tree of material folders
// that the study controller imports from the project's engineering database.
#pragma once

#include <map>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "platform/znq/znq_string.h"

class CMaterialGroup;
class CStudyLoader;
class CStudySaver;
class CZNQProjectSettings;

/// A material of the database: name, identity and the folder it was found in (empty when detached).
class CMaterial {
 public:
  CMaterial(const CZNQString& name, const CZNQString& uuid, const boost::weak_ptr<CMaterialGroup>& group);

  CZNQString Name;
  CZNQString UUID;
  boost::weak_ptr<CMaterialGroup> group;
};

/// A folder of the material database; the root of a kind has no parent.
class CMaterialGroup {
 public:
  CMaterialGroup(const CZNQString& name, const boost::weak_ptr<CMaterialGroup>& parent, int kind);

  /// Appends a child folder to the list of that kind.
  void AddSubGroup(const boost::shared_ptr<CMaterialGroup>& group, int kind);
  /// Appends a material of this folder.
  void AddMaterial(const boost::shared_ptr<CMaterial>& material);
  /// The child folders of a kind (an empty list is made for a kind not present yet).
  std::vector<boost::shared_ptr<CMaterialGroup>>& GetSubGroups(int kind);
  /// First material with that UUID: own materials first, then the kind's sub-folders in
  /// order, depth first; empty when none. Deep trees are searched without recursion.
  boost::shared_ptr<CMaterial> FindMaterial(const CZNQString& uuid, int kind) const;
  /// "\A\B" for folder B in folder A below the root; empty for the root.
  CZNQString GetPath() const;

  const std::vector<boost::shared_ptr<CMaterial>>& GetMaterials() const { return m_materials; }
  boost::shared_ptr<CMaterialGroup> GetParent() const { return m_parent.lock(); }
  int GetKind() const { return m_kind; }

  CZNQString Name;

 private:
  std::map<int, std::vector<boost::shared_ptr<CMaterialGroup>>> m_subGroups;
  std::vector<boost::shared_ptr<CMaterial>> m_materials;
  boost::weak_ptr<CMaterialGroup> m_parent;
  int m_kind = 0;
};

/// "Name [Folder\Sub]" while the material's folder exists, else the plain name.
CZNQString GetMaterialDisplayName(const boost::shared_ptr<CMaterial>& material);

/// Writes "Name" and "UUID"; always true.
bool SaveMaterial(const boost::shared_ptr<CMaterial>& material, CStudySaver& saver,
                  CZNQProjectSettings& node);

/// The database's own material with the stored UUID, else a detached material from the
/// stored name and UUID; empty when "UUID" (or, for the fall-back, "Name") is missing.
boost::shared_ptr<CMaterial> LoadMaterial(CStudyLoader& loader, const CZNQProjectSettings& node, int kind);
