// The response-surface object: collects design parameters, responses and experiments, has the
// compact-model optimiser fit the best model of every response and returns the complete model
// text with the response ranges, "Response Errors" and "Optimum Values" sections appended.
#pragma once

#include <string>
#include <vector>

namespace ZOR {
class CMOOptimizer;
}

namespace rsm {

/// One response surface. Operations answer 0 on success, 1 for a refused name, bound or optimiser
/// call, 2 for inconsistent sizes or a model text that cannot be completed or read back, 3 when
/// Write is called without experiments. No exception leaves an operation.
class ResponseSurface {
 public:
  virtual ~ResponseSurface() = default;
  /// Adds a design parameter whose range comes from the experiments alone; 1 for a repeated name.
  virtual int AddDesignParameter(const std::string& name) = 0;
  /// Adds a design parameter with bounds (widened by the experiments); 1 for a repeated name or
  /// minimum > maximum.
  virtual int AddBoundedDesignParameter(const std::string& name, double minimum, double maximum) = 0;
  /// Adds a response parameter; 1 for a repeated response name.
  virtual int AddResponseParameter(const std::string& name) = 0;
  /// Adds one run; 2 unless one value per design parameter and per response.
  virtual int AddExperiment(const std::vector<double>& designValues,
                            const std::vector<double>& responseValues) = 0;
  /// Fits, writes the model file, appends the sections, reads the text back into text ("\n" line
  /// breaks) and deletes the file; fills the error list given to the factory (one per response).
  virtual int Write(std::string& text) = 0;
};

/// A new, empty response surface over the caller's optimiser (borrowed) writing the model file at
/// modelFilePath; errors (borrowed) receives one fit error per response.
ResponseSurface* CreateResponseSurface(const std::wstring& modelFilePath, std::vector<double>* errors,
                                       ZOR::CMOOptimizer* optimizer);

}  // namespace rsm
