// The study module's sink for the numerics' log: every finished text becomes a progress
// line (level 0) of the product log; nothing is kept.
#pragma once
#include <string>

#include "numerics/zor_log.h"

/// A log with mask 0 and no chained log that forwards each text to the product log at level 0.
class ZNQZORLogFile : public ZORLog {
 public:
  void write(std::string text) override;
};
