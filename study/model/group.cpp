// Summary items and parameter groups: their identity, order and records.
#include "study/model/group.h"

#include <boost/make_shared.hpp>

#include "fileio/project_settings.h"
#include "study/model/study_context.h"

// Writes summary items and parameter groups to settings records, reads them back, and decides
// which two count as the same. A summary item is matched by its tag, a group by content type and
// type, so names play no part in either test. Both are handed out as shared pointers by a Create
// function, which the two load functions also end in. The item loader takes what it finds, while
// the group loader gives up at the first key that fails.
CResultSummaryItem::CResultSummaryItem(CZNQString name, CZNQString type, CZNQString tag)
    : m_name(std::move(name)), m_type(std::move(type)), m_tag(std::move(tag)) {}

boost::shared_ptr<CResultSummaryItem> CResultSummaryItem::Create(const CZNQString& name,
                                                                 const CZNQString& type,
                                                                 const CZNQString& tag) {
  // The constructor is private, so make_shared could not call it; the plain new inside this member
  // can.
  return boost::shared_ptr<CResultSummaryItem>(new CResultSummaryItem(name, type, tag));
}

bool CResultSummaryItem::IsSame(const boost::shared_ptr<IEntity>& other) {
  if (!other) return false;
  if (other.get() == this) return true;
  // An entity of another type gives a null cast and so counts as different.
  const auto* item = dynamic_cast<const CResultSummaryItem*>(other.get());
  return item && IsSameTag(*item);
}

// SaveItem is virtual, so a derived item can change its record there and Save still reaches it.
bool CResultSummaryItem::Save(CStudySaver& saver, CZNQProjectSettings& node) { return SaveItem(saver, node); }

bool CResultSummaryItem::SaveItem(CStudySaver&, CZNQProjectSettings& node) {
  node.SetStringValue(L"Type", m_type);
  node.SetStringValue(L"Name", m_name);
  node.SetStringValue(L"Tag", m_tag);
  return true;
}

void CResultSummaryItem::GetNameAndTag(CZNQString& name, CZNQString& tag) const {
  name = m_name;
  tag = m_tag;
}

boost::shared_ptr<CResultSummaryItem> LoadResultSummaryItem(const CZNQProjectSettings& node) {
  CZNQString type, name, tag;
  node.GetString(L"Type", type);
  node.GetString(L"Name", name);
  node.GetString(L"Tag", tag);
  return CResultSummaryItem::Create(name, type, tag);
}

boost::shared_ptr<CGroup> CGroup::Create(GroupContentType contentType, int type, const CZNQString& name) {
  auto group = boost::make_shared<CGroup>();
  group->ContentType = contentType;
  group->Type = type;
  group->Name = name;
  return group;
}

bool CGroup::Save(CStudySaver&, CZNQProjectSettings& node) const {
  node.SetEnumValue(L"ContentType", ContentType);
  node.SetInt(L"Type", Type);
  node.SetStringValue(L"Name", Name);
  return true;
}

// With content type first, (1, 5) comes before (2, 0), and (1, 3) before (1, 5). Neither of two
// groups is less exactly when operator== holds, so sorted containers and equality agree.
bool CGroup::operator<(const CGroup& other) const {
  if (ContentType != other.ContentType) return ContentType < other.ContentType;
  return Type < other.Type;
}

bool CGroup::operator==(const CGroup& other) const {
  return ContentType == other.ContentType && Type == other.Type;
}

boost::shared_ptr<CGroup> LoadGroup(CStudyLoader& loader, const CZNQProjectSettings& node) {
  int contentType = 0;
  int type = 0;
  CZNQString name;
  if (!loader.Check(node.GetInt(L"ContentType", contentType))) return {};
  if (!loader.Check(node.GetInt(L"Type", type))) return {};
  if (!loader.Check(node.GetString(L"Name", name))) return {};
  return CGroup::Create(static_cast<GroupContentType>(contentType), type, name);
}
