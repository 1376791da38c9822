// Material parameters and their values: texts, choices, records and look-up on loading.
#include "study/model/material_parameter.h"

#include <boost/make_shared.hpp>

#include "fileio/project_settings.h"
#include "study/model/edit_flyouts.h"
#include "study/model/study_context.h"

// Holds the current material, the list a study runs through and the database used for look-ups,
// and hands single materials in and out as Value objects. A value points back weakly to its
// parameter and uses that link to offer choices, match typed text and look up a UUID in the
// database. Saving writes the current material and the list as names and UUIDs, and loading
// resolves each through LoadMaterial. The parameter must be owned by a shared_ptr before it can
// make values or a flyout.
CMaterialParameter::CMaterialParameter(const CParameterDefinition& def, boost::shared_ptr<CMaterial> current,
                                       MaterialList materials, boost::shared_ptr<CMaterialGroup> database)
    : CParameter(def),
      m_current(std::move(current)),
      m_materials(std::move(materials)),
      m_database(std::move(database)) {}

boost::shared_ptr<CMaterialParameter> CMaterialParameter::Create(
    const CParameterDefinition& def, const boost::shared_ptr<CMaterial>& current,
    const boost::shared_ptr<CMaterialGroup>& database) {
  return boost::make_shared<CMaterialParameter>(def, current, MaterialList{current}, database);
}

void CMaterialParameter::GetListRow(VaristadParameterRow& row) {
  row.name = GetDisplayName();
  row.value = GetValueText();
  row.variationKind = 0;
  row.valueCount = GetValueCount();
  CZNQString values;
  // The comma depends on the index, not on the material, so an empty entry keeps its place: Steel,
  // none, Brass gives "Steel, , Brass".
  for (std::size_t i = 0; i < m_materials.size(); ++i) {
    if (i) values += L", ";
    if (m_materials[i]) values += m_materials[i]->Name;
  }
  row.values = values;
  FillCommonRow(row);
}

void CMaterialParameter::GetNameAndUnits(ParameterNameAndUnits& out) const {
  out.name = GetDisplayName();
  out.units.clear();
  out.hasUnits = false;
  out.present = IsPresent();
}

ParamValuePtr CMaterialParameter::CreateValue() {
  // shared_from_this throws unless a shared_ptr already owns the parameter, so this cannot be
  // called during construction.
  return boost::make_shared<Value>(m_current, shared_from_this());
}

void CMaterialParameter::AssignValue(const ParamValuePtr& value) {
  // A null value or one of another type gives a null cast and leaves the current material as it
  // is.
  if (const auto* material = dynamic_cast<const Value*>(value.get())) m_current = material->GetMaterial();
}

ParamValueArray CMaterialParameter::GetValues() {
  const boost::shared_ptr<CMaterialParameter> self = shared_from_this();
  ParamValueArray result;
  result.reserve(m_materials.size());
  for (const auto& material : m_materials) result.push_back(boost::make_shared<Value>(material, self));
  return result;
}

CEditParamFlyoutDlg* CMaterialParameter::CreateEditFlyout(CParametricStudyDlg* dialog) {
  const auto self = shared_from_this();
  const auto maker = GetEditFlyoutMakers().material;
  return maker ? maker(dialog, self) : nullptr;
}

bool CMaterialParameter::SaveParameter(CStudySaver& saver, CZNQProjectSettings& node) {
  // The base record goes first; if it fails, no material is written.
  if (!CParameter::SaveParameter(saver, node)) return false;
  CZNQProjectSettings current;
  SaveMaterial(m_current, saver, current);
  node.SetChildAt(L"Value", current, 0);
  std::vector<CZNQProjectSettings> list;
  list.reserve(m_materials.size());
  for (const auto& material : m_materials) {
    CZNQProjectSettings one;
    SaveMaterial(material, saver, one);
    list.push_back(std::move(one));
  }
  node.SetChildList(L"Values", list);
  return true;
}

boost::shared_ptr<CParameter> LoadMaterialParameter(CStudyLoader& loader, const CZNQProjectSettings& node) {
  CParameterDefinition def;
  if (!loader.LoadParameterDefinition(node, def)) return {};
  int kind = -1;
  node.GetInt(L"Type", kind);
  const auto database = loader.GetMaterialDatabase(kind);
  // Without a database for the kind the whole parameter is refused, although LoadMaterial alone
  // could fall back to detached materials.
  if (!loader.CheckWarning(static_cast<bool>(database))) return {};
  CZNQProjectSettings currentNode;
  if (!loader.Check(node.GetChild(L"Value", currentNode, 0))) return {};
  const auto current = LoadMaterial(loader, currentNode, kind);
  if (!current) return {};
  std::vector<CZNQProjectSettings> nodes;
  if (!loader.Check(node.GetChildren(L"Values", nodes))) return {};
  CMaterialParameter::MaterialList materials;
  // Entries that cannot be loaded are dropped and the others keep their order, so three entries
  // with one unreadable give a list of two. A list left empty refuses the parameter.
  for (const auto& one : nodes)
    if (auto material = LoadMaterial(loader, one, kind)) materials.push_back(material);
  if (materials.empty()) return {};
  return boost::make_shared<CMaterialParameter>(def, current, materials, database);
}

