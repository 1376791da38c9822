/*
 * Implements the response parameter, whose value is computed anew from the current design values
 * on each read.
 */
#include "viewer/core/parameters.h"

#include "viewer/core/functions.h"

namespace plenaro {

ResponseParameter::ResponseParameter(const QString& name, MyFunction* function, double lowerBound,
                                     double upperBound, double optimumValue)
    : Parameter(name, lowerBound, upperBound, optimumValue), function_(function) {}

// Defaulted here because deleting the owned function needs the complete MyFunction, which the
// header only forward-declares.
ResponseParameter::~ResponseParameter() = default;

double ResponseParameter::value() {
  value_ = function_ ? function_->evaluate() : 0.0;
  return value_;
}

QString ResponseParameter::labelText(int decimals) const {
  return name_ + " (+/- " + QString::number(error_ * 100.0, 'f', decimals) + "%)";
}

}  // namespace plenaro
