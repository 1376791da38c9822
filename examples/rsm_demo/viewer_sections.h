// The sections the demos append to a model body for the viewer, as a study does.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// The sections a study appends to the model body for the viewer: response ranges (continuing the
// body's bounds), the errors relative to each response's range, and the centres of the design ranges.
inline bool append_viewer_sections(const char* path, const std::vector<std::string>& params,
                                   const std::vector<double>& lower, const std::vector<double>& upper,
                                   const std::vector<std::string>& responses,
                                   const std::vector<std::vector<double>>& values, const std::vector<double>& ratios) {
  FILE* f = std::fopen(path, "ab");
  if (!f) return false;
  for (std::size_t r = 0; r < responses.size(); ++r) {
    double lo = values[0][r], hi = values[0][r];
    for (const auto& y : values) {
      lo = std::min(lo, y[r]);
      hi = std::max(hi, y[r]);
    }
    std::fprintf(f, "%s;     %#.8g;     %#.8g\r\n", responses[r].c_str(), lo, hi);
  }
  std::fprintf(f, "\r\nResponse Errors\r\n");
  for (std::size_t r = 0; r < responses.size(); ++r)
    std::fprintf(f, "%s;     %#.8g\r\n", responses[r].c_str(), ratios[r]);
  std::fprintf(f, "\r\nOptimum Values\r\n");
  for (std::size_t i = 0; i < params.size(); ++i)
    std::fprintf(f, "%s;     %#.8g\r\n", params[i].c_str(), 0.5 * (lower[i] + upper[i]));
  return std::fclose(f) == 0;
}
