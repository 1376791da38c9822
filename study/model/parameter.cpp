// What every study parameter shares: identity, order, names and the common record.
#include "study/model/parameter.h"

#include "fileio/project_settings.h"
#include "study/model/complex_parameter.h"
#include "study/model/feature.h"
#include "study/model/material_parameter.h"
#include "study/model/numeric_parameter.h"
#include "study/model/study_context.h"

namespace {

// Features of groups of these types stand for one target whatever their identity.
bool IsTypeOnlyGroup(const CFeature& feature) {
  return feature.group && (feature.group->Type == 139 || feature.group->Type == 140);
}

bool SameTarget(const CFeature& a, const CFeature& b) {
  // Two such groups match when their types are equal, so 139 matches 139 but not 140; the features
  // themselves are not compared.
  if (IsTypeOnlyGroup(a)) return b.group && a.group->Type == b.group->Type;
  return a == b;
}

}  // namespace

bool CParameter::IsSame(const boost::shared_ptr<IEntity>& other) {
  if (!other) return false;
  if (other.get() == this) return true;
  const auto* parameter = dynamic_cast<const CParameter*>(other.get());
  return parameter && IsEqual(*parameter);
}

// Features are compared only when both sides have one. Name counts just for a parameter bound to a
// feature, so renaming any other parameter does not change its identity. ParamPrefix counts just
// for groups.
bool CParameter::IsEqual(const CParameter& other) const {
  if (Feature && other.Feature && !SameTarget(*Feature, *other.Feature)) return false;
  if (Type != other.Type) return false;
  if (ID != other.ID) return false;
  if (IsBoundToFeature() && Name != other.Name) return false;
  if (IsGroup() && ParamPrefix != other.ParamPrefix) return false;
  return true;
}

// Features that differ as targets decide first; otherwise the remaining fields are compared in
// turn. Name and ParamPrefix count for every parameter here, so two that IsEqual takes as the same
// can still be ordered apart.
bool CParameter::operator<(const CParameter& other) const {
  if (Feature && other.Feature && !SameTarget(*Feature, *other.Feature)) return *Feature < *other.Feature;
  if (Type != other.Type) return Type < other.Type;
  if (ID != other.ID) return ID < other.ID;
  if (Name != other.Name) return Name < other.Name;
  return ParamPrefix < other.ParamPrefix;
}

bool CParameter::IsBoundToFeature() const {
  return Feature && Feature->group &&
         (Feature->group->ContentType == GROUP_MODEL_VALUES ||
          Feature->group->ContentType == GROUP_DESIGN_TABLE);
}

CZNQString CParameter::GetNameWithUnits() const {
  ParameterNameAndUnits n;
  GetNameAndUnits(n);
  if (!n.hasUnits) return n.name;
  // Empty units still get brackets: "Length" becomes "Length [ ]", and with mm it becomes "Length
  // [mm]".
  return n.name + (n.units.empty() ? CZNQString(L" [ ]") : CZNQString(L" [") + n.units + L"]");
}

bool CParameter::HasSameVariation(const CParameter& other) const {
  // Kinds alone are not enough, since a numeric parameter without a variation also reports
  // vtConst. The clones below tell that case apart.
  if (GetVariationKind() != other.GetVariationKind()) return false;
  const auto mine = CloneVariation();
  const auto theirs = other.CloneVariation();
  if (!mine || !theirs) return !mine && !theirs;
  return mine->IsEqual(theirs);
}

CZNQString CParameter::GetCaptionedName() const {
  CZNQString name = Name;
  // A Parent wins even when its name is empty, and then no caption is added. "D1" with the Parent
  // "Sketch1" gives "D1 (Sketch1)". The reference binds to a temporary copy, which lives until the
  // function returns.
  const CZNQString& caption = Parent ? Parent->Name : (Feature ? Feature->Name : CZNQString());
  if (!caption.empty()) name += CZNQString(L" (") + caption + L")";
  return name;
}

void CParameter::FillCommonRow(VaristadParameterRow& row) const {
  row.present = m_present;
  row.member = IsSubParam ? 1 : 0;
  row.position = ParamPrefix;
  row.marked = Mark != 0 ? 1 : 0;
}

bool CParameter::SaveParameter(CStudySaver& saver, CZNQProjectSettings& node) {
  node.SetInt(L"Class", GetParameterType());
  int feature = -1;
  int parent = -1;
  // Both indexes are obtained before either is written, so a failure leaves "Class" as the one key
  // set here. The Parent is not tried once the Feature has failed.
  if (!saver.SaveFeature(Feature, feature) || !saver.SaveFeature(Parent, parent)) return false;
  node.SetInt(L"Feature", feature);
  node.SetInt(L"Parent", parent);
  node.SetInt(L"Type", Type);
  node.SetStringValue(L"Name", Name);
  node.SetInt(L"Mark", Mark);
  if (!ID.empty()) node.SetStringValue(L"ID", ID);
  if (IsSubParam) node.SetBoolValue(L"IsSubParam", true);
  node.SetInt(L"ParamPrefix", ParamPrefix);
  return true;
}

// The stored class chooses the loader, and an unknown class gives an empty pointer.
boost::shared_ptr<CParameter> LoadStudyParameter(CStudyLoader& loader, const CZNQProjectSettings& node) {
  int type = -1;
  if (!loader.Check(node.GetInt(L"Class", type))) return {};
  boost::shared_ptr<CParameter> parameter;
  switch (type) {
    case CParameter::NUMERIC:
      parameter = LoadNumericParameter(loader, node);
      break;
    case CParameter::MATERIAL:
      parameter = LoadMaterialParameter(loader, node);
      break;
    case CParameter::GROUP:
      parameter = LoadComplexParameter(loader, node);
      break;
    default:
      return {};
  }
  if (parameter) {
    int mark = 0;
    // Mark is read here for all three classes. It is optional: a failed read keeps the parameter
    // with the Mark it already has.
    if (loader.Check(node.GetInt(L"Mark", mark))) parameter->Mark = mark;
  }
  return parameter;
}
