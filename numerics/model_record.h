// One fitted response model with its error measures: what the stepwise regression and the kriging set
// hand to the compact-model builder for each response.
#pragma once

#include <memory>

namespace ZOR {
class CMFunctionAndGradient;
}

/// A fitted model of one response (a ZOR::Polynomial or a ZOR::Kriging) and how well it fits the runs.
/// A record without a model has not been fitted yet.
struct ModelRecord {
  std::shared_ptr<ZOR::CMFunctionAndGradient> model;  ///< empty until a build fills it
  double rmse = 0.0;    ///< root mean square error at the runs, as its producer defines it
  double r2 = 0.0;      ///< coefficient of determination
  double cvrmse = 0.0;  ///< leave-one-out cross-validated root mean square error
};
