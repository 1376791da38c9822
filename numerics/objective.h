// Meta functions: functions of the responses that become functions of the design parameters
// once one response model per response is installed (objectives and response constraints).
#pragma once
#include <vector>

#include "numerics/constraint.h"
#include "numerics/function.h"

namespace ZOR {

/// A function of the responses composed with response models (not owned).
class MetaFunctionAndGradient : public FunctionAndGradient {
 public:
  /// responseCount is the dimension until models are installed.
  explicit MetaFunctionAndGradient(int responseCount) : FunctionAndGradient(responseCount) {}
  /// Installs one model per response, in response order, replacing any earlier list.
  void setModels(const std::vector<FunctionAndGradient*>& models) { models_ = models; }
  const std::vector<FunctionAndGradient*>& models() const { return models_; }
  /// The models' number of design parameters once installed, else the number of responses.
  int dimension() override { return models_.empty() ? dimension_ : models_[0]->dimension(); }
  /// The value computed from a response vector.
  virtual double valueFromResponses(const std::vector<double>& responses) = 0;

 protected:
  std::vector<FunctionAndGradient*> models_;
};

/// A polynomial in the responses.
class PolynomialMetaFunctionAndGradient : public MetaFunctionAndGradient {
 public:
  PolynomialMetaFunctionAndGradient(const std::vector<double>& coefficients,
                                    const std::vector<std::vector<int>>& exponents);
  using FunctionAndGradient::gradient;
  using FunctionAndGradient::value;
  using FunctionAndGradient::valueAndGradient;
  double value(const std::vector<double>& x) override;
  void gradient(const std::vector<double>& x, std::vector<double>& g) override;
  double valueAndGradient(const std::vector<double>& x, std::vector<double>& g) override;
  double valueFromResponses(const std::vector<double>& responses) override;

  const std::vector<double>& coefficients() const { return coefficients_; }

 protected:
  std::vector<double> coefficients_;
  std::vector<std::vector<int>> exponents_;
};

/// Weighted sum of the responses.
class LinearPolynomialMetaFunctionAndGradient : public PolynomialMetaFunctionAndGradient {
 public:
  explicit LinearPolynomialMetaFunctionAndGradient(const std::vector<double>& weights);
};

/// sum_i (b_i |y_i - c_i| + a_i y_i): weighted responses plus weighted distances to targets.
class AbsTargetMetaFunctionAndGradient : public MetaFunctionAndGradient {
 public:
  AbsTargetMetaFunctionAndGradient(const std::vector<double>& linearWeights,
                                   const std::vector<double>& deviationWeights,
                                   const std::vector<double>& targets);
  using FunctionAndGradient::valueAndGradient;
  double valueAndGradient(const std::vector<double>& x, std::vector<double>& g) override;
  double valueFromResponses(const std::vector<double>& responses) override;

 private:
  std::vector<double> a_, b_, c_;
};

/// A constraint on a meta function; usable on a response vector before models are installed.
class MetaConstraintAndGradient : public ConstraintAndGradient {
 public:
  MetaConstraintAndGradient(MetaFunctionAndGradient* f, int kind, double bound, double tolerance);
  /// Violation not positive for the given responses.
  virtual bool isSatisfiedByResponses(const std::vector<double>& responses);
  /// Violation of the meta function's value from the responses.
  virtual double violationFromResponses(const std::vector<double>& responses);
  MetaFunctionAndGradient* metaFunction() const { return meta_; }

 private:
  MetaFunctionAndGradient* meta_;
};

}  // namespace ZOR
