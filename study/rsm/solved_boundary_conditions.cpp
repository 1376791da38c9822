// Solved boundary conditions of one characterisation scenario.
#include "study/rsm/solved_boundary_conditions.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// Rejects NaN as well as both infinities, so an overflowing quotient raises an error instead of
// entering a fit.
double Checked(double value, const char* what) {
  if (!std::isfinite(value)) throw std::domain_error(std::string("cannot compute the ") + what);
  return value;
}

}  // namespace

SolvedBondaryConditions::SolvedBondaryConditions(const boost::shared_ptr<MorVANT::Data>& results,
                                                 const CZNQString& reference,
                                                 const std::vector<CZNQString>& flowArms)
    : reference_(reference), flowArms_(flowArms) {
  // Null results leave the map empty; the constructor then still throws, from Find for the first
  // flow arm or from the empty-list check.
  if (results) {
    for (const auto& [arm, p] : results->arms) {
      auto c = std::make_shared<SolvedBondaryCondition>();
      *c = {arm->Area, p->M, p->P, p->T, p->Rho, p->Visc, p->Cp, p->H, p->Ho, p->K};
      conditions_.emplace(arm->Name, c);  // the first of equal names stays
    }
  }
  // Flow passes through once on the way in and once on the way out, so the sum of |M| is halved.
  // Two arms with M 2 and -2, Area 0.5 and Rho 1 give m = 4, through flow 2, area 1, density 1 and
  // dynamic pressure 4 / (1 * 2 * 1) = 2.
  double m = 0, a = 0, rho = 0;
  for (const auto& name : flowArms_) {
    const auto& c = Find(name);
    m += std::fabs(c.M);
    a += c.Area;
    rho += c.Rho;
  }
  throughMassFlow_ = 0.5 * m;
  totalArea_ = a;
  // Must precede the division by the number of flow arms.
  if (flowArms_.empty()) throw std::domain_error("cannot compute the mean density: no flow arm");
  meanDensity_ = rho / static_cast<double>(flowArms_.size());
  if (meanDensity_ == 0 || totalArea_ == 0)
    throw std::domain_error("cannot compute the dynamic pressure: zero density or area of the flow arms");
  dynamicPressure_ = Checked(
      throughMassFlow_ * throughMassFlow_ / (meanDensity_ * 2 * totalArea_ * totalArea_), "dynamic pressure");
}

const SolvedBondaryCondition& SolvedBondaryConditions::Find(const CZNQString& name) const {
  auto it = conditions_.find(name);
  if (it == conditions_.end()) throw std::out_of_range("invalid map<K, T> key");
  return *it->second;
}

// The sign is turned, so a negative M gives a positive result: M -3, Area 4 and Visc 0.5 give 3 /
// (2 * 0.5) = 3.
double SolvedBondaryConditions::DimensionlessMassFlow(const CZNQString& name) const {
  const auto& c = Find(name);
  if (c.Area <= 0 || c.Visc == 0)
    throw std::domain_error("cannot compute the dimensionless mass flow: zero area or viscosity");
  return Checked(-c.M / (std::sqrt(c.Area) * c.Visc), "dimensionless mass flow");
}

// Both lookups run before the zero test, so an unknown arm throws even when there is no flow.
double SolvedBondaryConditions::DimensionlessPressureDrop(const CZNQString& name) const {
  const auto& c = Find(name);
  const auto& r = Find(reference_);
  if (dynamicPressure_ == 0) return 0;
  return Checked((r.P - c.P) / dynamicPressure_, "dimensionless pressure drop");
}

double SolvedBondaryConditions::DeltaTotalEnthalpy(const CZNQString& name) const {
  return Find(name).Ho - Find(reference_).Ho;
}

double SolvedBondaryConditions::NetHeatFlow() const {
  double sum = 0;
  for (const auto& entry : conditions_) sum += entry.second->H;
  return sum;
}

// With H of 5 and -3 this gives 5, where NetHeatFlow gives 2.
double SolvedBondaryConditions::PositiveHeatFlow() const {
  double sum = 0;
  for (const auto& entry : conditions_)
    if (entry.second->H > 0) sum += entry.second->H;
  return sum;
}
