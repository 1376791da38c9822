// The check a characterisation study passes before it runs: the project's boundary conditions
// (the arms of the characterised component) and the study's parameters must fit together and
// name one reference boundary condition. A clean check gives the response-surface parameters.
#pragma once

#include <functional>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_string.h"
#include "study/model/number.h"
#include "study/model/rsm_parameter.h"

class CParameter;

/// A feature of the host project as the check sees it: its name and, when it is a boundary
/// condition, the host's type code.
struct ProjectFeature {
  CZNQString name;
  bool isBoundaryCondition = false;
  int boundaryType = 0;
};

/// The project's features; an empty function stands for a project without a UI container.
using ProjectFeatures = std::function<std::vector<ProjectFeature>()>;

/// Problem bits of the check (also set by the study controller: kNoProject).
enum TargetLookupFlags : unsigned {
  kTooFewFeatures = 1,
  kOtherTypeTargeted = 2,
  kNoReferenceType = 4,
  kNoReference = 8,
  kNoProject = 16,
  kSeveralReferences = 32,
  kArmNotTargeted = 64,
  kUnsupportedParameter = 128,
  kComponentCheckFailed = 256,
};

/// Sorts the names of the study parameters' features by the parameters' Type and compares
/// them with the project's boundary conditions.
class CParameterTargetLookup {
 public:
  CParameterTargetLookup(ProjectFeatures project, UnitsConverterPtr units,
                         const std::vector<boost::shared_ptr<CParameter>>& studyParameters);

  /// Problem flags (0 when the study fits); fills the reference boundary condition's name and
  /// the names of the boundary conditions that become arms (with the reference among them).
  unsigned Validate(CZNQString& referenceName, std::vector<CZNQString>& names) const;
  /// On a clean check appends the response-surface parameters and returns 0; otherwise returns
  /// the flags and appends nothing.
  unsigned BuildRsmParameters(std::vector<boost::shared_ptr<rsm::CRsmParameter>>& out) const;

 private:
  ProjectFeatures m_project;
  UnitsConverterPtr m_units;
  std::vector<CZNQString> m_a;  // features of Types 3, 4, 7
  std::vector<CZNQString> m_b;  // features of Types 106, 108, 109
  std::vector<CZNQString> m_c;  // features of Type 1
  bool m_unsupported = false;
};
