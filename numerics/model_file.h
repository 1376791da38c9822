// The response-surface model file: the body that the compact-model builder writes for the viewer (the
// polynomial and kriging models, the design values of the runs and the bounds), and the fixed-column
// number formatting that keeps every value inside its column.
#pragma once

#include <string>

namespace ZOR {

/// Formats value right-aligned in exactly width characters (width 7..100): fixed notation with the given
/// decimals when it fits; otherwise with as many decimals as fit; a value too large even for that in
/// exponent notation with as many digits as fit. So a number never widens its column and never shifts
/// the rest of its line. The model blocks' own numbers follow the same rule. NaN and infinities are written
/// as "nan", "inf", "-inf", right-aligned. Independent of the process locale ('.' as decimal point).
std::string formatFixedColumn(double value, int width, int decimals);

/// True when the name can stand in the model file as it is: it holds no ';' (the separator of the
/// names and bounds lines) and no line break (every name is read as one line).
bool isModelFileName(const std::string& name);

/// The name right-aligned in 30 characters; a name of 30 characters or more is returned whole.
std::string padModelName(const std::string& name);

}  // namespace ZOR
