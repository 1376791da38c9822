// Calculator files ("*.qjc"): the four lists of a document in the framework's
// archive encoding (object lists with class tags, length-prefixed UTF-16 strings,
// little-endian numbers). Reading refuses anything it could not write back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "calculator/relations.h"

namespace numaro {

/// Longest string a file may carry, in UTF-16 code units.
inline constexpr std::uint32_t max_file_string = 1u << 16;
/// Most grid rows a module's frame may cover.
inline constexpr std::int32_t max_module_rows = 100003;
/// Highest grid row or column an object may sit at.
inline constexpr std::int32_t max_grid_index = 1 << 20;

/// The file bytes of a document.
std::string WriteDocument(const CNumaroDoc& doc);
/// Reads file bytes into `doc` (emptied first); on refusal `doc` is left empty and
/// `why` says what was wrong. Relations are re-linked and cycle-tested.
bool ReadDocument(std::string_view bytes, CNumaroDoc& doc, std::string* why = nullptr);

}  // namespace numaro
