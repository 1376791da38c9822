// The reduced-order-model engine's interface: the carrier it pulls a network from, the models it
// generates, saves and loads, their solver, and the source time functions. The model kept is the
// full RC network of the carrier (no further reduction), saved as "model.rom".
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ROM {

enum FunctionType : int32_t {
  Constant = 0, Linear = 1, PowerLaw = 2, Exponential = 3, Sinusoidal = 4, Gaussian = 5, Pulse = 6,
  DoubleExponential = 7, PID = 8, CSV = 9, PiecewiseLinear = 10, Step = 11,
};

/// A source's power over time. Parameters are kept by their input-file names.
class FunctionTypeBase {
 public:
  int32_t kind = Constant;
  std::map<std::string, double> parameters;
  std::vector<double> times;   // piecewise-linear points (kinds 9 and 10)
  std::vector<double> values;
  std::wstring fileName;       // kind 9
  int32_t probeID = 0;         // kind 8: 1-based as read, 0-based once checked

  double parameter(const std::string& name) const;
  /// Reads the kind's parameters from the source object; throws std::invalid_argument naming a
  /// missing or non-numeric member.
  void read(const nlohmann::json& source);
  /// Power at time t: constants and piecewise-linear kinds (held beyond their ends).
  double evaluate(double t) const;
};

std::shared_ptr<FunctionTypeBase> createUserFunctionByName(const std::string& type);
std::shared_ptr<FunctionTypeBase> createUserFunctionByType(int32_t kind);

}  // namespace ROM

