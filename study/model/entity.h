// The interface of every study entity that can be compared with another and written into
// the study's settings tree: parameters, goals and result summary items.
#pragma once

#include <boost/shared_ptr.hpp>

class CStudySaver;
class CZNQProjectSettings;

/// A study entity: identity test and save.
class IEntity {
 public:
  /// True for this very object, or for an entity of the same class with the same identity.
  virtual bool IsSame(const boost::shared_ptr<IEntity>& other) = 0;
  /// Writes the entity's keys into node; false when it was not written completely.
  virtual bool Save(CStudySaver& saver, CZNQProjectSettings& node) = 0;
  virtual ~IEntity() = default;
};

/// Marker base between IEntity and each entity class; adds no operation.
template <class T>
class IEntityImpl : public IEntity {};
