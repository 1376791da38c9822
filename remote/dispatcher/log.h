// Log lines of the dispatcher: level 0 progress, 1 recoverable problem, 2 failure.
#pragma once

#include <string_view>

/// Writes one line to the product log.
void dlog(int level, std::string_view text);