namespace rom_engine {

/// A resistance between two nodes, its two parts in series. Internal: two cells, each part the
/// cell's share of the path to their common face (K/W). External: a cell and an HTC surface, the
/// first part the cell's path to its face (K/W), the second the face's resistance at a
/// coefficient of 1 W/m^2/K (K/W, that is 1 / area).
struct ResistanceEntry {
  int32_t firstIndex = 0;
  int32_t secondIndex = 0;
  double firstValue = 0;
  double secondValue = 0;
};

struct source_function_entry {
  int16_t state = 0;
  double startTime = 0;
  double endTime = 0;
  std::vector<std::shared_ptr<ROM::FunctionTypeBase>> functions;
};

using PointList = std::vector<std::pair<double, double>>;

/// What the engine pulls from the host's network, in this order. A copy operation replaces the
/// caller's list with the member's contents (the member itself may be passed).
class IDiscrete {
 public:
  virtual ~IDiscrete() = default;
  virtual const std::vector<double>& getCellVolumes() const = 0;
  virtual const std::vector<double>& getCellThermalMasses() const = 0;
  virtual const std::vector<ResistanceEntry>& getInternalResistances() const = 0;
  virtual const std::vector<ResistanceEntry>& getExternalResistances() const = 0;
  virtual const std::vector<std::vector<int32_t>>& getProbeCells() const = 0;
  virtual const std::vector<std::vector<double>>& getProbeWeights() const = 0;
  virtual const std::vector<std::vector<int32_t>>& getMaxTempProbeCells() const = 0;
  virtual const std::vector<std::vector<int32_t>>& getSourceCells() const = 0;
  virtual const std::vector<std::vector<int32_t>>& getHtcData() const = 0;
  virtual const std::vector<std::pair<double, double>>& getHtcRanges() const = 0;
  virtual void copySourceNames(std::vector<std::wstring>& out) const = 0;
  virtual void copyProbeNames(std::vector<std::wstring>& out) const = 0;
  virtual void copyMaxTempProbeNames(std::vector<std::wstring>& out) const = 0;
  virtual void copyHtcNames(std::vector<std::wstring>& out) const = 0;
  virtual std::vector<double>& copyHtcValues(std::vector<double>& out) const = 0;
  virtual std::vector<double>& copyHtcAmbients(std::vector<double>& out) const = 0;
  virtual std::vector<double>& copySourceValues(std::vector<double>& out) const = 0;
  virtual double getInitialTemperature() const = 0;
  virtual std::string getModelGuid() const = 0;
  virtual void copyAuxTexts1(std::vector<std::string>& out) const = 0;
  virtual void copyAuxTexts2(std::vector<std::string>& out) const = 0;
  virtual void copyAuxTexts3(std::vector<std::string>& out) const = 0;
  virtual void copyAuxRecords(std::vector<std::pair<std::string, double>>& out) const = 0;
  virtual uint64_t getHtcRangeCount() const = 0;
  /// Lets the engine free the network lists once it has read them.
  virtual void releaseNetworkData() = 0;
  virtual void releaseVolumeData() = 0;
};

class IRomModel {
 public:
  virtual ~IRomModel() = default;
  /// Always writes "model.rom"; writeMatrices adds "K.mtx" and "C.mtx", writeNetlist
  /// "network.cir", writeSummary "summary.txt". The fourth flag is the host's.
  virtual bool save(const std::wstring& folder, bool writeMatrices, bool writeNetlist, bool writeSummary, bool hostFlag) = 0;
  virtual bool saveNetlistWithTwoVariablesPerPort(const std::wstring& path, const std::vector<double>& values) = 0;
  virtual bool saveNetlistVHDL(const std::string& name, const std::wstring& path, const std::vector<double>& values,
                               const std::string& prefix) = 0;
  virtual bool exportBCIVHDL(const std::wstring& path, const std::string& name) = 0;
  virtual bool generateModelDescription(const std::wstring& folder, const std::string& identifier, const std::string& tool) = 0;
  virtual void getProbeNames(std::vector<std::wstring>& out) const = 0;
  virtual void getMaxTempProbeNames(std::vector<std::wstring>& out) const = 0;
  virtual void getSourceNames(std::vector<std::wstring>& out) const = 0;
  virtual void getHtcNames(std::vector<std::wstring>& out) const = 0;
  virtual void getHtcValues(std::vector<double>& out) const = 0;
  virtual void getHtcAmbients(std::vector<double>& out) const = 0;
  virtual void getSourceValues(std::vector<double>& out) const = 0;
  virtual void getHtcRanges(std::vector<std::pair<double, double>>& out) const = 0;
  virtual double getInitialTemperature() const = 0;
  virtual int getProbeCount() const = 0;
  virtual int getFaceCount() const = 0;
  virtual void setSourceNames(const std::vector<std::wstring>& names) = 0;
  virtual void setProbeNames(const std::vector<std::wstring>& names) = 0;
  virtual void setHtcNames(const std::vector<std::wstring>& names) = 0;
};

class IRomModelSolver {
 public:
  virtual ~IRomModelSolver() = default;
  virtual bool solveStationary(const std::vector<double>& htcValues, const std::vector<double>& htcAmbients,
                               const std::vector<double>& sourceValues, std::vector<double>& probeT,
                               std::vector<double>& surfaceT, std::vector<double>& rates, std::vector<double>& cellT) = 0;
  virtual bool solveTransient(const std::vector<PointList>& htcValueCurves, const std::vector<PointList>& htcAmbientCurves,
                              double initial, const std::vector<double>& grid,
                              const std::vector<source_function_entry>& sources,
                              std::vector<std::vector<double>>& probeSeries, std::vector<std::vector<double>>& surfaceSeries,
                              std::vector<std::vector<double>>& rateSeries, std::vector<std::vector<double>>& sourcePowers,
                              std::vector<double>& extra1, std::vector<double>& extra2) = 0;
};

class RomEngine {
 public:
  RomEngine() = default;
  explicit RomEngine(IDiscrete* carrier) : carrier_(carrier) {}
  void setLogFile(const std::wstring& path, bool append);
  /// order and tolerance are kept in the model; the ranges are one (low, high) per surface.
  std::unique_ptr<IRomModel> generateModel(int order, double tolerance, const std::vector<std::pair<double, double>>& ranges,
                                           void* comm);
  std::unique_ptr<IRomModel> loadModel(const std::wstring& folder);

 private:
  void log(const std::string& line);
  IDiscrete* carrier_ = nullptr;
  std::filesystem::path logFile_;
};

/// Linear interpolation in a point list, held constant beyond its ends.
double Interpolate(const PointList& points, double t);

}  // namespace rom_engine
