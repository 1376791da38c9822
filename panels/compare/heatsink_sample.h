// Two configurations of the heatsink example, calculated by the stand-in's model and written as
// result folders, for the compare panel's tests and its picture.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "study/controller/compare_session.h"

namespace compare_panel {

/// Calculates "Default" and "Tall fins" (fin height 30 mm) of the example document
/// `standinJson` into folder/<configuration>/ and gives the two projects to compare; empty
/// when the document cannot be read or a result cannot be written (`error` says why).
std::vector<CompareProject> WriteHeatsinkConfigurations(const std::filesystem::path& standinJson,
                                                        const std::filesystem::path& folder, std::string& error);

}  // namespace compare_panel
