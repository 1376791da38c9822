// The re-packing of a saved workbook: its content-type list read and written again by the
// property-tree XML writer.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tabulon {

/// The content-type list `list` as the property-tree XML writer gives it; none when it cannot be
/// read.
std::optional<std::string> RewriteContentTypesText(const std::string& list);

/// Reads the package at `file` and writes it again whole, with its content-type list rewritten
/// (RewriteContentTypesText), through one atomic replacement of `file`. Failures are silent and
/// leave `file` as it was; nothing is written elsewhere.
void RewriteContentTypes(const std::filesystem::path& file);

}  // namespace tabulon
