// The response-surface object over the compact-model optimiser.
#include "study/rsm/response_surface.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <utility>

#include "platform/base/text.h"
#include "numerics/cmo_optimizer.h"

namespace rsm {
namespace {

// Gathers names, bounds and runs in memory and turns to the optimiser only when Write is called.
// Write hands over the design space and the runs, fits the models, has the model file written,
// appends three sections and reads the whole text back. Refusals travel as an exception carrying a
// code, which RunGuarded turns into the return value of the public operation. Parameters and
// responses have to be added before the first run, because a run is checked against the names
// known at that moment.
struct response_surface_exception : std::exception {
  explicit response_surface_exception(int c) : code(c) {}
  const char* what() const noexcept override { return "response surface failure"; }
  int code;
};

[[noreturn]] void Fail(int code) { throw response_surface_exception(code); }

// Answers 0 for a normal end, the code given to Fail, or 1 for anything else thrown, such as
// std::bad_alloc. What the body changed before the throw is not rolled back.
template <typename Body>
int RunGuarded(Body&& body) {
  try {
    body();
    return 0;
  } catch (const response_surface_exception& e) {
    return e.code;
  } catch (...) {
    // The compact-model library's exceptions are not standard ones: this catches them too.
    return 1;
  }
}

class ResponseSurfaceImplementation final : public ResponseSurface {
 public:
  ResponseSurfaceImplementation(std::wstring path, std::vector<double>* errors, ZOR::CMOOptimizer* optimizer)
      : path_(std::move(path)), optimizer_(optimizer), errors_(errors) {}

  int AddDesignParameter(const std::string& name) override {
    // An inverted infinite range is the neutral start for min and max: a first run at 5 makes both
    // bounds 5.
    return RunGuarded([&] { AddDesign(name, kInf, -kInf); });
  }
  int AddBoundedDesignParameter(const std::string& name, double minimum, double maximum) override {
    return RunGuarded([&] {
      if (minimum > maximum) Fail(1);
      AddDesign(name, minimum, maximum);
    });
  }
  int AddResponseParameter(const std::string& name) override {
    return RunGuarded([&] {
      if (std::find(responseNames_.begin(), responseNames_.end(), name) != responseNames_.end()) Fail(1);
      responseNames_.push_back(name);
      responseMin_.push_back(kInf);
      responseMax_.push_back(-kInf);
    });
  }
  int AddExperiment(const std::vector<double>& x, const std::vector<double>& y) override {
    return RunGuarded([&] {
      // Checked before anything is stored, so a run of the wrong size leaves the ranges as they
      // were.
      if (x.size() != designNames_.size() || y.size() != responseNames_.size()) Fail(2);
      experiments_.emplace_back(x, y);
      for (std::size_t i = 0; i < x.size(); ++i) {
        // Given bounds are only widened: 0 to 10 with a run at 12 becomes 0 to 12, and a run at 4
        // changes nothing.
        lower_[i] = std::min(lower_[i], x[i]);
        upper_[i] = std::max(upper_[i], x[i]);
      }
      for (std::size_t j = 0; j < y.size(); ++j) {
        responseMin_[j] = std::min(responseMin_[j], y[j]);
        responseMax_[j] = std::max(responseMax_[j], y[j]);
      }
    });
  }
  int Write(std::string& text) override {
    return RunGuarded([&] { WriteBody(text); });
  }

 private:
  static constexpr double kInf = std::numeric_limits<double>::infinity();

  void AddDesign(const std::string& name, double lower, double upper) {
    if (std::find(designNames_.begin(), designNames_.end(), name) != designNames_.end()) Fail(1);
    designNames_.push_back(name);
    lower_.push_back(lower);
    upper_.push_back(upper);
    isInt_.push_back(0);
  }

  void WriteBody(std::string& text) {
    // Tested before the pointers, so a surface without runs answers 3 even when it has no
    // optimiser.
    if (experiments_.empty()) Fail(3);
    if (!optimizer_ || !errors_) Fail(1);
    if (optimizer_->constructDesignSpace(designNames_, lower_, upper_, isInt_, responseNames_) != 0) Fail(1);
    for (const auto& run : experiments_) {
      if (optimizer_->addRun(run.first, run.second) != 0) Fail(1);
    }
    // Must come before the sections are appended, because it fills and scales the errors that
    // WriteResponseErrors prints.
    FitModels();
    if (optimizer_->writeModelsForViewing(path_) != 0) Fail(1);
    // The ranges have no heading of their own, so they go first; after a headed section they would
    // read as part of it.
    AppendToModelFile([this](std::ostream& out) { WriteResponseRanges(out); });
    AppendToModelFile([this](std::ostream& out) { WriteResponseErrors(out); });
    AppendToModelFile([this](std::ostream& out) { WriteOptimumValues(out); });
    ReadBackModelFile(text);
  }

