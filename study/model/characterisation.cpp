#include "study/model/characterisation.h"

#include <algorithm>

#include "platform/units/units_converter.h"
#include "study/model/feature.h"
#include "study/model/parameter.h"

namespace {

bool Contains(const std::vector<CZNQString>& list, const CZNQString& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

bool InRange(int code, int low, int high) { return code >= low && code <= high; }

}  // namespace

CParameterTargetLookup::CParameterTargetLookup(
    ProjectFeatures project, UnitsConverterPtr units,
    const std::vector<boost::shared_ptr<CParameter>>& studyParameters)
    : m_project(std::move(project)), m_units(std::move(units)) {
  for (const auto& p : studyParameters) {
    if (!p || !p->Feature || !p->Feature->group) continue;
    const auto& feature = *p->Feature;
    if (feature.group->Type != 0) m_unsupported = true;
    switch (p->Type) {
      case 3:
      case 4:
      case 7:
        m_a.push_back(feature.Name);
        break;
      case 106:
      case 108:
      case 109:
        m_b.push_back(feature.Name);
        break;
      case 1:
        m_c.push_back(feature.Name);
        break;
      default:
        if (!feature.Name.empty()) m_unsupported = true;
    }
  }
}

unsigned CParameterTargetLookup::Validate(CZNQString& referenceName, std::vector<CZNQString>& names) const {
  const std::vector<ProjectFeature> features = m_project ? m_project() : std::vector<ProjectFeature>{};
  if (features.size() < 2) return kTooFewFeatures;
  std::vector<CZNQString> x, y, z, w;
  for (const auto& f : features) {
    if (!f.isBoundaryCondition) continue;
    if (InRange(f.boundaryType, 0, 2)) {
      x.push_back(f.name);
      y.push_back(f.name);
    } else if (InRange(f.boundaryType, 100, 102)) {
      y.push_back(f.name);
    } else if (InRange(f.boundaryType, 200, 202)) {
      z.push_back(f.name);
    } else {
      w.push_back(f.name);
    }
  }
  unsigned flags = 0;
  if (z.empty()) flags |= kNoReferenceType;
  int untargeted = 0;
  for (const auto& name : z) {
    names.push_back(name);
    if (!Contains(m_a, name)) {
      ++untargeted;
      referenceName = name;
    }
  }
  if (untargeted == 0) flags |= kNoReference;
  if (untargeted > 1) flags |= kSeveralReferences;
  for (const auto& name : y) {
    if (Contains(m_b, name))
      names.push_back(name);
    else
      flags |= kArmNotTargeted;
  }
  if (flags != 0) return flags;

  if (m_unsupported) flags |= kUnsupportedParameter;
  for (const auto& name : w)
    if (Contains(m_a, name) || Contains(m_b, name) || Contains(m_c, name)) flags |= kOtherTypeTargeted;
  const bool componentTakesPart =
      std::any_of(z.begin(), z.end(), [&](const auto& n) { return Contains(m_c, n); }) ||
      std::any_of(x.begin(), x.end(), [&](const auto& n) { return Contains(m_c, n); });
  if (componentTakesPart) {
    if (z.empty()) flags |= kNoReference;
    bool some = false, all = true;
    for (const auto& name : z) {
      if (Contains(m_c, name)) continue;
      if (name == referenceName)
        some = true;
      else
        all = false;
    }
    if (!some) flags |= kNoReference;
    if (!all) flags |= kSeveralReferences;
    for (const auto& name : x)
      if (!Contains(m_c, name)) flags |= kArmNotTargeted;
    if (flags != 0) flags |= kComponentCheckFailed;
  }
  return flags;
}

unsigned CParameterTargetLookup::BuildRsmParameters(
    std::vector<boost::shared_ptr<rsm::CRsmParameter>>& out) const {
  CZNQString reference;
  std::vector<CZNQString> names;
  if (const unsigned flags = Validate(reference, names)) return flags;
  std::vector<CZNQString> arms;
  for (const auto& name : names)
    if (name != reference) arms.push_back(name);
  const CNumber number(znq_units::kind_number, m_units);
  for (const auto& arm : arms) out.push_back(MakeRsmParameter(number, arm, 1));
  for (const auto& arm : arms) out.push_back(MakeRsmParameter(number, arm, 2));
  if (!m_c.empty()) {
    for (const auto& arm : arms)
      out.push_back(MakeRsmParameter(CNumber(znq_units::kind_specific_enthalpy, m_units), arm, 3));
    out.push_back(MakeRsmParameter(CNumber(znq_units::kind_power, m_units), CZNQString(), 4));
    out.push_back(MakeRsmParameter(CNumber(znq_units::kind_power, m_units), CZNQString(), 5));
  }
  return 0;
}
