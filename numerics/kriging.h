// Kriging models of one response over the runs of a design space: a constant plus correlation
// functions centred on the runs (one theta and one exponent p per design parameter), fitted by
// maximising the concentrated likelihood without a nugget, so the model passes through every run.
#pragma once
#include <memory>
#include <vector>

#include "numerics/function.h"
#include "numerics/model_record.h"
#include "numerics/variable_scaler.h"

namespace ZOR {

/// A fitted kriging model; evaluates designs in their own units.
class Kriging : public CMFunctionAndGradient {
 public:
  /// Fits a model over n run designs (d values each) and their response values.
  Kriging(const std::vector<std::vector<double>>& designs, const std::vector<double>& y);
  /// A model from given parameters; theta belongs to the coordinates of the designs given.
  Kriging(double C0, const std::vector<double>& C, const std::vector<double>& p,
          const std::vector<double>& theta, const std::vector<std::vector<double>>& designs);

  using FunctionAndGradient::valueAndGradient;
  /// Value at x (own units); g receives the gradient.
  double valueAndGradient(const Matrix& x, Matrix& g) override;
  /// Writes C_0, the run coefficients, theta and p as the model file's kriging block.
  void write(ZORWriter& writer, std::vector<std::string> names) override;

  double C0() const { return C0_; }
  const std::vector<double>& C() const { return C_; }
  const std::vector<double>& p() const { return p_; }
  /// Correlation parameters for designs in their own units (0 for a parameter that never changes).
  const std::vector<double>& theta() const { return theta_; }
  /// Correlation parameters for scaled designs.
  const std::vector<double>& thetaScaled() const { return thetaScaled_; }
  /// The fit's minimum of the likelihood function (1e12 for a model built from given parameters).
  double logLikelihood() const { return logLikelihood_; }
  const std::vector<std::vector<double>>& scaledDesigns() const { return scaledDesigns_; }
  const std::vector<std::vector<double>>& designs() const { return designs_; }

 private:
  std::vector<double> lower_, upper_;
  VariableScaler scaler_;
  double C0_ = 0.0;
  std::vector<double> C_, p_, thetaScaled_, theta_;
  std::vector<double> nugget_;
  double logLikelihood_ = 1e12;
  int nuggetKind_ = 0;
  std::vector<std::vector<double>> scaledDesigns_, designs_;
};

/// The function the fit minimises: ln det R + n ln sigma^2 over v = (exp(-theta_1..d), p_1..d), with its
/// gradient.
class KrigingLogLikelihood : public FunctionAndGradient {
 public:
  /// Over scaled designs (n x d) and response values.
  KrigingLogLikelihood(const std::vector<std::vector<double>>& scaledDesigns, const std::vector<double>& y);
  using FunctionAndGradient::valueAndGradient;
  /// Value at v; g receives the gradient (zeros and 1e12 when R cannot be inverted).
  double valueAndGradient(const Matrix& v, Matrix& g) override;
  /// Builds and inverts R for the given parameters; false when no diagonal addition helps.
  bool invertCorrelation(const std::vector<double>& thetaScaled, const std::vector<double>& p);
  /// Generalised least-squares constant and run coefficients for the last inverted R.
  void coefficients(double& C0, std::vector<double>& C) const;
  /// RMSE and R^2 at the runs and the leave-one-out cross-validated RMSE of a fitted model.
  void getModelPerformanceIndicators(const std::vector<double>& thetaScaled, const std::vector<double>& p,
                                     double C0, const std::vector<double>& C, double& rmse, double& r2,
                                     double& cvrmse);
  /// Evaluations made so far.
  long evaluations() const { return evaluations_; }

 private:
  void buildCorrelation(const std::vector<double>& thetaScaled, const std::vector<double>& p);

  static constexpr double kAdditions[6] = {0.0, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3};
  int n_, d_;
  std::vector<std::vector<double>> X_;
  std::vector<double> y_;
  std::vector<double> distPow_;  // per pair k < l and parameter j: ln |dx|
  std::vector<double> powers_;   // per pair k < l and parameter j: |dx|^p_j for p_j = powersOf_[j]
  std::vector<double> powersOf_;
  Matrix R_, Rinv_, L_, Linv_;
  long evaluations_ = 0;
};

/// One kriging model per response with its error measures.
class KrigingModelSet {
 public:
  /// responses holds one vector per run (every response's value in that run).
  KrigingModelSet(const std::vector<std::vector<double>>& designs,
                  const std::vector<std::vector<double>>& responses);
  /// Fills the record of response i: the model (shared), rmse, r2, cvrmse.
  void getModel(int i, ModelRecord& record) const;
  int size() const { return static_cast<int>(models_.size()); }

 private:
  std::vector<std::shared_ptr<Kriging>> models_;
  std::vector<double> rmse_, r2_, cvrmse_;
};

}  // namespace ZOR
