#include "study/model/refresh.h"

#include <algorithm>

#include "study/model/feature.h"
#include "study/model/goal.h"
#include "study/model/material_parameter.h"
#include "study/model/param_value.h"

namespace refresh {

namespace {

void NoteOnce(std::vector<CZNQString>& names, const CZNQString& name) {
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

void Update(const UpdateRow& update, std::size_t index) {
  if (update) update(static_cast<int>(index));
}

/// The material with that UUID in the database, importing the host's materials once more when
/// it is not there yet.
boost::shared_ptr<CMaterial> Find(boost::shared_ptr<CMaterialGroup>& database, const ImportMaterials& import,
                                  const CZNQString& uuid, int kind) {
  boost::shared_ptr<CMaterial> found = database ? database->FindMaterial(uuid, kind) : nullptr;
  if (!found && import) {
    import(database, kind);
    if (database) found = database->FindMaterial(uuid, kind);
  }
  return found;
}

}  // namespace

void RefreshMaterialParameters(ParameterList& list, boost::shared_ptr<CMaterialGroup>& database,
                               const ImportMaterials& import, const UpdateRow& update) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    auto p = boost::dynamic_pointer_cast<CMaterialParameter>(list[i]);
    if (!p) continue;
    const CZNQString key = p->GetCurrentMaterial() ? p->GetCurrentMaterial()->UUID : CZNQString();
    const int kind = p->GetMaterialDatabase() ? p->GetMaterialDatabase()->GetKind() : p->Type;
    if (!database && import) import(database, kind);
    auto current = Find(database, import, key, kind);
    if (!current) {
      p->SetPresent(false);
      continue;
    }
    p->SetCurrentMaterial(current);
    p->SetMaterialDatabase(database);
    CMaterialParameter::MaterialList kept;
    std::vector<boost::shared_ptr<CMaterial>> found;
    const auto& materials = p->GetMaterials();
    for (std::size_t m = 0; m < materials.size(); ++m)
      if (materials[m])
        if (auto again = Find(database, import, materials[m]->UUID, kind)) found.push_back(again);
    if (found.empty()) {
      p->SetPresent(false);
      continue;
    }
    kept = CMaterialParameter::MaterialList(found.size());
    for (std::size_t m = 0; m < found.size(); ++m) kept[m] = found[m];
    p->SetMaterials(kept);
    Update(update, i);
  }
}

void UpdateHostParameters(ParameterList& list, const ParameterList& host, Missing& missing,
                          const UpdateRow& update) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& item = list[i];
    if (!item || item->Type == -1 || !item->Feature) continue;
    const auto feature = item->Feature;  // as it was when this item's turn began
    for (const auto& h : host) {
      if (!h || !h->Feature || h->Type != item->Type) continue;
      if (feature->UUID.empty() || feature->Name.empty() || h->Feature->UUID.empty() ||
          h->Feature->Name.empty())
        continue;
      const bool sameId = feature->UUID == h->Feature->UUID;
      const bool sameName = feature->Name == h->Feature->Name;
      if (sameId != sameName) item->Feature = h->Feature;
    }
    const auto equal =
        std::find_if(host.begin(), host.end(), [&](const auto& h) { return h && h->IsEqual(*item); });
    if (equal == host.end()) {
      item->SetPresent(false);
      missing.flag = true;
      NoteOnce(missing.names, item->Name + L"(" + feature->Name + L")");
    } else {
      item->SetPresent(true);
      item->AssignValue((*equal)->NewValue());
    }
    Update(update, i);
  }
}

void UpdateGoals(GoalList& list, const std::vector<HostGoal>& host, Missing& missing,
                 const UpdateRow& update) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& goal = list[i];
    if (!goal) continue;
    for (const auto& h : host) {
      if (h.uuid.empty() || h.name.empty() || goal->GetIdentity().empty() || goal->GetName().empty())
        continue;
      const bool sameId = h.uuid == goal->GetIdentity();
      const bool sameName = h.name == goal->GetName();
      if (sameId != sameName) {
        goal->SetName(h.name);
        goal->SetIdentity(h.uuid);
      }
    }
    const bool found =
        std::any_of(host.begin(), host.end(), [&](const HostGoal& h) { return h.name == goal->GetName(); });
    goal->present = found;
    if (!found) {
      missing.flag = true;
      NoteOnce(missing.names, goal->GetName());
    }
    Update(update, i);
  }
}

namespace {

template <class Ask>
void UpdateFromHost(ParameterList& list, GroupContentType contentType, const Ask& ask, Missing& missing,
                    const UpdateRow& update) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& item = list[i];
    if (!item || !item->Feature || !item->Feature->group || item->Feature->group->ContentType != contentType)
      continue;
    double value = 0;
    if (ask(*item, value)) {
      auto fresh = item->NewValue();
      if (auto number = boost::dynamic_pointer_cast<CNumericParamValue>(fresh)) number->SetDouble(value);
      item->AssignValue(fresh);
      item->SetPresent(true);
    } else {
      missing.flag = true;
      missing.names.push_back(item->Name);
      item->SetPresent(false);
    }
    Update(update, i);
  }
}

}  // namespace

void UpdateModelParameters(ParameterList& list, const ModelValueQuery& query, Missing& missing,
                           const UpdateRow& update) {
  UpdateFromHost(
      list, GROUP_MODEL_VALUES,
      [&](const CParameter& item, double& value) {
        return query && query(item.Feature->Name, item.Name, value);
      },
      missing, update);
}

void UpdateDesignTableParameters(ParameterList& list, const DesignTableQuery& query, Missing& missing,
                                 const UpdateRow& update) {
  UpdateFromHost(
      list, GROUP_DESIGN_TABLE,
      [&](const CParameter& item, double& value) { return query && query(item.Name, value); }, missing,
      update);
}

}  // namespace refresh
