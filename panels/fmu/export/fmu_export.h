// The project's own FMU: its model description built from the panel's links, the package that
// carries it with the product's slave libraries, and the project files that go into it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "panels/fmu/fmi_xml/fmi_model.h"

struct ProjectEntry;

namespace fmu_export {

/// "from_veltra_N" for 1001..1999, "to_veltra_N" for 2001 and above, else "internal_" + reference.
std::wstring variable_name(std::int32_t valueReference);
/// "veltra_" + the text with every run of characters other than ASCII letters, digits and "_"
/// turned into one "_", cut to kMaxModelIdentifier characters: a C identifier on every platform.
std::wstring make_model_identifier(const std::wstring& text);
inline constexpr std::size_t kMaxModelIdentifier = 64;

std::shared_ptr<fmi_xml::fmiModelDescription_t> create_model_description(const std::wstring& description,
                                                                         const std::wstring& guid,
                                                                         const std::wstring& generationTool);
/// An input the master sets: start = the entry's value, initial exact.
void add_input_variable(fmi_xml::fmiModelDescription_t& model, const std::wstring& name, const ProjectEntry& entry,
                        std::uint32_t valueReference, const std::wstring& unit);
/// An output the project calculates: no start value, listed in Outputs and InitialUnknowns.
void add_output_variable(fmi_xml::fmiModelDescription_t& model, const std::wstring& name, const ProjectEntry& entry,
                         std::uint32_t valueReference, const std::wstring& unit);

struct UnitRecord {
  std::int32_t exponents[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  double factor = 1.0, offset = 0.0;
};
using unit_table = std::unordered_map<std::wstring, UnitRecord>;
void add_unit_definitions(fmi_xml::fmiModelDescription_t& model, const unit_table& units);

/// Whether the description can be exported: a co-simulation element and at least one variable.
bool has_variables(const fmi_xml::fmiModelDescription_t& model);

// ---- project files

/// One file to pack: 2 = required, 0 or 1 = packed when it can be.
struct project_file {
  std::wstring path;
  std::int32_t requirement = 0;
  std::wstring archive_name;
  /// When set, the bytes to pack instead of the file (a rewritten copy of the main file).
  std::shared_ptr<const std::string> contents;
};

/// Backslash or slash.
bool IsPathSeparator(wchar_t c);
std::wstring join_path(const std::wstring& a, const std::wstring& b);
/// Folder (up to and including the last separator) and base name (without its last extension).
std::pair<std::wstring, std::wstring> split_project_path(const std::wstring& path);
std::wstring trailing_components(const std::wstring& path, int count);
std::wstring parent_folder(const std::wstring& path);
std::wstring read_utf8_text_file(const std::wstring& path);
bool write_utf8_text_file(const std::wstring& path, const std::wstring& text);

class project_file_set {
 public:
  /// The set of the main file; excludeResults leaves the result files (.cpt, .fld, .smd, .sms,
  /// .x_t) out. The main file itself is never changed: its rewritten text is packed instead.
  project_file_set(const std::wstring& mainFile, bool excludeResults);
  std::wstring add(const std::wstring& name, std::int32_t requirement);
  void add_files_ending_with_any(const std::wstring& folder, std::int32_t requirement, const std::wstring& a,
                                 const std::wstring& b);
  /// Adds the files the text quotes (matching the pattern) and, when asked, gives the main
  /// file's entry the text with those paths below "${CONFIGDIR}".
  void rewrite_paths(const std::wstring& path, std::int32_t requirement, const std::wstring& pattern, bool rewrite);

  std::wstring base_name;
  std::wstring folder;
  std::unordered_set<std::wstring> seen;
  std::vector<project_file> entries;
};

// ---- the package

/// The slave description naming the project folder; empty when the model has no folder.
std::string slave_description_text(const fmi_xml::fmiModelDescription_t& model);

/// Writes the FMU: slave libraries of commonBinDir under the model identifier, the project files
/// under "resources/", the model description and, without files, the slave description. The
/// archive is written beside the target and renamed over it only when complete; on false the
/// previous file is untouched and `error` says why.
bool write_fmu(const std::shared_ptr<fmi_xml::fmiModelDescription_t>& model, const std::wstring& target,
               const std::wstring& projectFolder, const std::vector<project_file>& files,
               const std::wstring& commonBinDir, std::string& error);

}  // namespace fmu_export
