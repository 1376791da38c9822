// The host data files of the stand-in core: for a request code, the settings tree with the
// document's parameters, dimensions, design table, goals, materials, variables, user
// parameters, computation domain and units, in the study settings format.
#pragma once

#include <filesystem>
#include <string>

#include "standin/solver/standin_model.h"

namespace standin {

/// Request bits the host data files answer.
enum HostDataBits : int {
  kFeatureParameters = 1,
  kDimensions = 2,
  kDesignTable = 4,
  kGoals = 8,
  kMaterials = 16,
  kUnitsOnly = 32,
  kRadiativeSurfaces = 64,
  kContactConductances = 128,
  kResistanceMaterials = 256,
  kDocumentsWithVariables = 512,  ///< the variables grouped by document (the stand-in always groups them)
  kVariables = 1024,
  kUserParameters = 2048,
  kHiddenItems = 4096,  ///< with the items the user hid (the stand-in lists them all with their flags)
};

/// The units converter state of the document: canonical JSON with sorted keys.
std::string UnitsState(const Json& doc);
/// Standard base64 with padding.
std::string Base64(std::string_view bytes);

/// Writes the data file of `code` for the document `doc` in configuration `configuration`;
/// false, with any old file untouched, when the code holds no known bit or the file cannot be
/// written.
bool WriteHostDataFile(const Json& doc, const std::string& configuration, int code,
                       const std::filesystem::path& path);

}  // namespace standin