  void SetZeroTargetObjective() {
    const std::size_t n = responseNames_.size();
    if (optimizer_->setTargetObjectiveFunction(std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)) != 0)
      Fail(1);
  }

  void FitModels() {
    SetZeroTargetObjective();
    const std::size_t n = responseNames_.size();
    errors_->resize(n, 0.0);
    kinds_.resize(n, 0);
    if (optimizer_->CMOcreateBestRSM(*errors_, kinds_) != 0) Fail(1);
    if (responseMin_.size() != responseMax_.size() || responseMin_.size() != errors_->size()) Fail(2);
    for (std::size_t i = 0; i < n; ++i) {
      const double lo = responseMin_[i], hi = responseMax_[i];
      // A response whose values were all NaN still has its starting +inf and -inf here, since
      // comparisons with NaN are false and leave the range alone.
      if (lo > hi) Fail(2);
      const double range = hi - lo;
      // The error becomes relative to the magnitude of the response where the range excludes zero.
      if (hi < 0) {
        (*errors_)[i] *= range / (-lo);
      } else if (lo > 0) {
        (*errors_)[i] *= range / hi;
      }
    }
  }

  // A section that cannot be appended fails the write: a model text without its ranges or errors
  // would reach the viewer and the FMU export as if it were complete.
  template <typename Writer>
  void AppendToModelFile(Writer&& writer) {
    std::ofstream out(platform::PathFromWide(path_), std::ios::app);
    if (!out) Fail(2);
    // Keeps the decimal point a '.' and the digits ungrouped, whatever the program's global locale
    // is.
    out.imbue(std::locale::classic());
    // Together with the two flags below this gives eight significant digits with trailing zeros
    // kept: 1.5 is written as 1.5000000.
    out.precision(8);
    out.setf(std::ios::showpoint);
    out.unsetf(std::ios::floatfield);
    writer(out);
    // Closing flushes the buffer, so a full disk may show only now; the stream is therefore tested
    // after it.
    out.close();
    if (!out) Fail(2);
  }

  void WriteResponseRanges(std::ostream& out) {
    for (std::size_t i = 0; i < responseNames_.size(); ++i) {
      out << responseNames_[i] << ";     " << responseMin_[i] << ";     " << responseMax_[i] << '\n';
    }
  }
  void WriteResponseErrors(std::ostream& out) {
    out << "\nResponse Errors\n";
    for (std::size_t i = 0; i < responseNames_.size(); ++i) {
      out << responseNames_[i] << ";     " << (*errors_)[i] << '\n';
    }
  }
  void WriteOptimumValues(std::ostream& out) {
    out << "\nOptimum Values\n";
    if (designNames_.size() != lower_.size() || designNames_.size() != upper_.size()) Fail(2);
    for (std::size_t i = 0; i < designNames_.size(); ++i) {
      // The value is the middle of the parameter's final range, runs included: 2 to 6 gives 4.
      out << designNames_[i] << ";     " << (upper_[i] + lower_[i]) * 0.5 << '\n';
    }
  }

  // A model file that cannot be read back is a failure, never an empty success.
  void ReadBackModelFile(std::string& text) {
    std::ifstream in(platform::PathFromWide(path_), std::ios::binary);
    if (!in) Fail(2);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) Fail(2);
    // Windows does not normally delete a file that is still open, so the stream is closed before
    // the removal.
    in.close();
    std::string normal;
    normal.reserve(content.size());
    for (std::size_t i = 0; i < content.size(); ++i) {
      // Drops a carriage return only in front of a line feed; a lone one stays in the text.
      if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') continue;
      normal += content[i];
    }
    std::error_code ec;
    // The error code is ignored on purpose of the result: a file that cannot be deleted does not
    // spoil a text already read.
    std::filesystem::remove(platform::PathFromWide(path_), ec);
    // Assigned last, so the caller's string is untouched when any earlier step fails.
    text = std::move(normal);
  }

  std::wstring path_;
  ZOR::CMOOptimizer* optimizer_;
  std::vector<std::string> designNames_;
  // Parallel to designNames_, as isInt_ is; AddDesign extends all four together.
  std::vector<double> lower_, upper_;
  std::vector<double> responseMin_, responseMax_;
  std::vector<int> isInt_;
  std::vector<std::string> responseNames_;
  std::vector<std::pair<std::vector<double>, std::vector<double>>> experiments_;
  // The caller's list, filled in place by FitModels, so it has to outlive the call of Write.
  std::vector<double>* errors_;
  std::vector<int> kinds_;
};

}  // namespace

// The caller owns the returned object and must delete it. Null pointers are accepted here and
// answered with 1 by Write.
ResponseSurface* CreateResponseSurface(const std::wstring& modelFilePath, std::vector<double>* errors,
                                       ZOR::CMOOptimizer* optimizer) {
  return new ResponseSurfaceImplementation(modelFilePath, errors, optimizer);
}

}  // namespace rsm
