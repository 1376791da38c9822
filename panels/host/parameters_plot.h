// A parameters plot as the panels' toolbars see it: a host object that answers this query has a
// current value (the position of the plot's time or moment cursor) and formats values as the
// plot shows them. The time-history button's text carries the current value's text.
#pragma once

#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"

class IZNQParametersPlot : public virtual IZNQUnknown {
 public:
  /// The plot's operation 2: the text of `value` as the plot shows it (`mode` 1: with its unit
  /// and precision), its unit's text in `unitText` and the whole in `valueText`.
  virtual void FormatValue(double value, int mode, CZNQString& unitText, CZNQString& valueText) = 0;
  /// The plot's operation 3: the value at the plot's current position.
  virtual double GetCurrentValue() = 0;
};
