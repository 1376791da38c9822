// Ordinary least-squares regression and stepwise selection of quadratic terms by PRESS (the sum
// of squared leave-one-out prediction errors): one quadratic polynomial per response in the design
// values as given, with CVRMS, R^2 and RMSE for the compact-model builder.
#pragma once
#include <vector>

#include "numerics/matrix.h"
#include "numerics/model_record.h"
#include "numerics/zor_exception.h"

namespace ZOR {

/// The design matrix X (a column of ones, then one column per term) and the responses Y.
class MultipleRegression {
 public:
  virtual ~MultipleRegression() = default;
  /// X = [1, runs], Y = responses.
  virtual void setData(const std::vector<std::vector<double>>& runs,
                       const std::vector<std::vector<double>>& responses);

 protected:
  int termCount = 0;
  int responseCount = 0;
  int runCount = 0;
  Matrix X;
  Matrix Y;
};

/// Adds the coefficient matrix B (terms x responses). No weights enter any fit.
class WeightedMultipleRegression : public MultipleRegression {
 protected:
  Matrix B;
};

/// Stepwise selection: adds and removes single terms while PRESS improves by a set fraction.
class StepwiseRegression : public WeightedMultipleRegression {
 public:
  /// The base class builds no model.
  virtual void getModel(int response, ModelRecord& record);
  /// Initial term count 1, add threshold 0.01, remove threshold 0.001.
  virtual void setDefaults();
  /// Fits the initial model (ZORRegressionError when its design matrix is rank deficient).
  virtual void initRegression();
  /// Logs the models, then releases the working state.
  virtual void printModels();
  /// Term t may enter: not included and fewer than N terms included.
  virtual bool canAdd(int t);
  /// Term t may leave: not the constant, and included.
  virtual bool canRemove(int t);

  /// CVRMS = sqrt(PRESS / N) of each response.
  const std::vector<double>& cvrms() const { return cvrms_; }
  const std::vector<double>& r2() const { return r2_; }
  const std::vector<double>& rmse() const { return rmse_; }
  int modelsTried() const { return modelsTried_; }

 protected:
  struct ModelState {
    SymmetricPDMatrix A, Ainv;
    Matrix XM;
    std::vector<int> inclusion;
    double press = 0.0;
    double sse = 0.0;
  };

  void fitAllResponses();
  bool addBestTerm();
  bool removeWorstTerm();
  /// One stepwise move: tries every allowed term with the given change and keeps the trial of
  /// lowest PRESS when it improves on the current model by more than the threshold.
  bool applyBestChange(const char* title, bool (StepwiseRegression::*allowed)(int),
                       bool (StepwiseRegression::*change)(int), double threshold);
  /// The trial becomes the best candidate of this move.
  void keepAsBest();
  /// The best candidate becomes the current model.
  void selectBest();
  bool extendModel(int t);
  bool reduceModel(int t);
  void logTrial() const;
  bool fitModel(ModelState& state);
  void evaluateTrialModel();
  void computeErrors(ModelState& state);
  bool isTriedModel(const std::vector<int>& inclusion) const;
  void recordTriedModel(const std::vector<int>& inclusion);
  void computeStatistics(int r);
  /// Turns B, fitted on the internal variables, into the coefficients of the design values as given;
  /// called once after every response is fitted. The base fits on the values as given.
  virtual void toGivenUnits() {}
  void releaseWork();
  int includedCount(const std::vector<int>& inclusion) const;
  void logInclusion(const std::vector<int>& inclusion, int verbosity) const;

  ModelState current_, best_, trial_;
  int responseIndex_ = 0;
  std::vector<std::vector<std::vector<char>>> tried_;
  Matrix I_;
  double addThreshold_ = 0.01;
  double removeThreshold_ = 0.001;
  // A PRESS change no larger than this is rounding noise and never chooses a term.
  double pressNoise_ = 0.0;
  int initialTermCount_ = 1;
  std::vector<double> cvrms_, r2_, rmse_;
  int verbosity_ = 0;
  int modelsTried_ = 0;
};

/// Stepwise selection over the constant, linear, square and product terms of n design parameters.
/// The fit works on each parameter centred and scaled to [-1, 1] over the runs, so that neither the
/// units nor the offsets of the design values limit which terms can enter; the models it hands out are
/// the equivalent polynomials in the design values as given.
class StepwiseQuadraticRegression : public StepwiseRegression {
 public:
  /// Fits every response; lets ZORRegressionError pass (rank-deficient design or non-finite data).
  StepwiseQuadraticRegression(const std::vector<std::vector<double>>& runs,
                              const std::vector<std::vector<double>>& responses, int verbosity);
  /// The polynomial of response r with its RMSE, R^2 and CVRMS.
  void getModel(int response, ModelRecord& record) override;
  void printModels() override;
  bool canAdd(int t) override;
  bool canRemove(int t) override;

  /// Exponent vector of term t (n entries).
  const std::vector<int>& termExponents(int t) const { return exponents_[t]; }
  int termCountWithoutConstant() const { return termCount; }

 private:
  void buildQuadraticTerms();
  void toGivenUnits() override;

  int n_ = 0;
  // Internal variable z_j = (x_j - centre_j) / halfRange_j of each design parameter.
  std::vector<double> centre_, halfRange_;
  // Term index of x_i x_k (i <= k).
  std::vector<std::vector<int>> productTerm_;
  std::vector<std::vector<int>> exponents_;
  std::vector<std::vector<int>> prerequisites_;
};

}  // namespace ZOR
