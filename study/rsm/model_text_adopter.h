// The model text adopter: rewrites a complete response-surface model text with one extra response
// "Cost Function", a copy of the last model (its block, its range line and its error line), and
// turns square brackets into parentheses on lines that hold both kinds, so [K] reaches the viewer as (K).
#pragma once

#include <iosfwd>

/// Parses the whole input, then writes the adopted text; true on success. Nothing is written when
/// the parse fails; a failure while writing leaves what was written (callers remove the file).
bool AdoptModelText(std::istream& input, std::ostream& output);
