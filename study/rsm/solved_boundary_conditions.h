// Solved boundary conditions of one characterisation scenario: the arms' solved values by name,
// the through-flow quantities of the component and the five kinds of response-surface value.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "study/rsm/results_xml.h"

/// The solved values of one arm.
struct SolvedBondaryCondition {
  double Area = 0, M = 0, P = 0, T = 0, Rho = 0, Visc = 0, Cp = 0, H = 0, Ho = 0, K = 0;
};

/// The arms of one scenario with a reference arm and the arms of the through flow. A name that is
/// not an arm raises std::out_of_range; a quantity that would divide by a zero area, viscosity or
/// density (or give a value that is not finite) raises std::domain_error naming the quantity.
class SolvedBondaryConditions {
 public:
  SolvedBondaryConditions(const boost::shared_ptr<MorVANT::Data>& results, const CZNQString& reference,
                          const std::vector<CZNQString>& flowArms);

  /// The record of an arm; std::out_of_range "invalid map<K, T> key" when there is none.
  const SolvedBondaryCondition& Find(const CZNQString& name) const;
  /// Kind 1: -M / (sqrt(Area) * Visc).
  double DimensionlessMassFlow(const CZNQString& name) const;
  /// Kind 2: (P of the reference - P) / dynamic pressure; 0 when the dynamic pressure is 0.
  double DimensionlessPressureDrop(const CZNQString& name) const;
  /// Kind 3: Ho - Ho of the reference.
  double DeltaTotalEnthalpy(const CZNQString& name) const;
  /// Kind 4: sum of H over all arms.
  double NetHeatFlow() const;
  /// Kind 5: sum of the positive H.
  double PositiveHeatFlow() const;

  double ThroughMassFlow() const { return throughMassFlow_; }
  double TotalArea() const { return totalArea_; }
  double MeanDensity() const { return meanDensity_; }
  double DynamicPressure() const { return dynamicPressure_; }

 private:
  std::map<CZNQString, std::shared_ptr<SolvedBondaryCondition>> conditions_;
  CZNQString reference_;
  std::vector<CZNQString> flowArms_;
  double throughMassFlow_ = 0, totalArea_ = 0, meanDensity_ = 0, dynamicPressure_ = 0;
};
