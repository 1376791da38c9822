// A 20-cell aluminium rod heated at one end and cooled at the other, as a host would drive the
// wrapper: hand over the network, generate and save the model, solve it steady and transient,
// and write the netlists and the VHDL model. Usage: kelvane_rod OUTPUT_FOLDER [INPUT_JSON]
// [FMU_SEARCH_FOLDER]
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/files/atomic_file.h"
#include "rom/kelvane.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: kelvane_rod OUTPUT_FOLDER [INPUT_JSON] [FMU_SEARCH_FOLDER]\n"
    "Generates the reduced-order model of a heated 20-cell aluminium rod and writes, below\n"
    "OUTPUT_FOLDER (made when missing): model/ (model.rom, K.mtx, C.mtx, network.cir, summary.txt,\n"
    "config.json), steady/ (the steady results and the solver's log), rod-ports.cir,\n"
    "rod-netlist.vhd, rod.vhd and engine.log. With INPUT_JSON (a solver input file such as\n"
    "examples/rom/rod-transient.json) also transient/; with FMU_SEARCH_FOLDER (the folder of the\n"
    "FMU's interface libraries) also \"Heated rod.fmu\". Exit 0 when everything was written.\n";

bool IsFile(const fs::path& p, const char* what) {
  std::error_code ec;
  if (!fs::exists(p, ec)) {
    std::cerr << "kelvane_rod: the " << what << " " << p.string() << " does not exist\n";
    return false;
  }
  if (fs::is_directory(p, ec)) {
    std::cerr << "kelvane_rod: the " << what << " " << p.string() << " is a folder\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (a == "--") {
      for (int j = i + 1; j < argc; ++j) args.emplace_back(argv[j]);
      break;
    }
    if (a.size() > 1 && a[0] == '-') {
      std::cerr << "kelvane_rod: unknown option " << a << "\n" << kUsage;
      return 2;
    }
    args.push_back(a);
  }
  if (args.empty() || args.size() > 3) {
    std::cerr << kUsage;
    return 2;
  }
  std::error_code ec;
  const fs::path out = fs::absolute(args[0], ec);
  if (args.size() > 1 && !IsFile(args[1], "solver input")) return 1;
  if (args.size() > 2 && !fs::is_directory(args[2], ec)) {
    std::cerr << "kelvane_rod: the FMU search folder " << args[2] << " is not a folder\n";
    return 1;
  }
  for (const char* sub : {"model", "steady", "transient"}) {
    if (std::string(sub) == "transient" && args.size() < 2) continue;
    // The program's own folders: a link planted at one is replaced by a folder, so that nothing
    // is written into the folder it names.
    if (fs::is_symlink(fs::symlink_status(out / sub, ec))) fs::remove(out / sub, ec);
    fs::create_directories(out / sub, ec);
    if (ec || !fs::is_directory(out / sub)) {
      std::cerr << "kelvane_rod: cannot make the folder " << (out / sub).string() << ": "
                << (ec ? ec.message() : "a file has that name") << "\n";
      return 1;
    }
  }
  auto w = [](const fs::path& p) { return platform::WidePath(p); };
  // A write that failed gives the system's reason for the file it wrote, when there is one.
  auto because = [](const fs::path& file) {
    const std::string why = platform::files::WhyFileCannotBeWritten(file);
    return why.empty() ? std::string() : ": " + why;
  };
  // Each failed step is said on the standard error; the run goes on with the others. The
  // failure's text is made only for a step that failed: the reason asks the disk.
  bool ok = true;
  auto step = [&ok](bool done, const std::function<std::string()>& failure) {
    if (!done) std::cerr << "kelvane_rod: " << failure() << "\n";
    ok = ok && done;
  };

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
    std::cerr << "kelvane_rod: the engine refused the network (see " << (out / "engine.log").string() << ")\n";
    return 1;
  }
  if (!k.saveModel(w(out / "model").c_str(), true, true, true, false, L"")) {
    std::cerr << "kelvane_rod: the model could not be saved in " << (out / "model").string()
              << because(out / "model" / "model.rom") << "\n";
    return 1;
  }
  const kelvane::RomSolverOutputFormat formats[] = {kelvane::csv, kelvane::json};
  step(k.solveModel(w(out / "model").c_str(), w(out / "model" / "config.json").c_str(), w(out / "steady").c_str(), 2,
                    formats, false, false),
       [&] {
         return "the steady solve failed" + because(out / "steady" / "results") +
                "; its log RomSolver_*.log is in the working folder";
       });
  if (args.size() > 1)
    step(k.solveModel(w(out / "model").c_str(), w(fs::absolute(args[1])).c_str(), w(out / "transient").c_str(), 2,
                      formats, false, true),
         [&] { return "the transient solve of " + args[1] + " failed; its log RomSolver_*.log is in the working folder"; });
  const double values[] = {h};
  step(k.saveNetlistWithTwoVariablesPerPort(w(out / "rod-ports.cir").c_str(), 1, values),
       [&] { return "cannot write " + (out / "rod-ports.cir").string() + because(out / "rod-ports.cir"); });
  step(k.saveNetlistVHDL(L"Heated rod", w(out / "rod-netlist.vhd").c_str(), 1, values),
       [&] { return "cannot write " + (out / "rod-netlist.vhd").string() + because(out / "rod-netlist.vhd"); });
  step(k.exportBCIVHDL(L"Heated rod", w(out / "rod.vhd").c_str()),
       [&] { return "cannot write " + (out / "rod.vhd").string() + because(out / "rod.vhd"); });
  if (args.size() > 2)
    step(k.exportFMU(w(out / "model").c_str(), "Heated rod", w(out).c_str(), w(fs::absolute(args[2])).c_str()),
         [&] {
           return "the FMU export failed (see " + (out / "engine.log").string() + " and the FMU's log in " + out.string() + ")";
         });
  if (!ok) return 1;
  std::cout << "kelvane_rod: model in " << (out / "model").string()
            << " (model.rom, K.mtx, C.mtx, network.cir, summary.txt, config.json)\n"
            << "kelvane_rod: steady results and solver log in " << (out / "steady").string() << "\n";
  if (args.size() > 1) std::cout << "kelvane_rod: transient results and solver log in " << (out / "transient").string() << "\n";
  std::cout << "kelvane_rod: netlists and VHDL models in " << out.string() << " (rod-ports.cir, rod-netlist.vhd, rod.vhd)\n";
  if (args.size() > 2) std::cout << "kelvane_rod: FMU " << (out / "Heated rod.fmu").string() << "\n";
  return 0;
}
