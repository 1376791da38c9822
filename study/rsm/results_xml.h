// Readers of the 1D results XML that a solved scenario leaves: the arms with their solved values,
// the contact area and average wall temperature, and the averaged goal values.
#pragma once

#include <map>
#include <memory>

#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"

namespace fmu::proj {
/// Name and cross-sectional area of one arm of a characterised component.
struct Arm {
  CZNQString name;
  double area = 0;
};
}  // namespace fmu::proj

namespace MorVANT {

/// One arm (boundary condition) of the component.
struct Arm {
  CZNQString Name;
  int ID = 0;
  double Area = 0;
};

/// The solved values of one arm in one scenario.
struct DataPoint {
  double M = 0, P = 0, T = 0, Rho = 0, Visc = 0, Cp = 0, H = 0, Ho = 0, K = 0;
};

/// Orders arms by name, then by ID; arms with equal name and ID are the same arm.
struct ArmKeyLess {
  bool operator()(const boost::shared_ptr<Arm>& a, const boost::shared_ptr<Arm>& b) const {
    if (a->Name != b->Name) return a->Name < b->Name;
    return a->ID < b->ID;
  }
};

/// The solved 1D results of one scenario. ContactArea and AveWallTemp are 0 without arms.
struct Data {
  std::map<boost::shared_ptr<Arm>, boost::shared_ptr<DataPoint>, ArmKeyLess> arms;
  double ContactArea = 0;
  double AveWallTemp = 0;
};

}  // namespace MorVANT

/// Appends name and area of every "Arm" of "ProjectResults/MorvantData"; false when the file or
/// an element is missing or malformed (what was appended before stays).
bool ReadProjectArms(const CZNQString& path, znq_shared_array<fmu::proj::Arm>& arms);

/// Sets results to everything of every arm (the first of equal name and ID kept), or to empty
/// when anything is missing or malformed.
void ReadProjectResults(const CZNQString& path, boost::shared_ptr<MorVANT::Data>& results);

/// Enters every "Goal" of "ProjectResults/GoalsData" (a repeated name overwrites); false on any
/// failure (entries made before stay).
bool ReadProjectGoals(const CZNQString& path, std::map<CZNQString, double>& goals);

namespace rsm_internal {
/// The three readers over an in-memory document (the fuzz target's entry).
bool ReadArmsFromText(const std::string& xml, znq_shared_array<fmu::proj::Arm>& arms);
boost::shared_ptr<MorVANT::Data> ReadResultsFromText(const std::string& xml);
bool ReadGoalsFromText(const std::string& xml, std::map<CZNQString, double>& goals);
}  // namespace rsm_internal
