// Features: identity, order and their record in the study's feature list.
#include "study/model/feature.h"

#include <boost/make_shared.hpp>

#include "fileio/project_settings.h"
#include "study/model/study_context.h"

namespace {

// Compares groups by content rather than by pointer, so two separately loaded copies can count as
// equal.
bool SameGroup(const boost::shared_ptr<CGroup>& a, const boost::shared_ptr<CGroup>& b) {
  if (!a || !b) return !a && !b;
  return *a == *b;
}

}  // namespace

boost::shared_ptr<CFeature> CFeature::Create(const boost::shared_ptr<CGroup>& group, const CZNQString& uuid,
                                             const CZNQString& name) {
  auto feature = boost::make_shared<CFeature>();
  feature->group = group;
  feature->UUID = uuid;
  feature->Name = name;
  return feature;
}

bool CFeature::operator==(const CFeature& other) const {
  return SameGroup(group, other.group) && UUID == other.UUID;
}

bool CFeature::operator<(const CFeature& other) const {
  if (SameGroup(group, other.group)) return UUID < other.UUID;
  // The groups differ here, so at most one is empty, and returning !group puts the empty one
  // first. Two empty groups were already settled by UUID above.
  if (!group || !other.group) return !group;
  return *group < *other.group;
}

bool CFeature::Save(CStudySaver& saver, CZNQProjectSettings& node) const {
  int index = -1;
  // The group is saved first because the record holds only its index; on failure node is still
  // untouched.
  if (!saver.SaveGroup(group, index)) return false;
  node.SetInt(L"Group", index);
  node.SetStringValue(L"UUID", UUID);
  node.SetStringValue(L"Name", Name);
  return true;
}

boost::shared_ptr<CFeature> LoadFeature(CStudyLoader& loader, const CZNQProjectSettings& node) {
  int index = -1;
  if (!loader.Check(node.GetInt(L"Group", index))) return {};
  auto group = loader.GetGroup(index);
  // The index must resolve to a group, so the loader has to know the study's groups before its
  // features are read.
  if (!loader.CheckWarning(static_cast<bool>(group))) return {};
  CZNQString uuid, name;
  if (!loader.Check(node.GetString(L"UUID", uuid))) return {};
  if (!loader.Check(node.GetString(L"Name", name))) return {};
  return CFeature::Create(group, uuid, name);
}
