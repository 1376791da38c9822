// Reader of the fitted models of a model text for the FMU export: the polynomial and kriging
// sections of the compact-model text, as numbers, keyed by response name.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace fmu {

/// A polynomial model: constant + linear . x + lower triangle of the quadratic rows.
struct PolynomialModel {
  double constant = 0;
  std::vector<double> linear;
  std::vector<std::vector<double>> quadratic;
};

/// A kriging model: c0 + sum_i c_i exp(-sum_j theta_j |d_ij - x_j|^p_j).
struct KrigingModel {
  double c0 = 0;
  std::vector<double> c;
  std::vector<double> theta;
  std::vector<double> p;
};

using PolynomialMap = std::map<std::string, PolynomialModel>;
using KrigingMap = std::map<std::string, KrigingModel>;

/// Reads both sections of the model text file at path into the maps; true when both were read.
/// Models read before a failure stay; a name already in a map is a failure. Errors of the field
/// reader (ZORException family) pass to the caller.
bool ReadResponseModelText(const std::wstring& path, PolynomialMap& polynomials, KrigingMap& krigings);

}  // namespace fmu
