// The thermal RC network the reduced-order engine solves: cells with heat capacities, resistive
// links between cells, links from cells to the ambient of a heat-transfer surface, and heat
// sources spread over cells. Temperatures in K, powers in W, conductances in W/K, capacities
// in J/K.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace rom_engine {

/// A resistance between two cells (R in K/W).
struct CellLink {
  int32_t a = 0;
  int32_t b = 0;
  double resistance = 0;
};

/// A cell's path to the ambient of a surface: the cell's own resistance to its face in series
/// with the face's, unitResistance / coefficient, so the surface's heat-transfer coefficient
/// scales the face part of every link of that surface.
struct SurfaceLink {
  int32_t cell = 0;
  int32_t surface = 0;
  double unitResistance = 0;  // K/W at a coefficient of 1 W/m^2/K, i.e. 1 / area
  double resistance = 0;      // K/W from the cell to its face
};

struct RcNetwork {
  std::vector<double> capacity;  // J/K per cell
  std::vector<CellLink> links;
  std::vector<SurfaceLink> surfaceLinks;
  std::vector<std::vector<int32_t>> sourceCells;  // a source's power is shared equally
  int32_t surfaceCount = 0;

  int32_t CellCount() const { return static_cast<int32_t>(capacity.size()); }
  /// Throws std::invalid_argument naming the first bad index or value.
  void Validate() const;
};

/// Conditions at one instant: per surface its coefficient and ambient, per source its power.
struct Loads {
  std::vector<double> coefficient;
  std::vector<double> ambient;
  std::vector<double> power;
};

/// Steady temperatures of every cell.
std::vector<double> SolveSteady(const RcNetwork& net, const Loads& loads);

/// Heat flow (W) from each surface into its ambient at the given cell temperatures.
std::vector<double> SurfaceHeatFlow(const RcNetwork& net, const Loads& loads, const std::vector<double>& t);
/// Area-weighted mean temperature of each surface's faces (the cells' own resistance crossed).
std::vector<double> SurfaceTemperature(const RcNetwork& net, const Loads& loads, const std::vector<double>& t);

/// Transient θ-scheme on the given time points (ascending, first the initial state):
/// θ = 1 implicit Euler, θ = 0.5 Crank-Nicolson. The observer sees every point after the
/// first with the cell temperatures there. The matrix is factorised again only when the
/// step or the conductances change.
void SolveTransient(const RcNetwork& net, const std::vector<double>& times, double initial, double theta,
                    const std::function<Loads(double)>& loadsAt,
                    const std::function<void(size_t index, const std::vector<double>& t)>& observer);
/// The same on `count` time points given one by one, for grids too fine to hold in memory.
void SolveTransient(const RcNetwork& net, size_t count, const std::function<double(size_t index)>& timeAt,
                    double initial, double theta, const std::function<Loads(double)>& loadsAt,
                    const std::function<void(size_t index, const std::vector<double>& t)>& observer);

/// SPICE netlist of the network at the given loads: temperatures as voltages, heat as current.
/// A transient card is added when tEnd > 0.
std::string SpiceNetlistText(const RcNetwork& net, const Loads& loads, double initial, double tStep, double tEnd);
void WriteSpiceNetlist(const RcNetwork& net, const Loads& loads, double initial, double tStep, double tEnd,
                       const std::filesystem::path& file);
/// Conductance matrix K (with the surface links at the loads' coefficients) and the capacity
/// diagonal C in Matrix Market coordinate form.
std::string ConductanceMatrixText(const RcNetwork& net, const Loads& loads);
std::string CapacityMatrixText(const RcNetwork& net);
void WriteMatrixMarket(const RcNetwork& net, const Loads& loads, const std::filesystem::path& kFile,
                       const std::filesystem::path& cFile);

/// Replaces an output file whole: a kill or a failure while writing leaves the previous file,
/// and a symbolic link at the name is replaced, never written through. False, with `error`
/// set, when the file cannot be written. Its crash points are "rom_engine_mid_write:NAME" and
/// "rom_engine_before_rename:NAME", NAME the file's name.
bool ReplaceOutputFile(const std::filesystem::path& file, std::string_view text, std::error_code* error = nullptr);

}  // namespace rom_engine
