// The user parameters of a stand-in project, as its document (standin.json) keeps them under
// "userParameters": read for the user-parameters manager, and written back so that the next
// solve binds the new values. A parameter may drive a feature parameter of the project (the
// heat source's power, say): writing it sets that feature parameter too.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace standin {

struct UserParameterRecord {
  std::wstring uuid;
  std::wstring name;
  int quantity = 42;  ///< "kind": the quantity id, 42 a plain number
  int type = 2;       ///< "type", kept as the document has it
  double value = 0;   ///< in the quantity's base units
  /// "expression": a formula over other user parameters by "{uuid}"; empty for a number.
  std::wstring expression;
  int visible = 3;  ///< "visible": bit 1 set while shown in the root assembly
  std::wstring component, componentUuid;
  /// "drives": the feature item's uuid and the parameter's id it sets; empty for none.
  std::wstring drivesFeature, drivesParameter;
  /// The driven feature parameter's quantity as read (0 for none); not written.
  int drivenQuantity = 0;
};

/// A value of the project that a formula may name besides the user parameters: its token
/// (without braces, "DIMENSION:FinHeight") and the name users see ("FinHeight").
struct FormulaReference {
  std::wstring token;
  std::wstring name;
};

/// What the user-parameters manager reads of a project at once.
struct UserParameterProject {
  std::wstring name;  ///< the document's name, the root of new parameters
  std::vector<UserParameterRecord> parameters;
  std::vector<FormulaReference> dimensions, variables;
};

/// The project's name, user parameters and formula references; empty with `error` when the
/// document cannot be read.
std::optional<UserParameterProject> ReadUserParameterProject(const std::filesystem::path& document,
                                                            std::string& error);

/// The document's user parameters in order; empty with `error` when it cannot be read.
std::optional<std::vector<UserParameterRecord>> ReadUserParameters(const std::filesystem::path& document,
                                                                   std::string& error);

/// Replaces the document's user parameters by `parameters`: expressions are evaluated over the
/// others' values (in the order they depend on each other), the dimensions ("{DIMENSION:name}")
/// and the CAD variables ("{CAD_VARIABLE:document:name}"), and the driven feature parameters
/// take the values. All or nothing: on an unreadable document, a driven parameter the project
/// lacks, a formula that depends on itself or has no value, or a failed write, false with
/// `error` and the document untouched.
bool WriteUserParameters(const std::filesystem::path& document, const std::vector<UserParameterRecord>& parameters,
                         std::string& error);

/// Makes a user parameter `name` of a feature parameter (the item's uuid, the parameter's id), as
/// the host does when the user links one: its value and quantity are the feature parameter's,
/// its component the feature item, and it drives that parameter from then on. False with `error`
/// when the project has no such parameter or the document cannot be written.
bool AddDrivingUserParameter(const std::filesystem::path& document, const std::wstring& feature,
                             const std::wstring& parameter, const std::wstring& name, std::string& error);

/// Whether `name` is already a name the solver binds for something other than a user
/// parameter (a CAD variable, dimension, design-table entry or feature parameter): a user
/// parameter of that name would make the project's formulas ambiguous.
bool IsProjectNameTaken(const std::filesystem::path& document, const std::wstring& name);

/// A new parameter's identity.
std::wstring NewUserParameterUuid();

}  // namespace standin
