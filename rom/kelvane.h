// The wrapper library's one exported class: a host hands it a thermal network, lets the engine
// generate a reduced-order model from it, saves and exports the model, and solves saved models
// from a solver input file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/rom_engine/qelvar.h"

#define KELVANE_API __attribute__((visibility("default")))

namespace kelvane {

using rom_engine::PointList;
using rom_engine::ResistanceEntry;
using rom_engine::source_function_entry;

enum probe_averaging_type : int32_t { avg = 0, max = 1 };
enum RomSolverOutputFormat : int32_t { csv = 0, json = 1 };

/// The network, the names and values pulled from a model, and a solve's input.
class KELVANE_API WrapperDiscrete : public rom_engine::IDiscrete {
 public:
  /// Draws a fresh modelGuid: a version-4 UUID from the system's random source, lower case.
  WrapperDiscrete();

  double initialTemperature = 0;
  std::vector<double> cellVolumes;
  std::vector<double> cellThermalMasses;
  std::vector<ResistanceEntry> internalResistances;
  std::vector<ResistanceEntry> externalResistances;
  std::vector<std::vector<int32_t>> probeCells;
  std::vector<std::vector<double>> probeWeights;
  std::vector<std::vector<int32_t>> maxTempProbeCells;
  std::vector<std::vector<int32_t>> sourceCells;
  std::vector<std::vector<int32_t>> htcData;
  std::vector<std::wstring> sourceNames;
  std::vector<std::wstring> probeNames;
  std::vector<std::wstring> maxTempProbeNames;
  std::vector<std::wstring> htcNames;
  std::vector<std::string> auxTexts1, auxTexts2, auxTexts3;
  std::vector<std::pair<std::string, double>> auxRecords;
  std::vector<double> htcValues;
  std::vector<double> htcAmbients;
  std::vector<PointList> htcValueCurves, htcAmbientCurves;
  std::vector<double> sourceValues;
  std::vector<std::pair<double, double>> htcRanges;
  std::vector<double> solveTimeGrid;
  std::vector<source_function_entry> sourceFunctions;
  std::set<int32_t> configuredProbeIds;
  std::unordered_map<int32_t, std::pair<probe_averaging_type, int32_t>> probeSlots;
  int32_t outputBegin = 0, outputEnd = 0;
  std::string modelGuid;

  // The engine's interface, in its order.
  const std::vector<double>& getCellVolumes() const override { return cellVolumes; }
  const std::vector<double>& getCellThermalMasses() const override { return cellThermalMasses; }
  const std::vector<ResistanceEntry>& getInternalResistances() const override { return internalResistances; }
  const std::vector<ResistanceEntry>& getExternalResistances() const override { return externalResistances; }
  const std::vector<std::vector<int32_t>>& getProbeCells() const override { return probeCells; }
  const std::vector<std::vector<double>>& getProbeWeights() const override { return probeWeights; }
  const std::vector<std::vector<int32_t>>& getMaxTempProbeCells() const override { return maxTempProbeCells; }
  const std::vector<std::vector<int32_t>>& getSourceCells() const override { return sourceCells; }
  const std::vector<std::vector<int32_t>>& getHtcData() const override { return htcData; }
  const std::vector<std::pair<double, double>>& getHtcRanges() const override { return htcRanges; }
  void copySourceNames(std::vector<std::wstring>& out) const override { out = sourceNames; }
  void copyProbeNames(std::vector<std::wstring>& out) const override { out = probeNames; }
  void copyMaxTempProbeNames(std::vector<std::wstring>& out) const override { out = maxTempProbeNames; }
  void copyHtcNames(std::vector<std::wstring>& out) const override { out = htcNames; }
  std::vector<double>& copyHtcValues(std::vector<double>& out) const override { return out = htcValues; }
  std::vector<double>& copyHtcAmbients(std::vector<double>& out) const override { return out = htcAmbients; }
  std::vector<double>& copySourceValues(std::vector<double>& out) const override {
    return out = sourceValues;
  }
  double getInitialTemperature() const override { return initialTemperature; }
  std::string getModelGuid() const override { return modelGuid; }
  void copyAuxTexts1(std::vector<std::string>& out) const override { out = auxTexts1; }
  void copyAuxTexts2(std::vector<std::string>& out) const override { out = auxTexts2; }
  void copyAuxTexts3(std::vector<std::string>& out) const override { out = auxTexts3; }
  void copyAuxRecords(std::vector<std::pair<std::string, double>>& out) const override { out = auxRecords; }
  uint64_t getHtcRangeCount() const override { return htcRanges.size(); }
  /// Empties and frees htcData, externalResistances, internalResistances, cellThermalMasses.
  void releaseNetworkData() override;
  /// Empties and frees cellVolumes, then probeWeights.
  void releaseVolumeData() override;

