// The feature a study parameter belongs to: its group, its identity text in the project
// and its name (shown after a parameter's name, the context of a CAD-model value).
#pragma once

#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_string.h"
#include "study/model/group.h"

/// A feature of the project, always held by shared pointer.
class CFeature {
 public:
  /// A new feature.
  static boost::shared_ptr<CFeature> Create(const boost::shared_ptr<CGroup>& group, const CZNQString& uuid,
                                            const CZNQString& name);
  /// Equal groups (content type and type) and equal UUIDs; an empty group equals only an empty group.
  bool operator==(const CFeature& other) const;
  /// UUID order within equal groups, else the groups' order (an empty group first).
  bool operator<(const CFeature& other) const;
  /// Saves the group once through the saver (false when that fails), then "Group", "UUID", "Name".
  bool Save(CStudySaver& saver, CZNQProjectSettings& node) const;

  boost::shared_ptr<CGroup> group;
  CZNQString UUID;
  CZNQString Name;
};

/// Reads "Group" (resolved by the loader), "UUID" and "Name"; empty on any failure.
boost::shared_ptr<CFeature> LoadFeature(CStudyLoader& loader, const CZNQProjectSettings& node);
