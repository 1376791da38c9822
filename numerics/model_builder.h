// The compact-model builder: turns the runs of a design space into one fitted model per response (a
// stepwise quadratic polynomial or a kriging model, whichever predicts better), installs the models into
// the objective and the response constraints, optimises over them and writes the model file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "numerics/model_record.h"

namespace ZOR {

class DesignSpace;

/// Builder of the response models of one design space. The design space is not owned and must outlive
/// the builder. Used by one thread at a time.
class BasicCMO {
 public:
  BasicCMO();
  virtual ~BasicCMO();
  BasicCMO(const BasicCMO&) = delete;
  BasicCMO& operator=(const BasicCMO&) = delete;

  /// Attaches the design space: takes its bounds and makes one empty record and two zero flags per
  /// response; answers 0. Answers 4 and attaches nothing when a parameter or response name cannot
  /// stand in the model file (it holds ';' or a line break).
  int setDesignSpace(DesignSpace* designSpace);

  /// Best-model build: fits both kinds for every response and keeps, per response, the one with the
  /// smaller cross-validated error (the polynomial on ties). ratios receives, per response, that error
  /// divided by the response's range (the error itself for a constant response). False, with a log line,
  /// when there is no design parameter, no response, no more runs than design parameters, every design
  /// parameter is constant over the runs, or an error measure comes out NaN (then no model is kept).
  /// A rank-deficient regression raises ZOR::ZORRegressionError.
  bool generateCompactModels(std::vector<double>& ratios);
  /// Build under error limits: per response the polynomial stays when its R^2 reaches 0.8 and its error
  /// ratio stays within limits[i], else a kriging model replaces it; false (with failedResponse and
  /// failedRatio set) as soon as a kriging model misses its limit too.
  bool generateCompactModels(const std::vector<double>& limits, int& failedResponse, double& failedRatio);
  /// Fits the stepwise polynomials of every response into the records (flags unchanged).
  bool buildStepwiseModels();
  /// Fits the kriging models of every response into the records; every kriging flag becomes 1.
  bool buildKrigingModels();
  /// Fits a kriging model of one response into its record and marks that response as kriging.
  bool buildKrigingModel(int response);

  /// cvrmse of response i divided by its range (cvrmse itself when the range is below 1e-10).
  double errorRatio(int i) const;
  /// Response i holds a stepwise polynomial (a kriging model).
  bool isStepwise(int i) const;
  bool isKriging(int i) const;
  /// A polynomial without any non-zero term of degree two or more.
  bool isLinearStepwise(int i) const;
  /// Cross-validated error of response i's model.
  double cvrmseOf(int i) const;
  /// The record of response i (model may be empty).
  const ModelRecord& record(int i) const { return *records_.at(i); }
  /// Number of records (one per response) and the attached design space.
  int recordCount() const { return static_cast<int>(records_.size()); }
  DesignSpace* designSpace() const { return designSpace_; }

  /// Writes the response-surface model file body (replacing an existing file). Throws
  /// ZORWriteOpenException when the file cannot be created, and ZORWriteException (code 4, nothing
  /// written) when no design space is attached.
  void exportModelsToViewer(const std::wstring& fileName);

  /// Installs the response models into the objective and every response constraint; false (nothing
  /// installed) when a response has no model.
  bool substituteModels();
  /// Searches the optimum from every run with the penalty optimiser and answers the best design by
  /// violation first and objective second, never worse than the best run's own design. Installs the
  /// models held now first. False when a response has no model or there is no objective or no run.
  bool globalOptimize(std::vector<double>& design);
  /// One thorough constrained descent from the best run's design.
  virtual bool localOptimizeFromBest(std::vector<double>& design);
  /// One thorough constrained descent from start.
  bool localOptimize(const std::vector<double>& start, std::vector<double>& design);
  /// The value of every response model at the design (NaN for a response without model).
  void evaluateModels(const std::vector<double>& design, std::vector<double>& responses) const;

  /// The range of response i over the runs of the design space.
  virtual double responseRange(int i) const;
  /// True when design a is to be preferred to b: less total violation, or both feasible (below the
  /// violation tolerance) and a better objective (a on ties when maximising, b when minimising).
  virtual bool isBetter(const std::vector<double>& a, const std::vector<double>& b);

 protected:
  /// Common checks of every build; logs the failure with the operation's name.
  bool checkBuild(const char* operation, bool needResponses) const;
  /// The run designs with the constant parameters left out (kept lists the indices that remain).
  std::vector<std::vector<double>> reducedDesigns(std::vector<int>& kept) const;

  DesignSpace* designSpace_ = nullptr;
  std::vector<std::unique_ptr<ModelRecord>> records_;
  std::vector<int> krigingFlag_;
  std::vector<int> polynomialFlag_;
  std::vector<double> lowerBounds_;
  std::vector<double> upperBounds_;
  double r2Threshold_ = 0.8;
  double violationTolerance_ = 1e-6;
};

/// The builder the optimiser facade creates; it adds nothing to BasicCMO.
class PellwickCMO : public BasicCMO {};

}  // namespace ZOR
