// The re-packing of a saved workbook: its content-type list read and written again by the
// property-tree XML writer, and the package zipped anew in the saved file's place.
#pragma once

#include <filesystem>

namespace tabulon {

/// Unzips the package at `file` into a private folder under the temporary directory, writes its
/// "[Content_Types].xml" again through the property-tree XML reader and writer, zips the folder
/// into a new file beside `file` (never over an existing one) and renames it over `file`.
/// Failures are silent and leave `file` as it was; the private folder is removed in every case.
void RewriteContentTypes(const std::filesystem::path& file);

}  // namespace tabulon
