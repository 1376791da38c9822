// A 20-cell aluminium rod heated at one end and cooled at the other, as a host would drive the
// wrapper: hand over the network, generate and save the model, solve it steady and transient,
// and write the netlists and the VHDL model. Usage: kelvane_rod OUTPUT_FOLDER [INPUT_JSON]
// [FMU_SEARCH_FOLDER]
#include <filesystem>
#include <iostream>
#include <vector>

#include "platform/base/text.h"
#include "rom/kelvane.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: kelvane_rod OUTPUT_FOLDER [INPUT_JSON] [FMU_SEARCH_FOLDER]\n";
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  fs::create_directories(out / "model");
  fs::create_directories(out / "steady");
  fs::create_directories(out / "transient");
  auto w = [](const fs::path& p) { return platform::WidePath(p); };

  // 20 cells of a 0.2 m rod, 10 mm x 10 mm: aluminium, k = 205 W/m/K, rho c = 2.42e6 J/m^3/K.
  const int n = 20;
  const double length = 0.2 / n, area = 1e-4;
  const double mass = 2.42e6 * area * length, resistance = length / (205.0 * area);
  kelvane::Kelvane k;
  std::vector<double> masses(n, mass), volumes(n, area * length);
  k.setCellVolumeData(n, volumes.data());
  k.setCellThermalMassData(n, masses.data());
  // Each link is the two cells' halves in series.
  std::vector<int32_t> from, to;
  std::vector<double> halves(n - 1, resistance / 2);
  for (int i = 0; i + 1 < n; ++i) {
    from.push_back(i);
    to.push_back(i + 1);
  }
  k.setInternalResistanceData(n - 1, from.data(), to.data(), halves.data(), halves.data());
  // A finned end: the last cell's half towards its face, then 0.01 m^2 of cooled surface.
  const int32_t end = n - 1, surface = 0;
  const double endHalf = resistance / 2, unit = 1.0 / 0.01;
  k.setExternalResistanceData(1, &end, &surface, &endHalf, &unit);
  const int32_t one = 1, first = 0, last = n - 1, all = n;
  std::vector<int32_t> every(n);
  for (int i = 0; i < n; ++i) every[i] = i;
  const int32_t* probeCells[] = {&first, &last};
  const double weight = 1.0;
  const double* weights[] = {&weight, &weight};
  const int32_t counts[] = {1, 1};
  k.setProbeData(2, counts, probeCells, weights);
  const int32_t* everyCell[] = {every.data()};
  k.setMaxTempProbeData(1, &all, everyCell);
  const int32_t* heater[] = {&first};
  k.setSourceData(1, &one, heater);
  const int32_t* cooled[] = {&last};
  k.setHTCData(1, &one, cooled);
  const wchar_t* sources[] = {L"Heater"};
  const wchar_t* probes[] = {L"Heater end", L"Cooled end"};
  const wchar_t* maxProbes[] = {L"Hottest cell"};
  const wchar_t* htcs[] = {L"Cooled face"};
  k.setSourceNames(1, sources);
  k.setProbeNames(2, probes);
  k.setMaxTempProbeNames(1, maxProbes);
  k.setHtcNames(1, htcs);
  const double h = 50.0, ambient = 293.15, power = 10.0;
  k.setHTCValues(1, &h);
  k.setHTCAmbients(1, &ambient);
  k.setSourceValues(1, &power);
  k.setInitialTemperature(293.15);

  const double low = 5, high = 500;
  if (!k.generateModel(4, 0.5, 1, &low, &high, nullptr, w(out / "engine.log").c_str())) {
    std::cerr << "kelvane_rod: the engine refused the network\n";
    return 1;
  }
  if (!k.saveModel(w(out / "model").c_str(), true, true, true, false, L"")) {
    std::cerr << "kelvane_rod: the model could not be saved\n";
    return 1;
  }
  const kelvane::RomSolverOutputFormat formats[] = {kelvane::csv, kelvane::json};
  bool ok = k.solveModel(w(out / "model").c_str(), w(out / "model" / "config.json").c_str(), w(out / "steady").c_str(), 2,
                         formats, false, false);
  if (argc > 2)
    ok = k.solveModel(w(out / "model").c_str(), w(fs::absolute(argv[2])).c_str(), w(out / "transient").c_str(), 2, formats,
                      false, true) && ok;
  const double values[] = {h};
  ok = k.saveNetlistWithTwoVariablesPerPort(w(out / "rod-ports.cir").c_str(), 1, values) && ok;
  ok = k.saveNetlistVHDL(L"Heated rod", w(out / "rod-netlist.vhd").c_str(), 1, values) && ok;
  ok = k.exportBCIVHDL(L"Heated rod", w(out / "rod.vhd").c_str()) && ok;
  if (argc > 3) ok = k.exportFMU(w(out / "model").c_str(), "Heated rod", w(out).c_str(), w(fs::absolute(argv[3])).c_str()) && ok;
  std::cout << "kelvane_rod: model in " << (out / "model").string() << " (model.rom, K.mtx, C.mtx, network.cir, config.json)\n"
            << "kelvane_rod: steady results and solver log in " << (out / "steady").string() << "\n";
  if (argc > 2) std::cout << "kelvane_rod: transient results and solver log in " << (out / "transient").string() << "\n";
  std::cout << "kelvane_rod: netlists and VHDL models in " << out.string() << " (rod-ports.cir, rod-netlist.vhd, rod.vhd)\n";
  if (argc > 3) std::cout << "kelvane_rod: FMU " << (out / "Heated rod.fmu").string() << "\n";
  return ok ? 0 : 1;
}
