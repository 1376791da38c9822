// Fixed-column number formatting of the model file.
#include <algorithm>
#include <string>

#include "numerics/model_file.h"
#include "numerics/text_writer.h"

namespace ZOR {

std::string formatFixedColumn(double value, int width, int decimals) {
  // The model blocks write their numbers with the same rule, so the whole file keeps its columns.
  return ::formatFixedInWidth(value, std::clamp(width, 1, 100), std::clamp(decimals, 0, 60));
}

bool isModelFileName(const std::string& name) { return name.find_first_of(";\r\n") == std::string::npos; }

std::string padModelName(const std::string& name) {
  if (name.size() >= 30) return name;
  return std::string(30 - name.size(), ' ') + name;
}

}  // namespace ZOR
