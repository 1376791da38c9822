// The wrapper's inner steps: names, the solver input file, the time grid, the source checks,
// the csv reader, the result files and the FMU export.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "rom/kelvane.h"
#include "rom/rom_log.h"

namespace kelvane {

// ---- names
std::wstring sanitizeEntityName(const std::wstring& name, const std::wstring& prefix, const std::wstring& defaultName);
/// Sanitised names of a list, each also valid as a VHDL identifier (no reserved word) and
/// distinct from the others and from `taken` (later ones get "_2", "_3", ...).
std::vector<std::wstring> sanitizeEntityNames(const std::vector<std::wstring>& names, const std::wstring& prefix,
                                              const std::wstring& defaultName, std::set<std::wstring>* taken = nullptr);
bool isVhdlReservedWord(const std::wstring& lowerName);

struct named_entity_settings {
  int32_t id = 0;
  std::wstring name;
};
struct probe_settings : named_entity_settings {
  probe_averaging_type type = avg;
};
struct source_settings : named_entity_settings {
  std::shared_ptr<ROM::FunctionTypeBase> function;
};
enum htc_definition_type : int32_t { constant = 0, curve = 1 };
struct htc_settings : named_entity_settings {
  htc_definition_type ambientType = constant, valueType = constant;
  PointList ambient, value;
};
enum time_definition_type : int32_t { uniform = 0, time_grid = 1, csv_file = 2 };
struct time_settings {
  time_definition_type type = uniform;
  std::vector<double> range;
  double step = 0;
  std::vector<double> timeGrid;
  std::wstring fileName;
};
struct constant_source_settings : named_entity_settings {
  double value = 0;
};

template <class Entry>
bool processNamedEntities(RomLog& log, const std::vector<Entry>& entries, std::vector<std::wstring>& modelNames,
                          std::set<int32_t>& taken, const std::function<bool(const Entry&, int32_t)>& handler) {
  for (const Entry& e : entries) {
    log.message("processing entity id %d name '%s'", e.id, e.name);
    if (e.id < 1) {
      log.write("error: entity id cannot be less than 1");
      return false;
    }
    const int32_t position = e.id - 1;
    if (static_cast<size_t>(position) >= modelNames.size()) {
      log.message("error: entity id %d is out of bounds (count in model: %d)", e.id, static_cast<int32_t>(modelNames.size()));
      return false;
    }
    if (taken.count(position)) {
      log.message("error: entity id %d name '%s' already found in config under name '%s'", e.id, e.name,
                  modelNames[position]);
      return false;
    }
    taken.insert(position);
    modelNames[position] = e.name;
    if (!handler(e, position)) return false;
  }
  return true;
}

// ---- solver input file conversions (the JSON library's hooks)
void from_json(const nlohmann::json& j, named_entity_settings& e);
void from_json(const nlohmann::json& j, probe_settings& e);
void from_json(const nlohmann::json& j, source_settings& e);
void from_json(const nlohmann::json& j, htc_settings& e);
void from_json(const nlohmann::json& j, time_settings& t);
void readHtcDefinition(const nlohmann::json& j, htc_definition_type& type, PointList& points);
nlohmann::ordered_json writeProbe(const probe_settings& p);
nlohmann::ordered_json writeHtcDefinition(htc_definition_type type, const PointList& points);
nlohmann::ordered_json writeHtcList(const std::vector<htc_settings>& list);
nlohmann::ordered_json writeConstantSourceList(const std::vector<constant_source_settings>& list);
nlohmann::ordered_json writeTimeSettings(const time_settings& t);

// ---- time grid
inline constexpr double kTimeTolerance = 2.220446049250313e-16;
/// The most points a time grid, a csv column or a pulse's break points may have.
inline constexpr size_t kMaxTimePoints = 10'000'000;
inline bool sameTime(double a, double b) { return std::abs(a - b) < kTimeTolerance; }
size_t findTimeIndex(const std::vector<double>& grid, double t);
bool buildTimeGrid(WrapperDiscrete& carrier, const std::wstring& modelFolder, const time_settings& settings);
/// The path of a csv file named in the input: absolute as is, a bare name in the model folder;
/// empty (after logging `what`'s parent-path error) for a relative path with folders.
std::filesystem::path resolveCsvPath(const std::wstring& fileName, const std::wstring& modelFolder, bool& parentError,
                                     std::wstring& parent);

// ---- sources and csv
bool readCsvColumns(const std::filesystem::path& file, std::vector<std::vector<double>>& columns);
bool checkSourceFunction(WrapperDiscrete& carrier, const std::wstring& modelFolder, const std::wstring& name,
                         std::shared_ptr<ROM::FunctionTypeBase>& function, source_function_entry& entry);

// ---- loader and results
bool loadSolverInput(WrapperDiscrete& carrier, const std::wstring& inputFile, const std::wstring& modelFolder, bool transient);
bool writeStationaryCsv(const WrapperDiscrete& c, const std::wstring& folder, const std::vector<double>& probes,
                        const std::vector<double>& surfaces, const std::vector<double>& rates);
bool writeTransientCsv(const WrapperDiscrete& c, const std::wstring& folder, const std::vector<std::vector<double>>& probes,
                       const std::vector<std::vector<double>>& surfaces, const std::vector<std::vector<double>>& rates,
                       const std::vector<std::vector<double>>& sources);
bool writeStationaryJson(const WrapperDiscrete& c, const std::wstring& folder, const std::vector<double>& probes,
                         const std::vector<double>& surfaces, const std::vector<double>& rates);
bool writeTransientJson(const WrapperDiscrete& c, const std::wstring& folder, const std::vector<std::vector<double>>& probes,
                        const std::vector<std::vector<double>>& surfaces, const std::vector<std::vector<double>>& rates,
                        const std::vector<std::vector<double>>& sources);
/// A csv field holding a name: quoted, inner quotes doubled, and a leading =, +, -, @, tab or
/// carriage return defused with an apostrophe so a spreadsheet does not run it as a formula.
std::string csvName(const std::wstring& name);
/// A MATLAB single-quoted char literal of the name (quotes doubled, line breaks refused).
std::string matlabString(const std::wstring& name);

// ---- FMU
bool exportFmuPackage(const std::wstring& modelFolder, const char* name, const std::wstring& outputFolder,
                      const std::wstring& searchFolder);
std::string zipEntryName(const std::filesystem::path& relative);
bool zipFolder(const std::filesystem::path& folder, const std::filesystem::path& archive);

}  // namespace kelvane
