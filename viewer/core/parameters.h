// Design and response parameters of a loaded model, and the name-to-id map
// that numbers design names while a model file is read.
#pragma once

#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace plenaro {

class MyFunction;

/// A named value with bounds and an optimum (the start position of a design parameter).
class Parameter {
 public:
  Parameter(const QString& name, double lowerBound, double upperBound, double optimumValue)
      : name_(name), lowerBound_(lowerBound), upperBound_(upperBound), optimumValue_(optimumValue) {}
  virtual ~Parameter() = default;

  /// The parameter's name as read from the file.
  const QString& name() const { return name_; }
  /// The current value (a response evaluates itself anew on every call).
  virtual double value() { return value_; }
  /// Stores the current value.
  void setValue(double value) { value_ = value; }
  double lowerBound() const { return lowerBound_; }
  double upperBound() const { return upperBound_; }
  /// Stores both bounds as given; their order is not checked.
  void setBounds(double lower, double upper) {
    lowerBound_ = lower;
    upperBound_ = upper;
  }
  double optimumValue() const { return optimumValue_; }
  void setOptimumValue(double value) { optimumValue_ = value; }

 protected:
  QString name_;
  double value_ = 0.0;  // defined start; the controller sets it before the first evaluation
  double lowerBound_;
  double upperBound_;
  double optimumValue_;
};

/// An input of the model, moved by a slider.
class DesignParameter : public Parameter {
 public:
  using Parameter::Parameter;
  /// Whether the model holds the parameter as positions 0, 1, ... of a list of values.
  bool isDiscrete() const { return discrete_; }
  /// The values the positions stand for, in position order (may be fewer than the positions,
  /// or none when the study gave none).
  const std::vector<QString>& listedValues() const { return listedValues_; }
  void setListedValues(std::vector<QString> values) {
    discrete_ = true;
    listedValues_ = std::move(values);
  }

 private:
  bool discrete_ = false;
  std::vector<QString> listedValues_;
};

/// An output of the model; owns the function that computes it from the design values.
class ResponseParameter : public Parameter {
 public:
  /// Takes ownership of function; the error starts at 100.0 (unknown).
  ResponseParameter(const QString& name, MyFunction* function, double lowerBound, double upperBound,
                    double optimumValue);
  ~ResponseParameter() override;

  /// Evaluates the function at the current design values, keeps and returns the result.
  double value() override;
  /// Relative error of the model as a fraction (0.025 is 2.5 %).
  double error() const { return error_; }
  void setError(double error) { error_ = error; }
  /// name + " (+/- " + error in percent with the given decimals + "%)".
  QString labelText(int decimals) const;
  MyFunction* function() const { return function_.get(); }

 private:
  std::unique_ptr<MyFunction> function_;
  double error_ = 100.0;
};

/// A point of the geometry a response may be attached to; nothing in the viewer creates one.
struct GeometricNode {
  QString parameterName;  ///< name of the response parameter the node refers to
};

/// Dense ids 0, 1, 2, ... in order of first request; names compare exactly.
template <typename T>
class IDMapping {
 public:
  virtual ~IDMapping() = default;
  /// The name's id; an unknown name gets the next id.
  virtual int getId(const T& name) {
    auto [it, inserted] = ids_.emplace(name, counter_);
    if (inserted) ++counter_;
    return it->second;
  }
  /// Whether the name has an id already.
  bool contains(const T& name) const { return ids_.count(name) != 0; }
  /// Forgets every name; ids start again at 0.
  void clear() {
    ids_.clear();
    counter_ = 0;
  }
  int size() const { return counter_; }

 private:
  std::map<T, int> ids_;
  int counter_ = 0;
};

}  // namespace plenaro
