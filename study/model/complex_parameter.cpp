// Groups: membership, uniformity, texts and the short group record.
#include "study/model/complex_parameter.h"

#include <algorithm>

#include <boost/make_shared.hpp>

#include "fileio/project_settings.h"
#include "study/model/edit_flyouts.h"
#include "study/model/material_parameter.h"
#include "study/model/module_strings.h"
#include "study/model/param_value.h"
#include "study/model/study_context.h"

// Keeps an ordered list of member parameters and presents it as one parameter with row texts, a
// value count and a saved record. AddMember, RemoveMember and DetachMembers keep the members'
// IsSubParam and ParamPrefix in line with their places in the list. The group has no values of its
// own: GetListRow and GetValueCount draw on the members, and HasUniformMembers decides whether one
// member can stand for all. Saving writes the group's own keys alone, and LoadComplexParameter
// gives back a group without members.
boost::shared_ptr<CComplexParameter> CComplexParameter::Create() {
  return boost::make_shared<CComplexParameter>(CParameterDefinition());
}

boost::shared_ptr<CParameter> CComplexParameter::GetParameter(int index) const {
  if (index < 0 || index >= GetParameterCount()) return {};
  return m_members[static_cast<std::size_t>(index)];
}

// The first member is also compared with itself, so a first member whose NewValue is empty makes
// even a group of one not uniform. Value lists must match in order too: 1, 2 differs from 2, 1.
bool CComplexParameter::HasUniformMembers() const {
  if (m_members.empty() || !m_members.front()) return false;
  const auto& first = m_members.front();
  const int type = first->CParameter::Type;
  const ParamValuePtr current = first->NewValue();
  const ParamValueArray values = first->GetValues();
  for (const auto& member : m_members) {
    if (!member || member->CParameter::Type != type) return false;
    const ParamValuePtr mine = member->NewValue();
    if (!mine || !current || !mine->IsEqual(*current)) return false;
    const ParamValueArray list = member->GetValues();
    if (list.size() != values.size()) return false;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (!list[i] || !values[i] || !list[i]->IsEqual(*values[i])) return false;
  }
  return true;
}

CZNQString CComplexParameter::GetDisplayName() const {
  CZNQString name;
  return name.Format(L"%s %d", LoadModuleString(study_strings::kGroupCaption).c_str(), ParamPrefix);
}

void CComplexParameter::GetNameAndUnits(ParameterNameAndUnits& out) const {
  out.name = L"Group of Parameters";
  out.units.clear();
  out.hasUnits = false;
  out.present = true;
}

void CComplexParameter::GetListRow(VaristadParameterRow& row) {
  row.name = GetDisplayName();
  row.present = true;
  row.variationKind = 0;
  row.member = 0;
  row.position = 0;
  row.marked = Mark != 0 ? 1 : 0;
  row.value.clear();
  row.values.clear();
  row.valueCount = 0;
  if (m_members.empty()) return;
  const bool uniform = HasUniformMembers();
  // Uniform members would repeat the same text, so the first speaks for them: three equal members
  // showing 5 give [5], while members showing 5 and 7 give [5, 7].
  const std::size_t shown = uniform ? 1 : m_members.size();
  std::vector<ParamValueArray> values(shown);
  CZNQString value = L"[";
  for (std::size_t m = 0; m < shown; ++m) {
    if (m) value += L", ";
    if (m_members[m]) {
      value += m_members[m]->GetValueText();
      values[m] = m_members[m]->GetValues();
    }
  }
  row.value = value + L"]";
  row.valueCount = static_cast<int>(values.front().size());
  // A member with fewer values than the first shows nothing at the positions it lacks.
  CZNQString text;
  // Turns the lists from per member to per position, since members step together: lists 1, 2 and
  // 5, 6 give [1, 5], [2, 6]. The first member's list sets the number of positions, so extra
  // values of later members are not shown.
  for (std::size_t j = 0; j < values.front().size(); ++j) {
    if (j) text += L", ";
    text += L"[";
    for (std::size_t m = 0; m < shown; ++m) {
      if (m) text += L", ";
      if (j < values[m].size() && values[m][j]) text += values[m][j]->GetText(false);
    }
    text += L"]";
  }
  row.values = text;
}

CEditParamFlyoutDlg* CComplexParameter::CreateEditFlyout(CParametricStudyDlg* dialog) {
  // Throws boost::bad_weak_ptr for a group that no shared pointer owns, even when no maker is
  // installed.
  const auto self = shared_from_this();
  const auto maker = GetEditFlyoutMakers().group;
  return maker ? maker(dialog, self) : nullptr;
}

bool CComplexParameter::SaveParameter(CStudySaver&, CZNQProjectSettings& node) {
  node.SetInt(L"Class", GROUP);
  node.SetStringValue(L"Name", Name);
  node.SetInt(L"ParamPrefix", ParamPrefix);
  return true;
}

void CComplexParameter::AddMember(const boost::shared_ptr<CParameter>& member) {
  if (!member) return;
  m_members.push_back(member);
  // The member is already in the list, so the count is its 1-based position: the first gets 1.
  member->ParamPrefix = GetParameterCount();
  member->IsSubParam = true;
  if (member->GetVariationKind() != vtDiscrete) member->ChangeVariationKind(vtDiscrete);
}

void CComplexParameter::RemoveMember(const boost::shared_ptr<CParameter>& member) {
  const auto it = std::find(m_members.begin(), m_members.end(), member);
  if (it == m_members.end() || !member) return;
  m_members.erase(it);
  member->IsSubParam = false;
  member->ParamPrefix = 0;
  // Closes the gap left by the removed member: of positions 1, 2, 3, taking out 2 turns 3 into 2.
  int position = 0;
  for (const auto& m : m_members) {
    if (!m) continue;
    m->ParamPrefix = ++position;
    m->IsSubParam = true;
  }
}

void CComplexParameter::DetachMembers(znq_shared_array<boost::shared_ptr<CParameter>>& list) {
  // The members lose their group marks before they are handed out, so list receives them as
  // standalone parameters numbered 0.
  for (const auto& member : m_members) {
    if (!member) continue;
    member->IsSubParam = false;
    member->ParamPrefix = 0;
  }
  list.assign(m_members.begin(), m_members.end());
  m_members.clear();
}

int CComplexParameter::GetValueCount() {
  return m_members.empty() || !m_members.front() ? 0 : m_members.front()->GetValueCount();
}

bool CComplexParameter::FindMaterialMember(boost::shared_ptr<CMaterialGroup>& database) const {
  for (const auto& member : m_members) {
    if (!member || member->GetParameterType() != MATERIAL) continue;
    database = static_cast<const CMaterialParameter&>(*member).GetMaterialDatabase();
    return true;
  }
  return false;
}

boost::shared_ptr<CParameter> LoadComplexParameter(CStudyLoader& loader, const CZNQProjectSettings& node) {
  CParameterDefinition def;
  // Type is fixed here rather than read. An unreadable name drops the group, while a failed read
  // of ParamPrefix does not stop the load.
  def.Type = 2;
  if (!loader.Check(node.GetString(L"Name", def.Name))) return {};
  node.GetInt(L"ParamPrefix", def.ParamPrefix);
  return boost::make_shared<CComplexParameter>(def);
}
