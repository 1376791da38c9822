// The viewer's response-surface model: reads one model file (polynomial and kriging
// sections, design values, bounds with response ranges, response errors, optimum values, and
// the listed values of discrete design parameters)
// into design parameters and response parameters, and announces them through signals.
#pragma once

#include <QObject>
#include <memory>
#include <string>
#include <vector>

#include "viewer/core/parameters.h"

// The compact-model library's field reader and the root of its errors.
class ZORReader;
class ZORException;

namespace plenaro {

/// One loaded model. The viewer never writes the file.
class CompactModel : public QObject {
  Q_OBJECT
 public:
  explicit CompactModel(QObject* parent = nullptr) : QObject(parent) {}
  ~CompactModel() override;

  /// Reads the whole file; false after a read error, which is posted as a warning first.
  /// What was built before the error stays in the model.
  virtual bool load(const std::wstring& fileName);
  /// Emits every design parameter, every response except "Cost Function", every node.
  void announce();
  /// Deletes every parameter and node; design ids start again at 0.
  void clear();

  /// The text of the last read error (empty after a successful load).
  const std::string& lastError() const { return lastError_; }
  const std::vector<DesignParameter*>& designParameters() const { return designParameters_; }
  const std::vector<ResponseParameter*>& responseParameters() const { return responseParameters_; }

 signals:
  void addDesignParameter(DesignParameter* pParameter);
  void addResponseParameter(ResponseParameter* pParameter);
  void addGeometricNode(GeometricNode* pNode);

 private:
  /// Posts the read error as a warning, keeps its text as the last error; false.
  bool refuse(const ZORException& e);
  /// An allocation failed while reading: a read error of the load, never a crash.
  bool refuseForMemory(const std::wstring& fileName);
  void readPolynomialModels(ZORReader& reader, std::string name, std::string& pendingHeader);
  /// Reads a polynomial block's constant term c0 and its linear rows up to "Quadratic terms".
  void readLinearTerms(ZORReader& reader, double& c0, std::vector<double>& linear);
  /// Reads the quadratic rows; answers the next response's name, empty at "Kriging Models:"
  /// (which then becomes the pending header) and at the end of the file.
  std::string readQuadraticTerms(ZORReader& reader, std::vector<std::vector<double>>& quadratic,
                                 std::string& pendingHeader);
  void readKrigingModels(ZORReader& reader, const std::wstring& fileName, int count);
  void readDesignValues(const std::wstring& fileName, int rows);
  void readBounds(const std::wstring& fileName);
  void readResponseErrors(const std::wstring& fileName);
  void readOptimumValues(const std::wstring& fileName);
  void readDiscreteValues(const std::wstring& fileName);
  void createDesignParameters();
  int registerDesignName(const std::string& name);

  std::vector<DesignParameter*> designParameters_;
  std::vector<ResponseParameter*> responseParameters_;
  std::vector<GeometricNode*> geometricNodes;
  IDMapping<std::string> designIds;
  std::vector<std::string> designNames;
  std::shared_ptr<const std::vector<double>> experiments_;  // N x n, row-major; shared by the kriging models
  int experimentRows_ = -1;                                 // -1 until the table is read
  std::string lastError_;
};

namespace internal {

/// Position of the first run of five spaces after the first non-space (the line length when none).
size_t nameGap(const std::string& line);
/// line[begin, end) trimmed of spaces; end is clipped to the line.
std::string trimmedPart(const std::string& line, size_t begin, size_t end = std::string::npos);

}  // namespace internal
}  // namespace plenaro