// ---------------------------------------------------------------- values

boost::shared_ptr<CParamValue> CMaterialParameter::Value::Clone() const {
  return boost::make_shared<Value>(m_material, m_parameter);
}

bool CMaterialParameter::Value::IsEqual(const CParamValue& other) const {
  const auto* o = dynamic_cast<const Value*>(&other);
  if (!o) return false;
  if (!m_material || !o->m_material) return !m_material && !o->m_material;
  // The UUID decides, so a detached copy equals the database's own material even under another
  // name.
  return m_material->UUID == o->m_material->UUID;
}

// A value without a material sorts before those with one; the rest go by name. Two materials with
// the same name but different UUIDs are thus neither less nor equal.
bool CMaterialParameter::Value::IsLess(const CParamValue& other) const {
  const auto* o = dynamic_cast<const Value*>(&other);
  if (!o || !o->m_material) return false;
  if (!m_material) return true;
  return m_material->Name < o->m_material->Name;
}

bool CMaterialParameter::Value::Assign(const CParamValue& other) {
  const auto* o = dynamic_cast<const Value*>(&other);
  if (!o) return false;
  const auto& theirs = o->m_material;
  if (!theirs) {
    m_material.reset();
    return true;
  }
  const auto parameter = m_parameter.lock();
  const auto theirGroup = theirs->group.lock();
  if (parameter && theirGroup && parameter->GetMaterialDatabase()) {
    // A material carries no kind itself, so the kind is taken from the folder the other material
    // lies in. A material without a folder skips this search and is copied below.
    if (auto found = parameter->GetMaterialDatabase()->FindMaterial(theirs->UUID, theirGroup->GetKind())) {
      m_material = found;
      return true;
    }
  }
  // The copy gets no folder, so it shows as a plain name and does not point into the other value's
  // tree.
  m_material = boost::make_shared<CMaterial>(theirs->Name, theirs->UUID, boost::weak_ptr<CMaterialGroup>());
  return true;
}

CZNQString CMaterialParameter::Value::GetText(bool) const {
  return m_material ? m_material->Name : CZNQString();
}

CZNQString CMaterialParameter::Value::GetRawText() const {
  return m_material ? m_material->UUID : CZNQString();
}

void CMaterialParameter::Value::GetChoices(bool& hasChoices, znq_shared_array<CZNQString>& choices) const {
  const auto parameter = m_parameter.lock();
  if (!parameter) {
    hasChoices = false;
    return;
  }
  hasChoices = true;
  choices.clear();
  // Display names carry the folder path, which tells apart materials of the same name in different
  // folders.
  for (const auto& material : parameter->GetMaterials()) choices.push_back(GetMaterialDisplayName(material));
}

bool CMaterialParameter::Value::SetFromText(CZNQString& text) {
  const auto parameter = m_parameter.lock();
  if (!parameter) return false;
  for (const auto& material : parameter->GetMaterials()) {
    if (!material) continue;
    // List order comes before the form of the match: the first material that fits by display name,
    // plain name or UUID is taken, so a plain name shared by two picks the earlier one.
    if (GetMaterialDisplayName(material) == text || material->Name == text || material->UUID == text) {
      m_material = material;
      // The caller's text is replaced by the plain name: "Steel [Metals]" comes back as "Steel".
      // Without a match the text stays as typed.
      text = material->Name;
      return true;
    }
  }
  return false;
}

bool CMaterialParameter::Value::Save(CStudySaver& saver, CZNQProjectSettings& node) const {
  CZNQProjectSettings material;
  SaveMaterial(m_material, saver, material);
  node.SetChildAt(L"Value", material, 0);
  return true;
}

bool CMaterialParameter::Value::Load(CStudyLoader& loader, const CZNQProjectSettings& node) {
  CZNQProjectSettings materialNode;
  if (!loader.Check(node.GetChild(L"Value", materialNode, 0))) return false;
  const auto parameter = m_parameter.lock();
  if (!parameter) return loader.CheckWarning(false);
  const auto& database = parameter->GetMaterialDatabase();
  // The database's own kind is used when there is one, else the parameter's Type; LoadMaterial may
  // then still give a detached material.
  auto material =
      LoadMaterial(loader, materialNode, database ? database->GetKind() : parameter->CParameter::Type);
  if (!loader.CheckWarning(static_cast<bool>(material))) return false;
  // Set after the last check, so a failed load keeps the previous material.
  m_material = material;
  return true;
}
