// The lists only the product core knows, read from the data files the project writes on request:
// the CAD variables of the model's documents, the model's dimensions, and the user and feature
// parameters of the project, turned into the rows of the equation-goal panel's lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_string.h"

class CZNQProjectSettings;
class IZNQGUIProject;

namespace equation_goal_panel {

/// Request codes of the data files.
inline constexpr int kRequestCadVariables = 1536, kRequestDimensions = 2, kRequestParameters = 7681;

/// One row of the CAD variable list: kind 1 a document row (name = the document, document
/// empty), kind 2 a variable row (its name and its document's name).
struct SCadVariableRow {
  int kind = 0;
  CZNQString name;
  CZNQString document;
};

/// One row of the parameter list (kind 0 header, 1 parameter).
struct SEquationGoalParamRow {
  SEquationGoalParamRow() = default;
  SEquationGoalParamRow(std::uint8_t kind, std::uint8_t hidden, CZNQString name, CZNQString displayText, int level,
                        CZNQString parentName, CZNQString featureId, int featureType, int parameterType, double value,
                        CZNQString identifier, std::uint8_t dependent);
  std::uint8_t kind = 0;
  std::uint8_t hidden = 0;
  int level = 0;
  CZNQString name;
  CZNQString displayText;
  CZNQString parentName;
  CZNQString featureId;
  int featureType = 0;
  int parameterType = -1;
  double value = 0;
  CZNQString identifier;
  std::uint8_t dependent = 0;
};

/// Feature type of a user parameter row.
inline constexpr int kUserParameterFeatureType = 175;

/// Opens the file (UTF-8), makes its folder the tree's base folder and reads the settings text
/// after its first two lines; false when the file cannot be opened.
bool LoadHostDataFile(CZNQProjectSettings& tree, const std::wstring& path);

/// Asks the project for the data file of a request code at a fresh temporary path, reads it
/// and removes the file; false (tree untouched) when the project wrote nothing readable.
bool RequestHostDataFile(const boost::shared_ptr<IZNQGUIProject>& project, int request, CZNQProjectSettings& tree);

/// The rows of a CAD variables tree (request 1536).
std::vector<SCadVariableRow> CadVariableRows(const CZNQProjectSettings& tree);
/// The dimension names of a dimensions tree (request 2).
std::vector<CZNQString> DimensionNames(const CZNQProjectSettings& tree);
/// The parameter rows of a parameters tree (request 7681).
std::vector<SEquationGoalParamRow> ParameterRows(const CZNQProjectSettings& tree);

/// Clears the rows and fills them from the project's parameters file.
void ReadParameterRows(const boost::shared_ptr<IZNQGUIProject>& project, std::vector<SEquationGoalParamRow>& rows);
/// Clears the names and fills them from the project's dimensions file.
void ReadDimensionNames(const boost::shared_ptr<IZNQGUIProject>& project, std::vector<CZNQString>& names);
/// The project's CAD variable rows; empty when the file could not be read.
std::vector<SCadVariableRow> ReadCadVariableRows(const boost::shared_ptr<IZNQGUIProject>& project);

}  // namespace equation_goal_panel