  /// "config.json" in folder; false when it cannot be written.
  bool writeInputTemplate(const std::wstring& folder) const;
  /// "rom_parameters.m" in folder; false when it cannot be written.
  bool writeParameterScript(const std::wstring& folder, const std::wstring& generator) const;
};

class KELVANE_API Kelvane {
 public:
  Kelvane();
  ~Kelvane();
  Kelvane(const Kelvane&) = delete;
  Kelvane& operator=(const Kelvane&) = delete;

  // Setters: a positive count needs a pointer to that many elements (std::invalid_argument
  // otherwise); a negative count throws std::length_error after the list is emptied.
  void setInitialTemperature(double t);
  void setCellVolumeData(int32_t n, const double* volumes);
  void setCellThermalMassData(int32_t n, const double* masses);
  /// n entries (first[i], second[i], firstValues[i], secondValues[i]).
  void setInternalResistanceData(int32_t n, const int32_t* first, const int32_t* second,
                                 const double* firstValues, const double* secondValues);
  void setExternalResistanceData(int32_t n, const int32_t* first, const int32_t* second,
                                 const double* firstValues, const double* secondValues);
  void setProbeData(int32_t n, const int32_t* counts, const int32_t* const* cells, const double* const* weights);
  void setMaxTempProbeData(int32_t n, const int32_t* counts, const int32_t* const* cells);
  void setSourceData(int32_t n, const int32_t* counts, const int32_t* const* cells);
  void setHTCData(int32_t n, const int32_t* counts, const int32_t* const* cells);
  void setSourceNames(int32_t n, const wchar_t* const* names);
  void setProbeNames(int32_t n, const wchar_t* const* names);
  void setMaxTempProbeNames(int32_t n, const wchar_t* const* names);
  void setHtcNames(int32_t n, const wchar_t* const* names);
  void setHTCValues(int32_t n, const double* values);
  void setHTCAmbients(int32_t n, const double* values);
  void setSourceValues(int32_t n, const double* values);
  void setHTCRanges(int32_t n, const double* lows, const double* highs);

  /// order: sub-steps per grid interval of a transient solve; tolerance: the θ of the scheme.
  bool generateModel(int32_t order, double tolerance, int32_t n, const double* lows, const double* highs, void* comm,
                     const wchar_t* logFile);
  bool loadModel(const wchar_t* path, int32_t& probeCount, int32_t& faceCount);
  /// The first two flags reach the engine swapped (its save takes the matrices first, the
  /// netlist second); skipTemplate leaves out "config.json".
  bool saveModel(const wchar_t* path, bool writeNetlist, bool writeMatrices, bool writeSummary, bool skipTemplate,
                 const wchar_t* text);
  bool saveNetlistVHDL(const wchar_t* name, const wchar_t* path, int32_t n, const double* values);
  bool saveNetlistWithTwoVariablesPerPort(const wchar_t* path, int32_t n, const double* values);
  bool exportBCIVHDL(const wchar_t* modelPath, const wchar_t* name, const wchar_t* outputPath);
  bool exportBCIVHDL(const wchar_t* name, const wchar_t* outputPath);
  bool exportFMU(const wchar_t* modelPath, const char* name, const wchar_t* outputFolder, const wchar_t* searchFolder);
  bool solveModel(const wchar_t* modelFolder, const wchar_t* inputFile, const wchar_t* outputFolder, int32_t formatCount,
                  const RomSolverOutputFormat* formats, bool keepCurrentLog, bool transient);

  std::string getModelGuid() const;
  WrapperDiscrete* carrier() { return carrier_.get(); }
  rom_engine::IRomModel* model() { return model_.get(); }

 private:
  void pullModelNames();
  std::unique_ptr<WrapperDiscrete> carrier_;
  std::unique_ptr<rom_engine::IRomModel> model_;
};

}  // namespace kelvane
