/*
 * Computes the measures of an entity with short-lived visitors. Measure creates a calculator, lets
 * the entity accept it and returns its result, so no state survives between calls. A calculator
 * starts from a neutral value and overwrites it for the kinds it handles, which leaves 0, an empty
 * optional or NaN for the others.
 */
#include "panels/network1d/measures.h"

#include "panels/network1d/vector_math.h"

#include <limits>
#include <numbers>

namespace cad_abstraction::yk {
namespace {


struct LengthCalculator : EmptyVisitor {
  double result = 0;
  void Visit(Pipe& e) override { result = e.length(); }
  // Diameter times R/D is the bend radius, and radius times the angle in radians is the arc: 0.1 *
  // 1.5 * 2 = 0.3.
  void Visit(Bend& e) override { result = e.diameter() * e.radius_over_diameter() * e.angle(); }
  void Visit(GradualTransition& e) override { result = e.length(); }
};

struct VolumeCalculator : EmptyVisitor {
  double result = 0;
  void Visit(Pipe& e) override {
    result = kPi * (e.diameter() / 2) * (e.diameter() / 2) * e.length();
  }
  void Visit(Bend& e) override {
    result = e.diameter() * e.radius_over_diameter() * e.angle() *
             (kPi * (e.diameter() / 2) * (e.diameter() / 2));
  }
  // A cylinder of the mean diameter, not a truncated cone.
  void Visit(GradualTransition& e) override {
    // Half the mean diameter, hence the division by 4: diameters 0.2 and 0.4 give the radius 0.15.
    const double q = (e.major_diameter() + e.minor_diameter()) / 4;
    result = kPi * q * q * e.length();
  }
};

struct NormalisedLengthCalculator : EmptyVisitor {
  // Stays empty for kinds without a length, which lets IsShort tell them apart from a component of
  // length 0.
  boost::optional<double> result;
  void Visit(Pipe& e) override { result = e.length() / e.diameter(); }
  void Visit(Bend& e) override { result = e.radius_over_diameter() * e.angle(); }
  void Visit(GradualTransition& e) override {
    result = e.length() / ((e.major_diameter() + e.minor_diameter()) / 2);
  }
};

struct DiameterFinder : EmptyVisitor {
  // NaN marks a kind without a diameter; MergeIntoPipe filters it out with isfinite.
  double result = std::numeric_limits<double>::quiet_NaN();
  void Visit(Pipe& e) override { result = e.diameter(); }
  void Visit(Bend& e) override { result = e.diameter(); }
  void Visit(Mitre& e) override { result = e.diameter(); }
  void Visit(GradualTransition& e) override {
    result = (e.major_diameter() + e.minor_diameter()) / 2;
  }
  void Visit(AbruptTransition& e) override {
    result = (e.major_diameter() + e.minor_diameter()) / 2;
  }
};

// V needs a default constructor and a member named result; auto lets double and optional share the
// template.
template <class V>
auto Measure(IEntity& entity) {
  V v;
  entity.Accept(v);
  return v.result;
}

}  // namespace

double CalculateLength(IEntity& e) { return Measure<LengthCalculator>(e); }
double CalculateVolume(IEntity& e) { return Measure<VolumeCalculator>(e); }
boost::optional<double> CalculateNormalisedLength(IEntity& e) {
  return Measure<NormalisedLengthCalculator>(e);
}
double GetAverageDiameter(IEntity& e) { return Measure<DiameterFinder>(e); }

}  // namespace cad_abstraction::yk
