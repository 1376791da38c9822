// Result summary items (entries of the project's result summary shown as scenario-table
// columns) and parameter groups (the source of a study's parameters: project features,
// the CAD model's variables and dimensions, its design table).
#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_string.h"
#include "study/model/entity.h"

class CStudyLoader;

/// An entry of the project's result summary; identity is its Tag.
class CResultSummaryItem : public boost::enable_shared_from_this<CResultSummaryItem>,
                           public IEntityImpl<CResultSummaryItem> {
 public:
  /// A new item with the three texts.
  static boost::shared_ptr<CResultSummaryItem> Create(const CZNQString& name, const CZNQString& type,
                                                      const CZNQString& tag);
  /// The same object, or another summary item with an equal Tag.
  bool IsSame(const boost::shared_ptr<IEntity>& other) override;
  /// Forwards to SaveItem.
  bool Save(CStudySaver& saver, CZNQProjectSettings& node) override;
  /// Writes "Type", "Name" and "Tag"; always true.
  virtual bool SaveItem(CStudySaver& saver, CZNQProjectSettings& node);
  /// Tag texts equal (exact).
  bool IsSameTag(const CResultSummaryItem& other) const { return m_tag == other.m_tag; }
  /// Name into the first text, Tag into the second.
  void GetNameAndTag(CZNQString& name, CZNQString& tag) const;

  const CZNQString& GetName() const { return m_name; }
  const CZNQString& GetType() const { return m_type; }
  const CZNQString& GetTag() const { return m_tag; }

 private:
  CResultSummaryItem(CZNQString name, CZNQString type, CZNQString tag);
  CZNQString m_name;
  CZNQString m_type;
  CZNQString m_tag;
};

/// Reads "Type", "Name" and "Tag" (a missing key leaves that text empty); never empty.
boost::shared_ptr<CResultSummaryItem> LoadResultSummaryItem(const CZNQProjectSettings& node);

/// Source of grouped parameters: 0 project features, 1 CAD-model values, 2 design table.
enum GroupContentType : int { GROUP_FEATURES = 0, GROUP_MODEL_VALUES = 1, GROUP_DESIGN_TABLE = 2 };

/// A parameter group; ordered and compared by content type, then type (the name takes no part).
class CGroup {
 public:
  /// A new group.
  static boost::shared_ptr<CGroup> Create(GroupContentType contentType, int type, const CZNQString& name);
  /// Writes "ContentType", "Type" and "Name"; always true.
  bool Save(CStudySaver& saver, CZNQProjectSettings& node) const;

  bool operator<(const CGroup& other) const;
  bool operator==(const CGroup& other) const;

  GroupContentType ContentType = GROUP_FEATURES;
  CZNQString Name;
  int Type = 0;
};

/// Reads "ContentType", "Type" and "Name" through the loader's Check; empty on any failure.
boost::shared_ptr<CGroup> LoadGroup(CStudyLoader& loader, const CZNQProjectSettings& node);
